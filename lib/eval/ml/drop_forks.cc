/*
 * Scores two kinds of drop fork from static weight tables and recomputes both on every call.
 * SilverFork looks at each unpromoted rook and each gold in its owner's camp while the opponent
 * holds a silver, and adds the entry for whichever of five patterns it finds. BishopRookFork
 * collects each side's unattacked pieces and its king, then adds a pair entry for every pair that
 * a bishop or rook in the opponent's hand could attack at once. Every entry is signed by the owner
 * of the threatened pieces.
 */
#include "eval/ml/drop_forks.h"

#include "core/board_table.h"
#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt SilverFork::table[5];
alignas(16) MultiInt BishopRookFork::table[512];

namespace {

MultiInt signedFor(Player owner, const MultiInt& value) { return owner == BLACK ? value : MultiInt() - value; }

// BLACK's camp is ranks 7 to 9 and WHITE's is ranks 1 to 3.
bool inCamp(Player owner, Position square) { return owner == BLACK ? square.y() >= 7 : square.y() <= 3; }

bool attackedBy(const NumEffectState& state, Player p, Position square) { return state.countEffect(p, square) != 0; }

// Board steps as seen from BLACK.
constexpr int UL_STEP = 15, UR_STEP = -17, L_STEP = 16, R_STEP = -16, U_STEP = -1, D_STEP = 1, DL_STEP = 17,
              DR_STEP = -15;

Position stepped(Position square, int step) { return Position::makeDirect(square.index() + step); }

// The silver fork kind of a rook of `owner` on `square`, or -1.
int rookForkKind(const NumEffectState& state, Player owner, Position square) {
  // These are the two diagonal steps toward the opponent: for BLACK the rank falls by one, and for
  // WHITE it rises.
  const int steps[2] = {owner == BLACK ? UL_STEP : DR_STEP, owner == BLACK ? UR_STEP : DL_STEP};
  for (int step : steps) {
    const Position drop = stepped(square, step);
    if (!state.boardWord(drop).isEmptyCell() || attackedBy(state, owner, drop)) continue;
    const Position far = stepped(drop, step);
    const Piece second = state.boardWord(far);
    if (!second.isPlayerPiece(owner)) continue;
    // The drop square must be empty and not covered by the rook's owner, and the second target
    // lies one more step along the same diagonal. Kind 0 is a second rook, kind 1 a defended gold
    // and kind 2 an undefended gold; the first step that matches decides.
    if (second.ptype() == ROOK) return 0;
    if (second.ptype() == GOLD) return attackedBy(state, owner, far) ? 1 : 2;
  }
  return -1;
}

// The silver fork kind of a gold of `owner` on `square`, or -1.
int goldForkKind(const NumEffectState& state, Player owner, Position square) {
  for (int step : {L_STEP, R_STEP}) {
    const Position middle = stepped(square, step);
    if (!middle.isOnBoard()) continue;
    // The drop square lies one rank toward the owner's back rank from the square beside the gold.
    // The second target stands one file further on, level with the gold.
    const Position drop = stepped(middle, owner == BLACK ? D_STEP : U_STEP);
    if (!state.boardWord(drop).isEmptyCell() || attackedBy(state, owner, drop)) continue;
    const Position far = stepped(middle, step);
    const Piece second = state.boardWord(far);
    if (!second.isPlayerPiece(owner) || (second.ptype() != ROOK && second.ptype() != GOLD)) continue;
    // Kind 4 applies when the gold, or a second gold, is defended. Otherwise the result is kind 3
    // if the square between the two pieces holds the owner's piece or is attacked by the opponent,
    // and kind 4 if neither is true.
    if (attackedBy(state, owner, square) || (second.ptype() == GOLD && attackedBy(state, owner, far))) return 4;
    if (state.boardWord(middle).isPlayerPiece(owner)) return 3;
    return attackedBy(state, alt(owner), middle) ? 3 : 4;
  }
  return -1;
}

// An empty square where the opponent of the targets' owner X could drop without losing the piece
// at once: X does not attack it, or the dropping side covers it and X only with its king.
bool safeDrop(const NumEffectState& state, Player x, Position square) {
  if (!state.boardWord(square).isEmptyCell()) return false;
  if (!attackedBy(state, x, square)) return true;
  if (!attackedBy(state, alt(x), square)) return false;
  const PieceMask defenders = state.attackersOf(x, square);
  return defenders == PieceMask(std::uint64_t{1} << Piece::kingNumber(x));
}

// Stepping from `from` toward `target`, the first occupied square is the target's.
bool clearLine(const NumEffectState& state, Position from, Position target) {
  const Offset step = BoardTable::shortOffsetNotKnight(from, target);
  // A zero step rejects the pair; with a zero step the loop below would never move off `from`.
  if (step.intValue() == 0) return false;
  Position s = from + step;
  while (s != target && state.boardWord(s).isEmptyCell()) s += step;
  return s == target;
}

// A crossing square: on the board, a safe drop and a clear line to both pieces.
bool forkSquare(const NumEffectState& state, Player x, int file, int rank, Position a, Position b) {
  if (file < 1 || file > 9 || rank < 1 || rank > 9) return false;
  const Position s(file, rank);
  return safeDrop(state, x, s) && clearLine(state, s, a) && clearLine(state, s, b);
}

// A and B on one line: every square between them empty, one of them a safe drop.
bool forkBetween(const NumEffectState& state, Player x, Position a, Position b) {
  const Offset step = BoardTable::shortOffsetNotKnight(a, b);
  bool safe = false;
  // Adjacent pieces leave no square between them, so they give no fork.
  for (Position s = a + step; s != b; s += step) {
    if (!state.boardWord(s).isEmptyCell()) return false;
    safe = safe || safeDrop(state, x, s);
  }
  return safe;
}

}  // namespace

void SilverFork::setUp(const Weights& weights) { copyStageMajor(weights, table, 5); }

MultiInt SilverFork::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  const bool silver[2] = {state.handCount(BLACK, SILVER) != 0, state.handCount(WHITE, SILVER) != 0};
  if (!silver[0] && !silver[1]) return {};
  MultiInt result;
  for (int number = ROOK_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    const Piece rook = state.pieceWord(number);
    if (!rook.isOnBoard() || rook.ptype() != ROOK) continue;
    const Player owner = rook.owner();
    if (!inCamp(owner, rook.square()) || !silver[playerToIndex(alt(owner))]) continue;
    const int k = rookForkKind(state, owner, rook.square());
    if (k >= 0) result += signedFor(owner, table[k]);
  }
  for (int number = GOLD_NUMBER_RANGE.first; number < GOLD_NUMBER_RANGE.limit; ++number) {
    const Piece gold = state.pieceWord(number);
    if (!gold.isOnBoard()) continue;
    const Player owner = gold.owner();
    if (!inCamp(owner, gold.square()) || !silver[playerToIndex(alt(owner))]) continue;
    const int k = goldForkKind(state, owner, gold.square());
    if (k >= 0) result += signedFor(owner, table[k]);
  }
  return result;
}

void BishopRookFork::setUp(const Weights& weights) {
  copyStageMajor(weights, table, 512);
  // Each half keeps the entries whose first type is the smaller and copies them onto their mirror
  // entries. A pair then reads the same entry in either order, which matters because eval orders
  // the pair by piece number, not by type.
  for (int r = 0; r < 2; ++r)
    for (int t1 = 0; t1 < 16; ++t1)
      for (int t2 = t1 + 1; t2 < 16; ++t2) table[256 * r + 16 * t2 + t1] = table[256 * r + 16 * t1 + t2];
}

bool BishopRookFork::bishopFork(const NumEffectState& state, Piece a, Piece b) {
  const Player x = a.owner();
  const Position pa = a.square(), pb = b.square();
  const int dx = pb.x() - pa.x(), dy = pb.y() - pa.y();
  if ((dx + dy) % 2 != 0) return false;
  // r and q locate the two squares that lie on a diagonal with both pieces. With A on (2,2) and B
  // on (4,6), dx is 2 and dy is 4, which gives r 3 and q -1 and the crossing squares (1,3) and
  // (5,5). When r or q is 0, the pieces already share a diagonal.
  const int r = (dx + dy) / 2, q = (dx - dy) / 2;
  if (r != 0 && q != 0)
    return forkSquare(state, x, pb.x() - r, pb.y() - r, pa, pb) || forkSquare(state, x, pb.x() - q, pb.y() + q, pa, pb);
  return forkBetween(state, x, pa, pb);
}

bool BishopRookFork::rookFork(const NumEffectState& state, Piece a, Piece b) {
  const Player x = a.owner();
  const Position pa = a.square(), pb = b.square();
  if (pa.x() == pb.x() || pa.y() == pb.y()) return forkBetween(state, x, pa, pb);
  // When the pieces share no file or rank, only the two corners of their rectangle see both of
  // them.
  return forkSquare(state, x, pa.x(), pb.y(), pa, pb) || forkSquare(state, x, pb.x(), pa.y(), pa, pb);
}

namespace {

// X's targets in ascending number: unattacked knights, silvers, golds, lances, bishops and rooks,
// and its king.
int collectTargets(const NumEffectState& state, Player x, Piece (&targets)[Piece::SIZE]) {
  int count = 0;
  for (int number = KNIGHT_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!piece.isOnBoard() || piece.owner() != x) continue;
    if (piece.ptype() != KING && (attackedBy(state, BLACK, piece.square()) || attackedBy(state, WHITE, piece.square())))
      continue;
    targets[count++] = piece;
  }
  return count;
}

}  // namespace

MultiInt BishopRookFork::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt result;
  for (Player x : {BLACK, WHITE}) {
    const Player y = alt(x);
    // y is the side that would drop the piece, and x owns the targets.
    const bool bishop = state.handCount(y, BISHOP) != 0, rook = state.handCount(y, ROOK) != 0;
    if (!bishop && !rook) continue;
    Piece targets[Piece::SIZE];
    const int count = collectTargets(state, x, targets);
    MultiInt sum;
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j) {
        // Pair index is 16 x first type + second type; the rook half of the table starts at 256.
        const int types = 16 * targets[i].ptype() + targets[j].ptype();
        if (bishop && bishopFork(state, targets[i], targets[j])) sum += table[types];
        if (rook && rookFork(state, targets[i], targets[j])) sum += table[256 + types];
      }
    result += signedFor(x, sum);
  }
  return result;
}

}  // namespace zuk::eval::ml

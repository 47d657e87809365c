/*
 * Evaluates rook and bishop placement from learned tables: a rook against its own pawn on its file
 * and the kings' files, the square in front of a bishop its side leaves undefended, a rook facing
 * a singly defended piece ahead, and a bishop in hand against a centre square. The board terms
 * loop over the rook or bishop piece numbers, BLACK added and WHITE subtracted, with WHITE's ranks
 * and PtypeO indices read as on the turned board. The setUp functions copy weights, except that
 * setUpKingRelative needs baseTable loaded first.
 */
#include "eval/ml/rook_bishop_position.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"
#include "eval/ml/weights.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt RookPawn::table[SIZE];
alignas(16) MultiInt RookPawnX::opponentKingTable[SIZE];
alignas(16) MultiInt RookPawnX::ownKingTable[SIZE];
alignas(16) MultiInt BishopStandCenterPiece::table[SIZE];
alignas(16) MultiInt BishopHead::table[SIZE];
alignas(16) MultiInt RookPromoteDefense::table[SIZE];
alignas(16) MultiInt RookPromoteDefense::byRookTable[BY_ROOK_SIZE];
alignas(16) MultiInt BishopHead::baseTable[32];
alignas(16) MultiInt BishopHead::kingRelativeTable[KING_RELATIVE_SIZE];

namespace {

// The rank as `owner` sees it; 0 (no pawn) stays 0.
int seenRank(Player owner, int y) { return owner == BLACK || y == 0 ? y : 10 - y; }

// The PtypeO index with the owners exchanged; empty squares stay empty.
int exchangedIndex(PtypeO q) {
  // Empty has no owner to exchange, so it keeps index 16.
  if (q == PTYPEO_EMPTY) return 16;
  return static_cast<int>(alt(q)) + 16;
}

}  // namespace

void RookPawn::setUp(const Weights& weights) { copyStageMajor(weights, table); }

void RookPawnX::setUp(const Weights& weights) {
  for (int lane = 0; lane < 3; ++lane)
    for (int i = 0; i < SIZE; ++i) {
      // Each lane holds 2 * SIZE weights, so lane 1's opponent-king half starts at 3240.
      opponentKingTable[i][lane] = weights[static_cast<std::size_t>(lane * 2 * SIZE + i)];
      ownKingTable[i][lane] = weights[static_cast<std::size_t>(lane * 2 * SIZE + SIZE + i)];
    }
}

void BishopStandCenterPiece::setUp(const Weights& weights) { copyStageMajor(weights, table); }

MultiInt RookPawn::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  MultiInt sum;
  for (int number = ROOK_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    const Piece rook = state.pieceWord(number);
    if (!rook.isOnBoard()) continue;
    const Player owner = rook.owner();
    const Position square = rook.square();
    const int promoted = rook.isPromoted() ? 1 : 0;
    const int rank = seenRank(owner, square.y());
    // pawn_y is read by the rook's file; 0 (no pawn) passes through seenRank unchanged.
    const int pawn = seenRank(owner, eval.pawn_y[playerToIndex(owner)][square.x() - 1]);
    const int dxo = std::abs(square.x() - state.kingSquareOf(alt(owner)).x());
    const int dxw = std::abs(square.x() - state.kingSquareOf(owner).x());
    // Rank 1..9 and pawn rank 0..9 give 0..89; e.g. a BLACK rook on rank 8 with its pawn on rank 7
    // gives 77. Promoted rooks add 90 here and 810 (nine file distances of 90) in the king tables.
    const int plain = 10 * (rank - 1) + pawn;
    const MultiInt value = table[90 * promoted + plain] +
                           RookPawnX::opponentKingTable[810 * promoted + 90 * dxo + plain] +
                           RookPawnX::ownKingTable[810 * promoted + 90 * dxw + plain];
    if (owner == BLACK)
      sum += value;
    else
      sum -= value;
  }
  return sum;
}

void BishopHead::setUp(const Weights& weights) { copyStageMajor(weights, table); }

void BishopHead::setUpBase(const Weights& weights) { copyStageMajor(weights, baseTable); }

void BishopHead::setUpKingRelative(const Weights& weights) {
  copyStageMajor(weights, kingRelativeTable);
  // The fold reads baseTable, so setUpBase must run first; each of the 32 PtypeO rows of 153 king
  // offsets gets its own row's base entry.
  for (int q = 0; q < 32; ++q)
    for (int i = 0; i < 153; ++i) kingRelativeTable[153 * q + i] += baseTable[q];
  // A WHITE bishop's empty front square reads index 0 (the flipped empty PtypeO): make it the empty
  // entry; index 17 likewise mirrors the frame's index 1.
  for (int i = 0; i < 153; ++i) {
    // These copies come after the fold, so row 0 carries base[16] just as the empty row does.
    kingRelativeTable[i] = kingRelativeTable[153 * 16 + i];
    kingRelativeTable[153 * 17 + i] = kingRelativeTable[153 + i];
  }
}

MultiInt BishopHead::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt sum;
  for (int number = BISHOP_NUMBER_RANGE.first; number < BISHOP_NUMBER_RANGE.limit; ++number) {
    const Piece bishop = state.pieceWord(number);
    if (!bishop.isOnBoard() || bishop.isPromoted()) continue;
    const Player owner = bishop.owner();
    const Position square = bishop.square();
    const int x = square.x();
    const int y = square.y();
    // A bishop on its owner's first rank has no front square on the board.
    if (owner == BLACK ? y < 2 : y > 8) continue;
    const Position front(x, owner == BLACK ? y - 1 : y + 1);
    if (state.countEffect(owner, front) != 0) continue;
    const PtypeO q = state.boardWord(front).ptypeO();
    const Position king = state.kingSquareOf(owner);
    const int dx = std::abs(x - king.x());
    const int folded = x <= 5 ? x : 10 - x;
    if (owner == BLACK) {
      // 17 * dx + dy + 8 covers file distance 0..8 and rank offset -8..8 in the 153 entries of a
      // PtypeO row.
      sum += kingRelativeTable[153 * (q + 16) + 17 * dx + (y - king.y()) + 8] + table[5 * (q + 16) + folded - 1];
    } else {
      const int flipped = static_cast<int>(alt(q)) + 16;
      // WHITE's rank offset is taken the other way round; the king table reads the flipped index,
      // whose empty and frame rows were matched at set-up.
      sum -=
          kingRelativeTable[153 * flipped + 17 * dx + (king.y() - y) + 8] + table[5 * exchangedIndex(q) + folded - 1];
    }
  }
  return sum;
}

void RookPromoteDefense::setUp(const Weights& weights) { copyStageMajor(weights, table); }

void RookPromoteDefense::setUpByRook(const Weights& weights) { copyStageMajor(weights, byRookTable); }

MultiInt RookPromoteDefense::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt sum;
  for (int number = ROOK_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    const Piece rook = state.pieceWord(number);
    if (!rook.isOnBoard() || rook.isPromoted()) continue;
    const Player owner = rook.owner();
    const Player opponent = alt(owner);
    // BLACK's ranks 1..3 and WHITE's 7..9 are skipped.
    if (owner == BLACK ? rook.square().y() < 4 : rook.square().y() > 6) continue;
    const Position end = state.longEffectEnd(number, owner == BLACK ? U : D);
    const Piece blocker = state.boardWord(end);
    if (!blocker.isPlayerPiece(opponent)) continue;
    const PieceMask defenders = state.attackersOf(opponent, end);
    // No defender, or two or more, leaves the rook out.
    if (defenders.countBit() != 1) continue;
    const Piece defender = state.pieceWord(defenders.lowestNumber());
    MultiInt value = table[16 * blocker.ptype() + defender.ptype()];
    if (defender.ptype() == ROOK && defender.square().x() != rook.square().x()) {
      const Position left = state.longEffectEnd(number, L);
      const Position right = state.longEffectEnd(number, R);
      // The empty squares between the two line ends, the rook's own excluded, plus one per end
      // holding an opponent's piece; e.g. ends on files 7 and 3, both opponent's pieces, give 7 -
      // 3 - 2 + 2 = 4.
      const int m = left.x() - right.x() - 2 + (state.boardWord(left).isPlayerPiece(opponent) ? 1 : 0) +
                    (state.boardWord(right).isPlayerPiece(opponent) ? 1 : 0);
      value += byRookTable[9 * blocker.ptype() + m];
    }
    if (owner == BLACK)
      sum += value;
    else
      sum -= value;
  }
  return sum;
}

MultiInt BishopStandCenterPiece::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt result;
  if (state.handCount(BLACK, BISHOP) > 0) result = table[state.boardWord(Position(5, 3)).ptypeO() + 16];
  // WHITE reads the mirrored square with the owner-exchanged index, so both sides share one table.
  if (state.handCount(WHITE, BISHOP) > 0) result -= table[exchangedIndex(state.boardWord(Position(5, 7)).ptypeO())];
  return result;
}

}  // namespace zuk::eval::ml

/*
 * Computes the knight and lance terms from scratch by walking the knight and lance piece numbers
 * or the two kings. Rank indices are taken in the owner's view, 0 the farthest rank ahead and 8
 * its own back rank, and each value found goes into the sum through addFor with its owner.
 * KnightHead reads eval.pawn_y, so that field must be current before it runs; the others read only
 * the state.
 */
#include "eval/ml/knights_lances.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt KnightBlocked::table[SIZE];
alignas(16) MultiInt KnightCheck::table[1];
alignas(16) MultiInt KnightCheck::tableY[9];
alignas(16) MultiInt KnightHead::table[SIZE];
alignas(16) MultiInt KnightHead::tablePtype[PTYPE_ENTRIES];
alignas(16) MultiInt LanceEffectPiece::table[SIZE];

namespace {

// BLACK's rank 1 and WHITE's rank 9 both give 0.
int rankIndex(Player owner, Position square) { return owner == BLACK ? square.y() - 1 : 9 - square.y(); }

bool onBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

// The rank `forward` ranks ahead of rank y as `owner` moves (behind for negative values).
int forwardRank(Player owner, int y, int forward) { return owner == BLACK ? y - forward : y + forward; }

bool isUnpromotedKnightOf(Player owner, Piece piece) { return piece.isPlayerPiece(owner) && piece.ptype() == KNIGHT; }

// Whether the opponent of the king's owner P can check it with a knight from square (x, y).
bool knightCheckFrom(const NumEffectState& state, Player p, int x, int y) {
  // Three ways count: q may drop a knight on an empty square, or an unpromoted knight of q can
  // jump there onto an empty square or onto a piece of p. A square that p has any effect on is
  // rejected first, as is one holding q's own piece.
  const Player q = alt(p);
  if (!onBoard(x, y)) return false;
  const Position square(x, y);
  if (state.countEffect(p, square) != 0) return false;
  const Piece occupant = state.boardWord(square);
  if (occupant.isEmptyCell() && state.handCount(q, KNIGHT) > 0) return true;
  if (occupant.isPlayerPiece(q)) return false;
  // A knight of Q jumps to the square from two ranks behind it (as Q moves) and a file aside.
  const int knightRank = forwardRank(q, y, -2);
  for (int dx : {-1, 1})
    if (onBoard(x + dx, knightRank) && isUnpromotedKnightOf(q, state.boardWord(Position(x + dx, knightRank))))
      return true;
  return false;
}

// The PtypeO of a piece as the owner of a lance sees it: owners exchanged for WHITE's lances;
// the frame stays -15.
int occupantCode(Player owner, PtypeO occupant) {
  // The frame keeps its code for either owner, so both colours of lance share its group.
  if (occupant == PTYPEO_EDGE || owner == BLACK) return occupant;
  return getOwner(occupant) == BLACK ? occupant - 16 : occupant + 16;
}

}  // namespace

void KnightBlocked::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

MultiInt KnightBlocked::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt sum;
  for (int number = KNIGHT_NUMBER_RANGE.first; number < KNIGHT_NUMBER_RANGE.limit; ++number) {
    const Piece knight = state.pieceWord(number);
    if (!knight.isOnBoard() || knight.isPromoted()) continue;
    const Player owner = knight.owner();
    const Position square = knight.square();
    // The two jump squares lie two ranks ahead as the owner moves, one file to each side.
    const int y = forwardRank(owner, square.y(), 2);
    bool blocked = true;
    for (int dx : {-1, 1}) {
      const int x = square.x() + dx;
      // Any jump square on the board that does not hold an own piece frees the knight; off-board
      // squares count as blocked, so a knight with neither square on the board is blocked too.
      if (onBoard(x, y) && !state.boardWord(Position(x, y)).isPlayerPiece(owner)) blocked = false;
    }
    if (blocked) addFor(owner, sum, table[rankIndex(owner, square)]);
  }
  return sum;
}

void KnightCheck::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }
void KnightCheck::setUpY(const Weights& weights) { copyStageMajor(weights, tableY); }

MultiInt KnightCheck::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt sum;
  for (Player p : {BLACK, WHITE}) {
    const Position king = state.kingSquareOf(p);
    // The checking squares are two ranks ahead of the king in its owner's direction, one file to
    // each side; a hit on either adds the flat entry and the rank entry once.
    const int y = forwardRank(p, king.y(), 2);
    if (knightCheckFrom(state, p, king.x() - 1, y) || knightCheckFrom(state, p, king.x() + 1, y))
      addFor(p, sum, table[0] + tableY[rankIndex(p, king)]);
  }
  return sum;
}

void KnightHead::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void KnightHead::setUpPtype(const Weights& weights) { copyStageMajor(weights, tablePtype); }

MultiInt KnightHead::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  MultiInt sum;
  for (int number = KNIGHT_NUMBER_RANGE.first; number < KNIGHT_NUMBER_RANGE.limit; ++number) {
    const Piece knight = state.pieceWord(number);
    if (!knight.isOnBoard() || knight.isPromoted()) continue;
    const Player p = knight.owner();
    const Player q = alt(p);
    const Position square = knight.square();
    const Position head(square.x(), forwardRank(p, square.y(), 1));
    const Piece occupant = state.boardWord(head);
    const int r = rankIndex(p, square);
    // First case: the head is empty, the owner holds a pawn, the owner's pawn_y entry for the
    // knight's file is zero, and the owner's effect on the head is at least the opponent's.
    // Otherwise an opponent's piece on the head, with the opponent holding a pawn, is rated by its
    // type and the knight's rank at ptype x 9 + r among 16 x 9 entries.
    if (occupant.isEmptyCell() && state.handCount(p, PAWN) > 0 && eval.pawn_y[playerToIndex(p)][square.x() - 1] == 0 &&
        state.countEffect(p, head) >= state.countEffect(q, head))
      addFor(p, sum, table[r]);
    else if (occupant.isPlayerPiece(q) && state.handCount(q, PAWN) > 0)
      addFor(p, sum, tablePtype[occupant.ptype() * 9 + r]);
  }
  return sum;
}

void LanceEffectPiece::setUp(const Weights& weights) { copyStageMajor(weights, table); }

MultiInt LanceEffectPiece::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  // OWN_KING = 32 x 153 starts the own-king half; the first half is read with the offset from the
  // opponent's king.
  constexpr int OWN_KING = 4896;
  MultiInt sum;
  for (int number = LANCE_NUMBER_RANGE.first; number < LANCE_NUMBER_RANGE.limit; ++number) {
    const Piece lance = state.pieceWord(number);
    if (!lance.isOnBoard() || lance.isPromoted()) continue;
    const Player p = lance.owner();
    // The square where the lance's forward line ends: up for BLACK, down for WHITE.
    const Position end = state.longEffectEnd(number, p == BLACK ? U : D);
    const Piece ending = state.boardWord(end);
    // A line ending on the frame reads one fixed entry in each half, with no king offset.
    if (ending.isEdge()) {
      const int edge = (PTYPEO_EDGE + 16) * 153;  // |dx| 0, dy -8
      addFor(p, sum, table[edge] + table[OWN_KING + edge]);
      continue;
    }
    // The shifted occupant code picks one of the 32 groups of 153 in each half.
    const int piece = (occupantCode(p, ending.ptypeO()) + 16) * 153;
    auto offset = [&](Position king) {
      // The same offset as kingOffsetIndex, taken from the end square. Example: a BLACK lance
      // ending on (5,3) with the opponent's king on (4,1) gives dx 1, dy 1 - 3 + 8 = 6, offset 23.
      const int dy = p == BLACK ? king.y() - end.y() : end.y() - king.y();
      return std::abs(end.x() - king.x()) * 17 + dy + 8;
    };
    addFor(p, sum,
           table[piece + offset(state.kingSquareOf(alt(p)))] + table[OWN_KING + piece + offset(state.kingSquareOf(p))]);
  }
  return sum;
}

}  // namespace zuk::eval::ml

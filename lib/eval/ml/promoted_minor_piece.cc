/*
 * Scores each side's promoted minor pieces on the board against the opponent's king, Black's sum
 * minus White's. evalFor walks one side's pieces and holds back the nearest piece on each side of
 * the opponent king's file. Every other piece adds a distance entry and two entries that depend on
 * the kings' ranks. The update leaves the stored value alone unless the move can change the set of
 * those pieces or either king's square.
 */
#include "eval/ml/promoted_minor_piece.h"

#include "core/piece_mask.h"
#include "eval/ml/open_mid_ending_eval.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt PromotedMinorPiece::table_[DIMENSION];
alignas(16) MultiInt PromotedMinorPiece::yTable_[Y_DIMENSION];

namespace {

// Gives 0 for the owner's first rank, which is rank 1 for Black and rank 9 for White.
int rankSeenBy(Player owner, Position king) { return owner == BLACK ? king.y() - 1 : 9 - king.y(); }

bool isPromotedMinor(Ptype ptype) { return ptype == PPAWN || ptype == PLANCE || ptype == PKNIGHT || ptype == PSILVER; }

}  // namespace

void PromotedMinorPiece::setUp(const Weights& weights) {
  for (int i = 0; i < DIMENSION; ++i)
    table_[i] = MultiInt(weights[i], weights[DIMENSION + i], weights[2 * DIMENSION + i]);
}

void PromotedMinorPiece::setUpY(const Weights& weights) {
  for (int i = 0; i < Y_DIMENSION; ++i)
    yTable_[i] = MultiInt(weights[i], weights[Y_DIMENSION + i], weights[2 * Y_DIMENSION + i]);
}

template <Player P>
MultiInt PromotedMinorPiece::evalFor(const NumEffectState& state) {
  const Position opponentKing = state.kingSquareOf(alt(P));
  const int opponentRank = rankSeenBy(P, opponentKing);
  const int ownRank = rankSeenBy(P, state.kingSquareOf(P));
  const PieceMask pieces = state.promotedMask() & state.onBoardMask(P) & ~(BISHOP_NUMBERS | ROOK_NUMBERS);
  MultiInt sum;
  auto value = [&](int e) {
    const int d = std::abs(e);
    sum += table_[d];
    sum += entryY(0, opponentRank, d);
    sum += entryY(1, ownRank, d);
  };
  // The nearest piece so far on the left (e <= 0) and on the right (e >= 0) of the king's file.
  bool hasLeft = false, hasRight = false;
  int left = 0, right = 0;
  pieces.forEach([&](int number) {
    const int file = state.pieceWord(number).square().x();
    // Mirrored for White, so that left and right mean the same from each owner's side.
    const int e = P == BLACK ? file - opponentKing.x() : opponentKing.x() - file;
    const bool nearestLeft = e <= 0 && (!hasLeft || e > left);
    const bool nearestRight = e >= 0 && (!hasRight || e < right);
    // A nearer piece takes over the held place, and the piece it displaces is scored; e.g. offsets
    // -3, -1, 2 score only d = 3, while -1 and 2 stay held and are never scored. A piece at offset
    // 0 is held on both sides.
    if (nearestLeft) {
      if (hasLeft) value(left);
      hasLeft = true;
      left = e;
    }
    if (nearestRight) {
      if (hasRight) value(right);
      hasRight = true;
      right = e;
    }
    if (!nearestLeft && !nearestRight) value(e);
  });
  return sum;
}

MultiInt PromotedMinorPiece::eval(const NumEffectState& state) { return evalFor<BLACK>(state) - evalFor<WHITE>(state); }

MultiInt PromotedMinorPiece::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

template <Player P>
void PromotedMinorPiece::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  // move.ptype() is the type after the move, so a promotion into one of these kinds also triggers
  // the recomputation.
  if (move.ptype() == KING || isPromotedMinor(move.ptype()) || isPromotedMinor(move.capturePtype()))
    eval.promoted_minor_piece = PromotedMinorPiece::eval(state);
}

template void PromotedMinorPiece::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PromotedMinorPiece::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

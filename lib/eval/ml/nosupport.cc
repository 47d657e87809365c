/*
 * Scores each non-king piece on the board that its owner has no effect on. For each such piece it
 * adds two table entries, one keyed by the piece's offset from the opposing king and one by its
 * offset from its own king, with WHITE's sum negated. eval sums every such piece from scratch.
 * evalWithUpdate starts from the previous sum and adjusts it for the moved piece, the captured
 * piece and each piece whose defended state flipped. For that it compares against the effected
 * masks that OpenMidEndingEval still holds from the position before the move, and a king move
 * falls back to eval.
 */
#include "eval/ml/nosupport.h"

#include "eval/ml/king_relative_placement.h"
#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt Nosupport::table_[DIMENSION];

namespace {

// Half of DIMENSION: entries below it are keyed by the opposing king, entries from it on by the
// piece's own king; 2142 = 14 × 153, whole blocks of the per-type stride used in contribution.
constexpr int OWN_KING_HALF = 2142;

PieceMask withoutKing(PieceMask mask, Player owner) {
  mask.reset(Piece::kingNumber(owner));
  return mask;
}

}  // namespace

// The weights are stage-major: lane k of entry i comes from weights[k * DIMENSION + i].
void Nosupport::setUp(const Weights& weights) {
  for (int i = 0; i < DIMENSION; ++i)
    table_[i] = MultiInt(weights[i], weights[DIMENSION + i], weights[2 * DIMENSION + i]);
}

MultiInt Nosupport::contribution(const NumEffectState& state, Player owner, Ptype ptype, Position square) {
  const int base = 153 * (ptype - PPAWN);
  const MultiInt value = table_[base + kingOffsetIndex(owner, square, state.kingSquareOf(alt(owner)))] +
                         table_[OWN_KING_HALF + base + kingOffsetIndex(owner, square, state.kingSquareOf(owner))];
  return owner == BLACK ? value : MultiInt() - value;
}

MultiInt Nosupport::eval(const NumEffectState& state) {
  MultiInt sum;
  for (Player owner : {BLACK, WHITE}) {
    const PieceMask undefended = withoutKing(state.onBoardMask(owner), owner) - state.effectedMask(owner);
    undefended.forEach([&](int number) {
      const Piece piece = state.pieceWord(number);
      sum += contribution(state, owner, piece.ptype(), piece.square());
    });
  }
  return sum;
}

MultiInt Nosupport::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

template <Player P>
MultiInt Nosupport::evalWithUpdate(const NumEffectState& state, Move move, const PieceMask (&before)[PLAYER_SIZE],
                                   const MultiInt& lastValue) {
  constexpr Player O = alt(P);
  if (move.ptype() == KING) return eval(state);
  MultiInt value = lastValue;
  const PieceMask& oldP = before[playerToIndex(P)];
  const PieceMask& oldO = before[playerToIndex(O)];
  const Position to = move.to();
  const int moved = state.boardWord(to).number();
  // The moved piece loses its old term, taken with its type and square before the move, but only
  // if it was undefended then; a dropped piece had no board term to remove.
  if (!move.isDrop() && !oldP.test(moved)) value -= contribution(state, P, move.oldPtype(), move.from());
  if (move.isCapture()) {
    // The only piece that P attacked before the move and that is in a hand now.
    const PieceMask inHand = oldP - state.onBoardMask(BLACK) - state.onBoardMask(WHITE);
    // The captured piece is valued with O's sign, its captured type and the destination square
    // where it stood, and is left alone when O had effect on it before the move.
    if (inHand.any() && !oldO.test(inHand.lowestNumber())) value -= contribution(state, O, move.capturePtype(), to);
  }
  if (!state.effectedMask(P).test(moved)) value += contribution(state, P, move.ptype(), to);
  // The moved piece is excluded because it was handled above, and the captured piece is no longer
  // on the board. Every other piece changes only when its defended bit flipped: a newly defended
  // piece loses its term, a newly undefended one gains it.
  for (Player owner : {BLACK, WHITE}) {
    PieceMask pieces = withoutKing(state.onBoardMask(owner), owner);
    pieces.reset(moved);
    const PieceMask now = state.effectedMask(owner);
    const PieceMask was = before[playerToIndex(owner)];
    (pieces & now & ~was).forEach([&](int number) {
      const Piece piece = state.pieceWord(number);
      value -= contribution(state, owner, piece.ptype(), piece.square());
    });
    (pieces & was & ~now).forEach([&](int number) {
      const Piece piece = state.pieceWord(number);
      value += contribution(state, owner, piece.ptype(), piece.square());
    });
  }
  return value;
}

template <Player P>
void Nosupport::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  eval.nosupport = evalWithUpdate<P>(state, move, eval.effected_mask, eval.nosupport);
}

template MultiInt Nosupport::evalWithUpdate<BLACK>(const NumEffectState&, Move, const PieceMask (&)[PLAYER_SIZE],
                                                   const MultiInt&);
template MultiInt Nosupport::evalWithUpdate<WHITE>(const NumEffectState&, Move, const PieceMask (&)[PLAYER_SIZE],
                                                   const MultiInt&);
template void Nosupport::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void Nosupport::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

#ifndef ZUK_EVAL_ML_KING_PIECE_PAIR_H
#define ZUK_EVAL_ML_KING_PIECE_PAIR_H

#include "core/move.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The shape of a camp while its king stays at home: for a king on one of its owner's three back
// ranks, every two of the owner's unpromoted pieces (king apart) in the owner's own five ranks
// have a value by the king's square and both pieces' squares and kinds. A single-stage term
// kept per player, WHITE's negated.
//
// Squares are taken in camp coordinates (rank 1 the owner's back rank) and folded with the
// king's file, so one table serves both players and both wings: 15 king blocks of 315 x 315
// entries, the largest block of the weight file, kept as 16-bit values and made symmetric at
// set-up so that a pair can be read in either order. The update is linear in the pieces of the
// camp: a piece that enters, leaves or moves inside it changes only its own pairs.
struct KingPiecePair {
  static constexpr int PIECE_INDEXES = 315;
  static constexpr int BLOCK_SIZE = PIECE_INDEXES * PIECE_INDEXES;
  static constexpr int DIMENSION = 15 * BLOCK_SIZE;

  static void setUp(const Weights& weights);
  static int entry(int block, int a, int b) { return table_[block * BLOCK_SIZE + a * PIECE_INDEXES + b]; }

  // P's sum, negated for WHITE; 0 when P's king is not at home.
  template <Player P>
  static int evalFor(const state::NumEffectState& state);
  // After P's move: adjusts both entries (BLACK, WHITE) in place.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, int (&values)[PLAYER_SIZE]);

  // The evaluation object's steps.
  static void eval(const state::NumEffectState& state, OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  template <Player P>
  static int addPiece(const state::NumEffectState& state, Position square, Ptype ptype);
  template <Player P>
  static int removePiece(const state::NumEffectState& state, Position square, Ptype ptype);
  template <Player P>
  static int movePiece(const state::NumEffectState& state, Position to, Ptype ptype, Position from);

  static std::int16_t table_[DIMENSION];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_ROOK_BISHOP_POSITION_H
#define ZUK_EVAL_ML_ROOK_BISHOP_POSITION_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of rook and bishop position terms. The evaluation object calls each of them at
// a fixed step of its construction and of its update; the terms read the object's counters and
// write only their own fields, so that filling in a family changes this module and nothing else. A
// term not yet built contributes zero and leaves its fields as construction set them (zero).
class Weights;

// A rook's rank (as its owner sees it) against the rank of its owner's unpromoted pawn on the same
// file (0 for none), plain and by the file distance to each king; promoted rooks use the second half.
struct RookPawn {
  static constexpr int SIZE = 180;
  static MultiInt table[SIZE];
  static void setUp(const Weights& weights);
  // From pawn_y.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct RookPawnX {
  static constexpr int SIZE = 1620;
  static MultiInt opponentKingTable[SIZE];
  static MultiInt ownKingTable[SIZE];
  // One stage-major block: in each lane the opponent-king half, then the own-king half.
  static void setUp(const Weights& weights);
};

// The piece in front of an unpromoted bishop whose own side does not defend that square, plain by
// folded file and relative to the own king.
struct BishopHead {
  static constexpr int SIZE = 160;
  static constexpr int KING_RELATIVE_SIZE = 4896;
  static MultiInt table[SIZE];
  static MultiInt baseTable[32];
  static MultiInt kingRelativeTable[KING_RELATIVE_SIZE];
  static void setUp(const Weights& weights);
  static void setUpBase(const Weights& weights);
  // Folds in the base table, which the weight file gives first.
  static void setUpKingRelative(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

// An unpromoted rook outside its promotion zone whose forward line stops at an opponent's piece
// that exactly one opponent's piece defends: by the two types, and when that defender is a rook on
// another file, by the squares of its rank this rook can move to.
struct RookPromoteDefense {
  static constexpr int SIZE = 256;
  static constexpr int BY_ROOK_SIZE = 144;
  static MultiInt table[SIZE];
  static MultiInt byRookTable[BY_ROOK_SIZE];
  static void setUp(const Weights& weights);
  static void setUpByRook(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

// For a player holding a bishop, the piece on the centre square of the opponent's third rank.
struct BishopStandCenterPiece {
  static constexpr int SIZE = 32;
  static MultiInt table[SIZE];
  static void setUp(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

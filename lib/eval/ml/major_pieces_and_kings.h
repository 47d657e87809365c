#ifndef ZUK_EVAL_ML_MAJOR_PIECES_AND_KINGS_H
#define ZUK_EVAL_ML_MAJOR_PIECES_AND_KINGS_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;
class Weights;

// The learned terms of the four major pieces in relation to each other and to the kings. Each is
// computed from scratch from the position (the evaluation object decides when); only AllMajors
// reads a counter the object keeps. The rook-bishop offsets are kept per king, because a king move
// changes only its own king's half while a major piece's move changes both.

// Every rook-bishop pair by the offsets of the two pieces from one king.
struct RookBishopKingRelative {
  static constexpr int PAIR_CLASSES = 16;
  static constexpr int CLASS_SIZE = 23409;
  static constexpr int SIZE = PAIR_CLASSES * CLASS_SIZE;
  static MultiInt table[SIZE];
  static void setUp(const Weights& weights);
  // The sum over the four rook-bishop pairs on the board, seen from P's king.
  template <Player P>
  static MultiInt evalFor(const state::NumEffectState& state);
  // BLACK's sum minus WHITE's.
  static MultiInt eval(const state::NumEffectState& state);
};

// One player owning all four major pieces, on the board or in hand.
struct AllMajors {
  static MultiInt table[1];
  static void setUp(const Weights& weights, int stage);
  // From black_major_count.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

// A bishop (promoted or not) on a diagonal through the opponent's king, by the pieces between.
struct BishopAndKing {
  static constexpr int SIZE = 9;
  // The count of a bishop that shares no diagonal with the king.
  static constexpr int NO_DIAGONAL = 8;
  static MultiInt ownTable[SIZE];
  static MultiInt opponentTable[SIZE];
  static MultiInt allTable[SIZE];
  static void setUpOwn(const Weights& weights);
  static void setUpOpponent(const Weights& weights);
  static void setUpAll(const Weights& weights);

  struct Counts {
    int own, opponent, all;
  };
  // The pieces strictly between `bishop` and `king`, by the bishop owner's and the other player's.
  static Counts countBetween(const state::NumEffectState& state, Position king, Piece bishop);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

// Two opposing bishops on one diagonal with exactly one piece between them, by that piece's type
// and whether each bishop is defended.
struct BishopFacingBishop {
  static constexpr int SIZE = 64;
  static MultiInt table[SIZE];
  static void setUp(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

// The same for two opposing rooks on one file or rank.
struct RookFacingRook {
  static constexpr int SIZE = 128;
  static MultiInt table[SIZE];
  static void setUp(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

// The ranks (0 in hand) and promotion of both rooks: groups 0-3 for rooks of opposing owners,
// 4-7 for rooks of one owner. The set-up makes the one-owner groups symmetric in the two rooks
// and fills half of the opposing groups from the other half, seen from the other side.
struct RookPairRank {
  static constexpr int SIZE = 800;
  static MultiInt table[SIZE];
  static void setUp(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_PAWN_DROP_H
#define ZUK_EVAL_ML_PAWN_DROP_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The files where a player could drop a pawn (no unpromoted pawn of the player's own there),
// valued by their distance from both kings, the kings' ranks and folded files, with more
// values while the player holds a pawn; and every file valued by which players have a pawn on it.
// A file's value depends only on the two kings, the two hands' having a pawn and the file's two
// pawns, so a move that changes none of the first two touches at most two files, adjusted in
// place; the evaluation recomputes the whole term after the others.
struct PawnDrop {
  static constexpr int SIZE = 18;  // own king's distance (9), then the opponent king's
  // Per stage: weight i to lane `stage` of entry i.
  static void setUp(const Weights& weights, int stage);

  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it and `eval.pawn_y` already describes it.
  // Adjusts the files whose pawns changed; called only when neither king moved and neither
  // side's having a pawn in hand changed.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[SIZE];
};

// By distance and king rank: opponent king's half (81) first, then the own king's.
struct PawnDropY {
  static constexpr int SIZE = 162;
  static void setUp(const Weights& weights, int stage);
  alignas(16) static MultiInt table[SIZE];
};

// By the folded pair of king file and evaluated file: opponent king's half (45) first.
struct PawnDropX {
  static constexpr int SIZE = 90;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};

// The three tables above again, counted only while the player holds a pawn; the opponent
// king's half first in each.
struct PawnDropStand {
  static constexpr int SIZE = 18;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};
struct PawnDropStandY {
  static constexpr int SIZE = 162;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};
struct PawnDropStandX {
  static constexpr int SIZE = 90;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};

// Every file by its status (0 both players have a pawn, 1 only the valued player, 2 only the
// opponent, 3 neither) and its distance from the valued player's king.
struct PawnDropFile {
  static constexpr int SIZE = 36;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};

// A file where exactly one player has a pawn, by whose it is (0 the valued player's) and the
// folded file.
struct PawnDropFileX {
  static constexpr int SIZE = 10;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};

}  // namespace zuk::eval::ml

#endif

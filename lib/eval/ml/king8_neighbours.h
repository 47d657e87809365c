#ifndef ZUK_EVAL_ML_KING8_NEIGHBOURS_H
#define ZUK_EVAL_ML_KING8_NEIGHBOURS_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <array>
#include <cstdint>

namespace zuk::eval::ml {

// Terms of the feature library that rate the eight neighbours of each king by direction and by
// the class of the effects on them (king_area_terms.h), which the evaluation leaves out: its own
// king-area terms cover the same squares in the 5 x 5 area. They stay available, single-stage,
// for experiments that fill them through their set-ups; in the running program their tables hold
// zeros. Tables are indexed 4 x direction + class.

using KingPair = std::array<int, 2>;  // {BLACK's king, WHITE's king}

// Which neighbours of a king a King8 neighbour term looks at.
enum class King8Occupant { Empty, Own };

// The empty neighbours of each king, by the class of an empty square (emptyNeighbourClass), or
// the neighbours holding the king's owner's pieces, by ownNeighbourClass.
template <King8Occupant Kind>
struct King8NeighbourTerm {
  static constexpr int INSTANCES = 2;
  static constexpr int SIZE = 32;
  using Table = std::int32_t[SIZE];

  // Zeros the instance's table, then fills it from the first weights.
  static void setUp(const Weights& weights, int instance);
  // {-(BLACK's king's sum), WHITE's king's sum}.
  static KingPair eval(const state::NumEffectState& state, const Table& table);
  static KingPair eval(const state::NumEffectState& state, int instance) { return eval(state, table[instance]); }
  // After a move, from the pair before it: a king's entry is recomputed only when the move
  // changed either side's effects in the 3 x 3 block around it or started or ended there.
  static KingPair evalWithUpdate(const state::NumEffectState& state, Move move, const KingPair& previous,
                                 const Table& table);
  static KingPair evalWithUpdate(const state::NumEffectState& state, Move move, const KingPair& previous,
                                 int instance) {
    return evalWithUpdate(state, move, previous, table[instance]);
  }
  // Both instances at once: {instance 0's pair, instance 1's pair}.
  static std::array<int, 4> evalWithUpdateBoth(const state::NumEffectState& state, Move move, const KingPair& previous0,
                                               const KingPair& previous1);

  static Table table[INSTANCES];
};

extern template struct King8NeighbourTerm<King8Occupant::Empty>;
extern template struct King8NeighbourTerm<King8Occupant::Own>;
using King8EmptyNeighbour = King8NeighbourTerm<King8Occupant::Empty>;
using King8OwnNeighbour = King8NeighbourTerm<King8Occupant::Own>;

// Empty and own-piece neighbours again, with further tables added for each side on which the king
// has no exit: above it (UL, U, UR), below it (DL, D, DR), to its left, to its right.
struct King8NeighbourLiberty {
  static constexpr int SIZE = 32;
  static constexpr int WEIGHTS = 320;

  // Takes exactly 320 weights: tables E0..E4, then P0..P4.
  static void setUp(const Weights& weights);
  // {empty-square class, own-piece class} of the neighbour of P's king in direction d, -1 for the
  // class that does not apply (both for an opponent's piece or a square off the board).
  template <Player P>
  static std::array<int, 2> classes(const state::NumEffectState& state, int d);
  // The flags of the blocked sides (bits 0..3: above, below, left, right) from P's liberties.
  template <Player P>
  static unsigned blockedSides(const state::NumEffectState& state);
  // WHITE's king's sum minus BLACK's.
  static int eval(const state::NumEffectState& state);

  static std::int32_t empty[5][SIZE];
  static std::int32_t own[5][SIZE];
};

// Empty neighbours only, but read by both classes at once, each also by the king's rank from
// its owner's side: A[4d + cE] + C[9(4d + cE) + r] + B[4d + cP] + D[9(4d + cP) + r].
struct King8EmptyNeighbourY {
  static constexpr int SIZE = 32;
  static constexpr int Y_SIZE = 32 * 9;
  static constexpr int WEIGHTS = 2 * SIZE + 2 * Y_SIZE;

  // Takes exactly 640 weights: A, B, C, D.
  static void setUp(const Weights& weights);
  // {empty-square class, own-piece class} of the neighbour of P's king in direction d, both read
  // from its effects; {-1, -1} unless it is an empty square on the board.
  template <Player P>
  static std::array<int, 2> classes(const state::NumEffectState& state, int d);
  // WHITE's king's sum minus BLACK's.
  static int eval(const state::NumEffectState& state);

  static std::int32_t tableA[SIZE];
  static std::int32_t tableB[SIZE];
  static std::int32_t tableC[Y_SIZE];
  static std::int32_t tableD[Y_SIZE];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_KING25_AREA_SQUARES_H
#define ZUK_EVAL_ML_KING25_AREA_SQUARES_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <array>
#include <cstdint>

namespace zuk::eval::ml {

// Terms of the feature library that rate the squares of the 5 x 5 area around each king one by
// one, which the evaluation leaves out: its own king-area family already rates every square by
// occupant and effects in one staged table. They stay available, single-stage, for experiments
// that fill them through their set-ups; in the running program their tables hold zeros. Where a
// term comes in several instances, each instance has its own table, chosen by `instance`.

// The empty squares of the area that no piece of the king's owner but the king defends, by their
// offset from the king. The tables belong to the caller.
struct King25EmptyUnsupported {
  static constexpr int SIZE = 15;
  using Table = std::int32_t[SIZE];

  // Zeros the table, then fills it from the first weights.
  static void setUp(const Weights& weights, Table& table);

  // P's king's value over one table and over two in one walk of the area; WHITE's negated.
  template <Player P>
  static int king25EmptyUnsupported(const state::NumEffectState& state, const Table& table);
  template <Player P>
  static std::array<int, 2> king25EmptyUnsupportedPair(const state::NumEffectState& state, const Table& first,
                                                       const Table& second);

  // {first over BLACK's king, first over WHITE's, second over BLACK's, second over WHITE's}.
  static std::array<int, 4> eval(const state::NumEffectState& state, const Table& first, const Table& second);
  // The same after a move, from the values before it: a king's two values are recomputed only when
  // its owner's effects changed inside its area or the move started or ended there.
  static std::array<int, 4> evalWithUpdate(const state::NumEffectState& state, Move move, const Table& first,
                                           const Table& second, const std::array<int, 4>& previous);

  // {BLACK's king, WHITE's king} over one of the library's two fixed tables, which nothing fills.
  static std::array<int, 2> evalFixed(const state::NumEffectState& state, int fixedTable);
  static Table fixedTables[2];
};

// The empty squares of the area, by the king's place and the square's offset, the files folded
// to the king's half of the board.
struct King25EmptySquare {
  static constexpr int INSTANCES = 2;
  static constexpr int SIZE = 1125;

  static void setUp(const Weights& weights, int instance);
  // The entry of `square` for `king`'s owner P (the square in that king's area).
  static int index(Player p, Position king, Position square);
  // BLACK's king's sum minus WHITE's king's.
  static int eval(const state::NumEffectState& state, int instance);
  // After a move: from scratch when a king moved; else the vacated origin and the newly occupied
  // destination corrected in the value before the move.
  static int evalWithUpdate(const state::NumEffectState& state, Move move, int previous, int instance);

  static std::int32_t table[INSTANCES][SIZE];
};

// Every square of the area by its occupant (empty, the owner's, the opponent's), its effect class
// and its offset from the king.
struct King25EffectSquare {
  static constexpr int INSTANCES = 3;
  static constexpr int SIZE = 360;

  static void setUp(const Weights& weights, int instance);
  // The entry of a square of P's king's area: occupant p (0 empty, 1 P's, 2 the opponent's),
  // effect class q and view offsets.
  static int index(int p, int q, int dx, int dy) { return 120 * p + 15 * q + 5 * (dx < 0 ? -dx : dx) + dy + 2; }
  // The effect class of `square` for P's king.
  template <Player P>
  static int effectClassOf(const state::NumEffectState& state, Position square);
  // The sum over P's king's area, not negated.
  template <Player P>
  static int kingSum(const state::NumEffectState& state, int instance);
  // BLACK's king's sum minus WHITE's king's.
  static int eval(const state::NumEffectState& state, int instance);

  static std::int32_t table[INSTANCES][SIZE];
};

}  // namespace zuk::eval::ml

#endif

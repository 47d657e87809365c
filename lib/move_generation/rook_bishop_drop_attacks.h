#ifndef ZUK_MOVE_GENERATION_ROOK_BISHOP_DROP_ATTACKS_H
#define ZUK_MOVE_GENERATION_ROOK_BISHOP_DROP_ATTACKS_H

#include "core/basic_type.h"
#include "move_generation/move_word.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::move_generation {

// Rook and bishop drops onto the squares from which the dropped piece reaches a target along
// one of its lines. The callers already know where each line through the target ends (the
// check generator from the opponent king's cached line ends, the attack generator from its own
// scan), so these leaves only walk between the target and each end.
//
// With TestEmpty false every square strictly between the target and the line end is dropped
// on without reading the board: the caller guarantees that they are all empty, which holds for
// a king's line ends. With TestEmpty true occupied squares are skipped and the walk goes on,
// for line ends that may lie beyond pieces.
//
// Each line is walked from the square next to its end toward the target (farthest first), the
// lines in a fixed order as P sees the board; the callers call these only when P holds the
// piece, and leave room for 16 drops.
//
// The four line ends are named by the line that leaves the target in that direction as P sees
// it: rook R, L, U, D and bishop DR, UL, DL, UR.

namespace drop_attack_detail {

template <Player P, Direction LineDirection, bool TestEmpty>
[[gnu::always_inline]] inline void dropAlongLine(const state::NumEffectState& state, Position target, Position end,
                                                 int32_t base, Move*& out) {
  constexpr int step = stepOf<P>(LineDirection);
  for (int square = end.index() - step; square != target.index(); square -= step) {
    if constexpr (TestEmpty) {
      if (!state.boardWord(Position::makeDirect(square)).isEmptyCell()) continue;
    }
    *out++ = Move::makeDirect(base + square);
  }
}

}  // namespace drop_attack_detail

// The line toward P's own side first, then R, L and U.
template <Player P, bool TestEmpty>
inline void generateRookDropAttacks(const state::NumEffectState& state, Position target, Move*& out, Position endR,
                                    Position endL, Position endU, Position endD) {
  using drop_attack_detail::dropAlongLine;
  const int32_t base = moveBase<P>(ROOK, 0);
  dropAlongLine<P, D, TestEmpty>(state, target, endD, base, out);
  dropAlongLine<P, R, TestEmpty>(state, target, endR, base, out);
  dropAlongLine<P, L, TestEmpty>(state, target, endL, base, out);
  dropAlongLine<P, U, TestEmpty>(state, target, endU, base, out);
}

// UR first, then UL, DR and DL.
template <Player P, bool TestEmpty>
inline void generateBishopDropAttacks(const state::NumEffectState& state, Position target, Move*& out, Position endDR,
                                      Position endUL, Position endDL, Position endUR) {
  using drop_attack_detail::dropAlongLine;
  const int32_t base = moveBase<P>(BISHOP, 0);
  dropAlongLine<P, UR, TestEmpty>(state, target, endUR, base, out);
  dropAlongLine<P, UL, TestEmpty>(state, target, endUL, base, out);
  dropAlongLine<P, DR, TestEmpty>(state, target, endDR, base, out);
  dropAlongLine<P, DL, TestEmpty>(state, target, endDL, base, out);
}

}  // namespace zuk::move_generation

#endif

#ifndef ZUK_SEARCH_QUIESCENCE_VALUES_H
#define ZUK_SEARCH_QUIESCENCE_VALUES_H

#include "core/basic_type.h"
#include "search/simple_hash_record.h"

#include <algorithm>
#include <cstdint>

namespace zuk::search {

// The quiescence search's values are BLACK's view whichever side is to move, so every rule is
// written once for the side to move P with the direction of its comparisons, steps and fixed
// values taken from here: BLACK prefers larger values, WHITE smaller ones.
namespace quiescence_values {

// The full window's bound; one beyond it (CHECKMATE_VALUE_BLACK) is a proven mate.
inline constexpr int WINDOW_BOUND = 249999997;
// What a side threatened with mate loses from its static value.
inline constexpr int THREATMATE_SHIFT = 125000000;
// The evaluations' cache marker: no value computed yet.
inline constexpr int NOT_COMPUTED = 250000001;

// +1 for BLACK, -1 for WHITE: one unit towards P.
template <Player P>
constexpr int step() {
  return P == BLACK ? 1 : -1;
}
// v better than w for P (strictly).
template <Player P>
constexpr bool better(int v, int w) {
  return P == BLACK ? v > w : v < w;
}
template <Player P>
constexpr int best(int v, int w) {
  return better<P>(v, w) ? v : w;
}
// P can take the opponent's king.
template <Player P>
constexpr int winValue() {
  return step<P>() * WIN_VALUE_BLACK;
}
// P is mated.
template <Player P>
constexpr int mateLossValue() {
  return -step<P>() * CHECKMATE_VALUE_BLACK;
}
// A value after which the opponent takes P's king or mates P.
template <Player P>
constexpr bool isLoss(int v) {
  return !better<P>(v, mateLossValue<P>());
}
// `v` plus `factor` x `unit` for P (minus for WHITE), computed in 64 bits and held inside the
// full window: a sum the evaluation's scale cannot reach must not pass for a mate or a loss.
template <Player P>
constexpr int addScaled(int v, std::int64_t factor, std::int64_t unit) {
  const std::int64_t sum = std::int64_t{v} + step<P>() * factor * unit;
  return static_cast<int>(std::clamp<std::int64_t>(sum, -WINDOW_BOUND, WINDOW_BOUND));
}

// The cut bounds of the threat evaluation at a node of P with static value `value`, bound
// `alpha`, `depth` plies below the searcher's start: the first threat's value beyond `first`,
// or the second's beyond `second` (for the threatening side), brings the node's static value
// down to alpha at least, so the threats need not be looked at further. Computed in 64 bits and
// held short of P's mate-loss value.
struct ThreatThresholds {
  int first;
  int second;
};
template <Player P>
constexpr ThreatThresholds threatThresholds(int value, int alpha, int depth) {
  const std::int64_t v = value;
  const std::int64_t bound = mateLossValue<P>();
  auto held = [bound](std::int64_t raw) { return P == BLACK ? std::max(raw, bound) : std::min(raw, bound); };
  const int j = depth > 0 ? 2 : 1;
  const std::int64_t first = held(6 * std::int64_t{alpha} - 5 * v) + step<P>();
  const std::int64_t second = held(v - j * (v - alpha)) + (depth > 0 ? step<P>() : 0);
  return {static_cast<int>(first), static_cast<int>(second)};
}

}  // namespace quiescence_values
}  // namespace zuk::search

#endif

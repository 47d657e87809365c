/*
 * Reduces each side's attackers of a square to a count of 0..2 and the pair to a class of 0..8.
 * The class is either computed afresh or read through a per-square cache held in the rating
 * context.
 */
#include "rating/count_effect2.h"

#include "core/csa_names.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

bool CountEffect2::matchCounts(const state::NumEffectState& state, Position square,
                               const MoveRatingContext& context) const {
  return countClass(state, square, context) == attack_ * 3 + defense_;
}

std::string CountEffect2::name(int attack, int defense) { return std::to_string(attack) + std::to_string(defense); }

int CountEffect2::count(const state::NumEffectState& state, Position square, Player p,
                        const MoveRatingContext& context) {
  const PieceMask pinned = p == state.turn() ? context.myPinned : context.opPinned;
  // Attackers in the pinned mask of p's own side are subtracted: two attackers, one of them
  // pinned, leave 1.
  const int effective = state.countEffect(p, square) - (state.effectSet(square) & pinned).countBit();
  if (effective >= 2) return 2;
  if (effective == 1 && state.hasAdditionalEffect(square, p)) return 2;
  return effective <= 0 ? 0 : 1;
}

int CountEffect2::countClass(const state::NumEffectState& state, Position square, const MoveRatingContext& context) {
  if (!square.isOnBoard()) return 0;
  const Player turn = state.turn();
  // The side to move's count times three plus the opponent's count: counts 2 and 1 give 7.
  return count(state, square, turn, context) * 3 + count(state, square, alt(turn), context);
}

int CountEffect2::cachedCountClass(const state::NumEffectState& state, Position square,
                                   const MoveRatingContext& context) {
  // A negative entry means the square is not yet computed. The class, 0..8, fits an int8 and is
  // written through the const context.
  std::int8_t& entry = context.effectCodeCache[square.index()];
  if (entry < 0) entry = static_cast<std::int8_t>(countClass(state, square, context));
  return entry;
}

const std::string& csaCode(Ptype t) { return record::csa::ptypeToStr(t); }

}  // namespace zuk::rating

/*
 * Steps mate-threat states from a parent record to a child and writes them as text.
 */
#include "search/threatmate_state.h"

#include <ostream>

namespace zuk::search {
namespace {

// With inCheck false, THREATMATE (1) reads entry 2, MAY_HAVE_CHECKMATE; in check it reads entry 3,
// CHECK_AFTER_THREATMATE. CHECK_AFTER_THREATMATE becomes MAYBE_THREATMATE out of check and
// NO_THREATMATE in it.
ThreatmateState transition(ThreatmateState parent, bool inCheck) {
  return static_cast<ThreatmateState>(threatmateStateTransition[parent * 2 + (inCheck ? 1 : 0)]);
}

}  // namespace

std::ostream& operator<<(std::ostream& os, ThreatmateState state) {
  switch (state) {
    case THREATMATE: return os << "THREATMATE ";
    case MAYBE_THREATMATE: return os << "maybe threatmate";
    case CHECK_AFTER_THREATMATE: return os << "check after threatmate";
    case MAY_HAVE_CHECKMATE: return os << "may have checkmate";
    default: return os << "unkown";
  }
}

// Both players step with the same inCheck flag, the one for the side to move.
void DualThreatmateState::inherit(const DualThreatmateState& parent, Player turn, bool inCheck) {
  const int mover = playerToIndex(turn);
  const int last = playerToIndex(alt(turn));
  if (status[mover] != THREATMATE && status[mover] != MAYBE_THREATMATE)
    status[mover] = transition(parent.status[mover], inCheck);
  if (status[last] != THREATMATE && status[last] != MAYBE_THREATMATE && status[last] != MAY_HAVE_CHECKMATE)
    status[last] = transition(parent.status[last], inCheck);
}

std::ostream& operator<<(std::ostream& os, const DualThreatmateState& state) {
  return os << "+ " << state.status[0] << " - " << state.status[1];
}

}  // namespace zuk::search

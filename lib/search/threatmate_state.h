#ifndef ZUK_SEARCH_THREATMATE_STATE_H
#define ZUK_SEARCH_THREATMATE_STATE_H

#include "core/basic_type.h"

#include <array>
#include <cstdint>
#include <iosfwd>

namespace zuk::search {

// What a record knows about a mate threat against one player. The pass test finds THREATMATE
// (the opponent mates if the player passes); the states after it are guesses handed down the
// search path by DualThreatmateState::inherit, so that a child node knows its parent was under
// threat without running the test again.
enum ThreatmateState : std::int8_t {
  NO_THREATMATE = 0,
  THREATMATE = 1,
  MAYBE_THREATMATE = 2,
  CHECK_AFTER_THREATMATE = 3,
  MAY_HAVE_CHECKMATE = 4,
};

// The state a child inherits, indexed by parent state × 2 + (1 when the side to move is in
// check). The last six entries are never indexed by the five states.
inline constexpr std::array<std::int32_t, 16> threatmateStateTransition = {0, 0, 4, 3, 4, 3, 2, 0,
                                                                           0, 0, 0, 0, 0, 0, 0, 0};

// Writes the state's name ("unkown" for NO_THREATMATE and for any value outside the five).
std::ostream& operator<<(std::ostream& os, ThreatmateState state);

// The mate-threat states of both players in one record, with the mating move the pass test
// reported for each (MOVE_INVALID when none). Index 0 is BLACK, 1 WHITE.
struct DualThreatmateState {
  Move threatmate_move[2] = {MOVE_INVALID, MOVE_INVALID};
  ThreatmateState status[2] = {NO_THREATMATE, NO_THREATMATE};

  ThreatmateState statusOf(Player p) const { return status[playerToIndex(p)]; }
  void setStatus(Player p, ThreatmateState s) { status[playerToIndex(p)] = s; }
  Move threatmateMove(Player p) const { return threatmate_move[playerToIndex(p)]; }

  // Takes over the parent's states through threatmateStateTransition: for the side to move
  // unless it already holds a threat of its own (THREATMATE, MAYBE_THREATMATE), for the player
  // who just moved unless it holds one or MAY_HAVE_CHECKMATE. The moves are never inherited.
  void inherit(const DualThreatmateState& parent, Player turn, bool inCheck);
};

// "+ ", BLACK's state, " - ", WHITE's state.
std::ostream& operator<<(std::ostream& os, const DualThreatmateState& state);

}  // namespace zuk::search

#endif

#ifndef ZUK_CHECKMATE_MATING_LINE_H
#define ZUK_CHECKMATE_MATING_LINE_H

// How much of a mating line holds up when it is played out.
//
// A line read out of a proof table can stop short of the mate (the table need not hold a proof
// for every position the line reaches), so whoever prints a line checks it first, with the move
// generator's legal moves rather than anything the proof search used: every move legal, every
// move of the attacker (the side to move at the start) a check, no pawn dropped to mate, and the
// defender in check without a legal move at the end.

#include <cstddef>
#include <vector>

#include "core/move.h"
#include "state/num_effect_state.h"

namespace zuk::checkmate {

struct MatingLineCheck {
  // The leading moves that are legal, each attacker move a check.
  std::size_t sound_moves = 0;
  // The whole line is sound and ends with the defender mated.
  bool mates = false;
};

MatingLineCheck checkMatingLine(const state::NumEffectState& state, const std::vector<Move>& line);

// The side to move is in check and has no legal move.
bool isMated(const state::NumEffectState& state);

}  // namespace zuk::checkmate

#endif

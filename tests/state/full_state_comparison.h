#ifndef ZUK_TESTS_STATE_FULL_STATE_COMPARISON_H
#define ZUK_TESTS_STATE_FULL_STATE_COMPARISON_H

#include "state/num_effect_state.h"

#include <gtest/gtest.h>

namespace zuk::test {

// Field-by-field equality of two positions, naming the first difference. The position's own ==
// leaves out the hands, piece numbers, King8Infos and the attacked-piece change mask, and a
// make/undo bug in any of them would pass it; this compares them all: every board cell and
// piece word, hands (masks and counts), pawn files, turn, every EffectSet (border cells too:
// the updates add and remove symmetrically, so they must match exactly), effected masks, line
// ends, the effected-piece table, on-board, promoted and pin masks, king lines and King8Infos.
// The change sets are left out, since they describe the last move rather than the position;
// effectedChanged is compared only when asked (an undo restores it, a rebuild does not).
testing::AssertionResult sameFullState(const state::NumEffectState& actual, const state::NumEffectState& expected,
                                       bool compareEffectedChanged);

// What an undo leaves in the change sets: "everything changed" for both players' board words
// and all forty pieces.
testing::AssertionResult changeSetsMarkedAllChanged(const state::NumEffectState& s);

}  // namespace zuk::test

#endif

#ifndef ZUK_TESTS_RECORD_SFEN_WRITER_H
#define ZUK_TESTS_RECORD_SFEN_WRITER_H

#include "state/simple_state.h"

#include <string>

namespace zuk::test {

// SFEN text of a position ("board side hands 1"), so that tests can hand any position they reach
// to the USI reader as a short text, and compare positions by their text.
std::string sfenOf(const state::SimpleState& s);

// SimpleState::isConsistent wants all forty pieces in use; text from outside may describe
// fewer. This checks the pieces that are there: the position with the missing ones added to a
// hand must pass the full check.
bool isConsistentPart(const state::SimpleState& s);

}  // namespace zuk::test

#endif

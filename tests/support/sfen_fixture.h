#ifndef ZUK_TESTS_SUPPORT_SFEN_FIXTURE_H
#define ZUK_TESTS_SUPPORT_SFEN_FIXTURE_H

#include "state/simple_state.h"

#include <string>

namespace zuk::test {

// Builds a position from SFEN text ("board side hands [move number]", or "startpos") for test
// fixtures: a compact way to write a position in a table row. Pieces are placed with setPiece,
// so their numbers follow from the order of the text (board rows from rank 1, files 9 to 1,
// then BLACK's and WHITE's hands). Malformed text throws std::invalid_argument.
state::SimpleState stateFromSfen(const std::string& sfen);
// The same, with every piece that the text leaves out put into restTo's hand, so that a small
// fixture is still a complete (consistent) position.
state::SimpleState stateFromSfen(const std::string& sfen, Player restTo);

}  // namespace zuk::test

#endif

#ifndef ZUK_TESTS_STATE_PLAYER_SHORTHAND_H
#define ZUK_TESTS_STATE_PLAYER_SHORTHAND_H

#include "core/basic_type.h"

namespace zuk::state {

// One letter for each player, for the state tests' tables of positions.
inline constexpr Player B = BLACK;
inline constexpr Player W = WHITE;

}  // namespace zuk::state

#endif

#ifndef ZUK_TESTS_SEARCH_OPENING_MOVES_H
#define ZUK_TESTS_SEARCH_OPENING_MOVES_H

#include "core/move.h"

namespace zuk::search {

// Pawn moves of the opening that several search tests feed to their records and monitors.
inline const Move PAWN_26(Position(2, 7), Position(2, 6), PAWN, PTYPE_EMPTY, false, BLACK);
inline const Move PAWN_34(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE);
inline const Move PAWN_76(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);

}  // namespace zuk::search

#endif

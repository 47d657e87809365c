/*
 * Names directions for printing; a direction's value indexes its name.
 */
#include "core/direction.h"

#include <ostream>

namespace zuk {
namespace {

// One name per enum value, in enum order; the DIRECTION_SIZE bound rejects a longer list at
// compile time.
constexpr const char* DIRECTION_NAMES[DIRECTION_SIZE] = {
    "UL",  "U",       "UR",     "L",       "R",      "DL",     "D",       "DR",     "UUL",
    "UUR", "LONG_UL", "LONG_U", "LONG_UR", "LONG_L", "LONG_R", "LONG_DL", "LONG_D", "LONG_DR",
};

}  // namespace

const char* directionName(Direction d) { return DIRECTION_NAMES[d]; }

std::ostream& printDirection(std::ostream& os, Direction d) { return os << directionName(d); }

std::ostream& operator<<(std::ostream& os, Direction d) { return printDirection(os, d); }

}  // namespace zuk

/*
 * Writes a player as one sign character, "+" for BLACK and "-" for anything else.
 */
#include "core/player.h"

#include <ostream>

namespace zuk {

std::ostream& printPlayer(std::ostream& os, Player p) { return os << (p == BLACK ? "+" : "-"); }

std::ostream& operator<<(std::ostream& os, Player p) { return printPlayer(os, p); }

}  // namespace zuk

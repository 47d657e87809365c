#ifndef ZUK_CORE_PLAYER_H
#define ZUK_CORE_PLAYER_H

#include <iosfwd>

namespace zuk {

// A player is either no bits or all bits, so it doubles as a sign mask: x & p, x ^ p and an
// arithmetic shift of any word that carries the owner in its top bits give the owner directly.
enum Player : int { BLACK = 0, WHITE = -1 };

constexpr int PLAYER_SIZE = 2;

constexpr Player alt(Player p) { return static_cast<Player>(~static_cast<int>(p)); }

constexpr bool isValidPlayer(int p) { return p == 0 || p == -1; }

// Arrays indexed by player hold BLACK at 0 and WHITE at 1.
constexpr int playerToIndex(Player p) { return -static_cast<int>(p); }
constexpr Player indexToPlayer(int index) { return static_cast<Player>(-index); }

// +1 for BLACK and -1 for WHITE: the sign of values seen from BLACK's side.
constexpr int playerToSign(Player p) { return 1 + 2 * static_cast<int>(p); }

// "+" for BLACK, "-" for any other value.
std::ostream& printPlayer(std::ostream& os, Player p);
std::ostream& operator<<(std::ostream& os, Player p);

}  // namespace zuk

#endif

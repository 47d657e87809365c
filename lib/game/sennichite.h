#ifndef ZUK_GAME_SENNICHITE_H
#define ZUK_GAME_SENNICHITE_H

#include "core/player.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::game_playing {

// The verdict on a repeated position. A repetition ends the game as a draw unless one player
// gave check with every move of the cycle; that player loses. The value is kept as a plain
// integer because the searches and the logs pass it around and print it.
class Sennichite {
 public:
  static constexpr std::int32_t NORMAL_VALUE = 0;
  static constexpr std::int32_t DRAW_VALUE = 1;
  // BLACK kept giving check.
  static constexpr std::int32_t WHITE_WINS_VALUE = 2;
  // WHITE kept giving check.
  static constexpr std::int32_t BLACK_WINS_VALUE = 3;

  constexpr Sennichite() : value_(NORMAL_VALUE) {}
  explicit constexpr Sennichite(std::int32_t value) : value_(value) {}

  // The verdicts by name: Sennichite::DRAW, or DRAW in this namespace.
  static const Sennichite NORMAL;
  static const Sennichite DRAW;
  static const Sennichite WHITE_WINS;
  static const Sennichite BLACK_WINS;

  constexpr std::int32_t intValue() const { return value_; }
  constexpr bool isNormal() const { return value_ == NORMAL_VALUE; }
  constexpr bool isDraw() const { return value_ == DRAW_VALUE; }
  constexpr bool hasWinner() const { return value_ == WHITE_WINS_VALUE || value_ == BLACK_WINS_VALUE; }
  // WHITE for WHITE_WINS, BLACK for BLACK_WINS; any other value throws std::runtime_error
  // "no winner".
  Player winner() const;

  constexpr bool operator==(const Sennichite&) const = default;

 private:
  std::int32_t value_;
};

inline constexpr Sennichite Sennichite::NORMAL{Sennichite::NORMAL_VALUE};
inline constexpr Sennichite Sennichite::DRAW{Sennichite::DRAW_VALUE};
inline constexpr Sennichite Sennichite::WHITE_WINS{Sennichite::WHITE_WINS_VALUE};
inline constexpr Sennichite Sennichite::BLACK_WINS{Sennichite::BLACK_WINS_VALUE};

inline constexpr Sennichite NORMAL = Sennichite::NORMAL;
inline constexpr Sennichite DRAW = Sennichite::DRAW;
inline constexpr Sennichite WHITE_WINS = Sennichite::WHITE_WINS;
inline constexpr Sennichite BLACK_WINS = Sennichite::BLACK_WINS;

// "sennichite normal", "sennichite draw", or "sennichite " followed by the winner's sign and
// " win"; no line end. A value outside 0..3 throws "no winner" (through winner()).
std::ostream& operator<<(std::ostream& os, Sennichite s);

}  // namespace zuk::game_playing

#endif

#include "game/sennichite.h"

#include <ostream>
#include <stdexcept>

namespace zuk::game_playing {

Player Sennichite::winner() const {
  if (value_ == WHITE_WINS_VALUE) return WHITE;
  if (value_ == BLACK_WINS_VALUE) return BLACK;
  throw std::runtime_error("no winner");
}

std::ostream& operator<<(std::ostream& os, Sennichite s) {
  if (s.isNormal()) return os << "sennichite normal";
  if (s.isDraw()) return os << "sennichite draw";
  // Resolve the winner before writing anything, so that a bad value leaves the stream as it was.
  const Player winner = s.winner();
  os << "sennichite ";
  return printPlayer(os, winner) << " win";
}

}  // namespace zuk::game_playing

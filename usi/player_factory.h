#ifndef ZUK_USI_PLAYER_FACTORY_H
#define ZUK_USI_PLAYER_FACTORY_H

#include "game_context.h"
#include "options.h"

#include "game_playing/computer_player.h"
#include "game_playing/opening_book.h"

#include <memory>
#include <string>

namespace front_end {

// The opening book, opened once per run at the first new game. A missing or unreadable book,
// or a home directory that cannot be inspected, is worth one message, not a lost game: the
// engine then plays without the book layer.
class OpeningBookSource {
 public:
  // The book, or nothing.
  zuk::game_playing::WeightedBook* book();

 private:
  bool tried_ = false;
  std::unique_ptr<zuk::game_playing::WeightedBook> openedBook_;
};

// The engine's player for a new game, built from the options then current: the search player,
// under a book player that follows the opening book when the game starts from the standard
// initial position.
std::unique_ptr<zuk::game_playing::ComputerPlayer> makePlayer(OpeningBookSource& books, const OptionValues& options,
                                                              zuk::Player engineSide, const UsiGameRecord& record);

}  // namespace front_end

#endif

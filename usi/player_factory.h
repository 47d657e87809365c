#ifndef ZUK_USI_PLAYER_FACTORY_H
#define ZUK_USI_PLAYER_FACTORY_H

#include "game_context.h"
#include "go_request.h"
#include "options.h"

#include "game/computer_player.h"
#include "game/opening_book.h"
#include "game_playing/search_player.h"

#include <functional>
#include <memory>
#include <string>

namespace front_end {

// The opening book, opened once per run at the first new game. A missing or unreadable book,
// or a home directory that cannot be inspected, is worth one message, not a lost game: the
// engine then plays without the book layer.
class OpeningBookSource {
 public:
  OpeningBookSource() = default;
  // A source that holds this book (or none) and never opens the home's.
  explicit OpeningBookSource(std::unique_ptr<zuk::game_playing::WeightedBook> book)
      : tried_(true), openedBook_(std::move(book)) {}

  // The book, or nothing.
  zuk::game_playing::WeightedBook* book();

 private:
  bool tried_ = false;
  std::unique_ptr<zuk::game_playing::WeightedBook> openedBook_;
};

// What the player of a new game is made from: the options then current, the side the engine
// plays, the game so far and the "go" that starts it (its clocks set the player's pace).
struct NewGame {
  OpeningBookSource& books;
  const OptionValues& options;
  zuk::Player engineSide;
  const UsiGameRecord& record;
  const GoRequest& firstGo;
};

// Makes the player of each new game; the engine is given one at construction.
using PlayerMaker = std::function<std::unique_ptr<zuk::game_playing::ComputerPlayer>(const NewGame&)>;

// The engine's player for a new game: the search player, inside the player that thinks on the
// opponent's time when "USI_Ponder" is on, under a book player that follows the opening book
// when the game starts from the standard initial position.
std::unique_ptr<zuk::game_playing::ComputerPlayer> makePlayer(const NewGame& game);

// The search player of makePlayer's stack with the game's settings: multi-PV width, the
// next-iteration coefficient of the first "go" (1.0 with a byoyomi, 1.7 without), table and node
// limits after whether the process can watch its memory use, verbosity 2 while pondering, and a
// depth limit of LimitDepth x 200 reached from 400 in steps of 200, and a time margin of 500 ms.
// The settings are fixed for the game: a later "setoption" or "go" changes none of them (the
// clock of each "go" reaches its own search).
std::unique_ptr<zuk::game_playing::SearchPlayer> makeSearchPlayer(const NewGame& game);

// Readies the first search of the process off the clock, on the thread that will run it: a short
// search of the initial position by a player with the games' table limits, which says nothing,
// then its table and checkmate searcher given back to the process's store
// (SearchPlayer::giveBackSearchResources), with a second table and two more checkmate searchers
// made for the store and the kept threads of games and runs started, so that no game's search or
// run on the opponent's time builds them or meets their fresh memory, and the first search does not
// run the searcher's code the first time. Needs the learned
// evaluation and the move-rating model loaded; a shortage of memory leaves it undone.
void prepareFirstSearch();

// The book layer over the player: a book player in front of it when a book is there and the game
// starts from the standard initial position; the player alone otherwise.
std::unique_ptr<zuk::game_playing::ComputerPlayer> underBook(const NewGame& game,
                                                             std::unique_ptr<zuk::game_playing::ComputerPlayer> player);

}  // namespace front_end

#endif

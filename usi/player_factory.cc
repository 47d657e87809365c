#include "player_factory.h"

#include "output.h"
#include "stand_in_player.h"

#include "core/library_config.h"
#include "game_playing/book_player.h"
#include "game_playing/book_tracer.h"

#include <fstream>

namespace front_end {
namespace {

using zuk::game_playing::ComputerPlayer;

// Book ratios: a move stays a candidate while its weight times the ratio reaches the heaviest
// weight; more variety at the very start of the game than later.
constexpr int BookRatioAtStart = 16;
constexpr int BookRatioElsewhere = 10;

bool startsFromStandardPosition(const UsiGameRecord& record) {
  return zuk::game_playing::CompactBoard(record.initialState) ==
         zuk::game_playing::CompactBoard(zuk::state::SimpleState(zuk::state::HIRATE));
}

}  // namespace

zuk::game_playing::WeightedBook* OpeningBookSource::book() {
  if (tried_) return openedBook_.get();
  tried_ = true;
  std::string path;
  try {
    path = zuk::LibraryConfig::openingBookFile("");
  } catch (const std::exception&) {
    // The home directory cannot be inspected; the engine has said so at its start.
    return nullptr;
  }
  if (!std::ifstream(path)) {
    writeError("no opening book at " + path + ": playing without the book");
    return nullptr;
  }
  try {
    openedBook_ = std::make_unique<zuk::game_playing::WeightedBook>(path);
  } catch (const std::exception& e) {
    tellUser(std::string("opening book not usable (") + e.what() + "): playing without the book");
  }
  return openedBook_.get();
}

std::unique_ptr<ComputerPlayer> makePlayer(const NewGame& game) {
  // Staged: the search player goes here, with its settings taken from the options (multi-PV
  // width, depth limit of LimitDepth x 200, table and node limits, verbosity under pondering, the
  // next-iteration coefficient from the first "go"'s byoyomi), wrapped in the speculative-search
  // player when USI_Ponder is on. Until the searches exist, the stand-in plays random legal moves.
  return underBook(game, std::make_unique<StandInSearchPlayer>());
}

std::unique_ptr<ComputerPlayer> underBook(const NewGame& game, std::unique_ptr<ComputerPlayer> player) {
  zuk::game_playing::WeightedBook* book = game.books.book();
  if (!book || !startsFromStandardPosition(game.record)) return player;
  auto tracer = std::make_unique<zuk::game_playing::WeightTracer>(*book, game.options.usiPonder.load(),
                                                                  BookRatioAtStart, BookRatioElsewhere);
  auto bookPlayer = std::make_unique<zuk::game_playing::BookPlayer>(std::move(tracer), std::move(player));
  bookPlayer->setBookLimit(game.options.bookDepth);
  return bookPlayer;
}

}  // namespace front_end

#include "player_factory.h"

#include "output.h"

#include "core/library_config.h"
#include "core/platform.h"
#include "game/book_player.h"
#include "game/book_tracer.h"
#include "game_playing/alpha_beta2_player.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_search_player.h"
#include "game_playing/run_thread.h"
#include "game_playing/search_resources.h"
#include "search/search_timer.h"
#include "search/stall_meter.h"
#include "state/simple_state.h"

#include <exception>

namespace front_end {
namespace {

using zuk::game_playing::ComputerPlayer;

// Book ratios: a move stays a candidate while its weight times the ratio reaches the heaviest
// weight; more variety at the very start of the game than later.
constexpr int BookRatioAtStart = 16;
constexpr int BookRatioElsewhere = 10;

// Search settings. Limits count 200 per ply of LimitDepth; the first iteration searches two
// plies and each next one a ply deeper.
constexpr int DepthUnitsPerPly = 200;
constexpr int InitialDepthLimit = 400;
constexpr int DeepeningStep = 200;
// Below this limit the table only looks records up, so that the quiescence search does not
// crowd out the main search's records.
constexpr int TableMinimumRecordLimit = 200;
// The table's size when the process cannot watch its memory use: the searches then cannot stop
// as memory runs out, so the table stays a fixed size and the node limit stays as it is.
constexpr std::uint32_t TableCapacityWithoutMemoryWatch = 3000000;
// Another iteration starts while the last one's time, times the coefficient, still fits. With
// byoyomi a move's time not used is lost, so once is enough; without it time saved goes to later
// moves, so the search asks for more room.
constexpr double CoefficientWithByoyomi = 1.0;
constexpr double CoefficientWithoutByoyomi = 1.7;
// The time-control lines on standard error while pondering (the pondering engine tells what it
// does); silent otherwise.
constexpr int VerbosityWhilePondering = 2;
// Milliseconds the search leaves unused of the time it may take: the timer tests the clock only
// now and then, the set-up before the search and the way of the answer to the GUI take their
// time, and none of it is counted. The clock reaches the search to the millisecond, so nothing
// more is kept; the time plan lowers the margin for allowances too short to spare it whole.
constexpr int TimeMargin = 500;

// Checkmate searchers made ahead: the game's player and its run on the opponent's time each find
// an empty one while the one they gave back with the last move is still being emptied.
constexpr std::size_t CheckmateSearchersStocked = 3;
// Tables made ahead: the game's player's and its run's on the opponent's time.
constexpr std::size_t TablesStocked = 2;
// Kept threads: a game's and the next game's started ahead, and the runs on the opponent's time,
// the running one and those set aside while they end.
constexpr std::size_t RunThreadsStocked = 2 + zuk::game_playing::SpeculativeAllMoves::MAX_SET_ASIDE_RUNS + 1;

bool startsFromStandardPosition(const UsiGameRecord& record) {
  return zuk::game_playing::CompactBoard(record.initialState) ==
         zuk::game_playing::CompactBoard(zuk::state::SimpleState(zuk::state::HIRATE));
}

// The table and node limits of the games' search players, after whether the process can watch its
// memory use.
void setMemoryLimits(zuk::game_playing::SearchPlayer& player) {
  const bool memoryWatched =
      zuk::LibraryConfig::memoryUseLimit() != zuk::LibraryConfig::MemoryLimitSentinel && zuk::residentMemoryUse() != 0;
  if (memoryWatched) {
    // The searches stop as memory runs out: neither the table nor the node count needs a cap.
    player.setTableLimit(~std::uint32_t{0}, TableMinimumRecordLimit);
    player.setNodeLimit(~std::uint32_t{0});
  } else {
    player.setTableLimit(TableCapacityWithoutMemoryWatch, TableMinimumRecordLimit);
  }
}

// The games' search player without its USI lines: it searches before any game, and says nothing.
class SilentSearchPlayer : public zuk::game_playing::AlphaBeta2OpenMidEndingEvalPlayer {
 protected:
  std::unique_ptr<zuk::search::SearchTimer> newSearcher(const zuk::game_playing::GameState& game) override {
    std::unique_ptr<zuk::search::SearchTimer> searcher =
        zuk::game_playing::AlphaBeta2OpenMidEndingEvalPlayer::newSearcher(game);
    searcher->common->monitors.clear();
    return searcher;
  }
};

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
  // One opening tells them apart, and never waits (a FIFO is refused before it is opened): absent,
  // the usual case, is said on standard error; a book that is there but cannot be opened (no
  // permission) is the user's to mend, and the GUI hears why; so does a book the file's kind or
  // size rules out (a FIFO, a directory, more than a book can hold) or whose content is damaged.
  using zuk::game_playing::WeightedBook;
  zuk::misc::BoundedFile file(path, WeightedBook::MAX_FILE_BYTES);
  if (file.refusal() == zuk::misc::BoundedFile::Refusal::Missing) {
    writeError("no opening book at " + path + ": playing without the book");
    return nullptr;
  }
  if (file.refusal() == zuk::misc::BoundedFile::Refusal::Unopenable) {
    tellUser("opening book at " + path + " cannot be opened (" + file.reason() + "): playing without the book");
    return nullptr;
  }
  try {
    openedBook_ = std::make_unique<WeightedBook>(std::move(file));
  } catch (const std::exception& e) {
    tellUser(std::string("opening book not usable (") + e.what() + "): playing without the book");
  }
  return openedBook_.get();
}

std::unique_ptr<zuk::game_playing::SearchPlayer> makeSearchPlayer(const NewGame& game) {
  auto player = std::make_unique<zuk::game_playing::AlphaBeta2OpenMidEndingEvalPlayer>();
  player->setMultiPVWidth(game.options.multiPVWidth);
  player->setNextIterationCoefficient(game.firstGo.byoyomi > 0 ? CoefficientWithByoyomi : CoefficientWithoutByoyomi);
  setMemoryLimits(*player);
  player->setVerbose(game.options.usiPonder.load() ? VerbosityWhilePondering : 0);
  player->setDepthLimit(game.options.limitDepth * DepthUnitsPerPly, InitialDepthLimit, DeepeningStep);
  player->setTimeMargin(TimeMargin);
  player->setStallReading(&zuk::search::recentStallMilliseconds);
  return player;
}

void prepareFirstSearch() {
  SilentSearchPlayer player;
  setMemoryLimits(player);
  player.setDepthLimit(InitialDepthLimit, InitialDepthLimit, DeepeningStep);
  // Preparing is a help, not a need: memory short now is met again, and told, by the game's first
  // search, which builds what is missing.
  try {
    player.search(zuk::game_playing::GameState(zuk::state::SimpleState(zuk::state::HIRATE)), {});
    player.giveBackSearchResources();
    player.resourceStore()->stockCheckmateSearchers(CheckmateSearchersStocked);
    player.resourceStore()->stockTables(player.config().tableCapacity, player.config().tableMinimumRecordLimit,
                                        TablesStocked);
    zuk::game_playing::RunThread::stock(RunThreadsStocked);
  } catch (const std::exception&) {}
}

std::unique_ptr<ComputerPlayer> makePlayer(const NewGame& game) {
  std::unique_ptr<zuk::game_playing::SearchPlayer> searcher = makeSearchPlayer(game);
  if (!game.options.usiPonder.load()) return underBook(game, std::move(searcher));
  auto speculative = std::make_unique<zuk::game_playing::SpeculativeSearchPlayer>(game.engineSide, std::move(searcher));
  speculative->allowSpeculativeSearch(true);
  return underBook(game, std::move(speculative));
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

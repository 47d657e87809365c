#include "engine.h"

#include "output.h"
#include "playing_data.h"

#include "core/library_config.h"
#include "misc/non_block_delete.h"

#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace front_end {

Engine::Engine(PlayerMaker makePlayer, bool playersSearch, RequestClock clock, SearchPreparation prepareSearch,
               DataLoading loadData)
    : makePlayer_(std::move(makePlayer)),
      playersSearch_(playersSearch),
      clock_(std::move(clock)),
      prepareSearch_(std::move(prepareSearch)),
      loadData_(std::move(loadData)) {
  // A home directory that cannot be inspected (no permission, a name too long) holds no learned
  // data: "isready" says so and ends the engine.
  try {
    zuk::LibraryConfig::home();
    // A home variable passed over has been said on standard error; the GUI hears it at "isready".
    homeNotice_ = zuk::LibraryConfig::homeNotice();
  } catch (const std::exception& e) {
    homeProblem_ = "home directory cannot be inspected (" + oneLine(e.what()) + "): no learned data to play with";
  }
}

// The loading of the first "isready" and what it made: the searcher of "go mate" (when none was
// made before) and the first game's thread with its preparation done (when no game ran). The
// thread fills in the parts, then readies `done`; only then are they taken over.
struct Engine::Loading {
  std::unique_ptr<zuk::checkmate::Dfpn> mateSearcher;
  std::unique_ptr<SearchThread> nextThread;
  std::shared_future<void> done;
  std::thread thread;
};

Engine::~Engine() {
  endMateSearch();
  endGame();
  // A loading left behind by "quit" is waited for: what it builds belongs to it.
  if (loading_ && loading_->thread.joinable()) loading_->thread.join();
}

void Engine::setOption(const std::string& line) { front_end::setOption(options_, line); }

void Engine::isReady(const QuitWatch& quitSent, const BeforeReadyok& beforeReadyok) {
  // The learned evaluation and its progress weights load once per process, then the move-rating
  // model. Without any of them the engine cannot play: missing, damaged or unusable data, and a
  // home that cannot be inspected (it holds no files to load), end the engine here with the
  // reason instead of a "readyok" over searches that would refuse to start. The rating loader
  // leaves its last message without a line end, which is ended here before the failure is
  // reported.
  if (!homeNotice_.empty()) writeLine("info string " + oneLine(homeNotice_));
  homeNotice_.clear();
  // Ready once: nothing is loaded or built again, and nothing waits for a search that runs.
  if (ready_) {
    if (beforeReadyok) beforeReadyok();
    writeLine("readyok");
    return;
  }
  if (!homeProblem_.empty()) throw EngineUnusable(homeProblem_);
  if (!loading_) startLoading();
  if (!waitLoaded(quitSent)) return;
  Loading& loaded = *loading_;
  // Failed: the reason goes to the command loop (EngineUnusable), as it would have on this thread.
  loaded.done.get();
  if (loaded.thread.joinable()) loaded.thread.join();
  if (!mateSearcher_) mateSearcher_ = std::move(loaded.mateSearcher);
  if (!gameRuns() && loaded.nextThread) nextThread_ = std::move(loaded.nextThread);
  ready_ = true;
  if (beforeReadyok) beforeReadyok();
  writeLine("readyok");
}

void Engine::startLoading() {
  loading_ = std::make_unique<Loading>();
  Loading& loading = *loading_;
  std::promise<void> done;
  loading.done = done.get_future().share();
  // What to make is decided here, before the loading runs: no other command runs until it has
  // been taken over. A game that runs already (a "go" before the first "isready") has its thread.
  const bool makeMateSearcher = !mateSearcher_;
  const bool startThread = !gameRuns();
  const SearchPreparation preparation = playersSearch_ ? prepareSearch_ : nullptr;
  auto load = [&loading, done = std::move(done), makeMateSearcher, startThread, preparation,
               loadData = loadData_]() mutable {
    try {
      // The searcher of "go mate" comes first, so that the first question costs what later ones do.
      if (makeMateSearcher) {
        loading.mateSearcher = std::make_unique<zuk::checkmate::Dfpn>();
        prepareGoMate(*loading.mateSearcher);
      }
      loadData();
      // What the first game's first search would otherwise do on its clock: start its thread,
      // and on that thread build its tables and run the searcher once.
      if (startThread) {
        try {
          loading.nextThread = SearchThread::ahead(preparation);
          loading.nextThread->waitPrepared();
        } catch (const std::exception&) {
          // No thread now: the first game starts its own.
          loading.nextThread.reset();
        }
      }
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  };
  try {
    loading.thread = std::thread(std::move(load));
  } catch (...) {
    // No thread for it: the next "isready" tries again.
    loading_.reset();
    throw;
  }
}

bool Engine::waitLoaded(const QuitWatch& quitSent) {
  using namespace std::chrono_literals;
  // The loading's end is seen at once; a "quit" behind the "isready" within a few milliseconds.
  constexpr auto QuitLook = 5ms;
  if (!quitSent) {
    loading_->done.wait();
    return true;
  }
  while (loading_->done.wait_for(QuitLook) != std::future_status::ready)
    if (quitSent()) return false;
  return true;
}

void Engine::setPosition(const UsiGameRecord& record) {
  position_ = record;
  positionRefused_ = false;
}

void Engine::refusePosition(const std::string& reason) {
  positionRefused_ = true;
  refusal_ = reason;
}

bool Engine::gameRuns() const { return thread_ && !thread_->finished(); }

bool Engine::passOnToRunningGame(const UsiGameRecord& next, const GoRequest& request) {
  if (!gameRuns()) return false;
  UsiGameRecord running;
  {
    std::lock_guard<std::mutex> lock(context_->mutex);
    running = context_->record;
  }
  if (!continuesGame(running, next, context_->engineSide)) return false;
  control_.handedOver(request.holdsAnswer());
  queue_.push(ThreadOrder{false, next.moves.back(), request});
  return true;
}

void Engine::go(const GoRequest& request) {
  // The answer of the last "go" goes out before anything of this one; a search still running
  // is ended for it.
  stop();
  waitForAnswer();
  // A word of the "go" not understood (a search by depth, nodes or a fixed time) is told, so that
  // the GUI knows the search is timed by the clock words alone.
  if (!request.ignored.empty()) writeLine("info string go: ignored " + oneLine(request.ignored));
  if (positionRefused_) {
    // The GUI's position could not be read: no game to play, and whatever ran was for another.
    // The refusal is said again before the resignation, as "go mate" does, so that the GUI's
    // log shows why the engine resigns.
    endGame();
    writeLine("info string " + refusal_);
    loopAnswerHeld_ = true;
    if (!request.holdsAnswer()) releaseLoopAnswer();
    return;
  }
  const UsiGameRecord record = position_ ? *position_ : UsiGameRecord{};
  if (passOnToRunningGame(record, request)) return;
  endGame();
  try {
    startGame(record, request);
  } catch (...) {
    // No search will answer this "go": the engine answers it, so that no GUI waits.
    loopAnswerHeld_ = true;
    if (!request.holdsAnswer()) releaseLoopAnswer();
    throw;
  }
}

void Engine::goMate(std::int64_t limitMilliseconds) {
  // As for a "go": the answers of the last "go" and "go mate" go out before anything of this one,
  // and a search still running, one that holds its answer too, is ended for it.
  stop();
  waitForAnswer();
  // A refused position has no game to search: nothing can be proven there.
  if (positionRefused_) {
    writeLine("info string " + refusal_);
    writeLine("checkmate nomate");
    return;
  }
  mateSearch_ =
      std::make_unique<MateSearchThread>(position_ ? *position_ : UsiGameRecord{}, limitMilliseconds, mateSearcher());
  mateSearchUnlimited_ = limitMilliseconds == UnlimitedMateTime;
}

zuk::checkmate::Dfpn& Engine::mateSearcher() {
  if (!mateSearcher_) {
    mateSearcher_ = std::make_unique<zuk::checkmate::Dfpn>();
    prepareGoMate(*mateSearcher_);
  }
  return *mateSearcher_;
}

void Engine::endMateSearch() {
  if (!mateSearch_) return;
  mateSearch_->stop();
  mateSearch_->join();
  mateSearch_.reset();
}

void Engine::startGame(const UsiGameRecord& record, const GoRequest& request) {
  const zuk::Player engineSide = engineSideOf(record);
  // A run on the opponent's time that ended with the last game may have left the "info" lines
  // silenced; the new game's searches are heard.
  zuk::LibraryConfig::setUsiSilent(false);
  auto game = std::make_unique<GameContext>(record, makePlayer_(NewGame{books_, options_, engineSide, record, request}),
                                            engineSide);
  for (zuk::Move move : game->record.moves) {
    game->lastVerdict = game->gameState.pushMove(move, 0);
    game->player->pushMove(move);
  }
  csaLog_.start(options_.csaFileName, engineSide, record.initialState, record.moves, request.mode == GoMode::Ponder);
  thread_.reset();
  context_ = std::move(game);
  control_.handedOver(request.holdsAnswer());
  const ThreadRun run{GameThreadParts{*context_, queue_, control_, csaLog_, options_.usiPonder, clock_}, request};
  try {
    if (nextThread_) {
      thread_ = std::move(nextThread_);
      thread_->start(run);
    } else {
      thread_ = std::make_unique<SearchThread>(run);
    }
  } catch (...) {
    // No thread will answer this "go".
    control_.answered();
    throw;
  }
  startNextThread();
}

void Engine::startNextThread() {
  // The thread waits for the next game; without one the next game starts its own.
  try {
    nextThread_ = SearchThread::ahead(nullptr);
  } catch (const std::exception&) {}
}

void Engine::endGame(bool answerPlayed) {
  if (!thread_) return;
  if (context_) control_.stop(*context_->player, !answerPlayed);
  queue_.push(ThreadOrder{true, zuk::MOVE_INVALID, GoRequest{}});
  thread_->join();
  thread_.reset();
  answerForAGoneThread();
  // The player may still think on the opponent's time (its run is its own thread): with the game
  // over nothing will ask for that thought, and it would hold a core until the next game. Its
  // runs are asked to stop now; the player goes, with their threads and tables, on the background
  // deletion thread, so that no command waits for them (the next game's "go" on its clock,
  // "quit", which ends the process without them).
  // Its table and checkmate searcher go back at once, so that the next game's first search takes
  // them rather than making its own on its clock.
  if (context_ && context_->player) {
    context_->player->allowSpeculativeSearch(false);
    context_->player->giveBackSearchResources();
    zuk::misc::NonBlockDelete::resetInBackground(std::move(context_->player));
  }
}

void Engine::answerForAGoneThread() {
  // A thread that failed just after a reply was handed to it has taken no order: the answer it
  // owes comes from here.
  if (!control_.pending()) return;
  writeLine("bestmove resign");
  control_.answered();
}

void Engine::stop() {
  if (mateSearch_) mateSearch_->stop();
  if (loopAnswerHeld_) {
    releaseLoopAnswer();
    return;
  }
  if (gameRuns()) control_.stop(*context_->player);
}

void Engine::stopHeldSearches() {
  if (mateSearch_ && mateSearchUnlimited_) mateSearch_->stop();
  if (loopAnswerHeld_) releaseLoopAnswer();
  if (gameRuns() && control_.holding()) control_.stop(*context_->player);
}

void Engine::ponderhit() {
  // The search on the guessed move goes on as the search of the move: only its answer is let go.
  if (loopAnswerHeld_) releaseLoopAnswer();
  control_.release();
}

void Engine::releaseLoopAnswer() {
  loopAnswerHeld_ = false;
  writeLine("bestmove resign");
}

void Engine::newGame() {
  if (loopAnswerHeld_) releaseLoopAnswer();
  endGame();
  csaLog_.newGame();
}

void Engine::gameover(GameResult result) {
  if (loopAnswerHeld_) releaseLoopAnswer();
  endGame();
  if (!context_) return;
  GameEnding ending;
  ending.result = result;
  ending.engineSide = context_->engineSide;
  ending.sideToMove = context_->gameState.state().turn();
  ending.engineDeclaredWin = context_->lastAnswer == zuk::MOVE_DECLARE_WIN;
  ending.verdict = context_->lastVerdict;
  csaLog_.end(ending);
}

void Engine::quit() {
  endMateSearch();
  if (loopAnswerHeld_) releaseLoopAnswer();
  // The GUI that quits has the answer the stop hurries out as the engine's move, as after "stop":
  // the record keeps it before it is closed. A held answer was never played and stays out of it.
  endGame(true);
}

void Engine::waitForAnswer() {
  using namespace std::chrono_literals;
  if (mateSearch_) {
    mateSearch_->join();
    mateSearch_.reset();
  }
  while (!control_.waitAnswered(10ms))
    if (thread_ && thread_->finished()) answerForAGoneThread();
}

void Engine::finishSearches() {
  using namespace std::chrono_literals;
  if (mateSearch_ && !mateSearchUnlimited_) {
    mateSearch_->join();
    mateSearch_.reset();
  }
  while (!control_.holding() && !control_.waitAnswered(10ms))
    if (thread_ && thread_->finished()) answerForAGoneThread();
}

}  // namespace front_end

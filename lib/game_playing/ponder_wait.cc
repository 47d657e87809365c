// The wait of the engine's move request for the reply that the speculative run found, or is
// finding, to the opponent's real move.
#include "core/library_config.h"
#include "core/platform.h"
#include "game/time_keeper.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_search_all_moves.h"
#include "game_playing/search_player.h"
#include "search/usi_monitor.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread_time.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>

namespace zuk::game_playing {
namespace {

// Counted stop requests that a run may ignore before the wait gives up on it.
constexpr int MAX_STOP_REQUESTS = 60;
// A time to give up beyond this (a year) is none.
constexpr std::int64_t LONGEST_GIVING_UP_MS = std::int64_t{365} * 24 * 3600 * 1000;
// Counted stop requests after which a pass of the wait lasts the slow period.
constexpr int STOP_REQUESTS_BEFORE_SLOW_PASSES = 10;

int secondsRoundedUp(std::int64_t milliseconds) {
  return static_cast<int>(std::ceil(static_cast<double>(milliseconds) / 1000.0));
}

void writeWaitLine(const TimeLimits& limits, std::time_t deadline) {
  CTimeBuffer buffer;
  const char* date = formatCTime(&deadline, buffer);
  std::ostringstream line;
  line << "wait for (" << static_cast<double>(limits.standard) / 1000.0 << "/"
       << static_cast<double>(limits.maximum) / 1000.0 << ") " << (date ? date : "\n");
  std::cerr << line.str() << std::flush;
}

// The reply's "info" line, with the score seen from the side that replies.
void writeInfoLine(Move lastMove, const MoveWithComment& reply) {
  const ShownScore black{reply.value, reply.mate};
  search::ShownLine line;
  line.depth = reply.root_limit / 200;
  line.nodes = reply.node_count;
  line.seconds = reply.elapsed;
  line.score = lastMove.player() == WHITE ? black : black.negated();
  line.current = reply.move;
  line.first = reply.moves.data();
  line.last = reply.moves.data() + reply.moves.size();
  search::UsiMonitor::writePV(line, true);
}

}  // namespace

MoveWithComment SpeculativeAllMoves::waitResult(Move lastMove, std::int64_t standardMs, std::int64_t maxMs,
                                                SearchPlayer& searcher, int byoyomi, std::int64_t giveUpMs) {
  SearchAllMoves* run;
  {
    boost::lock_guard<boost::mutex> guard(mutex_);
    if (!enabled_ || !current_) return MoveWithComment();
    run = current_.get();
  }
  seconds_ = secondsRoundedUp(standardMs);
  has_byoyomi_ = byoyomi > 0;
  const std::time_t startSecond = std::time(nullptr);
  const std::int64_t startMs = misc::nowMilliseconds();

  // A run that is not searching the reply to this very move has nothing more to give: it is
  // stopped from the first pass on.
  TimeLimits limits{standardMs, maxMs};
  const bool underSearch = run->currentMove() == lastMove;
  if (!underSearch) limits = {0, 0};
  // The wait ends at its maximum to the millisecond; its line names the whole second.
  const Deadline deadline = WaitClock::now() + std::chrono::milliseconds(std::max<std::int64_t>(limits.maximum, 0));
  // However the run ends, the wait does not outlast the move's time: past this it gives up.
  const Deadline giveUp = giveUpMs > LONGEST_GIVING_UP_MS
                              ? Deadline::max()
                              : WaitClock::now() + std::chrono::milliseconds(std::max<std::int64_t>(giveUpMs, 0));
  const std::int64_t searchStart = run->searchStartTime();
  if (run->status() != FINISHED) {
    writeWaitLine(limits, startSecond + secondsRoundedUp(limits.maximum));
    // The search of the reply began earlier: it gets the whole budget from now on.
    const std::int64_t elapsed = startMs - searchStart;
    run->setTimeLimits({limits.standard + elapsed, limits.maximum + elapsed});
  }

  {
    boost::lock_guard<boost::mutex> guard(waiting_mutex_);
    waiting_run_ = run;
  }
  struct Unregister {
    SpeculativeAllMoves& model;
    ~Unregister() {
      boost::lock_guard<boost::mutex> guard(model.waiting_mutex_);
      model.waiting_run_ = nullptr;
    }
  } unregister{*this};
  return waitLoop(*run, lastMove, deadline, giveUp, !underSearch, searcher);
}

MoveWithComment SpeculativeAllMoves::waitLoop(SearchAllMoves& run, Move lastMove, Deadline deadline, Deadline giveUp,
                                              bool stopRequested, SearchPlayer& searcher) {
  int stopCount = 0;
  for (;;) {
    // The status is read before the lookup: a run seen finished has stored all its replies.
    const std::int32_t status = run.status();
    if (const MoveWithComment* reply = results_->find(lastMove))
      return takeReply(run, lastMove, *reply, stopCount, searcher);
    if (status == FINISHED) return MoveWithComment();
    if (stopRequested && WaitClock::now() >= giveUp) {
      // The player searches for itself on what is left of the move's time.
      std::cerr << "the run is slow to stop\n" << std::flush;
      return MoveWithComment();
    }
    if (stopRequested) {
      if (++stopCount > MAX_STOP_REQUESTS) {
        // The run ignores its stop requests: the player searches for itself instead.
        std::cerr << "error stop now failed for 60 times\n" << std::flush;
        return MoveWithComment();
      }
      run.stopNow();
    } else if (WaitClock::now() >= deadline || wait_interrupted_.load()) {
      run.stopNow();
      stopRequested = true;
    }
    const bool slow = stopCount > STOP_REQUESTS_BEFORE_SLOW_PASSES;
    std::chrono::milliseconds period = slow ? wait_periods_.slow : wait_periods_.normal;
    // Before the deadline a pass ends at it at the latest: the reply is due then, not a pass later;
    // after it, a pass ends when the wait gives up at the latest.
    const Deadline passEnd = stopRequested ? giveUp : deadline;
    if (passEnd != Deadline::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(passEnd - WaitClock::now());
      period = std::clamp(left, std::chrono::milliseconds(stopRequested ? 1 : 0), period);
    }
    sleepOnePass(run, lastMove, stopRequested, period);
  }
}

void SpeculativeAllMoves::sleepOnePass(SearchAllMoves& run, Move lastMove, bool stopRequested,
                                       std::chrono::milliseconds period) {
  // The run stores FINISHED and notifies after each stored reply with its mutex held, and an
  // interruption notifies with it held too: tested here under the mutex, none is slept through.
  boost::unique_lock<boost::mutex> lock(run.mutex());
  if (run.status() == FINISHED || results_->find(lastMove) != nullptr) return;
  if (!stopRequested && wait_interrupted_.load()) return;
  run.condition().timed_wait(lock, boost::get_system_time() + boost::posix_time::milliseconds(period.count()));
}

MoveWithComment SpeculativeAllMoves::takeReply(SearchAllMoves& run, Move lastMove, const MoveWithComment& reply,
                                               int stopCount, SearchPlayer& searcher) {
  // After a counted stop request the reply was cut short: it goes to the player, not to the GUI.
  if (stopCount == 0 && LibraryConfig::usiMode()) writeInfoLine(lastMove, reply);
  if (run.status() != FINISHED) run.stopNow();
  if (reply.move.isNormal() && run.searcher()) {
    // The run's search writes into its table until it returns: the table changes hands only
    // after the run's thread has ended.
    joinThread();
    searcher.swapTable(*run.searcher());
  }
  return reply;
}

bool SpeculativeAllMoves::interruptWait() {
  wait_interrupted_.store(true);
  boost::lock_guard<boost::mutex> guard(waiting_mutex_);
  if (waiting_run_ == nullptr) return false;
  boost::lock_guard<boost::mutex> runGuard(waiting_run_->mutex());
  waiting_run_->condition().notify_all();
  return true;
}

}  // namespace zuk::game_playing

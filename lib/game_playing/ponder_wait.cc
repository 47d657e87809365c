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
                                                SearchPlayer&, int byoyomi, std::int64_t giveUpMs) {
  SearchAllMoves* run;
  {
    boost::lock_guard<boost::mutex> guard(mutex_);
    if (!enabled_ || !current_) return MoveWithComment();
    run = current_.get();
  }
  seconds_ = secondsRoundedUp(standardMs);
  has_byoyomi_ = byoyomi > 0;
  const std::time_t startSecond = std::time(nullptr);
  const std::int64_t start = now();

  // A run that is not searching the reply to this very move has nothing more to give than a reply
  // it stored earlier: it is stopped and not waited for (the player's give-up point is worked out
  // from these limits, waitLimits). A run leaves a move only once its reply is stored, and the
  // acquire load here sees the store: a run seen on another move, or on none, after searching
  // this one has its reply in the table for the lookup below.
  TimeLimits limits{standardMs, maxMs};
  const bool underSearch = run->currentMove() == lastMove;
  if (!underSearch) limits = {0, 0};
  const auto after = [start](std::int64_t ms) {
    const std::int64_t d = std::max<std::int64_t>(ms, 0);
    return d > LONGEST_GIVING_UP_MS ? NEVER : start + d;
  };
  // The wait ends at its maximum to the millisecond; its line names the whole second.
  const std::int64_t deadline = after(limits.maximum);
  // However the run ends, the wait does not outlast the move's time: past this it gives up.
  const std::int64_t giveUp = after(giveUpMs);
  if (run->status() != FINISHED) {
    writeWaitLine(limits, startSecond + secondsRoundedUp(limits.maximum));
    // The search of the reply began earlier: it gets the whole budget from now on. A run on
    // anything else is stopped in the first pass: nothing to retime.
    if (underSearch) {
      const std::int64_t searchStart = run->searchStartTime();
      const std::int64_t elapsed = misc::nowMilliseconds() - searchStart;
      run->setTimeLimits({limits.standard + elapsed, limits.maximum + elapsed});
    }
  }
  if (!underSearch) return takeWithoutWaiting(*run, lastMove);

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
  return waitLoop(*run, lastMove, deadline, giveUp);
}

std::int64_t SpeculativeAllMoves::giveUpAfterInterruption(std::int64_t giveUp) {
  // A stop from the GUI wants the answer now: the run gets the grace to store its reply, no more.
  if (!wait_interrupted_.load()) return giveUp;
  if (interrupted_give_up_ == NEVER) interrupted_give_up_ = now() + PONDER_STOP_GRACE_MS;
  return std::min(giveUp, interrupted_give_up_);
}

MoveWithComment SpeculativeAllMoves::waitLoop(SearchAllMoves& run, Move lastMove, std::int64_t deadline,
                                              std::int64_t giveUp) {
  bool stopRequested = false;
  int stopCount = 0;
  interrupted_give_up_ = NEVER;
  for (;;) {
    // The status is read before the lookup: a run seen finished has stored all its replies.
    const std::int32_t status = run.status();
    if (const MoveWithComment* reply = results_->find(lastMove)) return takeReply(run, lastMove, *reply);
    if (status == FINISHED) return MoveWithComment();
    const std::int64_t t = now();
    if (stopRequested && t >= giveUpAfterInterruption(giveUp)) {
      // The player searches for itself on what is left of the move's time; the run says nothing
      // more.
      run.silence();
      std::cerr << "the run is slow to stop\n" << std::flush;
      return takeLastLine(run, lastMove);
    }
    if (stopRequested) {
      if (++stopCount > MAX_STOP_REQUESTS) {
        // The run ignores its stop requests: the player searches for itself instead.
        run.silence();
        std::cerr << "error stop now failed for 60 times\n" << std::flush;
        return takeLastLine(run, lastMove);
      }
      run.stopNow();
    } else if (t >= deadline || wait_interrupted_.load()) {
      run.stopNow();
      stopRequested = true;
    }
    const bool slow = stopCount > STOP_REQUESTS_BEFORE_SLOW_PASSES;
    std::int64_t period = (slow ? wait_periods_.slow : wait_periods_.normal).count();
    // Before the deadline a pass ends at it at the latest: the reply is due then, not a pass later;
    // after it, a pass ends when the wait gives up at the latest.
    const std::int64_t passEnd = stopRequested ? giveUpAfterInterruption(giveUp) : deadline;
    if (passEnd != NEVER) period = std::clamp<std::int64_t>(passEnd - now(), stopRequested ? 1 : 0, period);
    sleepOnePass(run, lastMove, stopRequested, period);
  }
}

void SpeculativeAllMoves::sleepOnePass(SearchAllMoves& run, Move lastMove, bool stopRequested, std::int64_t periodMs) {
  // The run stores FINISHED and notifies after each stored reply with its mutex held, and an
  // interruption notifies with it held too: tested here under the mutex, none is slept through.
  boost::unique_lock<boost::mutex> lock(run.mutex());
  if (run.status() == FINISHED || results_->find(lastMove) != nullptr) return;
  if (!stopRequested && wait_interrupted_.load()) return;
  run.condition().timed_wait(lock, boost::get_system_time() + boost::posix_time::milliseconds(periodMs));
}

MoveWithComment SpeculativeAllMoves::takeWithoutWaiting(SearchAllMoves& run, Move lastMove) {
  if (const MoveWithComment* reply = results_->find(lastMove)) return takeReply(run, lastMove, *reply);
  // The player searches for itself at once, on the move's whole time: the run, silent, ends on its
  // own thread beside that search (the next clear sets it aside).
  run.silence();
  if (run.status() != FINISHED) run.stopNow();
  return takeLastLine(run, lastMove);
}

MoveWithComment SpeculativeAllMoves::takeReply(SearchAllMoves& run, Move lastMove, MoveWithComment reply) {
  // The run's search has nothing more to show: the reply's line is the last one before the answer.
  run.silence();
  if (LibraryConfig::usiMode()) writeInfoLine(lastMove, reply);
  // The answer goes at once: the run ends on its own time, and gives its table back to the store as
  // it ends.
  if (run.status() != FINISHED) run.stopNow();
  return reply;
}

MoveWithComment SpeculativeAllMoves::takeLastLine(SearchAllMoves& run, Move lastMove) {
  // The line is read before the table: the run stores its reply before it drops the line or the
  // move, so a line found gone means that the reply, if the search ended with one, is in the table
  // by now. The wait's lookups came earlier, and the reply may have come since.
  MoveWithComment line = run.lastLineOfReply(lastMove);
  if (const MoveWithComment* reply = results_->find(lastMove)) return takeReply(run, lastMove, *reply);
  // The line was shown while the run was silent, or on the error stream alone: the GUI hears it
  // now, as the last scored line before the answer, which it begins with.
  if (line.move.isNormal() && LibraryConfig::usiMode()) writeInfoLine(lastMove, line);
  return line;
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

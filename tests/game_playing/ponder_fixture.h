#ifndef ZUK_TESTS_GAME_PLAYING_PONDER_FIXTURE_H
#define ZUK_TESTS_GAME_PLAYING_PONDER_FIXTURE_H

#include "game/game_state.h"
#include "game_playing/fake_search_player.h"
#include "game_playing/ponder_search_all_moves.h"
#include "game_playing/time_control.h"
#include "record/csa.h"
#include "search/search_timer.h"
#include "support/sfen_fixture.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace zuk::test {

// WHITE to move with exactly two legal moves, the king's -1121OU and -1112OU (the gold on 3c
// covers 2b): a run predicts both and then has nothing left.
inline const char* const TWO_REPLIES_SFEN = "8k/9/6G2/9/9/9/9/9/K8 w - 1";
// The position before it, BLACK to move: the gold's step to 3c (+3433KI) leaves WHITE's king its
// two moves, and the king's step to 9h (+9998OU) answers either.
inline const char* const BEFORE_TWO_REPLIES_SFEN = "8k/9/9/6G2/9/9/9/9/K8 b - 1";

inline Move csaMove(const game_playing::GameState& game, const std::string& text) {
  return record::csa::strToMove(text, game.state());
}

// How often part stands in text.
inline int countOccurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits without a time limit, the way a waiter under the run mutex would: a notification of the
// end of the run that came before the wait would leave it hanging.
inline void waitFinished(game_playing::SpeculativeAllMoves::SearchAllMoves& record) {
  boost::unique_lock<boost::mutex> lock(record.mutex());
  while (record.status() != game_playing::FINISHED) record.condition().wait(lock);
}

// A player whose copies cannot be made.
class UncopyablePlayer : public FakeSearchPlayer {
 public:
  std::unique_ptr<game_playing::ComputerPlayer> clone() const override { throw std::bad_alloc(); }
};

// A one-shot signal between the test and the run's thread.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> guard(mutex_);
    open_ = true;
    condition_.notify_all();
  }
  void close() {
    std::lock_guard<std::mutex> guard(mutex_);
    open_ = false;
  }
  bool waitOpen(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return condition_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool open_ = false;
};

// Waits inside a fake search until someone asks the search to stop; false after the limit.
inline bool waitForStopRequest(const search::SearchTimer& timer) {
  for (int i = 0; i < 20000; ++i) {
    if (timer.common->stopFlag.load()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// What the searches of a fake player are told to do, shared by the player and all its copies.
// A search whose maximum time is below twice its standard time is a move choice on byoyomi (the
// generator's); the others are searches with fixed limits (the replies).
struct SearchScript {
  using Hook = std::function<Move(search::SearchTimer&, bool generator)>;

  std::mutex mutex;
  std::vector<game_playing::TimeLimits> generatorLimits;
  std::vector<game_playing::TimeLimits> replyLimits;
  // The answer of each search; none answers MOVE_INVALID, which a move choice replaces by the
  // first legal move that is not left out.
  Hook hook;

  static bool isGeneratorSearch(const game_playing::TimeLimits& limits) { return limits.maximum < 2 * limits.standard; }

  FakeSearchPlayer::Step step() {
    return [this](search::SearchTimer& timer, FakeSearchPlayer::SearchRun& run, game_playing::MoveWithComment&) {
      const bool generator = isGeneratorSearch(run.limits);
      {
        std::lock_guard<std::mutex> guard(mutex);
        (generator ? generatorLimits : replyLimits).push_back(run.limits);
      }
      return hook ? hook(timer, generator) : MOVE_INVALID;
    };
  }
};

// Search clocks that stand still, so that the table set-up takes no time off the limits.
class StillSearchClock {
 public:
  StillSearchClock() { search::setTimerClockForTesting(&now); }
  ~StillSearchClock() { search::setTimerClockForTesting(nullptr); }

 private:
  static std::int64_t now() { return 1000000; }
};

}  // namespace zuk::test

#endif

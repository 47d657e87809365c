#include "search_thread.h"

#include "front_end_state.h"
#include "output.h"

#include "core/platform.h"
#include "record/usi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <sstream>

namespace front_end {
namespace {

using zuk::Move;
using zuk::game_playing::MoveWithComment;

bool hasDestination(Move move) { return (move.intValue() & 0xff) != 0; }

// Whole seconds since the last logged move, at least one, for the record's "T" lines.
int secondsSinceLastMove(FrontEndState& frontEnd) {
  const std::int64_t now = zuk::nowMilliseconds();
  const std::int64_t last = frontEnd.lastMoveTime.exchange(now);
  const double seconds = std::floor(static_cast<double>(now - last) / 1000.0);
  return std::max(1, static_cast<int>(seconds));
}

class Cycle {
 public:
  Cycle(FrontEndState& state, GameContext& game) : frontEnd(state), context(game) {}

  // One search and its answer.
  void searchAndAnswer() {
    const bool ponder = frontEnd.options.usiPonder;
    if (ponder) {
      std::ostringstream board;
      board << context.gameState.state();
      writeError(board.str());
    }
    const MoveWithComment result = search();
    if (context.abandoned) {
      frontEnd.searchRunning.clear();
      return;
    }
    const Move move = enterOwnMove(result);
    const std::string line = "bestmove " + zuk::record::usi::moveToStr(move);
    writeLine(line);
    if (ponder) writeError("sent: " + line);
    frontEnd.searchRunning.clear();
  }

  // Enters the opponent's move taken from the queue.
  void enterOpponentMove(Move move) {
    if (frontEnd.csaLogger) frontEnd.csaLogger->pushMove(move, secondsSinceLastMove(frontEnd));
    std::lock_guard<std::mutex> lock(context.mutex);
    context.record.moves.push_back(move);
    context.gameState.pushMove(move, 0);
    context.player->pushMove(move);
  }

 private:
  // The clocks at the game's first search are the engine's total time for the game; the time
  // used since is that total less the engine's clock now.
  MoveWithComment search() {
    if (context.timeLeft[0] < 0) context.timeLeft[0] = frontEnd.goBlackTime;
    if (context.timeLeft[1] < 0) context.timeLeft[1] = frontEnd.goWhiteTime;
    const bool black = context.engineSide == zuk::BLACK;
    const std::int32_t total = context.timeLeft[zuk::playerToIndex(context.engineSide)];
    const std::int32_t clock = black ? frontEnd.goBlackTime : frontEnd.goWhiteTime;
    const int limitSeconds = total / 1000;
    const int elapsedSeconds = (total - clock) / 1000;
    const int byoyomiSeconds = frontEnd.goByoyomi / 1000;

    MoveWithComment result;
    frontEnd.inSearch = true;
    try {
      result = context.player->selectBestMove(context.gameState, limitSeconds, elapsedSeconds, byoyomiSeconds);
    } catch (const std::exception& e) {
      writeError(std::string("search failed by exception: ") + e.what());
    } catch (...) {
      writeError("search failed");
    }
    frontEnd.inSearch = false;
    return result;
  }

  // Enters the engine's move into the game, the player and the record, and returns the move to
  // answer. A move the game refuses is answered as a resignation rather than sent to the GUI.
  Move enterOwnMove(const MoveWithComment& result) {
    if (!hasDestination(result.move)) return result.move;
    std::lock_guard<std::mutex> lock(context.mutex);
    try {
      context.gameState.pushMove(result.move, 0);
    } catch (const std::exception& e) {
      writeError(std::string("search returned a move the game refuses: ") + e.what());
      return zuk::MOVE_INVALID;
    }
    context.record.moves.push_back(result.move);
    context.player->pushMove(result.move);
    if (frontEnd.csaLogger) frontEnd.csaLogger->pushMoveWithComment(result, secondsSinceLastMove(frontEnd));
    return result.move;
  }

  FrontEndState& frontEnd;
  GameContext& context;
};

}  // namespace

bool checkStackAlignment() {
  alignas(16) std::int32_t probe = 0;
  const auto offset = reinterpret_cast<std::uintptr_t>(&probe) % 16;
  if (offset == 0) return true;
  writeError("stack adjust error " + std::to_string(offset));
  return false;
}

void ThreadRun::operator()() const {
  if (!checkStackAlignment()) return;
  Cycle cycle(frontEnd, context);
  try {
    for (;;) {
      if (!context.abandoned) cycle.searchAndAnswer();
      const std::optional<Move> next = frontEnd.moveQueue.take();
      if (!next || !hasDestination(*next)) return;
      cycle.enterOpponentMove(*next);
    }
  } catch (const std::exception& e) {
    writeError(std::string("search thread failed: ") + e.what());
  } catch (...) {
    writeError("search thread failed");
  }
  // The thread is gone for this game; a search still owed gets an answer, so that no GUI waits.
  if (frontEnd.searchRunning.isSet() && !context.abandoned) writeLine("bestmove resign");
  frontEnd.searchRunning.clear();
}

SearchThread::SearchThread(std::function<void()> body)
    : thread([this, body = std::move(body)] {
        body();
        std::lock_guard<std::mutex> lock(mutex);
        finished_ = true;
        condition.notify_all();
      }) {}

SearchThread::~SearchThread() { join(); }

bool SearchThread::finished() const {
  std::lock_guard<std::mutex> lock(mutex);
  return finished_;
}

bool SearchThread::waitFinished(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  return condition.wait_for(lock, timeout, [this] { return finished_; });
}

void SearchThread::join() {
  if (thread.joinable()) thread.join();
}

}  // namespace front_end

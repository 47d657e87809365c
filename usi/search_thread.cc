#include "search_thread.h"

#include "answer_check.h"
#include "csa_game_log.h"
#include "game_context.h"
#include "move_queue.h"
#include "output.h"
#include "search_control.h"

#include "record/usi.h"
#include "search/usi_monitor.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <sstream>

namespace front_end {
namespace {

using zuk::Move;
using zuk::game_playing::MoveWithComment;

bool hasDestination(Move move) { return (move.intValue() & 0xff) != 0; }

class Cycle {
 public:
  explicit Cycle(const GameThreadParts& threadParts) : parts_(threadParts), context_(threadParts.context) {}

  // One search and its answer.
  void searchAndAnswer(const GoRequest& request) {
    const bool ponder = parts_.ponderDiagnostics;
    if (ponder) {
      std::ostringstream board;
      board << context_.gameState.state();
      writeError(board.str());
    }
    const MoveWithComment result = search(request);
    const Move move = enterOwnMove(result);
    if (parts_.control.waitForRelease()) parts_.log.confirm();
    const std::string line = "bestmove " + zuk::record::usi::moveToStr(move);
    writeLine(line);
    if (ponder) writeError("sent: " + line);
    // The player learns of its move only once the answer is out: with it starts the thinking on
    // the opponent's time, which must not hold the answer back. The answer counts as given after
    // it, so that the next command finds the player up to date.
    try {
      if (hasDestination(move)) context_.player->pushMove(move);
    } catch (const std::exception& e) {
      writeError(std::string("the player could not take its move: ") + e.what());
    }
    parts_.control.answered();
  }

  // Enters the opponent's move taken from the queue: the move the opponent played, or the one
  // the GUI guesses for a search on the opponent's time.
  void enterOpponentMove(Move move, const GoRequest& request) {
    parts_.log.opponentMove(move, request.mode == GoMode::Ponder);
    std::lock_guard<std::mutex> lock(context_.mutex);
    context_.record.moves.push_back(move);
    context_.lastVerdict = context_.gameState.pushMove(move, 0);
    context_.player->pushMove(move);
  }

 private:
  // Each "go" brings the clock of its move. The engine's clock at the game's first timed "go" is
  // its main time for the game, which the time plan scales its opening and end-game rules by; the
  // time used is that main time less the clock now. A "go infinite" or "go ponder" sets no main
  // time, so that a later timed "go" is not measured against its made-up clock; its own search
  // takes its clock as the whole main time.
  MoveWithComment search(const GoRequest& request) {
    const bool black = context_.engineSide == zuk::BLACK;
    // A clock below zero is an empty one.
    const std::int64_t clock = std::max(black ? request.blackTime : request.whiteTime, 0);
    if (context_.mainTime < 0 && request.mode == GoMode::Timed) context_.mainTime = clock;
    zuk::game_playing::MoveClock moveClock;
    moveClock.mainTime = context_.mainTime < 0 ? clock : context_.mainTime;
    moveClock.used = moveClock.mainTime - clock;
    moveClock.byoyomi = request.byoyomi;
    moveClock.increment = black ? request.blackIncrement : request.whiteIncrement;
    // The move's time runs from the reading of its "go": what the way here took (a run on the
    // opponent's time ended, the move entered) is gone from it.
    if (request.readAt != GoRequest::NotRead)
      moveClock.spent = std::max<std::int64_t>(parts_.clock() - request.readAt, 0);

    MoveWithComment result;
    // A stop the player latched after its last search ended is not meant for this one.
    context_.player->clearStopRequest();
    parts_.control.enterPlayer();
    try {
      result = context_.player->selectBestMove(context_.gameState, moveClock);
    } catch (const std::exception& e) {
      writeError(std::string("search failed by exception: ") + e.what());
    } catch (...) {
      writeError("search failed");
    }
    parts_.control.leavePlayer();
    return result;
  }

  // Enters the engine's move into the game and the record (the player learns of it once the answer
  // is out), and returns the move to answer: the player's when it is playable, another legal move when not. A move the game
  // refuses all the same is answered as a resignation rather than sent to the GUI.
  Move enterOwnMove(const MoveWithComment& playerAnswer) {
    std::lock_guard<std::mutex> lock(context_.mutex);
    const MoveWithComment result = playableAnswer(context_.gameState, playerAnswer);
    context_.lastAnswer = result.move;
    if (!hasDestination(result.move)) return result.move;
    try {
      context_.lastVerdict = context_.gameState.pushMove(result.move, 0);
    } catch (const std::exception& e) {
      writeError(std::string("search returned a move the game refuses: ") + e.what());
      context_.lastAnswer = zuk::MOVE_INVALID;
      return zuk::MOVE_INVALID;
    }
    context_.record.moves.push_back(result.move);
    parts_.log.ownMove(result);
    return result.move;
  }

  const GameThreadParts& parts_;
  GameContext& context_;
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
  if (checkStackAlignment()) {
    Cycle cycle(parts);
    try {
      GoRequest request = firstRequest;
      // Each "go"'s lines show time and nodes from their own start, never falling: from before
      // the opponent's move is entered, which may make the run on the opponent's time heard.
      zuk::search::UsiMonitor::beginAnswer();
      for (;;) {
        cycle.searchAndAnswer(request);
        const ThreadOrder order = parts.queue.take();
        if (order.endGame || !hasDestination(order.reply)) break;
        zuk::search::UsiMonitor::beginAnswer();
        cycle.enterOpponentMove(order.reply, order.request);
        request = order.request;
      }
    } catch (const std::exception& e) {
      writeError(std::string("search thread failed: ") + e.what());
    } catch (...) {
      writeError("search thread failed");
    }
  }
  // The thread is gone for this game; a search still owed gets an answer, so that no GUI waits.
  if (parts.control.pending()) {
    parts.control.waitForRelease();
    writeLine("bestmove resign");
    parts.control.answered();
  }
}

SearchThread::SearchThread(std::function<void()> body) : body_(std::move(body)), started_(true) { launch(nullptr); }

std::unique_ptr<SearchThread> SearchThread::ahead(std::function<void()> preparation) {
  std::unique_ptr<SearchThread> thread(new SearchThread);
  thread->launch(std::move(preparation));
  return thread;
}

void SearchThread::launch(std::function<void()> preparation) {
  thread_ = std::make_unique<zuk::game_playing::RunThread>([this, preparation = std::move(preparation)] {
    if (preparation) preparation();
    std::function<void()> body;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      prepared_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return started_ || cancelled_; });
      if (!started_) return;
      body = std::move(body_);
    }
    body();
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  });
}

SearchThread::~SearchThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
  }
  if (thread_) thread_->join();
}

void SearchThread::waitPrepared() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return prepared_; });
}

void SearchThread::start(std::function<void()> body) {
  std::lock_guard<std::mutex> lock(mutex_);
  body_ = std::move(body);
  started_ = true;
  changed_.notify_all();
}

bool SearchThread::finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

void SearchThread::join() {
  if (thread_) thread_->join();
}

}  // namespace front_end

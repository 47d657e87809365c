#include "engine.h"

#include "output.h"

#include "core/library_config.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"

namespace front_end {

Engine::Engine() {
  // A home directory that cannot be inspected (no permission, a name too long) counts as no
  // home: said once here and once to the GUI, never a reason to lose a game.
  try {
    zuk::LibraryConfig::home();
  } catch (const std::exception& e) {
    homeProblem = "home directory cannot be inspected (" + oneLine(e.what()) + "): playing without its files";
    writeError(homeProblem);
  }
}

Engine::~Engine() { endGame(); }

void Engine::setOption(const std::string& line) { front_end::setOption(options_, line); }

void Engine::isReady() {
  // The learned evaluation and its progress weights load once per process; a failure is
  // reported on standard error by the loader and keeps the searches on the learned evaluation
  // from starting, so the answer stays "readyok". Staged: the move-rating model.
  // A home that cannot be inspected has been reported already and holds no files to load.
  if (homeProblem.empty()) {
    zuk::eval::ml::OpenMidEndingEval::setUp();
    zuk::eval::ml::NewProgress::setUp();
  }
  if (!homeProblem.empty() && !homeProblemTold) {
    writeLine("info string " + homeProblem);
    homeProblemTold = true;
  }
  writeLine("readyok");
}

void Engine::setPosition(const UsiGameRecord& record) {
  position = record;
  positionRefused = false;
}

void Engine::refusePosition() { positionRefused = true; }

bool Engine::gameRuns() const { return thread && !thread->finished(); }

bool Engine::passOnToRunningGame(const UsiGameRecord& next, const GoRequest& request) {
  if (!gameRuns()) return false;
  UsiGameRecord running;
  {
    std::lock_guard<std::mutex> lock(context->mutex);
    running = context->record;
  }
  if (!continuesGame(running, next, context->engineSide)) return false;
  control.handedOver(request.holdsAnswer());
  queue.push(ThreadOrder{false, next.moves.back(), request});
  return true;
}

void Engine::go(const GoRequest& request) {
  // The answer of the last "go" goes out before anything of this one; a search still running
  // is ended for it.
  stop();
  waitForAnswer();
  if (positionRefused) {
    // The GUI's position could not be read: no game to play, and whatever ran was for another.
    endGame();
    loopAnswerHeld = true;
    if (!request.holdsAnswer()) releaseLoopAnswer();
    return;
  }
  const UsiGameRecord record = position ? *position : UsiGameRecord{};
  if (passOnToRunningGame(record, request)) return;
  endGame();
  try {
    startGame(record, request);
  } catch (...) {
    // No search will answer this "go": the engine answers it, so that no GUI waits.
    loopAnswerHeld = true;
    if (!request.holdsAnswer()) releaseLoopAnswer();
    throw;
  }
}

void Engine::startGame(const UsiGameRecord& record, const GoRequest& request) {
  const zuk::Player engineSide = engineSideOf(record);
  auto game = std::make_unique<GameContext>(record, makePlayer(books, options_, engineSide, record), engineSide);
  for (zuk::Move move : game->record.moves) {
    game->lastVerdict = game->gameState.pushMove(move, 0);
    game->player->pushMove(move);
  }
  csaLog.start(options_.csaFileName, engineSide, record.initialState, record.moves);
  thread.reset();
  context = std::move(game);
  control.handedOver(request.holdsAnswer());
  try {
    thread = std::make_unique<SearchThread>(
        ThreadRun{GameThreadParts{*context, queue, control, csaLog, options_.usiPonder}, request});
  } catch (...) {
    // No thread will answer this "go".
    control.answered();
    throw;
  }
}

void Engine::endGame() {
  if (!thread) return;
  if (context) control.stop(*context->player);
  queue.push(ThreadOrder{true, zuk::MOVE_INVALID, GoRequest{}});
  thread->join();
  thread.reset();
  answerForAGoneThread();
}

void Engine::answerForAGoneThread() {
  // A thread that failed just after a reply was handed to it has taken no order: the answer it
  // owes comes from here.
  if (!control.pending()) return;
  writeLine("bestmove resign");
  control.answered();
}

void Engine::stop() {
  if (loopAnswerHeld) {
    releaseLoopAnswer();
    return;
  }
  if (gameRuns()) control.stop(*context->player);
}

void Engine::ponderhit() {
  // Staged: the speculative search learns here that its prediction came true.
  if (loopAnswerHeld) releaseLoopAnswer();
  control.release();
}

void Engine::releaseLoopAnswer() {
  loopAnswerHeld = false;
  writeLine("bestmove resign");
}

void Engine::newGame() {
  if (loopAnswerHeld) releaseLoopAnswer();
  endGame();
  csaLog.newGame();
}

void Engine::gameover(GameResult result) {
  if (loopAnswerHeld) releaseLoopAnswer();
  endGame();
  if (!context) return;
  GameEnding ending;
  ending.result = result;
  ending.engineSide = context->engineSide;
  ending.sideToMove = context->gameState.state().turn();
  ending.engineDeclaredWin = context->lastAnswer == zuk::MOVE_DECLARE_WIN;
  ending.verdict = context->lastVerdict;
  csaLog.end(ending);
}

void Engine::quit() {
  if (loopAnswerHeld) releaseLoopAnswer();
  endGame();
}

void Engine::waitForAnswer() {
  using namespace std::chrono_literals;
  while (!control.waitAnswered(10ms))
    if (thread && thread->finished()) answerForAGoneThread();
}

}  // namespace front_end

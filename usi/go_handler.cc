#include "go_handler.h"

#include "front_end_constants.h"
#include "output.h"
#include "player_factory.h"
#include "search_thread.h"

#include "core/platform.h"

#include <chrono>

namespace front_end {
namespace {

using namespace std::chrono_literals;

// How long "stop" keeps trying to reach a search that has been asked for but has not started.
constexpr auto StopRetryPeriod = 10000ms;
constexpr auto RetryInterval = 5ms;

bool searchThreadRuns(const FrontEndState& frontEnd) {
  return frontEnd.searchThread && !frontEnd.searchThread->finished();
}

// Hands the opponent's reply to the running thread when the new position continues its game.
bool passOnToRunningGame(FrontEndState& frontEnd, const UsiGameRecord& next) {
  if (!searchThreadRuns(frontEnd)) return false;
  GameContext& context = *frontEnd.gameContext;
  UsiGameRecord running;
  {
    std::lock_guard<std::mutex> lock(context.mutex);
    running = context.record;
  }
  if (!continuesGame(running, next, context.engineSide)) return false;
  frontEnd.searchRunning.set();
  frontEnd.moveQueue.push(next.moves.back());
  return true;
}

// A new CSA record when "CSAFile" names a file; otherwise the record of earlier games, if any,
// goes on receiving this one.
void openCsaRecord(FrontEndState& frontEnd) {
  const std::string& name = frontEnd.options.csaFileName;
  if (name.empty()) return;
  auto stream = std::make_unique<std::ofstream>(name, std::ios::out | std::ios::trunc);
  if (!*stream) writeError("cannot open the CSA record " + name);
  frontEnd.csaLogger.reset();
  frontEnd.csaRecordStream = std::move(stream);
  frontEnd.csaLogger = std::make_unique<zuk::game_playing::CsaGameLogger>(*frontEnd.csaRecordStream);
}

std::unique_ptr<GameContext> buildGame(FrontEndState& frontEnd, const UsiGameRecord& record) {
  const zuk::Player engineSide = engineSideOf(record);
  openCsaRecord(frontEnd);
  auto context = std::make_unique<GameContext>(record, makePlayer(frontEnd, engineSide, record), engineSide);
  if (frontEnd.csaLogger) {
    const char* otherName = "human";
    const bool black = engineSide == zuk::BLACK;
    frontEnd.csaLogger->writeHeader(black ? engineName : otherName, black ? otherName : engineName,
                                    context->gameState.state());
  }
  for (zuk::Move move : context->record.moves) {
    context->gameState.pushMove(move, 0);
    context->player->pushMove(move);
    if (frontEnd.csaLogger) frontEnd.csaLogger->pushMove(move, 0);
  }
  return context;
}

}  // namespace

void go(FrontEndState& frontEnd) {
  if (frontEnd.gameRecordRefused) {
    // The GUI's position could not be read: no game to play, and whatever runs is for another.
    endSearchThread(frontEnd, GameEnd::Replace);
    writeLine("bestmove resign");
    frontEnd.searchRunning.clear();
    return;
  }
  const UsiGameRecord record = frontEnd.gameRecord ? *frontEnd.gameRecord : UsiGameRecord{};
  if (passOnToRunningGame(frontEnd, record)) return;

  endSearchThread(frontEnd, GameEnd::Replace);
  frontEnd.moveQueue.reset();
  std::unique_ptr<GameContext> context = buildGame(frontEnd, record);
  frontEnd.lastMoveTime = zuk::nowMilliseconds();
  frontEnd.searchThread.reset();
  frontEnd.gameContext = std::move(context);
  frontEnd.searchRunning.set();
  frontEnd.searchThread = std::make_unique<SearchThread>(ThreadRun{frontEnd, *frontEnd.gameContext});
}

void stopSearch(FrontEndState& frontEnd) {
  if (!frontEnd.gameContext) return;
  zuk::game_playing::ComputerPlayer& player = *frontEnd.gameContext->player;
  if (player.stopSearchNow()) return;
  const auto deadline = std::chrono::steady_clock::now() + StopRetryPeriod;
  while (frontEnd.searchRunning.isSet() && searchThreadRuns(frontEnd) &&
         std::chrono::steady_clock::now() < deadline) {
    if (frontEnd.inSearch && player.stopSearchNow()) return;
    frontEnd.searchRunning.waitClear(RetryInterval);
  }
}

void endSearchThread(FrontEndState& frontEnd, GameEnd how) {
  if (!frontEnd.searchThread) return;
  GameContext& context = *frontEnd.gameContext;
  if (how == GameEnd::Replace) context.abandoned = true;
  if (how == GameEnd::Exit)
    frontEnd.moveQueue.close();
  else
    frontEnd.moveQueue.push(zuk::MOVE_INVALID);
  // Keep asking until the thread is gone: a search may start after a request has been sent.
  do {
    if (frontEnd.inSearch) context.player->stopSearchNow();
  } while (!frontEnd.searchThread->waitFinished(RetryInterval));
  frontEnd.searchThread->join();
}

FrontEndState::FrontEndState() = default;

FrontEndState::~FrontEndState() { endSearchThread(*this, GameEnd::Exit); }

}  // namespace front_end


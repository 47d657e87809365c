// Thinking on the opponent's time, through the engine's own player stack (makePlayer with
// "USI_Ponder" on, LimitDepth at its default, byoyomi 1 s, no main time), on the initial position
// and positions of seeded random games. For each position the engine moves and answers one move
// from its thinking (so that the run has its reply searches' seconds, as from the second move of a
// game on), the opponent thinks, and the time from the opponent's move to the engine's answer
// entered (the point where the engine writes "bestmove") is taken in three situations: the
// run has the reply stored; the run is searching the reply to that very move (it has just begun);
// the run never reached the move (it is played 2.5 s after the engine's move and is neither stored
// nor under search). Each answer is filed by what the player did, read from the error stream:
// "search again " is a miss, a "wait for" with limits a reply under search, else a stored one.
// Then the same answer time of the search player without pondering, and the time that clearing
// the run takes while a reply search runs (it stops the search and joins the run's thread).
//
// The learned weights are generated at random (fixed seed) and the move-rating data neutral,
// into a temporary home, so that every term of the evaluation costs what it costs in play.

#include "bench_arguments.h"
#include "usi/player_factory.h"

#include "core/library_config.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "game/game_state.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_search_all_moves.h"
#include "game_playing/ponder_search_player.h"
#include "move_generation/all_moves.h"
#include "rating/rating_data_writer.h"
#include "rating/standard_feature_set.h"
#include "seeded_random_games.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using zuk::Move;
using zuk::game_playing::ComputerPlayer;
using zuk::game_playing::GameState;
using zuk::game_playing::MoveClock;
using zuk::game_playing::SpeculativeSearchPlayer;
using Clock = std::chrono::steady_clock;

constexpr int BYOYOMI_SECONDS = 1;
constexpr auto OPPONENT_THINKS = std::chrono::milliseconds(2500);
// How long the opponent waits at most for a stored reply or a new reply search to play into.
constexpr auto LONGEST_WAIT = std::chrono::seconds(20);

bool setUpHome(const zuk::test::TemporaryDirectory& home) {
  zuk::eval::ml::GeneratedDataOptions options;
  options.mode = zuk::eval::ml::GeneratedDataMode::Random;
  options.seed = 2026;
  options.maxProgress = 1000;
  zuk::eval::ml::generateLearnedData(home.path(), options);
  zuk::rating::writeNeutralRatingData(home.path() + "/data/rating");
  ::setenv("VELMORA_HOME", home.path().c_str(), 1);
  zuk::LibraryConfig::resetForTesting();
  if (!zuk::eval::ml::OpenMidEndingEval::setUpWithProgress().empty()) return false;
  zuk::rating::StandardFeatureSet::instance();
  return true;
}

std::vector<zuk::state::SimpleState> positions() {
  std::vector<zuk::state::SimpleState> out{zuk::state::SimpleState(zuk::state::HIRATE)};
  zuk::bench::playSeededRandomGames(2, 50, [&](const zuk::state::NumEffectState& state, Move, int ply) {
    if (ply == 24 || ply == 50) out.push_back(state);
  });
  return out;
}

std::vector<Move> legalMoves(const GameState& game) {
  zuk::move_generation::MoveVector legal;
  zuk::move_generation::generateLegalMoves(game.state(), legal);
  return std::vector<Move>(legal.begin(), legal.end());
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls until the test gives a move, or nothing after the longest wait.
template <class Pick>
Move waitForMove(Pick&& pick) {
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < LONGEST_WAIT) {
    const Move move = pick();
    if (move.isNormal()) return move;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return zuk::MOVE_INVALID;
}

// One game of the engine from a position: its stack, the game and the engine's first move made.
struct EngineGame {
  EngineGame(const zuk::state::SimpleState& start, bool ponder) : game(start) {
    record.initialState = start;
    options.usiPonder = ponder;
    request.blackTime = request.whiteTime = 0;
    request.byoyomi = BYOYOMI_SECONDS * 1000;
    player = front_end::makePlayer(front_end::NewGame{books, options, start.turn(), record, request});
    speculative = dynamic_cast<SpeculativeSearchPlayer*>(player.get());
  }
  ~EngineGame() { player.reset(); }

  // The engine's move, which starts the run when pondering.
  bool engineMoves() {
    player->clearStopRequest();
    const Move move = player->selectBestMove(game, MoveClock{0, 0, BYOYOMI_SECONDS * 1000}).move;
    if (!move.isNormal()) return false;
    game.pushMove(move);
    player->pushMove(move);
    return legalMoves(game).size() >= 2;
  }
  // The opponent's move and the engine's answer, entered as the engine enters it before writing
  // "bestmove" (which starts the next run); the milliseconds from the opponent's move to then,
  // or a negative number when the engine has no move.
  double answer(Move opponent) {
    const Clock::time_point start = Clock::now();
    game.pushMove(opponent);
    player->pushMove(opponent);
    player->clearStopRequest();
    const Move move = player->selectBestMove(game, MoveClock{0, 0, BYOYOMI_SECONDS * 1000}).move;
    if (!move.isNormal()) return -1;
    game.pushMove(move);
    player->pushMove(move);
    const double ms = millisecondsSince(start);
    return legalMoves(game).size() >= 2 ? ms : -1;
  }
  // The engine's first move, then a reply taken from the run: the wait for it gives the run its
  // reply searches' seconds (the first run of a game, which has none, searches each reply for
  // two minutes). False when the game cannot go on.
  bool warmUp() {
    if (!engineMoves()) return false;
    const Move move = waitForMove([&] { return underSearch(); });
    return move.isNormal() && answer(move) >= 0;
  }

  zuk::game_playing::SpeculativeAllMoves& model() const { return speculative->model(); }
  bool stored(Move move) const { return model().results().find(move) != nullptr; }
  Move underSearch() const { return model().current() ? model().current()->currentMove() : zuk::MOVE_INVALID; }

  front_end::OpeningBookSource books{nullptr};
  front_end::OptionValues options;
  front_end::UsiGameRecord record;
  front_end::GoRequest request;
  GameState game;
  std::unique_ptr<ComputerPlayer> player;
  SpeculativeSearchPlayer* speculative = nullptr;
};

enum Situation { STORED, UNDER_SEARCH, MISS, PLAIN, CLEAR };

const char* const SITUATION_NAMES[] = {"stored reply", "reply still under search", "miss (search again)",
                                       "search player without pondering", "clear with a reply search running"};

Situation fileAnswer(const std::string& text) {
  if (text.find("search again ") != std::string::npos) return MISS;
  if (text.find("wait for (") != std::string::npos && text.find("wait for (0/0) ") == std::string::npos)
    return UNDER_SEARCH;
  return STORED;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "ponder");
  const zuk::test::TemporaryDirectory home;
  // The player's lines, written from its thread and the run's, kept whole so that each answer can
  // be filed.
  zuk::test::StderrCapture errors;
  if (!setUpHome(home)) {
    const std::string text = errors.text();
    std::fprintf(stderr, "ponder: could not load the generated data\n%s", text.c_str());
    return 1;
  }
  std::map<Situation, std::vector<double>> samples;
  // The answer to the opponent's move, filed by what the player did.
  const auto answerAndFile = [&](EngineGame& g, Move move) {
    if (!move.isNormal()) return;
    const std::size_t at = errors.text().size();
    const double ms = g.answer(move);
    if (ms >= 0) samples[fileAnswer(errors.text().substr(at))].push_back(ms);
  };
  const std::vector<zuk::state::SimpleState> starts = positions();
  for (const zuk::state::SimpleState& start : starts) {
    // A stored reply: the opponent plays the first move whose reply the run has stored.
    {
      EngineGame g(start, true);
      if (g.warmUp()) {
        const Move move = waitForMove([&] {
          for (Move m : legalMoves(g.game))
            if (g.stored(m)) return m;
          return zuk::MOVE_INVALID;
        });
        answerAndFile(g, move);
      }
    }
    // A reply under search: the opponent plays the move whose reply search has just begun.
    {
      EngineGame g(start, true);
      if (g.warmUp()) {
        const Move move = waitForMove([&] {
          const Move m = g.underSearch();
          return m.isNormal() && !g.stored(m) ? m : zuk::MOVE_INVALID;
        });
        answerAndFile(g, move);
      }
    }
    // A miss: after the opponent's thinking, a move the run has neither stored nor under search.
    {
      EngineGame g(start, true);
      if (g.warmUp()) {
        std::this_thread::sleep_for(OPPONENT_THINKS);
        Move move = zuk::MOVE_INVALID;
        const std::vector<Move> legal = legalMoves(g.game);
        for (auto it = legal.rbegin(); it != legal.rend() && !move.isNormal(); ++it)
          if (!g.stored(*it) && *it != g.underSearch()) move = *it;
        answerAndFile(g, move);
      }
    }
    // Without pondering: the opponent plays its first legal move after its thinking.
    {
      EngineGame g(start, false);
      if (g.engineMoves()) {
        std::this_thread::sleep_for(OPPONENT_THINKS);
        const double ms = g.answer(legalMoves(g.game).front());
        if (ms >= 0) samples[PLAIN].push_back(ms);
      }
    }
    // The clear while the run searches a reply.
    {
      EngineGame g(start, true);
      if (g.warmUp()) {
        const Move move = waitForMove([&] { return g.underSearch(); });
        if (move.isNormal()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          const Clock::time_point begin = Clock::now();
          g.model().clear();
          samples[CLEAR].push_back(millisecondsSince(begin));
        }
      }
    }
    errors.clear();
  }

  std::printf(
      "thinking on the opponent's time: makePlayer with USI_Ponder, LimitDepth %d, byoyomi %d s, %zu positions\n",
      front_end::OptionValues().limitDepth, BYOYOMI_SECONDS, starts.size());
  std::printf("%-36s %8s %11s %10s\n", "opponent's move to answer", "samples", "median ms", "worst ms");
  for (Situation s : {STORED, UNDER_SEARCH, MISS, PLAIN, CLEAR}) {
    if (s == CLEAR) std::printf("%-36s %8s %11s %10s\n", "the clear's join", "", "", "");
    std::vector<double>& v = samples[s];
    if (v.empty()) {
      std::printf("%-36s %8d %11s %10s\n", SITUATION_NAMES[s], 0, "-", "-");
      continue;
    }
    std::sort(v.begin(), v.end());
    std::printf("%-36s %8zu %11.1f %10.1f\n", SITUATION_NAMES[s], v.size(), v[v.size() / 2], v.back());
  }
  return 0;
}

// The engine program plays short games against itself through the match driver, one side
// thinking on the opponent's time: what a GUI would see must hold in every game, whoever wins.
#include "match/referee.h"

#include "eval/ml/generated_data.h"
#include "rating/rating_data_writer.h"
#include "record/csa_record.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

namespace zuk::test {
namespace {

using match::Ending;

// Both camps closed behind their pawns, nothing in hand: quick searches, and a game long enough
// to reach the move cap.
constexpr const char* ENGINE_GAME_CLOSED = "sfen lns4nl/1r2k2b1/pppgsgppp/3ppp3/9/3PPP3/PPPGSGPPP/1B2K2R1/LN4SNL b - 1";
// Black's rooks, bishops and more in hand against a bare white king behind two golds: a mate
// to find. Every piece of the set is placed, so that the record reads back.
constexpr const char* ENGINE_GAME_ATTACK = "sfen 3gkg3/9/9/9/9/9/9/9/4K4 b 2R2B2G2S2N2L9P2s2n2l9p 1";

// A home of the engine's own with our generated learned and move-rating data.
std::map<std::string, std::string> engineGameHome(const TemporaryDirectory& directory, const std::string& name) {
  const std::string home = directory.file(name);
  std::filesystem::create_directories(home + "/data");
  eval::ml::generateLearnedData(home, eval::ml::GeneratedDataOptions{});
  rating::writeNeutralRatingData(home + "/data/rating");
  return {{"HOME", home}, {"ZUK_HOME", home}, {"VELMORA_HOME", home}};
}

struct EngineGame {
  const char* opening;
  bool blackPonders;
};

struct EngineGamePlayed {
  match::GameResult result;
  std::string record;
  std::string errors[2];
};

EngineGamePlayed playEngineGame(const TemporaryDirectory& directory, int index, const EngineGame& game) {
  const std::string stem = "game" + std::to_string(index);
  match::EngineCommand black{DRAVIK_ENGINE_PATH, engineGameHome(directory, stem + "-black"), {}};
  match::EngineCommand white{DRAVIK_ENGINE_PATH, engineGameHome(directory, stem + "-white"), {}};
  match::ProcessEngine blackEngine(black, directory.file(stem + "-black.stderr"));
  match::ProcessEngine whiteEngine(white, directory.file(stem + "-white.stderr"));
  match::GameRules rules;
  // Main time keeps a slowed engine (a loaded machine, the sanitizers) within its allowance;
  // the depth limit ends each search long before.
  rules.time = {20000, 1000, 0};
  rules.maxMoves = 20;
  match::SteadyClock clock;
  std::ostringstream csa;
  const std::vector<std::string> options = {"LimitDepth=4"};
  EngineGamePlayed played;
  played.result = match::Referee(rules, clock)
                      .play(match::parseOpening(game.opening), {&blackEngine, options, game.blackPonders},
                            {&whiteEngine, options, !game.blackPonders}, csa);
  played.record = csa.str();
  played.errors[0] = readFile(directory.file(stem + "-black.stderr"));
  played.errors[1] = readFile(directory.file(stem + "-white.stderr"));
  return played;
}

TEST(MatchEngineGames, SelfPlayGamesEndProperlyInTimeWithEverySearchAnsweredOnce) {
  const EngineGame games[] = {
      {ENGINE_GAME_CLOSED, true},
      {ENGINE_GAME_ATTACK, false},
  };
  TemporaryDirectory directory;
  // The games are played at once: each engine searches to a fixed depth, so the outcome does
  // not depend on the time it gets.
  EngineGamePlayed played[std::size(games)];
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(games); ++i)
    threads.emplace_back([&, i] { played[i] = playEngineGame(directory, static_cast<int>(i), games[i]); });
  for (std::thread& thread : threads) thread.join();

  for (std::size_t i = 0; i < std::size(games); ++i) {
    const match::GameResult& result = played[i].result;
    SCOPED_TRACE("game " + std::to_string(i) + " from " + games[i].opening + ": " + match::endingName(result.ending) +
                 " (" + result.detail + ")");
    EXPECT_TRUE(result.ending == Ending::MATE || result.ending == Ending::RESIGNATION ||
                result.ending == Ending::DECLARATION || result.ending == Ending::REPETITION ||
                result.ending == Ending::PERPETUAL_CHECK || result.ending == Ending::MOVE_CAP)
        << "black's standard error:\n"
        << played[i].errors[0] << "\nwhite's standard error:\n"
        << played[i].errors[1];
    for (const match::SideFigures& side : result.sides) {
      SCOPED_TRACE(side.name);
      EXPECT_GT(side.think.answers, 0);
      EXPECT_LE(side.think.largestThinkMs, side.think.largestThinkAllowanceMs);
      EXPECT_EQ(side.think.searches, side.think.bestmoves);
    }
    // Both engines answered in turn, and their searches said how deep they went.
    EXPECT_GT(result.sides[0].think.depthCount, 0);
    EXPECT_GT(result.sides[1].think.depthCount, 0);
    const record::csa::CsaString readBack(played[i].record.c_str());
    EXPECT_EQ(static_cast<int>(readBack.record().moves().size()), result.moveCount) << played[i].record;
  }
}

}  // namespace
}  // namespace zuk::test

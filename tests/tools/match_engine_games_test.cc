// The engine program plays short games against itself through the match driver, one side
// thinking on the opponent's time, and a game of sudden death against the stand-in through the
// match program: what a GUI would see must hold in every game, whoever wins.
#include "match/referee.h"

#include "eval/ml/generated_data.h"
#include "rating/rating_data_writer.h"
#include "record/csa_record.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// One engine answer as the match driver timed it (game-K.answers) with the lines the engine wrote
// for it.
struct TimedAnswer {
  std::string move;
  std::int64_t allowanceMs = 0;
  std::vector<std::string> lines;
};

std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream is(line);
  std::vector<std::string> words;
  for (std::string word; is >> word;) words.push_back(word);
  return words;
}

// Whether the lines hold a scored line of a search (depth 1 or more) and the last scored line
// begins with the move: an answer without a search shows "info depth 0" at most, or nothing.
bool searchedWithItsOwnLine(const TimedAnswer& answer) {
  bool searched = false;
  std::vector<std::string> last;
  for (const std::string& line : answer.lines) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.size() < 3 || words[0] != "info" || words[1] != "depth") continue;
    if (std::find(words.begin(), words.end(), "score") == words.end()) continue;
    if (std::stoi(words[2]) >= 1) searched = true;
    last = words;
  }
  const auto pv = std::find(last.begin(), last.end(), "pv");
  return searched && pv != last.end() && pv + 1 != last.end() && pv[1] == answer.move;
}

// Sudden death, 10 s a side, against the stand-in, through the match program as a GUI plays it,
// to 200 plies at most: the engine answers in time, and every answer while a second or more is on
// its clock comes from a search with a scored line of its own. Kings and pawns only: the engine
// needs a hundred plies or more to mate the random mover, and leaves it with 4 to 6 s, so that
// the sudden-death share of a game's middle and late moves is played. The engine's output passes
// through tee into a file, the driver's answers file gives each answer's allowance.
TEST(MatchEngineGames, SuddenDeathAgainstTheStandInSearchesEveryAnswerWhileASecondIsLeft) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The shares of a real clock fit searches at the Release build's speed: a sanitizer build runs
  // them several times slower, so a short share may end before its first line.
  GTEST_SKIP() << "a game on a real clock says nothing at a sanitizer build's speed";
#endif
  TemporaryDirectory directory;
  const std::map<std::string, std::string> homes[2] = {engineGameHome(directory, "engine"),
                                                       engineGameHome(directory, "stand-in")};
  writeFile(directory.file("openings.txt"), "sfen 4k4/9/ppppppppp/9/9/9/PPPPPPPPP/9/4K4 b - 1\n");
  const std::string output = directory.file("engine-output.txt");
  std::string arguments = "--engine1 \"{ '" DRAVIK_ENGINE_PATH "' | tee -a '" + output +
                          "' /dev/fd/3 >/dev/null; } 3>&1\" --engine2 '" STAND_IN_ENGINE_PATH "'";
  for (int engine = 0; engine < 2; ++engine)
    for (const auto& [name, value] : homes[engine])
      arguments += " --env" + std::to_string(engine + 1) + " " + name + "='" + value + "'";
  arguments += " --time 10000 --max-moves 200 --games 1 --openings '" + directory.file("openings.txt") + "' --out '" +
               directory.file("out") + "'";
  const std::string command = std::string("'") + MATCH_PATH + "' " + arguments + " >'" + directory.file("summary.txt") +
                              "' 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << readFile(directory.file("summary.txt"));
  const std::string summary = readFile(directory.file("summary.txt"));
  SCOPED_TRACE(summary);
  EXPECT_NE(summary.find("game 1: engine 1 black, engine 2 white: "), std::string::npos);
  EXPECT_NE(summary.find("time losses 0 (no answer 0)"), std::string::npos);
  EXPECT_EQ(summary.find(" by time loss "), std::string::npos);
  EXPECT_EQ(summary.find(" by crash "), std::string::npos);

  // The driver's answers of engine 1, in turn, with the lines the engine wrote before each.
  std::vector<TimedAnswer> answers;
  for (const std::string& line : splitLines(readFile(directory.file("out/game-001.answers")))) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.size() < 6 || words[0] == "#" || words[1] != "1") continue;
    answers.push_back({words[3], std::stoll(words[5]), {}});
  }
  std::size_t next = 0;
  std::vector<std::string> lines;
  for (const std::string& line : splitLines(readFile(output))) {
    if (line.rfind("bestmove ", 0) != 0) {
      lines.push_back(line);
      continue;
    }
    ASSERT_LT(next, answers.size()) << line;
    EXPECT_EQ(wordsOf(line)[1], answers[next].move);
    answers[next++].lines = std::exchange(lines, {});
  }
  EXPECT_EQ(next, answers.size());
  EXPECT_GE(answers.size(), 10u);
  int withASecond = 0;
  for (const TimedAnswer& answer : answers) {
    if (answer.allowanceMs < 1000) continue;
    ++withASecond;
    std::string text;
    for (const std::string& line : answer.lines) text += line + "\n";
    EXPECT_TRUE(searchedWithItsOwnLine(answer)) << answer.move << " with " << answer.allowanceMs << " ms left:\n" << text;
  }
  EXPECT_GE(withASecond, 10);
}

}  // namespace
}  // namespace zuk::test

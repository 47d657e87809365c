// What a GUI reads of the engine's searches: the last scored line before each answer is the
// answer's own, begins with it, and reads as a GUI should read it: a mate found by the search as
// "score mate" of the right sign (for either side, quiet or by checks), a lost position as a mate
// against the engine, a board that comes back with a piece passed between the hands as no mate,
// and no "score cp" beyond what the evaluation reaches. The engine runs in-process over its own
// player and our generated data.

#include "usi/in_process_engine.h"

#include "core/library_config.h"
#include "core/ptype_eval_table.h"
#include "rating/standard_set_fixture.h"
#include "usi/engine_fixture.h"
#include "usi/go_request.h"
#include "usi/player_factory.h"
#include "usi/usi_game_record_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace zuk::test {
namespace {

std::vector<std::string> wordsOfLine(const std::string& text) {
  std::istringstream is(text);
  std::vector<std::string> words;
  for (std::string word; is >> word;) words.push_back(word);
  return words;
}

// The word after `key` in the line, empty when there is none.
std::string wordAfter(const std::vector<std::string>& words, const std::string& key) {
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == key) return words[i + 1];
  return "";
}

// A king's capture in hundredths of a pawn on the pieces' values that our generated material data
// give the evaluation: the most a "score cp" may say.
int evaluationScale() { return 200 * PtypeEvalTable::value(KING) / PtypeEvalTable::value(PAWN); }

// The engine in USI mode, its library home a world with our learned and rating data, past
// "isready".
class ShownSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    LibraryConfig::setUsiMode(true);
    run_ = std::make_unique<InProcessEngine>(front_end::makePlayer);
    run_->engine().setOption("setoption name LimitDepth value 6");
    run_->engine().isReady();
    run_->takeLines();
  }
  void TearDown() override {
    run_.reset();
    LibraryConfig::setUsiMode(false);
  }

  EngineWorld world_{enginePath()};
  LibraryHomeScope home_{world_.file("home")};
  std::unique_ptr<InProcessEngine> run_;
};

struct ShownCase {
  const char* name;
  const char* sfen;
  std::vector<std::string> moves;
  // What the answer's line must read: "mate" or "cp", and its sign from the engine's side (0:
  // a cp of at most a few pawns either way).
  const char* kind;
  int sign;
};

// Rows in order on one engine: a row whose game continues the one before is handed to the running
// game, whose table knows the position from the search before.
TEST_F(ShownSearchTest, TheAnswersLineReadsAsTheSearchFoundIt) {
  const char* const passedPawn = "l1sg4l/1r3s2k/ppN1p1b2/3p1ppgp/1n2N2n1/1BPPP1PpP/PP2KRs1l/2S4+p1/L2G2G2 w 2P 86";
  const ShownCase cases[] = {
      // Quiet first moves to mate in three: G*2c (or G*1c) and its mirror for WHITE.
      {"BLACK's quiet mate", "8k/9/9/9/9/9/9/9/K8 b 2G 1", {}, "mate", 1},
      {"WHITE's quiet mate", "8k/9/9/9/9/9/9/9/K8 w 2g 1", {}, "mate", 1},
      {"WHITE's mate with a pawn at its king", "7kl/9/6P2/9/9/9/9/9/K8 w gs 1", {}, "mate", 1},
      {"a mate by checks", "9/8k/6K2/9/9/9/9/9/9 b RNP 1", {}, "mate", 1},
      // WHITE's only move, 1a2a, is met by G*2b.
      {"WHITE mated in two", "8k/9/7G1/9/9/9/9/9/K8 w G 1", {}, "mate", -1},
      {"BLACK mated in two", "8k/9/9/9/9/9/1g7/9/K8 b g 1", {}, "mate", -1},
      // In check and proven lost at the root: the search answers no move, the player another.
      {"WHITE in check, lost", "8k/9/8R/9/9/9/9/9/K8 w G2S 1", {}, "mate", -1},
      // 3a4b takes the tokin back: the board of four plies before with a pawn passed from BLACK's
      // hand to WHITE's, which the search counts a win; it mates nobody. Two plies on, 4b3a passes
      // another pawn the same way, a position that the search before settled in the table.
      {"a pawn passed between the hands", passedPawn, {"6a6b", "P*4c", "4b3a", "4c4b+"}, "cp", 1},
      {"again, from the table", passedPawn, {"6a6b", "P*4c", "4b3a", "4c4b+", "3a4b", "P*4c"}, "cp", 1},
      {"a quiet middle game", "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1", {}, "cp", 0},
  };
  const int scale = evaluationScale();
  // Each search ends at LimitDepth 6, far within the byoyomi on any machine, so that it finds
  // the same mates on a starved processor as on a quiet one; the answer is waited for as long as
  // it takes.
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines =
        run_->answer(usiGameRecord(c.sfen, c.moves), "go btime 0 wtime 0 byoyomi 600000");
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> answer = wordsOfLine(lines.back());
    ASSERT_EQ(answer.size(), 2u) << lines.back();
    ASSERT_EQ(answer[0], "bestmove");
    // The last scored line, and the largest "score cp" of all the search's lines.
    std::string scored;
    std::string largest;
    int largestCp = 0;
    for (const std::string& line : lines) {
      if (line.find(" score ") == std::string::npos) continue;
      scored = line;
      const std::vector<std::string> words = wordsOfLine(line);
      const int cp = std::abs(std::stoi(wordAfter(words, "cp").empty() ? "0" : wordAfter(words, "cp")));
      if (cp > largestCp) {
        largestCp = cp;
        largest = line;
      }
    }
    EXPECT_LE(largestCp, scale) << largest;
    if (scored.empty()) {
      ADD_FAILURE() << "no scored line before " << lines.back();
      continue;
    }
    const std::vector<std::string> words = wordsOfLine(scored);
    EXPECT_EQ(wordAfter(words, "pv"), answer[1]) << scored;
    const std::string kind = wordAfter(words, "score");
    EXPECT_EQ(kind, c.kind) << scored;
    const auto scoreAt = std::find(words.begin(), words.end(), "score");
    const std::string value = scoreAt + 2 < words.end() ? scoreAt[2] : "";
    if (kind == "mate") {
      EXPECT_EQ(value[0] == '-' ? -1 : 1, c.sign) << scored;
    } else if (kind == "cp") {
      const int cp = std::stoi(value);
      if (c.sign == 0) {
        EXPECT_LE(std::abs(cp), 500) << scored;
      } else {
        EXPECT_GT(cp * c.sign, 0) << scored;
      }
    }
  }
}

// An answer found without a search (too little time for one: a sudden-death share too short, a
// byoyomi under the least allowance) that mates at once reads as the mate in one it is, for either
// side, not as an even score.
TEST_F(ShownSearchTest, AnAnswerWithoutASearchThatMatesShowsMateInOne) {
  const struct {
    const char* sfen;
    const char* answer;
  } positions[] = {
      {"4k4/9/4P4/9/9/9/9/9/K8 b G 1", "G*5b"},
      {"k8/9/9/9/9/9/4p4/9/4K4 w g 1", "G*5h"},
  };
  for (const auto& position : positions) {
    for (const char* go : {"go btime 500 wtime 500", "go btime 0 wtime 0 byoyomi 39"}) {
      SCOPED_TRACE(std::string(position.sfen) + ", " + go);
      const std::vector<std::string> lines = run_->answer(usiGameRecord(position.sfen), go);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines.back(), std::string("bestmove ") + position.answer);
      const std::vector<std::string> words = wordsOfLine(lines[lines.size() - 2]);
      EXPECT_EQ(wordAfter(words, "depth"), "0") << "no search ran";
      EXPECT_EQ(wordAfter(words, "score"), "mate");
      EXPECT_EQ(wordAfter(words, "mate"), "1");
      EXPECT_EQ(wordAfter(words, "pv"), position.answer);
    }
  }
}

// A GUI graphs each answer's time and nodes: within one answer neither falls from line to line,
// and the next answer counts from its own start, not from where the last one ended.
TEST_F(ShownSearchTest, EachAnswersTimeAndNodesRiseFromItsOwnStart) {
  const auto counts = [](const std::vector<std::string>& lines) {
    std::vector<std::pair<long long, long long>> found;  // (time, nodes)
    for (const std::string& line : lines) {
      const std::vector<std::string> words = wordsOfLine(line);
      const std::string time = wordAfter(words, "time");
      const std::string nodes = wordAfter(words, "nodes");
      if (!time.empty() && !nodes.empty()) found.emplace_back(std::stoll(time), std::stoll(nodes));
    }
    return found;
  };
  // The second "go" continues the game of the first, on the same search thread.
  const char* const middleGame = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1";
  const std::vector<std::string> firstLines =
      run_->answer(usiGameRecord(middleGame), "go btime 0 wtime 0 byoyomi 2000");
  ASSERT_FALSE(firstLines.empty());
  const std::string answer = wordAfter(wordsOfLine(firstLines.back()), "bestmove");
  const std::string sfen = std::string("sfen ") + middleGame;
  const std::string reply = someLegalMove(positionAfter(sfen + " moves " + answer));
  const auto first = counts(firstLines);
  const auto second =
      counts(run_->answer(usiGameRecord(middleGame, {answer, reply}), "go btime 0 wtime 0 byoyomi 1000"));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  for (const auto* lines : {&first, &second})
    for (std::size_t i = 1; i < lines->size(); ++i) {
      EXPECT_GE((*lines)[i].first, (*lines)[i - 1].first) << "time, line " << i;
      EXPECT_GE((*lines)[i].second, (*lines)[i - 1].second) << "nodes, line " << i;
    }
  // The first answer searched for most of a second, the second's first line comes at its start.
  EXPECT_LT(second.front().first, first.back().first);
  EXPECT_LT(second.front().second, first.back().second);
}

// A "go infinite" that reaches its depth limit long before "stop" says so, once; one that "stop"
// ends says nothing of it.
TEST_F(ShownSearchTest, AnInfiniteSearchThatEndsOnItsOwnSaysWhy) {
  const auto stoppedLines = [](const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
      if (line.rfind("info string search stopped", 0) == 0) found.push_back(line);
    return found;
  };
  run_->engine().setOption("setoption name LimitDepth value 4");
  run_->engine().setPosition(usiGameRecord("8k/9/9/9/9/9/9/9/K8 b 2G 1"));
  run_->engine().newGame();
  run_->engine().go(front_end::parseGo("go infinite"));
  std::vector<std::string> lines;
  for (int wait = 0; wait < 600 && stoppedLines(lines).empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<std::string> more = run_->takeLines();
    lines.insert(lines.end(), more.begin(), more.end());
  }
  EXPECT_EQ(stoppedLines(lines),
            (std::vector<std::string>{"info string search stopped: depth 4 finished, the limit that LimitDepth sets"}));
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << "before stop";
  run_->engine().stop();
  run_->engine().waitForAnswer();
  const std::vector<std::string> rest = run_->takeLines();
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back().rfind("bestmove ", 0), 0u);
  EXPECT_TRUE(stoppedLines(rest).empty());

  run_->engine().setOption("setoption name LimitDepth value 10");
  run_->engine().newGame();
  run_->engine().setPosition(usiGameRecord("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1"));
  run_->engine().go(front_end::parseGo("go infinite"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run_->engine().stop();
  run_->engine().waitForAnswer();
  lines = run_->takeLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u);
  EXPECT_TRUE(stoppedLines(lines).empty()) << stoppedLines(lines).front();
}

}  // namespace
}  // namespace zuk::test

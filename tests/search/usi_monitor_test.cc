#include "search/usi_monitor.h"

#include "core/library_config.h"
#include "misc/line_output.h"
#include "opening_moves.h"
#include "search/search_timer.h"
#include "support/hold_point.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zuk::search {
namespace {

std::atomic<std::int64_t> fakeNowUsiMonitor{0};
std::int64_t fakeClockUsiMonitor() { return fakeNowUsiMonitor.load(); }

class UsiMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    misc::captureOutputLinesForTesting(&out);
    setTimerClockForTesting(&fakeClockUsiMonitor);
    resetCurrentMoveThrottleForTesting();
    LibraryConfig::setUsiSilent(false);
    UsiMonitor::beginAnswer();
    fakeNowUsiMonitor = 1000000;
  }
  void TearDown() override {
    misc::captureOutputLinesForTesting(nullptr);
    setTimerClockForTesting(nullptr);
    LibraryConfig::setUsiSilent(false);
  }
  std::string taken() {
    std::string text;
    text.swap(out);
    return text;
  }
  std::string out;
};

ShownLine lineOf(int depth, std::uint64_t nodes, double seconds, ShownScore score, Move current,
                 const std::vector<Move>& moves) {
  ShownLine line;
  line.depth = depth;
  line.nodes = nodes;
  line.seconds = seconds;
  line.score = score;
  line.current = current;
  line.first = moves.data();
  line.last = moves.data() + moves.size();
  return line;
}

TEST_F(UsiMonitorTest, DepthTimeAndHashLines) {
  UsiMonitor monitor;
  monitor.rootMove(PAWN_76);
  monitor.newDepth(3);
  EXPECT_EQ(monitor.currentMove, MOVE_INVALID);
  monitor.timeInfo(1000, 2.0);
  EXPECT_EQ(taken(), "info depth 3\ninfo time 2000 nodes 1000 nps 500\n") << "no current move after a new depth";
  UsiMonitor::beginAnswer();
  UsiMonitor::writeDepth(5);
  monitor.timeInfo(7, 0.0);
  monitor.hashStatus(0.8567);
  monitor.hashStatus(0.0);
  EXPECT_EQ(taken(), "info depth 5\ninfo time 0 nodes 7 nps 0\ninfo hashfull 856\ninfo hashfull 0\n");
}

TEST_F(UsiMonitorTest, CurrentMoveThrottle) {
  UsiMonitor monitor;
  monitor.rootMove(PAWN_76);
  monitor.timeInfo(100, 1.0);
  EXPECT_EQ(taken(), "info time 1000 nodes 100 nps 100\ninfo currmove 7g7f\n") << "the first one is written";
  fakeNowUsiMonitor += 400;
  monitor.rootFirstMove(PAWN_26);
  EXPECT_EQ(taken(), "info currmove 2g2f\n") << "the first root move is announced at once";
  monitor.timeInfo(200, 1.4);
  EXPECT_EQ(taken(), "info time 1400 nodes 200 nps 142\n") << "0.4 s after the last throttled line";
  fakeNowUsiMonitor += 100;
  monitor.timeInfo(300, 1.5);
  EXPECT_EQ(taken(), "info time 1500 nodes 300 nps 200\ninfo currmove 2g2f\n") << "0.5 s after it";
}

TEST_F(UsiMonitorTest, PrincipalVariationLines) {
  const std::vector<Move> pv = {PAWN_76, PAWN_34, PAWN_26};
  // A null move has no USI text, so a line a GUI replays ends before the first one; seldepth
  // still counts the whole line the search found.
  const Move whitePasses = Move::makePass(WHITE);
  const Move blackPasses = Move::makePass(BLACK);
  const struct {
    std::vector<Move> line;
    Move current;
    const char* expected;
  } cases[] = {
      {pv, PAWN_76, "info depth 4 seldepth 3 time 1500 score cp -35 nodes 3000000 nps 2000000 pv 7g7f 3c3d 2g2f\n"},
      {{PAWN_76, PAWN_34},
       PAWN_26,
       "info depth 4 seldepth 3 time 1500 score cp -35 nodes 3000000 nps 2000000 pv 2g2f 7g7f 3c3d\n"},
      {{}, PAWN_26, "info depth 4 seldepth 0 time 1500 score cp -35 nodes 3000000 nps 2000000 pv 2g2f\n"},
      {{PAWN_76, whitePasses, PAWN_26},
       PAWN_76,
       "info depth 4 seldepth 3 time 1500 score cp -35 nodes 3000000 nps 2000000 pv 7g7f\n"},
      {{PAWN_76, PAWN_34, blackPasses, PAWN_34},
       PAWN_76,
       "info depth 4 seldepth 4 time 1500 score cp -35 nodes 3000000 nps 2000000 pv 7g7f 3c3d\n"},
      {{whitePasses, PAWN_26},
       PAWN_76,
       "info depth 4 seldepth 3 time 1500 score cp -35 nodes 3000000 nps 2000000 pv 7g7f\n"},
  };
  UsiMonitor monitor;
  for (const auto& c : cases) {
    monitor.showPV(lineOf(4, 3000000, 1.5, ShownScore{-35, 0}, c.current, c.line));
    EXPECT_EQ(taken(), c.expected) << c.line.size() << " moves from " << c.current;
  }
  UsiMonitor::beginAnswer();
  UsiMonitor::writePV(lineOf(1, 10, 0.0, ShownScore{}, PAWN_76, {PAWN_76}), false);
  EXPECT_EQ(taken(), "info depth 1 seldepth 1 time 0 score cp 0 nodes 10 nps 0 pv 7g7f\n");
}

// A GUI shows "mate in N" only from "score mate": N plies, negative when the side to move is
// mated, "+" or "-" when the length is not known. The centipawns a mate carries are not shown.
TEST_F(UsiMonitorTest, ScoresAsAGuiReadsThem) {
  const int unknown = ShownScore::UNKNOWN_LENGTH;
  const struct {
    ShownScore score;
    const char* text;
  } cases[] = {
      {{-35, 0}, "cp -35"},         {{2147483647, 0}, "cp 2147483647"}, {{12207031, 1}, "mate 1"},
      {{-12207031, -4}, "mate -4"}, {{99, unknown}, "mate +"},          {{99, -unknown}, "mate -"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UsiMonitor::scoreText(c.score), c.text);
    UsiMonitor::writePV(lineOf(3, 20, 1.0, c.score, PAWN_76, {PAWN_76}), false);
    EXPECT_EQ(taken(), std::string("info depth 3 seldepth 1 time 1000 score ") + c.text + " nodes 20 nps 20 pv 7g7f\n");
  }
}

// The numbered lines of a multi-PV search, counts past 32 bits, and a line without a root move
// (a reply that resigns): a pv holds moves only, so that line has none.
TEST_F(UsiMonitorTest, NumberedLinesLargeCountsAndLinesWithoutAMove) {
  const std::vector<Move> pv = {PAWN_76, PAWN_34};
  ShownLine second = lineOf(2, 5000000000ull, 2.0, ShownScore{-20, 0}, PAWN_76, pv);
  second.multiPV = 2;
  UsiMonitor monitor;
  monitor.showPV(second);
  EXPECT_EQ(taken(),
            "info depth 2 seldepth 2 time 2000 multipv 2 score cp -20 nodes 5000000000 nps 2500000000 pv 7g7f 3c3d\n");
  monitor.timeInfo(6000000000ull, 3.0);
  EXPECT_EQ(taken(), "info time 3000 nodes 6000000000 nps 2000000000\n");
  for (const Move none : {MOVE_INVALID, Move::makePass(BLACK)}) {
    UsiMonitor::beginAnswer();
    monitor.showPV(lineOf(10, 15, 0.001, ShownScore{-12207031, -ShownScore::UNKNOWN_LENGTH}, none, pv));
    EXPECT_EQ(taken(), "info depth 10 seldepth 0 time 1 score mate - nodes 15 nps 15000\n") << none;
  }
}

// The lines of one answer come from several searches and clocks (a run on the opponent's time
// made the move's search, a search of the move's own after it, the stored reply's line), and a GUI
// graphs their time and nodes: neither is ever shown lower than the line before showed, whichever
// kind of line comes; a silent line shows nothing and raises nothing; the next answer starts anew.
TEST_F(UsiMonitorTest, TheLinesOfOneAnswerNeverShowLessTimeOrNodes) {
  enum Kind { TIME, PV, SILENT_PV, NEXT_ANSWER };
  struct Step {
    Kind kind;
    std::uint64_t nodes;
    double seconds;
    const char* shown;  // "time nodes" of the line written; null: none
  };
  const std::vector<Move> pv = {PAWN_76};
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"the run's lines, then a search of its own",
       {{PV, 13552, 2.5, "2500 13552"},
        {TIME, 800, 0.1, "2500 13552"},
        {PV, 8660, 0.3, "2500 13552"},
        {PV, 20000, 0.6, "2500 20000"},
        {TIME, 30000, 2.7, "2700 30000"}}},
      {"a stored reply counting fewer nodes than the lines before it",
       {{TIME, 5000, 1.0, "1000 5000"}, {PV, 4000, 1.2, "1200 5000"}, {PV, 6000, 0.9, "1200 6000"}}},
      {"a silent line raises nothing",
       {{PV, 100, 0.1, "100 100"}, {SILENT_PV, 9000, 9.0, nullptr}, {TIME, 200, 0.2, "200 200"}}},
      {"the next answer starts anew",
       {{PV, 9000, 3.0, "3000 9000"}, {NEXT_ANSWER, 0, 0, nullptr}, {TIME, 10, 0.01, "10 10"}}},
  };
  UsiMonitor monitor;
  for (const auto& [name, steps] : cases) {
    UsiMonitor::beginAnswer();
    for (const Step& step : steps) {
      switch (step.kind) {
        case TIME: UsiMonitor::writeTimeLine(step.nodes, step.seconds); break;
        case PV: monitor.showPV(lineOf(2, step.nodes, step.seconds, ShownScore{5, 0}, PAWN_76, pv)); break;
        case SILENT_PV:
          LibraryConfig::setUsiSilent(true);
          monitor.showPV(lineOf(2, step.nodes, step.seconds, ShownScore{5, 0}, PAWN_76, pv));
          LibraryConfig::setUsiSilent(false);
          break;
        case NEXT_ANSWER: UsiMonitor::beginAnswer(); break;
      }
      const std::vector<std::string> words = [&] {
        std::vector<std::string> all;
        std::istringstream is(taken());
        for (std::string word; is >> word;) all.push_back(word);
        return all;
      }();
      const auto after = [&](const std::string& key) {
        const auto at = std::find(words.begin(), words.end(), key);
        return at != words.end() && at + 1 != words.end() ? at[1] : std::string();
      };
      if (step.shown == nullptr) {
        EXPECT_TRUE(words.empty()) << name;
        continue;
      }
      EXPECT_EQ(after("time") + " " + after("nodes"), step.shown) << name << ", " << step.nodes << " nodes";
    }
  }
}

TEST_F(UsiMonitorTest, SilentFlag) {
  LibraryConfig::setUsiSilent(true);
  UsiMonitor monitor;
  monitor.rootFirstMove(PAWN_76);
  monitor.newDepth(2);
  EXPECT_EQ(monitor.currentMove, MOVE_INVALID) << "a new depth forgets the move even when silent";
  monitor.rootMove(PAWN_76);
  monitor.timeInfo(100, 1.0);
  monitor.hashStatus(0.5);
  const std::vector<Move> pv = {PAWN_76, PAWN_34};
  monitor.showPV(lineOf(2, 100, 1.0, ShownScore{10, 0}, PAWN_76, pv));
  EXPECT_EQ(taken(), "");
  zuk::test::StderrCapture capture;
  UsiMonitor::writePV(lineOf(2, 100, 1.0, ShownScore{10, 0}, PAWN_76, pv), true);
  EXPECT_EQ(capture.text(), "info depth 2 seldepth 2 time 1000 score cp 10 nodes 100 nps 100 pv 7g7f\n");
  EXPECT_EQ(taken(), "info depth 2 seldepth 2 time 1000 score cp 10 nodes 100 nps 100 pv 7g7f 3c3d\n");
  // Silent throttled writes leave the last-write time alone: the next one after silence is written.
  LibraryConfig::setUsiSilent(false);
  monitor.timeInfo(100, 1.0);
  EXPECT_EQ(taken(), "info time 1000 nodes 100 nps 100\ninfo currmove 7g7f\n");
}

// Every kind of line a run's monitor writes, for the tests of its silence.
struct RunLine {
  const char* kind;
  std::function<void(UsiMonitor&)> write;
};

std::vector<RunLine> runLines() {
  static const std::vector<Move> pv = {PAWN_76, PAWN_34};
  return {
      {"depth", [](UsiMonitor& m) { m.newDepth(7); }},
      {"pv",
       [](UsiMonitor& m) {
         m.showPV(lineOf(6, 5000, 2.0, ShownScore{40, 0}, PAWN_76, pv));
       }},
      {"currmove", [](UsiMonitor& m) { m.rootFirstMove(PAWN_26); }},
      {"time", [](UsiMonitor& m) { m.timeInfo(5000, 2.0); }},
      {"hashfull", [](UsiMonitor& m) { m.hashStatus(0.5); }},
      {"memory", [](UsiMonitor& m) { m.memoryFull(1ull << 30); }},
      {"ended", [](UsiMonitor& m) { m.endedOnItsOwn(SearchEnd::NODE_LIMIT, 6, ""); }},
  };
}

// A run on the opponent's time is silenced before the answer's line is written (its stored reply's
// line, then "bestmove"). A line of the run on its way to the writers' lock when the silence comes,
// its thread switched out there, must not follow the answer's line: whatever kind of line it is,
// nothing of the run comes after it.
TEST_F(UsiMonitorTest, ASilencedRunWritesNothingAfterTheAnswersLine) {
  const std::string answer = "info depth 3 seldepth 1 time 100 score cp 5 nodes 300 nps 3000 pv 2g2f\n";
  for (const auto& c : runLines()) {
    std::atomic<bool> runSilent{false};
    test::HoldPoint atLock;
    UsiMonitor run(&runSilent, [&atLock] { atLock.pass(); });
    run.rootMove(PAWN_76);
    resetCurrentMoveThrottleForTesting();
    UsiMonitor::beginAnswer();
    atLock.arm();
    std::thread runThread([&] { c.write(run); });
    ASSERT_TRUE(atLock.waitUntilHeld(std::chrono::seconds(30))) << c.kind;
    runSilent.store(true);
    UsiMonitor::writePV(lineOf(3, 300, 0.1, ShownScore{5, 0}, PAWN_26, {PAWN_26}), false);
    atLock.release();
    runThread.join();
    EXPECT_EQ(taken(), answer) << "a " << c.kind << " line of the silenced run";
  }
}

// The silencing thread may write no line of its own under the writers' lock (no stored line to
// show, an answer shown by no line such as a declared win) before "bestmove", which takes only the
// output's lock. A line of the run that read the run as heard just before the silence, its thread
// switched out before its write, must be out before the silencing returns: "bestmove" is the last
// line. Were the silencing not to wait, the answer would go out at once; the held line is let go a
// while after the answer or after a bound, so that a silencing that waits is not held forever.
TEST_F(UsiMonitorTest, ALineHeardBeforeTheSilenceIsOutBeforeTheSilencingReturns) {
  static constexpr auto BOUND = std::chrono::milliseconds(100);
  const std::string bestmove = "bestmove 2g2f\n";
  for (const auto& c : runLines()) {
    std::atomic<bool> runSilent{false};
    test::HoldPoint heard;
    UsiMonitor run(&runSilent, {}, [&heard] { heard.pass(); });
    run.rootMove(PAWN_76);
    resetCurrentMoveThrottleForTesting();
    UsiMonitor::beginAnswer();
    heard.arm();
    std::thread runThread([&] { c.write(run); });
    ASSERT_TRUE(heard.waitUntilHeld(std::chrono::seconds(30))) << c.kind;
    std::promise<void> answered;
    std::thread releaser([&heard, done = answered.get_future()] {
      done.wait_for(BOUND);
      heard.release();
    });
    runSilent.store(true);
    UsiMonitor::waitForHeardLines();
    misc::writeOutputLine(bestmove.substr(0, bestmove.size() - 1));
    answered.set_value();
    releaser.join();
    runThread.join();
    const std::string text = taken();
    ASSERT_GE(text.size(), bestmove.size()) << c.kind;
    EXPECT_EQ(text.substr(text.size() - bestmove.size()), bestmove) << "a " << c.kind << " line: " << text;
  }
}

}  // namespace
}  // namespace zuk::search

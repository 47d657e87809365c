/*
 * Tests the node counters and their reports: CountRecorder's total-and-rate line printed at the
 * stream's own precision, its node-count line and reset, the report of an invalid table move, and
 * SearchRecorder's file log. That log records table hits and stores only when their limit falls
 * inside a window around the search's limit, and it marks each line's depth with stars. When the
 * log file cannot be opened, SearchRecorder says so once on standard error and still counts.
 * Expected text is built by printing moves and states through their own operators, so the cases do
 * not rest on those formats.
 */
#include "search/count_recorder.h"
#include "search/search_recorder.h"

#include "opening_moves.h"
#include "state/num_effect_state.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zuk::search {
namespace {

// Sets the three counters directly, so each case fixes the totals without running a search.
CountRecorder counted(std::uint64_t normal, std::uint64_t quiescence, std::uint64_t checkmate) {
  CountRecorder r;
  r.nodeCount = normal;
  r.quiescenceNodeCount = quiescence;
  r.checkmateNodeCount = checkmate;
  return r;
}

// Each percentage is of the total. For example, 1000+3000+1000 gives 5000, and 5000 over 2 seconds
// is 2500 nodes/sec, with 3000/5000 = 60% in quiescence. Zero seconds gives a rate of 0, and a
// zero total gives 0% for both shares. Precision 4 turns the large counts into scientific
// notation.
TEST(CountRecorderTest, ReportCountAtTheStreamsPrecision) {
  const struct {
    std::uint64_t normal, quiescence, checkmate;
    double seconds;
    int precision;
    const char* expected;
  } cases[] = {
      {1000, 3000, 1000, 2, 6, "#total : 5000 in 2 sec., 2500 nodes/sec. (quiesce 60%, checkmate 20%)\n"},
      {20000, 100000, 3457, 3, 6,
       "#total : 123457 in 3 sec., 41152.3 nodes/sec. (quiesce 80.9999%, checkmate 2.80017%)\n"},
      {20000, 100000, 3457, 3, 4, "#total : 1.235e+05 in 3 sec., 4.115e+04 nodes/sec. (quiesce 81%, checkmate 2.8%)\n"},
      {0, 0, 0, 0, 6, "#total : 0 in 0 sec., 0 nodes/sec. (quiesce 0%, checkmate 0%)\n"},
      {10, 0, 0, 0, 6, "#total : 10 in 0 sec., 0 nodes/sec. (quiesce 0%, checkmate 0%)\n"},
      {(std::uint64_t{1} << 32) + 1, 0, 0, 1, 6,
       "#total : 4.29497e+09 in 1 sec., 4.29497e+09 nodes/sec. (quiesce 0%, checkmate 0%)\n"},
  };
  // The same counts at precisions 6 and 4 show that the line follows the stream's precision:
  // 123457/3 = 41152.33 prints as 41152.3 or as 4.115e+04.
  for (const auto& c : cases) {
    std::ostringstream os;
    os.precision(c.precision);
    counted(c.normal, c.quiescence, c.checkmate).reportCount(os, c.seconds);
    EXPECT_EQ(os.str(), c.expected);
  }
  // 2^32 + 1 only comes out right if the total is summed in 64 bits.
  EXPECT_EQ(counted(std::uint64_t{1} << 32, 1, 0).totalNodeCount(), (std::uint64_t{1} << 32) + 1) << "no wrap";
}

TEST(CountRecorderTest, NodeCountLineResetAndReport) {
  CountRecorder r = counted(1, 2, 3);
  std::ostringstream os;
  r.reportNodeCount(os);
  EXPECT_EQ(os.str(), "#normal : 1, #quiescence: 2, #checkmate : 3\n");
  {
    zuk::test::StderrCapture capture;
    // The flag off prints nothing at all.
    r.report(PAWN_76, 1, false);
    EXPECT_EQ(capture.text(), "");
  }
  {
    zuk::test::StderrCapture capture;
    // Six nodes in 2 seconds is 3 nodes/sec. The shares are 2/6 = 33.3333% quiescence and 3/6 =
    // 50% checkmate.
    r.report(PAWN_76, 2, true);
    EXPECT_EQ(capture.text(), "#total : 6 in 2 sec., 3 nodes/sec. (quiesce 33.3333%, checkmate 50%)\n");
  }
  r.resetNodeCount();
  EXPECT_EQ(r.totalNodeCount(), 0u);
}

TEST(CountRecorderTest, InvalidMoveInTableReport) {
  const state::NumEffectState position(state::SimpleState(state::HIRATE));
  zuk::test::StderrCapture capture;
  // The line carries the move, its log probability and the limit, followed by the whole position.
  reportInvalidMoveInTable(position, rating::MoveLogProb(PAWN_34, 100), 300);
  std::ostringstream expected;
  expected << "?? invalid move in table ";
  PAWN_34.print(expected) << " 100 limit 300\n" << static_cast<const state::SimpleState&>(position);
  EXPECT_EQ(capture.text(), expected.str());
}

TEST(SearchRecorderTest, LogWindowsPrefixesAndDepth) {
  zuk::test::TemporaryDirectory dir;
  const std::string file = dir.file("search.log");
  std::ostringstream moveLogProb;
  moveLogProb << rating::MoveLogProb(PAWN_76, 100);
  std::ostringstream finished;
  PAWN_76.print(finished);
  {
    // With the default margin of 100 and a limit of 1000, stores are logged for limits 1000 to
    // 1100 and hits for 900 to 1000. Each bound is tried with a value just outside it, and that
    // value leaves no line.
    SearchRecorder r(file);
    r.newSearch(1000);
    r.tableStoreUpperBound(BLACK, PAWN_76, 5, 1100);  // c + 100: the top of the store window
    r.tableStoreLowerBound(WHITE, PAWN_76, -5, 1101);
    r.tableStoreLowerBound(WHITE, PAWN_76, -5, 1000);  // c - m + 100: its bottom
    r.tableStoreLowerBound(WHITE, PAWN_76, -5, 999);
    r.tableHitUpperBound(WHITE, 7, 3, 1000);  // c: the top of the exact window
    r.tableHitLowerBound(BLACK, 7, 3, 1001);
    r.tableHitLowerBound(BLACK, 8, 3, 900);  // c - m: its bottom
    r.tableHitLowerBound(BLACK, 8, 3, 899);
    r.pushMove(rating::MoveLogProb(PAWN_76, 100), 4, 1000);
    r.pushExtendedMove(rating::MoveLogProb(PAWN_34, 50), 4, 950, 2);
    // A pop with the flag off writes no line.
    r.popMove(PAWN_34, 12, false, 950);
    EXPECT_EQ(r.depth(), 1) << "a hidden pop still lowers the depth";
    r.popMove(PAWN_76, 12, true, 1000);
    r.reportHighFail(rating::MoveLogProb(PAWN_76, 100), 9);
    r.reportLowFail(rating::MoveLogProb(PAWN_76, 100), -9);
    r.report(PAWN_76, 1.0, false);
    // This pop takes the depth below the root, so the next line carries no star.
    r.popMove(PAWN_76, 0, false, 0);
    r.stream() << "below the root\n";
  }
  EXPECT_EQ(zuk::test::readFile(file),
            "* \nnew search: limit 1000, log 100\n"
            "* |== table store B (ub)<5 +7776FU limit 1100\n"
            "* |== table store W (lb)<-5 +7776FU limit 1000\n"
            "* ==| table answered W (ub)>7 for - last_f 3\n"
            "* ==| table answered B (lb)>8 for + last_f 3\n"
            "** ==> +7776FU 100\tlast_f: 4 limit: 1000\n"
            "*** ex2> -3334FU 50\tlast_f: 4 limit: 950\n"
            "** <== 12\t+7776FU\n"
            "* high fail, last_f=9 " +
                moveLogProb.str() +
                "\n"
                "* #normal : 0, #quiescence: 0, #checkmate : 0\n"
                "* low fail,  last_f=-9\n"
                "* #normal : 0, #quiescence: 0, #checkmate : 0\n"
                "* search finished\t" +
                finished.str() +
                "\n"
                " below the root\n");
}

TEST(SearchRecorderTest, MarginMovesTheWindows) {
  zuk::test::TemporaryDirectory dir;
  const std::string file = dir.file("margin.log");
  {
    SearchRecorder r(file);
    // A margin of 300 moves only the lower bounds: hits are then logged from 700 and stores from
    // 800.
    r.setLogMargin(300);
    r.newSearch(1000);
    r.tableHitUpperBound(BLACK, 1, 0, 700);
    r.tableHitUpperBound(BLACK, 2, 0, 699);
    r.tableStoreUpperBound(BLACK, PAWN_76, 3, 800);
    r.tableStoreUpperBound(BLACK, PAWN_76, 4, 799);
  }
  EXPECT_EQ(zuk::test::readFile(file),
            "* \nnew search: limit 1000, log 300\n"
            "* ==| table answered B (ub)<1 for + last_f 0\n"
            "* |== table store B (ub)<3 +7776FU limit 800\n");
}

TEST(SearchRecorderTest, UnopenableLogIsReportedOnceAndCountingGoesOn) {
  zuk::test::TemporaryDirectory dir;
  // The directory does not exist, so the file cannot be created.
  const std::string file = dir.file("missing/search.log");
  zuk::test::StderrCapture capture;
  SearchRecorder r(file);
  r.newSearch(1000);
  // Nothing is logged to the missing file, but the counts and the final report still reach
  // standard error.
  r.pushMove(rating::MoveLogProb(PAWN_76, 100), 0, 1000);
  r.nodeCount += 5;
  r.report(PAWN_76, 1.0, true);
  EXPECT_EQ(capture.text(), "search log " + file +
                                " cannot be opened; the search is not logged\n"
                                "#total : 5 in 1 sec., 5 nodes/sec. (quiesce 0%, checkmate 0%)\n");
}

}  // namespace
}  // namespace zuk::search

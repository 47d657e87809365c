// The alpha-beta tree's skeleton on both evaluations: a new tree and its copy, the stop test of
// every node (also against a thread that stops the search), the value thresholds, the checkmate
// count and the trace lines.
#include "search/alpha_beta2_tree.h"

#include "checkmate/dual_dfpn.h"
#include "core/no_more_time.h"
#include "core/table_full.h"
#include "record/usi.h"
#include "search/simple_hash_table.h"
#include "support/learned_piece_values.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace zuk::search {
namespace {

using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;

// What a player lends its searcher.
struct PlayerParts {
  checkmate::DualDfpn dfpn;
  SimpleHashTable table{1000};
  CountRecorder recorder;
};

// Each test declares its parts before the tree, so the parts outlive the unique_ptr that refers to
// them.
template <class Eval>
std::unique_ptr<AlphaBeta2Tree<Eval>> newTree(PlayerParts& parts,
                                              const state::NumEffectState& root = state::NumEffectState()) {
  return std::make_unique<AlphaBeta2Tree<Eval>>(root, parts.dfpn, &parts.table, parts.recorder);
}

template <class Eval>
class AlphaBeta2TreeTest : public testing::Test {};
using Evaluations = testing::Types<ProgressEval, OpenMidEndingEval>;
TYPED_TEST_SUITE(AlphaBeta2TreeTest, Evaluations);

// A statistic with no samples reports an average of 0 and a count of 0.
void expectEmpty(const RunningAverage& statistic, const char* name) {
  EXPECT_EQ(statistic.average(), 0.0) << name;
  EXPECT_EQ(statistic.numElements(), 0) << name;
}

// What both a new tree and a copy start with: no nodes, empty statistics and no generator made at
// any ply.
template <class Eval>
void expectFreshCounts(const AlphaBeta2Tree<Eval>& tree) {
  EXPECT_EQ(tree.nodeCount, 0u);
  expectEmpty(tree.mpnStat, "mpn");
  expectEmpty(tree.cutStat, "cut");
  expectEmpty(tree.alphaStat, "alpha");
  expectEmpty(tree.lastStat, "last");
  expectEmpty(tree.extStat, "ext");
  expectEmpty(tree.extLimitStat, "ext_limit");
  EXPECT_EQ(tree.generatorSlots(), 0);
}

TEST(RunningAverageTest, MeanAndCountOfTheSamples) {
  // The cases cover no sample (average 0), one sample, a sum that cancels to 0, and one large
  // outlier that must still be averaged to within 1e-9.
  const std::vector<std::vector<int>> cases = {{}, {5}, {1, 2, 3, 4}, {-3, 3}, {7, 7, 7, 7, 7, 7, 7, 7, 7, 1000000}};
  for (const std::vector<int>& samples : cases) {
    RunningAverage statistic;
    double sum = 0;
    for (const int x : samples) {
      statistic.add(x);
      sum += x;
    }
    const double mean = samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
    EXPECT_NEAR(statistic.average(), mean, 1e-9) << samples.size();
    EXPECT_EQ(statistic.numElements(), static_cast<int>(samples.size()));
  }
}

TYPED_TEST(AlphaBeta2TreeTest, NewTreeStartsWithNothingCountedAndNoLimits) {
  PlayerParts parts;
  const state::NumEffectState root(state::SimpleState(state::HIRATE));
  auto tree = newTree<TypeParam>(parts, root);
  // The learned evaluator needs 16-byte alignment, so the heap object must have it.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tree.get()) % 16, 0u) << "the learned evaluator needs 16-byte alignment";
  expectFreshCounts(*tree);
  EXPECT_TRUE(tree->sharedRoot->rootValues.empty());
  EXPECT_TRUE(tree->sharedRoot->rootPVs.empty());
  EXPECT_EQ(tree->sharedRoot->lastBestMove, MOVE_INVALID);
  EXPECT_EQ(tree->sharedRoot->lastBestValue, 0);
  const SearchTimerCommon& timer = *tree->common;
  EXPECT_EQ(timer.standardTime, SearchTimerCommon::NOT_SET);
  EXPECT_EQ(timer.maxTime, SearchTimerCommon::NOT_SET);
  EXPECT_EQ(timer.nodeLimit, SearchTimerCommon::NO_NODE_LIMIT);
  EXPECT_FALSE(timer.stopFlag);
  EXPECT_FALSE(tree->stopping());
  EXPECT_FALSE(tree->stopTree);
  EXPECT_EQ(tree->drawValue, 0);
  EXPECT_EQ(tree->passCount[0], 0);
  EXPECT_EQ(tree->passCount[1], 0);
  EXPECT_EQ(tree->rootMovesToSkip, nullptr);
  EXPECT_EQ(tree->multiPVWidth, 0);
  for (const auto& killers : tree->killerMoves) EXPECT_TRUE(killers.empty());
  EXPECT_EQ(tree->checkmateSearcher, &parts.dfpn);
  EXPECT_EQ(tree->table, &parts.table);
  EXPECT_EQ(&tree->recorder, &parts.recorder);
  EXPECT_EQ(tree->state.turn(), BLACK);
  EXPECT_EQ(tree->curDepth(), 0);
  // The tree's evaluation equals one built fresh from the root.
  EXPECT_EQ(tree->eval.value(), TypeParam(root).value());
}

TYPED_TEST(AlphaBeta2TreeTest, CopySharesTheSearchButCountsAndGeneratesOnItsOwn) {
  PlayerParts parts;
  auto source = newTree<TypeParam>(parts);
  const Move m = record::usi::strToMove("7g7f", source->state);
  const move_generation::MoveVector skipped;
  source->drawValue = -2;
  source->passCount[1] = 1;
  // Each field set here is checked on the copy. nodeCount, the statistics, the PV lines and the
  // generator made at ply 1 are set too, so that the copy can be shown to start them afresh.
  source->pickerStage[2] = 4;
  source->killerMoves[1].pushBack(m);
  source->rootMovesToSkip = &skipped;
  source->multiPVWidth = 7;
  source->curLimit = 500;
  source->nodeCount = 5;
  source->mpnStat.add(3);
  source->pv[0].pushBack(m);
  source->pv[5].pushBack(m);
  source->pushPath(m);
  source->moveGenerator();

  {
    AlphaBeta2Tree<TypeParam> copy(*source);
    // The root results, the timer and the killer tables are shared pointers, so both trees see one
    // object.
    EXPECT_EQ(copy.sharedRoot, source->sharedRoot);
    EXPECT_EQ(copy.common, source->common);
    EXPECT_EQ(copy.shared, source->shared) << "the killer tables";
    EXPECT_EQ(copy.table, &parts.table);
    EXPECT_EQ(&copy.recorder, &parts.recorder);
    EXPECT_EQ(copy.checkmateSearcher, &parts.dfpn);
    EXPECT_EQ(copy.drawValue, -2);
    EXPECT_EQ(copy.passCount[1], 1);
    EXPECT_EQ(copy.pickerStage[2], 4);
    ASSERT_EQ(copy.killerMoves[1].size(), 1u);
    EXPECT_EQ(copy.killerMoves[1][0], m);
    EXPECT_EQ(copy.rootMovesToSkip, &skipped);
    EXPECT_EQ(copy.multiPVWidth, 7);
    EXPECT_EQ(copy.curLimit, 500);
    // The one pushPath on the source is copied, so the copy stands at ply 1 with the same last
    // move.
    EXPECT_EQ(copy.curDepth(), 1);
    EXPECT_EQ(copy.path.lastMove(), m);
    expectFreshCounts(copy);
    for (const auto& line : copy.pv) EXPECT_TRUE(line.empty());

    copy.sharedRoot->rootValues.push_back(42);
    source->common->requestStop();
    // A stop asked through the source's timer is seen by the copy, because they share one timer.
    EXPECT_TRUE(copy.stopping()) << "one stop flag";
    copy.nodeCount = 9;
    EXPECT_EQ(source->nodeCount, 5u);
  }
  // Once the copy is destroyed, only the source holds the shared root again. A value pushed
  // through the copy stays visible to the source.
  EXPECT_EQ(source->sharedRoot.use_count(), 1) << "the copy let go of its share";
  EXPECT_EQ(source->sharedRoot->rootValues, std::vector<int>{42});
  EXPECT_EQ(source->pv[5].size(), 1u) << "the source keeps its lines";
  // The source's generator at ply 1 survives, since the copy made its own pool.
  EXPECT_NE(source->generatorAt(1), nullptr) << "and its generators";
}

TEST(AlphaBeta2TreePool, GeneratorsAreMadePerPlyOnFirstUseAndKept) {
  PlayerParts parts;
  auto tree = newTree<ProgressEval>(parts);
  const MoveGenerator* atRoot = &tree->moveGenerator();
  // A second call at the same ply returns the generator already made.
  EXPECT_EQ(&tree->moveGenerator(), atRoot) << "made once";
  tree->pushPath(record::usi::strToMove("7g7f", tree->state));
  tree->pushPath(record::usi::strToMove("3c3d", tree->state));
  const MoveGenerator* atTwo = &tree->moveGenerator();
  // Using ply 2 grows the pool to three slots and leaves ply 1 null, because nothing asked for a
  // generator there.
  EXPECT_EQ(tree->generatorSlots(), 3);
  EXPECT_EQ(tree->generatorAt(1), nullptr) << "ply 1 needed none";
  EXPECT_NE(atTwo, atRoot);
  tree->popPath();
  tree->popPath();
  EXPECT_EQ(&tree->moveGenerator(), atRoot);
  // Destroying the tree with a null slot in its pool must pass over that slot.
  tree.reset();  // the null slot at ply 1 is passed over
}

TEST(AlphaBeta2TreePool, FailedAllocationEndsTheSearchAsAFullTable) {
  PlayerParts parts;
  auto tree = newTree<ProgressEval>(parts);
  {
    test::StderrCapture capture;
    // The failure switch is turned off right after the call, before the assertions, so later tests
    // allocate normally.
    failMoveGeneratorAllocationForTesting(true);
    try {
      tree->moveGenerator();
      ADD_FAILURE() << "no exception";
    } catch (const container::TableFull& e) {
      EXPECT_STREQ(e.what(), "table full");
    }
    failMoveGeneratorAllocationForTesting(false);
    EXPECT_EQ(capture.text(), "panic. allocation of MoveGenerator failed\n");
  }
  // A failed allocation leaves the slot null, and the next call at that ply tries again and fills
  // it.
  EXPECT_EQ(tree->generatorAt(0), nullptr);
  tree->moveGenerator();
  EXPECT_NE(tree->generatorAt(0), nullptr) << "a later call tries again";
}

// An atomic fake clock, so the race test's other thread can read it while this thread sets it.
std::atomic<std::int64_t> fakeNowTree{0};
std::int64_t fakeClockTree() { return fakeNowTree.load(); }

class AlphaBeta2TreeStopTest : public testing::Test {
 protected:
  static constexpr std::int64_t START = 5000000;
  // Every test reads time from the fake clock, starting at START. TearDown puts back the default
  // clock, so no other test sees the fake one.
  void SetUp() override {
    setTimerClockForTesting(&fakeClockTree);
    fakeNowTree = START;
  }
  void TearDown() override { setTimerClockForTesting(nullptr); }
};

TEST_F(AlphaBeta2TreeStopTest, ConsultsTheTimerOnlyWhenStoppedOrDueAndThenStopTree) {
  constexpr std::uint64_t TWO_32 = std::uint64_t{1} << 32;
  enum Outcome { RETURNS, NO_MORE_TIME, BETA_CUT };
  // The timer is consulted only when a stop was asked for or the node, quiescence and checkmate
  // counts together reach the mark. The cases sum 300+400+299 = 999, below a mark of 1000, and
  // 300+400+300 = 1000, at it. 2^32-10 plus 15 is exactly the mark of 2^32+5, so the sum must not
  // be cut to 32 bits.
  const struct {
    const char* name;
    bool stopRequested;
    bool softLimit;
    std::int64_t elapsedMs;
    std::uint64_t mark;
    std::uint64_t nodes, quiescence, checkmate;
    bool stopTree;
    Outcome outcome;
    bool fullTest;  // the timer was consulted: the next mark set, or the time stopped the search
  } cases[] = {
      {"stop flag below the mark", true, true, 10, 1000000, 10, 0, 0, false, NO_MORE_TIME, false},
      {"below the mark", false, true, 10, 1000, 300, 400, 299, false, RETURNS, false},
      {"all three counters reach the mark", false, true, 10, 1000, 300, 400, 300, false, RETURNS, true},
      // No clock is read without a soft limit, but the next mark is set all the same, so that the
      // timer's test does not run at every node.
      {"no soft limit past the mark", false, false, 10, 100, 1000, 0, 0, false, RETURNS, true},
      {"soft limit passed at the mark", false, true, 3000, 100, 1000, 0, 0, false, NO_MORE_TIME, true},
      {"stopTree after a timer test that returned", false, true, 10, 100, 1000, 0, 0, true, BETA_CUT, true},
      {"stopTree with no test due", false, true, 10, 1000000, 10, 0, 0, true, BETA_CUT, false},
      {"counters past 2^32", false, true, 10, TWO_32 + 5, TWO_32 - 10, 15, 0, false, RETURNS, true},
  };
  for (const auto& c : cases) {
    PlayerParts parts;
    auto tree = newTree<ProgressEval>(parts);
    fakeNowTree = START;
    tree->common->startSearch();
    // A soft limit of 2000 ms, so 3000 ms elapsed at the mark stops the search, while 10 ms does
    // not.
    if (c.softLimit) tree->common->setTimeLimits(2000, 60000);
    tree->common->nextTestMark = c.mark;
    if (c.stopRequested) tree->common->requestStop();
    // stopTree ends the node with BetaCut only after the timer part has returned, whether or not a
    // test was due.
    tree->stopTree = c.stopTree;
    parts.recorder.nodeCount = c.nodes;
    parts.recorder.quiescenceNodeCount = c.quiescence;
    parts.recorder.checkmateNodeCount = c.checkmate;
    fakeNowTree = START + c.elapsedMs;
    Outcome outcome = RETURNS;
    try {
      tree->testStop();
    } catch (const misc::NoMoreTime&) {
      outcome = NO_MORE_TIME;
    } catch (const AlphaBeta2Tree<ProgressEval>::BetaCut&) {
      outcome = BETA_CUT;
    }
    EXPECT_EQ(outcome, c.outcome) << c.name;
    // A consulted timer shows either as a moved mark or as the time being the reason for the stop.
    EXPECT_EQ(tree->common->nextTestMark != c.mark || tree->common->stopReason == SearchTimerCommon::TIME_OR_NODES,
              c.fullTest)
        << c.name;
  }
}

// The searcher polls while another thread keeps rewriting the limits and then stops it: the
// search ends with the stop request, and under ThreadSanitizer nothing races.
TEST(AlphaBeta2TreeStopRace, AnotherThreadWritesLimitsAndStopsTheSearch) {
  PlayerParts parts;
  auto tree = newTree<ProgressEval>(parts);
  tree->common->startSearch();
  tree->common->setTimeLimits(600000, 1200000);
  const std::shared_ptr<SearchTimerCommon> common = tree->common;
  std::atomic<bool> polling{false};
  // The other thread starts rewriting only after the searcher has polled once. It then changes the
  // limits 2000 times and asks for a stop.
  std::thread player([&] {
    while (!polling.load()) std::this_thread::yield();
    for (int i = 0; i < 2000; ++i) {
      common->setTimeLimits(600000 + i, 1200000 + i);
      common->setNextIterationCoefficient(1.0 + i);
    }
    common->requestStop();
  });
  bool stopped = false;
  try {
    for (;;) {
      // Adding 50 nodes per poll keeps the counters reaching the timer's marks. The endless loop
      // ends only through NoMoreTime.
      parts.recorder.nodeCount += 50;
      tree->testStop();
      polling.store(true);
    }
  } catch (const misc::NoMoreTime&) {
    stopped = true;
  }
  player.join();
  EXPECT_TRUE(stopped);
  // Both limits lie far beyond the test's run, so the stop can only come from the request.
  EXPECT_EQ(common->stopReason, SearchTimerCommon::REQUESTED);
}

// The capture values the thresholds weigh with, put in place for each evaluation: the classic
// ones after its set-up (a pawn 4096, a king 409600); the learned ones from a pawn of 100 and the
// library's king of 12800 at a progress maximum of 17, that is 200 × 8 and 25600 × 8.
template <class Eval>
struct CaptureScale;
template <>
struct CaptureScale<ProgressEval> {
  static constexpr int PAWN = 4096;
  static constexpr int KING = 409600;
  // The set-up fills the capture values before it reads the pair file, which the thresholds do
  // not need: its failure to open a missing one is of no concern here.
  CaptureScale() {
    try {
      ProgressEval::setUp("/nonexistent/pair-file");
    } catch (const std::exception&) {}
  }
  // The evaluation's static state is reset so that later tests start without these values.
  ~CaptureScale() { ProgressEval::resetForTesting(); }
};
template <>
struct CaptureScale<OpenMidEndingEval> {
  static constexpr int PAWN = 1600;
  static constexpr int KING = 204800;
  test::TemporaryDirectory directory;
  CaptureScale() { test::setLearnedPieceValues(directory, {{zuk::PAWN, 100}}, 17); }
  ~CaptureScale() { test::clearLearnedPieceValues(); }
};

TYPED_TEST(AlphaBeta2TreeTest, ValueDropThresholdWidensOutsideTwoPawnsAndBeyondTheKing) {
  const CaptureScale<TypeParam> scale;
  constexpr int P = CaptureScale<TypeParam>::PAWN;
  constexpr int K = CaptureScale<TypeParam>::KING;
  const struct {
    const char* name;
    int v;
    int expected;  // for BLACK; WHITE's is its mirror image
  } cases[] = {
      {"0, within two pawns", 0, -P - 1},
      {"just inside two pawns", 2 * P - 2, 2 * P - 2 - P - 1},
      {"two pawns up is outside", 2 * P, 2 * P - 3 * P / 2 - 1},
      {"two pawns down is outside", -2 * P, -2 * P - 3 * P / 2 - 1},
      {"the king's capture value itself", K, K - 3 * P / 2 - 1},
      {"beyond the king's capture value", K + 2, K + 2 - 5 * P - 1},
      {"a proven mate", 249999998, 249999998 - 5 * P - 1},
  };
  using Tree = AlphaBeta2Tree<TypeParam>;
  for (const auto& c : cases) {
    // WHITE's threshold is BLACK's negated for the negated value, so the sign of the side is
    // folded in.
    EXPECT_EQ(Tree::valueDropThreshold(BLACK, c.v), c.expected) << c.name;
    EXPECT_EQ(Tree::valueDropThreshold(WHITE, -c.v), -c.expected) << c.name << " (WHITE)";
  }
  if (std::is_same_v<TypeParam, ProgressEval>) {
    EXPECT_EQ(Tree::valueDropThreshold(BLACK, 0), -4097);
  }
}

TYPED_TEST(AlphaBeta2TreeTest, FirstMoveBoundGrowsWithProgress) {
  const CaptureScale<TypeParam> scale;
  constexpr int P = CaptureScale<TypeParam>::PAWN;
  constexpr int K = CaptureScale<TypeParam>::KING;
  const struct {
    int progress;
    int pawns;
  } stages[] = {{0, 3}, {1, 3}, {2, 4}, {7, 4}, {8, 5}, {9, 5}, {10, 6}, {11, 7}, {15, 7}};
  using Tree = AlphaBeta2Tree<TypeParam>;
  for (const auto& s : stages) {
    for (const int v : {0, -3 * P, K}) {
      const int expected = v - s.pawns * P / 2 - 1;
      EXPECT_EQ(Tree::firstMoveBound(BLACK, v, s.progress), expected) << v << " at " << s.progress;
      EXPECT_EQ(Tree::firstMoveBound(WHITE, -v, s.progress), -expected) << v << " at " << s.progress << " (WHITE)";
    }
    // Beyond the king's capture value the bound ignores progress and drops five pawns.
    EXPECT_EQ(Tree::firstMoveBound(BLACK, K + 2, s.progress), K + 2 - 5 * P - 1) << "ten pawns beyond the king";
    EXPECT_EQ(Tree::firstMoveBound(WHITE, -K - 2, s.progress), -K - 2 + 5 * P + 1);
  }
  if (std::is_same_v<TypeParam, ProgressEval>) {
    EXPECT_EQ(Tree::firstMoveBound(BLACK, 0, 0), -6145);
  }
}

TYPED_TEST(AlphaBeta2TreeTest, CheckmateCountComesFromTheCheckmateSearcher) {
  PlayerParts parts;
  auto tree = newTree<TypeParam>(parts);
  parts.dfpn.shared().main_node_count = 70000;
  parts.dfpn.shared().oracle_node_count = 345;
  parts.recorder.checkmateNodeCount = 12;
  // The count is the checkmate searcher's main plus oracle nodes, 70000 + 345. It replaces the
  // recorder's old 12 rather than adding to it.
  EXPECT_EQ(tree->updateCheckmateCount(), 70345u);
  EXPECT_EQ(parts.recorder.checkmateNodeCount, 70345u);
}

TYPED_TEST(AlphaBeta2TreeTest, TraceLinesShowSkippedMovesAndTheRootLine) {
  const CaptureScale<TypeParam> scale;
  constexpr int P = CaptureScale<TypeParam>::PAWN;
  PlayerParts parts;
  auto tree = newTree<TypeParam>(parts);
  const Move first = record::usi::strToMove("7g7f", tree->state);
  tree->pv[0].pushBack(first);
  tree->pv[0].pushBack(Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE));
  tree->pv[1].pushBack(first);
  move_generation::MoveVector skipped;
  skipped.pushBack(first);
  skipped.pushBack(first);
  for (const bool skipping : {false, true}) {
    tree->rootMovesToSkip = skipping ? &skipped : nullptr;
    // With moves to skip at the root, each line begins with the size of the skip list in brackets,
    // 2 here.
    const std::string prefix = skipping ? "[2] " : "";
    {
      test::StderrCapture capture;
      // Values are printed scaled so that half a pawn reads 100 and a whole pawn 200, whichever
      // evaluation is used.
      tree->logRootMove(P / 2, first);
      EXPECT_EQ(capture.text(), prefix + " <  100 +7776FU\n");
    }
    std::ostringstream os;
    // The given character leads the line, followed by the value and the moves of the root's PV,
    // pv[0], written without spaces.
    tree->logPV(os, -P, '*');
    EXPECT_EQ(os.str(), prefix + "*  -200 +7776FU-3334FU\n");
  }
}

}  // namespace
}  // namespace zuk::search

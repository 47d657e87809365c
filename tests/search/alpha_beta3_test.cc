// AlphaBeta3's process-wide node stack and its evaluation with the periodic time test.
#include "search/alpha_beta3_fixture.h"

#include "core/no_more_time.h"
#include "support/mate_reference.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace zuk::search::alpha_beta3_test {
namespace {

std::atomic<std::int64_t> fakeNowAlphaBeta3{0};
std::int64_t fakeClockAlphaBeta3() { return fakeNowAlphaBeta3.load(); }

class AlphaBeta3TimeTest : public AlphaBeta3Test {
 protected:
  void SetUp() override {
    fakeNowAlphaBeta3 = 0;
    setTimerClockForTesting(&fakeClockAlphaBeta3);
  }
  void TearDown() override { setTimerClockForTesting(nullptr); }

  // A searcher at the start position whose search started at time 0 with the standard time
  // given, and whose evaluation count is at 0.
  AlphaBeta3& startedSearcher(std::int64_t standardMilliseconds) {
    AlphaBeta3& s = searcherOn("startpos");
    fakeNowAlphaBeta3 = 0;
    s.common->startSearch();
    s.common->setTimeLimits(standardMilliseconds, SearchTimerCommon::NOT_SET);
    s.setUpNodeForTesting(0, Move::makePass(WHITE), 0, -1, 1, 0);
    AlphaBeta3::shared().evaluationCount = 0;
    return s;
  }
};

TEST_F(AlphaBeta3Test, TheNodeStackIsBuiltOnceAndKeptAcrossSearchers) {
  searcherOn("startpos");
  AlphaBeta3::NodeRecord* const stack = AlphaBeta3::nodeStack();
  ASSERT_NE(stack, nullptr);
  stack[5].limit = 12345;
  stack[5].moves.clear();
  stack[5].moves.pushBack(Move::makePass(BLACK));
  searcherOn("4k4/9/9/9/9/9/9/9/4K4 b G 1");
  EXPECT_EQ(AlphaBeta3::nodeStack(), stack);
  EXPECT_EQ(&searcher_->node(5), &stack[5]);
  EXPECT_EQ(stack[5].limit, 12345);
  EXPECT_EQ(stack[5].moves.size(), 1u);
}

// The players' constructor rates with the engine's standard feature set, loaded from the home.
TEST_F(AlphaBeta3Test, ThePlayersConstructorRatesWithTheStandardSet) {
  const test::TemporaryDirectory home;
  rating::writeNeutralRatingData(home.path() + "/data/rating");
  const test::LibraryHomeScope scope(home.path());
  const SimpleState start = test::stateFromSfen("startpos");
  SimpleHashTable table(1000, 0, 0);
  AlphaBeta3 searcher(NumEffectState(start), nullptr, &table, &recorder_);
  const Move best = searcher.iterativeDeepening(200);
  const std::vector<Move> legal = test::referenceLegalMoves(start);
  EXPECT_NE(std::find(legal.begin(), legal.end(), best), legal.end()) << text(best);
}

// The value is the evaluation's cached one: the second call reads the cache instead of blending.
TEST_F(AlphaBeta3Test, EvaluateReadsTheNodesCachedValue) {
  // A gold in BLACK's hand is all the material besides the kings: 768 on the material scale.
  AlphaBeta3& s = searcherOn("4k4/9/9/9/9/9/9/9/4K4 b G 1");
  AlphaBeta3::NodeRecord& node = s.setUpNodeForTesting(3, Move::makePass(WHITE), 0, -1, 1, 0);
  EXPECT_EQ(node.eval.cached_value, eval::ml::OpenMidEndingEval::INVALID_CACHE);
  EXPECT_EQ(s.evaluate(), 768 * 16);
  EXPECT_EQ(node.eval.cached_value, 768 * 16);
  node.eval.cached_value = 1234;
  EXPECT_EQ(s.evaluate(), 1234);
}

// The remaining standard time is tested at every TIME_TEST_PERIODth evaluation, and at the next
// one once the timer thread raises testNow: below 0.3 seconds the search ends; without a standard
// time never.
TEST_F(AlphaBeta3TimeTest, TheTimeTestRunsAtEveryPeriodAndWhenTheTimerRaisesItsFlag) {
  struct Case {
    std::int64_t standard;
    std::int64_t elapsed;
    bool stops;
  };
  const Case cases[] = {
      {1000, 700, false},                              // 0.3 seconds left
      {1000, 701, true},                               // 0.299 left
      {20000, 19950, true},                            // 0.05 left
      {SearchTimerCommon::NOT_SET, 1000000000, false}  // no standard time
  };
  for (const bool raised : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.elapsed);
      SCOPED_TRACE(raised ? "raised" : "periodic");
      AlphaBeta3& s = startedSearcher(c.standard);
      fakeNowAlphaBeta3 = c.elapsed;
      for (int i = 1; i < AlphaBeta3::TIME_TEST_PERIOD / 2; ++i) s.evaluate();
      if (raised) {
        s.common->testNow = true;
      } else {
        for (int i = AlphaBeta3::TIME_TEST_PERIOD / 2; i < AlphaBeta3::TIME_TEST_PERIOD; ++i) s.evaluate();
      }
      if (c.stops) {
        EXPECT_THROW(s.evaluate(), misc::NoMoreTime);
      } else {
        EXPECT_NO_THROW(s.evaluate());
        EXPECT_FALSE(s.common->testNow);
      }
    }
  }
}

// A stop request (the player's "stop") ends the search at the next evaluation, even with time to
// spare.
TEST_F(AlphaBeta3TimeTest, AStopRequestEndsTheSearchAtTheNextEvaluation) {
  AlphaBeta3& s = startedSearcher(SearchTimerCommon::NOT_SET);
  s.evaluate();
  s.common->requestStop();
  EXPECT_THROW(s.evaluate(), misc::NoMoreTime);
}

}  // namespace
}  // namespace zuk::search::alpha_beta3_test

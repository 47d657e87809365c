// Searches on a starved machine: a clock double driven by the search's own node count stands for a
// process whose nodes suddenly come a hundred milliseconds every four. The clock is read every so
// many nodes, never at a mark forecast from the node rate, so the search ends within one reading
// of the clock past its limit: the alpha-beta search by its poll, a checkmate search under its
// clock by the timer's mate-search poll.
#include "search/alpha_beta2.h"

#include "search/quiescence_search_fixture.h"

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_table.h"
#include "checkmate/dual_dfpn.h"
#include "checkmate/path_encoding.h"
#include "search/count_recorder.h"
#include "search/move_generator_fixture.h"
#include "search/search_timer.h"
#include "search/simple_hash_table.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <sstream>

namespace zuk::search {
namespace {

constexpr std::int64_t STARVED_START = 7000000;
// Nodes a millisecond before the machine starves, and milliseconds per node after.
constexpr std::uint64_t FAST_NODES_PER_MS = 1000;
constexpr std::int64_t STARVED_MS_PER_NODE = 25;

// The milliseconds since the start after the given nodes, starved from the given node on.
std::int64_t starvedElapsed(std::uint64_t nodes, std::uint64_t starvedFrom) {
  if (nodes <= starvedFrom) return static_cast<std::int64_t>(nodes / FAST_NODES_PER_MS);
  return static_cast<std::int64_t>(starvedFrom / FAST_NODES_PER_MS) +
         static_cast<std::int64_t>(nodes - starvedFrom) * STARVED_MS_PER_NODE;
}

// The first node count at which the clock is past the limit.
std::uint64_t firstNodePast(std::int64_t limit, std::uint64_t starvedFrom) {
  std::uint64_t nodes = 0;
  while (starvedElapsed(nodes, starvedFrom) <= limit) ++nodes;
  return nodes;
}

// The clock double reads the count of the search it drives (null: none running yet).
std::function<std::uint64_t()> starvedNodes;
std::uint64_t starvedFrom = 0;
std::int64_t starvedClock() { return STARVED_START + (starvedNodes ? starvedElapsed(starvedNodes(), starvedFrom) : 0); }

class StarvedSearchTest : public quiescence_search_fixture::QuiescenceEvalFixture {
 protected:
  void SetUp() override {
    setUpEvaluations(zuk::test::classicPieceWeights(), 256);
    starvedNodes = nullptr;
    setTimerClockForTesting(&starvedClock);
  }
  void TearDown() override {
    setTimerClockForTesting(nullptr);
    starvedNodes = nullptr;
    quiescence_search_fixture::QuiescenceEvalFixture::TearDown();
  }
};

// Kings and pawns: no check anywhere, so the mate searches under the search end at once and the
// node count grows by the alpha-beta and quiescence nodes alone, a few at a time.
constexpr const char* PAWN_ENDING = "4k4/9/2p1p1p2/9/9/9/2P1P1P2/9/4K4 b - 1";

TEST_F(StarvedSearchTest, AlphaBetaEndsWithinOneClockReadingPastItsMaximum) {
  constexpr std::int64_t MAXIMUM = 1000;
  for (const std::uint64_t from : {std::uint64_t{0}, std::uint64_t{20000}}) {
    move_generator_fixture::ScriptedModel model{{}, 300};
    move_generator_fixture::ModelScope scope{model};
    checkmate::DualDfpn dfpn;
    SimpleHashTable table(400000, 0, 0);
    CountRecorder recorder;
    AlphaBeta2<eval::ProgressEval> searcher(state::NumEffectState(zuk::test::stateFromSfen(PAWN_ENDING)), dfpn, &table,
                                            recorder);
    starvedFrom = from;
    starvedNodes = [&] { return recorder.totalNodeCount(); };
    Move move;
    {
      const zuk::test::StderrCapture quiet;
      // The standard time far off, so that only the maximum, within an iteration, ends the search.
      move = searcher.iterativeDeepening(4000, 200, 400, 0xffffffffu, {600000, MAXIMUM}, nullptr);
    }
    starvedNodes = nullptr;
    const std::uint64_t past = firstNodePast(MAXIMUM, from);
    EXPECT_TRUE(move.isNormal()) << from;
    EXPECT_GE(recorder.totalNodeCount(), past) << from << ": ended by its maximum";
    // A quiescence search adds its nodes when it returns: a few of them beyond the interval.
    EXPECT_LE(recorder.totalNodeCount(), past + SearchTimer::CLOCK_INTERVAL + 64) << from;
  }
}

// The mate search of the same machine under the alpha-beta search's clock, on a position whose
// proof takes some 1,700 nodes (a bare king against two rooks and two bishops in hand). The
// searcher polls every MATE_POLL_INTERVAL nodes or a few more (at its next attack node), and the
// timer reads the clock at every MATE_POLLS_PER_CLOCK_READth poll: the search ends unsolved at the
// first reading past the maximum.
constexpr const char* LONG_PROOF = "4k4/9/9/9/9/9/9/9/4K4 b 2R2B 1";

// The timer's poll, counting the polls and noting the first one past the limit on the clock
// double and the one that says stop.
struct CountedMatePoll {
  SearchTimer* timer;
  const checkmate::Dfpn* dfpn;
  std::int64_t limit;
  std::uint32_t polls = 0;
  std::uint32_t firstPast = 0;
  std::uint32_t stopped = 0;
  static bool poll(void* context) {
    auto* self = static_cast<CountedMatePoll*>(context);
    ++self->polls;
    if (self->firstPast == 0 && starvedElapsed(self->dfpn->nodeCount(), starvedFrom) > self->limit)
      self->firstPast = self->polls;
    const bool stops = SearchTimer::pollMateSearch(self->timer);
    if (stops && self->stopped == 0) self->stopped = self->polls;
    return stops;
  }
};

TEST_F(StarvedSearchTest, MateSearchEndsAtTheFirstClockReadingPastTheMaximum) {
  constexpr std::int64_t MAXIMUM = 1000;
  const state::NumEffectState position(zuk::test::stateFromSfen(LONG_PROOF));
  const hash::HashKey key = hash::HashKey::fromState(position);
  checkmate::Dfpn dfpn;
  std::uint32_t proofNodes = 0;
  {
    checkmate::DfpnTable table(BLACK);
    dfpn.setTable(&table);
    Move best;
    ASSERT_TRUE(
        dfpn.hasCheckmateMove(position, key, checkmate::PathEncoding(BLACK), 1000000, best, MOVE_INVALID).isProven());
    proofNodes = dfpn.nodeCount();
    dfpn.setTable(nullptr);
  }
  for (const std::uint64_t from : {std::uint64_t{0}, std::uint64_t{200}}) {
    checkmate::DfpnTable table(BLACK);
    dfpn.setTable(&table);
    // The clock starts before the searcher's count is reset by the search.
    SearchTimer timer;
    timer.common->startSearch();
    timer.common->setTimeLimits(MAXIMUM, MAXIMUM);
    starvedFrom = from;
    starvedNodes = [&] { return std::uint64_t{dfpn.nodeCount()}; };
    CountedMatePoll counted{&timer, &dfpn, MAXIMUM};
    dfpn.setStopPoll(&CountedMatePoll::poll, &counted, SearchTimer::MATE_POLL_INTERVAL);
    Move best;
    const checkmate::ProofDisproof answer =
        dfpn.hasCheckmateMove(position, key, checkmate::PathEncoding(BLACK), 1000000, best, MOVE_INVALID);
    dfpn.setStopPoll(nullptr, nullptr, 0);
    starvedNodes = nullptr;
    dfpn.setTable(nullptr);
    EXPECT_FALSE(answer.isSolved()) << from;
    EXPECT_TRUE(dfpn.stoppedByPoll()) << from;
    EXPECT_LT(dfpn.nodeCount(), proofNodes / 2) << from;
    ASSERT_NE(counted.firstPast, 0u) << from;
    EXPECT_GE(counted.stopped, counted.firstPast) << from;
    EXPECT_LT(counted.stopped, counted.firstPast + SearchTimer::MATE_POLLS_PER_CLOCK_READ) << from;
    EXPECT_EQ(timer.common->stopReason, SearchTimerCommon::TIME_OR_NODES) << from;
  }
}

}  // namespace
}  // namespace zuk::search

// The alpha-beta tree's hand-off to the quiescence search at its horizon, on both evaluations:
// the value, window and previous move the quiescence search is given, the nodes it spent, the
// record on top of the stack afterwards, and mirrored positions.
#include "search/alpha_beta2_tree.h"

#include "checkmate/dual_dfpn.h"
#include "search/quiescence_search_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zuk::search {
namespace {

using namespace quiescence_search_fixture;
using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;

template <class Eval>
class AlphaBeta2HandOffTest : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations(zuk::test::classicPieceWeights(), 256); }
};
using Evaluations = testing::Types<ProgressEval, OpenMidEndingEval>;
TYPED_TEST_SUITE(AlphaBeta2HandOffTest, Evaluations);

template <class Eval>
struct HandOffTree {
  checkmate::DualDfpn dfpn;
  SimpleHashTable table{10000};
  CountRecorder recorder;
  std::unique_ptr<AlphaBeta2Tree<Eval>> tree;
  SimpleHashRecord record;

  explicit HandOffTree(const NumEffectState& position) {
    tree = std::make_unique<AlphaBeta2Tree<Eval>>(position, dfpn, &table, recorder);
    tree->recordStack.back() = &record;
  }
  int quiesce(int alpha, int beta) {
    return tree->state.turn() == BLACK ? tree->template quiesce<BLACK>(alpha, beta)
                                       : tree->template quiesce<WHITE>(alpha, beta);
  }
};

// The quiescence search on its own, at the hand-off's depth, with the window in the side to
// move's orientation.
template <class Eval>
std::pair<int, int> reference(const NumEffectState& position, int alpha, int beta, Move lastMove) {
  SearchBench<Eval> bench(position);
  bench.searcher.setDepthLimit(4);
  const int value = position.turn() == BLACK
                        ? bench.searcher.template searchNode<BLACK>(alpha, beta, bench.eval, lastMove, 0, 0)
                        : bench.searcher.template searchNode<WHITE>(beta, alpha, bench.eval, lastMove, 0, 0);
  return {value, bench.searcher.nodeCount()};
}

// BLACK's bishop may take a silver that a gold defends; a pawn hangs on the other side.
const char* const EXCHANGE = "4k4/9/3gs4/9/9/9/1B7/6p2/4K4 b - 1";

TYPED_TEST(AlphaBeta2HandOffTest, GivesTheWindowOnBlacksScaleAndCountsTheNodes) {
  for (const bool turned : {false, true}) {
    const NumEffectState position = after(EXCHANGE, {}, turned);
    for (const auto& [alpha, beta] : {std::pair{-249999997, 249999997}, std::pair{-1001, 1001}, std::pair{3, 3}}) {
      HandOffTree<TypeParam> t(position);
      const Move previous = Move::makePass(alt(position.turn()));
      const auto [expected, nodes] = reference<TypeParam>(position, alpha, beta, previous);
      const int value = t.quiesce(alpha, beta);
      EXPECT_EQ(value, expected) << turned << " " << alpha;
      EXPECT_EQ(t.tree->nodeCount, static_cast<std::uint64_t>(nodes));
      EXPECT_EQ(t.recorder.quiescenceNodeCount, static_cast<std::uint64_t>(nodes));
      EXPECT_GT(nodes, 1);
    }
  }
}

// BLACK's bishop takes a rook that nothing defends; the mirrored position answers the negated
// value for the negated window. (On the learned evaluation only: the classic one values a
// position and its mirror image a few points apart.)
class AlphaBeta2HandOffMirrorTest : public AlphaBeta2HandOffTest<OpenMidEndingEval> {};
TEST_F(AlphaBeta2HandOffMirrorTest, AMirroredPositionAnswersTheNegatedValue) {
  const char* const hanging = "4k4/9/9/9/9/9/9/1r7/B3K4 b - 1";
  for (const auto& [alpha, beta] : {std::pair{-249999997, 249999997}, std::pair{-1001, 1001}}) {
    HandOffTree<OpenMidEndingEval> black(after(hanging, {}, false));
    HandOffTree<OpenMidEndingEval> white(after(hanging, {}, true));
    ASSERT_EQ(black.tree->eval.value(), -white.tree->eval.value());
    const int value = black.quiesce(alpha, beta);
    EXPECT_GT(value, 0);
    EXPECT_EQ(white.quiesce(-beta, -alpha), -value) << alpha;
  }
}

TYPED_TEST(AlphaBeta2HandOffTest, AfterTheOpponentsPassThePassIsThePreviousMove) {
  for (const bool turned : {false, true}) {
    const NumEffectState position = after(EXCHANGE, {}, turned);
    HandOffTree<TypeParam> t(position);
    const Move pass = Move::makePass(alt(position.turn()));
    t.tree->pushPath(pass);
    SimpleHashRecord own;
    t.tree->recordStack.back() = &own;
    EXPECT_EQ(t.quiesce(-1001, 1001), reference<TypeParam>(position, -1001, 1001, pass).first);
  }
}

// The node's own record, from the table or a temporary one, is on top of the stack after a
// node that handed over.
TYPED_TEST(AlphaBeta2HandOffTest, TheNodesRecordIsOnTopAfterwards) {
  for (const int minimumRecordLimit : {0, 10000}) {
    const NumEffectState position = after(EXCHANGE, {}, false);
    HandOffTree<TypeParam> t(position);
    t.table.setMinimumRecordLimit(minimumRecordLimit);
    t.tree->rootLimit = t.tree->curLimit = 200;
    const Move m = record::usi::strToMove("5i4h", t.tree->state);
    const SimpleHashRecord* before = t.tree->recordStack.back();
    t.tree->template searchMove<BLACK>(rating::MoveLogProb(m, 100), -1001, 1001, true);
    EXPECT_EQ(t.tree->recordStack.back(), before);
    EXPECT_GT(t.recorder.quiescenceNodeCount, 0u);
    // Directly: the node's record is put back on top after the quiescence search.
    SimpleHashRecord temporary;
    t.tree->recordStack.back() = &temporary;
    t.tree->template searchNode<BLACK>(temporary, -1001, 1001);
    EXPECT_EQ(t.tree->recordStack.back(), &temporary);
    EXPECT_TRUE(temporary.lower_limit == 200 || temporary.upper_limit == 200) << "the value went into it";
  }
}

}  // namespace
}  // namespace zuk::search

// AlphaBeta3's leaf search at the horizon and after a leaf move, for both players.
#include "search/alpha_beta3_fixture.h"

namespace zuk::search::alpha_beta3_test {
namespace {

constexpr int LEAF_FULL = AlphaBeta3::FULL_WINDOW;
// Gains of a capture on the evaluation's scale: the piece leaves the board and enters the hand.
constexpr int PAWN_GAIN = 2 * 128 * 16;
constexpr int ROOK_GAIN = (1216 + 1664) * 16;

struct LeafResult {
  int value;
  int staticValue;
  std::uint64_t leafNodes;
};

class AlphaBeta3LeafTest : public AlphaBeta3Test {
 protected:
  // The leaf search at a node of the fixture's position (BLACK to move, turned round for the
  // side), with the window given from BLACK's side as a function of the static value.
  template <class Window>
  LeafResult leaf(const Side& side, const std::string& sfen, int ply, Window window) {
    AlphaBeta3& s = searcherOn(side.position(sfen));
    const int staticValue = side.value(eval::ml::OpenMidEndingEval(s.position()).value());
    const auto [alpha, beta] = window(staticValue);
    s.setUpNodeForTesting(ply, Move::makePass(alt(side.mover())), -1, side.value(alpha), side.value(beta), 0);
    recorder_.resetNodeCount();
    quiesceFor(s, side.mover());
    return {side.value(s.node(ply).value), staticValue, recorder_.quiescenceNodeCount};
  }
};

const auto LEAF_FULL_WINDOW = [](int) { return std::pair{-LEAF_FULL, LEAF_FULL}; };

TEST_F(AlphaBeta3LeafTest, InCheckWithoutEvasionTheLossDependsOnThePly) {
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    EXPECT_EQ(leaf(side, "4k4/9/9/9/9/9/1s7/g8/K8 b - 1", 5, LEAF_FULL_WINDOW).value, -125000000 + 10);
  }
}

// A capture that loses in the exchange is not searched, even as the only one; a winning one is,
// and is worth what it wins.
TEST_F(AlphaBeta3LeafTest, CapturesThatLoseInTheExchangeAreNotSearched) {
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    const LeafResult defended = leaf(side, "k8/9/5s3/4p4/4R4/9/9/9/8K b - 1", 1, LEAF_FULL_WINDOW);
    EXPECT_EQ(defended.leafNodes, 0u);
    EXPECT_EQ(defended.value, defended.staticValue);
    const LeafResult undefended = leaf(side, "k8/9/9/4p4/4R4/9/9/9/8K b - 1", 1, LEAF_FULL_WINDOW);
    EXPECT_EQ(undefended.leafNodes, 1u);
    EXPECT_EQ(undefended.value, undefended.staticValue + PAWN_GAIN);
  }
}

// The victim kinds are visited from the rook down; the first whose gain cannot lift the static
// value to alpha ends the search, even when the opponent has no such piece.
TEST_F(AlphaBeta3LeafTest, TheFirstVictimKindTooCheapForAlphaEndsTheCaptures) {
  struct Case {
    int alphaAbove;
    std::uint64_t leafNodes;
  };
  for (const Case c : {Case{ROOK_GAIN + 1, 0}, Case{ROOK_GAIN - 1, 0}, Case{PAWN_GAIN - 1, 1}}) {
    for (const Side& side : BOTH_SIDES) {
      SCOPED_TRACE(side.name() + " " + std::to_string(c.alphaAbove));
      const LeafResult r = leaf(side, "k8/9/9/4p4/4R4/9/9/9/8K b - 1", 1, [&](int e) {
        return std::pair{e + c.alphaAbove, LEAF_FULL};
      });
      EXPECT_EQ(r.leafNodes, c.leafNodes);
    }
  }
}

// A static value beyond beta stands at once; otherwise a mate in one is found before any capture,
// worth a mate at the next ply (ply 2: 249999998 - 4).
TEST_F(AlphaBeta3LeafTest, StandPatBeyondBetaThenMateInOne) {
  const std::string mateInOne = "4k4/9/4P4/9/9/9/l7R/4K4/9 b G 1";
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    const LeafResult standing = leaf(side, mateInOne, 1, [](int e) { return std::pair{-LEAF_FULL, e - 1}; });
    EXPECT_EQ(standing.value, standing.staticValue);
    const LeafResult mate = leaf(side, mateInOne, 1, LEAF_FULL_WINDOW);
    EXPECT_EQ(mate.value, AlphaBeta3::MATE_VALUE - 4);
    EXPECT_EQ(mate.leafNodes, 0u);
  }
}

// A leaf move that leaves the own king attacked is answered by the king's capture, before the
// evaluation is brought up to date.
TEST_F(AlphaBeta3LeafTest, ALeafMoveThatExposesTheOwnKingIsLost) {
  // WHITE's gold on 5b is pinned by the rook on 5h; taking the pawn on 4c leaves the king open.
  const SimpleState whiteToMove = test::stateFromSfen("4k4/4g4/5P3/9/9/9/9/4R4/K8 w - 1");
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    const SimpleState position = turned ? test::flipped(whiteToMove) : whiteToMove;
    const Move exposing = turned ? test::flipped(move("5b4c", whiteToMove)) : move("5b4c", whiteToMove);
    AlphaBeta3& s = searcherOn(position);
    const AlphaBeta3::NodeRecord& parent = s.setUpNodeForTesting(2, Move::makePass(BLACK), -1, 1, -1, 0);
    recorder_.resetNodeCount();
    const int value = quiesceMoveFor(s, position.turn(), exposing);
    EXPECT_EQ(value, turned ? -AlphaBeta3::WIN_VALUE : AlphaBeta3::WIN_VALUE);
    EXPECT_EQ(recorder_.quiescenceNodeCount, 1u);
    EXPECT_EQ(s.node(3).eval.material_value, parent.eval.material_value);
    EXPECT_EQ(s.currentPly(), 2);
  }
}

}  // namespace
}  // namespace zuk::search::alpha_beta3_test

// The mate tries of the alpha-beta tree: the budgets of the pass test and of the checkmate tries
// by ply, limits, threat states and time left, the grant against what a record already holds,
// when the pass test asks at all, and a mate threat found by it.
#include "search/alpha_beta2_tree.h"

#include "checkmate/dual_dfpn.h"
#include "record/usi.h"
#include "search/simple_hash_record.h"
#include "search/simple_hash_table.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using eval::ProgressEval;

struct TriesParts {
  checkmate::DualDfpn dfpn;
  SimpleHashTable table{1000};
  CountRecorder recorder;
};

// A tree at a node of the given ply: the path holds that many passes below the root (the
// budgets read the ply, not the moves), each ply with its own record.
struct TreeAtPly {
  TriesParts parts;
  std::unique_ptr<AlphaBeta2Tree<ProgressEval>> tree;
  std::vector<SimpleHashRecord> records = std::vector<SimpleHashRecord>(SearchState2Core::PLY_ENTRIES);

  TreeAtPly(const state::NumEffectState& position, int ply, int rootLimit, int curLimit) {
    tree = std::make_unique<AlphaBeta2Tree<ProgressEval>>(position, parts.dfpn, &parts.table, parts.recorder);
    tree->recordStack.back() = &records[0];
    for (int i = 1; i <= ply; ++i) {
      tree->pushPath(Move::makePass(i % 2 == 1 ? alt(position.turn()) : position.turn()));
      tree->recordStack.back() = &records[static_cast<std::size_t>(i)];
    }
    tree->rootLimit = rootLimit;
    tree->curLimit = curLimit;
  }
  explicit TreeAtPly(int ply, int rootLimit = 1000, int curLimit = 1000)
      : TreeAtPly(state::NumEffectState(), ply, rootLimit, curLimit) {}
  SimpleHashRecord& node() { return *tree->recordStack.back(); }
  SimpleHashRecord& above(int plies) {
    return *tree->recordStack[tree->recordStack.size() - 1 - static_cast<std::size_t>(plies)];
  }
};

TEST(AlphaBeta2PassTest, BudgetShrinksWithPlyNullWindowLowRootAndUnkeptRecords) {
  struct Case {
    int ply;
    bool fullWindow;
    int rootLimit;
    int minimumRecordLimit;
    int expected;
  };
  const Case cases[] = {
      {4, true, 1000, 0, 500}, {5, true, 1000, 0, 100}, {9, true, 1000, 0, 100},    {1, false, 600, 0, 875},
      {1, true, 800, 0, 3500}, {1, true, 799, 0, 1750}, {4, true, 1000, 2000, 250}, {6, false, 600, 0, 25},
  };
  for (const Case& c : cases) {
    TreeAtPly at(c.ply, c.rootLimit, 1000);
    at.parts.table.setMinimumRecordLimit(c.minimumRecordLimit);
    EXPECT_EQ(at.tree->passBudget(c.fullWindow), c.expected) << c.ply << " " << c.fullWindow << " " << c.rootLimit;
  }
}

// BLACK's king on 5i; WHITE has a gold on 5g and one in hand: after a BLACK pass G*5h mates.
// Whether the pass test asks is told by the threatmate budget it grants in the record.
struct PassScene {
  state::NumEffectState position;
  Move lastMove;
};
PassScene passScene(const std::string& sfen, const std::string& previousText, Player previousMover) {
  const state::NumEffectState position(test::stateFromSfen(sfen, BLACK));
  (void)previousMover;
  // The previous move is read from the position it led to: its piece stands on its destination.
  const auto square = [&](std::size_t at) { return Position(previousText[at] - '0', previousText[at + 1] - 'a' + 1); };
  const Position to = square(2);
  const Position from = square(0);
  const Piece piece = position.boardWord(to);
  return {position, Move(from, to, piece.ptype(), PTYPE_EMPTY, false, piece.owner())};
}

TEST(AlphaBeta2PassTest, AsksOnlyWhenTheLastMoveMayBearOnTheKing) {
  struct Case {
    const char* sfen;
    const char* previous;
    int ply;
    bool asks;
  };
  const Case cases[] = {
      // A quiet gold twelve squares from the king at the first ply: no; near it: yes.
      {"g3k4/9/9/9/9/9/9/9/4K4 b - 1", "9b9a", 1, false},
      {"4k4/9/9/9/4g4/9/9/9/4K4 b - 1", "5d5e", 1, true},
      // A bishop anywhere at the first ply.
      {"b3k4/9/9/9/9/9/9/9/4K4 b - 1", "8b9a", 1, true},
      // Deeper: a bishop whose diagonal reaches the king's neighbourhood freely, or blocked.
      {"4k4/9/9/9/9/9/9/9/b3K4 b - 1", "8h9i", 3, false},
      {"4k4/9/9/9/8b/9/9/9/4K4 b - 1", "2d1e", 3, true},
      {"4k4/9/9/9/8b/9/2P6/9/4K4 b - 1", "2d1e", 3, true},
      {"4k4/9/9/9/8b/7P1/9/9/4K4 b - 1", "2d1e", 3, false},
  };
  for (const Case& c : cases) {
    const PassScene scene = passScene(c.sfen, c.previous, WHITE);
    TreeAtPly at(scene.position, c.ply - 1, 1000, 1000);
    at.tree->pushPath(scene.lastMove);
    at.tree->recordStack.back() = &at.records[static_cast<std::size_t>(c.ply)];
    at.tree->tryPass<BLACK>(at.node(), true);
    EXPECT_EQ(at.node().qrecord.threatmate_read, c.asks ? at.tree->passBudget(true) : 0) << c.sfen << " " << c.previous;
  }
}

TEST(AlphaBeta2PassTest, FindsTheThreatOnceAndSkipsChecksMarksAndPasses) {
  const PassScene scene = passScene("4k4/9/9/9/9/9/4g4/9/4K4 b g 1", "5f5g", WHITE);
  const Move mate = record::usi::strToMove("G*5h", [&] {
    state::NumEffectState after(scene.position);
    after.changeTurn();
    return after;
  }());
  TreeAtPly at(scene.position, 0, 1000, 1000);
  at.tree->pushPath(scene.lastMove);
  at.tree->recordStack.back() = &at.records[1];
  at.tree->tryPass<BLACK>(at.node(), true);
  EXPECT_EQ(at.node().qrecord.threatmate.statusOf(BLACK), THREATMATE);
  EXPECT_EQ(at.node().qrecord.threatmate.threatmateMove(BLACK), mate);
  EXPECT_EQ(at.node().qrecord.threatmate_read, 3500);

  // Already marked, in check, or after a pass: nothing is asked.
  for (const int which : {0, 1, 2}) {
    TreeAtPly again(scene.position, 0, 1000, 1000);
    again.tree->pushPath(which == 2 ? Move::makePass(WHITE) : scene.lastMove);
    again.tree->recordStack.back() = &again.records[1];
    if (which == 0) again.node().qrecord.threatmate.setStatus(BLACK, THREATMATE);
    if (which == 1) again.node().qrecord.in_check = 1;
    again.tree->tryPass<BLACK>(again.node(), true);
    EXPECT_EQ(again.node().qrecord.threatmate_read, 0) << which;
  }
}

TEST(AlphaBeta2CheckmateTryTest, BudgetByLimitsPlyAndThreatStates) {
  struct Case {
    int ply;
    int rootLimit;
    int curLimit;
    ThreatmateState ownRecordOpponent;  // the node's state of the opponent
    ThreatmateState parentOpponent;     // the parent's state of the opponent
    int minimumRecordLimit;
    int expected;
  };
  const Case cases[] = {
      {2, 400, 400, NO_THREATMATE, NO_THREATMATE, 0, 1},
      {2, 400, 400, NO_THREATMATE, NO_THREATMATE, 1000, 0},
      {2, 800, 800, NO_THREATMATE, NO_THREATMATE, 0, 1000},
      {2, 800, 800, MAY_HAVE_CHECKMATE, NO_THREATMATE, 0, 2000},
      {2, 700, 700, NO_THREATMATE, NO_THREATMATE, 0, 500},
      {2, 700, 700, MAY_HAVE_CHECKMATE, NO_THREATMATE, 0, 1000},
      {1, 800, 800, NO_THREATMATE, NO_THREATMATE, 0, 51200},
      {3, 800, 800, NO_THREATMATE, MAYBE_THREATMATE, 0, 400},
      {7, 1600, 1000, NO_THREATMATE, NO_THREATMATE, 0, 1},
      {7, 1400, 1000, NO_THREATMATE, NO_THREATMATE, 0, 90},
      {7, 1400, 1000, NO_THREATMATE, THREATMATE, 0, 190},
      {6, 750, 750, NO_THREATMATE, NO_THREATMATE, 0, 35},
      // Limits past the table's last entry (4295) take that entry.
      {6, 4295, 4295, NO_THREATMATE, NO_THREATMATE, 0, 1920000},
      {6, 20000, 20000, NO_THREATMATE, NO_THREATMATE, 0, 1920000},
  };
  for (const Case& c : cases) {
    TreeAtPly at(c.ply, c.rootLimit, c.curLimit);
    at.parts.table.setMinimumRecordLimit(c.minimumRecordLimit);
    at.node().qrecord.threatmate.setStatus(WHITE, c.ownRecordOpponent);
    at.above(1).qrecord.threatmate.setStatus(WHITE, c.parentOpponent);
    EXPECT_EQ(at.tree->checkmateBudget<BLACK>(at.node()), c.expected)
        << c.ply << " " << c.rootLimit << " " << c.curLimit;
    // The mirror: WHITE to move reads BLACK's states.
    TreeAtPly mirror(c.ply, c.rootLimit, c.curLimit);
    mirror.parts.table.setMinimumRecordLimit(c.minimumRecordLimit);
    mirror.node().qrecord.threatmate.setStatus(BLACK, c.ownRecordOpponent);
    mirror.above(1).qrecord.threatmate.setStatus(BLACK, c.parentOpponent);
    EXPECT_EQ(mirror.tree->checkmateBudget<WHITE>(mirror.node()), c.expected) << "mirror " << c.ply;
  }
}

TEST(AlphaBeta2CheckmateTryTest, GrantsOnlyTheIncreaseAndSkipsWhenCovered) {
  TreeAtPly at(2, 800, 800);
  Move best = MOVE_INVALID;
  EXPECT_FALSE(at.tree->tryCheckmate<BLACK>(at.node(), best));
  EXPECT_EQ(at.node().qrecord.checkmate_read, 1000);
  at.tree->rootLimit = at.tree->curLimit = 400;
  EXPECT_FALSE(at.tree->tryCheckmate<BLACK>(at.node(), best));
  EXPECT_EQ(at.node().qrecord.checkmate_read, 1000) << "a covered budget asks nothing";
  // Below the table's minimum record limit the record is left alone.
  TreeAtPly low(2, 400, 400);
  low.parts.table.setMinimumRecordLimit(1000);
  EXPECT_FALSE(low.tree->tryCheckmate<BLACK>(low.node(), best));
  EXPECT_EQ(low.node().qrecord.checkmate_read, 0);
}

std::int64_t fakeNowTries = 0;
std::int64_t fakeClockTries() { return fakeNowTries; }

// The classic evaluation's capture values are filled before its pair file is read, which the
// budgets do not need.
class AlphaBeta2AfterMovesTest : public testing::Test {
 protected:
  void SetUp() override {
    setTimerClockForTesting(&fakeClockTries);
    try {
      ProgressEval::setUp("/nonexistent/pair-file");
    } catch (const std::exception&) {}
  }
  void TearDown() override {
    setTimerClockForTesting(nullptr);
    ProgressEval::resetForTesting();
  }
};

TEST_F(AlphaBeta2AfterMovesTest, BudgetFromNodesThreatChainAndFirstPlyParent) {
  const int blackKingCapture = -409600;  // the classic evaluation's loss of BLACK's king
  {
    TreeAtPly at(4);
    at.node().qrecord.threatmate.setStatus(BLACK, THREATMATE);
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<BLACK>(at.node(), 4000, blackKingCapture), 600);
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<BLACK>(at.node(), 4000, blackKingCapture - 2), 2100);
    at.node().qrecord.threatmate.setStatus(WHITE, MAYBE_THREATMATE);
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<WHITE>(at.node(), 4000, -blackKingCapture), 600);
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<WHITE>(at.node(), 4000, -blackKingCapture + 2), 2100);
  }
  {
    // State 4 of the opponent; the records 2, 4 and 6 plies above hold 3 for it, 8 above not.
    TreeAtPly at(10);
    at.node().qrecord.threatmate.setStatus(WHITE, MAY_HAVE_CHECKMATE);
    for (const int back : {2, 4, 6}) at.above(back).qrecord.threatmate.setStatus(WHITE, CHECK_AFTER_THREATMATE);
    at.above(10).qrecord.threatmate.setStatus(WHITE, CHECK_AFTER_THREATMATE);
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<BLACK>(at.node(), 0, 0), 1060);
    at.above(4).qrecord.threatmate.setStatus(WHITE, NO_THREATMATE);
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<BLACK>(at.node(), 0, 0), 420);
    // With two records on the stack nothing lies two plies above.
    TreeAtPly shallow(1);
    shallow.node().qrecord.threatmate.setStatus(WHITE, MAY_HAVE_CHECKMATE);
    EXPECT_EQ(shallow.tree->checkmateAfterMovesBudget<BLACK>(shallow.node(), 0, 0), 100);
    EXPECT_EQ(shallow.tree->checkmateAfterMovesBudget<BLACK>(TreeAtPly(3).node(), 0, 0), 1);
  }
  {
    // At the first ply a parent in check (or threatened) lends its nodes and checkmate budget.
    TreeAtPly at(1);
    at.above(1).node_count = 5000;
    at.above(1).qrecord.checkmate_read = 700;
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<BLACK>(at.node(), 0, 0), 1);
    at.above(1).qrecord.in_check = 1;
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<BLACK>(at.node(), 0, 0), 3200);
  }
}

TEST_F(AlphaBeta2AfterMovesTest, TimeCapUnderAHardLimit) {
  struct Case {
    std::int64_t hardLimit;  // milliseconds from the start; NOT_SET for none
    std::int64_t elapsed;
    double rate;
    int expected;
  };
  constexpr std::int64_t NONE = SearchTimerCommon::NOT_SET;
  const Case cases[] = {
      {NONE, 0, 0.0, 2100},      {10000, 0, 0.0, 0},        {10000, 8000, 1000.0, 2000},
      {10000, 9990, 1000.0, 10}, {10000, 12000, 1000.0, 0}, {10000, 0, 1e12, 2100},
  };
  for (const Case& c : cases) {
    TreeAtPly at(4);
    at.node().qrecord.threatmate.setStatus(BLACK, THREATMATE);
    fakeNowTries = 1000;
    at.tree->common->startSearch();
    at.tree->common->setTimeLimits(NONE == c.hardLimit ? NONE : c.hardLimit / 2, c.hardLimit);
    at.tree->common->nodesPerSecond = c.rate;
    fakeNowTries = 1000 + c.elapsed;
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<BLACK>(at.node(), 4000, -500000), c.expected)
        << c.hardLimit << " " << c.elapsed << " " << c.rate;
    // A budget of 100 or less is never capped.
    EXPECT_EQ(at.tree->checkmateAfterMovesBudget<BLACK>(at.node(), 0, 0), 100);
  }
}

}  // namespace
}  // namespace zuk::search

// AlphaBeta3's staged move generator: which phase offers which moves, for both players.
#include "search/alpha_beta3_fixture.h"

#include "core/ptype_eval_table.h"
#include "move_generation/all_moves.h"
#include "support/mate_reference.h"

#include <algorithm>
#include <functional>
#include <set>

namespace zuk::search::alpha_beta3_test {
namespace {

struct Yield {
  int phase;
  Move move;
};
using Yields = std::vector<Yield>;

// The node: the position (BLACK to move in the fixture), reached by `last` (USI text on the
// position before it, made here) or by a pass.
struct NodeCase {
  std::string name;
  std::string sfen;
  std::string last;  // empty: the node was reached by a pass
  int limit;
  bool nullWindow;
  int nodeType;
  // Checks the yields; `usi` turns a BLACK move text of the node into the side's move.
  std::function<void(const Yields&, const std::function<Move(const std::string&)>& usi, const SimpleState& node)> check;
};

std::vector<Move> inPhase(const Yields& yields, int phase) {
  std::vector<Move> out;
  for (const Yield& y : yields)
    if (y.phase == phase) out.push_back(y.move);
  return out;
}

bool contains(const std::vector<Move>& moves, Move m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

class AlphaBeta3MovesTest : public AlphaBeta3Test {
 protected:
  // Every move the generator hands out at the node, with its phase, until the list's end, which
  // must then stay.
  Yields drain(const Side& side, const NodeCase& c, SimpleState& node) {
    SimpleState position = side.position(c.sfen);
    Move last = Move::makePass(alt(side.mover()));
    if (!c.last.empty()) {
      SimpleState before = test::stateFromSfen(c.sfen);
      before.changeTurn();
      last = move(c.last, before);
      if (side.turned) last = test::flipped(last);
      position.changeTurn();
      position.makeMove(last);
    }
    node = position;
    AlphaBeta3& s = searcherOn(position);
    s.setUpNodeForTesting(0, Move::makePass(side.mover()), c.limit + 100, side.value(-1), side.value(1), 0);
    const int bound = side.value(c.nullWindow ? 1 : -1);
    s.setUpNodeForTesting(1, last, c.limit, bound, side.value(1), c.nodeType);
    Yields yields;
    for (int i = 0; i < 1000; ++i) {
      const Move m = generateFor(s, side.mover());
      if (m == MOVE_INVALID) break;
      yields.push_back({s.node(1).phase, m});
    }
    EXPECT_EQ(generateFor(s, side.mover()), MOVE_INVALID);
    return yields;
  }
};

// What the mover's piece is worth against what it takes, larger first: the capture key.
int captureKey(const SimpleState& s, Move m) {
  NumEffectState state(s);
  const int taken = m.isCapture() ? PtypeEvalTable::value(m.capturePtype()) : 0;
  return taken - (state.hasEffectAt(alt(m.player()), m.to()) ? PtypeEvalTable::value(m.oldPtype()) : 0);
}

std::vector<Move> allMoves(const SimpleState& s) {
  move_generation::MoveVector list;
  move_generation::generateAllMoves(s.turn(), NumEffectState(s), list);
  return std::vector<Move>(list.begin(), list.end());
}

const NodeCase CASES[] = {
    {"InCheckTheEscapesAndNothingElse", "4k4/9/9/9/8r/9/9/9/3SKG3 b - 1", "1e5e", 500, false, 1,
     [](const Yields& yields, const auto&, const SimpleState& node) {
       std::vector<Move> escapes = test::referenceLegalMoves(node);
       std::vector<Move> phase1 = inPhase(yields, 1);
       EXPECT_EQ(phase1.size(), yields.size());
       std::sort(escapes.begin(), escapes.end());
       std::sort(phase1.begin(), phase1.end());
       EXPECT_EQ(phase1, escapes);
     }},
    {"InCheckWithoutEscapeTheLaterPhasesWithoutNullMove", "4k4/9/9/9/9/9/1s7/g8/K7R b - 1", "", 500, true, 1,
     [](const Yields& yields, const auto&, const SimpleState& node) {
       ASSERT_TRUE(test::isReferenceCheckmated(node));
       ASSERT_FALSE(yields.empty());
       for (const Yield& y : yields) {
         EXPECT_GE(y.phase, 3);
         EXPECT_FALSE(y.move.isPass());
       }
     }},
    {"NullMoveFirstOffThePrincipalLine", "4k4/9/9/9/9/9/9/9/4K3R b G 1", "", 500, true, 1,
     [](const Yields& yields, const auto&, const SimpleState&) {
       ASSERT_FALSE(yields.empty());
       EXPECT_TRUE(yields[0].move.isPass());
       EXPECT_EQ(yields[0].phase, 2);
       EXPECT_EQ(inPhase(yields, 2).size(), 1u);
     }},
    {"NullMoveFirstAtTypeMinusOne", "4k4/9/9/9/9/9/9/9/4K3R b G 1", "", 500, true, -1,
     [](const Yields& yields, const auto&, const SimpleState&) {
       ASSERT_FALSE(yields.empty());
       EXPECT_TRUE(yields[0].move.isPass());
     }},
    {"NoNullMoveOnThePrincipalLine", "4k4/9/9/9/9/9/9/9/4K3R b G 1", "", 500, true, 0,
     [](const Yields& yields, const auto&, const SimpleState&) {
       for (const Yield& y : yields) EXPECT_FALSE(y.move.isPass());
     }},
    {"OneRecaptureOnTheSquareOfTheLastMove", "4k4/9/9/2b6/9/9/3G1S3/9/4K4 b - 1", "7d5f", 500, true, 0,
     [](const Yields& yields, const auto& usi, const SimpleState&) {
       EXPECT_EQ(inPhase(yields, 3), std::vector<Move>{usi("4g5f")});
     }},
    {"NoRecaptureAfterAPass", "4k4/9/9/9/9/4b4/3G1S3/9/4K4 b - 1", "", 500, true, 0,
     [](const Yields& yields, const auto&, const SimpleState&) { EXPECT_TRUE(inPhase(yields, 3).empty()); }},
    {"WinningCapturesOfTheMostValuableKindOnly", "k8/9/9/4r4/4G4/7s1/7P1/9/8K b - 1", "", 500, true, 0,
     [](const Yields& yields, const auto& usi, const SimpleState&) {
       EXPECT_EQ(inPhase(yields, 4), std::vector<Move>{usi("5e5d")});
       EXPECT_TRUE(contains(inPhase(yields, 6), usi("2g2f")));
     }},
    {"KingCapturesComeInPhasesFourAndSevenOnly", "4k4/9/9/9/9/9/9/5l3/4K4 b - 1", "", 500, true, 0,
     [](const Yields& yields, const auto& usi, const SimpleState&) {
       EXPECT_TRUE(contains(inPhase(yields, 4), usi("5i4h")));
       for (const Move m : inPhase(yields, 6)) EXPECT_NE(m.ptype(), KING);
       EXPECT_TRUE(contains(inPhase(yields, 7), usi("5i4h")));
     }},
    // Pawn takes an undefended lance (key 512) before silver takes a defended gold (768 - 704);
    // the rook taking a defended pawn (128 - 1216) comes after every safe quiet move (0).
    {"CapturesByValueSortedByCaptureKey", "4k3l/9/8p/2p3l2/2g3P2/2S6/9/9/4K3R b - 1", "", 500, true, 0,
     [](const Yields& yields, const auto& usi, const SimpleState& node) {
       EXPECT_EQ(inPhase(yields, 4), std::vector<Move>{usi("7f7e")});
       EXPECT_EQ(inPhase(yields, 6), (std::vector<Move>{usi("3e3d"), usi("7f7e")}));
       const std::vector<Move> phase7 = inPhase(yields, 7);
       const auto rookTakes = std::find(phase7.begin(), phase7.end(), usi("1i1c+"));
       ASSERT_NE(rookTakes, phase7.end());
       for (auto it = rookTakes; it != phase7.end(); ++it) EXPECT_NE(captureKey(node, *it), 0) << text(*it);
     }},
    {"NullWindowAt300InGeneratorOrder", "4k3l/9/8p/2p3l2/2g3P2/2S6/9/9/4K3R b G 1", "", 300, true, 0,
     [](const Yields& yields, const auto&, const SimpleState& node) { EXPECT_EQ(inPhase(yields, 7), allMoves(node)); }},
    {"NullWindowAt301ByCaptureKey", "4k3l/9/8p/2p3l2/2g3P2/2S6/9/9/4K3R b G 1", "", 301, true, 0,
     [](const Yields& yields, const auto&, const SimpleState& node) {
       std::vector<Move> phase7 = inPhase(yields, 7);
       for (std::size_t i = 1; i < phase7.size(); ++i)
         EXPECT_GE(captureKey(node, phase7[i - 1]), captureKey(node, phase7[i])) << i;
       std::vector<Move> all = allMoves(node);
       EXPECT_NE(phase7, all);
       std::sort(phase7.begin(), phase7.end());
       std::sort(all.begin(), all.end());
       EXPECT_EQ(phase7, all);
     }},
    // Near the horizon of a quiet node off the principal line: the board moves alone, once each.
    {"NearTheHorizonTheBoardMovesAlone", "4k4/9/9/9/9/9/9/9/4K3R b G 1", "", 99, true, 1,
     [](const Yields& yields, const auto&, const SimpleState& node) {
       std::vector<Move> phase7 = inPhase(yields, 7);
       std::vector<Move> board;
       for (const Move m : allMoves(node))
         if (!m.isDrop()) board.push_back(m);
       std::sort(phase7.begin(), phase7.end());
       std::sort(board.begin(), board.end());
       EXPECT_EQ(phase7, board);
     }},
    // Rated: every drop and quiet move, no capture of a piece worth at least the mover.
    {"NullWindowAt800Rated", "4k3l/9/8p/2p3l2/2g3P2/2S6/9/9/4K3R b G 1", "", 800, true, 0,
     [](const Yields& yields, const auto& usi, const SimpleState& node) {
       const std::vector<Move> phase7 = inPhase(yields, 7);
       for (const Move m : phase7) {
         if (m.isCapture()) {
           EXPECT_LT(PtypeEvalTable::value(m.capturePtype()), PtypeEvalTable::value(m.oldPtype()));
         }
       }
       for (const Move m : allMoves(node)) {
         if (!m.isCapture()) {
           EXPECT_TRUE(contains(phase7, m)) << text(m);
         }
       }
       EXPECT_TRUE(contains(phase7, usi("1i1c+")));
       EXPECT_FALSE(contains(phase7, usi("3e3d")));
     }},
};

TEST_F(AlphaBeta3MovesTest, PhasesOfTheStagedGenerator) {
  for (const NodeCase& c : CASES) {
    for (const Side& side : BOTH_SIDES) {
      SCOPED_TRACE(c.name + " " + side.name());
      SimpleState node;
      const Yields yields = drain(side, c, node);
      for (std::size_t i = 1; i < yields.size(); ++i) EXPECT_LE(yields[i - 1].phase, yields[i].phase);
      const SimpleState blackNode = side.turned ? test::flipped(node) : node;
      const auto usi = [&](const std::string& t) {
        const Move m = move(t, blackNode);
        return side.turned ? test::flipped(m) : m;
      };
      c.check(yields, usi, node);
    }
  }
}

// The killer tables outlive a search, and a null move shifts the side to move against the ply:
// a stored move of the other side, possible for that side, is never offered as the mover's.
TEST_F(AlphaBeta3MovesTest, StoredMovesOfTheOtherSideAreNotOffered) {
  const NodeCase c{"", "9/4k4/9/9/9/9/9/9/4K4 b - 1", "5b5a", 500, false, 1, {}};
  const SimpleState otherToMove = test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 w - 1");
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    const auto other = [&](const std::string& t) {
      const Move m = move(t, otherToMove);
      return side.turned ? test::flipped(m) : m;
    };
    SimpleState before = test::stateFromSfen(c.sfen);
    before.changeTurn();
    const Move last = side.turned ? test::flipped(move(c.last, before)) : move(c.last, before);
    AlphaBeta3::shared().killers.setMove(1, other("5a4a"));
    AlphaBeta3::shared().killers.setMove(1, other("5a6a"));
    AlphaBeta3::shared().bigramKillers.setMove(last, other("5a4b"));
    SimpleState node;
    const Yields yields = drain(side, c, node);
    ASSERT_FALSE(yields.empty());
    for (const Yield& y : yields) EXPECT_EQ(y.move.player(), side.mover()) << text(y.move) << " phase " << y.phase;
  }
  AlphaBeta3::shared().resetForSearch();
}

}  // namespace
}  // namespace zuk::search::alpha_beta3_test

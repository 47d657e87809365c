#include "search/quiescence_search_fixture.h"

#include "search/quiescence_values.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using namespace quiescence_search_fixture;
using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;
using test::PlacedPiece;

// The adapters

class QuiescenceAdapter : public QuiescenceEvalFixture {};

TEST_F(QuiescenceAdapter, ClassicScale) {
  setUpEvaluations(test::classicPieceWeights(), 256);
  using Ops = QuiescenceEval<ProgressEval>;
  EXPECT_EQ(Ops::captureValue(newPtypeO(WHITE, PAWN)), 4096);
  EXPECT_EQ(Ops::captureValue(newPtypeO(BLACK, PAWN)), -4096);
  EXPECT_EQ(Ops::captureValue(newPtypeO(BLACK, KING)), -409600);
  EXPECT_EQ(Ops::seeScale(), 16);
}

// The learned gain is the swing of the capture times half the progress maximum with bit 0
// cleared: a promoted pawn worth 4 against a pawn worth 3 swings by -7, times 3 is -21, which
// goes down to -22.
TEST_F(QuiescenceAdapter, LearnedScale) {
  std::map<Ptype, int> weights = test::classicPieceWeights();
  weights[PAWN] = 3;
  weights[PPAWN] = 4;
  setUpEvaluations(weights, 6);
  using Ops = QuiescenceEval<OpenMidEndingEval>;
  EXPECT_EQ(Ops::captureValue(newPtypeO(BLACK, PPAWN)), -22);
  EXPECT_EQ(Ops::captureValue(newPtypeO(WHITE, PPAWN)), 20);  // +21 cleared to 20
  EXPECT_EQ(Ops::captureValue(newPtypeO(WHITE, PAWN)), 18);
  EXPECT_EQ(Ops::captureValue(newPtypeO(BLACK, KING)), -2 * 12800 * 3);
  EXPECT_EQ(Ops::seeScale(), 3);
  const NumEffectState start{SimpleState(state::HIRATE)};
  EXPECT_EQ(Ops::progress16(OpenMidEndingEval(start)), 0) << "the progress weights are all zero";
}

// A pass leaves the classic evaluation as it was, cache included; the learned one keeps the
// side to move and must be computed again.
TEST_F(QuiescenceAdapter, PassUpdates) {
  setUpEvaluations(test::classicPieceWeights(), 256);
  NumEffectState position{SimpleState(state::HIRATE)};
  const Move pass = Move::makePass(BLACK);
  position.changeTurn();

  ProgressEval classic(position);
  QuiescenceEval<ProgressEval>::value(classic);
  const ProgressEval classicBefore = classic;
  QuiescenceEval<ProgressEval>::update(classic, position, pass);
  EXPECT_TRUE(classic == classicBefore);

  OpenMidEndingEval learned{NumEffectState(SimpleState(state::HIRATE))};
  QuiescenceEval<OpenMidEndingEval>::value(learned);
  QuiescenceEval<OpenMidEndingEval>::update(learned, position, pass);
  EXPECT_EQ(learned.turn, WHITE);
  EXPECT_EQ(learned.cached_value, quiescence_values::NOT_COMPUTED);
}

// The king-block test

struct BlockCase {
  const char* name;
  std::vector<PlacedPiece> pieces;  // the tested piece first
  Position king;                    // WHITE's king square, or STAND for none
  bool expected;
};

TEST(QuiescenceKingBlock, BearsOnTheBlock) {
  const std::vector<BlockCase> cases = {
      {"one step into the block", {{BLACK, 5, 3, GOLD}}, Position(5, 1), true},
      {"a knight's jump into the block", {{BLACK, 6, 4, KNIGHT}}, Position(5, 1), true},
      {"a line over empty squares", {{BLACK, 5, 8, ROOK}}, Position(5, 1), true},
      {"a line blocked on the way", {{BLACK, 5, 8, ROOK}, {WHITE, 5, 5, PAWN}}, Position(5, 1), false},
      {"a line onto an occupied block square", {{BLACK, 5, 8, ROOK}, {WHITE, 5, 2, PAWN}}, Position(5, 1), true},
      {"a diagonal into the block", {{BLACK, 9, 6, BISHOP}}, Position(5, 1), true},
      {"nowhere near", {{BLACK, 8, 8, PAWN}}, Position(1, 1), false},
      {"no king", {{BLACK, 5, 3, GOLD}}, Position::STAND(), false},
  };
  for (const BlockCase& c : cases) {
    for (bool turned : {false, true}) {
      std::vector<PlacedPiece> pieces = c.pieces;
      pieces.push_back({BLACK, 9, 9, KING});
      if (!c.king.isPieceStand()) pieces.push_back({WHITE, c.king.x(), c.king.y(), KING});
      const SimpleState original = test::placePieces(pieces);
      const NumEffectState s(turned ? test::flipped(original) : original);
      const Position square =
          turned ? test::flipped(Position(c.pieces[0].x, c.pieces[0].y)) : Position(c.pieces[0].x, c.pieces[0].y);
      const Position king = s.kingSquareOf(turned ? BLACK : WHITE);
      EXPECT_EQ(bearsOnKingBlock(s, s.boardWord(square).ptypeO(), square, king), c.expected)
          << c.name << (turned ? " (turned)" : "");
    }
  }
}

// The take-back value
//
// Each case is a position with WHITE to move and WHITE's last move (or BLACK to move and "pass");
// BLACK's take-back value is compared, and on the position turned round WHITE's, with the
// figures negated. The searcher starts three plies above the position, where the stand value is
// the plain evaluation, unless the case says otherwise.

enum class Expect { WIN, MATED, VALUE };

struct TakeBackCase {
  const char* name;
  const char* before;
  const char* lastMove;
  Expect expect;
  // VALUE: the evaluation of the position after these BLACK moves, plus see x seeScale.
  std::vector<std::string> line = {};
  int see = 0;
  int nodes = 1;
  // beta = the stand value + this (BLACK's view); the full window's bound otherwise.
  std::optional<int> betaOverStand = std::nullopt;
};

template <class Eval>
void runTakeBack(const TakeBackCase& c, bool turned) {
  using Ops = QuiescenceEval<Eval>;
  const std::string context = std::string(c.name) + (turned ? " (WHITE)" : " (BLACK)");
  const SimpleState original = test::stateFromSfen(c.before);
  const bool pass = std::string(c.lastMove) == "pass";
  const std::vector<std::string> made = pass ? std::vector<std::string>{} : std::vector<std::string>{c.lastMove};
  const NumEffectState position = after(c.before, made, turned);
  Move lastMove = Move::makePass(alt(position.turn()));
  if (!pass) {
    lastMove = record::usi::strToMove(c.lastMove, original);
    if (turned) lastMove = test::flipped(lastMove);
  }
  const Player p = position.turn();
  const int sign = p == BLACK ? 1 : -1;

  SearchBench<Eval> bench(position, 3);
  const StateSnapshot snapshot(bench.state);
  Eval standEval(position);
  const int stand = Ops::value(standEval);
  int alpha = -sign * quiescence_values::WINDOW_BOUND;
  int beta = sign * quiescence_values::WINDOW_BOUND;
  if (c.betaOverStand) beta = stand + sign * *c.betaOverStand;

  const int value = p == BLACK ? bench.searcher.template takeBackValue<BLACK>(alpha, beta, bench.eval, lastMove)
                               : bench.searcher.template takeBackValue<WHITE>(alpha, beta, bench.eval, lastMove);
  int expected = 0;
  if (c.expect == Expect::WIN) expected = sign * WIN_VALUE_BLACK;
  if (c.expect == Expect::MATED) expected = -sign * CHECKMATE_VALUE_BLACK;
  if (c.expect == Expect::VALUE) {
    Eval reference(after(
        c.before,
        [&] {
          std::vector<std::string> all = made;
          all.insert(all.end(), c.line.begin(), c.line.end());
          return all;
        }(),
        turned));
    expected = Ops::value(reference) + sign * c.see * Ops::seeScale();
  }
  EXPECT_EQ(value, expected) << context;
  EXPECT_EQ(bench.searcher.nodeCount(), c.nodes) << context;
  snapshot.expectUnchanged(bench.state, context);
}

const std::vector<TakeBackCase>& takeBackCases() {
  static const std::vector<TakeBackCase> cases = {
      {"the opponent's king can be taken", "1k7/9/9/9/9/9/9/9/R3K4 w - 1", "8a9a", Expect::WIN},
      {"the king can be taken after a pass, in check", "k8/9/9/9/9/9/9/9/R3K3r b - 1", "pass", Expect::WIN},
      {"a pass gives the plain value", "4k4/9/9/9/4p4/4P4/9/9/4K4 b - 1", "pass", Expect::VALUE},
      {"a pass gives the plain value in check", "4k4/9/9/9/9/9/9/4r4/4K4 b - 1", "pass", Expect::VALUE},
      {"no take-back: the stand value", "4k4/9/9/4p4/9/9/9/9/4K4 w - 1", "5d5e", Expect::VALUE},
      // The pawn takes back the pawn: not near a king, so valued by its exchange gain.
      {"a take-back valued by its gain", "4k4/9/9/4p4/9/4P4/9/9/4K4 w - 1", "5d5e", Expect::VALUE, {}, 256},
      {"a stand value beyond beta returns first",
       "4k4/9/9/4p4/9/4P4/9/9/4K4 w - 1",
       "5d5e",
       Expect::VALUE,
       {},
       0,
       1,
       -1},
      {"a stand value equal to beta goes on", "4k4/9/9/4p4/9/4P4/9/9/4K4 w - 1", "5d5e", Expect::VALUE, {}, 256, 1, 0},
      // The gold comes before the bishop, whose promotion would gain more.
      {"the cheapest take-back decides", "8k/4p4/9/4G4/6B2/9/9/9/4K4 w - 1", "5b5c", Expect::VALUE, {}, 256},
      // Checked along the file, the king can step aside: the stand value, no capture to try.
      {"in check with a way out", "4k4/9/9/9/9/9/9/9/4K4 w r 1", "R*5b", Expect::VALUE},
      {"in check without a way out", "4k4/9/9/9/9/9/1g7/9/K8 w r 1", "R*1i", Expect::MATED},
      // Taking the silver towards the king bears on its block: made, and answered (a second
      // node) by the opponent, who has nothing to take back.
      {"a take-back next to the king is searched",
       "4k4/9/9/9/9/5s3/9/9/K3R4 w - 1",
       "4f5g",
       Expect::VALUE,
       {"5i5g"},
       0,
       2},
      // The rook moves away from the king; the block test reads the board before the move, with
      // the rook still in its own line, so the take-back is valued, not made.
      {"a rook moving away is not searched", "4k4/4p4/9/9/9/9/4Rs3/9/K8 w - 1", "4g5h", Expect::VALUE, {}, 1408},
  };
  return cases;
}

class QuiescenceTakeBack : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations(test::classicPieceWeights(), 256); }
};

TEST_F(QuiescenceTakeBack, CasesOnBothEvaluationsAndSides) {
  for (const TakeBackCase& c : takeBackCases()) {
    for (bool turned : {false, true}) {
      runTakeBack<ProgressEval>(c, turned);
      runTakeBack<OpenMidEndingEval>(c, turned);
    }
  }
}

}  // namespace
}  // namespace zuk::search

namespace zuk::search {
namespace {

// The stand value's threat correction
//
// BLACK's piece on `moved` has just moved (WHITE to move); on the position turned round WHITE's
// has. The learned pieces are cheap (pawn 3, gold 5, silver 7, progress maximum 2, so a
// capture's gain is twice the value) to show the rounding of odd halves.

struct ThreatCase {
  const char* name;
  const char* sfen;
  const char* moved;
  int pliesBelowStart;
  int classicDelta;
  int learnedBlack;
  int learnedWhite;
};

template <class Eval>
void runThreat(const ThreatCase& c, bool turned, int expectedDelta) {
  const std::string context = std::string(c.name) + (turned ? " (WHITE)" : " (BLACK)");
  const NumEffectState position = after(c.sfen, {}, turned);
  Position moved = record::usi::strToPosition(c.moved);
  if (turned) moved = test::flipped(moved);
  SearchBench<Eval> bench(position, c.pliesBelowStart);
  const StateSnapshot snapshot(bench.state);
  Eval reference(position);
  const int value = bench.searcher.valueWithLastMoveThreat(bench.eval, position.boardWord(moved));
  EXPECT_EQ(value, QuiescenceEval<Eval>::value(reference) + expectedDelta) << context;
  snapshot.expectUnchanged(bench.state, context);
}

class QuiescenceThreatCorrection : public QuiescenceEvalFixture {
 protected:
  void SetUp() override {
    std::map<Ptype, int> weights = test::classicPieceWeights();
    weights[PAWN] = 3;
    weights[GOLD] = 5;
    weights[SILVER] = 7;
    setUpEvaluations(weights, 2);
  }
};

TEST_F(QuiescenceThreatCorrection, FirstTwoThreatsNearTheStart) {
  const std::vector<ThreatCase> cases = {
      // 4096 / 2; learned 6 / 2 = 3, cleared to 2 (and -3 to -4)
      {"one undefended pawn", "8k/9/9/4p4/4S4/9/9/9/K8 w - 1", "5e", 0, 2048, 2, -4},
      {"only at the first two plies", "8k/9/9/4p4/4S4/9/9/9/K8 w - 1", "5e", 3, 0, 0, 0},
      {"the king alone adds nothing", "8k/8G/9/9/9/9/9/9/K8 w - 1", "1b", 0, 0, 0, 0},
      {"after the king the second counts in full", "6p1k/7G1/9/9/9/9/9/9/K8 w - 1", "2b", 0, 4096, 6, -6},
      // (24576 / 2 + 4096); learned (10 / 2 + 6) = 11 cleared to 10, -11 to -12
      {"the first by half and the second in full", "8k/9/9/4g4/4S4/3p5/9/9/K8 w - 1", "5e", 0, 16384, 10, -12},
      // (24576 - 4096) / 2; learned (10 - 6) / 2
      {"a defended target costs the mover", "8k/9/4s4/4g4/4P4/9/9/9/K8 w - 1", "5e", 0, 10240, 2, -2},
  };
  for (const ThreatCase& c : cases) {
    for (bool turned : {false, true}) {
      runThreat<ProgressEval>(c, turned, turned ? -c.classicDelta : c.classicDelta);
      runThreat<OpenMidEndingEval>(c, turned, turned ? c.learnedWhite : c.learnedBlack);
    }
  }
}

}  // namespace
}  // namespace zuk::search

namespace zuk::search {
namespace {

// The walk over given take-backs: the gold is pinned to its king, so taking the silver next to
// the king is made and answered by the capture of the king: a loss, passed over.
template <class Eval>
void runWalk(const std::vector<std::string>& list, bool expectGain, bool turned) {
  const char* sfen = "8k/4r4/9/9/9/p8/P4s3/4G4/4K4 b - 1";
  const std::string context = std::to_string(list.size()) + " moves" + (turned ? " (WHITE)" : " (BLACK)");
  const NumEffectState position = after(sfen, {}, turned);
  SearchBench<Eval> bench(position, 3);
  const StateSnapshot snapshot(bench.state);
  move_generation::MoveVector moves;
  for (const std::string& text : list) {
    const Move m = record::usi::strToMove(text, test::stateFromSfen(sfen));
    moves.push_back(turned ? test::flipped(m) : m);
  }
  const int stand = QuiescenceEval<Eval>::value(bench.eval);
  const int sign = turned ? -1 : 1;
  int result = stand;
  const int alpha = stand + sign;
  if (turned)
    bench.searcher.template examineTakeBacks<WHITE>(moves, result, alpha, -quiescence_values::WINDOW_BOUND, bench.eval);
  else
    bench.searcher.template examineTakeBacks<BLACK>(moves, result, alpha, quiescence_values::WINDOW_BOUND, bench.eval);
  const int gain = sign * 256 * QuiescenceEval<Eval>::seeScale();
  EXPECT_EQ(result, expectGain ? stand + gain : stand) << context;
  EXPECT_EQ(bench.searcher.nodeCount(), 1) << context << ": the king capture is one node";
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceTakeBack, LosingTakeBacksArePassedOver) {
  for (bool turned : {false, true}) {
    runWalk<ProgressEval>({"5h4g", "9g9f"}, true, turned);
    runWalk<OpenMidEndingEval>({"5h4g", "9g9f"}, true, turned);
    runWalk<ProgressEval>({"5h4g"}, false, turned);
    runWalk<OpenMidEndingEval>({"5h4g"}, false, turned);
  }
}

TEST_F(QuiescenceTakeBack, DepthFollowsThePathKey) {
  const NumEffectState position{SimpleState(state::HIRATE)};
  SearchBench<ProgressEval> bench(position);
  const QuiescenceSearch<ProgressEval>& q = bench.searcher;
  EXPECT_EQ(q.depthLimit(), 8);
  EXPECT_EQ(q.nodeCount(), 0);
  EXPECT_EQ(q.rootDepth(), bench.state.pathKey.depth());
  EXPECT_EQ(q.depth(), 0);
  bench.state.pushPath(record::usi::strToMove("7g7f", position));
  EXPECT_EQ(q.depth(), 1);
  EXPECT_EQ(q.remainingDepth(), 7);
  bench.searcher.setDepthLimit(4);
  EXPECT_EQ(q.remainingDepth(), 3);
  bench.state.popPath();
  EXPECT_EQ(q.depth(), 0);
}

}  // namespace
}  // namespace zuk::search

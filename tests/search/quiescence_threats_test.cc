#include "search/quiescence_search_fixture.h"

#include "search/quiescence_values.h"
#include "state/apply_move.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using namespace quiescence_search_fixture;
using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;

// The cut bounds

TEST(QuiescenceThreatThresholds, FirstAndSecondBound) {
  struct Case {
    int value, alpha, depth, first, second;
  } const cases[] = {
      {1000, 900, 0, 401, 900},                            // 6a - 5v + 1; v - (v - a)
      {1000, 900, 1, 401, 801},                            // v - 2 (v - a) + 1 below the start
      {100000000, -249999997, 0, -249999997, -249999997},  // the full window
      {-100000000, -249999997, 0, -249999997, -249999997},
      {100000000, -249999997, 1, -249999997, -249999997},  // held at -249999998, then a step
      {249999997, -249999997, 0, -249999997, -249999997},  // 6a - 5v needs 64 bits
  };
  for (const Case& c : cases) {
    const auto black = quiescence_values::threatThresholds<BLACK>(c.value, c.alpha, c.depth);
    EXPECT_EQ(black.first, c.first) << c.value << " " << c.alpha << " " << c.depth;
    EXPECT_EQ(black.second, c.second) << c.value << " " << c.alpha << " " << c.depth;
    const auto white = quiescence_values::threatThresholds<WHITE>(-c.value, -c.alpha, c.depth);
    EXPECT_EQ(white.first, -c.first) << c.value << " " << c.alpha << " " << c.depth << " (WHITE)";
    EXPECT_EQ(white.second, -c.second) << c.value << " " << c.alpha << " " << c.depth << " (WHITE)";
  }
}

// The static value with threats
//
// BLACK is to move in every fixture (WHITE in the fixture turned round) and values its position
// with the full window; the expected value is the evaluation plus a figure per evaluation, found
// by hand: a threat not made is worth its exchange gain times the scale (classic 16, learned
// 128), the best threat counts a sixth, the second in full at the start and half below it.

struct ThreatValueCase {
  const char* name;
  const char* sfen;
  int pliesBelowStart;
  int depthLimit;
  int classic;       // BLACK; WHITE the negation
  int learnedBlack;  // the learned figures round odd values down, so each side has its own
  int learnedWhite;
};

class QuiescenceThreats : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations(test::classicPieceWeights(), 256); }
};

template <class Eval>
void runThreatValue(const ThreatValueCase& c, bool turned, int delta) {
  const std::string context = std::string(c.name) + (turned ? " (WHITE)" : " (BLACK)");
  const NumEffectState position = after(c.sfen, {}, turned);
  SearchBench<Eval> bench(position, c.pliesBelowStart);
  bench.searcher.setDepthLimit(c.depthLimit);
  const StateSnapshot snapshot(bench.state);
  Eval reference(position);
  const int v = QuiescenceEval<Eval>::value(reference);
  ThreatRecord t1{0, MOVE_INVALID};
  ThreatRecord t2{0, MOVE_INVALID};
  const int value =
      turned
          ? bench.searcher.template staticValueWithThreats<WHITE>(bench.eval, quiescence_values::WINDOW_BOUND, t1, t2)
          : bench.searcher.template staticValueWithThreats<BLACK>(bench.eval, -quiescence_values::WINDOW_BOUND, t1, t2);
  EXPECT_EQ(value, v + delta) << context;
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceThreats, StaticValueWithThreats) {
  const std::vector<ThreatValueCase> cases = {
      // The pawn threatens the silver (1408): t1 = v - 22528, and the silver can step aside.
      {"an escapable threat counts a sixth", "8k/9/9/4p4/4S4/9/9/9/K8 b - 1", 1, 8, -3754, -30038, 30036},
      // Boxed in by its own pieces the silver is lost: t2 = t1, half of it below the start.
      {"a trapped piece counts half", "8k/9/9/3LpL3/4S4/3N1N3/9/9/K8 b - 1", 1, 8, -11264, -90112, 90112},
      // The pawn takes the rook promoting (2432 + 640): the full loss, not rounded.
      {"a trapped rook on the home ranks is lost", "8k/9/9/9/9/9/4p4/3PRP3/K3N4 b - 1", 1, 8, -49152, -393216, 393216},
      {"a trapped rook elsewhere counts half", "8k/9/9/4p4/3PRP3/4N4/9/9/K8 b - 1", 1, 8, -19456, -155648, 155648},
      // The gold (1536): followed up one ply below the start, not two plies below.
      {"a trapped gold one ply below", "8k/9/9/3LpL3/3PGP3/4N4/9/9/K8 b - 1", 1, 8, -12288, -98304, 98304},
      {"no follow-up for a gold two plies below", "8k/9/9/3LpL3/3PGP3/4N4/9/9/K8 b - 1", 2, 8, -4096, -32768, 32768},
      // A pawn (256) at the start: recorded twice, so the whole threat counts.
      {"a pawn at the start of a depth-4 search", "8k/9/9/4p4/4P4/9/9/9/K8 b - 1", 0, 4, -4096, -32768, 32768},
      {"no pawn one ply below in a depth-4 search", "8k/9/9/4p4/4P4/9/9/9/K8 b - 1", 1, 4, 0, 0, 0},
      {"pawns always in a depth-2 search", "8k/9/9/4p4/4P4/9/9/9/K8 b - 1", 1, 2, -2048, -16384, 16384},
      // The pawn promotes (640) where nothing of BLACK's can come to bear: recorded twice.
      {"an unopposed promotion", "8k/9/9/9/9/9/4p4/9/K8 b - 1", 0, 8, -10240, -81920, 81920},
      {"no promotion onto a square the defender holds", "8k/9/9/9/9/9/4p4/9/K2S1G3 b - 1", 0, 8, 0, 0, 0},
      {"no threat", "8k/9/9/9/9/9/9/9/K8 b - 1", 0, 8, 0, 0, 0},
  };
  for (const ThreatValueCase& c : cases) {
    for (bool turned : {false, true}) {
      runThreatValue<ProgressEval>(c, turned, turned ? -c.classic : c.classic);
      runThreatValue<OpenMidEndingEval>(c, turned, turned ? c.learnedWhite : c.learnedBlack);
    }
  }
}

// When alpha covers the static value nothing is looked at: the pairs stay as given. With no
// threat both pairs take the static value and keep their moves.
template <class Eval>
void runPairs(bool turned) {
  const std::string context = turned ? "WHITE" : "BLACK";
  const int sign = turned ? -1 : 1;
  const NumEffectState position = after("8k/9/9/4p4/4S4/9/9/9/K8 b - 1", {}, turned);
  SearchBench<Eval> bench(position, 1);
  const StateSnapshot snapshot(bench.state);
  const int v = QuiescenceEval<Eval>::value(bench.eval);
  ThreatRecord t1{0, MOVE_INVALID};
  ThreatRecord t2{0, MOVE_INVALID};
  const int covered = turned ? bench.searcher.template staticValueWithThreats<WHITE>(bench.eval, v, t1, t2)
                             : bench.searcher.template staticValueWithThreats<BLACK>(bench.eval, v, t1, t2);
  EXPECT_EQ(covered, v) << context;
  EXPECT_EQ(t1.value, 0) << context;
  EXPECT_EQ(t2.value, 0) << context;
  EXPECT_EQ(t1.move, MOVE_INVALID) << context;
  EXPECT_EQ(bench.searcher.nodeCount(), 0) << context;
  snapshot.expectUnchanged(bench.state, context);

  const NumEffectState quiet = after("8k/9/9/9/9/9/9/9/K8 b - 1", {}, turned);
  SearchBench<Eval> quietBench(quiet, 1);
  const int quietValue = QuiescenceEval<Eval>::value(quietBench.eval);
  const int value = turned ? quietBench.searcher.template staticValueWithThreats<WHITE>(
                                 quietBench.eval, -sign * quiescence_values::WINDOW_BOUND, t1, t2)
                           : quietBench.searcher.template staticValueWithThreats<BLACK>(
                                 quietBench.eval, -sign * quiescence_values::WINDOW_BOUND, t1, t2);
  EXPECT_EQ(value, quietValue & ~1) << context;
  EXPECT_EQ(t1.value, quietValue) << context;
  EXPECT_EQ(t2.value, quietValue) << context;
  EXPECT_EQ(t2.move, MOVE_INVALID) << context;
  EXPECT_EQ(quietBench.searcher.staticValueWithThreats(quietBench.eval), value)
      << context << ": the entry without a window";
}

TEST_F(QuiescenceThreats, PairsOnEarlyReturnAndWithoutThreats) {
  for (bool turned : {false, true}) {
    runPairs<ProgressEval>(turned);
    runPairs<OpenMidEndingEval>(turned);
  }
}

// Take-back after a move
//
// WHITE's dragon (or rook) has just run to 1a from 1c (on the position turned round, BLACK's);
// BLACK answers. The expected value is the better for BLACK of the take-back value (the
// evaluation after the run, since nothing takes back on 1a) and the evaluation after BLACK's
// occupying move plus the listed capture values.

struct AfterMoveCase {
  const char* name;
  const char* before;  // WHITE to move
  const char* occupy;  // BLACK's move onto the vacated square, or "" for none
  std::vector<PtypeO> added;
  bool betaBelowTakeBack = false;
};

template <class Eval>
void runAfterMove(const AfterMoveCase& c, bool turned) {
  using Ops = QuiescenceEval<Eval>;
  const std::string context = std::string(c.name) + (turned ? " (WHITE)" : " (BLACK)");
  const NumEffectState position = after(c.before, {"1c1a"}, turned);
  Move run = record::usi::strToMove("1c1a", test::stateFromSfen(c.before));
  if (turned) run = test::flipped(run);
  SearchBench<Eval> bench(position, 3);
  const StateSnapshot snapshot(bench.state);
  const int sign = turned ? -1 : 1;
  Eval takeBackReference(position);
  const int takeBack = Ops::value(takeBackReference);
  int expected = takeBack;
  if (std::string(c.occupy) != "" && !c.betaBelowTakeBack) {
    Eval occupied(after(c.before, {"1c1a", c.occupy}, turned));
    int u = Ops::value(occupied);
    for (PtypeO kind : c.added) u += Ops::captureValue(turned ? alt(kind) : kind);
    expected = turned ? std::min(takeBack, u) : std::max(takeBack, u);
  }
  const int alpha = -sign * quiescence_values::WINDOW_BOUND;
  const int beta = c.betaBelowTakeBack ? takeBack - sign : sign * quiescence_values::WINDOW_BOUND;
  const int value = turned ? bench.searcher.template takeBackAfterMove<WHITE>(alpha, beta, bench.eval, run)
                           : bench.searcher.template takeBackAfterMove<BLACK>(alpha, beta, bench.eval, run);
  EXPECT_EQ(value, expected) << context;
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceThreats, TakeBackAfterMove) {
  const PtypeO whiteDragon = newPtypeO(WHITE, PROOK);
  const PtypeO whiteRook = newPtypeO(WHITE, ROOK);
  const std::vector<AfterMoveCase> cases = {
      // The gold takes 1c: the dragon in the corner has nowhere safe to go, its whole value counts.
      {"a trapped dragon", "7k1/7s1/8+r/7G1/9/9/9/9/K8 w - 1", "2d1c", {whiteDragon}},
      {"beyond beta the take-back value returns", "7k1/7s1/8+r/7G1/9/9/9/9/K8 w - 1", "2d1c", {}, true},
      {"nothing can go to the vacated square", "7k1/7s1/8+r/9/9/9/9/9/K8 w - 1", "", {}},
      // The dragon escapes along the rank, but the gold uncovers BLACK's rook on file 2: the gain of
      // a dragon less that of a rook (BLACK's rook is worth minus WHITE's).
      {"a rook behind the occupying piece", "4k4/9/8+r/7G1/9/9/9/7R1/K8 w - 1", "2d1c", {whiteDragon, alt(whiteRook)}},
  };
  for (const AfterMoveCase& c : cases) {
    for (bool turned : {false, true}) {
      runAfterMove<ProgressEval>(c, turned);
      runAfterMove<OpenMidEndingEval>(c, turned);
    }
  }
}

}  // namespace
}  // namespace zuk::search

namespace zuk::search {
namespace {

// The pinned gold steps off its line: the callback only marks the move illegal; the copy is not
// updated and no escape is looked for.
template <class Eval>
void runIllegalCandidate(bool turned) {
  const char* sfen = "4r3k/9/9/9/9/9/9/4G4/4K4 b - 1";
  NumEffectState position = after(sfen, {}, turned);
  Move move = record::usi::strToMove("5h4g", test::stateFromSfen(sfen));
  if (turned) move = test::flipped(move);
  const Eval original(position);
  Eval copy = original;
  const Piece rook = position.boardWord(turned ? test::flipped(Position(5, 1)) : Position(5, 1));
  SafeEscapeCallback<Eval> callback{&position, &copy, rook, false, false, move};
  if (turned)
    state::makeUnmakeMove<WHITE>(position, move, callback);
  else
    state::makeUnmakeMove<BLACK>(position, move, callback);
  EXPECT_TRUE(callback.illegal);
  EXPECT_FALSE(callback.escapeFound);
  EXPECT_EQ(0, std::memcmp(&copy, &original, sizeof(Eval))) << "the copy was touched";
}

TEST_F(QuiescenceThreats, IllegalCandidateOnlySetsItsFlag) {
  for (bool turned : {false, true}) {
    runIllegalCandidate<ProgressEval>(turned);
    runIllegalCandidate<OpenMidEndingEval>(turned);
  }
}

// The threat evaluation's pass is not told to the learned evaluation: after WHITE's threat (the
// knight takes the silver, promoting) the copy still believes WHITE is to move, so the terms kept
// per side to move are read for WHITE. Here they differ by hand, and the threat's value is the
// one read for WHITE.
TEST_F(QuiescenceThreats, ThreatValuesReadTheTermsOfTheThreateningSide) {
  const char* sfen = "8k/9/9/9/4n4/9/5S3/9/4K4 b - 1";
  const eval::ml::MultiInt blackTerm(64, 64, 64);
  const eval::ml::MultiInt whiteTerm(-640, -640, -640);
  auto withTerms = [&](OpenMidEndingEval e, Player turn) {
    e.piece_stand_turn[playerToIndex(BLACK)] += blackTerm;
    e.piece_stand_turn[playerToIndex(WHITE)] += whiteTerm;
    e.turn = turn;
    e.cached_value = OpenMidEndingEval::INVALID_CACHE;
    return e.value();
  };
  SearchBench<OpenMidEndingEval> bench(after(sfen, {}, false));
  bench.eval.piece_stand_turn[playerToIndex(BLACK)] += blackTerm;
  bench.eval.piece_stand_turn[playerToIndex(WHITE)] += whiteTerm;
  const StateSnapshot snapshot(bench.state);

  const NumEffectState afterThreat = after("8k/9/9/9/4n4/9/5S3/9/4K4 w - 1", {"5e4g+"}, false);
  const int asRead = withTerms(OpenMidEndingEval(afterThreat), WHITE);
  const int forTheSideToMove = withTerms(OpenMidEndingEval(afterThreat), BLACK);
  ASSERT_NE(asRead & ~1, forTheSideToMove & ~1);
  ThreatRecord t1{0, MOVE_INVALID};
  ThreatRecord t2{0, MOVE_INVALID};
  // At the start the threat is recorded twice and counts in full.
  EXPECT_EQ(bench.searcher.staticValueWithThreats<BLACK>(bench.eval, -quiescence_values::WINDOW_BOUND, t1, t2),
            asRead & ~1);
  EXPECT_EQ(t1.value, asRead);
  snapshot.expectUnchanged(bench.state, "the knight's threat");
}

}  // namespace
}  // namespace zuk::search

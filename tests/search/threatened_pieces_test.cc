#include "search/threatened_pieces.h"

#include "core/ptype_eval_table.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/piece_pair_fixture.h"
#include "eval/progress_eval.h"
#include "support/flip.h"
#include "support/learned_piece_values.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

namespace zuk::search {
namespace {

using state::NumEffectState;
using test::PlacedPiece;

// A learned table whose pawn is worth far more than the classic scale says, and whose
// promoted pawn is odd so that the cleared bit 0 shows.
struct HeavyPawnValues {
  static int maxProgress() { return 7; }  // half of it, 3, scales every swing
  static int pieceValue(PtypeO p) {
    const Ptype t = getPtype(p);
    const int black = t == PAWN ? 5000 : t == PPAWN ? 301 : PtypeEvalTable::value(t);
    return getOwner(p) == BLACK ? black : -black;
  }
};

// The attacker stands on `attacker` among the pieces; the expected list by squares, in order.
struct ThreatCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  Position attacker;
  std::vector<Position> expected;
};

template <class Eval>
std::vector<Position> threatenedSquares(const NumEffectState& state, Position attacker) {
  PieceVector out;
  out.push_back(state.pieceWord(Piece::kingNumber(BLACK)));  // the caller's entries stay first
  listThreatenedPieces<Eval>(state, attacker, state.boardWord(attacker).ptypeO(), out);
  EXPECT_EQ(out[0].number(), Piece::kingNumber(BLACK));
  std::vector<Position> squares;
  for (std::size_t i = 1; i < out.size(); ++i) squares.push_back(out[i].square());
  return squares;
}

state::SimpleState place(const std::vector<PlacedPiece>& pieces) {
  state::SimpleState s;
  s.clear();
  for (const PlacedPiece& p : pieces) s.setPiece(p.owner, Position(p.x, p.y), p.type);
  s.recomputeHandsAndPawnFiles();
  return s;
}

template <class Eval>
void checkCases(const std::vector<ThreatCase>& cases) {
  for (const ThreatCase& c : cases) {
    const state::SimpleState position = place(c.pieces);
    EXPECT_EQ(threatenedSquares<Eval>(NumEffectState(position), c.attacker), c.expected) << c.name;
    std::vector<Position> mirrored;
    for (Position p : c.expected) mirrored.push_back(test::flipped(p));
    EXPECT_EQ(threatenedSquares<Eval>(NumEffectState(test::flipped(position)), test::flipped(c.attacker)), mirrored)
        << c.name << " (WHITE)";
  }
}

// Kings out of every line of the fixtures, on 1i and 9a.
std::vector<PlacedPiece> withKings(std::vector<PlacedPiece> pieces) {
  pieces.insert(pieces.begin(), {{BLACK, 1, 9, KING}, {WHITE, 9, 1, KING}});
  return pieces;
}

const std::vector<ThreatCase>& classicCases() {
  static const std::vector<ThreatCase> cases = {
      {"silver and an undefended pawn",
       withKings({{BLACK, 5, 5, SILVER}, {WHITE, 4, 4, PAWN}}),
       Position(5, 5),
       {Position(4, 4)}},
      {"silver and a pawn defended by a gold",
       withKings({{BLACK, 5, 5, SILVER}, {WHITE, 4, 4, PAWN}, {WHITE, 4, 3, GOLD}}),
       Position(5, 5),
       {}},
      // The dragon's net gain 2880 - 2432 does not beat the undefended gold's 1536.
      {"rook: undefended gold, then the defended dragon",
       withKings({{BLACK, 5, 5, ROOK}, {WHITE, 5, 3, GOLD}, {WHITE, 2, 5, PROOK}, {WHITE, 3, 4, SILVER}}),
       Position(5, 5),
       {Position(5, 3), Position(2, 5)}},
      // ... but it does beat an undefended pawn's 256.
      {"rook: the defended dragon before an undefended pawn",
       withKings({{BLACK, 5, 5, ROOK}, {WHITE, 5, 3, PAWN}, {WHITE, 2, 5, PROOK}, {WHITE, 3, 4, SILVER}}),
       Position(5, 5),
       {Position(2, 5), Position(5, 3)}},
      {"a line ends at the attacker's own piece",
       withKings({{BLACK, 5, 5, ROOK}, {BLACK, 5, 4, PAWN}, {WHITE, 5, 3, GOLD}, {WHITE, 7, 5, PAWN}}),
       Position(5, 5),
       {Position(7, 5)}},
      {"undefended pieces most valuable first",
       withKings({{BLACK, 5, 5, PBISHOP}, {WHITE, 7, 3, PAWN}, {WHITE, 5, 4, SILVER}, {WHITE, 2, 8, BISHOP}}),
       Position(5, 5),
       {Position(2, 8), Position(5, 4), Position(7, 3)}},
  };
  return cases;
}

// The classic evaluation's values exist once it is set up; the pair file plays no part here.
class ListThreatenedPiecesOnTheClassicEvaluation : public eval::test::PiecePairFixture {
 protected:
  void SetUp() override {
    eval::ProgressEval::resetForTesting();
    ASSERT_TRUE(eval::ProgressEval::setUp(zeroFile()));
  }
  void TearDown() override { eval::ProgressEval::resetForTesting(); }
};

TEST_F(ListThreatenedPiecesOnTheClassicEvaluation, ClassicValuesForBothPlayers) {
  checkCases<OtherEval>(classicCases());
  checkCases<eval::ProgressEval>(classicCases());
}

TEST(ListThreatenedPieces, TheValueSourceDecidesWhichDefendedPiecesCount) {
  // On the learned scale a defended pawn is worth more than the silver attacking it.
  checkCases<LearnedCaptureValues<HeavyPawnValues>>({
      {"defended pawn worth attacking",
       withKings({{BLACK, 5, 5, SILVER}, {WHITE, 4, 4, PAWN}, {WHITE, 4, 3, GOLD}}),
       Position(5, 5),
       {Position(4, 4)}},
  });
}

TEST_F(ListThreatenedPiecesOnTheClassicEvaluation, ValuesOfEachSource) {
  const PtypeO whiteDragon = newPtypeO(WHITE, PROOK);
  EXPECT_EQ(threatValue<OtherEval>(whiteDragon), 2880);
  EXPECT_EQ(threatValue<OtherEval>(newPtypeO(BLACK, PAWN)), 256);
  EXPECT_EQ(threatValue<eval::ProgressEval>(whiteDragon), 2880 * 16);
  EXPECT_EQ(threatValue<eval::ProgressEval>(newPtypeO(BLACK, GOLD)), 1536 * 16);
  // Sixteen times the classic value with the low six bits cleared, for every kind and owner.
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    const PtypeO p = static_cast<PtypeO>(v);
    EXPECT_EQ(threatValue<eval::ProgressEval>(p), std::abs((PtypeEvalTable::captureValue(p) * 16) & ~63)) << v;
  }
  // (5000 - (-301)) * 3 = 15903, bit 0 cleared; for BLACK's promoted pawn the swing is
  // negative, so clearing bit 0 moves it away from zero before the sign is dropped.
  EXPECT_EQ(threatValue<LearnedCaptureValues<HeavyPawnValues>>(newPtypeO(WHITE, PPAWN)), 15902);
  EXPECT_EQ(threatValue<LearnedCaptureValues<HeavyPawnValues>>(newPtypeO(BLACK, PPAWN)), 15904);
}

// The learned evaluation weighs threats by its own piece values on the progress scale.
class ListThreatenedPiecesOnTheLearnedEvaluation : public testing::Test {
 protected:
  void TearDown() override { test::clearLearnedPieceValues(); }
  test::TemporaryDirectory directory_;
};

TEST_F(ListThreatenedPiecesOnTheLearnedEvaluation, ValuesFollowTheLoadedPiecesAndProgressMaximum) {
  using Learned = eval::ml::OpenMidEndingEval;
  // The material kind of learned data with a maximum of 32: sixteen times the classic capture
  // value, for every kind and owner, kings included.
  test::setLearnedPieceValues(directory_, test::classicPieceWeights(), 32);
  for (int t = PPAWN; t <= PTYPE_MAX; ++t) {
    for (Player owner : {BLACK, WHITE}) {
      const PtypeO p = newPtypeO(owner, static_cast<Ptype>(t));
      EXPECT_EQ(threatValue<Learned>(p), std::abs(PtypeEvalTable::captureValue(p)) * 16) << p;
    }
  }

  struct Case {
    const char* name;
    std::map<Ptype, int> weights;
    int maxProgress;
    PtypeO piece;
    int expected;
  };
  const std::vector<Case> cases = {
      // (5000 + 301) x 3 = 15903: an odd maximum is halved downwards, bit 0 is cleared, and for
      // BLACK's piece the negative swing moves away from zero before the sign is dropped.
      {"WHITE's promoted pawn", {{PAWN, 5000}, {PPAWN, 301}}, 7, newPtypeO(WHITE, PPAWN), 15902},
      {"BLACK's promoted pawn", {{PAWN, 5000}, {PPAWN, 301}}, 7, newPtypeO(BLACK, PPAWN), 15904},
      // 32768 x 65536 is 2^31, which wraps to the most negative integer; it reads as the largest.
      {"a wrapped swing", {{PAWN, 16384}}, 131072, newPtypeO(WHITE, PAWN), INT_MAX},
      {"a swing wrapped past zero", {{PAWN, 16384}}, 262144, newPtypeO(WHITE, PAWN), 0},
  };
  for (const Case& c : cases) {
    test::setLearnedPieceValues(directory_, c.weights, c.maxProgress);
    EXPECT_EQ(threatValue<Learned>(c.piece), c.expected) << c.name;
  }
}

TEST_F(ListThreatenedPiecesOnTheLearnedEvaluation, ListsFollowTheLearnedValues) {
  using Learned = eval::ml::OpenMidEndingEval;
  test::setLearnedPieceValues(directory_, test::classicPieceWeights(), 32);
  checkCases<Learned>(classicCases());
  // A pawn worth more than a silver: the silver's attack on a defended pawn counts.
  std::map<Ptype, int> heavyPawn = test::classicPieceWeights();
  heavyPawn[PAWN] = 5000;
  test::setLearnedPieceValues(directory_, heavyPawn, 32);
  checkCases<Learned>({
      {"defended pawn worth attacking",
       withKings({{BLACK, 5, 5, SILVER}, {WHITE, 4, 4, PAWN}, {WHITE, 4, 3, GOLD}}),
       Position(5, 5),
       {Position(4, 4)}},
      // Now the defended pawn's gain, less the rook's value, beats the undefended gold.
      {"rook: the defended pawn before the undefended gold",
       withKings({{BLACK, 5, 5, ROOK}, {WHITE, 5, 3, GOLD}, {WHITE, 2, 5, PAWN}, {WHITE, 2, 4, GOLD}}),
       Position(5, 5),
       {Position(2, 5), Position(5, 3)}},
  });
}

}  // namespace
}  // namespace zuk::search

/*
 * Tests the piece-pair evaluation term in three forms: the table-backed Term, the raw-table
 * RawTerm and PiecePairMaterialTerm, which adds material. Every incremental route to the value
 * after a move must land on the value built afresh from the resulting position. Those routes are
 * diffWithMove before the move, diffAfterMove after it, the by-square placement, move and capture
 * diffs, and update. Term::setUp loads a fixture pair file at the start of each test, before any
 * term is built. Fixed positions check material, per-piece values and promotion, and seeded random
 * games drive the per-move consistency checks.
 */
#include "eval/piece_pair_term.h"

#include "eval/piece_pair_tables.h"
#include "move_generation/all_moves.h"
#include "piece_pair_fixture.h"
#include "state/apply_move.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zuk::eval::test {
namespace {

using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;

using PiecePairTermTest = PiecePairFixture;
using Term = PiecePairTerm<PiecePairTable>;
using RawTerm = PiecePairTerm<PiecePairRawTable>;

// Builds the effect-tracking state from an SFEN string through the test parser.
NumEffectState positionOf(const std::string& sfen) { return NumEffectState(zuk::test::stateFromSfen(sfen)); }

// With a pair file of zeros the material term is the material balance.
TEST_F(PiecePairTermTest, MaterialWithTheZeroFile) {
  // With every pair entry zero, only the material part can contribute.
  ASSERT_TRUE(Term::setUp(zeroFile()));
  EXPECT_EQ(PiecePairMaterialTerm(NumEffectState()).value(), 0);
  struct Case {
    const char* hand;
    int value;
  };
  // Kings only on the board; one piece in a hand.
  const Case cases[] = {{"B", 1152}, {"b", -1152}, {"R", 1344}, {"r", -1344}, {"G", 768}, {"P", 128}, {"-", 0}};
  for (const Case& c : cases) {
    const NumEffectState s = positionOf(std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + c.hand + " 1");
    EXPECT_EQ(PiecePairMaterialTerm(s).value(), c.value) << c.hand;
  }
  // A BLACK pawn takes WHITE's bishop: -1024 leaves the board, 1152 enters BLACK's hand.
  NumEffectState s = positionOf("4k4/9/9/4b4/4P4/9/9/9/4K4 b - 1");
  // The arguments are from (5,5), to (5,4), the pawn that moves, the captured bishop, no
  // promotion, BLACK. The 2176 is 1024 for WHITE's bishop leaving the board plus 1152 for it
  // entering BLACK's hand.
  const Move capture(Position(5, 5), Position(5, 4), PAWN, BISHOP, false, BLACK);
  const PiecePairMaterialTerm before(s);
  // diffWithMove reads the position before the move, so it must be taken before makeMove.
  EXPECT_EQ(PiecePairMaterialTerm::diffWithMove(s, capture), 2176);
  s.makeMove(capture);
  // update is applied to a copy of the pre-move term, using the post-move state, and must match a
  // rebuild.
  PiecePairMaterialTerm after = before;
  after.update(s, capture);
  EXPECT_EQ(after.value() - before.value(), 2176);
  EXPECT_EQ(after, PiecePairMaterialTerm(s));
}

// Only the kings on the board: each king gets its diagonal entry and half of the kings' pair;
// pieces in hand get nothing from the table and their hand value in the material form.
TEST_F(PiecePairTermTest, PieceValuesOfAKingsOnlyBoard) {
  ASSERT_TRUE(Term::setUp(symmetricRandomFile(7)));
  // Pieces not listed go to a hand; the checks below expect them in BLACK's.
  const NumEffectState s(zuk::test::placePiecesRestInHand({{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}}, BLACK));
  const int bk = piecePairIndex(Position(5, 9), newPtypeO(BLACK, KING));
  const int wk = piecePairIndex(Position(5, 1), newPtypeO(WHITE, KING));
  int values[Piece::SIZE];
  // The kings come out as piece numbers 30 and 31, and numbers below 30, all in hand, get nothing
  // from the table.
  Term::pieceValues(s, values);
  // The pair entry between the two kings is split evenly, with integer halving, so each king keeps
  // its diagonal entry plus half.
  EXPECT_EQ(values[30], PiecePairTable::value(bk, bk) + PiecePairTable::value(bk, wk) / 2);
  EXPECT_EQ(values[31], PiecePairTable::value(wk, wk) + PiecePairTable::value(wk, bk) / 2);
  for (int n = 0; n < 30; ++n) EXPECT_EQ(values[n], 0) << n;
  // The material form also gives in-hand pieces their hand value: 1152 for the bishop at number
  // 36, 128 for the pawn at number 0.
  PiecePairMaterialTerm::pieceValues(s, values);
  EXPECT_EQ(values[30], PiecePairTable::value(bk, bk) + PiecePairTable::value(bk, wk) / 2);
  EXPECT_EQ(values[36], 1152);  // a bishop in BLACK's hand
  EXPECT_EQ(values[0], 128);
}

// A BLACK silver promoting on (3,3): its description moves from kind 29 to kind 21, and the
// term follows with the promoted kind.
TEST_F(PiecePairTermTest, PromotionChangesTheKind) {
  ASSERT_TRUE(Term::setUp(symmetricRandomFile(8)));
  NumEffectState s = positionOf("4k4/9/9/6S2/9/9/9/9/4K4 b - 1");
  const Move promotion(Position(3, 4), Position(3, 3), PSILVER, PTYPE_EMPTY, true, BLACK);
  // The index uses the pre-move kind on the from-square and the promoted kind on the to-square;
  // dividing by 82 gives the kind numbers named above.
  const int o = piecePairIndex(Position(3, 4), promotion.oldPtypeO());
  const int n = piecePairIndex(Position(3, 3), promotion.ptypeO());
  EXPECT_EQ(o / 82, 29);
  EXPECT_EQ(n / 82, 21);
  const Term before(s);
  s.makeMove(promotion);
  // diffAfterMove is given the state after the move.
  EXPECT_EQ(before.value() + Term::diffAfterMove(s, promotion), Term(s).value());
}

// value + diffAfterMove(after) = full value after = value + diffWithMove(before), for the raw,
// the 16-bit and the material term, and the before-move forms by squares agree.
void expectMoveConsistent(NumEffectState& s, Move m) {
  // All three terms and all before-move diffs are taken here, on the position before m, because
  // these forms read that position.
  const RawTerm raw(s);
  const Term term(s);
  const PiecePairMaterialTerm material(s);
  const int rawWith = RawTerm::diffWithMove(s, m);
  const int termWith = Term::diffWithMove(s, m);
  const int materialWith = PiecePairMaterialTerm::diffWithMove(s, m);
  int bySquares = 0;
  int materialBySquares = 0;
  // The by-square form is chosen by move kind: a drop places a new piece on the destination, a
  // quiet move shifts one piece, and a capture also removes the captured piece.
  if (m.isDrop()) {
    bySquares = Term::placementValue(s, m.to(), m.ptypeO());
    materialBySquares = PiecePairMaterialTerm::dropValue(s, m.to(), m.ptypeO());
  } else if (!m.isCapture()) {
    // For a quiet move, the test expects Term::moveDiff to serve the material form as well.
    bySquares = materialBySquares = Term::moveDiff(s, m.from(), m.to(), m.promoteMask());
  } else {
    bySquares = Term::captureDiff(s, m.from(), m.to(), m.capturePtypeO(), m.promoteMask());
    materialBySquares = PiecePairMaterialTerm::captureDiff(s, m.from(), m.to(), m.capturePtypeO(), m.promoteMask());
  }
  // The callback sees s after m, and the loop over legal moves relies on s being back in its
  // original state once this returns.
  state::makeUnmakeMove(s, m, [&](Position) {
    const int rawFull = RawTerm(s).value();
    const int termFull = Term(s).value();
    const int materialFull = PiecePairMaterialTerm(s).value();
    EXPECT_EQ(raw.value() + RawTerm::diffAfterMove(s, m), rawFull) << m;
    EXPECT_EQ(raw.value() + rawWith, rawFull) << m;
    EXPECT_EQ(term.value() + Term::diffAfterMove(s, m), termFull) << m;
    EXPECT_EQ(term.value() + termWith, termFull) << m;
    EXPECT_EQ(term.value() + bySquares, termFull) << m;
    EXPECT_EQ(material.value() + PiecePairMaterialTerm::diffAfterMove(s, m), materialFull) << m;
    EXPECT_EQ(material.value() + materialWith, materialFull) << m;
    EXPECT_EQ(material.value() + materialBySquares, materialFull) << m;
  });
}

// Runs the full per-move check for every legal move of s.
void expectEveryLegalMoveConsistentPiecePairTerm(NumEffectState& s) {
  move_generation::MoveVector legal;
  move_generation::generateAllLegalMoves(s, legal);
  for (const Move m : legal) expectMoveConsistent(s, m);
}

TEST_F(PiecePairTermTest, IncrementalFormsMatchFullValuesWithSymmetricData) {
  ASSERT_TRUE(Term::setUp(symmetricRandomFile(34)));
  // Covers the start position, a middlegame with bishops in hand, and a near-empty board whose
  // hands hold most pieces, so drops dominate.
  for (const char* sfen : {"startpos", "ln1g3nl/1r1sk1g2/p1pp1p1pp/4p4/1p5P1/2P1P4/PPSP1PP1P/2G2S1R1/LN2KG1NL b Bb 1",
                           "4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1"}) {
    SCOPED_TRACE(sfen);
    NumEffectState s = positionOf(sfen);
    expectEveryLegalMoveConsistentPiecePairTerm(s);
  }
  // A fixed seed keeps any failing game reproducible.
  std::mt19937 rng(340);
  for (int game = 0; game < 3; ++game) {
    NumEffectState s;
    PiecePairMaterialTerm material(s);
    RawTerm raw(s);
    for (int ply = 0; ply < 120; ++ply) {
      move_generation::MoveVector legal;
      move_generation::generateAllLegalMoves(s, legal);
      if (legal.empty()) break;
      // The full per-move check runs only at plies 10, 30, 50 and so on, to bound the cost.
      if (ply % 20 == 10) expectEveryLegalMoveConsistentPiecePairTerm(s);
      const Move m = legal[rng() % legal.size()];
      s.makeMove(m);
      // The running terms follow each move and are compared with a rebuild; ASSERT stops the game
      // at the first mismatch.
      material.update(s, m);
      raw.update(s, m);
      ASSERT_EQ(material, PiecePairMaterialTerm(s)) << "game " << game << " ply " << ply << " " << m;
      ASSERT_EQ(raw, RawTerm(s)) << "game " << game << " ply " << ply << " " << m;
    }
  }
}

}  // namespace
}  // namespace zuk::eval::test

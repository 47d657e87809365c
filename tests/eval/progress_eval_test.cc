#include "eval/progress_eval.h"

#include "eval/piece_pair_fixture.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ios>
#include <random>
#include <string>

namespace zuk::eval {
namespace {

using state::NumEffectState;
using state::SimpleState;

NumEffectState positionOfProgressEval(const std::string& sfen, bool flip = false) {
  const SimpleState plain = zuk::test::stateFromSfen(sfen);
  return NumEffectState(flip ? zuk::test::flipped(plain) : plain);
}

// The record after `move` brought up to date from a copy, against one built afresh there.
struct ProgressEvalAfterMove {
  ProgressEval updated;
  ProgressEval fresh;
};

ProgressEvalAfterMove playOneProgressEval(NumEffectState& s, const ProgressEval& before, Move move) {
  ProgressEvalAfterMove result{before, ProgressEval()};
  state::makeUnmakeMove(s, move, [&](Position) {
    result.updated.update(s, move);
    result.fresh = ProgressEval(s);
  });
  return result;
}

Move legalMove(const NumEffectState& s, const std::string& usi) {
  const Move m = record::usi::strToMove(usi, s);
  EXPECT_TRUE(s.isMovePossibleQuiet(m)) << usi;
  return m;
}

TEST(ProgressEvalRecordTest, HandDirectionCountsByKind) {
  struct Case {
    const char* hand;
    int counts[8];  // UL, U, UR, L, R, DL, D, DR
  };
  const Case cases[] = {
      {"GS", {2, 2, 2, 1, 1, 1, 1, 1}}, {"R", {0, 1, 0, 1, 1, 0, 1, 0}},    {"B", {1, 0, 1, 0, 0, 1, 0, 1}},
      {"2L", {0, 2, 0, 0, 0, 0, 0, 0}}, {"3P2N", {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const SimpleState s = zuk::test::stateFromSfen(std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + c.hand + " 1");
    int counts[8];
    countHandDirections(NumEffectState(s), BLACK, counts);
    int whiteCounts[8];
    countHandDirections(NumEffectState(zuk::test::flipped(s)), WHITE, whiteCounts);
    for (int d = 0; d < 8; ++d) {
      EXPECT_EQ(counts[d], c.counts[d]) << c.hand << " d=" << d;
      EXPECT_EQ(whiteCounts[d], c.counts[d]) << c.hand << " d=" << d;
    }
  }
}

TEST(ProgressEvalTest, InitialCounts) {
  const ProgressEval e{NumEffectState()};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(e.pawnCount[i], 9);
    EXPECT_EQ(e.goldCount[i], 2);
    EXPECT_EQ(e.pawnsInHand[i], 0);
    EXPECT_EQ(e.lancesInHand[i], 0);
    EXPECT_EQ(e.knightsInHand[i], 0);
    for (int d = 0; d < 8; ++d) EXPECT_EQ(e.handDirectionCount[i][d], 0);
  }
  EXPECT_EQ(e.blackMajorCount, 2);
  EXPECT_EQ(ProgressEval::majorsBonus(e.blackMajorCount, NumEffectState()), 0);
  EXPECT_EQ(e.pieceCountValue(), 0);
  EXPECT_EQ(e.cachedValue, ProgressEval::NOT_COMPUTED);
}

// Each case for BLACK and, turned round, for WHITE: the counting members after one move.
TEST(ProgressEvalTest, CountsFollowDropsAndCaptures) {
  struct Case {
    const char* sfen;
    const char* move;
    int handDirections[8];  // the mover's, after the move
    int majorChange;        // blackMajorCount after - before, for BLACK moving
    int pawnsInHand[2];     // mover's, opponent's after the move
    int pawnCount[2];
  };
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b GS 1", "G*5e", {1, 1, 1, 0, 0, 1, 0, 1}, 0, {0, 0}, {0, 0}},
      {"4k4/9/9/9/4+r4/4R4/9/9/4K4 b - 1", "5f5e", {0, 1, 0, 1, 1, 0, 1, 0}, 1, {0, 0}, {0, 0}},
      {"4k4/9/9/9/4+p4/4G4/9/9/4K4 b - 1", "5f5e", {0, 0, 0, 0, 0, 0, 0, 0}, 0, {1, 0}, {1, 0}},
      {"4k4/9/9/9/4p4/4G4/9/9/4K4 b p 1", "5f5e", {0, 0, 0, 0, 0, 0, 0, 0}, 0, {1, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    for (const bool flip : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.sfen << " " << c.move << " flipped " << flip);
      NumEffectState s = positionOfProgressEval(c.sfen, flip);
      const ProgressEval before(s);
      Move m = legalMove(positionOfProgressEval(c.sfen), c.move);
      if (flip) m = zuk::test::flipped(m);
      const ProgressEvalAfterMove after = playOneProgressEval(s, before, m);
      const int mover = flip ? 1 : 0;
      for (int d = 0; d < 8; ++d) EXPECT_EQ(after.updated.handDirectionCount[mover][d], c.handDirections[d]) << d;
      EXPECT_EQ(after.updated.blackMajorCount - before.blackMajorCount, flip ? -c.majorChange : c.majorChange);
      EXPECT_EQ(after.updated.pawnsInHand[mover], c.pawnsInHand[0]);
      EXPECT_EQ(after.updated.pawnsInHand[1 - mover], c.pawnsInHand[1]);
      EXPECT_EQ(after.updated.pawnCount[mover], c.pawnCount[0]);
      EXPECT_EQ(after.updated.pawnCount[1 - mover], c.pawnCount[1]);
      EXPECT_EQ(after.updated, after.fresh);
    }
  }
}

TEST(ProgressEvalTest, PassChangesNothing) {
  NumEffectState s =
      positionOfProgressEval("ln1g3nl/1r1sk1g2/p1pp1p1pp/4p4/1p5P1/2P1P4/PPSP1PP1P/2G2S1R1/LN2KG1NL b Bb 1");
  for (const bool computed : {false, true}) {
    ProgressEval e(s);
    if (computed) e.value();
    const ProgressEvalAfterMove after = playOneProgressEval(s, e, Move::makePass(BLACK));
    EXPECT_EQ(after.updated, e);
    EXPECT_EQ(after.updated.cachedValue, computed ? e.value() : ProgressEval::NOT_COMPUTED);
  }
}

// Kings alone with pieces in hand: the pressure on each king is the weight of its opponent's
// hand (pawn 1, lance 4, knight, silver and gold 8, bishop and rook 12), so progress16 is the sum
// of both hands' weights / 8. WHITE's hand supplies most of the weight, without knights, lances
// or a third gold, so that only the part under test moves.
TEST(ProgressEvalTest, PieceCountParts) {
  struct Case {
    const char* sfen;
    int p;
    int pawn, lance, knight, gold;
  };
  const Case cases[] = {
      {"4k4/9/ppp6/9/9/9/9/9/4K4 b 3P2r2b4s 1", 10, -80, 0, 0, 0},
      {"4k4/9/pp7/9/9/9/9/4P4/4K4 b - 1", 0, -64, 0, 0, 0},
      {"4k4/9/pp7/9/9/9/9/4P4/4K4 b 2r2b4s 1", 10, -64, 0, 0, 0},
      {"4k4/9/9/9/9/9/9/9/4K4 b 10P2Gp2r2b4s2g 1", 15, -1020, 0, 0, 0},
      {"4k4/9/9/9/9/9/9/9/4K4 b 3L2G2r2b4s2g 1", 15, 0, -560, 0, 0},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2L2r2b 1", 7, 0, -112, 0, 0},
      {"4k4/9/9/9/9/9/9/9/4K4 b 3N2r2b4s 1", 13, 0, 0, -624, 0},
      // Three golds and BLACK's attack progress 3 (its hand weighs 24).
      {"4k4/9/9/9/9/9/9/9/4K4 b 3G 1", 3, 0, 0, 0, 2304},
  };
  for (const Case& c : cases) {
    for (const bool flip : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.sfen << " flipped " << flip);
      const ProgressEval e(positionOfProgressEval(c.sfen, flip));
      ASSERT_EQ(e.progress16(), c.p);
      const int sign = flip ? -1 : 1;
      EXPECT_EQ(e.pawnPart(), sign * c.pawn);
      EXPECT_EQ(e.lancePart(), sign * c.lance);
      EXPECT_EQ(e.knightPart(), sign * c.knight);
      EXPECT_EQ(e.goldPart(), sign * c.gold);
      EXPECT_EQ(e.pieceCountValue(), sign * (c.pawn + c.lance + c.knight + c.gold));
    }
  }
}

TEST(ProgressEvalTest, MajorsBonusByCountAndKingRank) {
  struct Case {
    int blackMajorCount;
    const char* sfen;
    int bonus;
  };
  const Case cases[] = {
      {4, "4k4/9/9/9/9/9/9/9/4K4 b - 1", 4096},  {4, "4k4/9/9/9/9/4K4/9/9/9 b - 1", 4096},
      {4, "4k4/9/9/9/4K4/9/9/9/9 b - 1", 0},     {3, "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0},
      {0, "4k4/9/9/9/9/9/9/9/4K4 b - 1", -4096}, {0, "9/9/9/4k4/9/9/9/9/4K4 b - 1", -4096},
      {0, "9/9/9/9/4k4/9/9/9/4K4 b - 1", 0},     {1, "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressEval::majorsBonus(c.blackMajorCount, positionOfProgressEval(c.sfen)), c.bonus) << c.sfen;
    // Turned round, WHITE holding the majors BLACK does not hold.
    EXPECT_EQ(ProgressEval::majorsBonus(4 - c.blackMajorCount, positionOfProgressEval(c.sfen, true)), -c.bonus)
        << c.sfen;
  }
}

TEST(ProgressEvalTest, ValueFormula) {
  // D = 2 - 0 + 2 x 3 - 2 x 1 = 6; 1600 x D / 16 = 600; 100 - 50 + 16 x 1000 + 20 + 4 x (3000 - 1000
  // + 600) = 26470, cleared to 26432; the negated inputs give -26470, cleared to -26496.
  EXPECT_EQ(ProgressEval::progressBonus(1, 3, 2, 0), 9600);
  EXPECT_EQ(ProgressEval::composeValue(1000, 3000, 4, 1, 3, 2, 0, 100, -50, 20), 26432);
  EXPECT_EQ(ProgressEval::composeValue(-1000, -3000, 4, 3, 1, 0, 2, -100, 50, -20), -26496);
  EXPECT_EQ(ProgressEval::defenseStep(63), 0);
  EXPECT_EQ(ProgressEval::defenseStep(72), 1);
  EXPECT_EQ(ProgressEval::defenseStep(500), 15);
}

class ProgressEvalSetUpTest : public test::PiecePairFixture {
 protected:
  void SetUp() override { ProgressEval::resetForTesting(); }
  void TearDown() override { ProgressEval::resetForTesting(); }
};

TEST_F(ProgressEvalSetUpTest, CaptureValuesAndScale) {
  EXPECT_EQ(ProgressEval::seeScale(), 0);
  EXPECT_EQ(ProgressEval::captureValue(newPtypeO(BLACK, PAWN)), 0);
  EXPECT_FALSE(ProgressEval::initialized());
  ASSERT_TRUE(ProgressEval::setUp(zeroFile()));
  EXPECT_TRUE(ProgressEval::initialized());
  EXPECT_EQ(ProgressEval::seeScale(), 16);
  struct Case {
    Ptype t;
    int value;
  };
  for (const Case c : {Case{PAWN, -4096}, Case{PPAWN, -14336}, Case{ROOK, -38912}, Case{PROOK, -46080},
                       Case{KING, -409600}, Case{PTYPE_EMPTY, 0}, Case{PTYPE_EDGE, 0}}) {
    EXPECT_EQ(ProgressEval::captureValue(newPtypeO(BLACK, c.t)), c.value) << c.t;
    EXPECT_EQ(ProgressEval::captureValue(newPtypeO(WHITE, c.t)), -c.value) << c.t;
  }
}

TEST_F(ProgressEvalSetUpTest, CaptureValuesStayWhenThePairSetUpFails) {
  const std::string missing = directory_.file("missing.pair");
  EXPECT_THROW(ProgressEval::setUp(missing), std::ios_base::failure);
  EXPECT_FALSE(ProgressEval::initialized());
  EXPECT_EQ(ProgressEval::captureValue(newPtypeO(BLACK, PAWN)), -4096);
  EXPECT_EQ(ProgressEval::seeScale(), 16);
  ProgressEval::resetForTesting();
  ASSERT_TRUE(ProgressEval::setUp(zeroFile()));
  ProgressEval::resetForTesting();
  ASSERT_TRUE(PiecePairTerm<PiecePairTable>::setUp(zeroFile()));
  EXPECT_EQ(ProgressEval::seeScale(), 0);
}

// Every member and the value after every move (and some passes) of seeded random games, brought
// up to date from a copy inside the move's callback, against a construction there.
TEST_F(ProgressEvalSetUpTest, UpdateEqualsConstructionAlongRandomGames) {
  for (const bool randomPairs : {false, true}) {
    ProgressEval::resetForTesting();
    ASSERT_TRUE(ProgressEval::setUp(randomPairs ? symmetricRandomFile(36) : zeroFile()));
    std::mt19937 rng(randomPairs ? 3601 : 3600);
    for (int game = 0; game < 4; ++game) {
      NumEffectState s;
      ProgressEval e(s);
      for (int ply = 0; ply < 150; ++ply) {
        move_generation::MoveVector legal;
        move_generation::generateAllLegalMoves(s, legal);
        if (legal.empty()) break;
        const bool inCheck = s.hasEffectAt(alt(s.turn()), s.kingSquareOf(s.turn()));
        const Move m = (!inCheck && rng() % 16 == 0) ? Move::makePass(s.turn()) : legal[rng() % legal.size()];
        if (ply % 3 == 0) e.value();
        const ProgressEvalAfterMove after = playOneProgressEval(s, e, m);
        ProgressEval updated = after.updated;
        ProgressEval fresh = after.fresh;
        if (!m.isPass()) {
          ASSERT_EQ(updated.cachedValue, ProgressEval::NOT_COMPUTED);
        }
        ASSERT_EQ(updated.value(), fresh.value()) << "game " << game << " ply " << ply << " " << m;
        updated.invalidateCache();
        fresh.invalidateCache();
        ASSERT_EQ(updated, fresh) << "game " << game << " ply " << ply << " " << m;
        ASSERT_EQ(fresh.value() % 64, 0);
        ASSERT_EQ(fresh.openingValue() % 2, 0);
        s.makeMove(m);
        e.update(s, m);
      }
    }
  }
}

// Problem positions lack a king: building and updating must still agree, with no term reading
// a missing king's square.
TEST_F(ProgressEvalSetUpTest, PositionsWithoutAKing) {
  ASSERT_TRUE(ProgressEval::setUp(symmetricRandomFile(364)));
  std::mt19937 rng(3602);
  for (int round = 0; round < 60; ++round) {
    zuk::test::RandomPositionOptions options;
    options.blackKing = round % 3 != 0;
    options.whiteKing = round % 3 == 0 || round % 2 == 0;
    NumEffectState s(zuk::test::randomPosition(rng, options));
    if (s.hasEffectAt(s.turn(), s.kingSquareOf(alt(s.turn())))) continue;  // the mover could take the king
    ProgressEval e(s);
    ASSERT_EQ(e.value() % 64, 0);
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(s, legal);
    for (std::size_t i = 0; i < legal.size() && i < 8; ++i) {
      const Move m = legal[rng() % legal.size()];
      if (m.isCapture() && m.capturePtype() == KING) continue;
      ProgressEvalAfterMove after = playOneProgressEval(s, e, m);
      ASSERT_EQ(after.updated.value(), after.fresh.value()) << "round " << round << " " << m;
      after.updated.invalidateCache();
      after.fresh.invalidateCache();
      ASSERT_EQ(after.updated, after.fresh) << "round " << round << " " << m;
    }
  }
}

// At progress16 0 the endgame component and the progress bonus drop out.
TEST_F(ProgressEvalSetUpTest, ValueAtProgressZeroIsTheOpeningComponentAndTheAdditiveTerms) {
  ASSERT_TRUE(ProgressEval::setUp(symmetricRandomFile(360)));
  for (const char* sfen : {"startpos", "lnsgkgsnl/1r5b1/pppp1pppp/9/9/9/PPPP1PPPP/1B5R1/LNSGKGSNL b Pp 1",
                           "4k4/9/pp7/9/9/9/9/4P4/4K4 b - 1"}) {
    for (const bool flip : {false, true}) {
      SCOPED_TRACE(testing::Message() << sfen << " flipped " << flip);
      ProgressEval e(positionOfProgressEval(sfen, flip));
      ASSERT_EQ(e.progress16(), 0);
      const int expected =
          (e.featureValue + e.kingSafetyValue + 16 * (e.pairTerm.value() & ~1) + e.pieceCountValue()) & ~63;
      EXPECT_EQ(e.value(), expected);
      EXPECT_EQ(e.cachedValue, expected);
      e.invalidateCache();
      EXPECT_EQ(e.cachedValue, ProgressEval::NOT_COMPUTED);
    }
  }
}

// The estimate before a move, from the terms built afresh after it: the pair and king-relative
// terms of the position after the move, and for a quiet move the pressures of the position before
// it (a quiet move brings nothing into a hand); the other members are those before the move.
int estimateFromTheTermsAfter(const ProgressEval& before, const NumEffectState& after, Move m) {
  const int blackAttack = std::min(before.progressRecord.progress(1) / 8, 15);
  const int whiteAttack = std::min(before.progressRecord.progress(0) / 8, 15);
  return ProgressEval::composeValue(PiecePairMaterialTerm(after).value() & ~1, KingRelativeTerm(after).total(),
                                    before.progress16(), whiteAttack, blackAttack, before.blackDefenseStep(),
                                    before.whiteDefenseStep(), before.featureValue, before.kingSafetyValue,
                                    before.pieceCountValue());
}

TEST_F(ProgressEvalSetUpTest, ExpectedValueOfAMove) {
  ASSERT_TRUE(ProgressEval::setUp(symmetricRandomFile(361)));
  // BLACK's rook swings to file 4 beside WHITE's king, whose area it now attacks: the value after
  // the move counts that pressure, the estimate does not.
  const char* sfen = "3gk4/9/9/9/9/9/9/1R7/4K4 b 2G2S2b 1";
  for (const bool flip : {false, true}) {
    SCOPED_TRACE(testing::Message() << "flipped " << flip);
    NumEffectState s = positionOfProgressEval(sfen, flip);
    ProgressEval e(s);
    ASSERT_GT(e.progress16(), 0);
    EXPECT_EQ(e.expect(s, Move::makePass(s.turn())), e.value());
    const Move m = flip ? zuk::test::flipped(legalMove(positionOfProgressEval(sfen), "8h4h")) : legalMove(s, "8h4h");
    const int expected = e.expect(s, m);
    int valueAfter = 0;
    int reference = 0;
    state::makeUnmakeMove(s, m, [&](Position) {
      ProgressEval copy = e;
      copy.update(s, m);
      valueAfter = copy.value();
      reference = estimateFromTheTermsAfter(e, s, m);
    });
    EXPECT_NE(expected, valueAfter);
    EXPECT_EQ(expected, reference);
  }
}

TEST_F(ProgressEvalSetUpTest, PairTermExpectationOfEveryLegalMove) {
  ASSERT_TRUE(ProgressEval::setUp(symmetricRandomFile(362)));
  for (const char* sfen : {"startpos", "ln1g3nl/1r1sk1g2/p1pp1p1pp/4p4/1p5P1/2P1P4/PPSP1PP1P/2G2S1R1/LN2KG1NL b Bb 1",
                           "4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1"}) {
    NumEffectState s = positionOfProgressEval(sfen);
    const PiecePairMaterialTerm term(s);
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(s, legal);
    for (const Move m : legal) {
      const int expected = term.expect(s, m);
      state::makeUnmakeMove(
          s, m, [&](Position) { EXPECT_EQ(expected, PiecePairMaterialTerm(s).value() & ~1) << sfen << " " << m; });
    }
  }
}

TEST_F(ProgressEvalSetUpTest, BreakdownFillsTheCache) {
  ASSERT_TRUE(ProgressEval::setUp(symmetricRandomFile(363)));
  const NumEffectState s =
      positionOfProgressEval("ln1g3nl/1r1sk1g2/p1pp1p1pp/4p4/1p5P1/2P1P4/PPSP1PP1P/2G2S1R1/LN2KG1NL b Bb 1");
  ProgressEval e(s);
  const ProgressEval untouched = e;
  const ProgressEvalBreakdown b = e.breakdown(s);
  EXPECT_NE(e.cachedValue, ProgressEval::NOT_COMPUTED);
  EXPECT_EQ(b.value, e.cachedValue);
  ProgressEval other = untouched;
  EXPECT_EQ(b.value, other.value());
  EXPECT_EQ(b.featureValue, e.featureValue);
  EXPECT_EQ(b.kingSafetyValue, b.scaledKingAreaValue + b.pinnedPiecePenalty);
  EXPECT_EQ(b.featureValue, b.mobilityValue + b.rooksInEnemyCamp + b.knightCheckThreat + b.rookFileAttack +
                                b.enteringKing + b.majorsBonus + b.blockedSilverPenalty + b.blockedGoldPenalty);
  EXPECT_EQ(b.pieceCountValue, b.pawnPart + b.lancePart + b.knightPart + b.goldPart);
}

// With a zero pair file and a position at progress16 0, each piece's value is its pair share
// times 16 plus the piece-count value: here -64, BLACK having fewer pawns and none in hand.
TEST_F(ProgressEvalSetUpTest, PieceValuesCarryTheSamePieceCountValue) {
  ASSERT_TRUE(ProgressEval::setUp(zeroFile()));
  const SimpleState s = zuk::test::stateFromSfen("4k4/9/pp7/9/9/9/9/4P4/4K4 b - 1");
  const NumEffectState ns(s);
  ASSERT_EQ(ProgressEval(ns).progress16(), 0);
  int values[Piece::SIZE];
  ProgressEval::pieceValues(s, values);
  int pair[Piece::SIZE];
  PiecePairMaterialTerm::pieceValues(ns, pair);
  for (int n = 0; n < Piece::SIZE; ++n) EXPECT_EQ(values[n], (16 * (pair[n] & ~1) - 64) & ~63) << n;
}

}  // namespace
}  // namespace zuk::eval

// Pairs of pieces in a camp whose king is at home: the symmetric table, which pieces count, and
// the update after every kind of move.
#include "eval/ml/king_piece_pair.h"

#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::positionOf;

constexpr int BLACK_INDEX = 0;
constexpr int WHITE_INDEX = 1;

class KingPiecePairTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    weights_ = std::make_unique<Weights>(KingPiecePair::DIMENSION);
    test::fillRandom(*weights_, 171);
    KingPiecePair::setUp(*weights_);
  }
  static void TearDownTestSuite() {
    KingPiecePair::setUp(Weights(KingPiecePair::DIMENSION));
    weights_.reset();
  }
  // Weight of the pair a < b of a king block, as the file gives it.
  static int weight(int block, int a, int b) {
    return (*weights_)[block * KingPiecePair::BLOCK_SIZE + a * KingPiecePair::PIECE_INDEXES + b];
  }
  static int blackValue(const std::string& sfen) { return KingPiecePair::evalFor<BLACK>(positionOf(sfen)); }

  static std::unique_ptr<Weights> weights_;
};

std::unique_ptr<Weights> KingPiecePairTest::weights_;

TEST_F(KingPiecePairTest, TheSetUpTakesTheUpperTriangleAndMakesTheTableSymmetric) {
  int mismatches = 0;
  for (int block = 0; block < 15; ++block)
    for (int a = 0; a < KingPiecePair::PIECE_INDEXES; ++a)
      for (int b = a + 1; b < KingPiecePair::PIECE_INDEXES; ++b)
        mismatches += KingPiecePair::entry(block, a, b) != weight(block, a, b) ||
                      KingPiecePair::entry(block, b, a) != weight(block, a, b);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(KingPiecePairTest, OnePairByTheKingsBlockAndBothPiecesInCampCoordinates) {
  // BLACK's king on 8h: camp file 2, rank 2, block 6. A gold on 7h (camp 3, 2) has index
  // (9 + 2) x 7 + 0 = 77, a pawn on 7g (camp 3, 3) index (18 + 2) x 7 + 1 = 141.
  const std::string sfen = "4k4/9/9/9/9/9/2P6/1KG6/9 b - 1";
  const int expected = weight(6, 77, 141);
  EXPECT_EQ(blackValue(sfen), expected);
  // The mirror image folds the king's file back.
  EXPECT_EQ(blackValue(test::mirroredSfen(sfen)), expected);
  // The same camp for WHITE, stored negated; WHITE's lone king gives nothing.
  const NumEffectState flipped(test::flipped(positionOf(sfen)));
  EXPECT_EQ(KingPiecePair::evalFor<WHITE>(flipped), -expected);
  EXPECT_EQ(KingPiecePair::evalFor<WHITE>(positionOf(sfen)), 0);
}

TEST_F(KingPiecePairTest, OnlyUnpromotedPiecesInTheOwnFiveRanksCountAndOnlyWithTheKingAtHome) {
  struct Case {
    const char* with;
    const char* without;
  };
  // The piece that the first position adds to the second never counts.
  const Case cases[] = {
      {"4k4/9/9/9/9/9/2P+P5/1KG6/9 b - 1", "4k4/9/9/9/9/9/2P6/1KG6/9 b - 1"},
      {"4k4/9/9/9/9/9/2P6/1KG+S5/9 b - 1", "4k4/9/9/9/9/9/2P6/1KG6/9 b - 1"},
      {"4k4/9/9/3S5/9/9/2P6/1KG6/9 b - 1", "4k4/9/9/9/9/9/2P6/1KG6/9 b - 1"},
      {"4k4/9/9/9/9/9/2P2g3/1KG6/9 b - 1", "4k4/9/9/9/9/9/2P6/1KG6/9 b - 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blackValue(c.with), blackValue(c.without)) << c.with;
    const NumEffectState flippedWith(test::flipped(positionOf(c.with)));
    const NumEffectState flippedWithout(test::flipped(positionOf(c.without)));
    EXPECT_EQ(KingPiecePair::evalFor<WHITE>(flippedWith), KingPiecePair::evalFor<WHITE>(flippedWithout)) << c.with;
  }
  // A piece on the fifth rank counts; a king on its fourth rank takes nothing.
  EXPECT_NE(blackValue("4k4/9/9/9/3S5/9/2P6/1KG6/9 b - 1"), blackValue("4k4/9/9/9/9/9/2P6/1KG6/9 b - 1"));
  EXPECT_EQ(blackValue("4k4/9/9/9/9/1K7/2P6/2G6/9 b - 1"), 0);
  EXPECT_NE(blackValue("4k4/9/9/9/9/9/1KP6/2G6/9 b - 1"), 0);
}

TEST_F(KingPiecePairTest, MirrorImagesWithKingsOffTheCentreFileGiveEqualEntries) {
  const char* const sfens[] = {
      "lnsg1gsnl/1r1k3b1/ppppppppp/9/9/9/PPPPPPPPP/1B1K3R1/LNSG1GSNL b - 1",
      "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN1K1G1NL b BPb 1",
  };
  for (const char* sfen : sfens) {
    const NumEffectState state = positionOf(sfen);
    const NumEffectState mirror = positionOf(test::mirroredSfen(sfen));
    EXPECT_NE(KingPiecePair::evalFor<BLACK>(state), 0) << sfen;
    EXPECT_EQ(KingPiecePair::evalFor<BLACK>(mirror), KingPiecePair::evalFor<BLACK>(state)) << sfen;
    EXPECT_EQ(KingPiecePair::evalFor<WHITE>(mirror), KingPiecePair::evalFor<WHITE>(state)) << sfen;
  }
}

// The entries after one move, updated from those before it.
struct Entries {
  int before[PLAYER_SIZE];
  int after[PLAYER_SIZE];
  int fresh[PLAYER_SIZE];
};

Entries entriesAround(const std::string& sfen, const std::string& usi) {
  NumEffectState state = positionOf(sfen);
  const Move move = record::usi::strToMove(usi, state);
  Entries e{{KingPiecePair::evalFor<BLACK>(state), KingPiecePair::evalFor<WHITE>(state)}, {}, {}};
  state::makeUnmakeMove(state, move, [&](Position) {
    e.after[BLACK_INDEX] = e.before[BLACK_INDEX];
    e.after[WHITE_INDEX] = e.before[WHITE_INDEX];
    if (move.player() == BLACK)
      KingPiecePair::evalWithUpdate<BLACK>(state, move, e.after);
    else
      KingPiecePair::evalWithUpdate<WHITE>(state, move, e.after);
    e.fresh[BLACK_INDEX] = KingPiecePair::evalFor<BLACK>(state);
    e.fresh[WHITE_INDEX] = KingPiecePair::evalFor<WHITE>(state);
  });
  return e;
}

TEST_F(KingPiecePairTest, UpdatesOfTheMoversCampAndOfTheCapturedPiecesCamp) {
  enum class Expect { Changes, Keeps, Zero };
  struct Case {
    const char* sfen;
    const char* move;
    Expect mover;
    Expect opponent;
  };
  const Case cases[] = {
      // The king comes home: recomputed from nothing.
      {"4k4/9/9/9/9/1K7/2P6/2G6/9 b - 1", "8f8g", Expect::Changes, Expect::Keeps},
      // The king leaves home.
      {"4k4/9/9/9/9/9/1KP6/2G6/9 b - 1", "8g8f", Expect::Zero, Expect::Keeps},
      // A silver leaves the five ranks, a bishop leaves them promoting, a knight is dropped
      // into them.
      {"4k4/9/9/9/3S5/9/2P6/1KG6/9 b - 1", "6e6d", Expect::Changes, Expect::Keeps},
      {"4k4/9/9/9/4B4/9/2P6/1KG6/9 b - 1", "5e2b+", Expect::Changes, Expect::Keeps},
      {"4k4/9/9/9/9/9/2P6/1KG6/9 b N 1", "N*7f", Expect::Changes, Expect::Keeps},
      // Capturing an unpromoted WHITE piece in WHITE's camp, WHITE's king at home.
      {"4k4/3gs4/4G4/9/9/9/2P6/1KG6/9 b - 1", "5c6b", Expect::Keeps, Expect::Changes},
      // The same with a promoted piece captured: WHITE's entry stays.
      {"4k4/3g+s4/4G4/9/9/9/2P6/1KG6/9 b - 1", "5c5b", Expect::Keeps, Expect::Keeps},
      // Outside WHITE's five ranks: nothing of WHITE's camp goes.
      {"4k4/3gs4/9/9/9/2g6/2P6/1KG6/9 b - 1", "7g7f", Expect::Changes, Expect::Keeps},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      Entries e;
      if (!flip) {
        e = entriesAround(c.sfen, c.move);
      } else {
        // The same case for the other colour: board turned round, owners exchanged.
        const state::SimpleState flipped = test::flipped(test::positionOf(c.sfen));
        NumEffectState state(flipped);
        const Move move = test::flipped(record::usi::strToMove(c.move, test::positionOf(c.sfen)));
        e = Entries{{KingPiecePair::evalFor<BLACK>(state), KingPiecePair::evalFor<WHITE>(state)}, {}, {}};
        state::makeUnmakeMove(state, move, [&](Position) {
          e.after[BLACK_INDEX] = e.before[BLACK_INDEX];
          e.after[WHITE_INDEX] = e.before[WHITE_INDEX];
          KingPiecePair::evalWithUpdate<WHITE>(state, move, e.after);
          e.fresh[BLACK_INDEX] = KingPiecePair::evalFor<BLACK>(state);
          e.fresh[WHITE_INDEX] = KingPiecePair::evalFor<WHITE>(state);
        });
      }
      const int mover = flip ? WHITE_INDEX : BLACK_INDEX;
      const int opponent = 1 - mover;
      const std::string label = std::string(c.sfen) + " " + c.move + (flip ? " flipped" : "");
      EXPECT_EQ(e.after[BLACK_INDEX], e.fresh[BLACK_INDEX]) << label;
      EXPECT_EQ(e.after[WHITE_INDEX], e.fresh[WHITE_INDEX]) << label;
      auto check = [&](Expect expect, int i) {
        if (expect == Expect::Changes) {
          EXPECT_NE(e.after[i], e.before[i]) << label << " entry " << i;
        }
        if (expect == Expect::Keeps) {
          EXPECT_EQ(e.after[i], e.before[i]) << label << " entry " << i;
        }
        if (expect == Expect::Zero) {
          EXPECT_EQ(e.after[i], 0) << label << " entry " << i;
        }
      };
      check(c.mover, mover);
      check(c.opponent, opponent);
    }
}

TEST_F(KingPiecePairTest, TheUpdateEqualsAFreshValueForEveryLegalMove) {
  test::forEveryLegalMove(
      test::harnessStarts(), 171, 2, 40, [&](const NumEffectState& before, const NumEffectState& after, Move move) {
        int entries[PLAYER_SIZE] = {KingPiecePair::evalFor<BLACK>(before), KingPiecePair::evalFor<WHITE>(before)};
        if (move.player() == BLACK)
          KingPiecePair::evalWithUpdate<BLACK>(after, move, entries);
        else
          KingPiecePair::evalWithUpdate<WHITE>(after, move, entries);
        ASSERT_EQ(entries[BLACK_INDEX], KingPiecePair::evalFor<BLACK>(after)) << move;
        ASSERT_EQ(entries[WHITE_INDEX], KingPiecePair::evalFor<WHITE>(after)) << move;
      });
}

}  // namespace
}  // namespace zuk::eval::ml

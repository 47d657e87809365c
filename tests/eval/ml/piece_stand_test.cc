// The terms of the pieces in hand: by ordinal, by count and presence, by side to move and king
// rank, and by combination with the check flags; their set-ups and their updates.
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/piece_stand_combination.h"
#include "eval/ml/piece_stand_turn_y.h"
#include "eval/ml/piece_stand_value.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::positionOf;

// Per-player arrays are read at index 0 for BLACK.
constexpr int PIECE_STAND_BLACK_INDEX = 0;

// A position with exactly the hands the text gives (pieces left out are not in play).
NumEffectState exact(const std::string& sfen) { return NumEffectState(test::stateFromSfen(sfen)); }

// Random weights in every hand table, as the loader hands them over; zeros again afterwards.
class HandTermsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install(true); }
  static void TearDownTestSuite() { install(false); }

  static void install(bool random) {
    // Each table takes the next seed, so no two tables share a random fill and the order of the
    // calls fixes which seed each gets.
    std::uint32_t seed = 40;
    auto weights = [&](int dimension) {
      auto w = std::make_unique<Weights>(dimension);
      if (random) test::fillRandom(*w, seed++);
      return w;
    };
    // These two tables are set up one stage at a time, one lane per pass; the others take a single
    // stage-major block of three times their dimension.
    for (int stage = 0; stage < 3; ++stage) {
      PieceStandValue::setUp(*weights(PieceStandValue::DIMENSION), stage);
      NonPawnStandCount::setUp(*weights(NonPawnStandCount::DIMENSION), stage);
    }
    // Kept in the fixture so the tests can compare entries with the raw weights.
    presence_ = weights(3 * PieceStandPresence::DIMENSION);
    PieceStandPresence::setUp(*presence_);
    PieceStandTurn::setUp(*weights(3 * PieceStandTurn::DIMENSION));
    PieceStandY::setUp(*weights(3 * PieceStandY::DIMENSION));
    combination_ = weights(3 * PieceStandCombination::DIMENSION);
    PieceStandCombination::setUp(*combination_);
    PieceStandCombination::setUpCheckPossible(*weights(3 * PieceStandCombination::DIMENSION));
  }
  // Lane 0 of a stage-major weight.
  static int presenceWeight(int i) { return (*presence_)[i]; }
  static int combinationWeight(int i) { return (*combination_)[i]; }

  static std::unique_ptr<Weights> presence_;
  static std::unique_ptr<Weights> combination_;
};

std::unique_ptr<Weights> HandTermsTest::presence_;
std::unique_ptr<Weights> HandTermsTest::combination_;

// The entries a set-up with one weight 1 (a probe) makes a hand read, found probe by probe.
std::set<int> ordinalsRead(const NumEffectState& state) {
  std::set<int> read;
  // One probe per index: a lone weight of 1 at stage 0 makes lane 0 nonzero only if the hand reads
  // that index.
  for (int probe = 0; probe < PieceStandValue::DIMENSION; ++probe) {
    Weights weights(PieceStandValue::DIMENSION);
    weights.setValue(probe, 1);
    PieceStandValue::setUp(weights, 0);
    if (PieceStandValue::eval(state)[0] != 0) read.insert(probe);
  }
  // Stage 0 is reset to zeros so that later tests start from a cleared table.
  PieceStandValue::setUp(Weights(PieceStandValue::DIMENSION), 0);
  return read;
}

std::set<int> range(int first, int last) {
  std::set<int> s;
  for (int i = first; i <= last; ++i) s.insert(i);
  return s;
}

TEST(PieceStandValueTest, EachPieceInHandReadsItsKindsFirstNumberPlusItsOrdinal) {
  // Each extra piece of a kind reads the next index: 18 pawns read 0 to 17 and three golds read
  // 26, 27 and 28.
  EXPECT_EQ(ordinalsRead(exact("4k4/9/9/9/9/9/9/9/4K4 b 18P 1")), range(0, 17));
  EXPECT_EQ(ordinalsRead(exact("4k4/9/9/9/9/9/9/9/4K4 b 3G 1")), range(26, 28));
  // One each of five kinds reads five different indices, each the first one for its kind.
  EXPECT_EQ(ordinalsRead(exact("4k4/9/9/9/9/9/9/9/4K4 b RBSNL 1")), (std::set<int>{18, 22, 32, 36, 38}));
  // WHITE's hand reads the same entries, subtracted.
  EXPECT_EQ(ordinalsRead(exact("4k4/9/9/9/9/9/9/9/4K4 b 2r2b 1")), (std::set<int>{36, 37, 38, 39}));
}

TEST_F(HandTermsTest, TheHandValueFollowsDropsAndCaptures) {
  struct Case {
    const char* sfen;
    const char* move;
    int ordinal;  // the entry that leaves (-1) or enters (+1) BLACK's hand
    int sign;
  };
  // With one rook already held, the captured promoted rook enters as the second rook, 38 + 1 = 39;
  // with two pawns held, a captured promoted pawn enters as the third, 0 + 2 = 2.
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b B 1", "B*5e", 36, -1},
      {"4k4/9/9/4+r4/4L4/9/9/9/4K4 b R 1", "5e5d", 39, +1},
      {"4k4/9/9/4+p4/4L4/9/9/9/4K4 b 2P 1", "5e5d", 2, +1},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      NumEffectState before = positionOf(c.sfen);
      Move move = record::usi::strToMove(c.move, before);
      // Turning board and move over gives WHITE the hand change, so the expected entry comes out
      // negated.
      if (flip) {
        before = NumEffectState(test::flipped(before));
        move = test::flipped(move);
      }
      const OpenMidEndingEval after = test::updatedAfter(before, move);
      // The change from the incremental update is compared with one entry, so exactly one ordinal
      // moved.
      const MultiInt change = after.piece_stand_value - OpenMidEndingEval(before).piece_stand_value;
      const MultiInt entry = PieceStandValue::entry(c.ordinal);
      EXPECT_EQ(change, (c.sign > 0) != flip ? entry : MultiInt() - entry) << c.sfen << " " << c.move << flip;
    }
}

TEST_F(HandTermsTest, NonPawnPiecesInHandAreCountedAsTheyComeAndGo) {
  struct Case {
    const char* sfen;
    const char* move;
    int blackCount;
  };
  // A captured promoted pawn adds no count, a captured promoted silver adds one, a silver dropped
  // takes one away and a pawn dropped leaves the count unchanged.
  const Case cases[] = {
      {"4k4/9/9/4+p4/4L4/9/9/9/4K4 b S 1", "5e5d", 1},
      {"4k4/9/9/4+s4/4L4/9/9/9/4K4 b S 1", "5e5d", 2},
      {"4k4/9/9/9/9/9/9/9/4K4 b SP 1", "S*5e", 0},
      {"4k4/9/9/9/9/9/9/9/4K4 b SP 1", "P*5e", 1},
  };
  for (const Case& c : cases) {
    const OpenMidEndingEval after = test::updatedAfter(c.sfen, c.move);
    EXPECT_EQ(after.non_pawn_stand_count[PIECE_STAND_BLACK_INDEX], c.blackCount) << c.sfen << " " << c.move;
  }
  // Equal counts on both sides cancel to zero.
  EXPECT_EQ(NonPawnStandCount::eval(3, 3), MultiInt());
}

TEST_F(HandTermsTest, PresenceIsAntisymmetricInTheTwoHands) {
  for (int b = 0; b < 128; b += 5)
    for (int w = 0; w < 128; w += 3) {
      // Masks are 7-bit, so a pair of BLACK and WHITE masks indexes 128 * b + w; b and w step by 5
      // and 3 to sample the table.
      const MultiInt& entry = PieceStandPresence::entry(128 * b + w);
      // Equal masks give zero; for w < b the entry is the raw lane-0 weight; for w > b it is the
      // negated weight at the swapped index, so only indices with b > w are read.
      const MultiInt expected = b == w  ? MultiInt()
                                : w < b ? MultiInt(presenceWeight(128 * b + w), 0, 0)
                                        : MultiInt(-presenceWeight(128 * w + b), 0, 0);
      EXPECT_EQ(entry[0], expected[0]) << b << " " << w;
    }
  struct Case {
    const char* sfen;
    int blackMask;
  };
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b RGPrgp 1", 0x51},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2B3LN 1", 0x26},
      {"4k4/9/9/9/9/9/9/9/4K4 b Sr 1", 0x08},
  };
  for (const Case& c : cases) {
    const NumEffectState state = exact(c.sfen);
    EXPECT_EQ(PieceStandPresence::mask(state, BLACK), c.blackMask) << c.sfen;
    const NumEffectState swapped(test::flipped(state));
    EXPECT_EQ(PieceStandPresence::eval(swapped), MultiInt() - PieceStandPresence::eval(state)) << c.sfen;
  }
  // Both hands hold the same kinds, so the masks are equal and the entry is zero.
  EXPECT_EQ(PieceStandPresence::eval(exact(cases[0].sfen)), MultiInt());
}

TEST_F(HandTermsTest, SideToMoveEntriesDifferByTheRolesOfTheHoldersPieces) {
  MultiInt values[PLAYER_SIZE];
  PieceStandTurn::eval(exact("4k4/9/9/9/9/9/9/9/4K4 b 5P 1"), values);
  // Pawns alone leave both side-to-move entries at zero.
  EXPECT_EQ(values[0], MultiInt());
  EXPECT_EQ(values[1], MultiInt());
  PieceStandTurn::eval(exact("4k4/9/9/9/9/9/9/9/4K4 b 2GNP 1"), values);
  MultiInt roles;
  // The two golds read 26 and 27 and the other non-pawn piece reads 18; the pawn adds nothing.
  for (int ordinal : {26, 27, 18}) roles += PieceStandTurn::entry(1, ordinal) - PieceStandTurn::entry(0, ordinal);
  EXPECT_EQ(values[0] - values[1], roles);
  // A pawn dropped or captured leaves both entries.
  for (const char* move : {"P*4e", "5f5e"}) {
    const std::string sfen = "4k4/9/9/9/4p4/4L4/9/9/4K4 b 2GNP 1";
    // Built from its own parse of the text, so the position passed to the update is left
    // untouched.
    const OpenMidEndingEval before(positionOf(sfen));
    const NumEffectState state = positionOf(sfen);
    const OpenMidEndingEval after = test::updatedAfter(state, record::usi::strToMove(move, state));
    EXPECT_EQ(after.piece_stand_turn[0], before.piece_stand_turn[0]) << move;
    EXPECT_EQ(after.piece_stand_turn[1], before.piece_stand_turn[1]) << move;
  }
}

TEST(HandSetUpTest, StagePassesFillOneLaneAndStageMajorBlocksAllThree) {
  for (int stage = 0; stage < 3; ++stage) {
    Weights counts(NonPawnStandCount::DIMENSION);
    for (int i = 0; i < NonPawnStandCount::DIMENSION; ++i)
      counts.setValue(i, static_cast<std::int16_t>(100 * stage + i));
    NonPawnStandCount::setUp(counts, stage);
  }
  // The expectations match the weight at the first count minus the weight at the second, lane by
  // lane: (100s + 20) − (100s + 3) = 17 in every stage s, and (100s + 0) − (100s + 1) = −1.
  EXPECT_EQ(NonPawnStandCount::eval(20, 3), MultiInt(17, 17, 17));
  EXPECT_EQ(NonPawnStandCount::eval(0, 1), MultiInt(-1, -1, -1));
  Weights turn(3 * PieceStandTurn::DIMENSION);
  for (int i = 0; i < 3 * PieceStandTurn::DIMENSION; ++i) turn.setValue(i, static_cast<std::int16_t>(i));
  PieceStandTurn::setUp(turn);
  // Role 1, the first rook (ordinal 38): entry 22 + 20 = 42.
  EXPECT_EQ(PieceStandTurn::entry(1, 38), MultiInt(42, 44 + 42, 88 + 42));
  EXPECT_EQ(PieceStandTurn::entry(0, 18), MultiInt(0, 44, 88));
  // A plain test has no fixture teardown, so these tables are reset to zeros here.
  for (int stage = 0; stage < 3; ++stage) NonPawnStandCount::setUp(Weights(NonPawnStandCount::DIMENSION), stage);
  PieceStandTurn::setUp(Weights(3 * PieceStandTurn::DIMENSION));
}

TEST(PieceStandYTest, PrefixSumsAndTheKingRanksAsTheHolderSeesThem) {
  Weights indexed(3 * PieceStandY::DIMENSION);
  // Only lane 0 gets weight i = i; the opponent-king table holds 40 entries for each of the 9
  // ranks, and the own-king table starts at 360.
  for (int i = 0; i < PieceStandY::DIMENSION; ++i) indexed.setValue(i, static_cast<std::int16_t>(i));
  PieceStandY::setUp(indexed);
  const int counts[7] = {2, 2, 4, 4, 4, 4, 18};
  const int firsts[7] = {38, 36, 26, 22, 18, 32, 0};
  for (int r = 0; r < 9; ++r)
    for (int k = 0; k < 7; ++k)
      for (int j = 0; j < 19; ++j) {
        int opponent = 0, own = 0;
        // A count of j pieces sums the first j entries of the kind, and a count above the kind's
        // maximum sums to 0; for example r = 1, first 38, j = 2 gives 78 + 79 = 157.
        for (int t = 0; t < j && j <= counts[k]; ++t) {
          opponent += 40 * r + firsts[k] + t;
          own += 360 + 40 * r + firsts[k] + t;
        }
        ASSERT_EQ(PieceStandY::opponentKingSum(r, k, j)[0], opponent) << r << " " << k << " " << j;
        ASSERT_EQ(PieceStandY::ownKingSum(r, k, j)[0], own) << r << " " << k << " " << j;
      }
  // One probe: the opponent king's table at r = 0, a first gold.
  Weights probe(3 * PieceStandY::DIMENSION);
  // The lone weight sits in the opponent-king table at rank index 0, on the first entry of the
  // gold.
  probe.setValue(26, 1);
  PieceStandY::setUp(probe);
  // WHITE holds the gold; BLACK's king on rank 9 is on WHITE's rank 1.
  EXPECT_EQ(PieceStandY::eval(exact("4k4/9/9/9/9/9/9/9/4K4 b g 1"))[0], -1);
  // With BLACK's king on its rank 8, the rank index is 1, and the probe is missed.
  EXPECT_EQ(PieceStandY::eval(exact("4k4/9/9/9/9/9/9/4K4/9 b g 1"))[0], 0);
  // WHITE's king on rank 9 is BLACK's rank index 8, so BLACK's gold misses the probe.
  EXPECT_EQ(PieceStandY::eval(exact("9/9/9/9/9/9/9/9/k3K4 b G 1"))[0], 0);
  // WHITE's king on rank 1 is at index 0 for BLACK, so the gold reads +1.
  EXPECT_EQ(PieceStandY::eval(exact("4k4/9/9/9/9/9/9/9/4K4 b G 1"))[0], 1);
  PieceStandY::setUp(Weights(3 * PieceStandY::DIMENSION));
}

TEST_F(HandTermsTest, CombinationsSumTheirNonEmptySubCombinations) {
  // The arguments are mixed-radix digits: the second weighs 1875, the first 625, the third 125,
  // the fourth 25, the fifth 5 and the sixth 1.
  EXPECT_EQ(PieceStandCombination::index(0, 0, 1, 0, 0, 0), 125);
  EXPECT_EQ(PieceStandCombination::index(2, 2, 0, 0, 0, 0), 5000);
  EXPECT_EQ(PieceStandCombination::index(1, 2, 3, 4, 1, 2), 1875 * 2 + 625 + 375 + 100 + 5 + 2);
  // The counts follow the order of the line above (rook, bishop, gold, silver, knight, lance), and
  // the five pawns are ignored.
  EXPECT_EQ(PieceStandCombination::index(exact("4k4/9/9/9/9/9/9/9/4K4 b R2BG3S4N2L5P 1"), BLACK),
            PieceStandCombination::index(1, 2, 1, 3, 4, 2));
  // The empty hand and a lone gold have no smaller sub-combination, so their entries are the raw
  // weights.
  EXPECT_EQ(PieceStandCombination::entry(0)[0], combinationWeight(0));
  EXPECT_EQ(PieceStandCombination::entry(125)[0], combinationWeight(125));
  int sum = 0;
  // Two bishops and two rooks have 8 non-empty sub-combinations: every b and r from 0 to 2 except
  // both zero.
  for (int b = 0; b <= 2; ++b)
    for (int r = 0; r <= 2; ++r)
      if (b + r > 0) sum += combinationWeight(1875 * b + 625 * r);
  EXPECT_EQ(PieceStandCombination::entry(5000)[0], sum);
  // Pawns alone are an empty hand.
  EXPECT_EQ(PieceStandCombination::eval(exact("4k4/9/9/9/9/9/9/9/4K4 b 9P9p 1"), {false, false}), MultiInt());
}

TEST(CheckPossibleTest, ASquareTheOpponentCouldTakeNextToTheKingOrAKnightCheck) {
  struct Case {
    const char* sfen;  // BLACK's king; every piece left out is in BLACK's hand
    bool expected;
  };
  const Case cases[] = {
      // A free square next to the king that WHITE's rook attacks and no one else defends.
      {"4k4/9/9/9/9/9/9/8r/4K4 b - 1", true},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", false},
      // A knight-check square holding an undefended BLACK pawn, attacked by WHITE's knight.
      {"4k4/9/9/9/6n2/9/5P3/3G5/4K4 b - 1", true},
      {"4k4/9/9/9/6+n2/9/5P3/3G5/4K4 b - 1", false},
      // A knight in WHITE's hand needs an empty knight-check square.
      {"4k4/9/9/9/9/9/5P3/3G5/4K4 w n 1", false},
      {"4k4/9/9/9/9/9/9/3G5/4K4 w n 1", true},
      // Both checking squares defended.
      {"4k4/9/9/9/9/9/9/3GSG3/4K4 w n 1", false},
  };
  for (const Case& c : cases) {
    const NumEffectState state = positionOf(c.sfen, BLACK);
    EXPECT_EQ(checkPossible(state, BLACK), c.expected) << c.sfen;
    // The turned board with the roles swapped must give the same answer.
    EXPECT_EQ(checkPossible(NumEffectState(test::flipped(state)), WHITE), c.expected) << c.sfen;
  }
}

TEST_F(HandTermsTest, AMoveThatChangesNoHandAndNoFlagKeepsTheCombination) {
  const std::string sfen = "4k4/9/9/9/9/9/9/9/4K4 b RGs 1";
  NumEffectState state = positionOf(sfen, WHITE);
  OpenMidEndingEval eval(state);
  // A marker no update would compute shows whether the update wrote the combination at all.
  const MultiInt marker(7, 8, 9);
  for (const char* usi : {"5i4h", "G*5e"}) {
    OpenMidEndingEval copy = eval;
    copy.piece_stand_combination = marker;
    const Move move = record::usi::strToMove(usi, state);
    state::makeUnmakeMove(state, move, [&](Position) {
      const bool flags[PLAYER_SIZE] = {copy.check_possible[0], copy.check_possible[1]};
      PieceStandCombination::evalWithUpdate<BLACK>(state, move, flags, copy);
      // The checks run while the move is made: a drop changes a hand and must match a fresh value;
      // the king move changes neither a hand nor a flag and must leave the marker.
      if (move.isDrop())
        EXPECT_EQ(copy.piece_stand_combination, PieceStandCombination::eval(state, copy)) << usi;
      else
        EXPECT_EQ(copy.piece_stand_combination, marker) << usi;
    });
  }
}

TEST_F(HandTermsTest, TurningTheBoardNegatesTheHandTermsAndSwapsTheSideToMoveEntries) {
  for (const std::string& sfen : test::harnessStarts()) {
    const NumEffectState state = positionOf(sfen);
    const NumEffectState flipped(test::flipped(state));
    const MultiInt zero;
    EXPECT_EQ(PieceStandValue::eval(flipped), zero - PieceStandValue::eval(state)) << sfen;
    EXPECT_EQ(PieceStandY::eval(flipped), zero - PieceStandY::eval(state)) << sfen;
    EXPECT_EQ(PieceStandPresence::eval(flipped), zero - PieceStandPresence::eval(state)) << sfen;
    // Turning the board swaps the two check flags, so the turned position is evaluated with them
    // swapped.
    const bool flags[PLAYER_SIZE] = {checkPossible(state, BLACK), checkPossible(state, WHITE)};
    const bool flippedFlags[PLAYER_SIZE] = {checkPossible(flipped, BLACK), checkPossible(flipped, WHITE)};
    EXPECT_EQ(flippedFlags[0], flags[1]) << sfen;
    EXPECT_EQ(flippedFlags[1], flags[0]) << sfen;
    EXPECT_EQ(PieceStandCombination::eval(flipped, {flags[1], flags[0]}),
              zero - PieceStandCombination::eval(state, {flags[0], flags[1]}))
        << sfen;
    MultiInt turn[PLAYER_SIZE], flippedTurn[PLAYER_SIZE];
    PieceStandTurn::eval(state, turn);
    PieceStandTurn::eval(flipped, flippedTurn);
    // The side-to-move entries swap places and are negated.
    EXPECT_EQ(flippedTurn[0], zero - turn[1]) << sfen;
    EXPECT_EQ(flippedTurn[1], zero - turn[0]) << sfen;
  }
}

TEST_F(HandTermsTest, UpdatesEqualFreshConstructions) {
  test::HarnessOptions options;
  options.seed = 40;
  options.gamesPerStart = 1;
  options.plies = 80;
  // The count the harness returns must exceed 300, so the comparison really ran.
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 300);
}

}  // namespace
}  // namespace zuk::eval::ml

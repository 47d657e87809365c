// Rating moves: the exact rating, the pruned rating with its statistical checkpoints, and the
// rated move list of a position.
#include "rating/feature_set.h"

#include "move_generation/all_moves.h"
#include "rating/scripted_features.h"
#include "record/usi.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

using state::NumEffectState;
using test::alwaysGroup;
using test::TestFeatureSet;
using test::weightForRating;

// Built on first use: the position needs the start-up tables.
const NumEffectState& initialPositionMoveRating() {
  static const NumEffectState state;
  return state;
}
Move pawnPush() { return record::usi::strToMove("7g7f", initialPositionMoveRating()); }

// A set of a normal group N and the three special groups, each of one feature that every move
// selects unless its rating is 0, with these ratings. The special groups are not effective in
// check; N is.
struct SpecialRatings {
  int normal, capture, checkmate, sendOff;
};

void registerSpecial(TestFeatureSet& set, const SpecialRatings& r) {
  set.add(alwaysGroup("N", r.normal != 0, true));
  set.addCapture(alwaysGroup("C", r.capture != 0));
  set.addCheckmateIfCapture(alwaysGroup("M", r.checkmate != 0));
  set.addSendOff(alwaysGroup("S", r.sendOff != 0));
  set.addFinished();
  const int ratings[] = {r.normal, r.capture, r.checkmate, r.sendOff};
  for (int f = 0; f < 4; ++f) set.setWeight(f, weightForRating(ratings[f] == 0 ? 0 : ratings[f]));
}

TEST(MoveRating, ExactRatingCombinesTheSpecialGroups) {
  const struct {
    SpecialRatings r;
    int rating;
    int optimistic;
  } rows[] = {
      {{1000, -300, 0, 150}, 1000, 1150},  // send-off halves the negative capture value
      {{1000, -301, 0, 150}, 1000, 1150},  // -301 / 2 is -150, toward zero
      {{1000, -300, 20, 0}, 1020, 1020},   // checkmate-if-capture lifts it to 0
      {{1000, -300, 20, 150}, 1170, 1170},
      {{1000, 0, 50, 30}, 1080, 1080},  // no capture value: rating = optimistic rating
      {{1000, -300, 0, 0}, 700, 1000},
      {{1000, 200, 0, 150}, 1350, 1350},  // a positive capture value is not halved
      {{1000, 200, 20, 0}, 1220, 1220},
      {{0, 0, 0, 0}, 0, 0},
  };
  const MoveRatingContext context = test::contextAt(initialPositionMoveRating());
  for (const auto& row : rows) {
    TestFeatureSet set;
    registerSpecial(set, row.r);
    const RatedMove rated = set.rate(initialPositionMoveRating(), false, context, pawnPush());
    EXPECT_EQ(rated.move(), pawnPush());
    EXPECT_EQ(rated.rating(), row.rating) << row.r.capture << " " << row.r.checkmate << " " << row.r.sendOff;
    EXPECT_EQ(rated.optimisticRating(), row.optimistic) << row.r.capture << " " << row.r.checkmate;
  }
}

TEST(MoveRating, InCheckOnlyEffectiveNormalGroupsCountButSpecialGroupsAlways) {
  TestFeatureSet set;
  set.add(alwaysGroup("Effective", true, true));
  set.add(alwaysGroup("NotEffective", true, false));
  set.addCapture(alwaysGroup("C", true, false));
  set.addFinished();
  set.setWeight(0, weightForRating(10));
  set.setWeight(1, weightForRating(100));
  set.setWeight(2, weightForRating(1000));
  const MoveRatingContext context = test::contextAt(initialPositionMoveRating());
  EXPECT_EQ(set.rate(initialPositionMoveRating(), false, context, pawnPush()).rating(), 1110);
  EXPECT_EQ(set.rate(initialPositionMoveRating(), true, context, pawnPush()).rating(), 1010);
  // The pruned rating skips every group not effective in check, the special ones too.
  EXPECT_EQ(set.rateWithLimit(initialPositionMoveRating(), false, context, 799, pawnPush()).rating(), 1110);
  EXPECT_EQ(set.rateWithLimit(initialPositionMoveRating(), true, context, 799, pawnPush()).rating(), 10);
  EXPECT_EQ(set.rateWithLimit(initialPositionMoveRating(), true, context, 800, pawnPush()).rating(), 1010);
}

TEST(MoveRating, RatingsAreSummedInFullAndStoredInSixteenBits) {
  TestFeatureSet set;
  for (const char* name : {"A", "B", "C"}) set.add(alwaysGroup(name));
  set.addFinished();
  for (int f = 0; f < 3; ++f) set.setWeight(f, weightForRating(12000));
  const RatedMove rated =
      set.rate(initialPositionMoveRating(), false, test::contextAt(initialPositionMoveRating()), pawnPush());
  EXPECT_EQ(rated.rating(), static_cast<std::int16_t>(36000));
}

TEST(MoveRating, PrunedRatingKeepsTheCaptureRulesOfItsOwn) {
  const MoveRatingContext context = test::contextAt(initialPositionMoveRating());
  const struct {
    SpecialRatings r;
    int rating;
    int optimistic;
  } rows[] = {
      {{1000, -300, 0, 150}, 850, 850},   // no send-off rule: the capture value stays whole
      {{1000, 200, 0, 0}, 1200, 1400},    // a positive capture value counts twice
      {{1000, -300, 20, 0}, 1020, 1020},  // checkmate-if-capture takes the negative value back
      {{1000, -300, 0, 0}, 700, 700},
  };
  for (const auto& row : rows) {
    TestFeatureSet set;
    registerSpecial(set, row.r);
    const RatedMove pruned = set.rateWithLimit(initialPositionMoveRating(), false, context, 799, pawnPush());
    EXPECT_EQ(pruned.rating(), row.rating) << row.r.capture;
    EXPECT_EQ(pruned.optimisticRating(), row.optimistic) << row.r.capture;
    EXPECT_EQ(set.rateWithLimit(initialPositionMoveRating(), false, context, 800, pawnPush()),
              set.rate(initialPositionMoveRating(), false, context, pawnPush()))
        << "from 800 on the pruned rating is the exact one";
  }
}

// Eight groups, so one checkpoint after the last; no statistics beyond it, so the move is given
// up exactly when its sum is below the threshold of the limit.
TEST(MoveRating, ThresholdColumnComesFromTheLimit) {
  const struct {
    int limit;
    int progress;
    int sum;
    bool cut;
  } rows[] = {
      {799, 0, -200, false},  {799, 0, -201, true},  // column 15
      {699, 0, -150, false},  {699, 0, -151, true},  // column 13
      {0, 0, 0, false},       {0, 0, -1, true},      // column 0
      {-1, 0, 0, false},      {-1, 0, -1, true},     // a negative limit reads column 0
      {-51, 0, 0, false},     {-51, 0, -1, true},   {-100000, 0, -1, true},
      {300, 15, 225, false},  {300, 15, 224, true},  // progress class 7, column 6
      {800, 0, -3000, false},                        // no cut from 800 on
  };
  for (const auto& row : rows) {
    TestFeatureSet set;
    for (int g = 0; g < 8; ++g) set.add(alwaysGroup("g" + std::to_string(g)));
    set.addFinished();
    std::string statistics;
    for (int g = 0; g < 8; ++g) statistics += "g" + std::to_string(g) + " 0 0 0 0 1\n";
    ASSERT_TRUE(test::loadStatistics(set, statistics));
    set.setWeight(0, weightForRating(row.sum));
    const MoveRatingContext context = test::contextAt(initialPositionMoveRating(), row.progress);
    const RatedMove rated = set.rateWithLimit(initialPositionMoveRating(), false, context, row.limit, pawnPush());
    if (row.cut) {
      EXPECT_EQ(rated.rating(), -4000) << row.limit << " " << row.sum;
      EXPECT_EQ(rated.optimisticRating(), -4000) << row.limit << " " << row.sum;
    } else {
      EXPECT_EQ(rated.rating(), row.sum) << row.limit << " " << row.sum;
    }
  }
}

// 24 groups, checkpoints after groups 7, 15 and 23. One group rates the move -100; the cut comes
// at the first checkpoint after it where the later groups' expectation no longer makes up for it.
TEST(MoveRating, CutsHappenAtCheckpointsOnly) {
  const struct {
    int negativeGroup;
    const char* extraStatistics;  // records replacing the neutral ones
    int evaluated;
  } rows[] = {
      {0, "", 8},
      {5, "", 8},
      {7, "", 8},
      {8, "", 16},
      {15, "", 16},
      {16, "", 24},
      {23, "", 24},
      {3, "g10 100 0 0 0 1\n", 16},   // the later mean covers it at group 7
      {3, "g10 0 40 0 0 1\n", 16},    // so does three times the later deviation
      {3, "g10 0 40 0 0 0.25\n", 8},  // the frequency scales the variance: 3 x 20 < 100
      {-1, "", 24},                   // no negative group: never cut
  };
  for (const auto& row : rows) {
    TestFeatureSet set;
    int evaluations = 0;
    for (int g = 0; g < 24; ++g) set.add(alwaysGroup("g" + std::to_string(g), true, false, &evaluations));
    set.addFinished();
    // One record a group: the extra one in place of its group's neutral one.
    std::string statistics = row.extraStatistics;
    for (int g = 0; g < 24; ++g) {
      const std::string name = "g" + std::to_string(g);
      if (!statistics.starts_with(name + " ")) statistics += name + " 0 0 0 0 1\n";
    }
    ASSERT_TRUE(test::loadStatistics(set, statistics));
    if (row.negativeGroup >= 0) set.setWeight(row.negativeGroup, weightForRating(-100));
    const RatedMove rated = set.rateWithLimit(initialPositionMoveRating(), false,
                                              test::contextAt(initialPositionMoveRating()), 0, pawnPush());
    EXPECT_EQ(evaluations, row.evaluated) << row.negativeGroup << " " << row.extraStatistics;
    EXPECT_EQ(rated.rating(), row.evaluated < 24 || row.negativeGroup >= 16 ? -4000 : 0)
        << row.negativeGroup << " " << row.extraStatistics;
  }
}

// Pawn moves rated -100 by the group at the checkpoint, everything else 0.
TEST(MoveRating, GeneratedListLeavesOutMovesGivenUp) {
  TestFeatureSet set;
  for (int g = 0; g < 7; ++g) set.add(alwaysGroup("g" + std::to_string(g), false));
  set.add(std::make_unique<test::ScriptedGroup>(
      "Pawns", 1, [](const NumEffectState&, Move m) { return m.ptype() == PAWN ? 0 : -1; }));
  set.addFinished();
  std::string statistics;
  for (int g = 0; g < 7; ++g) statistics += "g" + std::to_string(g) + " 0 0 0 0 1\n";
  ASSERT_TRUE(test::loadStatistics(set, statistics + "Pawns 0 0 0 0 1\n"));
  set.setWeight(7, weightForRating(-100));
  const MoveRatingContext context = test::contextAt(initialPositionMoveRating());

  RatedMoveVector pruned;
  set.generateRating(initialPositionMoveRating(), context, 0, pruned, false);
  EXPECT_EQ(pruned.size(), 21u) << "the 9 pawn pushes are given up";
  for (const RatedMove& r : pruned) EXPECT_NE(r.move().ptype(), PAWN);

  RatedMoveVector full;
  set.generateRating(initialPositionMoveRating(), context, 0, full, true);
  ASSERT_EQ(full.size(), 30u);
  EXPECT_EQ(full[29].rating(), -100);
  EXPECT_EQ(full[0].rating(), 0);
  for (std::size_t i = 1; i < 21; ++i)
    EXPECT_LT(full[i - 1].move().intValue(), full[i].move().intValue()) << "equal ratings by the smaller word";
}

std::vector<Move> movesOf(const RatedMoveVector& list) {
  std::vector<Move> moves;
  for (const RatedMove& r : list) moves.push_back(r.move());
  return moves;
}

TEST(MoveRating, GeneratedListKeepsPinnedPiecesOnTheirLineAndKingsOffAttackedSquares) {
  // BLACK's rook on 5e is pinned by WHITE's rook on 5a; WHITE's bishop on 1f attacks 4i, next to
  // BLACK's king on 5i.
  const NumEffectState state(zuk::test::stateFromSfen("4r3k/9/9/9/4R4/8b/9/9/4K4 b - 1"));
  MoveRatingContext context;
  context.make(state, state.pinnedPieces(BLACK), state.pinnedPieces(WHITE), 0);
  ASSERT_TRUE(context.myPinned.any());
  TestFeatureSet set;
  set.add(alwaysGroup("None", false));
  set.addFinished();
  RatedMoveVector list;
  set.generateRating(state, context, 2000, list, true);
  bool capturesPinner = false;
  for (const Move m : movesOf(list)) {
    if (m.ptype() == ROOK || m.ptype() == PROOK) {
      EXPECT_EQ(m.to().x(), 5) << record::usi::moveToStr(m) << ": the pinned rook left its line";
      capturesPinner = capturesPinner || m.to() == Position(5, 1);
    }
    if (m.ptype() == KING) {
      EXPECT_FALSE(state.hasEffectAt(WHITE, m.to())) << record::usi::moveToStr(m);
    }
  }
  EXPECT_TRUE(capturesPinner);
}

// The reference: the legal moves found by brute force, and the pawn drops that only the rule
// against mating by a pawn drop forbids (the rated list does not filter them: the searches
// refuse them).
struct ReferenceMoves {
  std::set<std::int32_t> legal;
  std::set<std::int32_t> pawnDropMates;
};

ReferenceMoves referenceMoves(const state::SimpleState& s) {
  ReferenceMoves reference;
  for (const Move m : zuk::test::bruteForceLegalMoves(s)) reference.legal.insert(m.intValue());
  for (const Move m : zuk::test::bruteForceValidMoves(s)) {
    if (!m.isDrop() || m.ptype() != PAWN || reference.legal.count(m.intValue())) continue;
    state::SimpleState after = s;
    after.makeMove(m);
    if (!zuk::test::isKingAttacked(after, s.turn())) reference.pawnDropMates.insert(m.intValue());
  }
  return reference;
}

TEST(MoveRating, FullListOverRandomPositionsIsTheLegalMovesPlusPawnDropMates) {
  std::mt19937 rng(2024);
  TestFeatureSet set;
  set.add(alwaysGroup("None", false));
  set.addFinished();
  int positions = 0, inCheck = 0, doubleCheck = 0, pinned = 0;
  while (positions < 120) {
    const state::SimpleState s = zuk::test::randomPosition(rng);
    if (zuk::test::isKingAttacked(s, alt(s.turn()))) continue;
    ++positions;
    const NumEffectState state(s);
    MoveRatingContext context;
    context.make(state, state.pinnedPieces(s.turn()), state.pinnedPieces(alt(s.turn())), 0);
    inCheck += FeatureSet::isInCheck(state);
    if (!state.kingSquareOf(s.turn()).isPieceStand())
      doubleCheck += state.countEffect(alt(s.turn()), state.kingSquareOf(s.turn())) >= 2;
    pinned += context.myPinned.any();

    RatedMoveVector list;
    set.generateRating(state, context, 2000, list, true);
    std::vector<std::int32_t> words;
    for (const Move m : movesOf(list)) words.push_back(m.intValue());
    const std::set<std::int32_t> listed(words.begin(), words.end());
    ASSERT_EQ(listed.size(), words.size()) << "a move listed twice in " << s;

    const ReferenceMoves reference = referenceMoves(s);
    move_generation::MoveVector legal;
    move_generation::generateLegalMoves(state, legal);
    std::set<std::int32_t> expected = reference.pawnDropMates;
    for (const Move m : legal) expected.insert(m.intValue());
    EXPECT_EQ(listed, expected) << s;
    for (const std::int32_t w : listed)
      EXPECT_TRUE(reference.legal.count(w) || reference.pawnDropMates.count(w))
          << s << record::usi::moveToStr(Move::makeDirect(w));

    // Statistics that never cut leave the pruned list with the same moves.
    RatedMoveVector pruned;
    set.generateRating(state, context, 0, pruned, false);
    EXPECT_EQ(pruned.size(), list.size());
  }
  EXPECT_GT(inCheck, 0);
  EXPECT_GT(doubleCheck, 0);
  EXPECT_GT(pinned, 0);
}

// A pawn drop that mates is listed: the rated list does not filter it.
TEST(MoveRating, PawnDropMateIsListed) {
  const state::SimpleState s = zuk::test::stateFromSfen("3nkn3/9/3+R1+R3/9/9/9/9/9/4K4 b P 1");
  const NumEffectState state(s);
  TestFeatureSet set;
  set.add(alwaysGroup("None", false));
  set.addFinished();
  RatedMoveVector list;
  set.generateRating(state, test::contextAt(state), 2000, list, true);
  const Move drop = record::usi::strToMove("P*5b", s);
  ASSERT_EQ(referenceMoves(s).pawnDropMates, std::set<std::int32_t>{drop.intValue()});
  EXPECT_NE(list.find(drop), nullptr);
}

TEST(MoveRating, TheLongestListFits) {
  const NumEffectState state(zuk::test::stateFromSfen("R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1"));
  TestFeatureSet set;
  set.add(alwaysGroup("None", false));
  set.addFinished();
  move_generation::MoveVector legal;
  move_generation::generateLegalMoves(state, legal);
  RatedMoveVector list;
  set.generateRating(state, test::contextAt(state), 2000, list, true);
  EXPECT_EQ(list.size(), legal.size());
  EXPECT_GT(list.size(), 500u);
}

}  // namespace
}  // namespace zuk::rating

// The piece terms of the feature library that the evaluation leaves out (attacked pieces by side
// to move, bishops and rooks by rank, rooks without their own pawn), and the set-ups of every
// term outside the evaluation: their layouts, what they refuse, and that the weight-file loader
// feeds none of them.
#include "eval/ml/attacked_piece_turn.h"
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/king25_area_squares.h"
#include "eval/ml/king25_effect_counts.h"
#include "eval/ml/king8_neighbours.h"
#include "eval/ml/major_piece_rank.h"
#include "eval/ml/outside_terms_fixture.h"
#include "support/flip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::position;
using test::randomWeights;
using OutsidePieceTermsTest = test::OutsideTermsTest;

TEST_F(OutsidePieceTermsTest, AttackedPieceTurnCountsAttackedMajorsGoldsAndSilvers) {
  // Attacked: BLACK's rook on 2e (pawn 2d), WHITE's silver on 5c (pawn 5d), WHITE's horse on 1b
  // (lance 1i), and BLACK's knight on 7e, which is no kind the term reads. Unattacked: the golds
  // on 8h and 9a.
  const char* sfen = "g3k4/8+b/4s4/2p1P2p1/2N4R1/9/9/1G7/4K3L b - 1";
  const std::unique_ptr<Weights> weights = randomWeights(32, 41);
  AttackedPieceTurn::setUp(*weights);
  const Weights& t = *weights;
  const int blackToMove = t[ROOK] - t[16 + SILVER] - t[16 + PBISHOP];
  const int whiteToMove = t[16 + ROOK] - t[SILVER] - t[PBISHOP];
  EXPECT_EQ(AttackedPieceTurn::eval(position(sfen)), blackToMove);
  const std::string whiteSfen = std::string(sfen).replace(std::string(sfen).find(" b "), 3, " w ");
  EXPECT_EQ(AttackedPieceTurn::eval(position(whiteSfen)), whiteToMove);
  // Turned round, WHITE's rook is attacked with WHITE to move.
  EXPECT_EQ(AttackedPieceTurn::eval(position(sfen, true)), -blackToMove);
}

TEST_F(OutsidePieceTermsTest, MajorPieceRankReadsEachInstancesPieces) {
  // BLACK's bishop on 2h (rank index 7), WHITE's horse on 8b (promoted, 7 from WHITE's side),
  // WHITE's rook on 1c (6 from WHITE's side), BLACK's other rook in hand.
  const NumEffectState state = position("4k4/1+b7/8r/9/9/9/9/7B1/4K4 b R 1");
  EXPECT_EQ(MajorPieceRank::index(state.boardWord(Position(2, 8))), 7);
  EXPECT_EQ(MajorPieceRank::index(state.boardWord(Position(8, 2))), 9 + 7);
  EXPECT_EQ(MajorPieceRank::index(state.boardWord(Position(1, 3))), 6);
  std::vector<std::unique_ptr<Weights>> tables;
  for (int i = 0; i < MajorPieceRank::INSTANCES; ++i) {
    tables.push_back(randomWeights(18, 50 + i));
    MajorPieceRank::setUp(*tables.back(), i);
  }
  for (int i : {0, 1}) EXPECT_EQ(MajorPieceRank::eval(state, i), (*tables[i])[7] - (*tables[i])[16]) << i;
  for (int i : {2, 3}) EXPECT_EQ(MajorPieceRank::eval(state, i), -(*tables[i])[6]) << i;
}

TEST_F(OutsidePieceTermsTest, RookWithoutOwnPawnOutsideThePromotionZone) {
  struct Case {
    const char* sfen;
    int rooks;  // BLACK's counted rooks minus WHITE's
  };
  const Case cases[] = {
      {"4k4/9/6R2/9/9/9/9/9/4K4 b - 1", 0},      // rank 3: inside the zone
      {"4k4/9/9/6R2/9/9/9/9/4K4 b - 1", 1},      // rank 4, no pawn on file 3
      {"4k4/9/9/6R2/9/9/6P2/9/4K4 b - 1", 0},    // its own pawn on the file
      {"4k4/6p2/9/6R2/9/9/9/9/4K4 b - 1", 1},    // only WHITE's pawn on the file
      {"4k4/9/9/6+R2/9/9/6+P2/9/4K4 b - 1", 1},  // a dragon; a promoted pawn is no pawn
      {"4k4/9/9/9/9/6r2/9/9/4K4 b - 1", -1},     // WHITE's rook on rank 6
      {"4k4/9/9/9/9/9/6r2/9/4K4 b - 1", 0},      // rank 7: WHITE's zone
      {"4k4/9/9/6R2/9/2r6/9/9/4K4 b - 1", 0},    // one each
  };
  RookWithoutOwnPawn::setUp(*test::oneHotWeights(1, 0, 9), 0);
  RookWithoutOwnPawn::setUp(*test::oneHotWeights(1, 0, -4), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sfen);
    const NumEffectState state = position(c.sfen);
    EXPECT_EQ(RookWithoutOwnPawn::eval(state, 0), 9 * c.rooks);
    EXPECT_EQ(RookWithoutOwnPawn::eval(state, 1), -4 * c.rooks);
    EXPECT_EQ(RookWithoutOwnPawn::eval(position(c.sfen, true), 0), -9 * c.rooks);
  }
}

TEST_F(OutsidePieceTermsTest, TurningTheBoardRoundNegatesEveryTerm) {
  AttackedPieceTurn::setUp(*randomWeights(32, 61));
  for (int i = 0; i < MajorPieceRank::INSTANCES; ++i) MajorPieceRank::setUp(*randomWeights(18, 62 + i), i);
  RookWithoutOwnPawn::setUp(*randomWeights(1, 66), 1);
  int positions = 0;
  test::forEveryLegalMove(test::harnessStarts(), 43, 1, 40,
                          [&](const NumEffectState&, const NumEffectState& after, Move) {
                            if (++positions % 5 != 0) return;
                            const NumEffectState turned(test::flipped(after));
                            ASSERT_EQ(AttackedPieceTurn::eval(turned), -AttackedPieceTurn::eval(after));
                            for (int i = 0; i < MajorPieceRank::INSTANCES; ++i)
                              ASSERT_EQ(MajorPieceRank::eval(turned, i), -MajorPieceRank::eval(after, i));
                            ASSERT_EQ(RookWithoutOwnPawn::eval(turned, 1), -RookWithoutOwnPawn::eval(after, 1));
                          });
}

// One set-up with the tables it fills, flattened in the order it fills them.
struct TableSetUp {
  const char* name;
  std::function<void(const Weights&)> run;
  std::vector<std::pair<std::int32_t*, int>> tables;
  int taken;         // weights read: the table size, or the fixed number
  bool fixed;        // reads exactly `taken` weights (refuses fewer)
  bool zeroesFirst;  // zeroes its tables before copying
};

King25EmptyUnsupported::Table callersTable;

std::vector<TableSetUp> everySetUp() {
  using E = King25EmptyUnsupported;
  return {
      {"King25EmptyUnsupported::setUp",
       [](const Weights& w) { E::setUp(w, callersTable); },
       {{callersTable, 15}},
       15,
       false,
       true},
      {"King25EmptySquare::setUp",
       [](const Weights& w) { King25EmptySquare::setUp(w, 1); },
       {{King25EmptySquare::table[1], 1125}},
       1125,
       false,
       false},
      {"King25EffectSquare::setUp",
       [](const Weights& w) { King25EffectSquare::setUp(w, 2); },
       {{King25EffectSquare::table[2], 360}},
       360,
       false,
       false},
      {"King8EmptyNeighbour::setUp",
       [](const Weights& w) { King8EmptyNeighbour::setUp(w, 1); },
       {{King8EmptyNeighbour::table[1], 32}},
       32,
       false,
       true},
      {"King8OwnNeighbour::setUp",
       [](const Weights& w) { King8OwnNeighbour::setUp(w, 0); },
       {{King8OwnNeighbour::table[0], 32}},
       32,
       false,
       true},
      {"King8NeighbourLiberty::setUp",
       [](const Weights& w) { King8NeighbourLiberty::setUp(w); },
       {{King8NeighbourLiberty::empty[0], 32},
        {King8NeighbourLiberty::empty[1], 32},
        {King8NeighbourLiberty::empty[2], 32},
        {King8NeighbourLiberty::empty[3], 32},
        {King8NeighbourLiberty::empty[4], 32},
        {King8NeighbourLiberty::own[0], 32},
        {King8NeighbourLiberty::own[1], 32},
        {King8NeighbourLiberty::own[2], 32},
        {King8NeighbourLiberty::own[3], 32},
        {King8NeighbourLiberty::own[4], 32}},
       320,
       true,
       false},
      {"King8EmptyNeighbourY::setUp",
       [](const Weights& w) { King8EmptyNeighbourY::setUp(w); },
       {{King8EmptyNeighbourY::tableA, 32},
        {King8EmptyNeighbourY::tableB, 32},
        {King8EmptyNeighbourY::tableC, 288},
        {King8EmptyNeighbourY::tableD, 288}},
       640,
       true,
       false},
      {"King25EffectBoth::setUp",
       [](const Weights& w) { King25EffectBoth::setUp(w); },
       {{King25EffectBoth::attack, 2176}, {King25EffectBoth::defense, 2176}},
       4352,
       true,
       true},
      {"King25EffectBothY::setUp",
       [](const Weights& w) { King25EffectBothY::setUp(w); },
       {{King25EffectBothY::attack, 19584}, {King25EffectBothY::defense, 19584}},
       39168,
       true,
       false},
      {"King25EffectAttackDirect::setUp",
       [](const Weights& w) { King25EffectAttackDirect::setUp(w); },
       {{King25EffectAttackDirect::table, 2176}},
       2176,
       false,
       true},
      {"AttackedPieceTurn::setUp",
       [](const Weights& w) { AttackedPieceTurn::setUp(w); },
       {{AttackedPieceTurn::table, 32}},
       32,
       false,
       false},
      {"MajorPieceRank::setUp",
       [](const Weights& w) { MajorPieceRank::setUp(w, 3); },
       {{MajorPieceRank::table[3], 18}},
       18,
       false,
       false},
      {"RookWithoutOwnPawn::setUp",
       [](const Weights& w) { RookWithoutOwnPawn::setUp(w, 1); },
       {{&RookWithoutOwnPawn::weight[1], 1}},
       1,
       true,
       false},
  };
}

void fillTables(const TableSetUp& s, std::int32_t value) {
  for (auto [table, size] : s.tables) std::fill(table, table + size, value);
}

// Entry k of the flattened tables, k < taken.
std::int32_t entry(const TableSetUp& s, int k) {
  for (auto [table, size] : s.tables) {
    if (k < size) return table[k];
    k -= size;
  }
  return -99999;
}

TEST_F(OutsidePieceTermsTest, SetUpsCopyTheWeightsInTheirTablesOrder) {
  for (const TableSetUp& s : everySetUp()) {
    SCOPED_TRACE(s.name);
    fillTables(s, 77);
    Weights weights(s.taken);
    for (int i = 0; i < s.taken; ++i) weights.setValue(i, static_cast<std::int16_t>(i % 30011 - 15000));
    s.run(weights);
    for (int k = 0; k < s.taken; ++k) ASSERT_EQ(entry(s, k), k % 30011 - 15000) << k;
  }
  std::fill(std::begin(callersTable), std::end(callersTable), 0);
}

TEST_F(OutsidePieceTermsTest, ShortVectorsFillAPrefixAndSomeSetUpsZeroFirst) {
  Weights three(3);
  for (int i = 0; i < 3; ++i) three.setValue(i, static_cast<std::int16_t>(-1 - i));
  for (const TableSetUp& s : everySetUp()) {
    if (s.fixed) continue;
    SCOPED_TRACE(s.name);
    fillTables(s, 77);
    s.run(three);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(entry(s, k), -1 - k);
    for (int k = 3; k < s.taken; ++k) ASSERT_EQ(entry(s, k), s.zeroesFirst ? 0 : 77) << k;
  }
  std::fill(std::begin(callersTable), std::end(callersTable), 0);
}

TEST_F(OutsidePieceTermsTest, SetUpsRefuseVectorsTheyCannotTakeAndKeepTheirTables) {
  for (const TableSetUp& s : everySetUp()) {
    SCOPED_TRACE(s.name);
    fillTables(s, 77);
    // Too long for a table, too short for a fixed number.
    Weights bad(s.fixed ? s.taken - 1 : s.taken + 1);
    try {
      s.run(bad);
      ADD_FAILURE() << "accepted " << bad.dimension() << " weights";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(s.name), std::string::npos) << e.what();
    }
    for (int k = 0; k < s.taken; ++k) ASSERT_EQ(entry(s, k), 77) << k;
  }
  std::fill(std::begin(callersTable), std::end(callersTable), 0);
}

// Nothing in the engine fills these tables: loading a full weight file leaves them zero.
class OutsideTermsAfterLoadTest : public test::RandomLearnedDataTest<83> {
 protected:
  void SetUp() override {
    test::clearOutsideTables();
    test::RandomLearnedDataTest<83>::SetUp();
  }
};

TEST_F(OutsideTermsAfterLoadTest, TheLoaderFeedsNoneOfThem) {
  for (const TableSetUp& s : everySetUp()) {
    if (s.tables.front().first == callersTable) continue;
    for (int k = 0; k < s.taken; ++k) ASSERT_EQ(entry(s, k), 0) << s.name << " " << k;
  }
  // Every term therefore reads 0 on an ordinary position.
  const NumEffectState state = position(test::harnessStarts()[4]);
  EXPECT_EQ(King25EffectAttackDirect::eval(state), 0);
  EXPECT_EQ(King8NeighbourLiberty::eval(state), 0);
  EXPECT_EQ(AttackedPieceTurn::eval(state), 0);
  EXPECT_EQ(King25EffectSquare::eval(state, 0), 0);
}

}  // namespace
}  // namespace zuk::eval::ml

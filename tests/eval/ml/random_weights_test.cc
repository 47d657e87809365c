// The random initialisation of the learned tables: which draw lands where, what it leaves alone,
// and that the same draws before it give the same tables in any process.
#include "core/random.h"
#include "eval/ml/drop_forks.h"
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/golds_silvers.h"
#include "eval/ml/king25_attack_strength.h"
#include "eval/ml/king25_effect_each.h"
#include "eval/ml/king25_effect_tables.h"
#include "eval/ml/king25_rows.h"
#include "eval/ml/king_mobility.h"
#include "eval/ml/king_piece_pair.h"
#include "eval/ml/king_relative_placement.h"
#include "eval/ml/major_pieces_and_kings.h"
#include "eval/ml/mobility.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/pawn_drop.h"
#include "eval/ml/pawn_structure.h"
#include "eval/ml/piece_eval.h"
#include "eval/ml/piece_stand_value.h"
#include "eval/ml/pinned_piece.h"
#include "eval/ml/ptype_count_value.h"
#include "eval/ml/rook_bishop_position.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;

// The fixed-seed generator rebuilt from its published parameters (mt11213b, seed 5489), so that
// the expected weights do not come from the library's own generator.
using Mt11213b = std::mersenne_twister_engine<std::uint32_t, 32, 351, 175, 19, 0xccab8ee7, 11, 0xffffffff, 7,
                                              0x31b6ab00, 15, 0xffe50000, 17, 1812433253>;

// The weights of the next `count` draws, as the initialisation turns each draw into one.
std::vector<int> expectedWeights(std::uint64_t drawnBefore, long count) {
  Mt11213b generator(5489);
  // The process-wide fixed-seed generator may already have given draws to earlier tests, so the
  // copy skips exactly that many; index 0 of the result is then the first draw that `setRandom`
  // takes.
  generator.discard(drawnBefore);
  std::vector<int> weights(static_cast<std::size_t>(count));
  // The low ten bits, 0 to 1023, are shifted down by 512, so each weight lies in -512..511; for
  // example, a draw ending in 0x3ff gives 511 and one ending in 0x000 gives -512.
  for (int& w : weights) w = static_cast<int>(generator() & 1023) - 512;
  return weights;
}

// Where the blocks checked here start in the sequence of draws.
constexpr long KING25_EFFECT_ATTACK_Y = 2176;
// Stage s's pass starts at 21760 + s * 27400; for example, stage 2 starts at draw 76560. The
// `_IN_PASS` offsets below count from that start.
constexpr long FIRST_STAGE_PASS = 21760;
constexpr long STAGE_PASS = 27400;  // the file's 25,258 and the piece-to-own-king table's 2142
constexpr long PIECE_KING_RELATIVE_IN_PASS = 40;
constexpr long KING25_EFFECT_EACH_BASE_IN_PASS = 2182;
constexpr long ALL_MAJORS_IN_PASS = 2588;
constexpr long KING25_EFFECT_DEFENSE_IN_PASS = 2939;
constexpr long KING25_EFFECT_DEFENSE_Y_IN_PASS = 5115;
constexpr long KING_TABLE_VALUE = 103960;
constexpr long KING_RELATIVE_EXTRA = 704527;
constexpr long KING_RELATIVE_EXTRA_Y = 746959;
constexpr long ROOK_BISHOP_KING_RELATIVE = 1129429;
// This must equal the exact number of draws `setRandom` takes. One draw more or fewer shifts every
// block after it and moves the process-wide count that the later tests read.
constexpr long ALL_DRAWS = 2388232;

// The tests load and draw into the process-wide tables; each leaves every table zero again and the
// flags clear, so that the other tests of the program see what they expect in any order.
class RandomWeightsTest : public test::LearnedDataTest {
 protected:
  // Loading the zero file does not reset the tables that only the initialisation writes. The
  // per-stage piece-to-king table and the two stage-major tables are therefore set up again from
  // fresh weight vectors of their full size.
  void TearDown() override {
    GeneratedDataOptions zero;
    zero.mode = GeneratedDataMode::Zero;
    generateLearnedData(directory_.path(), zero);
    OpenMidEndingEval::resetForTesting();
    EXPECT_TRUE(OpenMidEndingEval::load(directory_.file("data/test-eval.txt")));
    // There is one call per stage 0..2, each taking the 14 * 153 weights of its lane.
    for (int stage = 0; stage < 3; ++stage) PieceKingRelative::setUp(Weights(14 * 153), stage);
    KingRelativeExtra::setUp(Weights(3 * KingRelativeExtra::DIMENSION));
    KingRelativeExtraY::setUp(Weights(3 * KingRelativeExtraY::DIMENSION));
    test::LearnedDataTest::TearDown();
  }

  // Random data makes every kept table non-zero before the initialisation runs, so the equality
  // checks later can tell an untouched table from one that was overwritten.
  void loadRandomData() {
    GeneratedDataOptions options;
    options.mode = GeneratedDataMode::Random;
    options.seed = 104;
    options.maxProgress = 1000;
    generateLearnedData(directory_.path(), options);
    ASSERT_TRUE(OpenMidEndingEval::load(directory_.file("data/test-eval.txt")));
    ASSERT_TRUE(NewProgress::load(directory_.file("data/test-progress.txt")));
  }

  // This holds the generated data files that both `loadRandomData` and `TearDown` write and read.
  test::TemporaryDirectory directory_;
};

TEST_F(RandomWeightsTest, EachDrawLandsInItsBlockAsAWeightInRange) {
  // The draw count is process-wide and other tests may have advanced it, so the expected weights
  // start from wherever it stands now.
  const std::uint64_t before = fixedSeedDrawCount();
  OpenMidEndingEval::setRandom();
  ASSERT_EQ(fixedSeedDrawCount() - before, ALL_DRAWS);
  // `w[k]` is the weight that the k-th draw of this initialisation becomes.
  const std::vector<int> w = expectedWeights(before, ALL_DRAWS);

  // Single-stage tables: integers, one weight each.
  for (int i = 0; i < King25EffectTables::SIZE; ++i) ASSERT_EQ(King25EffectTables::attack[i], w[i]) << i;
  // The Y table follows the attack table in the draw sequence, starting at draw 2176.
  for (int i = 0; i < King25EffectTables::Y_SIZE; ++i)
    ASSERT_EQ(King25EffectTables::attackY[i], w[KING25_EFFECT_ATTACK_Y + i]) << i;

  // Per-stage tables: lane s from the pass of stage s, the other lanes as the other passes left
  // them, lane 3 never written.
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE("stage " + std::to_string(s));
    // For example, for s = 1 the pass starts at 21760 + 27400 = 49160.
    const long pass = FIRST_STAGE_PASS + s * STAGE_PASS;
    // Only lane s is compared, because the other lanes come from the other stages' passes and are
    // checked in their own iterations. Lane 3 must stay 0 in every entry.
    auto expectEntry = [&](const MultiInt& entry, long draw, const char* table, int i) {
      ASSERT_EQ(entry[s], w[draw]) << table << " " << i;
      ASSERT_EQ(entry[3], 0) << table << " " << i;
    };
    // Entries start at 2 * 153 = 306. For example, i = 0 checks `table[306]` against draw pass +
    // 40.
    for (int i = 0; i < 14 * 153; ++i)
      expectEntry(PieceKingRelative::table[2 * 153 + i], pass + PIECE_KING_RELATIVE_IN_PASS + i, "PieceKingRelative",
                  i);
    for (int i = 0; i < King25EffectEach::BASE_SIZE; ++i)
      expectEntry(King25EffectEach::base[i], pass + KING25_EFFECT_EACH_BASE_IN_PASS + i, "King25EffectEachBase", i);
    // Only the first entry of this table takes a draw, one per pass.
    expectEntry(AllMajors::table[0], pass + ALL_MAJORS_IN_PASS, "AllMajors", 0);
    for (int i = 0; i < King25EffectTables::SIZE; ++i)
      expectEntry(King25EffectTables::defense[i], pass + KING25_EFFECT_DEFENSE_IN_PASS + i, "King25EffectDefense", i);
    for (int i = 0; i < King25EffectTables::Y_SIZE; ++i)
      expectEntry(King25EffectTables::defenseY[i], pass + KING25_EFFECT_DEFENSE_Y_IN_PASS + i, "King25EffectDefenseY",
                  i);
    // Each stage's block puts the opponent-king draws first and the own-king draws 14 * 153 = 2142
    // draws later. For example, own-king entry i = 0 of stage 0 is draw 103960 + 2142.
    const long kingTable = KING_TABLE_VALUE + s * KingTableValue::BLOCK;
    for (int i = 0; i < 14 * 153; ++i) {
      expectEntry(KingTableValue::opponentKing(2 * 153 + i), kingTable + i, "KingTableValue opponent", i);
      expectEntry(KingTableValue::ownKing(2 * 153 + i), kingTable + 14 * 153 + i, "KingTableValue own", i);
    }
  }
  // The first 306 entries take no draw in any pass and must still be all-zero default values.
  for (int i = 0; i < 2 * 153; ++i)
    ASSERT_EQ(PieceKingRelative::table[i], MultiInt()) << "the empty and frame codes have no weights";

  // Stage-major tables, two of them filled only here.
  auto expectStageMajor = [&](auto entry, int dimension, long first, const char* table) {
    // Stage-major means lane L of entry i is draw first + L * dimension + i. All of lane 0 comes
    // first, then all of lane 1, then all of lane 2.
    for (int i = 0; i < dimension; ++i) {
      const MultiInt& e = entry(i);
      ASSERT_EQ(e, MultiInt(w[first + i], w[first + dimension + i], w[first + 2 * dimension + i])) << table << " " << i;
      ASSERT_EQ(e[3], 0) << table << " " << i;
    }
  };
  expectStageMajor(KingRelativeExtra::entry, KingRelativeExtra::DIMENSION, KING_RELATIVE_EXTRA, "KingRelativeExtra");
  expectStageMajor(KingRelativeExtraY::entry, KingRelativeExtraY::DIMENSION, KING_RELATIVE_EXTRA_Y,
                   "KingRelativeExtraY");
  // This table exposes a raw array rather than an entry function, so a lambda adapts it to the
  // same call shape.
  expectStageMajor([](int i) -> const MultiInt& { return RookBishopKingRelative::table[i]; },
                   RookBishopKingRelative::SIZE, ROOK_BISHOP_KING_RELATIVE, "RookBishopKingRelative");
}

TEST_F(RandomWeightsTest, NoTermOfRandomGamesHasAFourthLane) {
  OpenMidEndingEval::setRandom();
  // Positions from a seeded random game read almost every term, so a stray write into lane 3 of
  // any table would show up in the sums.
  for (const NumEffectState& state : test::randomGamePositions(9104, 1, 80)) {
    const OpenMidEndingEval eval(state);
    ASSERT_EQ(eval.stageSum()[3], 0);
    ASSERT_EQ(eval.recalculated_stage_value[3], 0);
  }
}

// A table the initialisation must leave as it is.
struct KeptTable {
  // The name is used only in failure messages.
  const char* name;
  // This points at the first entry; `size` consecutive entries from here are copied. For the
  // `entry(0)` tables this relies on their entries being contiguous.
  const MultiInt* entries;
  int size;
};

// The list is rebuilt on each call. Its order must match the order of `KeptContents::tables`,
// because the test pairs them by index.
std::vector<KeptTable> keptTables() {
  return {
      {"PtypeYPawnY", PtypeYPawnY::table, PtypeYPawnY::SIZE},
      {"GoldSilverNearKing", GoldSilverNearKing::table, GoldSilverNearKing::SIZE},
      {"GoldSilverNearKingCombination", GoldSilverNearKing::combination, GoldSilverNearKing::COMBINATION_SIZE},
      {"OwnedPtypeSet", &OwnedPtypeSet::entry(0), OwnedPtypeSet::DIMENSION},
      {"PieceStandPresence", &PieceStandPresence::entry(0), PieceStandPresence::DIMENSION},
      {"King25AttackedRows", King25AttackedRows::table, King25AttackedRows::SIZE},
      {"King25AttackedRowsX", King25AttackedRows::tableX, King25AttackedRows::X_SIZE},
      {"King25AttackedRowsY", King25AttackedRows::tableY, King25AttackedRows::Y_SIZE},
      {"KingMobilityWithRook", KingMobilityWithHand::rookTable, KingMobilityWithHand::SIZE},
      {"KingMobilityWithBishop", KingMobilityWithHand::bishopTable, KingMobilityWithHand::SIZE},
      {"KingMobilityWithRookAndBishop", KingMobilityWithHand::rookBishopTable, KingMobilityWithHand::SIZE},
      {"King25Attack", King25Attack::table, King25Attack::SIZE},
      {"King25AttackY", King25Attack::tableY, King25Attack::Y_SIZE},
      {"SilverHead", SilverHead::table, SilverHead::SIZE},
      {"GoldKnightSquareOpen", GoldKnightSquareOpen::table, GoldKnightSquareOpen::SIZE},
      {"RookMobilitySum", RookMobility::sum, 34},
      {"RookMobilityX", RookMobility::x, 324},
      {"RookMobilityY", RookMobility::y, 324},
      {"PinnedPiece", PinnedPiece::table, 80},
      {"PinnedPieceDistance", PinnedPiece::distance, 560},
      {"PinnedPiecePawnThreat", PinnedPiece::threat, 48},
      {"BishopMobilityDiagonal", BishopMobility::diagonal, 18},
      {"King25SafeRows", King25SafeRows::table, King25SafeRows::SIZE},
      {"King25SafeRowsX", King25SafeRows::tableX, King25SafeRows::X_SIZE},
      {"King25SafeRowsY", King25SafeRows::tableY, King25SafeRows::Y_SIZE},
      {"King25AttackDefense", King25AttackDefense::table, King25AttackDefense::SIZE},
      {"King25AttackDefenseY", King25AttackDefense::tableY, King25AttackDefense::Y_SIZE},
      {"GoldSideBlocked", GoldSideBlocked::table, GoldSideBlocked::SIZE},
      {"RookPromoteDefenseByRook", RookPromoteDefense::byRookTable, RookPromoteDefense::BY_ROOK_SIZE},
      {"BishopHead", BishopHead::table, BishopHead::SIZE},
      {"PawnDropFileX", PawnDropFileX::table, PawnDropFileX::SIZE},
      {"PawnDropFile", PawnDropFile::table, PawnDropFile::SIZE},
      {"SilverFork", SilverFork::table, 5},
      {"BishopRookFork", BishopRookFork::table, 512},
      {"BishopStandCenterPiece", BishopStandCenterPiece::table, BishopStandCenterPiece::SIZE},
      {"BishopAndKingOwn", BishopAndKing::ownTable, BishopAndKing::SIZE},
      {"BishopAndKingOpponent", BishopAndKing::opponentTable, BishopAndKing::SIZE},
      {"BishopAndKingAll", BishopAndKing::allTable, BishopAndKing::SIZE},
      {"BishopFacingBishop", BishopFacingBishop::table, BishopFacingBishop::SIZE},
      {"RookPairRank", RookPairRank::table, RookPairRank::SIZE},
      {"RookFacingRook", RookFacingRook::table, RookFacingRook::SIZE},
  };
}

// Everything the initialisation must not touch, as it stands now.
struct KeptContents {
  std::vector<int> pieceValues;
  std::vector<std::int16_t> piecePairWeights;
  std::vector<int> kingPiecePair;
  std::vector<std::vector<MultiInt>> tables;

  // Values are copied out, so a snapshot taken before `setRandom` is not changed by it.
  static KeptContents now() {
    KeptContents k;
    // This records every owned piece type from `PTYPEO_MIN` to `PTYPEO_MAX` inclusive.
    for (int p = PTYPEO_MIN; p <= PTYPEO_MAX; ++p) k.pieceValues.push_back(PieceEval::value(static_cast<PtypeO>(p)));
    const Weights& pairs = OpenMidEndingEval::piecePairWeights();
    k.piecePairWeights.assign(pairs.data(), pairs.data() + pairs.dimension());
    // The flat index i is split into three coordinates: i / BLOCK_SIZE, then (i % BLOCK_SIZE) /
    // PIECE_INDEXES, then i % PIECE_INDEXES.
    for (int i = 0; i < KingPiecePair::DIMENSION; ++i)
      k.kingPiecePair.push_back(KingPiecePair::entry(i / KingPiecePair::BLOCK_SIZE,
                                                     i % KingPiecePair::BLOCK_SIZE / KingPiecePair::PIECE_INDEXES,
                                                     i % KingPiecePair::PIECE_INDEXES));
    for (const KeptTable& t : keptTables()) k.tables.emplace_back(t.entries, t.entries + t.size);
    return k;
  }
};

TEST_F(RandomWeightsTest, LeavesTheFlagsThePairsAndTheLaterFamiliesAlone) {
  loadRandomData();
  const KeptContents before = KeptContents::now();
  // The pair weights must be non-zero, or a reset to zero would pass the equality check unnoticed.
  ASSERT_NE(before.piecePairWeights, std::vector<std::int16_t>(before.piecePairWeights.size()));
  OpenMidEndingEval::setRandom();
  // After a load, the initialisation leaves both flags set.
  EXPECT_TRUE(OpenMidEndingEval::weightsLoaded());
  EXPECT_TRUE(OpenMidEndingEval::initialized());
  const KeptContents after = KeptContents::now();
  EXPECT_EQ(after.pieceValues, before.pieceValues);
  EXPECT_EQ(after.piecePairWeights, before.piecePairWeights);
  EXPECT_EQ(after.kingPiecePair, before.kingPiecePair);
  for (std::size_t t = 0; t < keptTables().size(); ++t) {
    // Each kept table must be non-zero before as well, for the same reason.
    EXPECT_NE(before.tables[t], std::vector<MultiInt>(before.tables[t].size())) << keptTables()[t].name;
    EXPECT_EQ(after.tables[t], before.tables[t]) << keptTables()[t].name;
  }

  // Without a load the flags stay clear: the searches still refuse to start.
  resetLearnedData();
  OpenMidEndingEval::setRandom();
  EXPECT_FALSE(OpenMidEndingEval::weightsLoaded());
  EXPECT_FALSE(OpenMidEndingEval::initialized());
}

// A fingerprint of the tables: the raw tables only the initialisation fills, the copied ones, and
// the terms of positions of random games, which read nearly every other table.
std::uint64_t tablesChecksum() {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&](const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  };
  // Whole arrays are hashed as raw bytes, lane 3 included.
  add(King25EffectTables::attack, sizeof King25EffectTables::attack);
  add(King25EffectTables::attackY, sizeof King25EffectTables::attackY);
  add(King25EffectTables::defense, sizeof King25EffectTables::defense);
  add(King25EffectTables::defenseY, sizeof King25EffectTables::defenseY);
  add(PieceKingRelative::table, sizeof PieceKingRelative::table);
  // Hashing from `entry(0)` for `DIMENSION` entries assumes the entries are contiguous.
  add(&KingRelativeExtra::entry(0), KingRelativeExtra::DIMENSION * sizeof(MultiInt));
  add(&KingRelativeExtraY::entry(0), KingRelativeExtraY::DIMENSION * sizeof(MultiInt));
  for (const NumEffectState& state : test::randomGamePositions(9104, 1, 60)) {
    const OpenMidEndingEval eval(state);
    const MultiInt stages = eval.stageSum();
    const int integers = eval.integerTerms();
    // Each position adds the bytes of its staged sum and of its integer terms.
    add(&stages, sizeof stages);
    add(&integers, sizeof integers);
  }
  return hash;
}

// Runs `draw` then the initialisation in a child process and returns the child's checksum.
template <class Draw>
std::uint64_t checksumInChild(Draw draw) {
  int pipeEnds[2];
  EXPECT_EQ(::pipe(pipeEnds), 0);
  // The child gets a copy of the process, draw count included. Its draws and `setRandom` never
  // advance the parent's count, so each child starts from the same count.
  const pid_t child = ::fork();
  // Only the child runs this branch. It closes the read end so the parent sees end-of-file if the
  // child dies.
  if (child == 0) {
    ::close(pipeEnds[0]);
    draw();
    OpenMidEndingEval::setRandom();
    const std::uint64_t checksum = tablesChecksum();
    // The child leaves with `_exit`, which runs no exit handlers or static destructors, so the
    // test framework's shutdown does not also run in the child. Exit code 1 reports a short write.
    const bool written = ::write(pipeEnds[1], &checksum, sizeof checksum) == sizeof checksum;
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  // If the child wrote nothing, `read` returns 0 and the checksum stays 0; the check on the next
  // line then fails.
  std::uint64_t checksum = 0;
  EXPECT_EQ(::read(pipeEnds[0], &checksum, sizeof checksum), static_cast<ssize_t>(sizeof checksum));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child must end normally with status 0, which means its write was complete.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return checksum;
}

TEST_F(RandomWeightsTest, TheSameDrawsBeforeGiveTheSameTablesInAnyProcess) {
  // This is 1000 draws past the current count, which every child starts from.
  const std::uint64_t target = fixedSeedDrawCount() + 1000;
  // The same count reached one draw at a time and in one batch.
  const std::uint64_t oneByOne = checksumInChild([&] {
    while (fixedSeedDrawCount() < target) randomWithFixedSeed();
  });
  // The batch is sized from the count inside the child, which equals the parent's count at fork
  // time.
  const std::uint64_t inOneBatch = checksumInChild([&] {
    std::vector<std::uint32_t> draws(target - fixedSeedDrawCount());
    drawWithFixedSeed(draws.data(), draws.size());
  });
  // One draw more than the others must change the tables.
  const std::uint64_t oneMore = checksumInChild([&] {
    while (fixedSeedDrawCount() < target + 1) randomWithFixedSeed();
  });
  EXPECT_EQ(oneByOne, inOneBatch);
  EXPECT_NE(oneMore, oneByOne) << "the tables follow the draws taken before";
}

}  // namespace
}  // namespace zuk::eval::ml

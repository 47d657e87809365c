// The learned terms that read the king-area summary: the attacked and safe row patterns of each
// king's area and the attack and defence strength at it.
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/king25_attack_strength.h"
#include "eval/ml/king25_rows.h"
#include "eval/ml/learned_data_fixture.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weight_file_format.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;

using test::blockNamed;
using test::clear;
using test::negated;
using test::position;

// Every table of this file is zero while a test runs.
class KingAreaStrengthTest : public test::ZeroedTablesTest {
 protected:
  // All ten tables are cleared before and after each test, so a test only has to undo cells it
  // sets within a loop.
  void clearTables() override {
    clear(King25AttackedRows::table);
    clear(King25AttackedRows::tableX);
    clear(King25AttackedRows::tableY);
    clear(King25SafeRows::table);
    clear(King25SafeRows::tableX);
    clear(King25SafeRows::tableY);
    clear(King25Attack::table);
    clear(King25Attack::tableY);
    clear(King25AttackDefense::table);
    clear(King25AttackDefense::tableY);
  }
};

// `first` and `second` each take five bits and `kind` sits above them. For example, u(0, 3, 1) =
// 97 and u(7, 5, 3) = 7168 + 163 = 7331.
int u(int kind, int first, int second) { return 1024 * kind + 32 * first + second; }

// Distinct patterns, so that every pair index names its files.
constexpr int PATTERNS[5] = {1, 2, 3, 4, 5};

// One table entry set to 1 in lane 0 and the king value read from the patterns above.
struct RowCase {
  const char* sfen;  // BLACK's king's place; the flipped fixture puts WHITE's king there
  const char* table;
  int index;
  int expected;
  const char* why;
};

// Only the file and rank tables of the attacked rows can be probed here, plus all three safe-row
// tables. Any other name throws.
MultiInt* rowCell(const std::string& table, int index) {
  if (table == "attacked x") return &King25AttackedRows::tableX[index];
  if (table == "attacked y") return &King25AttackedRows::tableY[index];
  if (table == "safe") return &King25SafeRows::table[index];
  if (table == "safe x") return &King25SafeRows::tableX[index];
  if (table == "safe y") return &King25SafeRows::tableY[index];
  throw std::logic_error("no table " + table);
}

TEST_F(KingAreaStrengthTest, RowPairsByFoldedFileAndRank) {
  const char* file5 = "k8/9/9/9/4K4/9/9/9/9 b - 1";  // view file 5, c 4, m 4
  const char* file6 = "k8/9/9/9/9/9/9/9/3K5 b - 1";  // view file 6, c 3, m 8
  const char* file4 = "k8/9/9/9/9/9/9/9/5K3 b - 1";  // view file 4, c 3, m 8
  // File tables are indexed as 5 × pair + c and rank tables as 9 × pair + m, with c and m taken
  // from the fixture comments. For example, 5 × u(0, 3, 1) + 4 = 489.
  const RowCase cases[] = {
      // Attacked rows: kind 0 pairs pattern 2 with pattern 0, kind 7 pattern 4 with pattern 2.
      {file5, "attacked x", 5 * u(0, 3, 1) + 4, 1, "file 5 reads the patterns as they are"},
      {file5, "attacked y", 9 * u(0, 3, 1) + 4, 1, "rank table"},
      {file5, "attacked y", 9 * u(7, 5, 3) + 4, 1, "kind 7"},
      {file5, "attacked y", 9 * u(0, 1, 2) + 4, 0, "the outer pair 0-1 is not rated"},
      {file6, "attacked x", 5 * u(0, 3, 5) + 3, 1, "file 6 reverses the patterns for the file table"},
      {file6, "attacked x", 5 * u(0, 3, 1) + 3, 0, "not as they are"},
      {file6, "attacked y", 9 * u(0, 3, 1) + 8, 1, "the rank table never reverses"},
      {file4, "attacked x", 5 * u(0, 3, 1) + 3, 1, "file 4: c 3 without reversal"},
      // Safe rows: kind k pairs pattern k + 1 with pattern k.
      {file5, "safe", u(0, 2, 1), 1, "kind 0"},
      {file5, "safe", u(3, 5, 4), 1, "kind 3"},
      {file5, "safe x", 5 * u(1, 3, 2) + 4, 1, "file table"},
      {file5, "safe y", 9 * u(2, 4, 3) + 4, 1, "rank table"},
      {file6, "safe x", 5 * u(0, 4, 5) + 3, 1, "reversed: Q1 = P3, Q0 = P4"},
      {file6, "safe", u(0, 2, 1), 1, "the base never reverses"},
      {file6, "safe y", 9 * u(0, 2, 1) + 8, 1, "nor the rank table"},
  };
  // Each case runs unflipped and flipped and expects the same value both times, so kingValue reads
  // WHITE's king in WHITE's own view without negating it.
  for (const RowCase& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped " : " ") + c.table + ": " + c.why);
      MultiInt* cell = rowCell(c.table, c.index);
      *cell = MultiInt(1, 0, 0);
      const NumEffectState state = position(c.sfen, flip);
      const bool safe = std::string(c.table).starts_with("safe");
      const MultiInt value = safe ? (flip ? King25SafeRows::kingValue<WHITE>(state, PATTERNS)
                                          : King25SafeRows::kingValue<BLACK>(state, PATTERNS))
                                  : (flip ? King25AttackedRows::kingValue<WHITE>(state, PATTERNS)
                                          : King25AttackedRows::kingValue<BLACK>(state, PATTERNS));
      EXPECT_EQ(value[0], c.expected);
      *cell = MultiInt();
    }
}

TEST_F(KingAreaStrengthTest, AKingOnTheEdgePairsTheOffBoardFilesWithTheBoard) {
  // BLACK's king on 1i, WHITE's gold on 2g: attacked rows 31, 31, 27, 26, 27 and safe rows 0, 0,
  // 0, 5, 4 (the two files beyond the edge are 31 and 0); view file 1, c 0, m 8.
  const char* sfen = "4k4/9/9/9/9/9/7g1/9/8K b - 1";
  struct Case {
    const char* table;
    int index;
    bool safe;
  } const cases[] = {
      {"attacked y", 9 * u(0, 27, 31) + 8, false}, {"attacked x", 5 * u(3, 27, 31) + 0, false},
      {"attacked y", 9 * u(4, 26, 31) + 8, false}, {"safe", u(0, 0, 0), true},
      {"safe y", 9 * u(2, 5, 0) + 8, true},        {"safe x", 5 * u(3, 4, 5) + 0, true},
  };
  // The cell is set in lane 1, the lane that is read. Safe rows are read through the signed term,
  // which is negated for WHITE. Attacked rows are read from the king's stored entry, index 0 for
  // BLACK and 1 for WHITE after the flip.
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.index) + (flip ? " flipped" : ""));
      MultiInt* cell = rowCell(c.table, c.index);
      *cell = MultiInt(0, 1, 0);
      const NumEffectState state = position(sfen, flip);
      const OpenMidEndingEval eval(state);
      const int king = flip ? 1 : 0;
      if (c.safe)
        EXPECT_EQ(King25SafeRows::eval(state, eval)[1], flip ? -1 : 1);
      else
        EXPECT_EQ(eval.king25_attacked_rows[king][1], 1) << "neither entry is negated";
      *cell = MultiInt();
    }
}

// Per table: a stage-major set-up given a weight vector with one cell set reaches exactly one
// entry in one lane.
TEST_F(KingAreaStrengthTest, StageMajorSetUpsFillEachLane) {
  struct Table {
    const char* name;
    std::function<void(const Weights&)> setUp;
    MultiInt* entries;
    int size;
  } const tables[] = {
      {"attacked rows", King25AttackedRows::setUp, King25AttackedRows::table, King25AttackedRows::SIZE},
      {"attacked rows x", King25AttackedRows::setUpX, King25AttackedRows::tableX, King25AttackedRows::X_SIZE},
      {"safe rows", King25SafeRows::setUp, King25SafeRows::table, King25SafeRows::SIZE},
      {"safe rows x", King25SafeRows::setUpX, King25SafeRows::tableX, King25SafeRows::X_SIZE},
      {"safe rows y", King25SafeRows::setUpY, King25SafeRows::tableY, King25SafeRows::Y_SIZE},
      {"attack", King25Attack::setUp, King25Attack::table, King25Attack::SIZE},
      {"attack y", King25Attack::setUpY, King25Attack::tableY, King25Attack::Y_SIZE},
      {"attack defense", King25AttackDefense::setUp, King25AttackDefense::table, King25AttackDefense::SIZE},
      {"attack defense y", King25AttackDefense::setUpY, King25AttackDefense::tableY, King25AttackDefense::Y_SIZE},
  };
  for (const Table& t : tables)
    for (int lane = 0; lane < 3; ++lane) {
      SCOPED_TRACE(std::string(t.name) + " lane " + std::to_string(lane));
      // The entry falls at two thirds of the table plus the lane, so each lane probes a different
      // entry. With size 900, lane 2 sets integer 1800 + 602 and must reach only entry 602, lane
      // 2.
      const int entry = (t.size * 2) / 3 + lane;
      Weights weights(static_cast<std::size_t>(3 * t.size));
      weights.setValue(static_cast<std::size_t>(lane * t.size + entry), 7);
      t.setUp(weights);
      int reached = 0;
      for (int i = 0; i < t.size; ++i)
        for (int l = 0; l < MultiInt::LANES; ++l)
          if (t.entries[i][l] != 0) {
            ++reached;
            EXPECT_EQ(i, entry);
            EXPECT_EQ(l, lane);
          }
      EXPECT_EQ(reached, 1);
      // Feeding an all-zero vector through the set-up clears the table for the next lane.
      t.setUp(Weights(static_cast<std::size_t>(3 * t.size)));
    }
}

TEST_F(KingAreaStrengthTest, TheAttackedRowsRankTableCarriesTheBase) {
  Weights base(3 * King25AttackedRows::SIZE), y(3 * King25AttackedRows::Y_SIZE);
  // u(5, 17, 9) = 5673. Lane 1 of the base entry is 5, and lane 1 at rank 2 of the rank table is
  // 3.
  const int pair = u(5, 17, 9);
  base.setValue(King25AttackedRows::SIZE + pair, 5);         // lane 1
  y.setValue(King25AttackedRows::Y_SIZE + 9 * pair + 2, 3);  // lane 1, m 2
  King25AttackedRows::setUp(base);
  King25AttackedRows::setUpY(y);
  // Every rank of the pair gets the base, and rank 2 gets base plus its own value, 5 + 3 = 8. The
  // next pair's entry stays zero, so the base is not spread to other pairs.
  for (int m = 0; m < 9; ++m) EXPECT_EQ(King25AttackedRows::tableY[9 * pair + m], MultiInt(0, m == 2 ? 8 : 5, 0));
  EXPECT_EQ(King25AttackedRows::tableY[9 * (pair + 1)], MultiInt());
}

// The attack index of A against its opponent's king, taken apart.
struct AttackIndex {
  int g, ka, h, kh, s;
};

template <Player A>
AttackIndex attackIndex(const NumEffectState& state) {
  // The index is g + 10 ka + 20 h + 200 kh + 400 s, taken apart below. For example, {0, 0, 4, 1,
  // 0} is 80 + 200 = 280.
  const int i = King25Attack::index<A>(state, OpenMidEndingEval(state));
  return {i % 10, i / 10 % 2, i / 20 % 10, i / 200 % 2, i / 400};
}

TEST_F(KingAreaStrengthTest, AttackCountsHeavyPiecesKnightsHandsAndBackUp) {
  struct Case {
    const char* sfen;  // BLACK attacks WHITE's king; the flipped fixture the other way round
    AttackIndex expected;
    const char* why;
  } const cases[] = {
      {"4k4/9/4+P4/9/9/9/9/9/4K4 b - 1", {1, 0, 0, 0, 0}, "a promoted pawn counts in g"},
      {"4k4/9/9/4P4/9/9/9/9/4K4 b - 1", {0, 0, 0, 0, 0}, "an unpromoted pawn does not"},
      {"4k4/9/9/9/4N4/9/9/9/4K4 b - 1", {0, 1, 0, 0, 0}, "an unpromoted knight sets ka only"},
      {"4k4/9/9/4+N4/9/9/9/9/4K4 b - 1", {1, 0, 0, 0, 0}, "a promoted knight counts in g, not ka"},
      {"4k4/9/9/9/9/9/9/9/4K4 b N 1", {0, 0, 0, 1, 0}, "a knight in hand"},
      {"4k4/9/9/9/9/9/9/9/4K4 b RBGSNLP 1", {0, 0, 4, 1, 0}, "golds, silvers, bishops and rooks in hand"},
      {"4k4/4P4/9/9/9/9/9/9/4K4 w - 1", {0, 0, 0, 0, 1}, "a checking pawn outside G counts in s"},
      {"4k4/4P4/4G4/9/9/9/9/9/4K4 w - 1", {1, 0, 0, 0, 1}, "its gold counts in g, not in s"},
      {"9/9/4k4/9/4K4/9/9/9/9 b - 1", {1, 0, 0, 0, 0}, "the attacker's king counts in g"},
      {"4k4/9/3G1G3/9/9/9/9/9/4K4 b 2R2B4S2G 1", {2, 0, 9, 0, 0}, "ten heavy pieces in hand cap h at 9"},
      {"9/2+S+S+N+N+L2/2+P+P+P+P+P2/2+P+P+P+R+P2/2+P+Pk+P+P2/2+P+P+P+BG2/2GGG+S+SK1/2+L+L+L+P+P2/2+N+N+R+B3 w - 1",
       {9, 0, 0, 0, 0},
       "a crowded area caps g at 9"},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      // Leftover pieces go to WHITE's hand, and after the flip the roles are swapped and WHITE's
      // attack is read.
      const NumEffectState state = position(c.sfen, flip);
      const AttackIndex i = flip ? attackIndex<WHITE>(state) : attackIndex<BLACK>(state);
      EXPECT_EQ(i.g, c.expected.g);
      EXPECT_EQ(i.ka, c.expected.ka);
      EXPECT_EQ(i.h, c.expected.h);
      EXPECT_EQ(i.kh, c.expected.kh);
      EXPECT_EQ(i.s, c.expected.s);
    }
}

TEST_F(KingAreaStrengthTest, AttackAgainstDefenceCountsBoardAndHand) {
  struct Case {
    const char* sfen;  // BLACK attacks WHITE's king
    int a, d;
    const char* why;
  } const cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, 1, "the defending king bears on its own area"},
      {"4k4/9/3G1G3/9/9/9/9/9/4K4 b 2R2B4S2G 1", 9, 1, "two on the board and ten in hand cap a at 9"},
      {"4k4/3gsg3/9/9/9/9/9/9/4K4 b bs 1", 0, 6, "the defender's board pieces and hand"},
      {"4k4/9/4+P4/9/9/9/9/9/4K4 b - 1", 1, 1, "a promoted pawn attacks"},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      // `complete` is false so the hands hold only what the SFEN lists; leftover pieces would
      // otherwise change the defender's count.
      const NumEffectState state = position(c.sfen, flip, false);
      const OpenMidEndingEval eval(state);
      const int i =
          flip ? King25AttackDefense::index<WHITE>(state, eval) : King25AttackDefense::index<BLACK>(state, eval);
      // The index is a + 10 d; for example, a defence of 6 with no attack gives 60.
      EXPECT_EQ(i % 10, c.a);
      EXPECT_EQ(i / 10, c.d);
    }
}

TEST_F(KingAreaStrengthTest, TheRankCountsFromTheAttackersSide) {
  struct Case {
    const char* sfen;  // WHITE's king attacked by BLACK
    int r;
  } const cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 0},
      {"9/9/9/9/9/9/4k4/9/4K4 b - 1", 6},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped" : ""));
      const NumEffectState state = position(c.sfen, flip);
      const OpenMidEndingEval eval(state);
      const int attack = flip ? King25Attack::index<WHITE>(state, eval) : King25Attack::index<BLACK>(state, eval);
      const int defense =
          flip ? King25AttackDefense::index<WHITE>(state, eval) : King25AttackDefense::index<BLACK>(state, eval);
      // Lane 2 of the attack rank table and lane 1 of the defence rank table are set at rank r, so
      // each term reads back only that cell. WHITE's values come back negated.
      King25Attack::tableY[9 * attack + c.r] = MultiInt(0, 0, 1);
      King25AttackDefense::tableY[9 * defense + c.r] = MultiInt(0, 1, 0);
      const MultiInt a = flip ? King25Attack::evalFor<WHITE>(state, eval) : King25Attack::evalFor<BLACK>(state, eval);
      const MultiInt d =
          flip ? King25AttackDefense::evalFor<WHITE>(state, eval) : King25AttackDefense::evalFor<BLACK>(state, eval);
      EXPECT_EQ(a, flip ? MultiInt(0, 0, -1) : MultiInt(0, 0, 1));
      EXPECT_EQ(d, flip ? MultiInt(0, -1, 0) : MultiInt(0, 1, 0));
      // Both cells are restored because the tables are only cleared between tests, not between the
      // flipped and unflipped runs.
      King25Attack::tableY[9 * attack + c.r] = MultiInt();
      King25AttackDefense::tableY[9 * defense + c.r] = MultiInt();
    }
}

TEST_F(KingAreaStrengthTest, TheLoaderHandsEachBlockToItsTable) {
  test::TemporaryDirectory directory;
  GeneratedDataOptions options;
  options.mode = GeneratedDataMode::Index;
  generateLearnedData(directory.path(), options);
  ASSERT_TRUE(OpenMidEndingEval::load(directory.file("data/test-eval.txt")));
  // In an index-coded file integer i of the block at position n holds 100 n + i % 100.
  auto coded = [](const std::string& name, int integer) { return 100 * blockNamed(name).position + integer % 100; };
  const int pair = u(6, 30, 7);
  struct Case {
    const char* what;
    int actual, expected;
  } const cases[] = {
      {"attacked rows", King25AttackedRows::table[pair][1], coded("King25AttackedRows", 8192 + pair)},
      {"attacked rows x", King25AttackedRows::tableX[40959][2], coded("King25AttackedRowsX", 2 * 40960 + 40959)},
      {"attacked rows y with the base", King25AttackedRows::tableY[9 * pair + 4][0],
       coded("King25AttackedRowsY", 9 * pair + 4) + coded("King25AttackedRows", pair)},
      {"safe rows", King25SafeRows::table[17][0], coded("King25SafeRows", 17)},
      {"safe rows x", King25SafeRows::tableX[3][1], coded("King25SafeRowsX", 20480 + 3)},
      {"safe rows y", King25SafeRows::tableY[36863][2], coded("King25SafeRowsY", 2 * 36864 + 36863)},
      {"attack", King25Attack::table[2399][1], coded("King25Attack", 2400 + 2399)},
      {"attack y", King25Attack::tableY[5][2], coded("King25AttackY", 2 * 21600 + 5)},
      {"attack defense", King25AttackDefense::table[42][0], coded("King25AttackDefense", 42)},
      {"attack defense y", King25AttackDefense::tableY[899][1], coded("King25AttackDefenseY", 900 + 899)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

using KingAreaStrengthRandomTest = test::RandomLearnedDataTest<38>;

const char* const KING_AREA_STRENGTH_FIXTURES[] = {
    "startpos",
    "k8/9/9/9/9/9/7g1/9/8K b - 1",
    "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN2KG1NL b BPb 1",
    "9/9/2GSGS3/2+P1+P4/2RkN4/2B1B4/2LGLG3/3+S5/8K b - 1",
    "ln1gk2nl/1r1s1+B3/p1ppp2pp/5pp2/1p7/2P3P2/PPBPPP1PP/2G4R1/LN2KGSNL w GS 1",
    "lnsgkg1nl/6rs1/pppppp+Bpp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 1",
};

TEST_F(KingAreaStrengthRandomTest, TurningTheBoardRoundNegatesTheTerms) {
  for (const char* sfen : KING_AREA_STRENGTH_FIXTURES) {
    SCOPED_TRACE(sfen);
    const NumEffectState state = position(sfen), flippedState = position(sfen, true);
    const OpenMidEndingEval eval(state), flipped(flippedState);
    // The attacked-row entries are stored per king in its owner's view, so flipping swaps the two
    // entries instead of negating them. The other three terms must negate.
    EXPECT_EQ(flipped.king25_attacked_rows[0], eval.king25_attacked_rows[1]) << "stored in the owner's view";
    EXPECT_EQ(flipped.king25_attacked_rows[1], eval.king25_attacked_rows[0]);
    EXPECT_EQ(King25SafeRows::eval(flippedState, flipped), negated(King25SafeRows::eval(state, eval)));
    EXPECT_EQ(King25Attack::eval(flippedState, flipped), negated(King25Attack::eval(state, eval)));
    EXPECT_EQ(King25AttackDefense::eval(flippedState, flipped), negated(King25AttackDefense::eval(state, eval)));
    EXPECT_NE(eval.king25_attacked_rows[0], MultiInt()) << "the random tables reach the fixture";
    // startpos is exempt only from the non-zero attack check.
    if (std::string(sfen) != "startpos") {
      EXPECT_NE(King25Attack::eval(state, eval), MultiInt());
    }
  }
}

TEST_F(KingAreaStrengthRandomTest, TheAttackedRowsTermIsTheDifferenceOfTheStoredEntries) {
  for (const char* sfen : KING_AREA_STRENGTH_FIXTURES) {
    const NumEffectState state = position(sfen);
    const OpenMidEndingEval eval(state);
    // The attacked-row term is BLACK's stored entry minus WHITE's stored entry.
    EXPECT_EQ(King25AttackedRows::eval(state, eval), eval.king25_attacked_rows[0] - eval.king25_attacked_rows[1])
        << sfen;
  }
}

}  // namespace
}  // namespace zuk::eval::ml

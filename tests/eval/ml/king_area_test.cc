// The learned terms of the kings' 5 x 5 areas: the area summary and its count terms, the effect
// class of every area square, and the pieces on opposite sides of each king.
#include "eval/ml/generated_data.h"
#include "eval/ml/king25_effect_each.h"
#include "eval/ml/king25_summary.h"
#include "eval/ml/king3pieces.h"
#include "eval/ml/learned_data_fixture.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weight_file_format.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;

NumEffectState positionKingArea(const std::string& sfen) { return NumEffectState(test::stateFromSfen(sfen, WHITE)); }

// Fixtures: corner, edge and central kings, crowded areas, pieces in hand.
const char* const KING_AREA_FIXTURES[] = {
    "startpos",
    "k8/9/9/9/9/9/7g1/9/8K b - 1",
    "4k4/9/9/9/9/9/9/9/4K4 b - 1",
    "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN2KG1NL b BPb 1",
    "9/9/2GSGS3/2+P1+P4/2RkN4/2B1B4/2LGLG3/3+S5/8K b - 1",
    "ln1gk2nl/1r1s1+B3/p1ppp2pp/5pp2/1p7/2P3P2/PPBPPP1PP/2G4R1/LN2KGSNL w GS 1",
};

// The summary of D's king's area as a person would gather it, piece by piece and square by
// square, with A = D's opponent.
struct ReferenceSummary {
  std::set<int> pieces;
  int attackEffects = 0, defenseEffects = 0, attackPieces = 0, defensePieces = 0, supported = 0;
  int attacked[5] = {}, safe[5] = {};
  int uncappedAttackEffects = 0, uncappedAttackPieces = 0;
};

ReferenceSummary referenceSummary(const NumEffectState& state, Player d) {
  const Player a = alt(d);
  const Position king = state.kingSquareOf(d);
  auto inArea = [&](Position s) { return std::abs(s.x() - king.x()) <= 2 && std::abs(s.y() - king.y()) <= 2; };
  ReferenceSummary r;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      if (inArea(Position(x, y))) {
        r.attackEffects += state.countEffect(a, Position(x, y));
        r.defenseEffects += state.countEffect(d, Position(x, y));
        for (int n = 0; n < 40; ++n)
          if (state.hasEffectByNumber(n, Position(x, y))) r.pieces.insert(n);
      }
  for (int n : r.pieces) {
    const Piece piece = state.pieceWord(n);
    if (piece.owner() == a) {
      ++r.attackPieces;
      if (state.hasEffectAt(a, piece.square())) ++r.supported;
    } else {
      ++r.defensePieces;
    }
  }
  // Rows by view file offset j and view rank offset i, both -2..2, from D's side.
  const int sign = d == BLACK ? 1 : -1;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      const int x = king.x() + sign * (j - 2), y = king.y() + sign * (i - 2);
      if (x < 1 || x > 9 || y < 1 || y > 9) {
        r.attacked[j] |= 1 << i;
        continue;
      }
      const Position s(x, y);
      const Piece occupant = state.boardWord(s);
      if (state.hasEffectAt(a, s))
        r.attacked[j] |= 1 << i;
      else if (occupant.isEmptyCell() || occupant.owner() == a)
        r.safe[j] |= 1 << i;
    }
  r.uncappedAttackEffects = r.attackEffects;
  r.uncappedAttackPieces = r.attackPieces;
  r.attackEffects = std::min(r.attackEffects, 127);
  r.defenseEffects = std::min(r.defenseEffects, 127);
  r.attackPieces = std::min(r.attackPieces, 16);
  r.defensePieces = std::min(r.defensePieces, 16);
  r.supported = std::min(r.supported, 16);
  return r;
}

TEST(King25SummaryTest, MatchesAPieceByPieceCount) {
  for (const char* sfen : KING_AREA_FIXTURES) {
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(sfen) + (flip ? " flipped" : ""));
      const NumEffectState state(flip ? test::flipped(test::stateFromSfen(sfen, WHITE))
                                      : test::stateFromSfen(sfen, WHITE));
      const OpenMidEndingEval eval(state);
      for (Player d : {BLACK, WHITE}) {
        const ReferenceSummary r = referenceSummary(state, d);
        const int k = playerToIndex(d), a = playerToIndex(alt(d));
        std::set<int> pieces;
        for (int n = 0; n < 40; ++n)
          if (eval.king25_pieces[k].test(n)) pieces.insert(n);
        EXPECT_EQ(pieces, r.pieces) << d;
        EXPECT_EQ(eval.king25_attack[a], (King25Count{r.attackEffects, r.attackPieces})) << d;
        EXPECT_EQ(eval.king25_defense[k], (King25Count{r.defenseEffects, r.defensePieces})) << d;
        EXPECT_EQ(eval.king25_supported_count[a], r.supported) << d;
        EXPECT_TRUE(std::equal(r.attacked, r.attacked + 5, eval.attacked_row_bits[k])) << d;
        EXPECT_TRUE(std::equal(r.safe, r.safe + 5, eval.safe_row_bits[k])) << d;
      }
    }
  }
}

TEST(King25SummaryTest, CornerKingRowsAndTheDefendersOwnKing) {
  // BLACK's king on 1i, WHITE's gold on 2g covering 1g, 3g and rank 8 of files 1-3.
  const OpenMidEndingEval eval(positionKingArea("k8/9/9/9/9/9/7g1/9/8K b - 1"));
  const int attacked[5] = {31, 31, 27, 26, 27};
  const int safe[5] = {0, 0, 0, 5, 4};
  EXPECT_TRUE(std::equal(attacked, attacked + 5, eval.attacked_row_bits[0]));
  EXPECT_TRUE(std::equal(safe, safe + 5, eval.safe_row_bits[0]));
  EXPECT_EQ(eval.king25_defense[0], (King25Count{3, 1})) << "the king's own three effects";
  EXPECT_EQ(eval.king25_attack[1], (King25Count{5, 1}));
  EXPECT_EQ(eval.king25_supported_count[1], 0);
}

TEST(King25SummaryTest, CrowdedAreasAreCapped) {
  // All 38 other pieces are BLACK's, mostly promoted, filling and surrounding WHITE's king's area.
  const NumEffectState state = positionKingArea(
      "9/2+S+S+N+N+L2/2+P+P+P+P+P2/2+P+P+P+R+P2/2+P+Pk+P+P2/2+P+P+P+BG2/2GGG+S+SK1/2+L+L+L+P+P2/2+N+N+R+B3 w - 1");
  const OpenMidEndingEval eval(state);
  const ReferenceSummary r = referenceSummary(state, WHITE);
  EXPECT_EQ(eval.king25_attack[0], (King25Count{127, 16}));
  EXPECT_EQ(eval.king25_supported_count[0], 16);
  EXPECT_GT(r.uncappedAttackPieces, 16);
  EXPECT_GT(r.uncappedAttackEffects, 127);
}

struct KingAreaUpdated {
  OpenMidEndingEval before, after;
};

KingAreaUpdated updatedAfterKingArea(const std::string& sfen, const std::string& usi) {
  NumEffectState state = positionKingArea(sfen);
  const Move move = record::usi::strToMove(usi, state);
  KingAreaUpdated u{OpenMidEndingEval(state), OpenMidEndingEval(state)};
  state::makeUnmakeMove(state, move, [&](Position) {
    u.after.update(state, move);
    EXPECT_EQ(firstDifference(u.after, OpenMidEndingEval(state), state), "") << usi;
  });
  return u;
}

TEST(King25SummaryTest, UpdateKeepsOrRebuildsTheSummary) {
  // BLACK's lance on 1i reaches WHITE's king area on file 1; the silver on 2h protects it.
  const char* sfen = "6k2/9/9/9/9/9/9/7S1/K7L b - 1";
  const KingAreaUpdated far = updatedAfterKingArea(sfen, "9i8i");
  EXPECT_EQ(far.after.king25_supported_count[0], 1);
  EXPECT_EQ(far.after.king25_attack[0], far.before.king25_attack[0]);
  // The silver steps away: nothing changes inside the area, but the lance loses its support.
  const KingAreaUpdated unprotected = updatedAfterKingArea(sfen, "2h2g");
  EXPECT_EQ(unprotected.before.king25_supported_count[0], 1);
  EXPECT_EQ(unprotected.after.king25_supported_count[0], 0);
}

TEST(King25EffectEachTest, EffectClasses) {
  King25EffectEach::setUp(Weights(18720));
  struct Case {
    int own, opp, q;
  } const cases[] = {{3, 1, 7}, {0, 3, 3}, {1, 1, 5}, {0, 0, 0}, {4, 0, 2}, {1, 0, 1}, {2, 0, 2},
                     {9, 0, 2}, {0, 1, 4}, {0, 9, 3}, {5, 1, 7}, {2, 1, 6}, {1, 2, 4}, {15, 15, 5}};
  for (const Case& c : cases) EXPECT_EQ(King25EffectEach::effectClass(c.own, c.opp), 3 * c.q) << c.own << " " << c.opp;
}

// The tables these tests write one cell at a time and then read as a whole: zero when a test
// starts, whatever an earlier test loaded, and zero again when it ends.
class KingAreaTablesTest : public test::LearnedDataTest {
 protected:
  void SetUp() override {
    test::LearnedDataTest::SetUp();
    clearTables();
  }
  void TearDown() override {
    clearTables();
    test::LearnedDataTest::TearDown();
  }

  static void clearTables() {
    std::fill(std::begin(King25EffectEach::xy), std::end(King25EffectEach::xy), MultiInt());
    std::fill(std::begin(King3pieces::table), std::end(King3pieces::table), MultiInt());
    std::fill(std::begin(King3pieces::tableX), std::end(King3pieces::tableX), MultiInt());
    std::fill(std::begin(King3pieces::tableY), std::end(King3pieces::tableY), MultiInt());
  }
};

TEST_F(KingAreaTablesTest, EveryAreaSquareOnTheBoardCounts) {
  King25EffectEach::setUp(Weights(18720));
  std::fill(std::begin(King25EffectEach::xy), std::end(King25EffectEach::xy), MultiInt(1, 0, 0));
  struct Case {
    const char* sfen;
    int black, white;
  } const cases[] = {
      {"k8/9/9/9/9/9/9/9/8K b - 1", 9, 9},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 15, 15},
      {"9/9/9/9/1k2K4/9/9/9/9 b - 1", 25, 20},
  };
  for (const Case& c : cases) {
    const OpenMidEndingEval eval(positionKingArea(c.sfen));
    EXPECT_EQ(eval.king25_effect_each[0][0], c.black) << c.sfen;
    EXPECT_EQ(eval.king25_effect_each[1][0], -c.white) << c.sfen;
  }
}

// Index of the final table.
int finalIndex(int m, int c, int b, int a, int q, int p) { return 3000 * m + 600 * c + 120 * b + 24 * a + 3 * q + p; }

TEST_F(KingAreaTablesTest, OneFinalEntryScoresTheSquaresOfItsClassAndPlace) {
  King25EffectEach::setUp(Weights(18720));
  struct Case {
    const char* sfen;  // BLACK's king; the flipped fixture puts WHITE's king on the mirrored squares
    int entry;
    int expected;
    const char* why;
  } const cases[] = {
      // King on 5e (m 4, c 4): b = 2 - dx, so b 0 is the empty 7e, two files to the left.
      {"k8/9/9/9/4K4/9/9/9/9 b - 1", finalIndex(4, 4, 0, 2, 0, 0), 1, "7e, empty and unattacked"},
      {"k8/9/9/9/4K4/9/9/9/9 b - 1", finalIndex(4, 4, 4, 2, 0, 0), 1, "3e"},
      // King on 4e (view file 4, c 3, b = 2 - dx) and on 6e (view file 6, c 3, b = 2 + dx).
      {"k8/9/9/9/5K3/9/9/9/9 b - 1", finalIndex(4, 3, 0, 2, 0, 0), 1, "6e from 4e"},
      {"k8/9/9/9/3K5/9/9/9/9 b - 1", finalIndex(4, 3, 0, 2, 0, 0), 1, "4e from 6e, mirrored"},
      // The king's own square: p 1, class from the effects on it (none: q 0), a = b = 2.
      {"k8/9/9/9/4K4/9/9/9/9 b - 1", finalIndex(4, 4, 2, 2, 0, 1), 1, "the king's square"},
      // A gold in front: own piece (p 1), attacked by the king only (q 1), a 1.
      {"k8/9/9/9/4K4/4G4/9/9/9 b - 1", finalIndex(4, 4, 2, 3, 1, 1), 1, "the gold behind the king"},
      {"k8/9/4s4/4g4/4K4/9/9/9/9 b - 1", finalIndex(4, 4, 2, 1, 5, 2), 1,
       "the supported checking gold: p 2, own 1, opp 1"},
      // The king's neighbours 4d, 5d, 6d and 4f, 5f, 6f in front of and behind it: q 1, empty.
      {"k8/9/9/9/4K4/9/9/9/9 b - 1", finalIndex(4, 4, 1, 1, 1, 0), 1, "6d"},
      {"k8/9/9/9/4K4/9/9/9/9 b - 1", finalIndex(4, 4, 1, 1, 0, 0), 0, "6d is attacked"},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped " : " ") + c.why);
      King25EffectEach::xy[c.entry] = MultiInt(1, 0, 0);
      const state::SimpleState simple = test::stateFromSfen(c.sfen, WHITE);
      const OpenMidEndingEval eval{NumEffectState(flip ? test::flipped(simple) : simple)};
      EXPECT_EQ(eval.king25_effect_each[flip ? 1 : 0][0], flip ? -c.expected : c.expected);
      King25EffectEach::xy[c.entry] = MultiInt();
    }
}

TEST(King25EffectEachSetUpTest, EachBlockReachesTheFinalEntriesOfItsIndexes) {
  struct Probe {
    const char* block;  // "base", "x", "y" or "final"
    int weight;         // index in its block
    int lane;
    std::function<bool(int m, int c, int b, int a, int q, int p)> reaches;
  } const probes[] = {
      {"base", 120 * 1 + 15 * 3 + 5 * 1 + 2, 1,
       [](int, int, int b, int a, int q, int p) { return p == 1 && q == 3 && std::abs(b - 2) == 1 && a == 2; }},
      {"x", 3000 * 2 + 1000 * 2 + 125 * 7 + 25 * 4 + 5 * 0 + 3, 2,
       [](int, int c, int b, int a, int q, int p) { return p == 2 && q == 7 && b == 4 && a == 0 && c == 3; }},
      {"y", 9000 + 3240 * 0 + 1080 * 0 + 135 * 1 + 45 * 2 + 9 * 4 + 8, 0,
       [](int m, int, int b, int a, int q, int p) {
         return p == 0 && q == 1 && std::abs(b - 2) == 2 && a == 4 && m == 8;
       }},
      {"final", 27000 * 1 + 9000 * 2 + 1125 * 5 + 225 * 3 + 45 * 1 + 5 * 6 + 2, 1,
       [](int m, int c, int b, int a, int q, int p) {
         return p == 2 && q == 5 && b == 3 && a == 1 && m == 6 && c == 2;
       }},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.block);
    Weights base(360), xy(18720), final(81000);
    Weights& target = std::string(probe.block) == "base" ? base : std::string(probe.block) == "final" ? final : xy;
    target.setValue(probe.weight, 1);
    for (int stage = 0; stage < 3; ++stage) {
      Weights empty(360);
      King25EffectEach::setUpBase(stage == probe.lane ? base : empty, stage);
    }
    King25EffectEach::setUp(xy);
    King25EffectEach::setUpXY(final);
    int mismatches = 0;
    for (int m = 0; m < 9; ++m)
      for (int c = 0; c < 5; ++c)
        for (int b = 0; b < 5; ++b)
          for (int a = 0; a < 5; ++a)
            for (int q = 0; q < 8; ++q)
              for (int p = 0; p < 3; ++p) {
                const MultiInt expected = probe.reaches(m, c, b, a, q, p)
                                              ? MultiInt(probe.lane == 0, probe.lane == 1, probe.lane == 2)
                                              : MultiInt();
                if (!(King25EffectEach::xy[finalIndex(m, c, b, a, q, p)] == expected)) ++mismatches;
              }
    EXPECT_EQ(mismatches, 0);
  }
  King25EffectEach::setUpBase(Weights(360), 0);
  King25EffectEach::setUpBase(Weights(360), 1);
  King25EffectEach::setUpBase(Weights(360), 2);
  King25EffectEach::setUp(Weights(18720));
  King25EffectEach::setUpXY(Weights(81000));
}

int pairIndex(int kind, int first, int second) { return 1024 * kind + 32 * (first + 16) + (second + 16); }

TEST_F(KingAreaTablesTest, OppositeSidesOfTheKing) {
  constexpr int EDGE = -15, EMPTY = 0, OWN_GOLD = 16 + GOLD, OPPONENT_GOLD = GOLD;
  struct Case {
    const char* sfen;  // about BLACK's king; the flipped fixture checks WHITE's
    const char* table;
    int index;
    int expected;
    const char* why;
  } const cases[] = {
      {"k8/9/9/9/9/9/9/4G4/4K4 b - 1", "base", pairIndex(1, OWN_GOLD - 16, EDGE), 1, "own gold in front, edge behind"},
      {"k8/9/9/9/9/9/9/4g4/4K4 b - 1", "base", pairIndex(1, OPPONENT_GOLD - 16, EDGE), 1, "opponent's gold in front"},
      {"k8/9/9/9/9/9/9/9/4K4 b - 1", "base", pairIndex(0, EMPTY, EMPTY), 1, "empty on both sides"},
      {"k8/9/9/9/9/9/9/9/4K4 b - 1", "base", pairIndex(2, EMPTY, EDGE), 2, "both diagonals end at the edge"},
      {"k8/9/9/9/9/9/9/9/4K4 b - 1", "y", 3072 * 8 + pairIndex(0, EMPTY, EMPTY), 1, "rank table, m 8"},
      {"k8/9/9/9/9/9/9/9/4K4 b - 1", "x", 3072 * 4 + pairIndex(0, EMPTY, EMPTY), 1, "file table, f 5"},
      // A gold on 7i beside the king on 6i (view file 6, f 4): the file table takes H exchanged.
      {"k8/9/9/9/9/9/9/9/2GK5 b - 1", "x", 3072 * 3 + pairIndex(0, EMPTY, OWN_GOLD - 16), 1, "exchanged H"},
      {"k8/9/9/9/9/9/9/9/2GK5 b - 1", "x", 3072 * 3 + pairIndex(0, OWN_GOLD - 16, EMPTY), 0, "not as listed"},
      {"k8/9/9/9/9/9/9/9/2GK5 b - 1", "base", pairIndex(0, OWN_GOLD - 16, EMPTY), 1, "the base takes it as listed"},
      // The king on 4i (view file 4, f 4) with the gold on 5i: H as listed.
      {"k8/9/9/9/9/9/9/9/4GK3 b - 1", "x", 3072 * 3 + pairIndex(0, OWN_GOLD - 16, EMPTY), 1, "file 4: as listed"},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped " : " ") + c.why);
      const std::string table = c.table;
      MultiInt* cell = table == "base" ? &King3pieces::table[c.index]
                       : table == "x"  ? &King3pieces::tableX[c.index]
                                       : &King3pieces::tableY[c.index];
      *cell = MultiInt(1, 0, 0);
      const state::SimpleState simple = test::stateFromSfen(c.sfen, WHITE);
      const NumEffectState state(flip ? test::flipped(simple) : simple);
      const MultiInt value = flip ? King3pieces::kingValue<WHITE>(state) : King3pieces::kingValue<BLACK>(state);
      EXPECT_EQ(value[0], c.expected);
      *cell = MultiInt();
    }
}

// The place of a block in the file (its stage pass for per-stage blocks).
const WeightBlock& blockNamedKingArea(const std::string& name, int stage = 0) {
  for (const WeightBlock& block : weightFileBlocks())
    if (name == block.name && block.stage == stage) return block;
  throw std::logic_error("no block " + name);
}

TEST_F(KingAreaTablesTest, TheLoaderHandsEachBlockToItsTable) {
  test::TemporaryDirectory directory;
  GeneratedDataOptions options;
  options.mode = GeneratedDataMode::Index;
  generateLearnedData(directory.path(), options);
  ASSERT_TRUE(OpenMidEndingEval::load(directory.file("data/test-eval.txt")));
  // In an index-coded file integer i of the block at positionKingArea n holds 100 n + i % 100.
  auto coded = [](const std::string& name, int integer, int stage = 0) {
    return 100 * blockNamedKingArea(name, stage).position + integer % 100;
  };
  struct Case {
    const char* what;
    int actual, expected;
  } const cases[] = {
      {"count", King25EffectCount::table[7][2], coded("King25EffectCount", 2 * 289 + 7)},
      {"count by rank", King25EffectCount::tableY[100][1], coded("King25EffectCountY", 2601 + 100)},
      {"each base, pass 1", King25EffectEach::base[7][1], coded("King25EffectEachBase", 7, 1)},
      {"each base, pass 2", King25EffectEach::base[359][2], coded("King25EffectEachBase", 359, 2)},
      // x[600c + 120b + 24a + 3q + p] lane L takes weight 3000L + 1000p + 125q + 25b + 5a + c.
      {"each by file", King25EffectEach::x[600 * 1 + 120 * 2 + 24 * 3 + 3 * 4 + 2][1],
       coded("King25EffectEach", 3000 + 1000 * 2 + 125 * 4 + 25 * 2 + 5 * 3 + 1)},
      {"three pieces", King3pieces::table[5][1], coded("King3pieces", 3072 + 5)},
      {"three pieces by file", King3pieces::tableX[15359][2], coded("King3piecesXY", 2 * 43008 + 15359)},
      {"three pieces by rank", King3pieces::tableY[0][2], coded("King3piecesXY", 2 * 43008 + 15360)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

class KingAreaRandomTest : public test::LearnedDataTest {
 protected:
  void SetUp() override {
    test::LearnedDataTest::SetUp();
    GeneratedDataOptions options;
    options.mode = GeneratedDataMode::Random;
    options.seed = 37;
    options.maxProgress = 1000;
    generateLearnedData(directory_.path(), options);
    ASSERT_TRUE(OpenMidEndingEval::load(directory_.file("data/test-eval.txt")));
    ASSERT_TRUE(NewProgress::load(directory_.file("data/test-progress.txt")));
  }

  test::TemporaryDirectory directory_;
};

MultiInt negatedKingArea(const MultiInt& v) { return MultiInt() - v; }

TEST_F(KingAreaRandomTest, TurningTheBoardRoundNegatesTheTerms) {
  for (const char* sfen : KING_AREA_FIXTURES) {
    SCOPED_TRACE(sfen);
    const state::SimpleState simple = test::stateFromSfen(sfen, WHITE);
    const NumEffectState state(simple), flippedState(test::flipped(simple));
    const OpenMidEndingEval eval(state), flipped(flippedState);
    EXPECT_EQ(flipped.king25_effect_each[0], negatedKingArea(eval.king25_effect_each[1]));
    EXPECT_EQ(flipped.king25_effect_each[1], negatedKingArea(eval.king25_effect_each[0]));
    EXPECT_EQ(flipped.king3pieces, negatedKingArea(eval.king3pieces));
    EXPECT_EQ(flipped.king25_effect_attack_value, -eval.king25_effect_attack_value);
    EXPECT_EQ(King25EffectCount::eval(flippedState, flipped), negatedKingArea(King25EffectCount::eval(state, eval)));
    EXPECT_EQ(King25EffectDefense::eval(flippedState, flipped),
              negatedKingArea(King25EffectDefense::eval(state, eval)));
    EXPECT_NE(eval.king25_effect_each[0], MultiInt()) << "the random tables reach the fixture";
  }
}

TEST_F(KingAreaRandomTest, NeighboursOfTheKingsAreRecomputedOnlyWhenAMoveTouchesThem) {
  // BLACK's king on 5i, WHITE's on 5a, a gold on 3g and a pawn and a gold in hand.
  const char* sfen = "4k4/9/9/9/9/9/6G2/9/4K4 b GP 1";
  struct Case {
    const char* move;
    bool changes;
  } const cases[] = {
      {"P*5c", false},  // two squares from WHITE's king
      {"P*5g", false},  // two squares from BLACK's king
      {"G*4h", true},   // next to BLACK's king
      {"G*6b", true},   // next to WHITE's king
      {"3g4h", true},   // arriving next to BLACK's king
      {"3g3f", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    const KingAreaUpdated u = updatedAfterKingArea(sfen, c.move);
    EXPECT_EQ(u.after.king3pieces != u.before.king3pieces, c.changes);
  }
  const KingAreaUpdated departure = updatedAfterKingArea("4k4/9/9/9/9/9/9/4G4/4K4 b - 1", "5h6g");
  EXPECT_NE(departure.after.king3pieces, departure.before.king3pieces) << "leaving a king's side";
}

}  // namespace
}  // namespace zuk::eval::ml

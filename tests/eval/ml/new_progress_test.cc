// The progress measure of the learned evaluation: its terms on fixtures, and its update after a
// move against a construction from scratch.
#include "eval/ml/new_progress.h"

#include "eval/ml/generated_data.h"
#include "eval/ml/learned_data_fixture.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::TemporaryDirectory;

constexpr int OFFSET[16] = {0, 0, 25, 250, 475, 500, 725, 950, 2975, 5000, 5040, 6165, 6240, 11865, 21990, 26274};
enum TableNumber {
  ATTACK_RELATIVE = 1,
  DEFENSE_RELATIVE = 4,
  ATTACK_COUNT = 5,
  DEFENSE_COUNT = 6,
  STAND = 9,
  EFFECT_BALANCE = 11,
  ATTACK_MATERIAL_X = 12,
  ATTACK_MATERIAL_Y = 13,
};

class NewProgressTest : public test::LearnedDataTest {
 protected:
  // Loads a progress file whose tables are all 0 but for what `fill` sets, with maximum M.
  void loadWeights(const std::function<void(std::vector<long>&)>& fill, long maxProgress = 1000) {
    std::vector<long> values(26275, 0);
    fill(values);
    values.back() = maxProgress;
    std::ostringstream text;
    for (long v : values) text << v << "\n";
    test::writeFile(directory_.file("progress.txt"), text.str());
    ASSERT_TRUE(NewProgress::load(directory_.file("progress.txt")));
  }
  static void fillTable(std::vector<long>& values, int table, const std::function<long(int)>& value) {
    for (int i = OFFSET[table]; i < OFFSET[table + 1]; ++i) values[i] = value(i - OFFSET[table]);
  }

  TemporaryDirectory directory_;
};

NumEffectState positionNewProgress(const std::string& sfen, Player restTo = WHITE) {
  return NumEffectState(test::stateFromSfen(sfen, restTo));
}

// Ten BLACK pieces attack 5e (four golds, two silvers, two promoted pawns, two knights); BLACK's
// king on 3e has 5e in its area.
constexpr char TEN_ATTACKERS[] = "4k4/9/9/3S+PS3/3G1GK2/3+PGG3/3N1N3/9/9 b - 1";

TEST_F(NewProgressTest, EffectSumsWeighTheCountAndLookUpTheCountClampedToEight) {
  // Weight 1 per effect and 1000 per counted effect, on every area square of every king square.
  loadWeights([](std::vector<long>& v) {
    fillTable(v, ATTACK_RELATIVE, [](int) { return 1; });
    fillTable(v, DEFENSE_RELATIVE, [](int) { return 1; });
    fillTable(v, ATTACK_COUNT, [](int i) { return 1000 * (i / 25); });
    fillTable(v, DEFENSE_COUNT, [](int i) { return 1000 * (i / 25); });
  });
  const char* fixtures[] = {
      TEN_ATTACKERS,
      "startpos",
      // BLACK's king on 2a scans files 1-5 and ranks 1-3; WHITE's on 8i files 5-9, ranks 7-9;
      // the gold on 6b reaches both file 5 (inside) and file 7 (outside).
      "7K1/3g5/9/9/9/9/9/9/1k7 b - 1",
      "8k/9/6G2/9/4B4/9/2g6/9/K8 w RL 1",
  };
  for (const char* sfen : fixtures) {
    SCOPED_TRACE(sfen);
    const NumEffectState state = positionNewProgress(sfen);
    const NewProgress progress(state);
    for (Player king : {BLACK, WHITE}) {
      // The 5 x 3 area around the king's square moved inside files 3-7 and ranks 2-8.
      const Position k = state.kingSquareOf(king);
      const int cx = std::clamp(k.x(), 3, 7), cy = std::clamp(k.y(), 2, 8);
      int attack = 0, defense = 0;
      for (int x = cx - 2; x <= cx + 2; ++x)
        for (int y = cy - 1; y <= cy + 1; ++y) {
          const int a = state.countEffect(alt(king), Position(x, y));
          const int b = state.countEffect(king, Position(x, y));
          attack += a + 1000 * std::min(a, 8);
          defense += b + 1000 * std::min(b, 8);
        }
      EXPECT_EQ(progress.kingAreaAttack(king), attack) << king;
      EXPECT_EQ(progress.kingAreaDefense(king), defense) << king;
    }
  }
  EXPECT_EQ(positionNewProgress(TEN_ATTACKERS).countEffect(BLACK, Position(5, 5)), 10) << "the fixture shows the clamp";
}

TEST_F(NewProgressTest, TheBalanceBlockIsClippedAtTheEdges) {
  loadWeights([](std::vector<long>& v) { fillTable(v, EFFECT_BALANCE, [](int) { return 1; }); });
  struct Case {
    const char* sfen;
    int black, white;
  } const cases[] = {
      {"startpos", 15, 15},
      {"8k/9/9/9/9/9/9/9/K8 b - 1", 9, 9},
      {"k8/9/9/9/9/9/9/9/8K b - 1", 9, 9},
      {"9/9/9/9/4K4/9/9/9/k8 b - 1", 25, 9},
      {"9/9/9/9/K3k4/9/9/9/9 b - 1", 15, 25},
  };
  for (const Case& c : cases) {
    const NewProgress progress(positionNewProgress(c.sfen));
    EXPECT_EQ(progress.kingAreaBalance(BLACK), c.black) << c.sfen;
    EXPECT_EQ(progress.kingAreaBalance(WHITE), c.white) << c.sfen;
  }
}

TEST_F(NewProgressTest, CountsAttackersNearTheKingByKind) {
  loadWeights([](std::vector<long>&) {});
  // Around WHITE's king on 5a: a dragon along rank 2, a horse reaching 7a, five promoted pawns
  // and a promoted silver on rank 4, an unpromoted silver on 2d; BLACK's king far away.
  const NumEffectState state = positionNewProgress("4k4/+R8/+B8/1+S+P+P+P+P+PS1/9/9/9/9/4K4 b - 1");
  const NewProgress progress(state);
  EXPECT_EQ(progress.attackerCount(NewProgress::ROOK_ATTACKERS, BLACK), 1);
  EXPECT_EQ(progress.attackerCount(NewProgress::BISHOP_ATTACKERS, BLACK), 1);
  EXPECT_EQ(progress.attackerCount(NewProgress::GOLD_ATTACKERS, BLACK), 0);
  EXPECT_EQ(progress.attackerCount(NewProgress::SILVER_ATTACKERS, BLACK), 1);
  EXPECT_EQ(progress.attackerCount(NewProgress::PROMOTED_ATTACKERS, BLACK), 4) << "six, capped";
  for (int kind = 0; kind < NewProgress::ATTACKER_KINDS; ++kind)
    EXPECT_EQ(progress.attackerCount(static_cast<NewProgress::AttackerKind>(kind), WHITE), 0);
}

TEST_F(NewProgressTest, HandAndKingTermLooksUpMaterialFileAndRank) {
  // Entry j of the rank table is j, of the file table j * 16384: the term tells both indexes.
  loadWeights([](std::vector<long>& v) {
    fillTable(v, ATTACK_MATERIAL_X, [](int j) { return j * 16384L; });
    fillTable(v, ATTACK_MATERIAL_Y, [](int j) { return j; });
  });
  struct Case {
    const char* sfen;
    Player restTo;
    Player king;
    int material;  // I
    int file;      // folded file - 1
    int rank;      // rank from the king's side - 1
  } const cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", BLACK, BLACK, 0, 4, 8},
      {"4k4/9/9/9/9/9/9/9/K8 b - 1", BLACK, BLACK, 0, 0, 8},
      {"8k/9/9/9/9/9/9/9/4K4 b - 1", WHITE, WHITE, 0, 0, 8},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2r 1", BLACK, BLACK, 750, 4, 8},
      // A WHITE bishop on 1e reaches 3g in BLACK's king area (the pawn on 4h stops the check).
      {"4k4/9/9/9/8b/9/9/5P3/4K4 b 2r 1", BLACK, BLACK, 875, 4, 8},
      {"4k4/9/9/9/3K5/9/9/9/9 b 2r 1", BLACK, BLACK, 750, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sfen);
    const NumEffectState state = positionNewProgress(c.sfen, c.restTo);
    const NewProgress progress(state);
    const int term = c.king == BLACK ? NewProgress::handAndKingTerm<BLACK>(progress, state)
                                     : NewProgress::handAndKingTerm<WHITE>(progress, state);
    EXPECT_EQ(term / 16384, 5 * c.material + c.file);
    EXPECT_EQ(term % 16384, 9 * c.material + c.rank);
    EXPECT_EQ(progress.handAttack(c.king), term);
  }
}

TEST_F(NewProgressTest, ProgressIsTheRawValueClampedAndHalved) {
  // In the initial positionNewProgress each king's clipped block has 15 squares: the raw value is 30 v.
  struct Case {
    long v;
    long maxProgress;
    int progress;
  } const cases[] = {{-1, 100, 0}, {0, 100, 0}, {1, 100, 15}, {3, 100, 45}, {4, 100, 49}, {4, 101, 49}, {100, 2, 0}};
  for (const Case& c : cases) {
    resetLearnedData();
    loadWeights([&](std::vector<long>& v) { fillTable(v, EFFECT_BALANCE, [&](int) { return c.v; }); }, c.maxProgress);
    const NewProgress progress{NumEffectState()};
    EXPECT_EQ(progress.rawValue(), 30 * c.v);
    EXPECT_EQ(progress.progress(), c.progress) << c.v << " " << c.maxProgress;
  }
}

// Runs P's move on the state and returns the parent's measure updated after it, checking it
// against a fresh construction.
NewProgress updatedAfterNewProgress(NumEffectState& state, const NewProgress& parent, Move move) {
  NewProgress updated = parent;
  state::makeUnmakeMove(state, move, [&](Position) {
    updated.update(state, move);
    EXPECT_EQ(updated.fields(), NewProgress(state).fields()) << move;
  });
  return updated;
}

TEST_F(NewProgressTest, HandTermsFollowDropsAndCaptures) {
  loadWeights([](std::vector<long>& v) { fillTable(v, STAND, [](int i) { return 1000 + i; }); });
  struct Case {
    const char* sfen;
    const char* move;
    int change;  // of WHITE's field, the term of BLACK's hand
  } const cases[] = {
      {"4k4/9/9/9/4+p4/4G4/9/9/4K4 b 3P 1", "P*1e", -1002},  // the third pawn leaves: entry 2
      {"4k4/9/9/9/4+p4/4G4/9/9/4K4 b P 1", "5f4e", 0},
      {"4k4/9/9/9/4+p4/4G4/9/9/4K4 b P 1", "5f5e", 1001},  // a promoted pawn joins one: entry 1
      {"4k4/9/9/9/4r4/4G4/9/9/4K4 b B 1", "5f5e", 1038},   // the first rook: entry 38
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sfen) + " " + c.move);
    NumEffectState state = positionNewProgress(c.sfen);
    const NewProgress before(state);
    const Move move = record::usi::strToMove(c.move, state);
    const NewProgress after = updatedAfterNewProgress(state, before, move);
    EXPECT_EQ(after.opponentStand(WHITE) - before.opponentStand(WHITE), c.change);
    EXPECT_EQ(after.opponentStand(BLACK), before.opponentStand(BLACK));
  }
}

// Seeded random games: at every move and at some passes, the updated measure equals a fresh one
// in all 24 fields, with random weights and a maximum large enough for the progress to vary.
TEST_F(NewProgressTest, UpdateAfterEveryMoveEqualsAFreshConstruction) {
  GeneratedDataOptions options;
  options.mode = GeneratedDataMode::Random;
  options.seed = 2024;
  options.maxProgress = 1000;
  generateLearnedData(directory_.path(), options);
  ASSERT_TRUE(NewProgress::load(directory_.file("data/test-progress.txt")));

  const char* starts[] = {
      "startpos",
      "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",  // two pieces given
      "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN2KG1NL b BPb 1",
      TEN_ATTACKERS,
  };
  std::mt19937 random(7);
  int checkedMoves = 0;
  std::vector<int> progressSeen;
  for (const char* start : starts) {
    for (int game = 0; game < 3; ++game) {
      SCOPED_TRACE(std::string(start) + " game " + std::to_string(game));
      NumEffectState state = positionNewProgress(start);
      NewProgress current(state);
      for (int ply = 0; ply < 150; ++ply) {
        move_generation::MoveVector moves;
        move_generation::generateAllLegalMoves(state, moves);
        if (moves.empty()) break;
        if (random() % 16 == 0) updatedAfterNewProgress(state, current, Move::makePass(state.turn()));
        const Move move = moves[random() % moves.size()];
        current = updatedAfterNewProgress(state, current, move);
        if (::testing::Test::HasFailure()) return;
        state.makeMove(move);
        progressSeen.push_back(current.progress());
        ++checkedMoves;
      }
    }
  }
  EXPECT_GT(checkedMoves, 1000);
  const auto [low, high] = std::minmax_element(progressSeen.begin(), progressSeen.end());
  EXPECT_LT(*low, *high) << "the progress should vary over the games";
}

}  // namespace
}  // namespace zuk::eval::ml

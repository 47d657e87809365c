#ifndef ZUK_TESTS_EVAL_ML_FAMILY_FIXTURE_H
#define ZUK_TESTS_EVAL_ML_FAMILY_FIXTURE_H

#include "core/move.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/learned_data_fixture.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weight_file_format.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"
#include "support/temporary_directory.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zuk::test {

// What the tests of single feature families share: synthetic weights, positions by SFEN, their
// mirror images, and every legal move of the positions along seeded random games.

// Pieces the text leaves out go to `restTo`'s hand.
state::NumEffectState positionOf(const std::string& sfen, Player restTo = WHITE);
// The position of `sfen`, turned round with `flip`. With `complete`, the pieces the text leaves
// out go to WHITE's hand; without, they are left out, so that the hands hold exactly what the text
// says.
state::NumEffectState position(const std::string& sfen, bool flip = false, bool complete = true);
// The SFEN of the left-right mirror image (file f -> 10 - f), hands and side to move unchanged.
std::string mirroredSfen(const std::string& sfen);

// Every entry uniform in -range..range, from the seed.
void fillRandom(eval::ml::Weights& weights, std::uint32_t seed, int range = 1000);

// The place of a block in the weight file (its stage pass for per-stage blocks); throws for a
// name the file does not have.
const eval::ml::WeightBlock& blockNamed(const std::string& name, int stage = 0);

// What a term is worth to the other player: turning the board round must give this.
inline eval::ml::MultiInt negated(const eval::ml::MultiInt& v) { return eval::ml::MultiInt() - v; }

// Zeros a table of learned values, whole or its first `entries`.
template <int N>
void clear(eval::ml::MultiInt (&table)[N]) {
  std::fill(std::begin(table), std::end(table), eval::ml::MultiInt());
}
inline void clear(eval::ml::MultiInt* table, int entries) { std::fill(table, table + entries, eval::ml::MultiInt()); }

// The tables a fixture names in clearTables are zero while each of its tests runs (other tests
// load random weights) and after it.
class ZeroedTablesTest : public LearnedDataTest {
 protected:
  void SetUp() override {
    LearnedDataTest::SetUp();
    clearTables();
  }
  void TearDown() override {
    clearTables();
    LearnedDataTest::TearDown();
  }
  virtual void clearTables() = 0;
};

// Every learned table filled from seeded random data, as the loader fills them, so that the terms
// reach ordinary positions; cleared again afterwards by the base fixture.
template <std::uint32_t Seed>
class RandomLearnedDataTest : public LearnedDataTest {
 protected:
  void SetUp() override {
    LearnedDataTest::SetUp();
    eval::ml::GeneratedDataOptions options;
    options.mode = eval::ml::GeneratedDataMode::Random;
    options.seed = Seed;
    options.maxProgress = 1000;
    eval::ml::generateLearnedData(directory_.path(), options);
    ASSERT_TRUE(eval::ml::OpenMidEndingEval::load(directory_.file("data/test-eval.txt")));
    ASSERT_TRUE(eval::ml::NewProgress::load(directory_.file("data/test-progress.txt")));
  }

  TemporaryDirectory directory_;
};

// The evaluation objects before and after a move, the second updated from the first.
struct BeforeAndAfter {
  eval::ml::OpenMidEndingEval before, after;
};
// Makes `move` on `state` and checks that the updated object equals one computed afresh, entry by
// entry and in its score.
BeforeAndAfter updatedAndChecked(state::NumEffectState state, Move move);

// The evaluation object after `move`, updated from the object of the position before it.
eval::ml::OpenMidEndingEval updatedAfter(const state::NumEffectState& before, Move move);
eval::ml::OpenMidEndingEval updatedAfter(const std::string& sfen, const std::string& usiMove);

// Calls `check` for every legal move of every position met along `games` seeded random games of
// `plies` moves from each start; inside the move's make-and-undo, with the position before the
// move and the position after it (whose change records describe the move).
using MoveCheck =
    std::function<void(const state::NumEffectState& before, const state::NumEffectState& after, Move move)>;
void forEveryLegalMove(const std::vector<std::string>& starts, std::uint32_t seed, int games, int plies,
                       const MoveCheck& check);

// One learned table as its set-ups fill it: one block per stage (`perStage`) or all three stages
// in one block (`stageMajor`, when `perStage` is empty).
struct FamilyTable {
  const char* name;
  eval::ml::MultiInt* entries;
  int size;
  std::function<void(const eval::ml::Weights&, int)> perStage;
  std::function<void(const eval::ml::Weights&)> stageMajor;
};

// Each set-up puts weight i of each stage in entry i, in that stage's lane.
void expectSetUpsPlaceEachWeight(const std::vector<FamilyTable>& tables);

// The loader hands each block of the weight file to its table: index-coded data, where integer i
// of block b is 100 b + i mod 100. Leaves the weights unloaded.
void expectLoaderRoutesEveryBlock(const std::vector<FamilyTable>& tables);

// Fills every table of a family: random (seeded per table from `seedBase`), or all zero but for
// `probe`'s cells of its first block (lane 0 of a per-stage table; the whole block of a
// stage-major one).
void installFamilyTables(const std::vector<FamilyTable>& tables, std::uint32_t seedBase, bool random,
                         const std::string& probe = "", const std::vector<int>& cells = {});

// 0, 1, ..., size - 1.
std::vector<int> allCells(int size);

// A family's terms of a position, in a fixed order.
using FamilyTerms = std::function<std::vector<eval::ml::MultiInt>(const state::NumEffectState&)>;

// Each position (pieces left over go to WHITE's hand) and the position turned round have terms
// that cancel, term by term: the families are written from BLACK's side.
void expectTurningRoundNegates(const std::vector<std::string>& sfens, const FamilyTerms& terms);

}  // namespace zuk::test

#endif

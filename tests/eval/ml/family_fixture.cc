/*
 * Helpers shared by the feature-family tests: they build positions from SFEN (turned round or
 * mirrored on request), fill weight vectors with seeded or patterned values, and run
 * OpenMidEndingEval through a move to compare the incremental update with a fresh construction.
 * FamilyTable records tie a table's entries to its per-stage or stage-major set-up. The three
 * table checks walk those records: one feeds patterned weights through the set-ups, one loads
 * index-coded data from a temporary directory, and one installs random or probe weights. All of
 * them write the learned tables in place, so values stay there until something zeroes them.
 */
#include "eval/ml/family_fixture.h"

#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zuk::test {

using state::NumEffectState;

NumEffectState positionOf(const std::string& sfen, Player restTo) {
  return NumEffectState(stateFromSfen(sfen, restTo));
}

NumEffectState position(const std::string& sfen, bool flip, bool complete) {
  // Without `complete`, the one-argument stateFromSfen is used and leftover pieces go nowhere.
  // Flipping happens on the SimpleState, before NumEffectState derives its effects, so the effects
  // are those of the turned board.
  const state::SimpleState simple = complete ? stateFromSfen(sfen, WHITE) : stateFromSfen(sfen);
  return NumEffectState(flip ? flipped(simple) : simple);
}

// This is a linear search that must match both name and stage. The error names only the block
// name, so a missing stage of an existing name gives the same message as a missing name.
const eval::ml::WeightBlock& blockNamed(const std::string& name, int stage) {
  for (const eval::ml::WeightBlock& block : eval::ml::weightFileBlocks())
    if (name == block.name && block.stage == stage) return block;
  throw std::logic_error("no block " + name);
}

BeforeAndAfter updatedAndChecked(NumEffectState state, Move move) {
  BeforeAndAfter result{eval::ml::OpenMidEndingEval(state), eval::ml::OpenMidEndingEval(state)};
  // Inside the callback `state` is the position after the move, and on return the move is undone.
  // That is why the checks run in here and `state` is taken by value. `before` keeps the object
  // built for the position before the move.
  state::makeUnmakeMove(state, move, [&](Position) {
    result.after.update(state, move);
    const eval::ml::OpenMidEndingEval fresh(state);
    // An empty result means every entry agrees; any other text is shown, followed by the move.
    EXPECT_EQ(eval::ml::firstDifference(result.after, fresh, state), "") << move;
    EXPECT_EQ(result.after.value(), fresh.value()) << move;
  });
  return result;
}

eval::ml::OpenMidEndingEval updatedAfter(const NumEffectState& before, Move move) {
  NumEffectState state = before;
  eval::ml::OpenMidEndingEval eval(state);
  // The update has to run inside the callback, while the move is made. The returned object
  // describes the position after the move even though the copy is undone afterwards.
  state::makeUnmakeMove(state, move, [&](Position) { eval.update(state, move); });
  return eval;
}

eval::ml::OpenMidEndingEval updatedAfter(const std::string& sfen, const std::string& usiMove) {
  const NumEffectState state = positionOf(sfen);
  return updatedAfter(state, record::usi::strToMove(usiMove, state));
}

std::string mirroredSfen(const std::string& sfen) {
  // Only the board field, up to the first space, is mirrored. Everything from that space on is
  // appended unchanged, and a text with no space is treated as all board.
  const std::size_t space = sfen.find(' ');
  const std::string board = sfen.substr(0, space);
  std::string mirrored;
  std::stringstream rows(board);
  std::string row;
  bool first = true;
  while (std::getline(rows, row, '/')) {
    // Tokens: a digit run, or a piece letter with its promotion sign.
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i] == '+') {
        tokens.push_back(row.substr(i, 2));
        ++i;
      } else {
        tokens.emplace_back(1, row[i]);
      }
    }
    // Reversing a row's tokens mirrors it. For example "+Pk7" splits into +P, k, 7 and is written
    // back as "7k+P".
    std::reverse(tokens.begin(), tokens.end());
    if (!first) mirrored += '/';
    first = false;
    for (const std::string& token : tokens) mirrored += token;
  }
  return mirrored + (space == std::string::npos ? "" : sfen.substr(space));
}

void fillRandom(eval::ml::Weights& weights, std::uint32_t seed, int range) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-range, range);
  for (std::size_t i = 0; i < weights.dimension(); ++i) weights.setValue(i, static_cast<std::int16_t>(value(random)));
}

void forEveryLegalMove(const std::vector<std::string>& starts, std::uint32_t seed, int games, int plies,
                       const MoveCheck& check) {
  // One engine serves every start and every game, so the games differ from each other while the
  // whole run stays reproducible from `seed`.
  std::mt19937 random(seed);
  for (const std::string& start : starts)
    for (int game = 0; game < games; ++game) {
      NumEffectState state = positionOf(start);
      for (int ply = 0; ply < plies; ++ply) {
        move_generation::MoveVector moves;
        move_generation::generateAllLegalMoves(state, moves);
        if (moves.empty()) break;
        // The position is copied here because `state` changes during each make-and-undo. Each move
        // is undone, so the random move below is played on the unchanged position.
        const NumEffectState before = state;
        for (Move move : moves) state::makeUnmakeMove(state, move, [&](Position) { check(before, state, move); });
        state.makeMove(moves[random() % moves.size()]);
      }
    }
}

void expectSetUpsPlaceEachWeight(const std::vector<FamilyTable>& tables) {
  using eval::ml::MultiInt;
  for (const FamilyTable& t : tables) {
    if (t.perStage) {
      for (int stage = 0; stage < 3; ++stage) {
        eval::ml::Weights w(t.size);
        // Stage s writes weight i as 1000 s + i, so entry 5 must end as (5, 1005, 2005). All three
        // passes run before the check because each pass fills only its own lane.
        for (int i = 0; i < t.size; ++i) w.setValue(i, static_cast<std::int16_t>(1000 * stage + i));
        t.perStage(w, stage);
      }
      for (int i = 0; i < t.size; ++i) ASSERT_EQ(t.entries[i], MultiInt(i, 1000 + i, 2000 + i)) << t.name << " " << i;
    } else {
      eval::ml::Weights w(3 * t.size);
      // Lane s of entry i is integer s × size + i, and the modulus keeps each value inside int16.
      // With size 10, entry 3 must read (3, 13, 23).
      for (int i = 0; i < 3 * t.size; ++i) w.setValue(i, static_cast<std::int16_t>(i % 30011));
      t.stageMajor(w);
      for (int i = 0; i < t.size; ++i)
        ASSERT_EQ(t.entries[i], MultiInt(i % 30011, (t.size + i) % 30011, (2 * t.size + i) % 30011)) << t.name << i;
    }
  }
}

void expectLoaderRoutesEveryBlock(const std::vector<FamilyTable>& tables) {
  using namespace eval::ml;
  TemporaryDirectory home;
  GeneratedDataOptions index;
  index.mode = GeneratedDataMode::Index;
  generateLearnedData(home.path(), index);
  OpenMidEndingEval::resetForTesting();
  ASSERT_TRUE(OpenMidEndingEval::load(home.file("data/test-eval.txt")));
  for (const FamilyTable& t : tables) {
    int positions[3] = {0, 0, 0};
    for (const WeightBlock& block : weightFileBlocks())
      if (std::strcmp(block.name, t.name) == 0) positions[block.stage] = block.position;
    for (int i = 0; i < t.size; ++i) {
      MultiInt expected;
      for (int lane = 0; lane < 3; ++lane)
        expected[lane] = t.perStage ? 100 * positions[lane] + i % 100 : 100 * positions[0] + (lane * t.size + i) % 100;
      ASSERT_EQ(t.entries[i], expected) << t.name << " " << i;
    }
  }
  OpenMidEndingEval::resetForTesting();
}

void installFamilyTables(const std::vector<FamilyTable>& tables, std::uint32_t seedBase, bool random,
                         const std::string& probe, const std::vector<int>& cells) {
  std::uint32_t seed = seedBase;
  for (const FamilyTable& t : tables) {
    // The seed is incremented before use, so the first table is seeded from seedBase + 1 and each
    // table gets its own seed.
    ++seed;
    const bool probed = t.name == probe;
    const int count = t.perStage ? t.size : 3 * t.size;
    for (int stage = 0; stage < (t.perStage ? 3 : 1); ++stage) {
      eval::ml::Weights w(count);
      if (random)
        fillRandom(w, seed * 3 + stage);
      else
        for (int i = 0; i < count; ++i) w.setValue(i, 0);
      // Probe cells go only into the first vector. For a per-stage table that is lane 0; in a
      // stage-major block a cell of `size` or more lands in lane 1 or 2.
      if (probed && stage == 0)
        for (int cell : cells) w.setValue(cell, 1);
      if (t.perStage)
        t.perStage(w, stage);
      else
        t.stageMajor(w);
    }
  }
}

std::vector<int> allCells(int size) {
  std::vector<int> cells(size);
  for (int i = 0; i < size; ++i) cells[i] = i;
  return cells;
}

void expectTurningRoundNegates(const std::vector<std::string>& sfens, const FamilyTerms& terms) {
  for (const std::string& sfen : sfens) {
    const state::SimpleState fixture = stateFromSfen(sfen, WHITE);
    const std::vector<eval::ml::MultiInt> original = terms(state::NumEffectState(fixture));
    const std::vector<eval::ml::MultiInt> turned = terms(state::NumEffectState(flipped(fixture)));
    ASSERT_EQ(original.size(), turned.size()) << sfen;
    // Each term must cancel on its own; cancelling only in the sum does not pass.
    for (std::size_t i = 0; i < original.size(); ++i)
      EXPECT_EQ(original[i] + turned[i], eval::ml::MultiInt()) << sfen << " term " << i;
  }
}

}  // namespace zuk::test

#include "move_generation/perft.h"

#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;

// Leaf counts of legal move trees known from an independent engine (every legal move, legal
// non-promotions included, pawn-drop mates excluded). The deepest counts of the opening
// position live in the perft benchmark; these keep the suite to a few seconds.
struct PerftRow {
  const char* name;
  const char* sfen;
  std::vector<std::uint64_t> leavesByDepth;  // depth 1, 2, ...
};

const std::vector<PerftRow>& perftRows() {
  static const std::vector<PerftRow> rows = {
      {"startpos", "startpos", {30, 900, 25470, 719731}},
      {"matsuri", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", {207, 28684, 4809015}},
      {"max-moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", {593, 105677}},
      {"two-piece-handicap", "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", {30, 780, 22076, 557830}},
      // BLACK in check drops a pawn between; the drop that mates must not count.
      {"pawn-drop-mate-block", "9/9/3ppp3/3lkl3/K4r3/4G4/7B1/9/9 b P 1", {11, 49, 3112}},
      // A defender pinned on the king's file may still take the pawn along its pin line.
      {"pinned-defender-pawn-check", "3lkl3/3n1n3/4gS3/9/9/9/9/9/K3R4 b P 1", {93, 588, 27418}},
  };
  return rows;
}

TEST(Perft, MatchesTheReferenceCountsWithBulkCounting) {
  for (const PerftRow& row : perftRows()) {
    NumEffectState state{test::stateFromSfen(row.sfen)};
    for (size_t depth = 1; depth <= row.leavesByDepth.size(); ++depth)
      EXPECT_EQ(perft(state, static_cast<int>(depth)), row.leavesByDepth[depth - 1]) << row.name << " depth " << depth;
  }
}

// Making and undoing every leaf must give the same counts and leave the position as it was.
TEST(Perft, FullCountingAgreesAndRestoresThePosition) {
  for (const PerftRow& row : perftRows()) {
    NumEffectState state{test::stateFromSfen(row.sfen)};
    const NumEffectState before = state;
    const size_t depth = std::min<size_t>(row.leavesByDepth.size(), 2);
    EXPECT_EQ(perft(state, static_cast<int>(depth), PerftCounting::FULL), row.leavesByDepth[depth - 1]) << row.name;
    EXPECT_TRUE(state == before) << row.name;
    EXPECT_TRUE(state == NumEffectState(static_cast<const state::SimpleState&>(state))) << row.name;
  }
}

// The brute-force enumerator is the reference of the generator tests, so it must reach the
// independent counts on its own: every row, at the depths the suite can afford.
TEST(Perft, BruteForceEnumeratorMatchesTheReferenceCounts) {
  constexpr std::uint64_t AFFORDABLE_LEAVES = 120000;
  for (const PerftRow& row : perftRows()) {
    const state::SimpleState position = test::stateFromSfen(row.sfen);
    for (size_t depth = 1; depth <= row.leavesByDepth.size(); ++depth) {
      if (row.leavesByDepth[depth - 1] > AFFORDABLE_LEAVES) break;
      EXPECT_EQ(test::bruteForcePerft(position, static_cast<int>(depth)), row.leavesByDepth[depth - 1])
          << row.name << " depth " << depth;
    }
  }
}

TEST(Perft, DivideSplitsTheCountByRootMove) {
  NumEffectState state{test::stateFromSfen("9/9/3ppp3/3lkl3/K4r3/4G4/7B1/9/9 b P 1")};
  const std::vector<PerftDivision> divisions = perftDivide(state, 3);
  std::uint64_t total = 0;
  for (const PerftDivision& d : divisions) total += d.leaves;
  EXPECT_EQ(divisions.size(), 11u);
  EXPECT_EQ(total, 3112u);
  // The reference enumerator agrees on each root move's subtree.
  for (const PerftDivision& d : divisions) {
    state::SimpleState next = test::stateFromSfen("9/9/3ppp3/3lkl3/K4r3/4G4/7B1/9/9 b P 1");
    next.makeMove(d.move);
    EXPECT_EQ(d.leaves, test::bruteForcePerft(next, 2)) << d.move;
  }
}

TEST(Perft, DepthZeroIsOneLeaf) {
  NumEffectState state{test::stateFromSfen("startpos")};
  EXPECT_EQ(perft(state, 0), 1u);
  EXPECT_TRUE(perftDivide(state, 0).empty());
}

}  // namespace
}  // namespace zuk::move_generation

#include "core/global_tables.h"

#include "core/board_table.h"
#include "core/immediate_checkmate_table.h"
#include "core/ptype_table.h"
#include "state/king_area_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk {
namespace {

struct StepCase {
  const char* name;
  bool built;
};

TEST(GlobalTablesTest, SequenceRanInItsFixedOrder) {
  const StepCase expected[] = {
      {"PoolAllocatorCheck", true},
      {"DirectionOffsetTable", true},
      {"PieceNumberPtypeTable", true},
      {"BoardTable", true},
      {"PtypeTable", true},
      {"PtypeEvalTable", true},
      {"HashRandomTable", true},
      {"AddEffectTable", true},
      {"PathEncodingTable", true},
      {"PtypeProgressTable", true},
      {"Centering3x3Table", true},
      {"Centering5x3Table", true},
      {"King8AttackTable", true},
      {"NonAdjacentNeighbourTable", true},
      {"Area5x5Table", true},
      {"Area3x3Table", true},
      {"Area5x3InnerTable", true},
      {"ImmediateCheckmateTable", true},
      {"ProofNumberTable", true},
      {"King8InfoMaskTable", true},
      {"PiecePairRawTable", true},
      {"PiecePairTable", true},
      {"KingRelativeAttackTable", true},
      {"KingRelativeDefenseTable", true},
      {"KingAreaAttackWeightTable", true},
  };
  const auto steps = globalTableSteps();
  ASSERT_EQ(steps.size(), std::size(expected));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].number, static_cast<int>(i));
    EXPECT_EQ(std::string(steps[i].name), expected[i].name);
    EXPECT_EQ(steps[i].built, expected[i].built) << expected[i].name;
  }
}

// The hash table takes the first 32,640 draws of the fixed-seed generator and the path codes
// (step 8) the next 2,097,152; nothing else draws during start-up.
TEST(GlobalTablesTest, OnlyTheHashAndPathTablesDrawFromTheFixedSeedGeneratorInThatOrder) {
  for (const GlobalTableStep& step : globalTableSteps()) {
    SCOPED_TRACE(step.name);
    const std::uint64_t expectedBefore = step.number <= 6 ? 0u : step.number <= 8 ? 32640u : 2129792u;
    const std::uint64_t expectedDraws = step.number == 6 ? 32640u : step.number == 8 ? 2097152u : 0u;
    EXPECT_EQ(step.fixedSeedDrawsBefore, expectedBefore);
    EXPECT_EQ(step.fixedSeedDrawsAfter - step.fixedSeedDrawsBefore, expectedDraws);
  }
}

// The tables are read by code that runs right after main starts, so they must be complete
// before it: nothing in a test builds them, yet they are finished when the first test runs.
TEST(GlobalTablesTest, TablesAreCompleteBeforeMain) {
  EXPECT_TRUE(globalTablesReady());
  EXPECT_GT(globalTablesSetUpNanoseconds(), 0);
  // Spot checks on the first, a middle and the last table built.
  EXPECT_EQ(DirectionOffsetTable::offset(DR).intValue(), -15);
  EXPECT_EQ(PtypeTable::moveMask(ROOK), 92160);
  EXPECT_EQ(ImmediateCheckmateTable::uncoveredNeighbours(KNIGHT, U), 511);
  EXPECT_NE(King8InfoMaskTable::mask(BLACK, Position(5, 5)), 0u);
}

}  // namespace
}  // namespace zuk

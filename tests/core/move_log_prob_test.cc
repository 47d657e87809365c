/*
 * Tests MoveLogProb, a move paired with an int cost in logProb, and LogProbVector, a list of these
 * entries. Covered are their printed forms, sorting by cost both ways, entry-by-entry equality and
 * a capacity of Move::MAX_UNIQ_MOVES. Lists are built with pushBack through listOf and compared by
 * their costs through costsOf.
 */
#include "core/move_log_prob.h"

#include "support/text_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

// A plain step, a drop and a promoting capture, so equality and printing see moves that differ in
// origin, ptype, owner and capture.
const Move PAWN_UP(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
const Move GOLD_DROP(Position(5, 5), GOLD, WHITE);
const Move SILVER_TAKES(Position(3, 3), Position(2, 4), PSILVER, GOLD, true, WHITE);

using test::moveText;
using test::textOf;

LogProbVector listOf(const std::vector<MoveLogProb>& entries) {
  LogProbVector list;
  for (const MoveLogProb& e : entries) list.pushBack(e);
  return list;
}

std::vector<int> costsOf(const LogProbVector& list) {
  std::vector<int> costs;
  for (const MoveLogProb& e : list) costs.push_back(e.logProb);
  return costs;
}

TEST(MoveLogProb, TextFormWrapsTheMoveTextAndTheCost) {
  EXPECT_EQ(textOf(MoveLogProb(PAWN_UP, 100)), "MoveLogProb(" + moveText(PAWN_UP) + ",100)");
  EXPECT_EQ(textOf(MoveLogProb(SILVER_TAKES, -35)), "MoveLogProb(" + moveText(SILVER_TAKES) + ",-35)");
  // A default MoveLogProb holds MOVE_INVALID and cost 0.
  EXPECT_EQ(textOf(MoveLogProb()), "MoveLogProb(" + moveText(MOVE_INVALID) + ",0)");
}

TEST(LogProbVector, TextFormHasOneEntryPerLineAndEndsWithAnEmptyLine) {
  // Even an empty list prints its header and the closing empty line.
  EXPECT_EQ(textOf(LogProbVector()), "LogProbVector\n\n");
  const LogProbVector list = listOf({{PAWN_UP, 50}, {GOLD_DROP, 400}});
  EXPECT_EQ(textOf(list),
            "LogProbVector\n" + textOf(MoveLogProb(PAWN_UP, 50)) + "\n" + textOf(MoveLogProb(GOLD_DROP, 400)) + "\n\n");
}

struct SortCase {
  const char* name;
  std::vector<int> costs;
  std::vector<int> ascending;
};

TEST(LogProbVector, SortsCompareTheSecondWordAsASignedNumber) {
  const SortCase cases[] = {
      {"three costs", {300, 100, 200}, {100, 200, 300}},
      {"negative values before zero", {0, -5, 20, -300}, {-300, -5, 0, 20}},
      {"ties", {150, 50, 150, 50}, {50, 50, 150, 150}},
      {"extremes", {INT32_MAX, INT32_MIN, 0}, {INT32_MIN, 0, INT32_MAX}},
      {"empty", {}, {}},
  };
  for (const SortCase& c : cases) {
    std::vector<MoveLogProb> entries;
    // Each entry gets its own drop square (1 + i, 5), so entries with equal costs stay distinct.
    // Only costs are compared, so the order among ties is left open.
    for (std::size_t i = 0; i < c.costs.size(); ++i)
      entries.emplace_back(Move(Position(1 + static_cast<int>(i), 5), PAWN, BLACK), c.costs[i]);
    LogProbVector up = listOf(entries);
    up.sortByCost();
    EXPECT_EQ(costsOf(up), c.ascending) << c.name;
    LogProbVector down = listOf(entries);
    down.sortByCostDescending();
    EXPECT_EQ(costsOf(down), std::vector<int>(c.ascending.rbegin(), c.ascending.rend())) << c.name;
    // Moves travel with their costs.
    for (const MoveLogProb& e : up) {
      const auto original = std::find(entries.begin(), entries.end(), e);
      EXPECT_NE(original, entries.end()) << c.name;
    }
  }
}

TEST(LogProbVector, EqualityIsPositionByPosition) {
  const LogProbVector base = listOf({{PAWN_UP, 100}, {GOLD_DROP, 150}});
  EXPECT_TRUE(base == listOf({{PAWN_UP, 100}, {GOLD_DROP, 150}}));
  EXPECT_TRUE(LogProbVector() == LogProbVector());
  EXPECT_FALSE(base == listOf({{PAWN_UP, 100}, {GOLD_DROP, 151}})) << "one cost differs";
  EXPECT_FALSE(base == listOf({{GOLD_DROP, 150}, {PAWN_UP, 100}})) << "same entries, other order";
  EXPECT_FALSE(base == listOf({{PAWN_UP, 100}})) << "prefix";
  EXPECT_FALSE(base == listOf({{PAWN_UP, 100}, {SILVER_TAKES, 150}})) << "one move differs";
}

TEST(LogProbVector, HoldsAFullMoveList) {
  LogProbVector list;
  EXPECT_EQ(list.capacity(), static_cast<std::size_t>(Move::MAX_UNIQ_MOVES));
  // Fills the list to exactly its capacity with costs running from MAX_UNIQ_MOVES down to 1, so
  // the ascending sort must reverse it.
  for (int i = 0; i < Move::MAX_UNIQ_MOVES; ++i) list.pushBack(MoveLogProb(PAWN_UP, Move::MAX_UNIQ_MOVES - i));
  list.sortByCost();
  EXPECT_EQ(list.front().logProb, 1);
  EXPECT_EQ(list.back().logProb, Move::MAX_UNIQ_MOVES);
}

}  // namespace
}  // namespace zuk::rating

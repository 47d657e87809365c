#include "search/trace_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace zuk::search {
namespace {

const Move PAWN_76(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
const Move PAWN_34(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE);

TEST(TraceLinesTest, PawnUnits) {
  EXPECT_EQ(classicPawnUnit(), 4096);
  // BLACK's pawn 100, WHITE's -100, progress maximum 17: 200 × 8.
  EXPECT_EQ(learnedPawnUnit(100, -100, 17), 1600);
  EXPECT_EQ(learnedPawnUnit(63, -64, 6), 380) << "the lowest bit is cleared";
}

TEST(TraceLinesTest, RootMoveLines) {
  const struct {
    int value;
    int pawnUnit;
    std::optional<std::size_t> leftOut;
    const char* expected;
  } cases[] = {
      {2048, 4096, std::nullopt, " <  100 +7776FU\n"},      {-2048, 4096, std::nullopt, " < -100 +7776FU\n"},
      {0, 4096, std::nullopt, " <    0 +7776FU\n"},         {20, 4096, std::nullopt, " <    0 +7776FU\n"},
      {-30, 4096, std::nullopt, " <   -1 +7776FU\n"},       {249999998, 4096, std::nullopt, " <12207031 +7776FU\n"},
      {800, 1600, std::size_t{3}, "[3]  <  100 +7776FU\n"}, {800, 1600, std::size_t{0}, "[0]  <  100 +7776FU\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream os;
    writeRootMoveLine(os, c.value, c.pawnUnit, PAWN_76, c.leftOut);
    EXPECT_EQ(os.str(), c.expected) << c.value;
  }
}

TEST(TraceLinesTest, PrincipalVariationLines) {
  const std::vector<Move> pv = {PAWN_76, PAWN_34};
  const struct {
    int value;
    char mark;
    std::size_t moves;
    std::optional<std::size_t> leftOut;
    const char* expected;
  } cases[] = {
      {4096, '*', 2, std::nullopt, "*   200 +7776FU-3334FU\n"},
      {-2048, '&', 1, std::nullopt, "&  -100 +7776FU\n"},
      {0, ' ', 0, std::nullopt, "      0 \n"},
      {4096, '*', 2, std::size_t{2}, "[2] *   200 +7776FU-3334FU\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream os;
    writePVLine(os, c.value, 4096, c.mark, pv.data(), pv.data() + c.moves, c.leftOut);
    EXPECT_EQ(os.str(), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace zuk::search

#include "eval/mobility_table.h"

#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zuk::eval {
namespace {

// A BLACK rook in the centre with open lines and a WHITE lance whose forward line runs down
// file 1; a line that meets the edge ends on its last square. Pieces off the board show "OFF".
TEST(MobilityTableTest, TextOfLineEnds) {
  const state::SimpleState s = zuk::test::placePieces(
      {{BLACK, 9, 9, KING}, {WHITE, 1, 1, KING}, {BLACK, 5, 5, ROOK}, {WHITE, 1, 3, LANCE}, {BLACK, 5, 7, PAWN}});
  const MobilityTable table(s);
  std::ostringstream os;
  os << table;
  const std::string off = "[ OFF OFF OFF OFF OFF OFF OFF OFF]\n";
  EXPECT_EQ(os.str(),
            "MobilityTable(\n"
            "num=32,[ OFF OFF OFF OFF OFF OFF Position(19) Position(19)]\n"
            "num=33," +
                off + "num=34," + off + "num=35," + off + "num=36," + off + "num=37," + off +
                "num=38,[ Position(51) Position(51) Position(95) Position(95) Position(15) Position(15) "
                "Position(57) Position(57)]\n"
                "num=39," +
                off + ")\n");
  std::ostringstream piece;
  table.printPiece(piece, 38);
  EXPECT_EQ(
      piece.str(),
      "[Position(51),Position(51),Position(95),Position(95),Position(15),Position(15),Position(57),Position(57)]");
}

}  // namespace
}  // namespace zuk::eval

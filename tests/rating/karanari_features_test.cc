/*
 * Tests the karanari group: four features covering a rook or bishop that promotes on a quiet move
 * out of a square already inside the zone. Each row is checked by expectIndices against the index
 * of the matching feature, or -1.
 */
#include "rating/karanari_features.h"

#include "threat_scene.h"

#include <gtest/gtest.h>

namespace zuk::rating {
namespace {

using zuk::test::expectIndices;
using zuk::test::NO_LAST_MOVE;

// The layout is index = 2·bishop + (destination outside the zone). Index 0 is a rook ending inside
// the zone and index 3 a bishop ending outside it.
TEST(KaranariFeatures, LayoutAndNames) {
  KaranariGroup group;
  EXPECT_EQ(static_cast<int>(group.size()), zuk::test::standardSize(group.name()));
  const char* names[4] = {"Rook", "Rook", "Bishop", "Bishop"};
  for (int i = 0; i < 4; ++i) {
    const Karanari& feature = static_cast<const Karanari&>(group[i]);
    EXPECT_EQ(feature.name(), names[i]);
    EXPECT_EQ(feature.bishop(), i >= 2);
    EXPECT_EQ(feature.destinationInZone(), i % 2 == 0);
  }
  EXPECT_FALSE(group.effectiveInCheck());
}

// WHITE's king stands on 9a in every row but the last, so its block is 8a, 8b, 9b and 9a.
TEST(KaranariFeatures, QuietPromotionsInsideTheZone) {
  // Rook 1c1d+ ends outside the zone, giving index 1; bishop 2c1b+ ends inside, giving 2. A
  // capture, a move that does not promote, a move entering from outside, a silver and a board
  // without the opponent's king all give -1. Near BLACK's own king the bishop drops out but the
  // rook still gives 1.
  expectIndices(
      KaranariGroup(),
      {
          {"rook promotes leaving the zone", "k8/9/8R/9/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "1c1d+", 1},
          {"the same rook without promoting", "k8/9/8R/9/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "1c1d", -1},
          {"the same rook capturing", "k8/9/8R/8p/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "1c1d+", -1},
          {"rook promotes entering the zone", "k8/9/9/9/8R/9/9/9/4K4 b - 1", NO_LAST_MOVE, "1e1c+", -1},
          {"rook leaving next to its own king", "k8/9/8R/9/7K1/9/9/9/9 b - 1", NO_LAST_MOVE, "1c1d+", 1},
          {"bishop promotes leaving the zone", "k8/9/7B1/9/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "2c1d+", 3},
          {"bishop leaving next to its own king", "k8/9/7B1/9/7K1/9/9/9/9 b - 1", NO_LAST_MOVE, "2c1d+", -1},
          {"bishop promotes inside the zone", "k8/9/7B1/9/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "2c1b+", 2},
          {"the dragon newly reaches the king's block", "k8/9/2R6/9/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "7c7b+", -1},
          {"the rook already reached the block", "k8/3R5/9/9/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "6b7b+", 0},
          {"a promoting silver", "k8/9/7S1/9/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "2c1d+", -1},
          {"no opponent king", "9/9/8R/9/9/9/9/9/4K4 b - 1", NO_LAST_MOVE, "1c1d+", -1},
      },
      1);
}

}  // namespace
}  // namespace zuk::rating

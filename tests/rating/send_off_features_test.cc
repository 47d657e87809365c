/*
 * Tests SendOffGroup, whose 16 features are all named "SO": the first eight are for moves that
 * capture nothing and the last eight for captures. It checks that layout and how findMatch chooses
 * among the features for moves onto squares marked in the context's kingNeighbourSquares. Each row
 * runs for both players at progress 0 and 15.
 */
#include "rating/send_off_features.h"

#include "threat_scene.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk::rating {
namespace {

using zuk::test::forBothPlayers;
using zuk::test::NO_LAST_MOVE;
using zuk::test::ThreatScene;

TEST(SendOffFeatures, Layout) {
  SendOffGroup group;
  EXPECT_EQ(static_cast<int>(group.size()), zuk::test::standardSize(group.name()));
  // Indices 0..7 form the non-capture run and 8..15 the capture run, one feature per progress
  // class within each run.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(group[i].name(), "SO");
    EXPECT_EQ(static_cast<const SendOff&>(group[i]).capture(), i >= 8) << i;
  }
  EXPECT_FALSE(group.effectiveInCheck());
}

// The marked squares are set by hand here, so the rows depend on nothing but the group's test:
// either the destination alone, or some other square next to the king.
TEST(SendOffFeatures, MovesOntoTheMarkedSquares) {
  const struct {
    const char* label;
    const char* sfen;
    const char* move;
    bool destinationMarked;
    int index;  // before the progress class; -1: none
  } rows[] = {
      {"a drop onto a marked square", "4k4/9/9/9/9/9/9/9/K8 b G 1", "G*5b", true, 0},
      {"a quiet move onto a marked square", "4k4/9/4G4/9/9/9/9/9/K8 b - 1", "5c5b", true, 0},
      {"a capture onto a marked square", "4k4/4p4/4G4/9/9/9/9/9/K8 b - 1", "5c5b", true, 8},
      {"a drop onto a square not marked", "4k4/9/9/9/9/9/9/9/K8 b G 1", "G*5b", false, -1},
  };
  SendOffGroup group;
  for (const auto& row : rows) {
    for (const int progress : {0, 15}) {
      forBothPlayers(row.sfen, NO_LAST_MOVE, row.move, progress, [&](ThreatScene& scene, const char* player) {
        const std::string where = std::string(row.label) + " (" + player + ")";
        const Position king = scene.state.kingSquareOf(alt(scene.state.turn()));
        // Clearing the list and marking a single square ties the answer to the destination alone.
        // The unmarked case marks the square one file beside the opponent king, which is not the
        // destination in any row.
        scene.context.kingNeighbourSquares.clear();
        scene.context.kingNeighbourSquares.push_back(
            static_cast<std::uint8_t>((row.destinationMarked ? scene.move.to() : king + Offset(1, 0)).index()));
        // The progress class is progress / 2. At progress 15 a capture gives 8 + 7 = 15, the last
        // feature, while at progress 0 the answer stays at the start of its run.
        EXPECT_EQ(group.findMatch(scene.state, scene.move, scene.context),
                  row.index < 0 ? -1 : row.index + progress / 2)
            << where;
        // The bare SendOff feature ignores progress. It holds only for a move onto a marked
        // square, and only when its own capture flag matches the move.
        for (const bool capture : {false, true})
          EXPECT_EQ(SendOff(capture).match(scene.state, scene.move, scene.context),
                    row.index >= 0 && capture == (row.index == 8))
              << where;
      });
    }
  }
}

}  // namespace
}  // namespace zuk::rating

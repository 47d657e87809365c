/*
 * Tests MoveStore, which appends behind what a MoveVector already holds and writes its end back
 * when it goes out of scope, even when an exception passes. It also tests promoteTwin, which turns
 * a move word into its promoting twin and back.
 */
#include "move_generation/move_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zuk::move_generation {
namespace {

// The three move words shared by the tests; only their equality after passing through the store
// matters.
const Move a(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
const Move b(Position(2, 8), Position(2, 2), PROOK, BISHOP, true, BLACK);
const Move c(Position(5, 5), ROOK, WHITE);

TEST(MoveStore, AppendsBehindWhatTheVectorHolds) {
  MoveVector v;
  v.pushBack(a);
  {
    MoveStore store(v);
    store.push(b);
    // The call operator appends just as push does.
    store(c);
    // Nothing is written back before the store is released.
    EXPECT_EQ(v.size(), 1u);
    // room is MAX_UNIQ_MOVES less every move before the store's end: one already in the vector
    // plus two pushed makes 3.
    EXPECT_EQ(store.room(), Move::MAX_UNIQ_MOVES - 3);
  }
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], a);
  EXPECT_EQ(v[1], b);
  EXPECT_EQ(v[2], c);
}

TEST(MoveStore, WritesItsEndBackWhenAnExceptionPasses) {
  MoveVector v;
  try {
    MoveStore store(v);
    store.push(a);
    store.push(b);
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {}
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1], b);
}

TEST(MoveStore, WritersWithTheirOwnEndPointerAdvanceTheStore) {
  MoveVector v;
  {
    MoveStore store(v);
    // cursor hands out a reference to the store's own end pointer, so the two writes through it
    // advance the store and the following push lands at index 2.
    Move*& out = store.cursor();
    *out++ = a;
    *out++ = c;
    store.push(b);
  }
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[2], b);
}

TEST(MoveWords, PromotingTwinDiffersInTheFlagAndTheTypeBit) {
  const Move plain(Position(5, 4), Position(5, 3), SILVER, PTYPE_EMPTY, false, BLACK);
  const Move twin = promoteTwin(plain);
  EXPECT_EQ(twin, Move(Position(5, 4), Position(5, 3), PSILVER, PTYPE_EMPTY, true, BLACK));
  EXPECT_EQ(twin.ptypeO(), newPtypeO(BLACK, PSILVER));
  // Applying promoteTwin twice gives back the plain word, so the operation is its own inverse.
  EXPECT_EQ(promoteTwin(twin), plain);
  // The same exclusive-or serves WHITE, whose PtypeO bytes are negative.
  const Move white(Position(5, 5), Position(2, 8), BISHOP, GOLD, false, WHITE);
  EXPECT_EQ(promoteTwin(white), Move(Position(5, 5), Position(2, 8), PBISHOP, GOLD, true, WHITE));
}

}  // namespace
}  // namespace zuk::move_generation

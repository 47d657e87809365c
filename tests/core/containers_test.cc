/*
 * Checks FixedVector, a fixed-capacity vector whose end pointer callers may move, with Move,
 * Piece, Position and PtypeOSquare elements. It also checks PieceVector printing, the 16-byte
 * aligned allocation of Align16New and the NoMoreMemory exception. The FixedVector tests push,
 * copy, erase and search, then compare sizes, elements and end pointers.
 */
#include "core/basic_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuk {
namespace {

// An empty range, whether from a container or a raw pointer pair, leaves the end pointer where it
// was.
TEST(FixedVectorTest, PushRangeOfAnEmptyRangeLeavesTheEnd) {
  FixedVector<Move, Move::MAX_UNIQ_MOVES> moves;
  moves.pushBack(Move(Position(5, 5), PAWN, BLACK));
  const Move* endBefore = moves.end();
  const std::vector<Move> none;
  moves.pushRange(none.begin(), none.end());
  EXPECT_EQ(moves.end(), endBefore);
  EXPECT_EQ(moves.size(), 1u);
  const Move raw[1] = {MOVE_INVALID};
  moves.pushRange(raw, raw);
  EXPECT_EQ(moves.end(), endBefore);
}

TEST(FixedVectorTest, PushRangeAppendsInOrderForEveryElementKind) {
  FixedVector<Move, Move::MAX_UNIQ_MOVES> moves;
  moves.pushBack(MOVE_DECLARE_WIN);
  const Move more[] = {Move(Position(1, 1), GOLD, WHITE), Move::makePass(BLACK), MOVE_INVALID};
  moves.pushRange(std::begin(more), std::end(more));
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[0], MOVE_DECLARE_WIN);
  EXPECT_EQ(moves[1], more[0]);
  EXPECT_EQ(moves[3], MOVE_INVALID);

  PieceVector pieces;
  const Piece attackers[] = {Piece(BLACK, GOLD, 26, Position(5, 8)), Piece(BLACK, ROOK, 38, Position(2, 8))};
  pieces.pushRange(std::begin(attackers), std::end(attackers));
  // The same range pushed twice is appended twice; nothing is merged.
  pieces.pushRange(std::begin(attackers), std::end(attackers));
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[2], attackers[0]);

  FixedVector<PtypeOSquare, 40> exchange;
  const PtypeOSquare entries[] = {PtypeOSquare::fromPiece(attackers[1]), {newPtypeO(WHITE, PAWN), Position(5, 4)}};
  exchange.pushRange(std::begin(entries), std::end(entries));
  ASSERT_EQ(exchange.size(), 2u);
  EXPECT_EQ(exchange[0].ptypeO, newPtypeO(BLACK, ROOK));
  EXPECT_EQ(exchange[0].square, Position(2, 8));
  EXPECT_EQ(exchange[1], entries[1]);
}

TEST(FixedVectorTest, CopiesAreIndependent) {
  FixedVector<Position, 81> a;
  a.pushBack(Position(1, 1));
  a.pushBack(Position(9, 9));
  // Copying copies the elements, so changing b leaves a as it was.
  FixedVector<Position, 81> b = a;
  b[0] = Position(5, 5);
  b.pushBack(Position(2, 2));
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], Position(1, 1));
  EXPECT_EQ(b.size(), 3u);
  EXPECT_EQ(b[1], Position(9, 9));
  EXPECT_EQ(b.end() - b.begin(), 3);
  a = b;
  EXPECT_TRUE(a == b);
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.begin(), a.end());
}

TEST(FixedVectorTest, EndCanBeMovedByWritersAndElementsRemoved) {
  FixedVector<Move, Move::MAX_UNIQ_MOVES> moves;
  // Writing through end() uses spare capacity, and those elements only count once setEnd moves the
  // end.
  Move* out = moves.end();
  *out++ = Move(Position(1, 1), PAWN, BLACK);
  *out++ = Move(Position(2, 2), PAWN, BLACK);
  *out++ = Move(Position(3, 3), PAWN, BLACK);
  moves.setEnd(out);
  ASSERT_EQ(moves.size(), 3u);
  // eraseUnordered fills the gap with the last element, so erasing 11 from 11, 22, 33 leaves 33,
  // 22.
  moves.eraseUnordered(moves.begin());
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].to(), Position(3, 3));
  EXPECT_TRUE(moves.isMember(Move(Position(2, 2), PAWN, BLACK)));
  EXPECT_FALSE(moves.isMember(Move(Position(1, 1), PAWN, BLACK)));
  moves.popBack();
  EXPECT_EQ(moves.back().to(), Position(3, 3));
}

#ifdef ZUK_DEBUG
// Debug builds stop at an overrun instead of writing past the storage.
TEST(FixedVectorDeathTest, AppendingPastTheCapacityAborts) {
  FixedVector<Move, 2> full;
  full.pushBack(MOVE_INVALID);
  full.pushBack(MOVE_INVALID);
  EXPECT_DEATH(full.pushBack(MOVE_INVALID), "assertion failed");
  const Move three[3] = {MOVE_INVALID, MOVE_INVALID, MOVE_INVALID};
  FixedVector<Move, 2> small;
  EXPECT_DEATH(small.pushRange(three, three + 3), "assertion failed");
}
#endif

// findByKey matches on the member named first.
struct KeyValue {
  int32_t first;
  int32_t second;
};

// With two entries keyed 3, the first one inserted is found. No match and an empty vector both
// give nullptr.
TEST(FixedVectorTest, FindByKeyGivesTheFirstMatchOrNone) {
  FixedVector<KeyValue, 8> entries;
  entries.pushBack({3, 30});
  entries.pushBack({5, 50});
  entries.pushBack({3, 31});
  const KeyValue* found = entries.findByKey(3);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->second, 30);
  EXPECT_EQ(entries.findByKey(5)->second, 50);
  EXPECT_EQ(entries.findByKey(4), nullptr);
  const FixedVector<KeyValue, 8> none;
  EXPECT_EQ(none.findByKey(3), nullptr);
}

// The header PieceVector comes first and each piece follows after a space. A newline ends the
// output even when the vector is empty.
TEST(PieceVectorTest, PrintWritesEveryPieceAndANewline) {
  PieceVector v;
  std::ostringstream empty;
  v.print(empty);
  EXPECT_EQ(empty.str(), "PieceVector\n");
  v.pushBack(Piece(BLACK, PAWN, 0, Position(7, 7)));
  v.pushBack(Piece(WHITE, PROOK, 39, Position(2, 8)));
  std::ostringstream os;
  os << v;
  EXPECT_EQ(os.str(), "PieceVector Piece(+,PAWN,num=0,Position(77)) Piece(-,PROOK,num=39,Position(28))\n");
}

// alignBlock moves forward 1 to 16 bytes to a 16-byte boundary and stores that distance in the
// byte just before it, which blockOf reads to step back. A block at offset 3 moves 13 bytes; the
// 64-byte buffer leaves room for the full 16.
TEST(Align16NewTest, BlockIsShiftedToTheNextBoundaryAndRemembersTheDistance) {
  alignas(16) unsigned char buffer[64];
  for (int offset = 0; offset < 16; ++offset) {
    SCOPED_TRACE(offset);
    unsigned char* block = buffer + offset;
    void* aligned = misc::Align16New::alignBlock(block);
    const int distance = static_cast<int>(static_cast<unsigned char*>(aligned) - block);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 16, 0u);
    // An aligned block moves a whole 16 bytes, a block ending in 0xf only one.
    EXPECT_EQ(distance, offset == 0 ? 16 : 16 - offset);
    EXPECT_EQ(static_cast<unsigned char*>(aligned)[-1], distance);
    EXPECT_EQ(misc::Align16New::blockOf(aligned), block);
  }
}

struct Aligned : misc::Align16New {
  // A 23-byte payload keeps the object size off a multiple of 16.
  char payload[23];
};

TEST(Align16NewTest, DerivedObjectsAreAlignedAndReleased) {
  std::vector<Aligned*> objects;
  for (int i = 0; i < 64; ++i) {
    objects.push_back(new Aligned);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects.back()) % 16, 0u);
    objects.back()->payload[22] = static_cast<char>(i);
  }
  for (Aligned* p : objects) delete p;
  // The array form is checked for alignment too.
  Aligned* many = new Aligned[5];
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(many) % 16, 0u);
  delete[] many;
}

TEST(NoMoreMemoryTest, IsARuntimeErrorWithItsMessage) {
  try {
    throw NoMoreMemory();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "memory exhausted");
    // Returning here leaves FAIL only for an exception the catch does not match.
    return;
  }
  FAIL() << "not caught as a runtime error";
}

}  // namespace
}  // namespace zuk

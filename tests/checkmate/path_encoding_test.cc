/*
 * Tests PathEncoding, which names a line of moves by a 64-bit code and a depth. Each pushed move
 * adds one plus the table codes of its two ends, taken from the table row given by the depth
 * modulo 256, and popping the same move subtracts them again. The table codes are even, so the
 * added one flips bit 0 on every move and the bit tracks the side to move. The tests cover the
 * printed form, where the table comes from, the exact change per move across row wrap-around,
 * sensitivity to move order, and full unwinding over random games.
 */
#include "checkmate/path_encoding.h"

#include "move_generation/all_moves.h"
#include "state/num_effect_state.h"
#include "support/text_of.h"

#include <gtest/gtest.h>
#include <boost/random/mersenne_twister.hpp>

#include <random>
#include <vector>

namespace zuk::checkmate {
namespace {

using test::textOf;

// Squares are given as raw indices through makeDirect, so a test can name index 0, which drops and
// passes use as an end.
std::uint64_t tableCode(int row, int square, Ptype ptype) {
  return PathEncodingTable::code(row, Position::makeDirect(square), ptype);
}

TEST(PathEncodingTest, StartsPrintCodeAndDepth) {
  EXPECT_EQ(textOf(PathEncoding(BLACK)), "0 0");
  EXPECT_EQ(textOf(PathEncoding(WHITE)), "1 0");
  PathEncoding path(BLACK);
  path.pushMove(Move::makePass(BLACK));
  std::ostringstream os;
  // The 255 written after the path shows that printing the path leaves the stream in decimal.
  os << path << ' ' << 255;
  // The code in lowercase hex without leading zeros, then the stream is decimal again.
  std::ostringstream expected;
  expected << std::hex << path.code() << std::dec << " 1 255";
  EXPECT_EQ(os.str(), expected.str());
}

// The table is the 2,097,152 draws of the fixed-seed generator that follow the hash table's
// 32,640: high half first, bit 0 of the low half cleared.
TEST(PathEncodingTest, TableCodesComeFromTheFixedSeedSequence) {
  // The first entry takes draws 32640 and 32641; after those two draws and 2097148 skipped, the
  // last two of the table's 2097152 draws give the entry for row 255, square 255, ROOK.
  boost::random::mt11213b reference(5489);
  reference.discard(32640);
  const std::uint64_t high = reference();
  const std::uint64_t low = reference();
  EXPECT_EQ(tableCode(0, 0, PTYPE_EMPTY), (high << 32) | (low & ~1ull));
  reference.discard(2097152 - 4);
  const std::uint64_t lastHigh = reference();
  const std::uint64_t lastLow = reference();
  EXPECT_EQ(tableCode(255, 255, ROOK), (lastHigh << 32) | (lastLow & ~1ull));

  // Each of the 256 × 256 × 16 entries must have bit 0 clear, or the one added per move would no
  // longer flip the side-to-move bit.
  bool allEven = true;
  for (int row = 0; row < 256; ++row)
    for (int square = 0; square < 256; ++square)
      for (int t = 0; t < 16; ++t) allEven = allEven && (tableCode(row, square, static_cast<Ptype>(t)) & 1) == 0;
  EXPECT_TRUE(allEven);
}

struct PushCase {
  const char* name;
  Move move;
  int square1;
  Ptype ptype1;
  int square2;
  Ptype ptype2;
};

// Depths 255, 256 and 300 check the row wrap: depth 256 reuses row 0 and depth 300 uses row 44.
TEST(PathEncodingTest, EachMoveAddsOnePlusTheCodesOfItsTwoEnds) {
  const Position from(7, 7);
  const Position to(7, 6);
  // A promotion is coded with the promoted type at its destination and the original type at its
  // origin. A drop codes its second end as square 0 with the dropped type, and a pass codes both
  // ends as square 0 and PTYPE_EMPTY.
  const PushCase cases[] = {
      {"board move", Move(from, to, PAWN, PTYPE_EMPTY, false, BLACK), to.index(), PAWN, from.index(), PAWN},
      {"promotion", Move(Position(2, 4), Position(2, 3), PPAWN, PTYPE_EMPTY, true, BLACK), Position(2, 3).index(),
       PPAWN, Position(2, 4).index(), PAWN},
      {"white promotion with capture", Move(Position(8, 8), Position(2, 2), PBISHOP, BISHOP, true, WHITE),
       Position(2, 2).index(), PBISHOP, Position(8, 8).index(), BISHOP},
      {"drop", Move(Position(5, 5), SILVER, WHITE), Position(5, 5).index(), SILVER, 0, SILVER},
      {"black pass", Move::makePass(BLACK), 0, PTYPE_EMPTY, 0, PTYPE_EMPTY},
      {"white pass", Move::makePass(WHITE), 0, PTYPE_EMPTY, 0, PTYPE_EMPTY},
  };
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int passes : {0, 3, 255, 256, 300}) {
      PathEncoding path(BLACK);
      for (int i = 0; i < passes; ++i) path.pushMove(Move::makePass(i % 2 == 0 ? BLACK : WHITE));
      const PathEncoding before = path;
      path.pushMove(c.move);
      const int row = passes % 256;
      EXPECT_EQ(path.code() - before.code(),
                1 + tableCode(row, c.square1, c.ptype1) + tableCode(row, c.square2, c.ptype2))
          << "depth " << passes;
      EXPECT_EQ(path.depth(), passes + 1);
      // Constructing from a path and a move must give the same result as pushing that move.
      EXPECT_EQ(PathEncoding(before, c.move), path);
      path.popMove(c.move);
      EXPECT_EQ(path, before);
    }
  }
}

// The row depends on the depth, so the same moves pushed in another order take other table entries
// and give another code at the same depth.
TEST(PathEncodingTest, TheSameMovesInAnotherOrderNameAnotherLine) {
  const Move first(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move second(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE);
  const Move third(Position(2, 7), Position(2, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  PathEncoding one(BLACK), other(BLACK);
  for (Move m : {first, second, third}) one.pushMove(m);
  for (Move m : {third, second, first}) other.pushMove(m);
  EXPECT_NE(one.code(), other.code());
  EXPECT_EQ(one.depth(), other.depth());
}

// Random games with passes: bit 0 follows the side to move, and unwinding the line move by move
// gives back every key met on the way.
TEST(PathEncodingTest, RandomGamesPushAndPopBackToEveryEarlierKey) {
  std::mt19937 rng(20);
  for (int game = 0; game < 20; ++game) {
    state::NumEffectState state;
    PathEncoding path(BLACK);
    std::vector<Move> line;
    std::vector<PathEncoding> keys{path};
    for (int ply = 0; ply < 300; ++ply) {
      move_generation::MoveVector moves;
      move_generation::generateLegalMoves(state, moves);
      // About one ply in ten, and whenever no legal move exists, a pass is played instead.
      const Move move = moves.empty() || rng() % 10 == 0 ? Move::makePass(state.turn()) : moves[rng() % moves.size()];
      state.makeMove(move);
      path.pushMove(move);
      ASSERT_EQ(path.code() & 1, state.turn() == WHITE ? 1u : 0u);
      line.push_back(move);
      keys.push_back(path);
    }
    // Pops from the newest move back to the oldest; keys[i] is the path as it stood before line[i]
    // was pushed.
    for (std::size_t i = line.size(); i-- > 0;) {
      path.popMove(line[i]);
      ASSERT_EQ(path, keys[i]) << "game " << game << " ply " << i;
    }
  }
}

}  // namespace
}  // namespace zuk::checkmate

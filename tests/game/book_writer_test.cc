/*
 * Checks the book builder: how lines of moves merge into shared states, how weights are set, which
 * moves and records it refuses, and the byte layout it writes. The layout is read back both word
 * by word through the fixture's offset helpers and through WeightedBook, so writer and reader are
 * tested against the same offsets.
 */
#include "game/book_writer.h"

#include "book_fixture.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

namespace zuk::game_playing {
namespace {

using test::FixtureBook;
using test::TempBookFile;

TEST(WeightedBookBuilderTest, PositionsReachedByAnyMoveOrderShareOneState) {
  WeightedBookBuilder builder;
  // Both orders reach the same board, so the second line ends in the state the first line created.
  const int a = builder.addUsiLine("7g7f 3c3d 2g2f");
  const int b = builder.addUsiLine("2g2f 3c3d 7g7f");
  EXPECT_EQ(a, b);
  // The start, after 7g7f, after 7g7f 3c3d, after 2g2f, after 2g2f 3c3d, and the shared final
  // state make 6 states. Each of the six moves is its own record.
  EXPECT_EQ(builder.stateCount(), 6);
  EXPECT_EQ(builder.moveCount(), 6);
  // Going the same way again adds nothing.
  EXPECT_EQ(builder.addUsiLine("7g7f 3c3d"), builder.addUsiLine("7g7f 3c3d"));
  EXPECT_EQ(builder.stateCount(), 6);
  EXPECT_EQ(builder.moveCount(), 6);
}

TEST(WeightedBookBuilderTest, WeightsAreSetByTheLastMentionAndDefaultToOne) {
  WeightedBookBuilder builder;
  builder.addUsiLine("7g7f 3c3d");
  EXPECT_EQ(builder.moves(0)[0].weight, 1);
  // A weight follows its move after a colon.
  builder.addUsiLine("7g7f:40 3c3d");
  EXPECT_EQ(builder.moves(0)[0].weight, 40);
  builder.addUsiLine("7g7f 8c8d:-2");
  EXPECT_EQ(builder.moves(0)[0].weight, 40);  // kept when no weight is given
  const int s1 = builder.moves(0)[0].next_state;
  ASSERT_EQ(builder.moves(s1).size(), 2u);
  EXPECT_EQ(builder.moves(s1)[1].weight, -2);
  // Adding a known move again returns its existing next state and replaces its weight, with no
  // second record.
  EXPECT_EQ(builder.addUsiMove(0, "7g7f", 0), s1);
  EXPECT_EQ(builder.moves(0)[0].weight, 0);
  EXPECT_EQ(builder.moves(0).size(), 1u);
}

TEST(WeightedBookBuilderTest, RefusesMovesThePositionDoesNotAllow) {
  WeightedBookBuilder builder;
  const std::vector<std::pair<const char*, Move>> cases = {
      {"pawn two squares", Move(Position(7, 7), Position(7, 5), PAWN, PTYPE_EMPTY, false, BLACK)},
      {"the other side's move", Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE)},
      {"drop without a piece in hand", Move(Position(5, 5), GOLD, BLACK)},
      {"no move", MOVE_INVALID},
  };
  // Each move is checked against state 0's position before anything is stored, so the throws add
  // no state, as the count below confirms.
  for (const auto& [name, move] : cases) EXPECT_THROW(builder.addMove(0, move, 1), std::invalid_argument) << name;
  // Leaving the own king attacked: the gold on 4h stands between the king and a bishop and may
  // only move along that line.
  const state::SimpleState pinned = test::stateFromSfen("4k4/9/9/9/8b/9/9/5G3/4K4 b - 1", WHITE);
  WeightedBookBuilder fromPinned(pinned);
  EXPECT_THROW(fromPinned.addUsiMove(0, "4h4g", 1), std::invalid_argument);
  EXPECT_NO_THROW(fromPinned.addUsiMove(0, "4h3g", 1));
  EXPECT_EQ(builder.stateCount(), 1);
  // Only state 0 exists, so state 1 is out of range.
  EXPECT_THROW(builder.addMove(1, MOVE_INVALID, 1), std::out_of_range);
  // Move::makeDirect(0) is a storable word, so this out_of_range comes from the state numbers, of
  // which only 0 exists.
  EXPECT_THROW(builder.addRecord(0, Move::makeDirect(0), 1, 1), std::out_of_range);
  // BLACK's pass is the word 0, which a book stores as such; other words without a
  // destination have no stored form.
  EXPECT_THROW(builder.addRecord(0, MOVE_INVALID, 0, 1), std::invalid_argument);
  EXPECT_THROW(builder.addRecord(0, Move::makePass(WHITE), 0, 1), std::invalid_argument);
}

TEST(WeightedBookBuilderTest, WritesTheLayoutTheReaderExpects) {
  const FixtureBook fixture;
  const std::vector<unsigned char> bytes = test::bookBytes(fixture.builder);
  const int states = fixture.builder.stateCount();
  const int moves = fixture.builder.moveCount();
  // A 16-byte header, then 16 bytes per state record, 12 per move record (word, next state,
  // weight) and 164 per board (40 piece words and the turn).
  ASSERT_EQ(bytes.size(), 16u + 16u * states + 12u * moves + 164u * states);
  EXPECT_EQ(test::wordAt(bytes, 0), 0);
  EXPECT_EQ(test::wordAt(bytes, 4), states);
  EXPECT_EQ(test::wordAt(bytes, 8), moves);
  EXPECT_EQ(test::wordAt(bytes, 12), 0);
  // Move records are laid out state after state, so each state's first index is the running total
  // of the earlier states' counts.
  int first = 0;
  for (int s = 0; s < states; ++s) {
    SCOPED_TRACE(s);
    const std::size_t record = test::stateRecordOffset(s);
    EXPECT_EQ(test::wordAt(bytes, record), first);
    const std::vector<BookMove>& list = fixture.builder.moves(s);
    EXPECT_EQ(test::wordAt(bytes, record + 4), static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::size_t at = test::moveRecordOffset(states, first + static_cast<int>(i));
      EXPECT_EQ(test::wordAt(bytes, at), moveToBookMoveWord(list[i].move));
      EXPECT_EQ(test::wordAt(bytes, at + 4), list[i].next_state);
      EXPECT_EQ(test::wordAt(bytes, at + 8), list[i].weight);
    }
    first += static_cast<int>(list.size());
    const CompactBoard board(fixture.builder.position(s));
    const std::size_t at = test::boardOffset(states, moves, s);
    for (std::size_t k = 0; k < 40; ++k) EXPECT_EQ(test::wordAt(bytes, at + 4 * k), board.pieces()[k]);
    EXPECT_EQ(test::wordAt(bytes, at + 160), board.turn());
  }
  EXPECT_EQ(test::wordAt(bytes, test::stateRecordOffset(fixture.afterP76) + 8), 12);
  EXPECT_EQ(test::wordAt(bytes, test::stateRecordOffset(fixture.afterP76) + 12), 34);
}

TEST(WeightedBookBuilderTest, ABookFromAnotherStartReadsBackItsStart) {
  // WHITE to move in a small ending.
  const state::SimpleState start = test::stateFromSfen("4k4/9/4P4/9/9/9/9/9/4K4 w G 1", WHITE);
  // The builder's state 0 is this position, not the usual start.
  WeightedBookBuilder builder(start);
  const int next = builder.addUsiMove(0, "5a4b", 7);
  TempBookFile file;
  file.write(builder);
  WeightedBook book(file.path());
  EXPECT_EQ(book.compactBoard(book.startState()), CompactBoard(start));
  EXPECT_EQ(book.compactBoard(book.startState()).turn(), WHITE);
  // The reader finds a state by its board, which must give the index the builder assigned.
  EXPECT_EQ(book.stateIndex(builder.position(next)), next);
  EXPECT_EQ(book.moves(0, true).at(0).weight, 7);
}

TEST(WeightedBookBuilderTest, AFileThatCannotBeWrittenIsReported) {
  const WeightedBookBuilder builder;
  TempBookFile file;
  // The directory does not exist, so the file cannot be created and writeFile throws
  // std::runtime_error.
  EXPECT_THROW(builder.writeFile(file.missingPath() + "/inside/a/missing/directory"), std::runtime_error);
}

}  // namespace
}  // namespace zuk::game_playing

/*
 * Tests BigramKillerTable, which keys refutations by the previous move's destination and piece,
 * keeps two moves per key with the newest first, and rebuilds each stored move against the current
 * position when it is read back. The same tests cover KillerMoveTable's two slots per ply and the
 * table dump to standard error.
 */
#include "search/killer_tables.h"

#include "state/num_effect_state.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

// BLACK to move with a bishop on 2b, a rook on 5e, a gold on 2h and a pawn in hand.
const char* const POSITION = "4k4/7B1/9/9/4R4/9/9/7G1/4K4 b P 1";
// The move that led to the position: WHITE's king came from 6a.
const Move PREVIOUS(Position(6, 1), Position(5, 1), KING, PTYPE_EMPTY, false, WHITE);

// A BLACK move that captures nothing.
Move black(int fromX, int fromY, int toX, int toY, Ptype type, bool promote = false) {
  return Move(Position(fromX, fromY), Position(toX, toY), type, PTYPE_EMPTY, promote, BLACK);
}

const Move ROOK_UP = black(5, 5, 5, 3, ROOK);
const Move ROOK_LEFT = black(5, 5, 6, 5, ROOK);
const Move ROOK_DOWN = black(5, 5, 5, 7, ROOK);

// In the cases, the recapture lands on the previous move's square and so is not stored. The rook
// move from 2h comes back from the rook actually on 5e. Because the silver is stored last, it is
// read first and stops the lookup before ROOK_UP. A drop of a piece not in hand is skipped, and
// the lookup goes on to ROOK_UP.
TEST(KillerTablesTest, BigramCasesAsOneTable) {
  const struct {
    const char* name;
    Move previous;
    std::vector<Move> stored;  // in the order they refuted
    std::vector<Move> expected;
  } cases[] = {
      {"empty table", PREVIOUS, {}, {}},
      {"the same move twice", PREVIOUS, {ROOK_UP, ROOK_UP}, {ROOK_UP}},
      {"a third move drops the oldest", PREVIOUS, {ROOK_UP, ROOK_LEFT, ROOK_DOWN}, {ROOK_DOWN, ROOK_LEFT}},
      {"no move is never a key", MOVE_INVALID, {ROOK_UP}, {}},
      {"declare-win is never a key", MOVE_DECLARE_WIN, {ROOK_UP}, {}},
      {"a recapture is not kept", PREVIOUS, {black(5, 5, 5, 1, ROOK)}, {}},
      {"a pass is a key", Move::makePass(WHITE), {ROOK_UP}, {ROOK_UP}},
      {"a rook move is rebuilt from the other rook", PREVIOUS, {black(2, 8, 2, 5, ROOK)}, {black(5, 5, 2, 5, ROOK)}},
      {"a silver move ends the lookup", PREVIOUS, {ROOK_UP, black(4, 8, 4, 7, SILVER)}, {}},
      {"a rebuilt bishop move promotes", PREVIOUS, {black(8, 8, 4, 4, BISHOP)}, {black(2, 2, 4, 4, PBISHOP, true)}},
      {"a drop while in hand", PREVIOUS, {Move(Position(7, 5), PAWN, BLACK)}, {Move(Position(7, 5), PAWN, BLACK)}},
      {"a drop not in hand is skipped", PREVIOUS, {ROOK_UP, Move(Position(7, 5), SILVER, BLACK)}, {ROOK_UP}},
  };
  const state::NumEffectState position(zuk::test::stateFromSfen(POSITION, WHITE));
  for (const auto& c : cases) {
    auto table = std::make_unique<BigramKillerTable>();
    for (Move m : c.stored) table->setMove(c.previous, m);
    move_generation::MoveVector out;
    table->getMoves(position, c.previous, out);
    EXPECT_EQ(std::vector<Move>(out.begin(), out.end()), c.expected) << c.name;
    // Clearing must empty every key, whatever the case stored.
    table->clear();
    out.clear();
    table->getMoves(position, c.previous, out);
    EXPECT_TRUE(out.empty()) << c.name << " after clear";
  }
}

TEST(KillerTablesTest, SameMoveTwiceLeavesTheOlderSlot) {
  BigramKillerTable table;
  table.setMove(PREVIOUS, ROOK_LEFT);
  table.setMove(PREVIOUS, ROOK_UP);
  // A move that is already in the newest slot is not shifted down a second time.
  table.setMove(PREVIOUS, ROOK_UP);
  // The key as the table indexes it: the destination square and the piece-with-owner offset by 16.
  const int square = PREVIOUS.to().index(), kind = PREVIOUS.ptypeO() + 16;
  EXPECT_EQ(table.entry(square, kind, 0), ROOK_UP);
  EXPECT_EQ(table.entry(square, kind, 1), ROOK_LEFT);

  KillerMoveTable plies;
  plies.setMove(3, ROOK_LEFT);
  plies.setMove(3, ROOK_UP);
  plies.setMove(3, ROOK_UP);
  // A pass is not kept, so ROOK_UP stays in the newest slot.
  plies.setMove(3, Move::makePass(BLACK));
  EXPECT_EQ(plies.move(3, 0), ROOK_UP);
  EXPECT_EQ(plies.move(3, 1), ROOK_LEFT);
  // A ply never written reads as MOVE_INVALID.
  EXPECT_EQ(plies.move(2, 0), MOVE_INVALID);
}

// The dump writes one line per key, in square order (51 before 76): the key's square, then its
// moves newest first.
TEST(KillerTablesTest, DumpWritesEveryStoredEntry) {
  BigramKillerTable table;
  const Move blackPrevious = black(7, 7, 7, 6, PAWN);
  table.setMove(PREVIOUS, ROOK_UP);
  table.setMove(PREVIOUS, ROOK_LEFT);
  table.setMove(blackPrevious, Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE));
  zuk::test::StderrCapture capture;
  table.dump();
  std::ostringstream expected;
  expected << "Position(51) ";
  ROOK_LEFT.print(expected) << " ";
  ROOK_UP.print(expected) << "\n";
  expected << "Position(76) ";
  Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE).print(expected) << "\n";
  EXPECT_EQ(capture.text(), expected.str());
}

}  // namespace
}  // namespace zuk::search

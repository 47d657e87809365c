/*
 * Tests the EffectTable's attack bookkeeping: the per-cell EffectSets, the recorded ends of the
 * line pieces' lines, the effected-piece table naming which line stops on each piece, the
 * per-player effected masks and the change sets. Nearly every check compares a table bit for bit
 * with rebuiltTable of the current board through sameBookkeeping, or with the board-walk
 * reference. Single-piece tests call addEffect, removeEffect, their quiet forms undoEffect and
 * restoreEffect, and cutLongEffects and extendLongEffects by hand in a fixed order on an
 * EditableState. The sequence tests use the helpers' make and unmake on random, not necessarily
 * legal, moves and on legal games, and the last group checks text output and operator==.
 */
#include "state/effect_table.h"

#include "state/effect_reference.h"
#include "state/simple_state.h"
#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::state {
namespace {

using test::EditableState;
using test::MoveRecord;
using test::rebuiltTable;
using test::referenceEffects;
using test::sameBookkeeping;
using test::stateFromSfen;

// Entry of the effected-piece table when no line piece's line ends on that piece from that
// direction.
constexpr std::uint8_t NONE = EffectedPieceTable::NONE;

// Number of the piece standing on (x, y), read from the board word.
int numberAtEffectTable(const SimpleState& s, int x, int y) { return s.boardWord(Position(x, y)).number(); }

std::uint64_t contribution(Player p, int number, bool alongLine) {
  return alongLine ? EffectSet::longContribution(p, number) : EffectSet::shortContribution(p, number);
}

// ---------------------------------------------------------------------------------------------
// Full rebuild

TEST(EffectTableInit, InitialPositionMatchesBoardWalk) {
  // The reference shares no table with the library, so agreement checks the rebuild against rules
  // written out separately.
  const SimpleState s(HIRATE);
  EXPECT_TRUE(test::matchesReference(rebuiltTable(s), referenceEffects(s)));
}

// Attack counts of the initial position counted by hand: rows rank 1..9, within a row files 9..1.
TEST(EffectTableInit, InitialPositionCountsEqualHandCount) {
  const int black[9][9] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
      {3, 0, 2, 0, 0, 0, 1, 1, 2}, {1, 2, 3, 4, 4, 4, 3, 1, 2}, {1, 0, 2, 1, 2, 1, 1, 1, 0},
  };
  const EffectTable t = rebuiltTable(SimpleState(HIRATE));
  for (int y = 1; y <= 9; ++y)
    for (int x = 9; x >= 1; --x) {
      // Row y minus 1 is rank y and column 9 minus x is file x, so file 9 comes first: BLACK at
      // (9,7) reads black[6][0], which is 3.
      const int expectBlack = black[y - 1][9 - x];
      // The position is symmetric under the half turn with the players exchanged.
      const int expectWhite = black[9 - y][x - 1];
      // For example, WHITE at (5,4) reads black[5][4], which is 1, mirroring BLACK's pawn step
      // onto (5,6).
      EXPECT_EQ(t.countEffect(BLACK, Position(x, y)), expectBlack) << "BLACK at " << x << y;
      EXPECT_EQ(t.countEffect(WHITE, Position(x, y)), expectWhite) << "WHITE at " << x << y;
    }
}

TEST(EffectTableInit, InitialPositionLanceLineEndsOnOwnPawn) {
  const SimpleState s(HIRATE);
  const EffectTable t = rebuiltTable(s);
  const int lance = numberAtEffectTable(s, 1, 9);
  // The lance on (1,9) has number 32, so its line ends sit in row 32 minus 32, row 0, of the end
  // table.
  ASSERT_EQ(lance, 32);
  EXPECT_EQ(t.longEffectEnds.end(lance, U), Position(1, 7));
  // A line that stops on a piece includes that cell: the pawn on (1,7) carries both the lance's
  // piece bit and its line flag, and the pawn's U entry names the lance.
  const EffectSet& front = t.effectSet(Position(1, 7));
  EXPECT_TRUE(front.test(lance));
  EXPECT_TRUE(front.hasLongEffect(lance));
  EXPECT_EQ(t.effectedPieceTable.get(numberAtEffectTable(s, 1, 7), U), lance);
}

TEST(EffectTableInit, RandomPlacementsMatchBoardWalk) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    const SimpleState s = test::randomPlacement(rng);
    ASSERT_TRUE(test::matchesReference(rebuiltTable(s), referenceEffects(s))) << "seed " << seed;
  }
}

TEST(EffectTableInit, AddOrderDoesNotMatter) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    const SimpleState s = test::randomPlacement(rng);
    std::vector<int> order(40);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    EffectTable shuffled;
    // The table is emptied before the adds; each addEffect reads the complete board in s, so lines
    // already stop at pieces not yet added and the result cannot depend on order.
    shuffled.clear();
    for (int n : order) {
      const Piece p = s.pieceWord(n);
      if (p.isOnBoard()) shuffled.addEffect(s, p.ptypeO(), p.square(), n);
    }
    // effectedMask here comes from the recording adds alone, the rebuild's from the counts.
    ASSERT_TRUE(sameBookkeeping(shuffled, rebuiltTable(s))) << "seed " << seed;
  }
}

// ---------------------------------------------------------------------------------------------
// Adding and removing one piece

TEST(EffectTableAddRemove, RemoveThenAddAndAddThenRemoveRestoreExactBits) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const SimpleState s = test::randomPlacement(rng);
    const EffectTable full = rebuiltTable(s);
    for (int n = 0; n < 40; ++n) {
      const Piece p = s.pieceWord(n);
      if (!p.isOnBoard()) continue;
      // Each piece is taken out of a copy of the full table, leaving the other pieces' effects in
      // place.
      EffectTable without = full;
      without.removeEffect(s, p.ptypeO(), p.square(), n);
      // Removing a line piece clears all four of its end bytes, whatever lines it had.
      if (n >= 32) {
        for (int b = 0; b < 4; ++b) ASSERT_EQ(without.longEffectEnds.byte(n - 32, b), 0) << n;
      }
      EffectTable again = without;
      again.addEffect(s, p.ptypeO(), p.square(), n);
      ASSERT_TRUE(sameBookkeeping(again, full)) << "seed " << seed << " piece " << n;
      // Removing again must give back the table without the piece bit for bit, so add and remove
      // undo each other in both orders.
      again.removeEffect(s, p.ptypeO(), p.square(), n);
      ASSERT_TRUE(sameBookkeeping(again, without)) << "seed " << seed << " piece " << n;
    }
  }
}

TEST(EffectTableAddRemove, QuietUndoThenRestoreRestoresEffectsAndEffectedPieces) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const SimpleState s = test::randomPlacement(rng);
    const EffectTable full = rebuiltTable(s);
    for (int n = 0; n < 40; ++n) {
      const Piece p = s.pieceWord(n);
      if (!p.isOnBoard()) continue;
      EffectTable t = full;
      // The quiet pair must give back every compared part of the full table, the effected-piece
      // table and masks included.
      t.undoEffect(s, p.ptypeO(), p.square(), n);
      // The quiet forms leave masks, ends and change sets alone.
      ASSERT_TRUE(t.longEffectEnds == full.longEffectEnds);
      ASSERT_EQ(t.changedPieces, full.changedPieces);
      t.restoreEffect(s, p.ptypeO(), p.square(), n);
      ASSERT_TRUE(sameBookkeeping(t, full)) << "seed " << seed << " piece " << n;
    }
  }
}

// Lifting a piece off the board (remove, then extend the lines it blocked) and putting it on
// another square (cut the lines there, then add) each give what a rebuild gives.
TEST(EffectTableAddRemove, LiftAndPlaceMatchRebuild) {
  for (unsigned seed = 1; seed <= 80; ++seed) {
    std::mt19937 rng(seed);
    EditableState s(test::randomPlacement(rng));
    EffectTable t = rebuiltTable(s);
    for (int step = 0; step < 20; ++step) {
      int n;
      // Picks an on-board piece other than numbers 30 and 31.
      do n = static_cast<int>(rng() % 40);
      while (!s.pieceWord(n).isOnBoard() || (n >= 30 && n <= 31));
      const Piece p = s.pieceWord(n);
      // Lifting: the effects come out while the piece still stands on its cell and the recorded
      // ends still hold; only then are its effected-piece row cleared, the cell emptied and the
      // piece word moved to the stand.
      t.removeEffect(s, p.ptypeO(), p.square(), n);
      t.effectedPieceTable.clearRow(n);
      s.setCell(p.square(), PIECE_EMPTY);
      s.setPieceWord(n, p.withSquare(Position::STAND()));
      // With the cell now empty, each line that stopped on it runs on to its next blocker.
      t.extendLongEffects(s, p.square());
      // A piece in hand is attacked by nobody, so both mask bits go.
      t.effectedMask[0].reset(n);
      t.effectedMask[1].reset(n);
      ASSERT_TRUE(sameBookkeeping(t, rebuiltTable(s))) << "lift, seed " << seed << " step " << step;

      Position to;
      do to = Position(1 + static_cast<int>(rng() % 9), 1 + static_cast<int>(rng() % 9));
      while (!s.boardWord(to).isEmptyCell());
      // Placing: the cut at the destination and the piece's own add both come before the cell is
      // written, and the mask bits are then set from the new counts.
      const Piece placed = p.withSquare(to);
      s.setPieceWord(n, placed);
      t.cutLongEffects(s, to, n);
      t.addEffect(s, placed.ptypeO(), to, n);
      s.setCell(to, placed);
      // effectedMask[i] holds the pieces player i attacks, of either owner, so the placed piece is
      // set for each player that reaches its cell.
      for (const Player q : {BLACK, WHITE})
        if (t.hasEffect(q, to)) t.effectedMask[playerToIndex(q)].set(n);
      ASSERT_TRUE(sameBookkeeping(t, rebuiltTable(s))) << "place, seed " << seed << " step " << step;
    }
  }
}

TEST(EffectTableAddRemove, RookWithPieceOnTheNextCell) {
  const SimpleState s = stateFromSfen("9/9/9/4P4/4R4/9/9/9/9 b -");
  const int rook = numberAtEffectTable(s, 5, 5), pawn = numberAtEffectTable(s, 5, 4);
  const EffectTable t = rebuiltTable(s);
  // The rook's up line stops on the pawn next to it: that cell holds only the rook's long
  // contribution and the cell beyond holds nothing of the rook.
  EXPECT_EQ(t.effectSet(Position(5, 4)).toU64(), EffectSet::longContribution(BLACK, rook));
  EXPECT_EQ(t.effectSet(Position(5, 3)).test(rook), false);
  EXPECT_EQ(t.longEffectEnds.end(rook, U), Position(5, 4));
  EXPECT_EQ(t.effectedPieceTable.get(pawn, U), rook);
  // The rook's other lines run to the border: their ends are border cells and nobody else
  // names the rook.
  EXPECT_EQ(t.longEffectEnds.end(rook, D), Position::makeDirect(5 * 16 + 11));
  // Cells are indexed 16 times x plus y plus 1: D ends at (5,10), 5*16+11, L at (10,5), 10*16+6,
  // and R at (0,5), index 6.
  EXPECT_EQ(t.longEffectEnds.end(rook, L), Position::makeDirect(10 * 16 + 6));
  EXPECT_EQ(t.longEffectEnds.end(rook, R), Position::makeDirect(0 * 16 + 6));
  // Only the pawn's U entry may name the rook, since the border ends belong to no piece.
  int named = 0;
  for (int n = 0; n < 40; ++n)
    for (int d = 0; d < 8; ++d) named += t.effectedPieceTable.get(n, d) == rook;
  EXPECT_EQ(named, 1);
  // The pawn is BLACK's own, yet it is in BLACK's mask because BLACK's rook reaches it.
  EXPECT_TRUE(t.effectedMask[playerToIndex(BLACK)].test(pawn));
}

// Long lines leave the border cell they end on alone: only the end byte records it.
TEST(EffectTableAddRemove, LineToTheBorderRecordsTheBorderCellOnly) {
  struct Case {
    const char* sfen;
    int x, y;
    Direction line;
    int endCell;
  } cases[] = {
      {"9/9/9/9/9/9/9/9/6L2 b -", 3, 9, U, 3 * 16 + 1},   // BLACK lance: just beyond rank 1
      {"6l2/9/9/9/9/9/9/9/9 b -", 3, 1, D, 3 * 16 + 11},  // WHITE lance: just beyond rank 9
      {"9/9/9/9/9/9/9/9/B8 b -", 9, 9, UR, 0 * 16 + 1},   // bishop corner to corner
      {"9/9/9/9/9/9/9/9/8r b -", 1, 9, L, 10 * 16 + 10},  // WHITE rook along rank 9
  };
  for (const Case& c : cases) {
    const SimpleState s = stateFromSfen(c.sfen);
    const int n = numberAtEffectTable(s, c.x, c.y);
    const Piece p = s.pieceWord(n);
    // With the same indexing each case names the cell just past the last board square: (3,0),
    // (3,10), (0,0) and (10,9).
    const Position end = Position::makeDirect(c.endCell);
    EffectTable t;
    t.clear();
    // The change sets are cleared by hand so the check below sees only the add's own marks.
    for (SquareSet& changed : t.changedEffects) changed.clear();
    t.addEffect(s, p.ptypeO(), p.square(), n);
    EXPECT_EQ(t.longEffectEnds.end(n, c.line), end) << c.sfen;
    EXPECT_EQ(t.effects[c.endCell].toU64(), 0u) << c.sfen;
    EXPECT_FALSE(t.changedEffects[playerToIndex(p.owner())].test(end)) << c.sfen;
    // No piece stands at the line's end, so no entry of the effected-piece table names the piece.
    for (int m = 0; m < 40; ++m)
      for (int d = 0; d < 8; ++d) EXPECT_EQ(t.effectedPieceTable.get(m, d), NONE) << c.sfen;
    // Removing after the lone add must leave every one of the 256 cells zero, borders included.
    t.removeEffect(s, p.ptypeO(), p.square(), n);
    for (int i = 0; i < Position::SIZE; ++i) ASSERT_EQ(t.effects[i].toU64(), 0u) << c.sfen << " cell " << i;
  }
}

TEST(EffectTableAddRemove, LanceLinesUseTheirOwnByte) {
  const SimpleState s = stateFromSfen("9/9/4l4/9/9/9/4L4/9/9 b -");
  // Each lance's line ends on the other lance: BLACK's line up uses byte 0 and WHITE's line down
  // byte 3, each holding the end cell's index, with the other three bytes zero.
  const int black = numberAtEffectTable(s, 5, 7), white = numberAtEffectTable(s, 5, 3);
  const EffectTable t = rebuiltTable(s);
  const struct {
    int number;
    int byte;
    int end;
  } expected[] = {{black, 0, Position(5, 3).index()}, {white, 3, Position(5, 7).index()}};
  for (const auto& e : expected)
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(t.longEffectEnds.byte(e.number - 32, b), b == e.byte ? e.end : 0) << e.number << " byte " << b;
  // The entry's direction is the way the line travels on the board: BLACK's lance goes up onto the
  // WHITE lance, whose U entry names it, and WHITE's goes down, named by BLACK's D entry.
  EXPECT_EQ(t.effectedPieceTable.get(white, U), black);
  EXPECT_EQ(t.effectedPieceTable.get(black, D), white);
}

TEST(EffectTableAddRemove, PromotedLanceHasNoLine) {
  const SimpleState s = stateFromSfen("9/9/9/9/4+L4/9/9/9/9 b -");
  const int n = numberAtEffectTable(s, 5, 5);
  // A promoted lance keeps a number of 32 or above yet has no line, only steps.
  ASSERT_GE(n, 32);
  const EffectTable t = rebuiltTable(s);
  EXPECT_EQ(t.effectSet(Position(5, 4)).toU64(), EffectSet::shortContribution(BLACK, n));
  EXPECT_EQ(t.effectSet(Position(5, 3)).toU64(), 0u);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(t.longEffectEnds.byte(n - 32, b), 0);
  // LONG_BITS selects the line flags, and the rebuild records none of them, as the piece has no
  // line.
  EXPECT_EQ(t.changedPieces.toU64() & EffectSet::LONG_BITS, 0u);
}

TEST(EffectTableAddRemove, PromotedPiecesStepWithoutTheLongBit) {
  struct Case {
    const char* sfen;
    std::vector<std::pair<int, int>> steps;  // neighbours reached by a step
    std::vector<std::pair<int, int>> lines;  // cells reached along a line
  } cases[] = {
      {"9/9/9/9/4+B4/9/9/9/9 b -", {{5, 4}, {6, 5}, {4, 5}, {5, 6}}, {{6, 4}, {7, 3}, {4, 6}, {1, 9}}},
      {"9/9/9/9/4+r4/9/9/9/9 b -", {{6, 4}, {4, 4}, {6, 6}, {4, 6}}, {{5, 4}, {5, 1}, {9, 5}, {5, 9}}},
  };
  for (const Case& c : cases) {
    const SimpleState s = stateFromSfen(c.sfen);
    const Piece p = s.boardWord(Position(5, 5));
    const EffectTable t = rebuiltTable(s);
    // Each listed cell must hold exactly one contribution, so a neighbour on a line, such as (6,4)
    // for the promoted bishop, carries the line form and no extra step.
    for (auto [x, y] : c.steps)
      EXPECT_EQ(t.effectSet(Position(x, y)).toU64(), contribution(p.owner(), p.number(), false)) << c.sfen << x << y;
    for (auto [x, y] : c.lines)
      EXPECT_EQ(t.effectSet(Position(x, y)).toU64(), contribution(p.owner(), p.number(), true)) << c.sfen << x << y;
  }
}

TEST(EffectTableAddRemove, RemovingOneOfTwoAttackersKeepsTheTargetAttacked) {
  // BLACK gold (4,6) and silver (6,6) both attack the WHITE pawn on (5,5).
  const SimpleState s = stateFromSfen("9/9/9/9/4p4/3S1G3/9/9/9 b -");
  EffectTable t = rebuiltTable(s);
  const int pawn = numberAtEffectTable(s, 5, 5), gold = numberAtEffectTable(s, 4, 6),
            silver = numberAtEffectTable(s, 6, 6);
  ASSERT_EQ(t.countEffect(BLACK, Position(5, 5)), 2);
  // BLACK's effectedChanged is cleared so the first removal's mark can be seen.
  t.effectedChanged[0].clearAll();
  const Piece g = s.pieceWord(gold);
  t.removeEffect(s, g.ptypeO(), g.square(), gold);
  // The silver still attacks the pawn, so the mask bit stays, yet the removal still marks the pawn
  // as changed.
  EXPECT_TRUE(t.effectedMask[0].test(pawn));
  EXPECT_TRUE(t.effectedChanged[0].test(pawn));
  const Piece sv = s.pieceWord(silver);
  t.removeEffect(s, sv.ptypeO(), sv.square(), silver);
  EXPECT_FALSE(t.effectedMask[0].test(pawn));
}

TEST(EffectTableAddRemove, DefendedOwnPieceCountsAsAttacked) {
  const SimpleState s = stateFromSfen("9/9/9/9/4P4/4G4/9/9/9 b -");
  const EffectTable t = rebuiltTable(s);
  EXPECT_TRUE(t.effectedMask[playerToIndex(BLACK)].test(numberAtEffectTable(s, 5, 5)));
  // No WHITE piece is on the board, so WHITE's mask misses the pawn.
  EXPECT_FALSE(t.effectedMask[playerToIndex(WHITE)].test(numberAtEffectTable(s, 5, 5)));
}

TEST(EffectTableAddRemove, ValuesThatAreNoPieceChangeNothing) {
  const SimpleState s(HIRATE);
  const EffectTable full = rebuiltTable(s);
  // Each value names no piece kind, and all four updates with it must leave the table and
  // changedPieces exactly as they were.
  for (const int v : {0, 1, -16, -15}) {
    EffectTable t = full;
    const PtypeO ptypeO = static_cast<PtypeO>(v);
    t.addEffect(s, ptypeO, Position(5, 5), 5);
    t.removeEffect(s, ptypeO, Position(5, 5), 5);
    t.restoreEffect(s, ptypeO, Position(5, 5), 5);
    t.undoEffect(s, ptypeO, Position(5, 5), 5);
    EXPECT_TRUE(sameBookkeeping(t, full)) << v;
    EXPECT_EQ(t.changedPieces, full.changedPieces) << v;
  }
}

// The removing updates follow the recorded line ends, not the board: a board that already
// shows a later change on the line must not disturb them.
TEST(EffectTableAddRemove, RemoveFollowsRecordedEndsNotTheBoard) {
  EditableState s(stateFromSfen("9/9/9/9/9/9/9/9/4R4 b -"));
  EffectTable t = rebuiltTable(s);
  const int rook = numberAtEffectTable(s, 5, 9);
  // A piece appears on the rook's file before the rook's effects are taken out.
  s.setCell(Position(5, 4), Piece(WHITE, PAWN, 1, Position(5, 4)));
  t.removeEffect(s, s.pieceWord(rook).ptypeO(), Position(5, 9), rook);
  // Because the removal follows the recorded end it clears the whole file; stopping at the new
  // pawn would leave the cells beyond it set.
  for (int i = 0; i < Position::SIZE; ++i) ASSERT_EQ(t.effects[i].toU64(), 0u) << i;
}

// ---------------------------------------------------------------------------------------------
// Long lines cut and extended

TEST(EffectTableCutExtend, DropBetweenRookAndOpponentPiece) {
  // BLACK rook (5,9), WHITE silver (5,2); a BLACK pawn is dropped on (5,5).
  EditableState s(stateFromSfen("9/4s4/9/9/9/9/9/9/4R4 b P"));
  EffectTable t = rebuiltTable(s);
  const int rook = numberAtEffectTable(s, 5, 9), silver = numberAtEffectTable(s, 5, 2);
  // The piece dropped is the lowest number in BLACK's hand.
  const int pawn = s.standMask(BLACK).lowestNumber();
  ASSERT_TRUE(t.effectedMask[0].test(silver));
  const MoveRecord r = test::makeDrop(s, t, pawn, Position(5, 5));
  // After the drop the rook's file stops at the pawn, so (5,4) to (5,2) lose it and the silver is
  // neither attacked nor named by the rook.
  for (int y = 2; y <= 4; ++y) EXPECT_FALSE(t.effectSet(Position(5, y)).test(rook)) << y;
  EXPECT_EQ(t.effectedPieceTable.get(silver, U), NONE);
  EXPECT_FALSE(t.effectedMask[0].test(silver));
  EXPECT_TRUE(t.effectedChanged[0].test(silver));
  EXPECT_EQ(t.longEffectEnds.end(rook, U), Position(5, 5));
  EXPECT_EQ(t.effectedPieceTable.get(pawn, U), rook);
  // changedPieces bit 40 plus n minus 32 is the line flag of piece n, set because the rook's line
  // changed.
  EXPECT_TRUE(t.changedPieces.test(40 + rook - 32));
  EXPECT_TRUE(sameBookkeeping(t, rebuiltTable(s)));
  test::unmake(s, t, r);
  EXPECT_TRUE(sameBookkeeping(t, rebuiltTable(s)));
}

TEST(EffectTableCutExtend, DropWhereNoLinePassesOnlyRecordsTheCell) {
  EditableState s(stateFromSfen("9/9/9/9/9/9/9/9/4R4 b G"));
  EffectTable t = rebuiltTable(s);
  // changedPieces is emptied so anything the cut adds stands out.
  t.changedPieces.clearAll();
  const EffectTable before = t;
  t.cutLongEffects(s, Position(3, 3), s.standMask(BLACK).lowestNumber());
  EXPECT_TRUE(sameBookkeeping(t, before));
  // (3,3) is on none of the rook's lines and nothing attacks it, so the expected change set is the
  // empty word.
  EXPECT_EQ(t.changedPieces.toU64(), before.effectSet(Position(3, 3)).toU64());
}

// Each row: a position, a cell that fills, and what the lines through it must look like.
TEST(EffectTableCutExtend, CutAndExtendAtOneCellMatchRebuildAndUndoEachOther) {
  const struct {
    const char* sfen;
    int x, y;  // the cell that fills (with a BLACK gold from the hand)
  } cases[] = {
      {"9/9/9/9/9/9/9/9/4R4 b G", 5, 5},        // old end on the border
      {"9/9/9/9/4p4/9/9/9/4R4 b G", 5, 6},      // old end is the next cell
      {"9/9/9/9/9/9/9/9/4R4 b G", 5, 8},        // cell next to the rook
      {"4l4/9/9/9/9/9/B8/9/9 b G", 5, 3},       // WHITE lance's file and BLACK bishop's diagonal
      {"9/9/1b5l1/9/9/9/9/1R5L1/9 b G", 5, 5},  // no line through the cell
      {"9/9/9/9/4p4/9/9/9/4R4 b G", 5, 4},      // beyond the first piece: no line
  };
  for (const auto& c : cases) {
    EditableState s(stateFromSfen(c.sfen));
    const EffectTable original = rebuiltTable(s);
    EffectTable t = original;
    const int n = s.standMask(BLACK).lowestNumber();
    const Position cell(c.x, c.y);
    // The gold goes into both the piece words and the cell before the cut.
    const Piece gold = s.pieceWord(n).withSquare(cell);
    s.setPieceWord(n, gold);
    s.setCell(cell, gold);
    t.cutLongEffects(s, cell, n);
    // Without the gold's own effects the cut table is the rebuild of the filled board, less
    // the gold.
    EffectTable expected = rebuiltTable(s);
    // undoEffect takes the gold's own steps out of the rebuild without touching masks or ends.
    expected.undoEffect(s, gold.ptypeO(), cell, n);
    for (int p = 0; p < 2; ++p) {
      // The masks are copied from the cut table, so this check covers cell effects, ends and the
      // effected-piece table only; the extend below must still restore the masks exactly.
      expected.effectedMask[p] = t.effectedMask[p];
    }
    EXPECT_TRUE(sameBookkeeping(t, expected)) << c.sfen;

    // Undoing the fill: empty the cell, return the gold to the stand and clear its row before
    // extending, then expect the original table bit for bit.
    s.setCell(cell, PIECE_EMPTY);
    s.setPieceWord(n, gold.withSquare(Position::STAND()));
    t.effectedPieceTable.clearRow(n);
    t.extendLongEffects(s, cell);
    EXPECT_TRUE(sameBookkeeping(t, original)) << c.sfen;
  }
}

TEST(EffectTableCutExtend, CellOnLinesOfBothPlayersCutsBothWithTheirOwnCounts) {
  // WHITE lance (5,1) runs down file 5; BLACK bishop (9,7) runs up the diagonal through (5,3).
  EditableState s(stateFromSfen("4l4/9/9/9/9/9/B8/9/9 b G"));
  EffectTable t = rebuiltTable(s);
  const int lance = numberAtEffectTable(s, 5, 1), bishop = numberAtEffectTable(s, 9, 7);
  const MoveRecord r = test::makeDrop(s, t, s.standMask(BLACK).lowestNumber(), Position(5, 3));
  EXPECT_EQ(t.longEffectEnds.end(lance, D), Position(5, 3));
  EXPECT_EQ(t.longEffectEnds.end(bishop, UR), Position(5, 3));
  // The lance's line now stops on the gold, so (5,4) below it has no WHITE attacker left.
  EXPECT_EQ(t.countEffect(WHITE, Position(5, 4)), 0);
  EXPECT_EQ(t.countEffect(BLACK, Position(4, 2)), 1);  // the gold's own step, not the bishop
  // Each player's changedEffects marks the cells its own cut line gave up.
  EXPECT_TRUE(t.changedEffects[playerToIndex(WHITE)].test(Position(5, 4)));
  EXPECT_TRUE(t.changedEffects[playerToIndex(BLACK)].test(Position(4, 2)));
  EXPECT_TRUE(sameBookkeeping(t, rebuiltTable(s)));
  test::unmake(s, t, r);
  EXPECT_TRUE(sameBookkeeping(t, rebuiltTable(s)));
}

TEST(EffectTableCutExtend, PieceLeavingTwoLinesLetsBothRunOn) {
  // The BLACK pawn on (5,5) stops the WHITE rook's file and the WHITE bishop's diagonal.
  EditableState s(stateFromSfen("4r4/1b7/9/9/4P4/9/9/9/9 b -"));
  EffectTable t = rebuiltTable(s);
  const int rook = numberAtEffectTable(s, 5, 1), bishop = numberAtEffectTable(s, 8, 2);
  test::makeSimpleMove(s, t, Position(5, 5), Position(6, 5), false);
  // Both lines now run off the board: D to (5,10), index 5*16+11, and DR to (0,10), index 11.
  EXPECT_EQ(t.longEffectEnds.end(rook, D), Position::makeDirect(5 * 16 + 11));
  EXPECT_EQ(t.longEffectEnds.end(bishop, DR), Position::makeDirect(0 * 16 + 11));
  EXPECT_TRUE(t.effectSet(Position(5, 9)).test(rook));
  EXPECT_TRUE(t.effectSet(Position(1, 9)).test(bishop));
  EXPECT_TRUE(sameBookkeeping(t, rebuiltTable(s)));
}

TEST(EffectTableCutExtend, ExtensionStoppedAtOnceByTheNextCell) {
  EditableState s(stateFromSfen("9/9/9/4p4/4P4/9/9/9/4R4 b -"));
  EffectTable t = rebuiltTable(s);
  const int rook = numberAtEffectTable(s, 5, 9), blocker = numberAtEffectTable(s, 5, 4);
  // The BLACK pawn on (5,5) steps aside; the rook's line now stops on the WHITE pawn (5,4).
  test::makeSimpleMove(s, t, Position(5, 5), Position(4, 5), false);
  // The extension from (5,5) meets the WHITE pawn on the very next cell and stops there.
  EXPECT_EQ(t.longEffectEnds.end(rook, U), Position(5, 4));
  EXPECT_EQ(t.effectedPieceTable.get(blocker, U), rook);
  EXPECT_TRUE(t.effectedMask[0].test(blocker));
  EXPECT_TRUE(sameBookkeeping(t, rebuiltTable(s)));
}

// A piece moving along a rook's line: toward the rook the cut at the destination finds the
// old end on the piece's own origin; away from it the extension at the origin runs the line
// on to the destination.
TEST(EffectTableCutExtend, PieceMovingAlongARookLine) {
  const struct {
    int toY;
    int expectedEndY;
  } cases[] = {{7, 7}, {3, 3}};  // toward the rook (5,9); away from it
  for (const auto& c : cases) {
    EditableState s(stateFromSfen("9/9/9/9/4G4/9/9/9/4R4 b -"));
    EffectTable t = rebuiltTable(s);
    const int rook = numberAtEffectTable(s, 5, 9), gold = numberAtEffectTable(s, 5, 5);
    const EffectTable before = t;
    const SimpleState beforeState = s;
    const MoveRecord r = test::makeSimpleMove(s, t, Position(5, 5), Position(5, c.toY), false);
    // Toward the rook the gold lands on (5,7) and the line ends there; away from it the line runs
    // on through (5,5) and (5,4) to the gold on (5,3).
    EXPECT_EQ(t.longEffectEnds.end(rook, U), Position(5, c.expectedEndY)) << c.toY;
    EXPECT_EQ(t.effectedPieceTable.get(gold, U), rook) << c.toY;
    EXPECT_TRUE(t.changedPieces.test(40 + rook - 32)) << c.toY;
    EXPECT_TRUE(sameBookkeeping(t, rebuiltTable(s))) << c.toY;
    // Minus 1 excludes no piece from the change-set check, as nothing is captured.
    EXPECT_TRUE(test::changeSetsCover(beforeState, before, s, t, -1)) << c.toY;
    test::unmake(s, t, r);
    EXPECT_TRUE(sameBookkeeping(t, before)) << c.toY;
  }
}

// ---------------------------------------------------------------------------------------------
// Sequences of moves on random positions

// Any piece to any empty square (often along one of its lines), captures of anything but a
// king, drops from either hand: the updates do not rely on legality.
class RandomMoves {
 public:
  // Holds a reference to the caller's generator, so the moves continue its sequence.
  explicit RandomMoves(std::mt19937& rng) : rng_(rng) {}

  // Draws a move kind at random and starts over whenever that choice turns out impossible.
  MoveRecord make(EditableState& s, EffectTable& t) {
    for (;;) {
      switch (rng_() % 3) {
        case 0: {
          const int n = randomPiece(s, [](Piece) { return true; });
          const Position from = s.pieceWord(n).square();
          const Position to = rng_() % 2 ? squareOnALineFrom(s, from) : randomEmpty(s);
          // Index 0 is the default Position that squareOnALineFrom returns when the line is
          // blocked at once.
          if (to.index() == 0) continue;
          return test::makeSimpleMove(s, t, from, to, mayPromote(s.pieceWord(n)));
        }
        case 1: {
          const int n = randomPiece(s, [](Piece) { return true; });
          // The victim is any other on-board piece but a king, of either owner, or minus 1 when
          // there is none.
          const int c = randomPiece(s, [&](Piece p) { return p.number() != n && p.ptype() != KING; });
          if (c < 0) continue;
          return test::makeCapture(s, t, s.pieceWord(n).square(), s.pieceWord(c).square(), mayPromote(s.pieceWord(n)));
        }
        default: {
          // Drops take any piece not on the board, from either hand, to a random empty square.
          std::vector<int> inHand;
          for (int n = 0; n < 40; ++n)
            if (!s.pieceWord(n).isOnBoard()) inHand.push_back(n);
          if (inHand.empty()) continue;
          return test::makeDrop(s, t, inHand[rng_() % inHand.size()], randomEmpty(s));
        }
      }
    }
  }

 private:
  template <class Filter>
  int randomPiece(const SimpleState& s, Filter keep) {
    std::vector<int> candidates;
    for (int n = 0; n < 40; ++n)
      if (s.pieceWord(n).isOnBoard() && keep(s.pieceWord(n))) candidates.push_back(n);
    // Returns minus 1 when no on-board piece passes the filter.
    return candidates.empty() ? -1 : candidates[rng_() % candidates.size()];
  }
  Position randomEmpty(const SimpleState& s) {
    for (;;) {
      // Draws squares until one is empty, so it does not return while the board has no empty
      // square.
      const Position p(1 + static_cast<int>(rng_() % 9), 1 + static_cast<int>(rng_() % 9));
      if (s.boardWord(p).isEmptyCell()) return p;
    }
  }
  // An empty square on one of the eight lines through `from`, or 0 when the chosen line is
  // blocked at once.
  Position squareOnALineFrom(const SimpleState& s, Position from) {
    const Offset step = blackOffset(static_cast<Direction>(rng_() % 8));
    std::vector<Position> reachable;
    // Walks from the first neighbour while cells stay empty, so every collected square is
    // reachable along the line.
    for (Position p = from + step; s.boardWord(p).isEmptyCell(); p += step) reachable.push_back(p);
    return reachable.empty() ? Position() : reachable[rng_() % reachable.size()];
  }
  // Kings, golds and promoted pieces cannot promote; any other piece promotes one time in four.
  bool mayPromote(Piece p) { return p.ptype() != KING && p.ptype() != GOLD && !p.isPromoted() && rng_() % 4 == 0; }

  std::mt19937& rng_;
};

// The move made, with the table and state from just before it, for checking the undo.
struct Snapshot {
  MoveRecord record;
  EffectTable table;
  EditableState state;
};

// Compares all 256 cell words and the 40 piece words, naming the first cell or piece that differs.
testing::AssertionResult sameBoard(const SimpleState& a, const SimpleState& b) {
  for (int i = 0; i < Position::SIZE; ++i)
    if (!(a.boardWord(Position::makeDirect(i)) == b.boardWord(Position::makeDirect(i))))
      return testing::AssertionFailure() << "cell " << i;
  for (int n = 0; n < 40; ++n)
    if (!(a.pieceWord(n) == b.pieceWord(n))) return testing::AssertionFailure() << "piece " << n;
  return testing::AssertionSuccess();
}

TEST(EffectTableSequences, RandomMakeAndUndoMatchRebuildAndRestoreExactly) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    EditableState s(test::randomPlacement(rng));
    EffectTable t = rebuiltTable(s);
    RandomMoves moves(rng);
    std::vector<Snapshot> stack;
    for (int step = 0; step < 300; ++step) {
      // Undoes with chance one in three, and always once eight moves are stacked.
      if (!stack.empty() && (rng() % 3 == 0 || stack.size() >= 8)) {
        const Snapshot& top = stack.back();
        test::unmake(s, t, top.record);
        ASSERT_TRUE(sameBoard(s, top.state)) << "seed " << seed << " step " << step;
        ASSERT_TRUE(sameBookkeeping(t, top.table)) << "undo, seed " << seed << " step " << step;
        // The undo copies the effected change sets back from the record, so they must match the
        // snapshot exactly.
        for (int p = 0; p < 2; ++p) ASSERT_EQ(t.effectedChanged[p], top.table.effectedChanged[p]);
        // After an undo changedPieces holds all 40 piece bits, 0xffffffffff, and none of the line
        // flags.
        ASSERT_EQ(t.changedPieces.toU64(), 0xffffffffffull);
        stack.pop_back();
        continue;
      }
      // The snapshot copies the table and state before make changes them.
      Snapshot snap{MoveRecord{}, t, s};
      snap.record = moves.make(s, t);
      ASSERT_TRUE(sameBookkeeping(t, rebuiltTable(s))) << "make, seed " << seed << " step " << step;
      // The captured piece's number is excluded from the change-set check, or minus 1 for a move
      // that captures nothing.
      ASSERT_TRUE(test::changeSetsCover(snap.state, snap.table, s, t, snap.record.captured))
          << "seed " << seed << " step " << step;
      stack.push_back(snap);
    }
  }
}

// Positions reached by legal play, with moves chosen by the brute-force enumerator.
TEST(EffectTableSequences, LegalGamesMatchRebuildAfterEveryMakeAndUndo) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    // game follows the moves through makeMove and is the reference for the hand-driven edits in s.
    SimpleState game(HIRATE);
    EditableState s(game);
    EffectTable t = rebuiltTable(s);
    for (int ply = 0; ply < 150; ++ply) {
      const std::vector<Move> legal = test::bruteForceLegalMoves(game);
      if (legal.empty()) break;
      const Move m = legal[rng() % legal.size()];
      const EffectTable before = t;
      const EditableState beforeState = s;
      int dropped = -1;
      // For a drop, the piece taken is the first of the dropped kind met in the mover's stand
      // mask.
      if (m.isDrop())
        game.standMask(m.player()).forEach([&](int n) {
          if (dropped < 0 && game.pieceWord(n).ptype() == m.ptype()) dropped = n;
        });
      auto make = [&] {
        if (m.isDrop()) return test::makeDrop(s, t, dropped, m.to());
        // An empty destination means a plain move, an occupied one a capture.
        if (s.boardWord(m.to()).isEmptyCell()) return test::makeSimpleMove(s, t, m.from(), m.to(), m.isPromotion());
        return test::makeCapture(s, t, m.from(), m.to(), m.isPromotion());
      };
      MoveRecord r = make();
      game.makeMove(m);
      // The hand-driven edits must leave the same cells and piece words as the library's makeMove.
      ASSERT_TRUE(sameBoard(s, game)) << "seed " << seed << " ply " << ply << " " << m;
      ASSERT_TRUE(sameBookkeeping(t, rebuiltTable(s))) << "seed " << seed << " ply " << ply;
      ASSERT_TRUE(test::changeSetsCover(beforeState, before, s, t, r.captured));
      test::unmake(s, t, r);
      ASSERT_TRUE(sameBookkeeping(t, before)) << "undo, seed " << seed << " ply " << ply;
      // The move is made again after the undo so the next ply starts from the position game now
      // holds.
      r = make();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Equality and text forms

TEST(EffectTableText, ClearedEffectedPieceTablePrintsFortyRowsOf128) {
  EffectedPieceTable t;
  t.clear();
  std::ostringstream os;
  t.print(os);
  std::string expected = "[\n";
  // A cleared table prints forty rows of eight entries, each printed as 128.
  for (int i = 0; i < 40; ++i) expected += " [128,128,128,128,128,128,128,128],\n";
  expected += "]\n";
  EXPECT_EQ(os.str(), expected);
}

TEST(EffectTableText, PrintWritesNineRanksOfNineSets) {
  const EffectTable t = rebuiltTable(SimpleState(HIRATE));
  std::ostringstream os;
  t.print(os);
  std::istringstream lines(os.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Effect");
  std::ostringstream firstSquare;
  // The first rank line starts with the set of file 9 on rank 1 followed by a space.
  firstSquare << t.effectSet(Position(9, 1)) << " ";
  std::getline(lines, line);
  EXPECT_EQ(line.substr(0, firstSquare.str().size()), firstSquare.str());
  // The first rank line was already read, so counting starts at one.
  int ranks = 1;
  while (std::getline(lines, line)) ++ranks;
  EXPECT_EQ(ranks, 9);
}

TEST(EffectTableEquality, BorderCellsAndChangeSetsAreIgnored) {
  const EffectTable a = rebuiltTable(SimpleState(HIRATE));
  EffectTable b = a;
  // Border cell 0, changedPieces, changedEffects and effectedChanged may differ without breaking
  // equality; on-board effects, the effected-piece table, line ends and effected masks may not.
  b.effects[0].add(EffectSet::shortContribution(BLACK, 3));
  b.changedPieces = PieceMask(0x1234);
  b.changedEffects[1].clear();
  b.effectedChanged[0] = PieceMask(7);
  EXPECT_TRUE(a == b);
  b.effects[Position(5, 5).index()].add(EffectSet::shortContribution(BLACK, 3));
  EXPECT_FALSE(a == b);
  EffectTable c = a;
  c.effectedPieceTable.set(0, 3, 38);
  EXPECT_FALSE(a == c);
  EffectTable d = a;
  d.longEffectEnds.setEnd(39, U, Position(5, 5));
  EXPECT_FALSE(a == d);
  EffectTable e = a;
  e.effectedMask[1].set(0);
  EXPECT_FALSE(a == e);
}

}  // namespace
}  // namespace zuk::state

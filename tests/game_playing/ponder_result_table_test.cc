/*
 * Checks the table in which a run stores replies, keyed by the predicted move. It covers
 * exact-word lookup that returns the first match, clearing, the one-line listing on the error
 * stream, refusal of new entries once CAPACITY entries are held, and a lookup racing additions
 * from another thread. Every reply carries the same two-move line, so a found entry can be checked
 * whole.
 */
#include "game_playing/ponder_result_table.h"

#include "record/csa.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zuk::game_playing {
namespace {

Move csaMove(const std::string& text) {
  // Built once on the first call; each CSA string is read against this position.
  static const state::SimpleState startpos = test::stateFromSfen("startpos");
  return record::csa::strToMove(text, startpos);
}

MoveWithComment reply(const std::string& text, std::int32_t value = 0) {
  // MOVE_INVALID stands for %TORYO here, and show() writes it back as %TORYO, as the listing test
  // expects.
  MoveWithComment result(text == "%TORYO" ? MOVE_INVALID : csaMove(text));
  result.value = value;
  result.moves = {csaMove("+2726FU"), csaMove("-8384FU")};
  return result;
}

std::string shown(const SpeculativeResultTable& table) {
  test::StderrCapture capture;
  table.show();
  return capture.text();
}

TEST(SpeculativeResultTable, LookupsFindTheFirstEntryOfExactlyTheMoveWord) {
  const Move pawn = csaMove("+7776FU");
  const Move rook = csaMove("+2878HI");
  // Same word as the pawn move but with the promotion bit set, so it must not find the pawn's
  // entry.
  const Move pawnPromoting = Move::makeDirect(pawn.intValue() | Move::PROMOTION_BIT);
  SpeculativeResultTable table;
  EXPECT_EQ(table.find(pawn), nullptr);
  EXPECT_EQ(table.find(MOVE_INVALID), nullptr);

  ASSERT_TRUE(table.add(pawn, reply("-3334FU", 10)));
  ASSERT_TRUE(table.add(rook, reply("%TORYO", -30)));
  // A second entry for the pawn: the cases expect find to return the first one added, with value
  // 10.
  ASSERT_TRUE(table.add(pawn, reply("-8384FU", 20)));

  struct Case {
    Move looked;
    bool found;
    Move reply;
    std::int32_t value;
  } cases[] = {
      {pawn, true, csaMove("-3334FU"), 10},
      {rook, true, MOVE_INVALID, -30},
      {pawnPromoting, false, {}, 0},
      {csaMove("+2726FU"), false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.looked.intValue());
    const MoveWithComment* found = table.find(c.looked);
    ASSERT_EQ(found != nullptr, c.found);
    if (!found) continue;
    EXPECT_EQ(found->move, c.reply);
    EXPECT_EQ(found->value, c.value);
    // Every entry carries reply()'s fixed two-move line, so this checks that the line was kept
    // whole.
    EXPECT_EQ(found->moves, reply("-3334FU").moves);
  }
}

TEST(SpeculativeResultTable, ClearEmptiesAndTheNextAddFillsTheFirstSlot) {
  const Move pawn = csaMove("+7776FU");
  const Move rook = csaMove("+2878HI");
  SpeculativeResultTable table;
  table.clear();
  EXPECT_EQ(table.size(), 0u);

  table.add(pawn, reply("-3334FU"));
  table.add(rook, reply("-8384FU"));
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.find(pawn), nullptr);
  EXPECT_EQ(table.find(rook), nullptr);

  table.add(rook, reply("-4132KI"));
  // Only the rook is listed, so nothing from before the clear survived.
  EXPECT_EQ(shown(table), "+2878HI=>-4132KI\n");
  ASSERT_NE(table.find(rook), nullptr);
  EXPECT_EQ(table.find(rook)->move, csaMove("-4132KI"));
}

TEST(SpeculativeResultTable, ShowWritesOneLineOfPairsInTheOrderOfAddition) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string line;
  } cases[] = {
      {{}, "\n"},
      {{{"+7776FU", "-3334FU"}}, "+7776FU=>-3334FU\n"},
      {{{"+7776FU", "-3334FU"}, {"+2878HI", "%TORYO"}, {"+7776FU", "-8384FU"}},
       "+7776FU=>-3334FU, +2878HI=>%TORYO, +7776FU=>-8384FU\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SpeculativeResultTable table;
    for (const auto& [predicted, answer] : c.entries) table.add(csaMove(predicted), reply(answer));
    EXPECT_EQ(shown(table), c.line);
  }
}

TEST(SpeculativeResultTable, AFullTableRefusesFurtherEntries) {
  SpeculativeResultTable table;
  for (std::size_t i = 0; i < SpeculativeResultTable::CAPACITY; ++i)
    ASSERT_TRUE(table.add(Move::makeDirect(static_cast<std::int32_t>(0x10000 + i)), reply("-3334FU")));
  EXPECT_FALSE(table.add(csaMove("+7776FU"), reply("-3334FU")));
  EXPECT_EQ(table.size(), SpeculativeResultTable::CAPACITY);
  EXPECT_EQ(table.find(csaMove("+7776FU")), nullptr);
  // Holds only if CAPACITY is above 599: the refused add displaced none of the earlier entries.
  ASSERT_NE(table.find(Move::makeDirect(0x10000 + 599)), nullptr);
}

// A lookup racing the additions sees each entry either not yet there or complete.
TEST(SpeculativeResultTable, ALookupNeverSeesAHalfBuiltEntry) {
  constexpr int ENTRIES = 300;
  SpeculativeResultTable table;
  MoveWithComment longLine = reply("-3334FU");
  // A long line makes each copy into the table slow enough that a reader catching it midway would
  // see a short line.
  longLine.moves.assign(64, csaMove("-8384FU"));
  std::atomic<bool> done{false};
  std::atomic<int> incomplete{0};
  std::thread reader([&] {
    while (!done.load()) {
      // Every seventh key, read over and over until the writer is done; a found entry must already
      // have both its whole line and its move.
      for (int i = 0; i < ENTRIES; i += 7) {
        const MoveWithComment* found = table.find(Move::makeDirect(0x10000 + i));
        if (found && (found->moves.size() != 64 || found->move != longLine.move)) ++incomplete;
      }
    }
  });
  for (int i = 0; i < ENTRIES; ++i) table.add(Move::makeDirect(0x10000 + i), longLine);
  done = true;
  reader.join();
  EXPECT_EQ(incomplete.load(), 0);
}

}  // namespace
}  // namespace zuk::game_playing

/*
 * Tests two routines that seed a SimpleHashTable from a game's history. recordRepetitionValues
 * stores exact values for earlier positions, scaled by how often each occurred, and for hand
 * variants that give BLACK one piece more or fewer. setPV replays search results kept in a
 * SearchResultRing along the game and stores their expected lines as best moves. ScriptedGame
 * supplies the game, its keys and its moves, so each expectation can name a position by its ply.
 */
#include "search/table_preparation.h"

#include "game/game_state.h"
#include "record/usi.h"
#include "search/simple_hash_table.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using game_playing::GameState;
using hash::HashKey;

// Distinct values passed to recordRepetitionValues, so that each stored record shows which case
// produced it.
constexpr int BLACK_WIN = 250000000;
constexpr int WHITE_WIN = -250000000;
constexpr int DRAW = 50;

// A game from a start position and USI moves; keys[i] is the key after i moves.
struct ScriptedGame {
  std::unique_ptr<GameState> game;
  // keys holds one more entry than moves: keys[0] is the start, and keys[moves.size()] is the
  // current position.
  std::vector<HashKey> keys;
  std::vector<Move> moves;

  ScriptedGame(const state::SimpleState& start, const std::vector<std::string>& usiMoves)
      : game(std::make_unique<GameState>(start)) {
    keys.push_back(HashKey::fromState(game->state()));
    for (const std::string& text : usiMoves) play(text);
  }
  void play(const std::string& text) {
    // "pass" is the side to move's pass; any other text is parsed against the position it is
    // played from.
    const Move move =
        text == "pass" ? Move::makePass(game->state().turn()) : record::usi::strToMove(text, game->state());
    moves.push_back(move);
    game->pushMove(move);
    keys.push_back(HashKey::fromState(game->state()));
  }
  // Parses against the current position after all scripted moves, without playing the move.
  Move move(const std::string& text) const { return record::usi::strToMove(text, game->state()); }
};

// Returns a copy of key with one piece of the given kind added to BLACK's stand if change is
// positive, otherwise removed; only its sign matters.
HashKey withBlackStand(HashKey key, Ptype kind, int change) {
  PieceStand stand = key.blackStand();
  if (change > 0)
    stand.add(kind);
  else
    stand.sub(kind);
  key.setBlackStand(stand);
  return key;
}

// Fails the test unless the record holds the value record v.
void expectValueRecord(const SimpleHashRecord* record, int v, const std::string& name) {
  // Both bounds equal v, so the value is exact; it is expected at limit 9998 in the main record
  // and depth 126 in the quiescence record.
  ASSERT_NE(record, nullptr) << name;
  EXPECT_EQ(record->lower_bound, v) << name;
  EXPECT_EQ(record->upper_bound, v) << name;
  EXPECT_EQ(record->lower_limit, 9998) << name;
  EXPECT_EQ(record->upper_limit, 9998) << name;
  EXPECT_EQ(record->qrecord.lower_bound, v) << name;
  EXPECT_EQ(record->qrecord.upper_bound, v) << name;
  EXPECT_EQ(record->qrecord.lower_depth, 126) << name;
  EXPECT_EQ(record->qrecord.upper_depth, 126) << name;
}

TEST(TablePreparationTest, GameWithoutMovesGetsOnlyTheHandVariantsOfTheStart) {
  ScriptedGame g(state::SimpleState(state::HIRATE), {});
  SimpleHashTable table(1000);
  recordRepetitionValues(*g.game, table, BLACK_WIN, DRAW, WHITE_WIN);
  // The start is the current position, so only its hand variants are stored, each with one more
  // piece for BLACK and valued as a BLACK win.
  EXPECT_EQ(table.size(), 7u) << "one piece of each kind added to BLACK's empty hand";
  for (Ptype kind : PieceStand::order) {
    const SimpleHashRecord* record = table.find(withBlackStand(g.keys[0], kind, +1));
    expectValueRecord(record, BLACK_WIN, "kind " + std::to_string(kind));
    EXPECT_EQ(record->best_move, rating::MoveLogProb(MOVE_INVALID, 0));
    EXPECT_EQ(record->qrecord.best_moves[0], MOVE_INVALID);
  }
  EXPECT_EQ(table.find(g.keys[0]), nullptr);

  // With no moves played, setPV has no ply to replay, so the kept result adds nothing to the table
  // and prints nothing.
  zuk::test::StderrCapture capture;
  SearchResultRing ring;
  ring[0].root_key = g.keys[0];
  ring[0].move = g.move("7g7f");
  ring[0].moves = {MOVE_INVALID};
  setPV(ring, *g.game, table);
  EXPECT_EQ(table.size(), 7u);
  EXPECT_EQ(capture.text(), "");
}

TEST(TablePreparationTest, FirstMoveIsStoredWithTheStartsHandVariants) {
  ScriptedGame g(state::SimpleState(state::HIRATE), {"7g7f"});
  SimpleHashTable table(1000);
  recordRepetitionValues(*g.game, table, BLACK_WIN, DRAW, WHITE_WIN);
  for (Ptype kind : PieceStand::order) {
    const SimpleHashRecord* start = table.find(withBlackStand(g.keys[0], kind, +1));
    expectValueRecord(start, BLACK_WIN, "start, kind " + std::to_string(kind));
    // The played move is stored with weight 100 only in variants that favour the side to move,
    // which here is BLACK.
    EXPECT_EQ(start->best_move, rating::MoveLogProb(g.moves[0], 100));
    EXPECT_EQ(start->qrecord.best_moves[0], g.moves[0]);
    // After the move WHITE is to move: BLACK gains, but it is not BLACK's move to store.
    const SimpleHashRecord* after = table.find(withBlackStand(g.keys[1], kind, +1));
    expectValueRecord(after, BLACK_WIN, "after, kind " + std::to_string(kind));
    EXPECT_EQ(after->best_move, rating::MoveLogProb(MOVE_INVALID, 0));
  }
  // The start occurred once: reaching it again would be a draw-valued repetition.
  const SimpleHashRecord* start = table.find(g.keys[0]);
  expectValueRecord(start, DRAW, "start");
  EXPECT_EQ(start->best_move.move, MOVE_INVALID);
  EXPECT_EQ(table.find(g.keys[1]), nullptr) << "the current position gets no repetition value";
  // Table size 15 is 7 variants of the start, 7 variants after the move, and the start itself.
  EXPECT_EQ(table.size(), 15u);
}

TEST(TablePreparationTest, PieceTakenFromBlacksHandIsAWhiteWinWithWhitesMove) {
  ScriptedGame g(zuk::test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 w P 1", WHITE), {"5a4a"});
  SimpleHashTable table(1000);
  recordRepetitionValues(*g.game, table, BLACK_WIN, DRAW, WHITE_WIN);
  // With WHITE to move, removing BLACK's pawn favours WHITE, so this variant carries WHITE's
  // played move.
  const SimpleHashRecord* taken = table.find(withBlackStand(g.keys[0], PAWN, -1));
  expectValueRecord(taken, WHITE_WIN, "pawn taken");
  EXPECT_EQ(taken->best_move, rating::MoveLogProb(g.moves[0], 100));
  EXPECT_EQ(taken->qrecord.best_moves[0], g.moves[0]);
  // Adding a pawn favours BLACK, who is not to move here, so this variant has a value but no best
  // move.
  const SimpleHashRecord* added = table.find(withBlackStand(g.keys[0], PAWN, +1));
  expectValueRecord(added, BLACK_WIN, "pawn added");
  EXPECT_EQ(added->best_move.move, MOVE_INVALID);
}

TEST(TablePreparationTest, PositionSeenTwiceGetsTwiceTheDrawValue) {
  // The rooks go out and back, then out again: the start occurred twice and is not current.
  ScriptedGame g(state::SimpleState(state::HIRATE), {"2h3h", "8b7b", "3h2h", "7b8b", "2h3h"});
  // After four moves the rooks are home again, so keys[4] is the start; keys[5] matches keys[1],
  // which is why keys[1] is not looked up separately.
  ASSERT_EQ(g.keys[4], g.keys[0]);
  SimpleHashTable table(1000);
  recordRepetitionValues(*g.game, table, BLACK_WIN, DRAW, WHITE_WIN);
  expectValueRecord(table.find(g.keys[0]), 2 * DRAW, "start");
  expectValueRecord(table.find(g.keys[2]), DRAW, "seen once");
  // Finding nothing at the current key shows that its earlier occurrence at keys[1] was not stored
  // either.
  EXPECT_EQ(table.find(g.keys[5]), nullptr) << "current, though seen before";
}

TEST(TablePreparationTest, PerpetualCheckGivesTheWinToTheCheckedSide) {
  const struct {
    const char* sfen;
    std::vector<std::string> moves;
    int expected;
  } cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K3R b - 1", {"1i1a", "5a5b", "1a1b", "5b5a", "1b1a", "5a5b"}, WHITE_WIN},
      {"r3k4/9/9/9/9/9/9/9/4K4 w - 1", {"9a9i", "5i5h", "9i9h", "5h5i", "9h9i", "5i5h"}, BLACK_WIN},
  };
  for (const auto& c : cases) {
    ScriptedGame g(zuk::test::stateFromSfen(c.sfen, WHITE), c.moves);
    // Each rook move gives check, so keys[1] and keys[5] are the same checked position and keys[3]
    // is the other one. The repeating side's opponent is valued as the winner.
    ASSERT_EQ(g.keys[5], g.keys[1]) << c.sfen;
    SimpleHashTable table(1000);
    recordRepetitionValues(*g.game, table, BLACK_WIN, DRAW, WHITE_WIN);
    expectValueRecord(table.find(g.keys[1]), c.expected, std::string(c.sfen) + " repeated check");
    expectValueRecord(table.find(g.keys[3]), c.expected, std::string(c.sfen) + " check seen once");
  }
}

// Results kept for the plies of "7g7f 3c3d 2g2f": BLACK, the engine, is to move now.
class SetPvTest : public ::testing::Test {
 protected:
  // After four plies BLACK is to move, and only plies with BLACK to move are replayed, as
  // ResultOfTheOtherSideIsIgnored shows.
  ScriptedGame g{state::SimpleState(state::HIRATE), {"7g7f", "3c3d", "2g2f", "4a3b"}};
  SimpleHashTable table{1000};
  SearchResultRing ring;

  // A result searched at ply `ply` that expected `move` and then `line`.
  void keep(int ply, Move move, std::vector<Move> line) {
    // Each kept result is keyed by the position it was searched from, so setPV can match it
    // against the replayed game.
    ring[static_cast<std::size_t>(ply)].root_key = g.keys[static_cast<std::size_t>(ply)];
    ring[static_cast<std::size_t>(ply)].move = move;
    ring[static_cast<std::size_t>(ply)].moves = std::move(line);
  }
};

TEST_F(SetPvTest, StoresTheExpectedLineAsBestMoves) {
  // At ply 0 the engine expected 7g7f 3c3d 2g2f and then 8c8d.
  const Move m8c8d = Move(Position(8, 3), Position(8, 4), PAWN, PTYPE_EMPTY, false, WHITE);
  // The line leaves the game at its third move, 8c8d instead of 4a3b; its record at keys[3] still
  // takes the line's move.
  keep(0, g.moves[0], {g.moves[1], g.moves[2], m8c8d});
  table.setVerbose(1);
  zuk::test::StderrCapture capture;
  setPV(ring, *g.game, table);
  EXPECT_EQ(capture.text(), "setPV +7776FU -3334FU+2726FU-8384FU\n");
  // Records go only to the positions after the result's own move: keys[1], keys[2] and keys[3],
  // not the root keys[0].
  EXPECT_EQ(table.size(), 3u);
  for (int i = 1; i <= 2; ++i) {
    const SimpleHashRecord* record = table.find(g.keys[static_cast<std::size_t>(i)]);
    ASSERT_NE(record, nullptr) << i;
    EXPECT_EQ(record->best_move, rating::MoveLogProb(g.moves[static_cast<std::size_t>(i)], 100));
    EXPECT_EQ(record->qrecord.best_moves[0], g.moves[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(table.find(g.keys[3])->best_move.move, m8c8d);
}

// Ply 1 is WHITE's, so this result is skipped silently even with verbose output on.
TEST_F(SetPvTest, ResultOfTheOtherSideIsIgnored) {
  keep(1, g.moves[1], {g.moves[2]});
  zuk::test::StderrCapture capture;
  table.setVerbose(1);
  setPV(ring, *g.game, table);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(capture.text(), "");
}

TEST_F(SetPvTest, PassInTheLineIsStoredButNotAmongQuiescenceMoves) {
  const Move whitePass = Move::makePass(WHITE);
  const Move m2f2e = Move(Position(2, 6), Position(2, 5), PAWN, PTYPE_EMPTY, false, BLACK);
  // A pass inside a line flips the turn without moving any piece, so the following move is
  // recorded under the same key with the turn flipped.
  keep(2, g.moves[2], {whitePass, m2f2e});
  zuk::test::StderrCapture capture;
  setPV(ring, *g.game, table);
  EXPECT_EQ(capture.text(), "");
  const SimpleHashRecord* atPass = table.find(g.keys[3]);
  ASSERT_NE(atPass, nullptr);
  EXPECT_EQ(atPass->best_move, rating::MoveLogProb(whitePass, 100));
  // A pass is stored as the main best move, but the quiescence record's first move is left
  // invalid.
  EXPECT_EQ(atPass->qrecord.best_moves[0], MOVE_INVALID);
  HashKey afterPass = g.keys[3];
  afterPass.flipTurn();
  ASSERT_NE(table.find(afterPass), nullptr);
  EXPECT_EQ(table.find(afterPass)->qrecord.best_moves[0], m2f2e);
}

TEST_F(SetPvTest, CorruptResultsAreReportedAndSkipped) {
  // At ply 0 the line holds a king move of two squares; at ply 2 the result's own move is
  // WHITE's. The replay goes on past both.
  const Move badKing = Move(Position(5, 9), Position(5, 7), KING, PTYPE_EMPTY, false, BLACK);
  const Move whiteMove = Move(Position(8, 3), Position(8, 4), PAWN, PTYPE_EMPTY, false, WHITE);
  keep(0, g.moves[0], {g.moves[1], badKing, g.moves[3]});
  keep(2, whiteMove, {g.moves[3]});
  zuk::test::StderrCapture capture;
  setPV(ring, *g.game, table);
  std::ostringstream badKingText, whiteMoveText;
  badKing.print(badKingText);
  whiteMove.print(whiteMoveText);
  const std::string text = capture.text();
  const std::string first = "setPV failed (corrupt pv) 4 " + badKingText.str() + "\n";
  // The second message has no number, and the check below requires it to end the captured text, so
  // ply 2 is reported after ply 0.
  const std::string second = "setPV failed (corrupt pv) " + whiteMoveText.str() + "\n";
  EXPECT_NE(text.find(first), std::string::npos) << text;
  EXPECT_EQ(text.size() - second.size(), text.rfind(second)) << text;
  EXPECT_EQ(table.find(g.keys[1])->best_move.move, g.moves[1]) << "what came before the bad move stays";
  // The two records are keys[1], holding 3c3d, and keys[2], created for badKing before it was
  // rejected.
  EXPECT_EQ(table.size(), 2u) << "the bad move's record was created before its test";
}

// A pass played in the game itself stops setPV before it reaches ply 2, so the result kept there
// is never used.
TEST(TablePreparationTest, PassInTheGameEndsTheReplay) {
  ScriptedGame g(state::SimpleState(state::HIRATE), {"7g7f", "pass", "2g2f"});
  SearchResultRing ring;
  ring[2].root_key = g.keys[2];
  ring[2].move = g.moves[2];
  ring[2].moves = {g.move("3c3d")};
  SimpleHashTable table(1000);
  zuk::test::StderrCapture capture;
  setPV(ring, *g.game, table);
  state::NumEffectState afterFirst(state::SimpleState(state::HIRATE));
  afterFirst.makeMove(g.moves[0]);
  std::ostringstream expected;
  expected << "setPV failed 2 ";
  // Expected output: the failure line, the passing move, then the position after 7g7f from which
  // the pass was played.
  g.moves[1].print(expected) << "\n" << static_cast<const state::SimpleState&>(afterFirst);
  EXPECT_EQ(capture.text(), expected.str());
  EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace zuk::search

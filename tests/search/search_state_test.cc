/*
 * Tests SearchState2, the per-search state, covering: its root after construction and after
 * setState; a game history placed below the root and restoreRootState; how pushPath and popPath
 * move the path key, node marks and record stack; the ply limit; countCapturedChecks over the
 * attached records; the dump to stderr; and the killer tables held in a shared object. Copies
 * share that object through a shared_ptr until setState or copyBigramKillers gives a state fresh
 * tables. A failed allocation leaves the pointer null, and the killer calls then do nothing.
 */
#include "search/search_state2.h"

#include "record/csa.h"
#include "record/usi.h"
#include "search/simple_hash_record.h"
#include "state/hash_key.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

// The standard start position, with BLACK to move.
state::NumEffectState startPosition() { return state::NumEffectState(state::SimpleState(state::HIRATE)); }

// A position with WHITE to move.
state::NumEffectState whiteToMove() {
  state::NumEffectState s = startPosition();
  s.makeMove(record::usi::strToMove("7g7f", s));
  return s;
}

// Construction sets up the root only: a single null record slot, a path key with code 1 at depth
// 0, and a repetition history holding exactly the root's key.
TEST(SearchStateTest, ConstructionStartsAtTheRoot) {
  const state::NumEffectState position = whiteToMove();
  SearchState2 s(position, nullptr);
  EXPECT_TRUE(s.path.empty());
  EXPECT_EQ(s.path.entries().size(), 2u) << "the two bottom entries";
  ASSERT_EQ(s.recordStack.size(), 1u);
  EXPECT_EQ(s.recordStack[0], nullptr);
  EXPECT_EQ(s.rootPathLength, 0);
  EXPECT_EQ(s.curDepth(), 0);
  EXPECT_EQ(s.pathKey.code(), 1u);
  EXPECT_EQ(s.pathKey.depth(), 0);
  EXPECT_TRUE(static_cast<const state::SimpleState&>(s.state) == position);
  EXPECT_TRUE(static_cast<const state::SimpleState&>(s.rootState) == position);
  EXPECT_EQ(s.repetitionCounter.hashHistory(), std::vector<hash::HashKey>{hash::HashKey::fromState(position)});
  EXPECT_NE(s.shared, nullptr);
  EXPECT_EQ(s.rootLimit, 0);
  EXPECT_EQ(s.curLimit, 0);
  EXPECT_EQ(s.checkmateSearcher, nullptr);
  for (const auto& line : s.pv) EXPECT_TRUE(line.empty());
}

// setState on the state's own root drops the pushed move and both limits. It replaces the killer
// tables rather than clearing them, so a copy made earlier still holds the old ones.
TEST(SearchStateTest, SetStateWithItsOwnRootResetsStacksAndKillers) {
  SearchState2 s(startPosition(), nullptr);
  s.pushPath(record::usi::strToMove("7g7f", s.state));
  s.curLimit = 400;
  s.rootLimit = 800;
  const std::shared_ptr<SearchState2Shared> old = s.shared;
  SearchState2 copy = s;
  EXPECT_EQ(copy.shared, old) << "copies share the killer tables";
  s.setState(s.rootState);
  EXPECT_TRUE(s.path.empty());
  EXPECT_EQ(s.recordStack.size(), 1u);
  EXPECT_NE(s.shared, nullptr);
  EXPECT_NE(s.shared, old);
  EXPECT_EQ(copy.shared, old) << "the copy keeps the old tables";
  EXPECT_EQ(s.curLimit, 0);
  EXPECT_EQ(s.rootLimit, 0);
  EXPECT_TRUE(static_cast<const state::SimpleState&>(s.state) == startPosition());
}

// setHistory places the ten game moves below the root. The path and rootPathLength hold them and
// the key's depth counts them, while curDepth, measured from the root, stays 0.
TEST(SearchStateTest, HistoryBelowTheRootAndRestoringTheRoot) {
  SearchState2 s(whiteToMove(), nullptr);
  game_playing::MoveStack history;
  state::NumEffectState game = startPosition();
  for (const char* text : {"2g2f", "8c8d", "2f2e", "8d8e", "6i7h", "4a3b", "2e2d", "2c2d", "2h2d", "P*2c"}) {
    const Move m = record::usi::strToMove(text, game);
    history.push(m);
    game.makeMove(m);
  }
  s.setHistory(history);
  EXPECT_EQ(s.pathKey.code(), 1u);
  EXPECT_EQ(s.pathKey.depth(), 10);
  EXPECT_EQ(s.rootPathLength, 10);
  EXPECT_EQ(s.curDepth(), 0);
  EXPECT_EQ(s.path, history);

  // Returning to the root empties the path and resets rootPathLength, but leaves the key's depth
  // at 10.
  s.restoreRootState();
  EXPECT_EQ(s.pathKey.depth(), 10);
  EXPECT_TRUE(s.path.empty());
  EXPECT_EQ(s.rootPathLength, 0);

  s.setHistory(history);
  for (const char* text : {"3c3d", "2g2f", "8c8d"}) s.pushPath(record::usi::strToMove(text, s.state));
  EXPECT_EQ(s.curDepth(), 3);
  EXPECT_EQ(s.recordStack.size(), 4u);
  // After three pushes the key's depth is 13, ten from the history plus three. restoreRootState
  // keeps that depth while returning the code to 1, the record stack to its single slot and the
  // repetition history to the root's key.
  s.restoreRootState();
  EXPECT_EQ(s.pathKey.depth(), 13);
  EXPECT_EQ(s.pathKey.code(), 1u);
  EXPECT_EQ(s.recordStack.size(), 1u);
  EXPECT_EQ(s.repetitionCounter.hashHistory().size(), 1u);
}

// pushPath gives the new node the negated mark of its parent, so 5 becomes -5, and extends the key
// with the move. popPath undoes the key and the record slot.
TEST(SearchStateTest, PushAndPopKeepThePathKeyAndMarks) {
  SearchState2 s(startPosition(), nullptr);
  const checkmate::PathEncoding before = s.pathKey;
  s.nodeMarks[0] = 5;
  const Move m = record::usi::strToMove("7g7f", s.state);
  s.pushPath(m);
  EXPECT_EQ(s.nodeMarks[1], -5);
  EXPECT_EQ(s.pathKey, checkmate::PathEncoding(before, m));
  EXPECT_EQ(s.path.lastMove(), m);
  s.popPath();
  EXPECT_EQ(s.pathKey, before);
  EXPECT_TRUE(s.path.empty());
  EXPECT_EQ(s.recordStack.size(), 1u);
}

// After MAX_PLY pushes curDepth reads 63, and one more push fails an assertion that ends the
// process. Passes by alternating sides serve as the moves.
TEST(SearchStateDeathTest, SixtyFourthPlyStopsTheProcess) {
  SearchState2 s(startPosition(), nullptr);
  for (int ply = 1; ply <= SearchState2Core::MAX_PLY; ++ply) s.pushPath(Move::makePass(ply % 2 ? BLACK : WHITE));
  EXPECT_EQ(s.curDepth(), 63);
  EXPECT_DEATH(s.pushPath(Move::makePass(WHITE)), "assertion failed");
}

// A path of move words with the in-check flag of the node each move reaches.
struct Ply {
  Move move;
  bool inCheck;
  // When set, no record is attached to the node the move reaches, so its check flag cannot be
  // seen.
  bool noRecord = false;
};

// BLACK's non-pawn piece checks on 5b without capturing, WHITE's king takes it there.
const Move GOLD_CHECK(Position(4, 3), Position(5, 2), GOLD, PTYPE_EMPTY, false, BLACK);
const Move KING_TAKES_GOLD(Position(5, 1), Position(5, 2), KING, GOLD, false, WHITE);
const Move SILVER_CHECK(Position(6, 3), Position(5, 2), SILVER, PTYPE_EMPTY, false, BLACK);
const Move KING_TAKES_SILVER(Position(5, 1), Position(5, 2), KING, SILVER, false, WHITE);
const Move WHITE_KING_AWAY(Position(5, 2), Position(5, 1), KING, PTYPE_EMPTY, false, WHITE);
Move kingTakes(Ptype captured) { return Move(Position(5, 1), Position(5, 2), KING, captured, false, WHITE); }
const Move BLACK_QUIET(Position(9, 7), Position(9, 6), PAWN, PTYPE_EMPTY, false, BLACK);

// countCapturedChecks walks back from the last ply over at most ply plies. It counts pairs in
// which a non-pawn piece checks without capturing, its node is recorded in check, and the king
// then takes it on that square; the first pair that fails ends the count. So in the last case the
// quiet pair at the end gives 0 even though an earlier pair qualifies. A pawn, a promoted pawn or
// a capturing check never counts.
TEST(SearchStateTest, CountCapturedChecks) {
  const Ply check{GOLD_CHECK, true};
  const Ply takes{KING_TAKES_GOLD, false};
  const struct {
    const char* name;
    std::vector<Ply> path;
    int ply;
    int expected;
  } cases[] = {
      {"ply 1", {check, takes}, 1, 0},
      {"one pair", {check, takes}, 2, 1},
      {"two pairs", {{SILVER_CHECK, true}, {KING_TAKES_SILVER, false}, check, takes}, 4, 2},
      {"a third pair outside the search", {check, takes, check, takes, check, takes}, 4, 2},
      {"a third pair not in check", {{GOLD_CHECK, false}, takes, check, takes, check, takes}, 6, 2},
      {"a third pair without record", {{GOLD_CHECK, true, true}, takes, check, takes, check, takes}, 6, 2},
      {"pawn drop taken", {{Move(Position(5, 2), PAWN, BLACK), true}, {kingTakes(PAWN), false}}, 2, 0},
      {"pawn move taken",
       {{Move(Position(5, 3), Position(5, 2), PAWN, PTYPE_EMPTY, false, BLACK), true}, {kingTakes(PAWN), false}},
       2,
       0},
      {"promoted pawn taken",
       {{Move(Position(4, 3), Position(5, 2), PPAWN, PTYPE_EMPTY, false, BLACK), true}, {kingTakes(PPAWN), false}},
       2,
       0},
      {"capturing check taken",
       {{Move(Position(4, 3), Position(5, 2), GOLD, SILVER, false, BLACK), true}, takes},
       2,
       0},
      {"reply elsewhere", {check, {Move(Position(5, 1), Position(6, 2), KING, SILVER, false, WHITE), false}}, 2, 0},
      {"reply not a capture", {check, {WHITE_KING_AWAY, false}}, 2, 0},
      {"last pair is no pair", {check, takes, {BLACK_QUIET, false}, {WHITE_KING_AWAY, false}}, 4, 0},
  };
  for (const auto& c : cases) {
    SearchState2 s(startPosition(), nullptr);
    // A deque keeps its elements in place as more are added at the end, so the pointers put on the
    // record stack stay valid.
    std::deque<SimpleHashRecord> records;
    for (const Ply& p : c.path) {
      s.pushPath(p.move);
      if (p.noRecord) continue;
      records.emplace_back();
      records.back().qrecord.in_check = p.inCheck ? 1 : 0;
      // The record is attached to the slot of the node the move has just reached.
      s.recordStack.back() = &records.back();
    }
    EXPECT_EQ(s.countCapturedChecks(c.ply), c.expected) << c.name;
  }
}

// The lines the state's dump writes after its own first lines, built from the other printers.
std::string expectedDumpTail(const SearchState2& s, Move best, const SimpleHashRecord* top) {
  std::ostringstream os;
  os << static_cast<const state::SimpleState&>(s.state);
  s.path.dump(os, 0);
  os << "best move " << record::csa::moveToStr(best) << "\n";
  os << "record " << static_cast<const void*>(top) << "\n";
  if (top != nullptr) top->dump(os);
  os << "RecordStack\n";
  for (const SimpleHashRecord* r : s.recordStack) os << static_cast<const void*>(r) << "\n";
  zuk::test::StderrCapture keys;
  hash::printHashKeyVector(s.repetitionCounter.hashHistory());
  return os.str() + keys.text();
}

// dump returns 0 and writes to stderr, starting with the two limits. With no record on top it
// prints address 0, and the record stack lists the single null slot.
TEST(SearchStateTest, DumpWithNullAndRealTopRecord) {
  SearchState2 s(startPosition(), nullptr);
  s.curLimit = 250;
  s.rootLimit = 1000;
  const Move best = record::usi::strToMove("2g2f", s.state);
  {
    const std::string tail = expectedDumpTail(s, best, nullptr);
    zuk::test::StderrCapture capture;
    EXPECT_EQ(s.dump(best), 0);
    EXPECT_EQ(capture.text(), "cur limit 250 root limit 1000\n" + tail);
    EXPECT_NE(capture.text().find("\nrecord 0\nRecordStack\n0\n"), std::string::npos) << capture.text();
  }
  SimpleHashRecord record;
  record.node_count = 77;
  const Move m = record::usi::strToMove("7g7f", s.state);
  s.pushPath(m);
  // The test plays the move on the board and on the repetition counter itself, so that the printed
  // board and key list match the pushed path.
  s.state.makeMove(m);
  s.repetitionCounter.push(s.state);
  s.recordStack.back() = &record;
  const std::string tail = expectedDumpTail(s, best, &record);
  zuk::test::StderrCapture capture;
  s.dump(best);
  EXPECT_EQ(capture.text(), "cur limit 250 root limit 1000\n" + tail);
  EXPECT_NE(capture.text().find("node_count 77\n"), std::string::npos);
}

// Ply 1 keeps the newest killer in slot 0, so the recapture stored second comes first.
TEST(SearchStateTest, KillersThroughTheState) {
  SearchState2 s(startPosition(), nullptr);
  const Move first = record::usi::strToMove("7g7f", s.state);
  s.pushPath(first);
  s.state.makeMove(first);
  const Move reply = record::usi::strToMove("3c3d", s.state);
  // A move onto the square of the last move: kept per ply, not as a refutation of that move.
  const Move recapture(Position(8, 3), Position(7, 6), PAWN, PTYPE_EMPTY, false, WHITE);
  s.storeKillerMove(reply);
  s.storeKillerMove(recapture);
  EXPECT_EQ(s.shared->killers.move(1, 0), recapture);
  EXPECT_EQ(s.shared->killers.move(1, 1), reply);
  move_generation::MoveVector bigrams, plyKillers;
  // The bigram table does not take the recapture onto the last move's square.
  s.appendBigramKillers(bigrams);
  EXPECT_EQ(std::vector<Move>(bigrams.begin(), bigrams.end()), std::vector<Move>{reply}) << "but not as a bigram";
  s.appendPlyKillers(plyKillers);
  EXPECT_EQ(std::vector<Move>(plyKillers.begin(), plyKillers.end()), std::vector<Move>{reply})
      << "the pawn cannot reach 7f in the position";
}

// With the shared allocation made to fail, the constructor reports a panic on stderr and leaves
// shared null. Killers are then neither stored nor produced, and the next setState allocates
// again.
TEST(SearchStateTest, FailedKillerAllocationLeavesASearchWithoutKillers) {
  failSearchStateSharedAllocationForTesting(true);
  zuk::test::StderrCapture capture;
  SearchState2 s(startPosition(), nullptr);
  failSearchStateSharedAllocationForTesting(false);
  EXPECT_EQ(capture.text(), "panic. allocation of SearchState2Shared failed\n");
  EXPECT_EQ(s.shared, nullptr);
  EXPECT_EQ(s.recordStack.size(), 1u) << "the rest of the state is at the root";
  const Move m = record::usi::strToMove("7g7f", s.state);
  s.storeKillerMove(m);
  move_generation::MoveVector out;
  s.appendBigramKillers(out);
  s.appendPlyKillers(out);
  EXPECT_TRUE(out.empty());
  s.setState(s.rootState);
  EXPECT_NE(s.shared, nullptr) << "the next search tries again";
}

// copyBigramKillers gives the state fresh shared tables holding a copy of the given bigram table.
// The ply killer stored before the call is not carried over.
TEST(SearchStateTest, CopyBigramKillersStartsFreshTablesWithTheCopy) {
  SearchState2 s(startPosition(), nullptr);
  BigramKillerTable given;
  const Move previous(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE);
  const Move refutation(Position(2, 7), Position(2, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  given.setMove(previous, refutation);
  s.shared->killers.setMove(0, refutation);
  const auto old = s.shared;
  s.copyBigramKillers(given);
  EXPECT_NE(s.shared, old);
  // Reads back the entry for the previous move, indexed by its destination square and piece code
  // the way the table lays it out.
  EXPECT_EQ(s.shared->bigramKillers.entry(previous.to().index(), previous.ptypeO() + 16, 0), refutation);
  EXPECT_EQ(s.shared->killers.move(0, 0), MOVE_INVALID);
}

}  // namespace
}  // namespace zuk::search

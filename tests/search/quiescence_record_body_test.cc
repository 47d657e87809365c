#include "search/quiescence_search_fixture.h"

#include "core/table_full.h"
#include "search/quiescence_values.h"
#include "search/simple_hash_record.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using namespace quiescence_search_fixture;
using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;

class QuiescenceRecordBody : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations(test::classicPieceWeights(), 256); }
};

TEST(QuiescenceMergeMoves, BestThenNewMovesThenOldOnes) {
  const Move a(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move b(Position(2, 7), Position(2, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move c(Position(3, 7), Position(3, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move d(Position(4, 7), Position(4, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move k1(Position(5, 7), Position(5, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move k2(Position(6, 7), Position(6, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  struct Case {
    std::vector<Move> before, merged, after;
  } const cases[] = {
      {{a, b, c, d}, {k1, k2}, {a, k1, k2, b}},
      {{a, b, c}, {b}, {a, b, c, MOVE_INVALID}},
      {{MOVE_INVALID}, {k1}, {k1, MOVE_INVALID, MOVE_INVALID, MOVE_INVALID}},
      {{a, b}, {a, k1}, {a, k1, b, MOVE_INVALID}},
  };
  for (const Case& c0 : cases) {
    QuiescenceRecord record;
    for (std::size_t i = 0; i < c0.before.size(); ++i) record.best_moves[i] = c0.before[i];
    move_generation::MoveVector moves;
    for (const Move m : c0.merged) moves.push_back(m);
    QuiescenceSearch<ProgressEval>::mergeMoves(record, moves);
    for (std::size_t i = 0; i < 4; ++i) {
      const Move want = i < c0.after.size() ? c0.after[i] : MOVE_INVALID;
      EXPECT_EQ(record.best_moves[i], want) << i;
    }
  }
}

// Stored bounds on the bare kings, whose searched value is the evaluation v: a usable bound
// beyond the window returns at once, an unusable one leaves v.
template <class Eval>
void runBound(bool lower, int storedDepth, int stored, bool nullWindow, bool used, bool turned) {
  const std::string context = std::string(lower ? "lower " : "upper ") + std::to_string(storedDepth) + " " +
                              std::to_string(stored) + (nullWindow ? " null" : " wide") + (turned ? " (WHITE)" : "");
  const NumEffectState position = after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, turned);
  SearchBench<Eval> bench(position);
  const Player p = position.turn();
  const int sign = p == BLACK ? 1 : -1;
  Eval reference(position);
  const int v = QuiescenceEval<Eval>::value(reference);
  SimpleHashRecord record;
  const int bound = stored == -249999999 ? sign * stored : v + sign * stored;
  if (lower) {
    record.qrecord.lower_bound = bound;
    record.qrecord.lower_depth = static_cast<std::int8_t>(storedDepth);
  } else {
    record.qrecord.upper_bound = bound;
    record.qrecord.upper_depth = static_cast<std::int8_t>(storedDepth);
  }
  bench.state.recordStack.back() = &record;
  const StateSnapshot snapshot(bench.state);
  const int alpha = nullWindow ? v + sign * (lower ? 100 : -100) : v - sign * 100;
  const int beta = nullWindow ? alpha : v + sign * 100;
  int pending = 0;
  const int value = p == BLACK ? bench.searcher.template searchWithRecord<BLACK>(&record, alpha, beta, bench.eval,
                                                                                 Move::makePass(WHITE), 0, pending)
                               : bench.searcher.template searchWithRecord<WHITE>(&record, alpha, beta, bench.eval,
                                                                                 Move::makePass(BLACK), 0, pending);
  EXPECT_EQ(value, used ? bound : v) << context;
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceRecordBody, StoredBoundsAreUsedWhenDeepEnough) {
  // The search has 8 plies left.
  struct Row {
    bool lower;
    int depth, stored;
    bool nullWindow, used;
  } const rows[] = {
      {true, 127, 10000, false, true},  {true, 126, 10000, false, true},       {true, 125, 10000, false, false},
      {true, 8, 10000, true, true},     {true, 8, 10000, false, false},        {true, 7, 10000, true, false},
      {true, -128, 10000, true, false}, {true, 127, -249999999, false, false}, {false, 127, -10000, false, true},
      {false, 8, -10000, true, true},   {false, 125, -10000, false, false},    {false, 127, 100, false, false},
  };
  for (const Row& row : rows) {
    for (bool turned : {false, true}) {
      runBound<ProgressEval>(row.lower, row.depth, row.stored, row.nullWindow, row.used, turned);
      runBound<OpenMidEndingEval>(row.lower, row.depth, row.stored, row.nullWindow, row.used, turned);
    }
  }
}

// A proven mate stored at depth 127 ends the node before the evaluation is brought up to date.
TEST_F(QuiescenceRecordBody, ProvenMateNeedsNoEvaluation) {
  const NumEffectState before = after("1k7/9/9/9/9/9/9/9/R3K4 w - 1", {}, false);
  const NumEffectState position = after("1k7/9/9/9/9/9/9/9/R3K4 w - 1", {"8a8b"}, false);
  SearchBench<ProgressEval> bench(position);
  ProgressEval stale(before);
  const ProgressEval copy = stale;
  SimpleHashRecord record;
  record.qrecord.lower_bound = CHECKMATE_VALUE_BLACK;
  record.qrecord.lower_depth = 127;
  bench.state.recordStack.back() = &record;
  int pending = 1;
  const Move last = record::usi::strToMove("8a8b", test::stateFromSfen("1k7/9/9/9/9/9/9/9/R3K4 w - 1"));
  EXPECT_EQ(bench.searcher.searchWithRecord<BLACK>(&record, 0, 100, stale, last, 0, pending), CHECKMATE_VALUE_BLACK);
  EXPECT_EQ(pending, 1);
  EXPECT_TRUE(stale == copy);
}

// The static value with threats is stored with its depth and kind, and a null-window visit at
// that depth reuses it; a found mate threat is stored for every depth.
TEST_F(QuiescenceRecordBody, StaticValueIsStoredForLaterVisits) {
  const NumEffectState position = after("8k/9/9/4p4/4S4/9/9/9/K8 b - 1", {}, false);
  SearchBench<ProgressEval> bench(position);
  SimpleHashRecord record;
  bench.state.recordStack.back() = &record;
  const int v = QuiescenceEval<ProgressEval>::value(bench.eval);
  int pending = 0;
  bench.searcher.searchWithRecord<BLACK>(&record, v - 100000, v + 100000, bench.eval, Move::makePass(WHITE), 0,
                                         pending);
  const QuiescenceRecord& q = record.qrecord;
  EXPECT_EQ(q.static_value_depth, 8);
  EXPECT_EQ(q.static_value_type, 2);
  EXPECT_EQ(q.static_value, v - 22528) << "the silver's capture counted in full at the start";
  EXPECT_EQ(q.threat1.value, v - 22528);
  EXPECT_EQ(q.threatmate_read, 2) << "the fixed-depth threat test ran once";
  EXPECT_EQ(q.upper_depth, 8);
}

// A record's moves: filled slots first, no move twice.
void expectMovesInOrder(const QuiescenceRecord& q, const std::string& context) {
  bool empty = false;
  for (int i = 0; i < QuiescenceRecord::BEST_MOVE_SLOTS; ++i) {
    const bool filled = !q.best_moves[i].to().isPieceStand();
    EXPECT_FALSE(filled && empty) << context << ": slot " << i << " after an empty one";
    empty = empty || !filled;
    for (int j = 0; filled && j < i; ++j) EXPECT_NE(q.best_moves[i], q.best_moves[j]) << context;
  }
}

// The records of the root and of every position one legal move away.
void expectRecordInvariants(const SimpleHashTable& table, const NumEffectState& root, const std::string& context) {
  const hash::HashKey key = hash::HashKey::fromState(root);
  if (const SimpleHashRecord* record = table.find(key)) expectMovesInOrder(record->qrecord, context + " root");
  for (const Move m : test::bruteForceLegalMoves(root))
    if (const SimpleHashRecord* record = table.find(key.newHashWithMove(m)))
      expectMovesInOrder(record->qrecord, context + " " + record::usi::moveToStr(m));
}

// Soak: random game positions, both evaluations, wide and null windows, depth limits 2, 4 and 8,
// tables from none up to a few records: the state holds after every normal return, TableFull
// comes out at most once per table, and a search from the rebuilt root then runs normally.
template <class Eval>
int runSoak(std::mt19937& rng, int rounds) {
  int searches = 0;
  for (int round = 0; round < rounds; ++round) {
    const SimpleState position = test::randomGamePosition(rng, 20 + round % 70);
    const NumEffectState state(position);
    const Player p = state.turn();
    if (test::isKingAttacked(position, alt(p))) continue;
    for (std::uint32_t capacity : {0u, 3u, 40u, 5000u}) {
      SearchBench<Eval> bench(state, 0, capacity);
      const StateSnapshot snapshot(bench.state);
      int thrown = 0;
      for (int depth : {2, 4, 8}) {
        for (bool null : {false, true}) {
          Eval eval(state);
          const int v = QuiescenceEval<Eval>::value(eval);
          const int full = p == BLACK ? -quiescence_values::WINDOW_BOUND : quiescence_values::WINDOW_BOUND;
          try {
            bench.searcher.search(p, null ? v : full, null ? v : -full, eval, Move::makePass(alt(p)), depth);
          } catch (const container::TableFull&) {
            ++thrown;
            bench.state.restoreRootState();
            continue;
          }
          ++searches;
          snapshot.expectUnchanged(bench.state, "round " + std::to_string(round));
          expectRecordInvariants(bench.table, state, "round " + std::to_string(round));
        }
      }
      EXPECT_LE(thrown, 1) << round << " capacity " << capacity;
    }
  }
  return searches;
}

TEST_F(QuiescenceRecordBody, SoakOverRandomPositionsAndTables) {
  std::mt19937 rng(70);
  const int searches = runSoak<ProgressEval>(rng, 10) + runSoak<OpenMidEndingEval>(rng, 10);
  EXPECT_GT(searches, 200);
}

// One small table for several roots: the third root's record does not fit, TableFull comes out
// once (with moves made and stacks pushed), the root is rebuilt, and every later search runs
// without records and leaves the state as it found it.
template <class Eval>
void runTableFull() {
  std::mt19937 rng(71);
  SimpleHashTable table(2);
  int thrown = 0;
  for (int round = 0; round < 6; ++round) {
    const SimpleState position = test::randomGamePosition(rng, 30 + 7 * round);
    const NumEffectState state(position);
    const Player p = state.turn();
    if (test::isKingAttacked(position, alt(p))) continue;
    SearchState2Core searchState(state, nullptr);
    QuiescenceSearch<Eval> searcher(searchState, table);
    const StateSnapshot snapshot(searchState);
    Eval eval(state);
    try {
      searcher.search(p, eval, Move::makePass(alt(p)), 8);
    } catch (const container::TableFull&) {
      ++thrown;
      // The root's own rebuild (its path key counts the moves the search had made) and a new
      // searcher on it, as the alpha-beta tree makes one per hand-off.
      searchState.restoreRootState();
      EXPECT_TRUE(searchState.state == state);
      EXPECT_TRUE(searchState.path.empty());
      const StateSnapshot rebuilt(searchState);
      QuiescenceSearch<Eval> next(searchState, table);
      Eval again(state);
      next.search(p, again, Move::makePass(alt(p)), 8);
      rebuilt.expectUnchanged(searchState, "after the rebuild");
      continue;
    }
    snapshot.expectUnchanged(searchState, "round " + std::to_string(round));
  }
  EXPECT_EQ(thrown, 1);
}

TEST_F(QuiescenceRecordBody, TableFullOnceThenARebuiltRoot) {
  runTableFull<ProgressEval>();
  runTableFull<OpenMidEndingEval>();
}

}  // namespace
}  // namespace zuk::search

namespace zuk::search {
namespace {

// Below the horizon a stored threat decides: against P the value made worse by the threat
// shift, by P the value made better.
template <class Eval>
void runStoredThreat(ThreatmateState own, ThreatmateState opponent, int shift, bool turned) {
  const NumEffectState position = after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, turned);
  SearchBench<Eval> bench(position, 8);
  const Player p = position.turn();
  const int sign = p == BLACK ? 1 : -1;
  SimpleHashRecord record;
  record.qrecord.threatmate.setStatus(p, own);
  record.qrecord.threatmate.setStatus(alt(p), opponent);
  bench.state.recordStack.back() = &record;
  const int v = QuiescenceEval<Eval>::value(bench.eval);
  int pending = 0;
  const int value = p == BLACK ? bench.searcher.template searchWithRecord<BLACK>(
                                     &record, v - 1000, v + 1000, bench.eval, Move::makePass(WHITE), 0, pending)
                               : bench.searcher.template searchWithRecord<WHITE>(
                                     &record, v + 1000, v - 1000, bench.eval, Move::makePass(BLACK), 0, pending);
  EXPECT_EQ(value, v + sign * shift) << own << " " << opponent << (turned ? " (WHITE)" : "");
}

TEST_F(QuiescenceRecordBody, StoredThreatsBelowTheHorizon) {
  for (bool turned : {false, true}) {
    runStoredThreat<ProgressEval>(MAYBE_THREATMATE, NO_THREATMATE, -125000000, turned);
    runStoredThreat<OpenMidEndingEval>(THREATMATE, NO_THREATMATE, -125000000, turned);
    runStoredThreat<ProgressEval>(NO_THREATMATE, MAY_HAVE_CHECKMATE, 125000000, turned);
    runStoredThreat<OpenMidEndingEval>(NO_THREATMATE, MAY_HAVE_CHECKMATE, 125000000, turned);
  }
}

// A mate threat (WHITE drops a gold in front of the king) is stored for every depth, and a later
// null-window visit stands on it without looking again. An earlier visit's budget of 20 keeps
// the fixed-depth threat test from running again.
TEST_F(QuiescenceRecordBody, FoundThreatIsStoredAndReused) {
  const NumEffectState position = after("4k4/9/9/9/9/9/4g4/9/4K4 b g 1", {}, false);
  SearchBench<ProgressEval> bench(position);
  SimpleHashRecord record;
  bench.state.recordStack.back() = &record;
  const int v = QuiescenceEval<ProgressEval>::value(bench.eval);
  int pending = 0;
  bench.searcher.searchWithRecord<BLACK>(&record, v - 1000, v + 1000, bench.eval, Move::makePass(WHITE), 0, pending);
  const QuiescenceRecord& q = record.qrecord;
  EXPECT_EQ(q.threatmate.statusOf(BLACK), THREATMATE);
  EXPECT_EQ(record::usi::moveToStr(q.threatmate.threatmateMove(BLACK)), "G*5h");
  EXPECT_EQ(q.static_value, v - 125000000);
  EXPECT_EQ(q.static_value_type, 2);
  EXPECT_EQ(q.static_value_depth, 127);

  SearchBench<ProgressEval> later(position, 2);
  SimpleHashRecord again = record;
  later.state.recordStack.back() = &again;
  const int nodes = later.searcher.nodeCount();
  const int value =
      later.searcher.searchWithRecord<BLACK>(&again, v - 5000, v - 5000, later.eval, Move::makePass(WHITE), 0, pending);
  EXPECT_GE(value, v - 125000000);
  EXPECT_EQ(later.searcher.nodeCount(), nodes) << "no take-back value asked for";

  SearchBench<ProgressEval> budget(after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, false));
  SimpleHashRecord spent;
  spent.qrecord.threatmate_read = 20;
  budget.state.recordStack.back() = &spent;
  const int quiet = QuiescenceEval<ProgressEval>::value(budget.eval);
  budget.searcher.searchWithRecord<BLACK>(&spent, quiet - 1000, quiet + 1000, budget.eval, Move::makePass(WHITE), 0,
                                          pending);
  EXPECT_EQ(spent.qrecord.threatmate_read, 20) << "no fixed-depth threat test";
}

// A pass that raises alpha writes the bound but no move.
TEST_F(QuiescenceRecordBody, PassRaisingAlphaWritesNoMove) {
  SearchBench<ProgressEval> bench(after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, false));
  SimpleHashRecord record;
  move_generation::MoveVector moves;
  moves.push_back(Move::makePass(BLACK));
  int best = -CHECKMATE_VALUE_BLACK;
  int alpha = -quiescence_values::WINDOW_BOUND;
  const StateSnapshot snapshot(bench.state);
  bench.searcher.examineMovesWithRecord<BLACK>(&record, best, moves, alpha, -alpha, bench.eval, 0);
  EXPECT_EQ(record.qrecord.lower_bound, best);
  EXPECT_EQ(record.qrecord.lower_depth, 8);
  EXPECT_EQ(record.qrecord.best_moves[0], MOVE_INVALID);
  snapshot.expectUnchanged(bench.state, "pass");
}

// Wins end the examiner: a mate by a piece next to the king is stored as proven, with its move
// first; a win read from a repetition only at the node's depth.
TEST_F(QuiescenceRecordBody, WinsStoredByTheirKind) {
  {
    const char* sfen = "4k4/9/4P4/9/9/9/9/9/4K4 b G 1";
    SearchBench<ProgressEval> bench(after(sfen, {}, false));
    SimpleHashRecord record;
    const Move drop = record::usi::strToMove("G*5b", test::stateFromSfen(sfen));
    move_generation::MoveVector moves;
    moves.push_back(drop);
    int best = -CHECKMATE_VALUE_BLACK;
    int alpha = -quiescence_values::WINDOW_BOUND;
    EXPECT_TRUE(bench.searcher.examineMovesWithRecord<BLACK>(&record, best, moves, alpha, -alpha, bench.eval, 0));
    EXPECT_EQ(best, CHECKMATE_VALUE_BLACK);
    EXPECT_EQ(record.qrecord.lower_depth, 127);
    EXPECT_EQ(record.qrecord.best_moves[0], drop);
  }
  {
    // The rook's perpetual check: WHITE's king move back repeats the position, a win for WHITE.
    const char* sfen = "8k/R8/9/9/9/9/9/9/4K4 b - 1";
    SearchBench<ProgressEval> bench(after(sfen, {}, false));
    NumEffectState original(test::stateFromSfen(sfen));
    for (const char* text : {"9b9a", "1a1b", "9a9b"}) {
      const Move m = record::usi::strToMove(text, original);
      original.makeMove(m);
      bench.state.pushPath(m);
      bench.state.state.makeMove(m);
      bench.state.repetitionCounter.push(bench.state.state);
    }
    ProgressEval eval(bench.state.state);
    SimpleHashRecord record;
    move_generation::MoveVector moves;
    moves.push_back(record::usi::strToMove("1b1a", original));
    int best = CHECKMATE_VALUE_BLACK;
    int alpha = quiescence_values::WINDOW_BOUND;
    EXPECT_TRUE(bench.searcher.examineMovesWithRecord<WHITE>(&record, best, moves, alpha, -alpha, eval, 0));
    EXPECT_EQ(best, -WIN_VALUE_BLACK);
    EXPECT_EQ(record.qrecord.lower_depth, bench.searcher.remainingDepth()) << "not proven for other paths";
  }
}

}  // namespace
}  // namespace zuk::search

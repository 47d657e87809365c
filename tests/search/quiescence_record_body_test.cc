#include "search/quiescence_search_fixture.h"

#include "core/table_full.h"
#include "search/quiescence_values.h"
#include "search/simple_hash_record.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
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

// The check the searches make after each write of the moves (debug builds): filled slots first,
// no move twice.
TEST(QuiescenceRecordMoves, WellFormedMoves) {
  const Move a(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move b(Position(2, 7), Position(2, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move c(Position(3, 7), Position(3, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move d(Position(4, 7), Position(4, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  const Move none = MOVE_INVALID;
  struct Case {
    Move moves[4];
    bool wellFormed;
  } const cases[] = {
      {{none, none, none, none}, true},
      {{a, b, c, d}, true},
      {{a, b, none, none}, true},
      {{none, a, none, none}, false},
      {{a, none, b, none}, false},
      {{a, b, a, none}, false},
      {{a, b, c, c}, false},
  };
  for (const Case& c0 : cases) {
    QuiescenceRecord record;
    std::copy(std::begin(c0.moves), std::end(c0.moves), record.best_moves);
    EXPECT_EQ(record.bestMovesWellFormed(), c0.wellFormed) << &c0 - cases;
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

// A proven upper bound against a wide window (the window around the stand value v, where
// BLACK's rook may take a loose gold): below alpha it is the node's value; between alpha and
// v it lowers beta so far that the stand pat cuts before the gold is taken; equal to beta, or
// absent, it changes nothing and the gold is taken.
template <class Eval>
void runUpperBoundAgainstTheWindow(std::optional<int> storedOffset, bool goldTaken, bool returned, bool turned) {
  const std::string context = (storedOffset ? std::to_string(*storedOffset) : std::string("none")) +
                              (turned ? " (WHITE)" : "");
  const NumEffectState position = after("4k4/9/9/9/4g4/9/4R4/9/4K4 b - 1", {}, turned);
  SearchBench<Eval> bench(position);
  bench.searcher.setDepthLimit(2);
  const Player p = position.turn();
  const int sign = p == BLACK ? 1 : -1;
  const int v = QuiescenceEval<Eval>::value(bench.eval);
  const int alpha = v - sign * 100;
  const int beta = v + sign * 100000;
  SimpleHashRecord record;
  if (storedOffset) {
    record.qrecord.upper_bound = v + sign * *storedOffset;
    record.qrecord.upper_depth = 127;
  }
  bench.state.recordStack.back() = &record;
  const StateSnapshot snapshot(bench.state);
  int pending = 0;
  const int value =
      p == BLACK
          ? bench.searcher.template searchWithRecord<BLACK>(&record, alpha, beta, bench.eval, Move::makePass(WHITE), 0,
                                                            pending)
          : bench.searcher.template searchWithRecord<WHITE>(&record, alpha, beta, bench.eval, Move::makePass(BLACK), 0,
                                                            pending);
  snapshot.expectUnchanged(bench.state, context);
  if (returned)
    EXPECT_EQ(value, record.qrecord.upper_bound) << context;
  else if (goldTaken)
    EXPECT_GT(sign * (value - v), 1000) << context;
  else
    EXPECT_EQ(value, v) << context << ": the stand pat";
}

TEST_F(QuiescenceRecordBody, UpperBoundAgainstTheWindow) {
  struct Row {
    std::optional<int> storedOffset;  // from v, in the mover's favour
    bool goldTaken, returned;
  } const rows[] = {
      {std::nullopt, true, false},
      {-200, false, true},
      {-50, false, false},
      {100000, true, false},
  };
  for (const Row& row : rows) {
    for (bool turned : {false, true}) {
      runUpperBoundAgainstTheWindow<ProgressEval>(row.storedOffset, row.goldTaken, row.returned, turned);
      runUpperBoundAgainstTheWindow<OpenMidEndingEval>(row.storedOffset, row.goldTaken, row.returned, turned);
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
int runSoak(std::mt19937& rng, int rounds, int& fulls) {
  int searches = 0;
  for (int round = 0; round < rounds; ++round) {
    const SimpleState position = test::randomGamePosition(rng, 20 + round % 70);
    const NumEffectState state(position);
    const Player p = state.turn();
    if (test::isKingAttacked(position, alt(p))) continue;
    for (std::uint32_t capacity : {0u, 3u, 40u, 5000u}) {
      SearchBench<Eval> bench(state, 0, capacity);
      // Records at every node, so that the small tables fill.
      bench.table.setMinimumRecordLimit(-16);
      std::optional<StateSnapshot> snapshot(std::in_place, bench.state);
      int thrown = 0;
      for (int depth : {2, 4, 8}) {
        for (bool null : {false, true}) {
          // A searcher per search: it reads the root's depth from the state, which a rebuilt
          // root changes.
          QuiescenceSearch<Eval> searcher(bench.state, bench.table);
          Eval eval(state);
          const int v = QuiescenceEval<Eval>::value(eval);
          const int full = p == BLACK ? -quiescence_values::WINDOW_BOUND : quiescence_values::WINDOW_BOUND;
          try {
            searcher.search(p, null ? v : full, null ? v : -full, eval, Move::makePass(alt(p)), depth);
          } catch (const container::TableFull&) {
            ++thrown;
            ++fulls;
            bench.state.restoreRootState();
            EXPECT_TRUE(bench.state.state == state && bench.state.path.empty()) << round;
            snapshot.emplace(bench.state);
            continue;
          }
          ++searches;
          snapshot->expectUnchanged(bench.state, "round " + std::to_string(round));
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
  int fulls = 0;
  const int searches = runSoak<ProgressEval>(rng, 10, fulls) + runSoak<OpenMidEndingEval>(rng, 10, fulls);
  EXPECT_GT(searches, 200);
  EXPECT_GT(fulls, 0) << "the small tables never filled";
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

// The mate-threat budget a wide visit spends on the threat against the side to move, kept in
// the record: 50 when a threat is suspected, 20 after a dragon took a gold or silver next to
// the king, else none and the fixed-depth test once (mark 2). A later visit is granted only
// what the budget adds to what was spent; a null window searches no threat.
TEST_F(QuiescenceRecordBody, ThreatBudgetsAndGrants) {
  const char* kings = "4k4/9/9/9/9/9/9/9/4K4 b - 1";
  const char* raided = "4k4/9/9/9/9/9/9/9/2+rSK4 b - 1";
  const Move raid(Position(7, 3), Position(7, 9), PROOK, GOLD, false, WHITE);
  struct Row {
    const char* name;
    const char* sfen;
    bool raidLast;
    ThreatmateState own;
    int spent;
    bool nullWindow;
    int expected;
  } const rows[] = {
      {"quiet, first visit", kings, false, NO_THREATMATE, 0, false, 2},
      {"quiet, null window", kings, false, NO_THREATMATE, 0, true, 0},
      {"suspected threat", kings, false, MAYBE_THREATMATE, 0, false, 50},
      {"suspected threat, 30 spent", kings, false, MAYBE_THREATMATE, 30, false, 50},
      {"suspected threat, 60 spent", kings, false, MAYBE_THREATMATE, 60, false, 60},
      {"dragon raid", raided, true, NO_THREATMATE, 0, false, 20},
      {"dragon raid, 20 spent", raided, true, NO_THREATMATE, 20, false, 20},
  };
  for (const Row& row : rows) {
    for (bool turned : {false, true}) {
      SearchBench<ProgressEval> bench(after(row.sfen, {}, turned));
      const Player p = turned ? WHITE : BLACK;
      const int sign = turned ? -1 : 1;
      SimpleHashRecord record;
      record.qrecord.threatmate.setStatus(p, row.own);
      record.qrecord.threatmate_read = row.spent;
      bench.state.recordStack.back() = &record;
      const int v = QuiescenceEval<ProgressEval>::value(bench.eval);
      const int alpha = row.nullWindow ? v : v - sign * 1000;
      const int beta = row.nullWindow ? v : v + sign * 1000;
      const Move last = row.raidLast ? (turned ? test::flipped(raid) : raid) : Move::makePass(alt(p));
      int pending = 0;
      if (turned)
        bench.searcher.searchWithRecord<WHITE>(&record, alpha, beta, bench.eval, last, 0, pending);
      else
        bench.searcher.searchWithRecord<BLACK>(&record, alpha, beta, bench.eval, last, 0, pending);
      EXPECT_EQ(record.qrecord.threatmate_read, row.expected) << row.name << (turned ? " (WHITE)" : "");
    }
  }
}

// A pass that raises alpha writes the bound but no move, when the node's remaining depth (8)
// reaches the stored depth; a deeper bound is left alone, while best and alpha still rise.
TEST_F(QuiescenceRecordBody, PassRaisingAlphaWritesNoMove) {
  for (int stored : {static_cast<int>(QuiescenceRecord::NO_DEPTH), 8, 9}) {
    for (bool turned : {false, true}) {
      const std::string context = std::to_string(stored) + (turned ? " (WHITE)" : "");
      SearchBench<ProgressEval> bench(after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, turned));
      const Player p = turned ? WHITE : BLACK;
      const int sign = turned ? -1 : 1;
      SimpleHashRecord record;
      record.qrecord.lower_bound = 1234;
      record.qrecord.lower_depth = static_cast<std::int8_t>(stored);
      move_generation::MoveVector moves;
      moves.push_back(Move::makePass(p));
      int best = -sign * CHECKMATE_VALUE_BLACK;
      int alpha = -sign * quiescence_values::WINDOW_BOUND;
      const StateSnapshot snapshot(bench.state);
      if (turned)
        bench.searcher.examineMovesWithRecord<WHITE>(&record, best, moves, alpha, -alpha, bench.eval, 0);
      else
        bench.searcher.examineMovesWithRecord<BLACK>(&record, best, moves, alpha, -alpha, bench.eval, 0);
      EXPECT_LT(sign * best, quiescence_values::WINDOW_BOUND) << context << ": the pass's value";
      EXPECT_GT(sign * best, -quiescence_values::WINDOW_BOUND) << context;
      EXPECT_EQ(alpha, best + sign) << context;
      if (stored <= 8) {
        EXPECT_EQ(record.qrecord.lower_bound, best) << context;
        EXPECT_EQ(record.qrecord.lower_depth, 8) << context;
      } else {
        EXPECT_EQ(record.qrecord.lower_bound, 1234) << context;
        EXPECT_EQ(record.qrecord.lower_depth, 9) << context;
      }
      EXPECT_EQ(record.qrecord.best_moves[0], MOVE_INVALID) << context;
      snapshot.expectUnchanged(bench.state, "pass " + context);
    }
  }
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

#include "search/quiescence_search_fixture.h"

#include "core/library_config.h"
#include "search/eval_noise_table.h"
#include "search/killer_tables.h"
#include "search/quiescence_values.h"
#include "search/simple_hash_record.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using namespace quiescence_search_fixture;
using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;

class QuiescenceNode : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations(test::classicPieceWeights(), 256); }
};

template <class Eval>
int fullAlpha(Player p) {
  return p == BLACK ? -quiescence_values::WINDOW_BOUND : quiescence_values::WINDOW_BOUND;
}

// Entries
//
// With the kings alone nothing is threatened and no move is worth trying, so a node's value is
// the evaluation v: the windows are set around it.

template <class Eval>
void runMargin(bool turned) {
  const std::string context = turned ? "WHITE" : "BLACK";
  const NumEffectState position = after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, turned);
  const Player p = position.turn();
  const int sign = p == BLACK ? 1 : -1;
  const Move pass = Move::makePass(alt(p));
  const int margin = QuiescenceEval<Eval>::captureValue(newPtypeO(alt(p), PAWN)) / 2;
  struct Row {
    int alpha, beta;  // BLACK's view, relative to v
    int expected;     // relative to v
    int depthLimit, nodes;
  };
  const int m = sign * margin;  // positive
  const Row rows[] = {
      {-3 * m, -m - 50, -m, 4, 1},  // above the widened window: less the margin
      {-3 * m, -m / 2, 0, 8, 2},    // inside it: searched again at depth 8
      {m + 50, 3 * m, m, 4, 1},     // below it: plus the margin
      {-m / 2, -m / 2, 0, 8, 1},    // a null window: once, at depth 8
  };
  for (const Row& row : rows) {
    SearchBench<Eval> bench(position);
    const StateSnapshot snapshot(bench.state);
    const int v = QuiescenceEval<Eval>::value(bench.eval);
    const int value = bench.searcher.searchWithMargin(p, v + sign * row.alpha, v + sign * row.beta, bench.eval, pass);
    EXPECT_EQ(value, v + sign * row.expected) << context << " " << row.alpha << " " << row.beta;
    EXPECT_EQ(bench.searcher.depthLimit(), row.depthLimit) << context << " " << row.alpha;
    EXPECT_EQ(bench.searcher.nodeCount(), row.nodes) << context << " " << row.alpha;
    snapshot.expectUnchanged(bench.state, context);
  }
}

TEST_F(QuiescenceNode, SearchWithMargin) {
  EXPECT_EQ(QuiescenceEval<ProgressEval>::captureValue(newPtypeO(WHITE, PAWN)) / 2, 2048);
  for (bool turned : {false, true}) {
    runMargin<ProgressEval>(turned);
    runMargin<OpenMidEndingEval>(turned);
  }
}

// A search on a clock polls it from within the quiescence search, every POLL_INTERVAL nodes, and
// what the poll throws ends the quiescence search there; without a poll nothing changes.
TEST_F(QuiescenceNode, ThePollIsCalledEveryFewNodesAndItsThrowEndsTheSearch) {
  // Pieces hanging on both sides: a quiescence search of many nodes.
  const NumEffectState position =
      after("startpos", {"7g7f", "3c3d", "2g2f", "4c4d", "2f2e", "2b3c", "8h3c+", "2a3c", "2e2d", "2c2d"}, false);
  const Move pass = Move::makePass(WHITE);
  struct Poll {
    int calls = 0;
    int throwAt = 0;
  };
  const auto poll = [](void* context) {
    Poll& p = *static_cast<Poll*>(context);
    if (++p.calls == p.throwAt) throw std::runtime_error("stop");
  };
  SearchBench<ProgressEval> plain(position);
  const int value = plain.searcher.template searchNode<BLACK>(fullAlpha<ProgressEval>(BLACK),
                                                             fullAlpha<ProgressEval>(WHITE), plain.eval, pass, 0, 0);
  ASSERT_GE(plain.searcher.nodeCount(), 2 * QuiescenceSearch<ProgressEval>::POLL_INTERVAL);

  Poll counted;
  SearchBench<ProgressEval> polled(position);
  polled.searcher.setStopPoll(poll, &counted);
  EXPECT_EQ(polled.searcher.template searchNode<BLACK>(fullAlpha<ProgressEval>(BLACK), fullAlpha<ProgressEval>(WHITE),
                                                       polled.eval, pass, 0, 0),
            value);
  EXPECT_EQ(polled.searcher.nodeCount(), plain.searcher.nodeCount());
  EXPECT_EQ(counted.calls, plain.searcher.nodeCount() / QuiescenceSearch<ProgressEval>::POLL_INTERVAL);

  Poll stopping;
  stopping.throwAt = 2;
  SearchBench<ProgressEval> stopped(position);
  stopped.searcher.setStopPoll(poll, &stopping);
  EXPECT_THROW(stopped.searcher.template searchNode<BLACK>(fullAlpha<ProgressEval>(BLACK),
                                                           fullAlpha<ProgressEval>(WHITE), stopped.eval, pass, 0, 0),
               std::runtime_error);
  EXPECT_EQ(stopped.searcher.nodeCount(), 2 * QuiescenceSearch<ProgressEval>::POLL_INTERVAL);
}

TEST_F(QuiescenceNode, SearchIterativelyDeepensByTwo) {
  const NumEffectState position = after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, false);
  SearchBench<ProgressEval> bench(position);
  const Move pass = Move::makePass(WHITE);
  EXPECT_EQ(bench.searcher.searchIteratively(BLACK, bench.eval, pass, 1), 0);
  EXPECT_EQ(bench.searcher.nodeCount(), 0);
  const int v = QuiescenceEval<ProgressEval>::value(bench.eval);
  EXPECT_EQ(bench.searcher.searchIteratively(BLACK, bench.eval, pass, 5), v);
  EXPECT_EQ(bench.searcher.depthLimit(), 4);
  EXPECT_EQ(bench.searcher.nodeCount(), 2);
  EXPECT_EQ(bench.searcher.searchIteratively(BLACK, bench.eval, pass, 7), v);
  EXPECT_EQ(bench.searcher.depthLimit(), 6);
  EXPECT_EQ(bench.searcher.nodeCount(), 5) << "the count goes on";
  bench.searcher.search(BLACK, bench.eval, pass, 300);
  EXPECT_EQ(bench.searcher.depthLimit(), QuiescenceSearch<ProgressEval>::MAX_DEPTH_LIMIT);
}

// The node entry

template <class Eval>
void runKingCapture(bool turned) {
  const std::string context = turned ? "WHITE" : "BLACK";
  // WHITE's king walked into the rook's file; the evaluation is not yet told of it.
  const char* sfen = "1k7/9/9/9/9/9/9/9/R3K4 w - 1";
  const NumEffectState before = after(sfen, {}, turned);
  const NumEffectState position = after(sfen, {"8a9a"}, turned);
  Move move = record::usi::strToMove("8a9a", test::stateFromSfen(sfen));
  if (turned) move = test::flipped(move);
  SearchBench<Eval> bench(position, 0, 1000);
  Eval stale(before);
  const Eval copy = stale;
  const StateSnapshot snapshot(bench.state);
  const Player p = position.turn();
  const int value = p == BLACK ? bench.searcher.template searchNode<BLACK>(-1000, 1000, stale, move, 0, 1)
                               : bench.searcher.template searchNode<WHITE>(1000, -1000, stale, move, 0, 1);
  EXPECT_EQ(value, p == BLACK ? WIN_VALUE_BLACK : -WIN_VALUE_BLACK) << context;
  EXPECT_EQ(bench.searcher.nodeCount(), 1) << context;
  EXPECT_EQ(bench.table.size(), 0u) << context << ": no record asked for";
  EXPECT_EQ(0, std::memcmp(&stale, &copy, sizeof(Eval))) << context << ": the evaluation was updated";
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceNode, CapturableKingAnswersAtOnce) {
  for (bool turned : {false, true}) {
    runKingCapture<ProgressEval>(turned);
    runKingCapture<OpenMidEndingEval>(turned);
  }
}

// The first record request asks at the remaining depth less 8: a depth-8 search makes the
// root's record, a depth-4 one (the alpha-beta hand-off) only finds existing ones.
TEST_F(QuiescenceNode, RootRecordOnlyAtDepthEight) {
  const NumEffectState position = after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, false);
  for (int depth : {4, 8}) {
    SearchBench<ProgressEval> bench(position);
    bench.searcher.search(BLACK, bench.eval, Move::makePass(WHITE), depth);
    EXPECT_EQ(bench.state.recordStack.back() != nullptr, depth == 8) << depth;
    EXPECT_EQ(bench.table.size(), depth == 8 ? 1u : 0u) << depth;
  }
}

// A node handed a parent: the parent's record goes below the node's slot, as if the node were
// the parent's child.
template <class Eval>
void giveParent(SearchBench<Eval>& bench, SimpleHashRecord* parent) {
  bench.state.recordStack.back() = parent;
  bench.state.recordStack.push_back(nullptr);
}

// The mate-threat states a node's record takes from its parent, by the parent's state and whether
// the side to move is in check. A node's own THREATMATE or MAYBE_THREATMATE stays, and for the
// side that just moved MAY_HAVE_CHECKMATE too.
template <class Eval>
void runInheritance(bool turned) {
  // By parent's state × 2 + (1 in check).
  const int inherited[10] = {0, 0, 4, 3, 4, 3, 2, 0, 0, 0};
  const char* quiet = "4k4/9/9/9/9/9/9/9/4K4 b - 1";
  const char* checked = "4k4/9/9/9/9/9/9/9/r3K4 b - 1";
  struct Row {
    int parentMover, parentLast;  // parent's states of the side to move and of the other side
    int ownMover, ownLast;        // the node's record's own states before the entry
    int keptMover, keptLast;      // -1: inherited from the parent
  };
  std::vector<Row> rows;
  for (int state = 0; state < 5; ++state) {
    rows.push_back({state, 0, 0, 0, -1, -1});
    rows.push_back({0, state, 0, 0, -1, -1});
  }
  // Own states that stay, and those that are overwritten.
  rows.push_back({1, 1, 1, 1, 1, 1});
  rows.push_back({1, 1, 2, 2, 2, 2});
  rows.push_back({1, 1, 4, 4, -1, 4});
  rows.push_back({1, 1, 3, 3, -1, -1});
  for (bool inCheck : {false, true}) {
    const NumEffectState position = after(inCheck ? checked : quiet, {}, turned);
    const Player p = position.turn();
    for (const Row& row : rows) {
      const std::string context = std::string(turned ? "WHITE" : "BLACK") + (inCheck ? " in check" : "") + " parent " +
                                  std::to_string(row.parentMover) + "," + std::to_string(row.parentLast) + " own " +
                                  std::to_string(row.ownMover) + "," + std::to_string(row.ownLast);
      SearchBench<Eval> bench(position);
      SimpleHashRecord parent;
      parent.qrecord.threatmate.setStatus(p, static_cast<ThreatmateState>(row.parentMover));
      parent.qrecord.threatmate.setStatus(alt(p), static_cast<ThreatmateState>(row.parentLast));
      giveParent(bench, &parent);
      // The node's record exists already, so the first request finds it.
      SimpleHashRecord* own = bench.table.allocate(bench.state.repetitionCounter.hashHistory().back(), 100);
      ASSERT_NE(own, nullptr);
      own->qrecord.threatmate.setStatus(p, static_cast<ThreatmateState>(row.ownMover));
      own->qrecord.threatmate.setStatus(alt(p), static_cast<ThreatmateState>(row.ownLast));
      bench.searcher.search(p, bench.eval, Move::makePass(alt(p)), 2);
      ASSERT_EQ(bench.state.recordStack.back(), own) << context;
      const int c = inCheck ? 1 : 0;
      const int mover = row.keptMover >= 0 ? row.keptMover : inherited[row.parentMover * 2 + c];
      const int last = row.keptLast >= 0 ? row.keptLast : inherited[row.parentLast * 2 + c];
      EXPECT_EQ(own->qrecord.threatmate.statusOf(p), mover) << context;
      EXPECT_EQ(own->qrecord.threatmate.statusOf(alt(p)), last) << context;
    }
  }
}

TEST_F(QuiescenceNode, ThreatStatesInheritedFromTheParent) {
  for (bool turned : {false, true}) {
    runInheritance<ProgressEval>(turned);
    runInheritance<OpenMidEndingEval>(turned);
  }
}

// A node without a record asks the table once at its depth less 8; a node whose parent shows a
// mate threat asks again at 400 (at 0 on a null window), and when that fails too, after a
// record-less search, a third time at 400 unless the value settles it. The table's minimum
// record limit of 1 refuses the null window's second request.
template <class Eval>
void runRecordRequests(bool turned) {
  const NumEffectState position = after("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, turned);
  const Player p = position.turn();
  const int sign = p == BLACK ? 1 : -1;
  enum Window { WIDE, NULL_AT_VALUE, NULL_BELOW_VALUE, NULL_ABOVE_VALUE, NULL_FAR_BELOW };
  struct Row {
    const char* name;
    int parentMover, parentLast;  // parent's states; -1: the parent slot is empty
    int minimumLimit, depth;
    std::uint32_t capacity;
    Window window;
    bool recorded;
  };
  const Row rows[] = {
      {"no threat, depth 8 against limit 1", 0, 0, 1, 8, 4, WIDE, false},
      {"no threat, depth 9 against limit 1", 0, 0, 1, 9, 4, WIDE, true},
      {"empty parent slot", -1, -1, 1, 2, 4, WIDE, false},
      {"threatened, second request at 400", 0, 1, 1, 2, 4, WIDE, true},
      {"threatened, table of no room", 0, 1, 1, 2, 0, WIDE, false},
      {"null window, second request at 0 granted", 0, 1, 0, 2, 4, NULL_AT_VALUE, true},
      {"null window, value on alpha", 0, 1, 1, 2, 4, NULL_AT_VALUE, false},
      {"value worse, the other side threatened", 0, 1, 1, 2, 4, NULL_ABOVE_VALUE, true},
      {"value worse, may be threatened", 0, 2, 1, 2, 4, NULL_ABOVE_VALUE, true},
      {"value worse, only the mover pressed", 4, 0, 1, 2, 4, NULL_ABOVE_VALUE, false},
      {"value better, no check after a threat", 0, 1, 1, 2, 4, NULL_BELOW_VALUE, false},
      {"value better, check after a threat", 3, 0, 1, 2, 4, NULL_FAR_BELOW, true},
  };
  for (const Row& row : rows) {
    const std::string context = std::string(row.name) + (turned ? " (turned)" : "");
    SearchBench<Eval> bench(position, 0, row.capacity);
    bench.table.setMinimumRecordLimit(row.minimumLimit);
    SimpleHashRecord parent;
    if (row.parentMover >= 0) {
      parent.qrecord.threatmate.setStatus(p, static_cast<ThreatmateState>(row.parentMover));
      parent.qrecord.threatmate.setStatus(alt(p), static_cast<ThreatmateState>(row.parentLast));
    }
    giveParent(bench, row.parentMover >= 0 ? &parent : nullptr);
    const StateSnapshot snapshot(bench.state);
    const int v = QuiescenceEval<Eval>::value(bench.eval);
    // The window in the mover's orientation; a check after a threat lowers the node's value by
    // far less than 200000000.
    int alpha = v, beta = v;
    switch (row.window) {
      case WIDE: alpha = v - sign * 1000, beta = v + sign * 1000; break;
      case NULL_AT_VALUE: break;
      case NULL_BELOW_VALUE: alpha = beta = v - sign * 10000; break;
      case NULL_ABOVE_VALUE: alpha = beta = v + sign * 10000; break;
      case NULL_FAR_BELOW: alpha = beta = v - sign * 200000000; break;
    }
    bench.searcher.search(p, alpha, beta, bench.eval, Move::makePass(alt(p)), row.depth);
    EXPECT_EQ(bench.state.recordStack.back() != nullptr, row.recorded) << context;
    EXPECT_EQ(bench.table.size(), row.recorded ? 1u : 0u) << context;
    snapshot.expectUnchanged(bench.state, context);
  }
}

TEST_F(QuiescenceNode, RecordRequestsOfAThreatenedNode) {
  for (bool turned : {false, true}) {
    runRecordRequests<ProgressEval>(turned);
    runRecordRequests<OpenMidEndingEval>(turned);
  }
}

// The body

struct BodyCase {
  const char* name;
  const char* sfen;  // the side to move moves; turned round for the other side
  int depth;
  int expected;  // BLACK's view; negated turned round
};

template <class Eval>
void runBody(const BodyCase& c, bool turned) {
  const std::string context = std::string(c.name) + (turned ? " (turned)" : "");
  const NumEffectState position = after(c.sfen, {}, turned);
  const Player p = position.turn();
  SearchBench<Eval> bench(position);
  const StateSnapshot snapshot(bench.state);
  const int value = bench.searcher.search(p, bench.eval, Move::makePass(alt(p)), c.depth);
  EXPECT_EQ(value, turned ? -c.expected : c.expected) << context;
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceNode, MatesAndMated) {
  const std::vector<BodyCase> cases = {
      {"mate in one, short search", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 4, CHECKMATE_VALUE_BLACK},
      {"mate in one, long search", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 8, CHECKMATE_VALUE_BLACK},
      {"in check without an evasion", "4k4/9/9/9/9/9/1g7/9/K7r b - 1", 8, -CHECKMATE_VALUE_BLACK},
  };
  for (const BodyCase& c : cases) {
    for (bool turned : {false, true}) {
      runBody<ProgressEval>(c, turned);
      runBody<OpenMidEndingEval>(c, turned);
    }
  }
}

// A hanging rook is taken; a capture that loses material by exchange is not made.
template <class Eval>
void runTactics(bool turned) {
  const std::string context = turned ? "WHITE" : "BLACK";
  using Ops = QuiescenceEval<Eval>;
  const int sign = turned ? -1 : 1;
  {
    const char* sfen = "4k4/9/9/1r7/9/9/9/1R7/4K4 b - 1";
    const NumEffectState position = after(sfen, {}, turned);
    SearchBench<Eval> bench(position);
    const StateSnapshot snapshot(bench.state);
    const int value = bench.searcher.search(position.turn(), bench.eval, Move::makePass(alt(position.turn())), 8);
    Eval taken(after(sfen, {"8h8d"}, turned));
    const int rook = sign * Ops::captureValue(newPtypeO(turned ? BLACK : WHITE, ROOK));
    EXPECT_GT(sign * value, sign * Ops::value(bench.eval) + rook / 2) << context << ": the rook is taken";
    EXPECT_GE(sign * value, sign * Ops::value(taken) - rook / 4) << context;
    snapshot.expectUnchanged(bench.state, context);
  }
  {
    // The rook could take a pawn that a gold defends: a loss of the exchange.
    const char* sfen = "4k4/3gp4/9/9/9/9/9/4R4/4K4 b - 1";
    const NumEffectState position = after(sfen, {}, turned);
    SearchBench<Eval> bench(position);
    const int value = bench.searcher.search(position.turn(), bench.eval, Move::makePass(alt(position.turn())), 8);
    Eval lost(after(sfen, {"5h5b+", "6b5b"}, turned));
    EXPECT_GT(sign * value, sign * Ops::value(lost)) << context << ": the rook stays";
  }
}

TEST_F(QuiescenceNode, HangingRookTakenLosingCaptureNot) {
  for (bool turned : {false, true}) {
    runTactics<ProgressEval>(turned);
    runTactics<OpenMidEndingEval>(turned);
  }
}

// The examiner

// One move handed to the examiner of the side to move p, on the window (alpha, beta) in p's
// orientation; best and alpha as the examiner leaves them. True on a cut.
template <class Eval>
bool examineOne(QuiescenceSearch<Eval>& searcher, Player p, Move m, int& best, int& alpha, int beta, Eval& eval,
                MoveFilter filter = MoveFilter::NONE) {
  move_generation::MoveVector moves;
  moves.push_back(m);
  return p == BLACK ? searcher.template examineMoves<BLACK>(best, moves, alpha, beta, eval, 0, filter)
                    : searcher.template examineMoves<WHITE>(best, moves, alpha, beta, eval, 0, filter);
}

// A pawn drop that mates is forbidden: the drop's win becomes a loss. A drop that the king may
// take keeps its win: there the king takes the pawn and the lance drop mates.
struct PawnDropRow {
  const char* name;
  const char* sfen;  // BLACK drops P*1b
  bool keepsWin;
};

template <class Eval>
void runPawnDropMate(const PawnDropRow& row, bool turned) {
  const std::string context = std::string(row.name) + (turned ? " (turned)" : "");
  const NumEffectState position = after(row.sfen, {}, turned);
  SearchBench<Eval> bench(position);
  const StateSnapshot snapshot(bench.state);
  Move drop = record::usi::strToMove("P*1b", test::stateFromSfen(row.sfen));
  if (turned) drop = test::flipped(drop);
  const int sign = turned ? -1 : 1;
  int best = -sign * CHECKMATE_VALUE_BLACK;
  int alpha = -sign * quiescence_values::WINDOW_BOUND;
  const bool cut = examineOne(bench.searcher, position.turn(), drop, best, alpha, -alpha, bench.eval);
  if (row.keepsWin) {
    EXPECT_TRUE(cut) << context;
    EXPECT_EQ(best, sign * CHECKMATE_VALUE_BLACK) << context << ": the drop keeps its win";
  } else {
    EXPECT_FALSE(cut) << context;
    EXPECT_EQ(best, -sign * CHECKMATE_VALUE_BLACK) << context << ": the drop's value is a loss, below the start";
    EXPECT_EQ(alpha, -sign * quiescence_values::WINDOW_BOUND) << context;
  }
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceNode, PawnDropMateLoses) {
  const PawnDropRow rows[] = {
      {"the gold holds the pawn", "7nk/7p1/8G/9/9/9/9/9/4K4 b P 1", false},
      {"the king takes the pawn, then mated", "7lk/7p1/9/8G/9/9/9/9/4K4 b LP 1", true},
  };
  for (const PawnDropRow& row : rows) {
    for (bool turned : {false, true}) {
      runPawnDropMate<ProgressEval>(row, turned);
      runPawnDropMate<OpenMidEndingEval>(row, turned);
    }
  }
}

// Back to a position of the path: a draw, or a loss for the side that checked with every move.
template <class Eval>
void runRepetition(const std::vector<std::string>& line, const std::string& back, int expected, bool turned) {
  const std::string context = back + (turned ? " (turned)" : "");
  const char* sfen = "8k/R8/9/9/9/9/9/9/4K4 b - 1";
  SearchBench<Eval> bench(after(sfen, {}, turned));
  NumEffectState original(test::stateFromSfen(sfen));
  for (const std::string& text : line) {
    const Move m = record::usi::strToMove(text, original);
    original.makeMove(m);
    const Move played = turned ? test::flipped(m) : m;
    bench.state.pushPath(played);
    bench.state.state.makeMove(played);
    bench.state.repetitionCounter.push(bench.state.state);
  }
  Eval eval(bench.state.state);
  const StateSnapshot snapshot(bench.state);
  Move m = record::usi::strToMove(back, original);
  if (turned) m = test::flipped(m);
  move_generation::MoveVector moves;
  moves.push_back(m);
  const Player p = bench.state.state.turn();
  int best = p == BLACK ? -CHECKMATE_VALUE_BLACK : CHECKMATE_VALUE_BLACK;
  int alpha = fullAlpha<Eval>(p);
  if (p == BLACK)
    bench.searcher.template examineMoves<BLACK>(best, moves, alpha, -alpha, eval, 0);
  else
    bench.searcher.template examineMoves<WHITE>(best, moves, alpha, -alpha, eval, 0);
  EXPECT_EQ(best, turned ? -expected : expected) << context;
  EXPECT_EQ(bench.searcher.nodeCount(), 0) << context << ": not searched";
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceNode, RepetitionsAreDecidedAtOnce) {
  for (bool turned : {false, true}) {
    // The rook checks on every move: BLACK loses the repetition.
    runRepetition<ProgressEval>({"9b9a", "1a1b", "9a9b"}, "1b1a", -WIN_VALUE_BLACK, turned);
    runRepetition<OpenMidEndingEval>({"9b9a", "1a1b", "9a9b"}, "1b1a", -WIN_VALUE_BLACK, turned);
    // Quiet moves: a draw.
    runRepetition<ProgressEval>({"5i4i", "1a2a", "4i5i"}, "2a1a", 0, turned);
    runRepetition<OpenMidEndingEval>({"5i4i", "1a2a", "4i5i"}, "2a1a", 0, turned);
  }
}

// How the examiner folds one value into best, alpha and beta. A quiet move back to a position of
// the path is worth the draw value 0 without a search, so the value folded is known exactly.
struct FoldRow {
  const char* name;
  int best, alpha, beta;  // BLACK's view; negated turned round
  int bestAfter, alphaAfter;
  bool cut;
};

void runFold(const FoldRow& row, bool turned) {
  const std::string context = std::string(row.name) + (turned ? " (turned)" : "");
  const char* sfen = "8k/R8/9/9/9/9/9/9/4K4 b - 1";
  SearchBench<ProgressEval> bench(after(sfen, {}, turned));
  NumEffectState original(test::stateFromSfen(sfen));
  Move last;
  for (const char* text : {"5i4i", "1a2a", "4i5i"}) {
    const Move m = record::usi::strToMove(text, original);
    original.makeMove(m);
    last = turned ? test::flipped(m) : m;
    bench.state.pushPath(last);
    bench.state.state.makeMove(last);
    bench.state.repetitionCounter.push(bench.state.state);
  }
  // The first two moves were played before the search: the node is at ply 1, too shallow for the
  // dominance test, which on a window not already lost would skip the return of the king.
  bench.state.rootPathLength = 2;
  ProgressEval eval(bench.state.state);
  Move back = record::usi::strToMove("2a1a", original);
  if (turned) back = test::flipped(back);
  // The mover is WHITE, BLACK turned round.
  const int sign = turned ? 1 : -1;
  int best = sign * row.best;
  int alpha = sign * row.alpha;
  const bool cut = examineOne(bench.searcher, bench.state.state.turn(), back, best, alpha, sign * row.beta, eval);
  EXPECT_EQ(cut, row.cut) << context;
  EXPECT_EQ(best, sign * row.bestAfter) << context;
  EXPECT_EQ(alpha, sign * row.alphaAfter) << context;
  // Killers are kept only at a cut: for the node's ply and after the move that led here.
  const KillerMoveTable& killers = bench.state.shared->killers;
  EXPECT_EQ(killers.move(bench.state.curDepth(), 0) == back, row.cut) << context;
  move_generation::MoveVector refutations;
  bench.state.appendBigramKillers(refutations);
  EXPECT_EQ(refutations.size() == 1 && refutations[0] == back, row.cut) << context;
}

TEST_F(QuiescenceNode, ExaminerFoldsTiesAgainstBestAlphaAndBeta) {
  // The rows are written for a mover who prefers larger values; negated for the other side.
  const FoldRow rows[] = {
      {"a tie with best changes nothing", 0, -5, 100, 0, -5, false},
      {"a tie with alpha raises best only", -100, 0, 100, 0, 0, false},
      {"better than alpha: alpha one beyond", -100, -5, 100, 0, 1, false},
      {"a tie with beta cuts", -100, -5, 0, 0, 1, true},
      {"beyond beta cuts, fail-soft", -100, -50, -10, 0, 1, true},
      {"worse than best", 10, -5, 100, 10, -5, false},
  };
  for (const FoldRow& row : rows) {
    runFold(row, false);
    runFold(row, true);
  }
}

// Once no depth is left, the checks near the king are cut down to captures and rook or bishop
// moves; with depth left every move is searched.
TEST_F(QuiescenceNode, HorizonFilterAtNoDepthLeft) {
  struct Row {
    const char* move;
    bool examinedAtHorizon;
  };
  const char* sfen = "4k4/9/8p/9/9/9/9/3G4R/4K4 b - 1";
  const Row rows[] = {{"6h6g", false}, {"1h1g", true}, {"1h1c", true}};
  for (bool turned : {false, true}) {
    for (const Row& row : rows) {
      for (int limit : {-1, 0, 1}) {
        const std::string context =
            std::string(row.move) + " limit " + std::to_string(limit) + (turned ? " (turned)" : "");
        SearchBench<ProgressEval> bench(after(sfen, {}, turned));
        bench.searcher.setDepthLimit(limit);
        Move m = record::usi::strToMove(row.move, test::stateFromSfen(sfen));
        if (turned) m = test::flipped(m);
        const int sign = turned ? -1 : 1;
        int best = -sign * CHECKMATE_VALUE_BLACK;
        int alpha = -sign * quiescence_values::WINDOW_BOUND;
        examineOne(bench.searcher, bench.state.state.turn(), m, best, alpha, -alpha, bench.eval, MoveFilter::HORIZON);
        const bool examined = limit > 0 || row.examinedAtHorizon;
        EXPECT_EQ(bench.searcher.nodeCount() > 0, examined) << context;
        EXPECT_EQ(best != -sign * CHECKMATE_VALUE_BLACK, examined) << context;
      }
    }
  }
}

// The sources of composed moves do not test pins: a gold pinned against its king may be handed
// over to take a bishop. The reply takes the king, so the move is never best nor stored.
template <class Eval>
void runPinnedCapturer(bool turned) {
  const std::string context = turned ? "WHITE" : "BLACK";
  const char* sfen = "k8/4r4/9/9/9/9/5b3/4G4/4K4 b - 1";
  const NumEffectState position = after(sfen, {}, turned);
  const Player p = position.turn();
  const int sign = turned ? -1 : 1;
  Move capture = record::usi::strToMove("5h4g", test::stateFromSfen(sfen));
  if (turned) capture = test::flipped(capture);
  {
    SearchBench<Eval> bench(position);
    int best = -sign * CHECKMATE_VALUE_BLACK;
    int alpha = -sign * quiescence_values::WINDOW_BOUND;
    const bool cut = examineOne(bench.searcher, p, capture, best, alpha, -alpha, bench.eval);
    EXPECT_FALSE(cut) << context;
    EXPECT_EQ(best, -sign * CHECKMATE_VALUE_BLACK) << context << ": the king-capture reply is below any best";
    EXPECT_EQ(alpha, -sign * quiescence_values::WINDOW_BOUND) << context;
  }
  SearchBench<Eval> bench(position);
  const StateSnapshot snapshot(bench.state);
  const int value = bench.searcher.search(p, bench.eval, Move::makePass(alt(p)), 8);
  const int bishop = sign * QuiescenceEval<Eval>::captureValue(newPtypeO(alt(p), BISHOP));
  EXPECT_LT(sign * value, sign * QuiescenceEval<Eval>::value(bench.eval) + bishop / 2) << context;
  const SimpleHashRecord* root = bench.state.recordStack.back();
  ASSERT_NE(root, nullptr) << context;
  for (const Move m : root->qrecord.best_moves) EXPECT_NE(m, capture) << context;
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceNode, PinnedCapturerIsNeverBest) {
  for (bool turned : {false, true}) {
    runPinnedCapturer<ProgressEval>(turned);
    runPinnedCapturer<OpenMidEndingEval>(turned);
  }
}

// The noise table is read only when the noise is switched on: with 0 a filled table changes no
// value and no node count; switched on, it changes the values.
TEST_F(QuiescenceNode, NoNoiseChangesNothing) {
  std::mt19937 rng(70);
  std::vector<NumEffectState> positions;
  while (positions.size() < 8) {
    const SimpleState position = test::randomGamePosition(rng, 30 + 5 * static_cast<int>(positions.size()));
    if (!test::isKingAttacked(position, alt(position.turn()))) positions.emplace_back(position);
  }
  auto run = [&] {
    std::vector<std::pair<int, int>> results;
    for (const NumEffectState& position : positions) {
      SearchBench<ProgressEval> bench(position, 0, 20000);
      const Player p = position.turn();
      const int value = bench.searcher.search(p, bench.eval, Move::makePass(alt(p)), 6);
      results.emplace_back(value, bench.searcher.nodeCount());
    }
    return results;
  };
  evalNoiseTable.fill(0);
  const auto quiet = run();
  seedEvalNoiseGeneratorForTesting(7);
  fillEvalNoiseTable(20000.0);
  EXPECT_EQ(run(), quiet) << "noise 0 with a filled table";
  LibraryConfig::setEvaluationNoisePercent(10);
  const auto noisy = run();
  LibraryConfig::resetForTesting();
  evalNoiseTable.fill(0);
  EXPECT_NE(noisy, quiet) << "the noise is read when switched on";
}

// Soak: random positions searched at several depths and windows leave the state as they found it.
template <class Eval>
void runRandomSearches(std::mt19937& rng, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    const SimpleState position = test::randomGamePosition(rng, 20 + round % 60);
    const NumEffectState state(position);
    const Player p = state.turn();
    if (test::isKingAttacked(position, alt(p))) continue;
    for (int depth : {2, 4, 8}) {
      for (bool null : {false, true}) {
        SearchBench<Eval> bench(state, 0, 20000);
        const StateSnapshot snapshot(bench.state);
        const int v = QuiescenceEval<Eval>::value(bench.eval);
        const int alpha = null ? v : fullAlpha<Eval>(p);
        const int beta = null ? v : -fullAlpha<Eval>(p);
        const int value = bench.searcher.search(p, alpha, beta, bench.eval, Move::makePass(alt(p)), depth);
        EXPECT_LE(std::abs(value), WIN_VALUE_BLACK) << round;
        snapshot.expectUnchanged(bench.state, "round " + std::to_string(round));
      }
    }
  }
}

TEST_F(QuiescenceNode, RandomPositionsKeepTheState) {
  std::mt19937 rng(69);
  runRandomSearches<ProgressEval>(rng, 12);
  runRandomSearches<OpenMidEndingEval>(rng, 12);
}

}  // namespace
}  // namespace zuk::search

namespace zuk::search {
namespace {

// The per-ply arrays hold 64 plies: a node at ply 62 or 63 (the path full of passes) stays
// inside them and leaves the state as it was.
template <class Eval>
void runDeepNode(int plies) {
  const NumEffectState position = after("4k4/9/9/1r7/9/9/9/1R7/4K4 b - 1", {}, false);
  SearchBench<Eval> bench(position);
  for (int i = 0; i < plies; ++i) {
    bench.state.pushPath(Move::makePass(bench.state.state.turn()));
    bench.state.state.changeTurn();
    bench.state.repetitionCounter.push(bench.state.state);
  }
  // The quiescence search starts there, as after a deep alpha-beta line.
  QuiescenceSearch<Eval> searcher(bench.state, bench.table);
  Eval eval(bench.state.state);
  const StateSnapshot snapshot(bench.state);
  const Player p = bench.state.state.turn();
  const Move last = Move::makePass(alt(p));
  const int value = p == BLACK ? searcher.template searchNode<BLACK>(-1000000, 1000000, eval, last, 0, 0)
                               : searcher.template searchNode<WHITE>(1000000, -1000000, eval, last, 0, 0);
  EXPECT_LE(std::abs(value), WIN_VALUE_BLACK) << plies;
  snapshot.expectUnchanged(bench.state, "ply " + std::to_string(plies));
}

TEST_F(QuiescenceNode, NodesAtTheLastPliesStayInside) {
  for (int plies : {61, 62, 63}) {
    runDeepNode<ProgressEval>(plies);
    runDeepNode<OpenMidEndingEval>(plies);
  }
}

}  // namespace
}  // namespace zuk::search

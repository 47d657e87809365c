#include "search/quiescence_search_fixture.h"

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

// A pawn drop that mates is forbidden: the drop's win becomes a loss.
template <class Eval>
void runPawnDropMate(bool turned) {
  const std::string context = turned ? "WHITE" : "BLACK";
  const char* sfen = "7nk/7p1/8G/9/9/9/9/9/4K4 b P 1";
  const NumEffectState position = after(sfen, {}, turned);
  SearchBench<Eval> bench(position);
  const StateSnapshot snapshot(bench.state);
  Move drop = record::usi::strToMove("P*1b", test::stateFromSfen(sfen));
  if (turned) drop = test::flipped(drop);
  move_generation::MoveVector moves;
  moves.push_back(drop);
  const int sign = turned ? -1 : 1;
  int best = -sign * CHECKMATE_VALUE_BLACK;
  int alpha = -sign * quiescence_values::WINDOW_BOUND;
  const bool cut = turned ? bench.searcher.template examineMoves<WHITE>(best, moves, alpha, -alpha, bench.eval, 0)
                          : bench.searcher.template examineMoves<BLACK>(best, moves, alpha, -alpha, bench.eval, 0);
  EXPECT_FALSE(cut) << context;
  EXPECT_EQ(best, -sign * CHECKMATE_VALUE_BLACK) << context << ": the drop's value is a loss, below the start";
  EXPECT_EQ(alpha, -sign * quiescence_values::WINDOW_BOUND) << context;
  snapshot.expectUnchanged(bench.state, context);
}

TEST_F(QuiescenceNode, PawnDropMateLoses) {
  for (bool turned : {false, true}) {
    runPawnDropMate<ProgressEval>(turned);
    runPawnDropMate<OpenMidEndingEval>(turned);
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

// The root searcher: the root move loop (quiescence answer, single move, mates at the root, the
// first window, filters), the best-line reports and their stability marks, the mate pass over the
// root line, and iterative deepening (limits, extensions, stops, the result record), on both
// evaluations and on mirrored positions.
#include "search/alpha_beta2.h"

#include "search/quiescence_search_fixture.h"

#include "checkmate/dual_dfpn.h"
#include "core/library_config.h"
#include "core/no_more_time.h"
#include "game/computer_player.h"
#include "move_generation/all_moves.h"
#include "record/csa.h"
#include "record/usi.h"
#include "search/move_generator_fixture.h"
#include "search/search_monitor.h"
#include "search/simple_hash_record.h"
#include "search/simple_hash_table.h"
#include "search/usi_monitor.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zuk::search {
namespace {

using namespace quiescence_search_fixture;
using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;
using rating::MoveLogProb;

constexpr int ROOT_FULL = 249999997;
constexpr int ROOT_MATE = 249999998;
constexpr std::int64_t ROOT_LIMIT_NONE = SearchTimerCommon::NOT_SET;

// What the searcher told the monitors.
struct Recording : SearchMonitor {
  std::vector<int> depths;
  std::vector<int> shownValues;
  std::vector<ShownLine> shownLines;  // the line pointers are not kept past the call
  std::vector<std::vector<Move>> shownMoves;
  int rootMoves = 0;
  std::vector<Move> searchedRootMoves;
  std::vector<std::string> ownEnds;  // "<cause> <depth> <failure>"
  void newDepth(int depth) override { depths.push_back(depth); }
  void endedOnItsOwn(SearchEnd cause, int depth, const std::string& failure) override {
    const char* name = cause == SearchEnd::DEPTH_LIMIT ? "depth" : cause == SearchEnd::NODE_LIMIT ? "nodes" : "failure";
    ownEnds.push_back(std::string(name) + " " + std::to_string(depth) + " " + failure);
  }
  void showPV(const ShownLine& line) override {
    shownValues.push_back(line.score.centipawns);
    shownLines.push_back(line);
    shownMoves.emplace_back(line.first, line.last);
  }
  void rootMove(Move m) override {
    ++rootMoves;
    searchedRootMoves.push_back(m);
  }
};

// A monitor that acts at chosen points of a search: it moves the timers' clock on when an
// ordinary iteration starts, sets the verdict on the root after each reported line, and requests a stop
// at a chosen root move.
std::atomic<std::int64_t> fakeNowAlphaBeta2{0};
std::int64_t fakeClockAlphaBeta2() { return fakeNowAlphaBeta2.load(); }

struct Acting : Recording {
  SearchTimerCommon* timer = nullptr;  // not owned: the timer holds the monitor
  std::int64_t msPerIteration = 0;
  bool unsettle = false;       // otherwise every line is taken as settled
  int stopAtRootMove = 0;      // 0: never
  int reasonAtIteration = -1;  // a stop reason written (without the flag) when an iteration starts
  CountRecorder* recorder = nullptr;
  std::uint64_t nodesPerIteration = 0;  // alpha-beta nodes added when an iteration starts
  void newDepth(int depth) override {
    Recording::newDepth(depth);
    if (depth > 0) fakeNowAlphaBeta2 += msPerIteration;
    if (depth > 0 && recorder) recorder->nodeCount += nodesPerIteration;
    if (depth > 0 && timer && reasonAtIteration >= 0) timer->stopReason = reasonAtIteration;
  }
  void showPV(const ShownLine& line) override {
    Recording::showPV(line);
    if (timer) timer->stable = !unsettle;
  }
  void rootMove(Move m) override {
    Recording::rootMove(m);
    if (timer && rootMoves == stopAtRootMove) timer->requestStop();
  }
};

// A searcher on a position with every move rated 300, the real quiescence search at its horizon
// and a recording monitor.
template <class Eval, class Recorder = CountRecorder>
struct Root {
  move_generator_fixture::ScriptedModel model{{}, 300};
  move_generator_fixture::ModelScope scope{model};
  checkmate::DualDfpn dfpn;
  SimpleHashTable table;
  Recorder recorder;
  std::unique_ptr<AlphaBeta2<Eval>> searcher;
  std::shared_ptr<Recording> monitor = std::make_shared<Recording>();

  explicit Root(const state::SimpleState& position, int verbose = 0, int minimumLimit = 0,
                std::shared_ptr<Recording> recording = std::make_shared<Recording>())
      : table(200000, minimumLimit, verbose), monitor(std::move(recording)) {
    searcher = std::make_unique<AlphaBeta2<Eval>>(state::NumEffectState(position), dfpn, &table, recorder);
    searcher->addMonitor(monitor);
  }
  int search(int limit, MoveLogProb& best, int alpha = -ROOT_FULL, int beta = ROOT_FULL) {
    return searcher->state.turn() == BLACK ? searcher->template searchRoot<BLACK>(alpha, beta, best, limit)
                                           : searcher->template searchRoot<WHITE>(alpha, beta, best, limit);
  }
  Move deepen(int limit, int step, int initial, game_playing::MoveWithComment* result = nullptr,
              std::uint32_t nodeLimit = 0xffffffffu,
              std::pair<std::int64_t, std::int64_t> times = {ROOT_LIMIT_NONE, ROOT_LIMIT_NONE}) {
    return searcher->iterativeDeepening(limit, step, initial, nodeLimit, times, result);
  }
  SimpleHashRecord* rootRecord() { return table.find(hash::HashKey::fromState(searcher->rootState)); }
};

state::SimpleState orientedForRoot(const std::string& sfen, Player restTo, bool mirrored) {
  const state::SimpleState s = zuk::test::stateFromSfen(sfen, restTo);
  return mirrored ? zuk::test::flipped(s) : s;
}

Move orientedForRoot(Move m, bool mirrored) { return mirrored ? zuk::test::flipped(m) : m; }

// BLACK's king in check from a protected rook, with one escape.
const char* const ONE_ESCAPE = "8k/9/9/9/9/9/r8/r8/K8 b - 1";
// BLACK mates with a gold dropped in front of WHITE's king.
const char* const GOLD_DROP_MATE = "8k/9/8P/9/9/9/9/9/K8 b G 1";
// BLACK's king is in check and mated.
const char* const BLACK_MATED = "8K/6s1g/8g/9/9/9/9/9/k8 b - 1";
// A quiet ending with a few moves for either side.
const char* const QUIET = "6k2/9/6p2/9/9/9/2P6/9/2K6 b G 1";

class AlphaBeta2Test : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations(zuk::test::classicPieceWeights(), 256); }
};

template <class Eval>
class AlphaBeta2EvalTest : public AlphaBeta2Test {};
using Evaluations = testing::Types<ProgressEval, OpenMidEndingEval>;
TYPED_TEST_SUITE(AlphaBeta2EvalTest, Evaluations);

TYPED_TEST(AlphaBeta2EvalTest, ConstructionAddsTheUsiMonitorOnlyInUsiMode) {
  for (const bool usi : {false, true}) {
    LibraryConfig::setUsiMode(usi);
    move_generator_fixture::ScriptedModel model{{}, 300};
    move_generator_fixture::ModelScope scope{model};
    checkmate::DualDfpn dfpn;
    SimpleHashTable table(100);
    CountRecorder recorder;
    AlphaBeta2<TypeParam> searcher(state::NumEffectState(), dfpn, &table, recorder);
    ASSERT_EQ(searcher.common->monitors.size(), usi ? 1u : 0u);
    if (usi) {
      EXPECT_NE(dynamic_cast<UsiMonitor*>(searcher.common->monitors[0].get()), nullptr);
    }
    EXPECT_TRUE(searcher.isReasonableMove(MOVE_INVALID, 0));
  }
  LibraryConfig::setUsiMode(false);
}

TEST_F(AlphaBeta2Test, RootCheckmateBudgetByLimit) {
  const std::pair<int, int> cases[] = {{0, 0},         {300, 0},       {400, 30000},   {999, 209700},
                                       {1000, 120000}, {1466, 399600}, {1467, 400000}, {2000, 400000}};
  for (const auto& [limit, budget] : cases)
    EXPECT_EQ(AlphaBeta2<ProgressEval>::rootCheckmateBudget(limit), budget) << limit;
}

// The quiescence search's stand-in at limit 0: its value and a best move in the root record.
Move leafBest = MOVE_INVALID;
int scriptedQuiescence(AlphaBeta2Tree<ProgressEval>& tree, Player, int, int) {
  tree.recordStack.back()->qrecord.best_moves[0] = leafBest;
  return 1234;
}

TEST_F(AlphaBeta2Test, LimitZeroAnswersWithTheQuiescenceSearch) {
  for (const bool mirrored : {false, true}) {
    for (const bool skip : {false, true}) {
      Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored));
      state::NumEffectState position(root.searcher->state);
      move_generation::MoveVector all;
      move_generation::generateAllLegalMoves(position, all);
      leafBest = all[0];
      root.searcher->leafSearchForTesting = &scriptedQuiescence;
      move_generation::MoveVector skipped;
      if (skip) {
        skipped.pushBack(leafBest);
        root.searcher->rootMovesToSkip = &skipped;
      }
      MoveLogProb best(all[1], 7);
      EXPECT_EQ(root.search(0, best), 1234);
      EXPECT_EQ(best.move, skip ? MOVE_INVALID : leafBest);
      EXPECT_EQ(best.logProb, skip ? 0 : 100);
      EXPECT_EQ(root.monitor->depths, std::vector<int>{0});
      EXPECT_EQ(root.monitor->rootMoves, 0);
      EXPECT_TRUE(root.monitor->shownValues.empty());
    }
  }
}

// A stored lower bound that reaches beta answers at the current limit with the table's move; one
// stored for a limit below the current one does not.
TEST_F(AlphaBeta2Test, TableAnswersAtTheCurrentLimit) {
  for (const bool mirrored : {false, true}) {
    for (const int below : {0, 1}) {
      const int sign = mirrored ? -1 : 1;
      Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored));
      state::NumEffectState position(root.searcher->state);
      move_generation::MoveVector all;
      move_generation::generateAllLegalMoves(position, all);
      SimpleHashRecord* record = root.table.allocate(hash::HashKey::fromState(position), 600);
      record->best_move = MoveLogProb(all[2], 100);
      record->lower_bound = sign * 300;
      record->lower_limit = static_cast<std::int16_t>(600 - below);
      MoveLogProb best(MOVE_INVALID, 0);
      const int value = mirrored ? root.search(600, best, -101, ROOT_FULL) : root.search(600, best, -ROOT_FULL, 101);
      if (below == 0) {
        EXPECT_EQ(value, sign * 300);
        EXPECT_EQ(best.move, all[2]);
        EXPECT_EQ(root.monitor->rootMoves, 0);
      } else {
        EXPECT_GT(root.monitor->rootMoves, 0) << "the root is searched";
      }
    }
  }
}

TEST_F(AlphaBeta2Test, SingleMoveAnswersZeroWithoutSearchOrReport) {
  for (const bool mirrored : {false, true}) {
    Root<ProgressEval> root(orientedForRoot(ONE_ESCAPE, WHITE, mirrored));
    MoveLogProb best(MOVE_INVALID, 0);
    EXPECT_EQ(root.search(800, best), 0);
    EXPECT_EQ(best.move,
              orientedForRoot(
                  record::usi::strToMove("9i8i", state::NumEffectState(zuk::test::stateFromSfen(ONE_ESCAPE, WHITE))),
                  mirrored));
    EXPECT_LE(best.logProb, 800);
    EXPECT_TRUE(root.monitor->shownValues.empty());
    EXPECT_EQ(root.rootRecord()->lower_limit, -1) << "the record is not changed";
    EXPECT_EQ(root.searcher->nodeCount, 0u);
  }
}

TEST_F(AlphaBeta2Test, MatesAtTheRootSettleTheSearch) {
  for (const bool mirrored : {false, true}) {
    const int sign = mirrored ? -1 : 1;
    {
      Root<ProgressEval> root(orientedForRoot(GOLD_DROP_MATE, WHITE, mirrored));
      MoveLogProb best(MOVE_INVALID, 0);
      EXPECT_EQ(root.search(400, best), sign * ROOT_MATE);
      const Move drop = Move(orientedForRoot(Move(Position(1, 2), GOLD, BLACK), mirrored));
      EXPECT_EQ(best.move, drop);
      EXPECT_EQ(best.logProb, 100);
      ASSERT_EQ(root.searcher->sharedRoot->rootPVs.size(), 1u) << "one reported line";
      EXPECT_EQ(root.searcher->sharedRoot->rootPVs[0].moves[0], drop);
      EXPECT_EQ(root.rootRecord()->lower_limit, 10000);
      EXPECT_EQ(root.monitor->shownValues.size(), 1u);
    }
    {
      Root<ProgressEval> root(orientedForRoot(BLACK_MATED, WHITE, mirrored));
      root.searcher->sharedRoot->rootPVs.push_back(RootPV{});
      MoveLogProb best(MOVE_INVALID, 0);
      EXPECT_EQ(root.search(1000, best), -sign * ROOT_MATE);
      EXPECT_EQ(best.move, MOVE_INVALID);
      EXPECT_EQ(best.logProb, 100);
      EXPECT_TRUE(root.searcher->sharedRoot->rootPVs.empty());
      EXPECT_EQ(root.rootRecord()->upper_bound, -sign * ROOT_MATE);
      EXPECT_EQ(root.rootRecord()->upper_limit, 10000);
      best = MoveLogProb(MOVE_INVALID, 0);
      EXPECT_EQ(root.search(1000, best), -sign * ROOT_MATE)
          << "a repeat runs no mate test: no move, the no-value result";
    }
  }
}

// A search at 1000 narrows the first move's window below the last root value; a first move that
// fails low there is logged with " <", makes the root unstable and is searched again.
TEST_F(AlphaBeta2Test, FirstWindowFailLowIsLoggedAndUnsettlesTheRoot) {
  for (const bool mirrored : {false, true}) {
    const int sign = mirrored ? -1 : 1;
    Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored), 1);
    root.searcher->sharedRoot->rootValues.push_back(sign * 100000);  // far above what the root is worth
    root.searcher->sharedRoot->lastBestMove = MOVE_INVALID;
    MoveLogProb best(MOVE_INVALID, 0);
    test::StderrCapture capture;
    const int value = root.search(1000, best);
    EXPECT_NE(capture.text().find(" <"), std::string::npos) << capture.text();
    EXPECT_TRUE(best.move.isNormal());
    EXPECT_LT(sign * value, sign * 100000);
    EXPECT_FALSE(root.searcher->common->stable);
    EXPECT_EQ(root.rootRecord()->best_move.move, best.move);
  }
}

TEST_F(AlphaBeta2Test, FiltersLeaveOutProvenLossesAndSkippedMoves) {
  for (const int childLimit : {10000, 9000}) {
    for (const bool mirrored : {false, true}) {
      Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored));
      state::NumEffectState position(root.searcher->state);
      move_generation::MoveVector all;
      move_generation::generateAllLegalMoves(position, all);
      const Move lost = all[0];
      SimpleHashRecord* child =
          root.table.allocate(hash::HashKey::fromState(root.searcher->rootState).newHashWithMove(lost), 10000);
      child->upper_bound = child->lower_bound = (mirrored ? 1 : -1) * ROOT_MATE;
      child->upper_limit = child->lower_limit = static_cast<std::int16_t>(childLimit);
      move_generation::MoveVector skipped;
      skipped.pushBack(all[1]);
      root.searcher->rootMovesToSkip = &skipped;
      MoveLogProb best(MOVE_INVALID, 0);
      root.search(600, best);
      EXPECT_NE(best.move, all[1]);
      if (childLimit == 10000) {
        EXPECT_NE(best.move, lost);
      }
      EXPECT_TRUE(root.monitor->shownValues.empty()) << "a skip list silences the monitors";
      EXPECT_FALSE(root.searcher->sharedRoot->rootPVs.empty()) << "the lines are still kept";
    }
  }
}

// The previous best move, stored in the root record, is searched first and only once: a drop, a
// pawn move and a king move.
TEST_F(AlphaBeta2Test, StoredBestMoveIsSearchedOnce) {
  for (const bool mirrored : {false, true}) {
    state::NumEffectState position(orientedForRoot(QUIET, WHITE, mirrored));
    move_generation::MoveVector all;
    move_generation::generateAllLegalMoves(position, all);
    for (const Move stored : {all[0], all[all.size() / 2], all.back()}) {
      Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored));
      SimpleHashRecord* record = root.table.allocate(hash::HashKey::fromState(position), 400);
      record->best_move = MoveLogProb(stored, 100);
      MoveLogProb best(MOVE_INVALID, 0);
      root.search(400, best);
      const std::vector<Move>& searched = root.monitor->searchedRootMoves;
      ASSERT_FALSE(searched.empty()) << stored;
      EXPECT_EQ(searched.front(), stored);
      EXPECT_EQ(std::count(searched.begin(), searched.end(), stored), 1) << stored;
    }
  }
}

// The remaining root moves with a multi-PV width: a move within the width of the best value is
// reported as an additional line before the best one; one just outside is not.
int scriptedMoveValue = 0;
int scriptedMove(AlphaBeta2Tree<ProgressEval>&, Player, int, int) { return scriptedMoveValue; }

TEST_F(AlphaBeta2Test, MultiPVWidthReportsMovesCloseToTheBest) {
  struct Case {
    int width;
    int value;  // of the searched move, below the best 0 for the side to move
    bool reported;
  };
  const Case cases[] = {
      {50, -1000, true}, {50, -1026, false}, {1, -20, true}, {1, -22, false}, {0, -2, false},
  };
  for (const bool mirrored : {false, true}) {
    const int sign = mirrored ? -1 : 1;
    for (const Case& c : cases) {
      Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored));
      AlphaBeta2<ProgressEval>& searcher = *root.searcher;
      SimpleHashRecord rootRecord;
      searcher.recordStack.back() = &rootRecord;
      searcher.leafSearchForTesting = &scriptedMove;
      scriptedMoveValue = sign * c.value;
      searcher.multiPVWidth = c.width;
      state::NumEffectState position(searcher.state);
      move_generation::MoveVector all;
      move_generation::generateAllLegalMoves(position, all);
      searcher.sharedRoot->rootPVs.push_back(RootPV{});
      rating::LogProbVector list;
      list.pushBack(MoveLogProb(all[1], 100));
      MoveLogProb bestMove(all[0], 100);
      int best = 0;
      int alpha = mirrored ? -ROOT_FULL : 1;
      int beta = mirrored ? -1 : ROOT_FULL;
      if (mirrored)
        searcher.searchRootMoves<WHITE>(list, 0, alpha, beta, bestMove, best);
      else
        searcher.searchRootMoves<BLACK>(list, 0, alpha, beta, bestMove, best);
      EXPECT_EQ(best, 0);
      EXPECT_EQ(bestMove.move, all[0]);
      EXPECT_EQ(searcher.sharedRoot->rootPVs.size(), c.reported ? 2u : 1u) << c.width << " " << c.value;
      if (c.reported) {
        EXPECT_EQ(searcher.sharedRoot->rootPVs.front().moves[0], all[1]) << "the best line stays last";
      }
    }
  }
}

TEST_F(AlphaBeta2Test, StabilityVerdicts) {
  // Values for BLACK with the classic evaluation: a pawn's capture is 4096.
  struct Case {
    const char* name;
    std::vector<int> rootValues;
    int value;
    bool sameMove;
    bool stable;
  };
  const Case cases[] = {
      {"no values: D(0) - 1 = -4097 holds", {}, -4096, true, true},
      {"no values: -4098 drops", {}, -4098, true, false},
      {"D(8192) = 2048", {8192}, 2048, true, true},
      {"below D(8192)", {8192}, 2046, true, false},
      {"D(8190) = 4094", {8190}, 4094, true, true},
      {"below D(8190)", {8190}, 4092, true, false},
      {"falling trend 5000, 0, -4000", {5000, 0}, -4000, true, false},
      {"no fall before", {0, 0}, -4000, true, true},
      {"new move with a mate score", {0}, 500000, false, false},
      {"new move, quiet", {0}, 0, false, true},
  };
  for (const bool mirrored : {false, true}) {
    const int sign = mirrored ? -1 : 1;
    Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored));
    state::NumEffectState position(root.searcher->state);
    move_generation::MoveVector all;
    move_generation::generateAllLegalMoves(position, all);
    root.searcher->sharedRoot->lastBestMove = all[0];
    for (const Case& c : cases) {
      root.searcher->sharedRoot->rootValues.clear();
      for (const int v : c.rootValues) root.searcher->sharedRoot->rootValues.push_back(sign * v);
      EXPECT_EQ(root.searcher->stableVerdict(mirrored ? WHITE : BLACK, sign * c.value, c.sameMove ? all[0] : all[1]),
                c.stable)
          << c.name << (mirrored ? " (mirrored)" : "");
    }
  }
}

TEST_F(AlphaBeta2Test, ReportsShowPawnHundredthsAndKeepTheBestLineLast) {
  for (const bool mirrored : {false, true}) {
    Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored), 1);
    const Player p = mirrored ? WHITE : BLACK;
    state::NumEffectState position(root.searcher->state);
    move_generation::MoveVector all;
    move_generation::generateAllLegalMoves(position, all);
    test::StderrCapture capture;
    root.searcher->pv[1].clear();
    root.searcher->reportBestLine(p, 2048, all[0]);
    root.searcher->reportMultiPVLine(p, 1000, all[1]);
    EXPECT_EQ(root.monitor->shownValues, (std::vector<int>{mirrored ? -100 : 100, mirrored ? -48 : 48}));
    const auto& lines = root.searcher->sharedRoot->rootPVs;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].moves[0], all[1]);
    EXPECT_EQ(lines[1].moves[0], all[0]) << "the best line stays last";
    EXPECT_EQ(root.searcher->sharedRoot->lastBestValue, 2048);
    EXPECT_NE(capture.text().find('&'), std::string::npos);
  }
}

// A GUI takes the lines of one root search as numbered multi-PV lines, the best as line 1. The
// search finds them in the order it searches the moves; they are shown when the root search
// ends, best first, numbered without gaps, each root move once. Without a width every line is
// shown as it is found, unnumbered.
TEST_F(AlphaBeta2Test, MultiPVLinesAreNumberedBestFirst) {
  for (const bool mirrored : {false, true}) {
    for (const int width : {0, 1000}) {
      Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored));
      root.searcher->multiPVWidth = width;
      MoveLogProb best(MOVE_INVALID, 0);
      root.search(600, best);
      const std::vector<ShownLine>& lines = root.monitor->shownLines;
      ASSERT_FALSE(lines.empty());
      if (width == 0) {
        for (const ShownLine& line : lines) EXPECT_EQ(line.multiPV, 0);
        EXPECT_EQ(lines.back().current, best.move);
        continue;
      }
      ASSERT_GT(lines.size(), 2u) << "a width of ten pawns shows several moves of this ending";
      std::vector<Move> moves;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].multiPV, static_cast<int>(i + 1));
        EXPECT_EQ(root.monitor->shownMoves[i].front(), lines[i].current);
        if (i > 0) {
          EXPECT_LE(lines[i].score.centipawns, lines[i - 1].score.centipawns) << i;
        }
        moves.push_back(lines[i].current);
      }
      EXPECT_EQ(lines.front().current, best.move) << "the best line is line 1";
      std::sort(moves.begin(), moves.end(), [](Move a, Move b) { return a.intValue() < b.intValue(); });
      EXPECT_EQ(std::adjacent_find(moves.begin(), moves.end()), moves.end()) << "each root move once";
    }
  }
}

// Lines held while an earlier move was best are shown only when they lie within the width of the
// final best. Each root move's value is scripted; which lines the search met depends on its move
// order, but whatever the order, exactly the moves within the width of the best come out.
std::vector<std::pair<Move, int>> valueByRootMove;
int scriptedByRootMove(AlphaBeta2Tree<ProgressEval>& tree, Player, int, int) {
  const Move rootMove = tree.path.move(tree.rootPathLength);
  for (const auto& [move, value] : valueByRootMove)
    if (move == rootMove) return value;
  return valueByRootMove.front().second - (valueByRootMove.front().second > 0 ? 100000 : -100000);
}

TEST_F(AlphaBeta2Test, MultiPVLinesOutsideTheFinalWidthAreNotShown) {
  for (const bool mirrored : {false, true}) {
    const int sign = mirrored ? -1 : 1;
    // The root moves the search meets at this limit, in its order, from a first search.
    std::vector<Move> searched;
    {
      Root<ProgressEval> first(orientedForRoot(QUIET, WHITE, mirrored));
      MoveLogProb best(MOVE_INVALID, 0);
      first.search(200, best);
      searched = first.monitor->searchedRootMoves;
    }
    ASSERT_GE(searched.size(), 5u);
    // A pawn's capture is 4096 here: 50 hundredths of a pawn are 1024 (made odd, 1025), so 2000
    // is within the width of 3000 and 1900 is not. The first moves met are best for a while.
    const Move a = searched[0], b = searched[1], c = searched[2], d = searched[3], e = searched[4];
    valueByRootMove = {{e, sign * 3000}, {b, sign * 2500}, {d, sign * 2000}, {a, sign * 1900}, {c, sign * 500}};
    Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored));
    root.searcher->leafSearchForTesting = &scriptedByRootMove;
    root.searcher->multiPVWidth = 50;
    MoveLogProb best(MOVE_INVALID, 0);
    root.search(200, best);
    EXPECT_EQ(best.move, e);
    const std::vector<ShownLine>& lines = root.monitor->shownLines;
    ASSERT_EQ(lines.size(), 3u);
    const Move expected[] = {e, b, d};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].current, expected[i]) << i;
      EXPECT_EQ(lines[i].multiPV, static_cast<int>(i + 1));
    }
    EXPECT_EQ(lines[0].score.centipawns, 146) << "3000 x 200 / 4096";
  }
}

// A GUI takes the last scored line before the answer for the answer's. With a multi-PV width a
// root search's lines end with the worst of them: when that is not the answer's, the answer's line
// comes again after the group, as a group of its own (a depth line, then line 1), with the value
// the answer was chosen with. A group whose last line begins with the answer is not repeated.
struct DepthsMovesLines : Recording {
  std::string events;  // in order: 'd' a depth line, 'm' a root move searched, 'l' a line shown
  void newDepth(int depth) override {
    Recording::newDepth(depth);
    events += 'd';
  }
  void rootMove(Move m) override {
    Recording::rootMove(m);
    events += 'm';
  }
  void showPV(const ShownLine& line) override {
    Recording::showPV(line);
    events += 'l';
  }
};

TEST_F(AlphaBeta2Test, WithAMultiPVWidthTheLastLineShownIsTheAnswers) {
  struct Case {
    int width;
    bool repeated;  // the last root search shows several lines, so the answer's comes again
  };
  const Case cases[] = {{1000, true}, {1, false}, {0, false}};
  for (const bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "width " << c.width << (mirrored ? " mirrored" : ""));
      auto monitor = std::make_shared<DepthsMovesLines>();
      Root<ProgressEval> root(orientedForRoot(QUIET, WHITE, mirrored), 0, 0, monitor);
      root.searcher->multiPVWidth = c.width;
      game_playing::MoveWithComment result;
      root.deepen(600, 200, 600, &result);
      ASSERT_TRUE(result.move.isNormal());
      const std::vector<ShownLine>& lines = monitor->shownLines;
      ASSERT_FALSE(lines.empty());
      const std::size_t last = lines.size() - 1;
      EXPECT_EQ(lines[last].current, result.move);
      EXPECT_EQ(monitor->shownMoves[last].front(), result.move);
      const ShownScore black = mirrored ? lines[last].score.negated() : lines[last].score;
      EXPECT_EQ(black, (ShownScore{result.value, result.mate}));
      EXPECT_EQ(lines[last].multiPV, c.width != 0 ? 1 : 0);
      // A line shown again comes right after a depth line of its own, with no root move between.
      const std::string& events = monitor->events;
      const bool shownAgain = events.size() >= 2 && events.compare(events.size() - 2, 2, "dl") == 0;
      EXPECT_EQ(shownAgain, c.repeated) << events;
      if (!c.repeated) continue;
      // The group before: numbered from 1, its line 1 the answer's, its last another move's.
      std::size_t groupStart = last - 1;
      while (groupStart > 0 && lines[groupStart].multiPV > 1) --groupStart;
      ASSERT_EQ(lines[groupStart].multiPV, 1);
      ASSERT_GT(last - groupStart, 1u) << "the ending shows several moves within ten pawns";
      EXPECT_NE(lines[last - 1].current, result.move);
      EXPECT_EQ(monitor->shownMoves[last], monitor->shownMoves[groupStart]) << "line 1 of the group, again";
      EXPECT_EQ(lines[last].score, lines[groupStart].score);
      EXPECT_EQ(monitor->depths.back(), lines[last].depth);
    }
  }
}

// The result record counts every node the search's lines counted, the mate searches' among them:
// the pondering player shows a stored reply's line with that count right after the search's own
// lines, where a count without the mate searches' nodes would fall below theirs.
TEST_F(AlphaBeta2Test, TheResultCountsEveryNodeTheLinesCounted) {
  // Checks and a king in reach: the search runs mate searches on its way.
  for (const char* sfen : {QUIET, "6k2/9/6p2/9/9/9/2P6/9/2K6 b RG 1"}) {
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << sfen << (mirrored ? " mirrored" : ""));
      Root<ProgressEval> root(orientedForRoot(sfen, WHITE, mirrored));
      game_playing::MoveWithComment result;
      root.deepen(400, 200, 200, &result);
      ASSERT_FALSE(root.monitor->shownLines.empty());
      EXPECT_GT(root.recorder.checkmateNodeCount, 0u) << "the case runs mate searches";
      EXPECT_EQ(result.node_count, root.recorder.totalNodeCount());
      EXPECT_GE(result.node_count, root.monitor->shownLines.back().nodes);
    }
  }
}

// A proven mate is shown as one, with its length when the line reaches the mated position; the
// result record (what the pondering player shows for a stored reply) carries the same score,
// from BLACK's side. Learned data the loader accepts with a pawn worth 2 and a progress maximum
// of 2 make a pawn's capture worth 4, so a mate in hundredths of a pawn, 12.5 billion, lies beyond
// any int: it is held at the largest. A value past a king's capture is a mate too, and a win that
// the game's history decides (beyond the proven mate) is none without a line that mates.
class AlphaBeta2TinyPawnTest : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations({{PAWN, 2}}, 2); }
};

TEST_F(AlphaBeta2TinyPawnTest, MatesShowAsMatesAndValuesAreHeldWithinTheIntRange) {
  constexpr int MOST = 2147483647;
  for (const bool mirrored : {false, true}) {
    const int sign = mirrored ? -1 : 1;
    {
      Root<OpenMidEndingEval> root(orientedForRoot(GOLD_DROP_MATE, WHITE, mirrored));
      MoveLogProb best(MOVE_INVALID, 0);
      EXPECT_EQ(root.search(400, best), sign * ROOT_MATE);
      ASSERT_EQ(root.monitor->shownLines.size(), 1u);
      EXPECT_EQ(root.monitor->shownLines[0].score, (ShownScore{MOST, 1})) << "mate in one for the side to move";
    }
    {
      Root<OpenMidEndingEval> root(orientedForRoot(GOLD_DROP_MATE, WHITE, mirrored));
      game_playing::MoveWithComment result;
      root.deepen(800, 200, 400, &result);
      EXPECT_EQ(result.mate, sign) << "BLACK's side";
      EXPECT_EQ(result.value, sign * MOST);
    }
    {
      Root<OpenMidEndingEval> root(orientedForRoot(QUIET, WHITE, mirrored));
      state::NumEffectState position(root.searcher->state);
      move_generation::MoveVector all;
      move_generation::generateAllLegalMoves(position, all);
      root.searcher->pv[1].clear();
      const Player side = mirrored ? WHITE : BLACK;
      root.searcher->reportBestLine(side, sign * (ROOT_MATE - 1), all[0]);
      root.searcher->reportBestLine(side, -sign * (ROOT_MATE - 1), all[1]);
      root.searcher->reportBestLine(side, sign * (ROOT_MATE + 2), all[2]);
      ASSERT_EQ(root.monitor->shownLines.size(), 3u);
      const int unknown = ShownScore::UNKNOWN_LENGTH;
      EXPECT_EQ(root.monitor->shownLines[0].score, (ShownScore{MOST, unknown})) << "past a king's capture: a mate";
      EXPECT_EQ(root.monitor->shownLines[1].score, (ShownScore{-MOST, -unknown}));
      // A win of the game's history: no mate, and no more than the evaluation reaches.
      const ShownScore won = root.monitor->shownLines[2].score;
      EXPECT_EQ(won.mate, 0);
      EXPECT_TRUE(won.centipawns > 0 && won.centipawns < MOST) << won.centipawns;
    }
  }
}

// The walk over the last root line: after the lone king's pass the side holding every other
// piece mates, which only a search with the budget finds; found once, it is not stored again.
// With the pieces the other way round the lone king's side, to move after the pass, is only
// threatened. An invalid move ends the walk with a report.
TEST_F(AlphaBeta2Test, MatePassOverTheRootLine) {
  for (const bool mirrored : {false, true}) {
    const Player p = mirrored ? WHITE : BLACK;
    Root<ProgressEval> root(orientedForRoot("8k/9/9/9/9/9/9/9/K8 b - 1", WHITE, mirrored), 1);
    RootPV line;
    line.moves.pushBack(Move::makePass(p));
    root.searcher->sharedRoot->rootPVs.push_back(line);
    test::StderrCapture capture;
    EXPECT_TRUE(root.searcher->checkmatePassOverPV(10000));
    EXPECT_NE(capture.text().find("  pv checkmate %PASS(0)\n"), std::string::npos) << capture.text();
    hash::HashKey afterPass = hash::HashKey::fromState(root.searcher->rootState);
    afterPass.flipTurn();
    const SimpleHashRecord* after = root.table.find(afterPass);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->lower_bound, mirrored ? ROOT_MATE : -ROOT_MATE) << "the mate of the side to move there";
    EXPECT_EQ(after->lower_limit, 10000);
    EXPECT_FALSE(root.searcher->checkmatePassOverPV(10000)) << "what is known is not stored again";

    RootPV threatened;  // the same pass with the sides' pieces the other way round: only a threat
    threatened.moves.pushBack(Move::makePass(p));
    Root<ProgressEval> other(orientedForRoot("8k/9/9/9/9/9/9/9/K8 b - 1", BLACK, mirrored), 1);
    other.searcher->sharedRoot->rootPVs.push_back(threatened);
    EXPECT_TRUE(other.searcher->checkmatePassOverPV(10000));
    EXPECT_NE(capture.text().find("  pv threatmate %PASS(0)\n"), std::string::npos) << capture.text();
    hash::HashKey threatKey = hash::HashKey::fromState(other.searcher->rootState);
    threatKey.flipTurn();
    ASSERT_NE(other.table.find(threatKey), nullptr);
    EXPECT_EQ(other.table.find(threatKey)->qrecord.threatmate.statusOf(alt(p)), THREATMATE);

    RootPV bad;
    bad.moves.pushBack(Move(Position(5, 5), GOLD, alt(p)));
    root.searcher->sharedRoot->rootPVs.push_back(bad);
    EXPECT_FALSE(root.searcher->checkmatePassOverPV(10000));
    EXPECT_NE(capture.text().find("pv error "), std::string::npos);
  }
}

TEST_F(AlphaBeta2Test, IterationLimitsAndTheFinalSearch) {
  struct Case {
    int limit, step, initial;
    std::vector<int> depths;  // limit / 200 of every root search
  };
  const Case cases[] = {
      {1200, 200, 600, {0, 3, 4, 5, 6}},
      {800, 200, 1000, {0, 4}},
  };
  for (const Case& c : cases) {
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), 2);
    game_playing::MoveWithComment result;
    test::StderrCapture capture;
    const Move move = root.deepen(c.limit, c.step, c.initial, &result);
    EXPECT_EQ(root.monitor->depths, c.depths);
    EXPECT_TRUE(move.isNormal());
    EXPECT_EQ(result.move, move);
    EXPECT_EQ(result.root_limit, c.limit);
    EXPECT_NE(capture.text().find("=> final iteration "), std::string::npos);
    EXPECT_EQ(capture.text().find("pv error "), std::string::npos);
  }
}

// A monitor that gives the searcher a fresh mate searcher and table when a root search starts, so
// that the mate pass over the root line finds the same mate again after every search.
struct Forgetting : Recording {
  AlphaBeta2<ProgressEval>* searcher = nullptr;
  std::vector<std::unique_ptr<checkmate::DualDfpn>> mateSearchers;
  std::vector<std::unique_ptr<SimpleHashTable>> tables;
  void newDepth(int depth) override {
    Recording::newDepth(depth);
    if (!searcher || depth == 0) return;
    mateSearchers.push_back(std::make_unique<checkmate::DualDfpn>());
    tables.push_back(std::make_unique<SimpleHashTable>(200000, 0, searcher->table->verboseLevel()));
    searcher->checkmateSearcher = mateSearchers.back().get();
    searcher->table = tables.back().get();
  }
};

// The lone king's every move leaves a mate that the pass over the root line finds and stores;
// with the stores forgotten each search, the pass never settles and the cap ends the repeats of
// an ordinary iteration and of the final one.
TEST_F(AlphaBeta2Test, AnIterationIsSearchedAtMostEightTimes) {
  auto forgetting = std::make_shared<Forgetting>();
  Root<ProgressEval> root(zuk::test::stateFromSfen("8k/9/9/9/9/9/9/9/K8 b - 1", WHITE), 1, 0, forgetting);
  forgetting->searcher = root.searcher.get();
  test::StderrCapture capture;
  root.deepen(400, 200, 200);
  const std::vector<int>& depths = forgetting->depths;
  EXPECT_EQ(std::count(depths.begin(), depths.end(), 0), 1);
  EXPECT_EQ(std::count(depths.begin(), depths.end(), 1), 8) << capture.text();
  EXPECT_LE(std::count(depths.begin(), depths.end(), 2), 8) << capture.text();
  EXPECT_NE(capture.text().find("  pv checkmate "), std::string::npos) << capture.text();
}

// The search log by verbosity: which lines appear, in this order (the closing statistics last).
TEST_F(AlphaBeta2Test, SearchLogLinesByVerbosity) {
  const std::vector<std::string> lines = {"AlphaBeta2 ",      " time assign/max ",      "=> quiesce ",
                                          "=> iteration 400", "=> final iteration 600", "<= "};
  const struct {
    int verbosity;
    std::vector<bool> present;
  } cases[] = {
      {0, {false, false, false, false, false, false}},
      {1, {false, true, false, false, false, false}},
      {2, {false, true, true, true, true, true}},
      {3, {true, true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), c.verbosity);
    test::StderrCapture capture;
    root.deepen(600, 200, 400);
    const std::string log = capture.text();
    std::size_t previous = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t at = log.find(lines[i], previous);
      EXPECT_EQ(at != std::string::npos, c.present[i]) << c.verbosity << " " << lines[i] << "\n" << log;
      if (at == std::string::npos) continue;
      previous = at;
    }
  }
}

// Before the quiescence step the log lists the root moves whose positions hold a lower bound proven
// past the ordinary limits; a bound at the highest ordinary limit is not listed.
TEST_F(AlphaBeta2Test, PreboundLinesListProvenChildren) {
  for (const int verbosity : {1, 2}) {
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), verbosity);
    state::NumEffectState position(root.searcher->state);
    move_generation::MoveVector all;
    move_generation::generateAllLegalMoves(position, all);
    const hash::HashKey key = hash::HashKey::fromState(position);
    const struct {
      Move move;
      int limit, lower, upper;
    } children[] = {{all[0], 10000, 1234, 5678}, {all[1], 9998, -4, 8}, {all[2], 9997, 10, 20}};
    for (const auto& c : children) {
      SimpleHashRecord* child = root.table.allocate(key.newHashWithMove(c.move), 10000);
      ASSERT_NE(child, nullptr);
      child->lower_bound = c.lower;
      child->lower_limit = static_cast<std::int16_t>(c.limit);
      child->upper_bound = c.upper;
    }
    test::StderrCapture capture;
    root.deepen(400, 200, 400);
    const std::string log = capture.text();
    const std::size_t quiesce = log.find("=> quiesce ");
    for (const auto& c : children) {
      const std::string line = "prebound value " + record::csa::moveToStr(c.move) + " " + std::to_string(c.lower) +
                               " " + std::to_string(c.upper) + "\n";
      const std::size_t at = log.find(line);
      EXPECT_EQ(at != std::string::npos, verbosity > 1 && c.limit > 9997) << verbosity << " " << line << log;
      if (at != std::string::npos) {
        EXPECT_LT(at, quiesce) << log;
      }
    }
    const std::size_t listed = [&] {
      std::size_t n = 0;
      for (std::size_t at = log.find("prebound value "); at != std::string::npos;
           at = log.find("prebound value ", at + 1))
        ++n;
      return n;
    }();
    EXPECT_EQ(listed, verbosity > 1 ? 2u : 0u) << log;
  }
}

TEST_F(AlphaBeta2Test, NoMoveExtendsTheLimitBeforeResigning) {
  Root<ProgressEval> root(zuk::test::stateFromSfen(BLACK_MATED, WHITE), 1);
  game_playing::MoveWithComment result;
  test::StderrCapture capture;
  EXPECT_EQ(root.deepen(1200, 200, 1200, &result), MOVE_INVALID);
  const std::string log = capture.text();
  for (const int limit : {1400, 1600, 1800, 2000})
    EXPECT_NE(log.find("  extend limit to " + std::to_string(limit) + " before resign\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("extend limit to 2200"), std::string::npos);
  EXPECT_EQ(result.root_limit, 2000);
}

TEST_F(AlphaBeta2Test, StopBeforeTheStartEndsAfterTheQuiescenceStep) {
  Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), 1);
  root.searcher->common->requestStop();
  game_playing::MoveWithComment result;
  test::StderrCapture capture;
  EXPECT_EQ(root.deepen(1200, 200, 400, &result), MOVE_INVALID);
  EXPECT_EQ(root.monitor->depths, std::vector<int>{0});
  EXPECT_EQ(result.move, MOVE_INVALID) << "only the quiescence step completed";
  EXPECT_TRUE(result.moves.empty());
}

// The node test stops when four times the alpha-beta nodes pass the limit, counted without
// wrapping; all ones is no limit.
TEST_F(AlphaBeta2Test, NodeTestCountsInSixtyFourBits) {
  struct Case {
    std::uint32_t nodeLimit;
    std::uint64_t added;
    bool stops;
  };
  const Case cases[] = {
      {800000, 200001, true},
      {800000, 150000, false},
      {0xffffffffu, std::uint64_t{1} << 31, false},
      {0xfffffffeu, std::uint64_t{1} << 30, true},
  };
  for (const Case& c : cases) {
    auto acting = std::make_shared<Acting>();
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), 1, 0, acting);
    acting->recorder = &root.recorder;
    acting->nodesPerIteration = c.added;
    test::StderrCapture capture;
    root.deepen(600, 200, 400, nullptr, c.nodeLimit);
    EXPECT_EQ(capture.text().find("iteration stop at 400 by node count\n") != std::string::npos, c.stops)
        << c.nodeLimit << " " << c.added << "\n"
        << capture.text();
  }
}

// The reason on the stop line: the recorded reason first (memory, time), then the node test,
// then a stop from outside. A time-out that the root move loop survives with a better move is
// recorded as a stop from outside.
TEST_F(AlphaBeta2Test, StopLineReasons) {
  const struct {
    int reason;
    const char* text;
  } cases[] = {{SearchTimerCommon::MEMORY, "memory full"},
               {SearchTimerCommon::TIME_OR_NODES, "time"},
               {SearchTimerCommon::NOT_STOPPED, "node count"}};
  for (const auto& c : cases) {
    auto acting = std::make_shared<Acting>();
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), 1, 0, acting);
    acting->timer = root.searcher->common.get();
    acting->reasonAtIteration = c.reason;
    test::StderrCapture capture;
    root.deepen(800, 200, 400, nullptr, 0);
    EXPECT_NE(capture.text().find(std::string("iteration stop at 400 by ") + c.text + "\n"), std::string::npos)
        << capture.text();
  }
  auto acting = std::make_shared<Acting>();
  Root<ProgressEval> root(zuk::test::stateFromSfen("startpos"), 1, 0, acting);
  acting->timer = root.searcher->common.get();
  acting->stopAtRootMove = 2;
  test::StderrCapture capture;
  EXPECT_TRUE(root.deepen(1200, 200, 400).isNormal());
  EXPECT_NE(capture.text().find("iteration stop at 400 by outside\n"), std::string::npos) << capture.text();
}

// A recorder that raises a stop when the first ordinary iteration reports its counts, after the
// root search has returned: the flag with the given reason, or the tree's own stop.
struct StoppingRecorder : CountRecorder {
  AlphaBeta2<ProgressEval>* searcher = nullptr;
  int reason = SearchTimerCommon::NOT_STOPPED;
  bool flag = true;
  mutable int reports = 0;
  void report(Move best, double seconds, bool verbose) const override {
    if (searcher && reports++ == 0) {
      if (flag) {
        searcher->common->stopReason = reason;
        searcher->common->stopFlag = true;
      } else {
        searcher->stopTree = true;
      }
    }
    CountRecorder::report(best, seconds, verbose);
  }
};

// Every reason on the stop line, for a stop that comes between root searches.
TEST_F(AlphaBeta2Test, StopBetweenSearchesNamesEachReason) {
  const struct {
    bool flag;
    int reason;
    const char* text;
  } cases[] = {{true, SearchTimerCommon::NOT_STOPPED, "other reason"},
               {false, SearchTimerCommon::NOT_STOPPED, "other reason"},
               {true, SearchTimerCommon::TIME_OR_NODES, "time"},
               {true, SearchTimerCommon::MEMORY, "memory full"},
               {true, SearchTimerCommon::REQUESTED, "outside"}};
  for (const auto& c : cases) {
    Root<ProgressEval, StoppingRecorder> root(zuk::test::stateFromSfen(QUIET, WHITE), 1);
    root.recorder.searcher = root.searcher.get();
    root.recorder.flag = c.flag;
    root.recorder.reason = c.reason;
    game_playing::MoveWithComment result;
    test::StderrCapture capture;
    const Move move = root.deepen(1200, 200, 400, &result);
    const std::string log = capture.text();
    EXPECT_NE(log.find(std::string("iteration stop at 400 by ") + c.text + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("iteration stop at ", log.find("iteration stop at ") + 1), std::string::npos) << log;
    EXPECT_EQ(root.monitor->depths, (std::vector<int>{0, 2})) << "no further iteration" << log;
    EXPECT_TRUE(move.isNormal());
    EXPECT_EQ(result.move, move);
  }
}

TEST_F(AlphaBeta2Test, NodeLimitStopsTheIterations) {
  Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), 1);
  test::StderrCapture capture;
  const Move move = root.deepen(2000, 200, 400, nullptr, 0);
  EXPECT_TRUE(move.isNormal());
  EXPECT_EQ(root.monitor->depths, (std::vector<int>{0, 2}));
  EXPECT_NE(capture.text().find("iteration stop at 400 by node count\n"), std::string::npos) << capture.text();
}

class AlphaBeta2ClockTest : public AlphaBeta2Test {
 protected:
  void SetUp() override {
    AlphaBeta2Test::SetUp();
    fakeNowAlphaBeta2 = 1000000;
    setTimerClockForTesting(&fakeClockAlphaBeta2);
  }
  void TearDown() override {
    setTimerClockForTesting(nullptr);
    LibraryConfig::setUsiMode(false);
    AlphaBeta2Test::TearDown();
  }
};

// Each ordinary iteration takes 2 s of a 9 s standard time: after the first, 2 s x 4 > 7 s left
// stops the iterations; with the root unsettled the coefficient is at most 0.5 and they go on.
TEST_F(AlphaBeta2ClockTest, NextIterationFitsTheTimeLeft) {
  for (const bool unsettled : {false, true}) {
    auto acting = std::make_shared<Acting>();
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), 1, 0, acting);
    acting->timer = root.searcher->common.get();
    acting->msPerIteration = 2000;
    acting->unsettle = unsettled;
    test::StderrCapture capture;
    root.deepen(800, 200, 400, nullptr, 0xffffffffu, {9000, 60000});
    const std::string log = capture.text();
    if (unsettled) {
      EXPECT_EQ(acting->depths, (std::vector<int>{0, 2, 3, 4}));
      EXPECT_EQ(log.find("iteration stop at"), std::string::npos) << log;
    } else {
      EXPECT_EQ(acting->depths, (std::vector<int>{0, 2}));
      EXPECT_NE(log.find("iteration stop at 400 by time\n"), std::string::npos) << log;
    }
  }
}

// A search that ends on its own, before its time and before a stop request, tells its monitors
// why, once; the time and a stop request are no news. A move generator that cannot be allocated
// fails the search as a full table does.
TEST_F(AlphaBeta2ClockTest, ASearchThatEndsOnItsOwnTellsWhy) {
  const struct {
    const char* name;
    std::uint32_t nodeLimit;
    std::pair<std::int64_t, std::int64_t> times;
    int stopAtRootMove;
    bool failAllocation;
    std::vector<std::string> told;
  } cases[] = {
      {"depth limit", 0xffffffffu, {ROOT_LIMIT_NONE, ROOT_LIMIT_NONE}, 0, false, {"depth 4 "}},
      {"depth limit within its time", 0xffffffffu, {600000, 600000}, 0, false, {"depth 4 "}},
      {"node limit", 0, {ROOT_LIMIT_NONE, ROOT_LIMIT_NONE}, 0, false, {"nodes 2 "}},
      {"time", 0xffffffffu, {9000, 60000}, 0, false, {}},
      {"stop request", 0xffffffffu, {ROOT_LIMIT_NONE, ROOT_LIMIT_NONE}, 3, false, {}},
      {"failure", 0xffffffffu, {ROOT_LIMIT_NONE, ROOT_LIMIT_NONE}, 0, true, {"failure 2 table full"}},
  };
  for (const auto& c : cases) {
    auto acting = std::make_shared<Acting>();
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), 0, 0, acting);
    acting->timer = root.searcher->common.get();
    acting->msPerIteration = 2000;
    acting->stopAtRootMove = c.stopAtRootMove;
    test::StderrCapture capture;
    failMoveGeneratorAllocationForTesting(c.failAllocation);
    root.deepen(800, 200, 400, nullptr, c.nodeLimit, c.times);
    failMoveGeneratorAllocationForTesting(false);
    EXPECT_EQ(acting->ownEnds, c.told) << c.name;
  }
}

// A stop inside a root search ends the whole search through its handlers: the exception is
// written outside USI mode only, and the caller still gets a result record.
TEST_F(AlphaBeta2ClockTest, StopInsideARootSearchEndsTheSearch) {
  for (const bool usi : {false, true}) {
    LibraryConfig::setUsiMode(usi);
    auto acting = std::make_shared<Acting>();
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE), 1, 0, acting);
    acting->timer = root.searcher->common.get();
    acting->stopAtRootMove = 1;
    game_playing::MoveWithComment result;
    test::StderrCapture capture;
    EXPECT_EQ(root.deepen(1200, 200, 600, &result), MOVE_INVALID)
        << "no root search after the quiescence step returned";
    const bool written = capture.text().find("std exception time limit over\n") != std::string::npos;
    EXPECT_EQ(written, !usi) << capture.text();
    EXPECT_EQ(root.searcher->common->stopReason, SearchTimerCommon::REQUESTED);
    EXPECT_EQ(result.move, MOVE_INVALID);
    EXPECT_EQ(result.root_limit, 600);
  }
}

// A time-out in the root move loop after a first best move: a best move other than the table's
// is kept and returned; the table's own move goes on as the error. The root is restored in both.
TEST_F(AlphaBeta2ClockTest, TimeOutKeepsABetterMoveThanTheTables) {
  for (const bool tableMoveFirst : {false, true}) {
    auto acting = std::make_shared<Acting>();
    Root<ProgressEval> root(zuk::test::stateFromSfen("startpos"), 2, 0, acting);
    acting->timer = root.searcher->common.get();
    acting->stopAtRootMove = 2;
    state::NumEffectState position(root.searcher->state);
    move_generation::MoveVector all;
    move_generation::generateAllLegalMoves(position, all);
    const hash::HashKey key = hash::HashKey::fromState(position);
    if (tableMoveFirst) root.table.allocate(key, 600)->best_move = MoveLogProb(all[0], 100);
    MoveLogProb best(MOVE_INVALID, 0);
    test::StderrCapture capture;
    if (tableMoveFirst) {
      EXPECT_THROW(root.search(600, best), misc::NoMoreTime);
      EXPECT_EQ(best.move, all[0]);
    } else {
      root.search(600, best);
      EXPECT_TRUE(best.move.isNormal());
      EXPECT_NE(capture.text().find("! use better move than the last best move\n"), std::string::npos);
    }
    EXPECT_EQ(root.searcher->common->stopReason, SearchTimerCommon::REQUESTED);
    EXPECT_TRUE(root.searcher->stopping());
    EXPECT_EQ(hash::HashKey::fromState(root.searcher->state), key) << "the root position is back";
    EXPECT_EQ(root.searcher->curDepth(), 0);
  }
}

// A monitor that requests a stop when the root is searched at a depth for the second time: the
// repeat of an iteration after the mate pass over its line stored something new.
struct StopInRepeat : Recording {
  SearchTimerCommon* timer = nullptr;  // not owned: the timer holds the monitor
  int depth = 0;
  int starts = 0;
  void newDepth(int d) override {
    Recording::newDepth(d);
    if (d == depth && ++starts == 2) timer->requestStop();
  }
};

// A stop in the repeat of an iteration whose first search chose a new move leaves the answer at
// the last finished iteration's move: the result keeps that move's line and value, never the new move's
// (which does not fit after the answer), and no line without a move (a stop in the first
// iteration's repeat).
TEST_F(AlphaBeta2Test, StopInARepeatedIterationKeepsTheLineOfTheAnswer) {
  const struct {
    const char* sfen;
    int depth;  // the iteration searched again, in limit / 200
    int value;  // the answer's, in hundredths of a pawn from BLACK's side
  } cases[] = {
      // The repeat's first search reports another move worth 6033 before the stop.
      {"3gg3l/+Br5s1/ppppNpkpp/5r3/4Sn1G1/1PP2P1P1/P1SPPBP1P/9/LN1GK1SNL b L2P 1", 4, 5850},
      // No answer: no value, whatever the first search reported (-400).
      {"ln3gsn1/3sg2bl/2ppppppp/p5k2/9/P2G1nP1P/1P2PP1P1/1B1G1KR2/L1S3SNL w R3p 1", 2, 0},
  };
  for (const auto& c : cases) {
    auto monitor = std::make_shared<StopInRepeat>();
    Root<OpenMidEndingEval> root(zuk::test::stateFromSfen(c.sfen), 0, 0, monitor);
    monitor->timer = root.searcher->common.get();
    monitor->depth = c.depth;
    game_playing::MoveWithComment result;
    test::StderrCapture capture;
    root.deepen(800, 200, 400, &result);
    ASSERT_EQ(monitor->starts, 2) << c.sfen << ": the iteration is not searched again";
    ASSERT_TRUE(root.searcher->stopping()) << c.sfen;
    state::NumEffectState line(root.searcher->rootState);
    // The answer's own value (BLACK's side), not that of the line reported last.
    EXPECT_EQ(result.value, c.value) << c.sfen;
    EXPECT_EQ(result.mate, 0) << c.sfen;
    if (!result.move.isNormal()) {
      EXPECT_TRUE(result.moves.empty()) << c.sfen << ": a line without a move";
      continue;
    }
    // A GUI takes the last line shown for the answer's: it begins with the answer, with its score.
    ASSERT_FALSE(monitor->shownLines.empty()) << c.sfen;
    const ShownLine& shown = monitor->shownLines.back();
    EXPECT_EQ(shown.current, result.move) << c.sfen;
    const ShownScore black = root.searcher->rootState.turn() == BLACK ? shown.score : shown.score.negated();
    EXPECT_EQ(black, (ShownScore{result.value, result.mate})) << c.sfen;
    std::vector<Move> answerLine{result.move};
    answerLine.insert(answerLine.end(), result.moves.begin(), result.moves.end());
    EXPECT_EQ(monitor->shownMoves.back(), answerLine) << c.sfen;
    ASSERT_TRUE(line.isValidMove(result.move, true)) << c.sfen;
    line.makeMove(result.move);
    for (const Move m : result.moves) {
      const bool pass = m.isPass() && m.player() == line.turn();
      if (!pass && !line.isValidMove(m, true)) {
        ADD_FAILURE() << c.sfen << ": " << m << " after " << result.move;
        break;
      }
      line.makeMove(m);
    }
  }
}

// A stop from another thread at a few points of a search without limits always ends it with a
// legal move, or with none when no root search after the quiescence step returned.
TEST_F(AlphaBeta2Test, StopFromAnotherThreadEndsTheSearch) {
  for (const int delayMs : {0, 5, 40, 200}) {
    Root<ProgressEval> root(zuk::test::stateFromSfen("startpos"));
    state::NumEffectState position(root.searcher->state);
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(position, legal);
    const std::shared_ptr<SearchTimerCommon> timer = root.searcher->common;
    auto search = std::async(std::launch::async, [&] { return root.deepen(4000, 200, 400); });
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    timer->requestStop();
    ASSERT_EQ(search.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "hang after " << delayMs;
    const Move move = search.get();
    if (move != MOVE_INVALID) {
      EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << delayMs;
    }
  }
}

// Over positions with checks, pins, pawn-drop mate candidates, a single move and a missing king,
// the search answers a legal move, or nothing only when no legal move exists.
TYPED_TEST(AlphaBeta2EvalTest, SearchAnswersALegalMove) {
  const std::pair<const char*, Player> positions[] = {
      {ONE_ESCAPE, WHITE},
      {GOLD_DROP_MATE, WHITE},
      {BLACK_MATED, WHITE},
      {QUIET, WHITE},
      {"4k4/4r4/9/9/4B4/9/9/9/4K4 b P 1", BLACK},  // BLACK's bishop pinned against its king
      {"4k4/9/4P4/9/9/9/9/9/4K4 b P 1", BLACK},    // pawn drop in front of the king
      {"9/9/9/9/9/9/9/9/4K4 b RB 1", WHITE},       // no WHITE king
      {"startpos", BLACK},
  };
  for (const auto& [sfen, restTo] : positions) {
    Root<TypeParam> root(std::string(sfen) == "startpos" ? zuk::test::stateFromSfen(sfen)
                                                         : zuk::test::stateFromSfen(sfen, restTo));
    state::NumEffectState position(root.searcher->state);
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(position, legal);
    const Move move = root.deepen(600, 200, 400);
    if (legal.empty()) {
      EXPECT_EQ(move, MOVE_INVALID) << sfen;
    } else {
      EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << sfen << " " << move;
    }
  }
}

TEST_F(AlphaBeta2Test, RepeatedRunsAgree) {
  std::vector<std::pair<Move, std::uint64_t>> runs;
  for (int i = 0; i < 2; ++i) {
    Root<ProgressEval> root(zuk::test::stateFromSfen(QUIET, WHITE));
    game_playing::MoveWithComment result;
    const Move move = root.deepen(1000, 200, 400, &result);
    runs.push_back({move, result.node_count});
    EXPECT_EQ(result.move, move);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace zuk::search

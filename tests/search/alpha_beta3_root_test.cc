// AlphaBeta3's iterative deepening and root search: iterations and their log, the time test
// between iterations, stops, the result in the table, mates against the reference solver and
// legal answers.
#include "search/alpha_beta3_fixture.h"

#include "core/table_full.h"
#include "search/simple_hash_record.h"
#include "support/mate_reference.h"
#include "support/position_builder.h"
#include "support/stderr_capture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <numeric>
#include <random>
#include <sstream>
#include <thread>

namespace zuk::search::alpha_beta3_test {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The root limits of the iterations, from their header lines ("<limit> sec ... mpn ...").
std::vector<int> iterationLimits(const std::string& log) {
  std::vector<int> limits;
  for (const std::string& line : linesOf(log)) {
    std::istringstream in(line);
    int limit;
    std::string word;
    if (in >> limit >> word && word == "sec" && line.find(" mpn ") != std::string::npos) limits.push_back(limit);
  }
  return limits;
}

// A move in CSA text: sign, origin and destination digits, a piece name.
bool isCsaMove(const std::string& t, std::size_t at) {
  if (at + 7 > t.size() || (t[at] != '+' && t[at] != '-')) return false;
  for (std::size_t i = 1; i <= 4; ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[at + i]))) return false;
  return std::isupper(static_cast<unsigned char>(t[at + 5])) && std::isupper(static_cast<unsigned char>(t[at + 6]));
}

// "  <move> <value, width 6> <length, width 3>  <the moves after the first>".
bool isRootLine(const std::string& line) {
  if (line.size() < 21 || line.compare(0, 2, "  ") != 0 || !isCsaMove(line, 2) || line[9] != ' ') return false;
  std::istringstream fields(line.substr(10, 6) + " " + line.substr(17, 3));
  int value;
  std::size_t length;
  if (!(fields >> value >> length) || line[16] != ' ' || line.compare(20, 2, "  ") != 0) return false;
  if (line.size() != 22 + 7 * (length - 1)) return false;
  for (std::size_t at = 22; at < line.size(); at += 7)
    if (!isCsaMove(line, at)) return false;
  return true;
}

bool isLegal(const SimpleState& s, Move m) {
  const std::vector<Move> legal = test::referenceLegalMoves(s);
  return std::find(legal.begin(), legal.end(), m) != legal.end();
}

TEST_F(AlphaBeta3Test, IterationsRunFromLimitZeroByHundredsUpToTheMaximum) {
  struct Case {
    int maxLimit;
    std::vector<int> iterations;
  };
  const Case cases[] = {{0, {0}}, {250, {0, 100, 200}}, {-1, {}}};
  const SimpleState start = test::stateFromSfen("startpos");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLimit);
    AlphaBeta3& s = searcherOn(start, 2);
    VisitLog log;
    log.attach(s);
    Move best;
    std::string text;
    {
      test::StderrCapture capture;
      best = s.iterativeDeepening(c.maxLimit);
      text = capture.text();
    }
    EXPECT_EQ(iterationLimits(text), c.iterations);
    EXPECT_NE(text.find("finish sec "), std::string::npos);
    if (c.iterations.empty()) {
      EXPECT_EQ(best, MOVE_INVALID);
      EXPECT_TRUE(log.visits().empty());
    } else {
      EXPECT_TRUE(isLegal(start, best));
    }
    if (c.maxLimit == 0) {
      ASSERT_FALSE(log.atPly(1).empty());
      for (const Visit& v : log.atPly(1)) EXPECT_EQ(v.limit, -100);
    }
  }
}

// The final report's table of nodes by ply has a row per quarter of the deepest ply: with the
// deepest ply below 4 one row, showing ply 0 four times.
TEST_F(AlphaBeta3Test, TheFinalReport) {
  AlphaBeta3& s = searcherOn("startpos", 2);
  std::string text;
  {
    test::StderrCapture capture;
    s.iterativeDeepening(0);
    text = capture.text();
  }
  EXPECT_LT(AlphaBeta3::shared().maxNodePly, 4);
  const std::vector<std::string> lines = linesOf(text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "   depth  0  0.00%   depth  0  0.00%   depth  0  0.00%   depth  0  0.00%");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("depth") == 3; }), 1);
  EXPECT_NE(text.find("\ntable 1 0 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("#total : "), std::string::npos);
}

// Every new best root move is logged from the iteration at limit 100 on, with its value, the
// length of its line and the line after it.
TEST_F(AlphaBeta3Test, RootLinesFromTheSecondIteration) {
  for (const int maxLimit : {0, 100}) {
    SCOPED_TRACE(maxLimit);
    AlphaBeta3& s = searcherOn("startpos", 1);
    std::string text;
    {
      test::StderrCapture capture;
      s.iterativeDeepening(maxLimit);
      text = capture.text();
    }
    const std::vector<std::string> lines = linesOf(text);
    const auto rootLines = std::count_if(lines.begin(), lines.end(), isRootLine);
    EXPECT_EQ(rootLines > 0, maxLimit == 100) << text;
  }
}

std::atomic<std::int64_t> fakeNowAlphaBeta3Root{0};
std::int64_t fakeClockAlphaBeta3Root() { return fakeNowAlphaBeta3Root.load(); }

// Moves the clock as the iterations go: 2 seconds pass in the first, and the second ends with
// `remaining` milliseconds of the 20 seconds left.
struct ClockScript {
  AlphaBeta3* searcher;
  std::int64_t remaining;
  std::vector<int> rootLimits;
  static void atNode(void* context, int, const AlphaBeta3::NodeRecord&) {
    ClockScript& script = *static_cast<ClockScript*>(context);
    const int limit = script.searcher->node(0).limit;
    if (script.rootLimits.empty() || script.rootLimits.back() != limit) script.rootLimits.push_back(limit);
    fakeNowAlphaBeta3Root = limit == 0 ? 2000 : 20000 - script.remaining;
  }
};

// The next iteration is expected to take coefficient (4) times the time up to the start of the
// last: started at 2 seconds, it needs 8, and 7.5 left end the search.
TEST_F(AlphaBeta3Test, AnIterationThatWouldNotFinishInTimeIsNotStarted) {
  struct Case {
    std::int64_t remaining;
    std::vector<int> iterations;
  };
  const Case cases[] = {{7500, {0, 100}}, {8500, {0, 100, 200}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    fakeNowAlphaBeta3Root = 0;
    setTimerClockForTesting(&fakeClockAlphaBeta3Root);
    AlphaBeta3& s = searcherOn("startpos", 2);
    ClockScript script{&s, c.remaining, {}};
    s.setNodeObserver(&ClockScript::atNode, &script);
    std::string text;
    {
      test::StderrCapture capture;
      s.iterativeDeepening(200, 20000, 100000);
      text = capture.text();
    }
    setTimerClockForTesting(nullptr);
    EXPECT_EQ(script.rootLimits, c.iterations);
    if (c.iterations.size() == 2) {
      EXPECT_NE(text.find("\nexpected timeover\n"), std::string::npos);
    }
  }
}

// A stop request ends the search at the next time test as a time-out does: the answer is the
// best move of the last iteration completed, and the searcher is back at the root.
TEST_F(AlphaBeta3Test, AStopEndsTheSearchWithTheLastCompletedIteration) {
  struct StopScript {
    AlphaBeta3* searcher;
    Move bestBefore = MOVE_INVALID;
    static void atNode(void* context, int ply, const AlphaBeta3::NodeRecord&) {
      StopScript& script = *static_cast<StopScript*>(context);
      AlphaBeta3& s = *script.searcher;
      if (s.node(0).limit != 300 || ply < 2 || script.bestBefore != MOVE_INVALID) return;
      script.bestBefore = AlphaBeta3::shared().bestMoveMemory[s.node(0).key].move;
      s.common->requestStop();
      AlphaBeta3::shared().evaluationCount = AlphaBeta3::TIME_TEST_PERIOD - 1;
    }
  };
  const SimpleState start = test::stateFromSfen("startpos");
  AlphaBeta3& s = searcherOn(start, 2);
  StopScript script{&s};
  s.setNodeObserver(&StopScript::atNode, &script);
  std::string text;
  Move best;
  {
    test::StderrCapture capture;
    best = s.iterativeDeepening(1000);
    text = capture.text();
  }
  ASSERT_NE(script.bestBefore, MOVE_INVALID);
  EXPECT_EQ(best, script.bestBefore);
  EXPECT_NE(text.find("\ntimeover\n"), std::string::npos);
  EXPECT_EQ(iterationLimits(text), (std::vector<int>{0, 100, 200, 300}));
  EXPECT_EQ(hash::HashKey::fromState(s.position()), hash::HashKey::fromState(start));
  EXPECT_EQ(s.currentPly(), 0);
}

// Each iteration stores its best move and value as a lower bound for the side to move.
TEST_F(AlphaBeta3Test, TheResultGoesIntoThePlayersTable) {
  const SimpleState position = test::stateFromSfen("4k4/9/4P4/9/9/9/9/4K4/8R b G 1");
  AlphaBeta3& s = searcherOn(position);
  const Move best = s.iterativeDeepening(300);
  const SimpleHashRecord* record = table_->find(hash::HashKey::fromState(position));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(best, move("G*5b", position));
  EXPECT_EQ(record->best_move.move, best);
  EXPECT_EQ(record->best_move.logProb, 100);
  EXPECT_EQ(record->lower_limit, 300);
  EXPECT_EQ(record->lower_bound, AlphaBeta3::MATE_VALUE - 2);
}

// A full table leaves the search; the searcher is back at the root and searches again.
TEST_F(AlphaBeta3Test, AFullTableLeavesTheSearch) {
  const SimpleState start = test::stateFromSfen("startpos");
  searcher_.reset();
  table_ = std::make_unique<SimpleHashTable>(1, 0, 0);
  table_->allocate(hash::HashKey(), 0);
  searcher_ = std::make_unique<AlphaBeta3>(NumEffectState(start), table_.get(), &recorder_, test::neutralStandardSet());
  EXPECT_THROW(searcher_->iterativeDeepening(200), container::TableFull);
  EXPECT_EQ(hash::HashKey::fromState(searcher_->position()), hash::HashKey::fromState(start));
  EXPECT_NO_THROW(searcher_->iterativeDeepening(200));
}

// Mates in one are played at every depth, mates in three found from limit 400, against the
// reference solver on seeded endgames.
TEST_F(AlphaBeta3Test, MatesAsTheReferenceFindsThem) {
  std::mt19937 rng(11);
  test::EndgameOptions options;
  options.attackerKingPercent = 100;
  int mates[4] = {};
  for (int i = 0; i < 5000 && (mates[1] < 25 || mates[3] < 25); ++i) {
    const SimpleState s = test::randomEndgame(rng, options);
    const int length = test::referenceMateLength(s, 3);
    if (length == 0 || mates[length] >= 25) continue;
    ++mates[length];
    for (const int limit : length == 1 ? std::vector<int>{0, 400} : std::vector<int>{400}) {
      const Move best = searcherOn(s).iterativeDeepening(limit);
      EXPECT_TRUE(test::referenceMoveMatesWithin(s, best, length)) << text(best) << " " << limit;
    }
  }
  EXPECT_EQ(mates[1], 25);
  EXPECT_EQ(mates[3], 25);
}

// A pawn drop that mates is against the rules: never a root move, even when it is the only mate.
TEST_F(AlphaBeta3Test, APawnDropThatMatesIsNeverPlayed) {
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    const SimpleState position = side.position("7lk/9/7G1/9/9/9/9/9/K8 b P 1");
    ASSERT_EQ(test::referenceMateLength(position, 1), 0);
    for (const int limit : {0, 400}) {
      const Move best = searcherOn(position).iterativeDeepening(limit);
      EXPECT_TRUE(isLegal(position, best)) << text(best);
    }
  }
}

// Along seeded random games the answer is always one of the legal moves.
TEST_F(AlphaBeta3Test, AnswersAreLegalMoves) {
  std::mt19937 rng(5);
  for (int i = 0; i < 8; ++i) {
    const SimpleState position = test::randomGamePosition(rng, 20 + 10 * i);
    const Move best = searcherOn(position).iterativeDeepening(300);
    if (test::referenceLegalMoves(position).empty())
      EXPECT_EQ(best, MOVE_INVALID);
    else
      EXPECT_TRUE(isLegal(position, best)) << text(best);
  }
  const Move none = searcherOn("4k4/9/9/9/9/9/1s7/g8/K8 b - 1").iterativeDeepening(200);
  EXPECT_EQ(none, MOVE_INVALID);
}

// Two searches started together on two threads run one after the other.
TEST_F(AlphaBeta3Test, SearchesOnTwoThreadsDoNotOverlap) {
  struct Trace {
    std::mutex mutex;
    std::vector<int> order;
  } trace;
  struct Tagged {
    Trace* trace;
    int tag;
    static void atNode(void* context, int, const AlphaBeta3::NodeRecord&) {
      Tagged& t = *static_cast<Tagged*>(context);
      std::lock_guard<std::mutex> guard(t.trace->mutex);
      t.trace->order.push_back(t.tag);
    }
  };
  std::atomic<int> ready{0};
  const auto run = [&](int tag, const char* sfen) {
    SimpleHashTable table(100000, 0, 0);
    CountRecorder recorder;
    AlphaBeta3 s(NumEffectState(test::stateFromSfen(sfen)), &table, &recorder, test::neutralStandardSet());
    Tagged tagged{&trace, tag};
    s.setNodeObserver(&Tagged::atNode, &tagged);
    ++ready;
    while (ready < 2) std::this_thread::yield();
    s.iterativeDeepening(400);
  };
  std::thread first(run, 1, "startpos");
  std::thread second(run, 2, "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2");
  first.join();
  second.join();
  ASSERT_FALSE(trace.order.empty());
  const auto changes = std::inner_product(trace.order.begin() + 1, trace.order.end(), trace.order.begin(), 0,
                                          std::plus<>(), [](int a, int b) { return a != b ? 1 : 0; });
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace zuk::search::alpha_beta3_test

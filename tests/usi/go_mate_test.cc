// The "go mate" handler driven step by step: a scripted clock, memory reading and search step,
// and the lines it writes. Then the real search step on frozen mates, its lines replayed by the
// reference.

#include "usi/go_mate.h"

#include "checkmate/mate_fixtures.h"
#include "record/usi.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <new>
#include <sstream>
#include <stdexcept>

namespace zuk::test {
namespace {

using checkmate::ProofDisproof;
using front_end::MateStepResult;

// One step of the script: what the step answers and the clock and memory reading after it.
struct ScriptedStep {
  std::int64_t clockAfter;
  double memoryRatio;
  ProofDisproof answer = ProofDisproof(10, 10);
  std::uint32_t nodes = 100000;
  std::vector<Move> line = {};
};

struct Transcript {
  std::vector<std::uint32_t> budgets;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
};

// Runs the handler over the script; the clock reads 1000 at the start. Running out of script
// fails the test.
Transcript runScript(std::int64_t limit, std::deque<ScriptedStep> script, std::function<void()> failure = nullptr,
                     std::function<bool()> stop = nullptr) {
  Transcript t;
  std::int64_t now = 1000;
  double ratio = 0;
  front_end::GoMateHooks hooks;
  hooks.clock = [&] { return now; };
  hooks.memoryRatio = [&] { return ratio; };
  hooks.step = [&](std::uint32_t budget, std::int64_t deadline) {
    EXPECT_EQ(deadline, limit == front_end::UnlimitedMateTime ? front_end::NoMateDeadline : 1000 + limit);
    t.budgets.push_back(budget);
    if (failure) failure();
    if (script.empty()) throw std::logic_error("the script ran out");
    const ScriptedStep step = script.front();
    script.pop_front();
    now = step.clockAfter;
    ratio = step.memoryRatio;
    return MateStepResult{step.answer, step.nodes, step.line};
  };
  hooks.writeLine = [&](const std::string& line) { t.lines.push_back(line); };
  hooks.writeError = [&](const std::string& line) { t.errors.push_back(line); };
  hooks.stopRequested = std::move(stop);
  front_end::runGoMate(limit, hooks);
  return t;
}

TEST(GoMateStepsTest, TheFirstStepSizesTheSecondAndTheProofAnswers) {
  const std::vector<Move> line = {Move(Position(5, 2), GOLD, BLACK)};
  const Transcript t = runScript(60000, {{1500, 0.1}, {2500, 0.1, ProofDisproof::Checkmate(), 300000, line}});
  EXPECT_EQ(t.budgets, (std::vector<std::uint32_t>{100000, 500000}));
  // Totals of the whole search so far, and whole nodes per second.
  EXPECT_EQ(t.lines,
            (std::vector<std::string>{"info time 500 nodes 100000 nps 200000 hashfull 100",
                                      "info time 1500 nodes 400000 nps 266666 hashfull 100", "checkmate G*5b"}));
  EXPECT_TRUE(t.errors.empty());
}

TEST(GoMateStepsTest, TheAnswerIsTheOnlyCheckmateLineAndTheLast) {
  struct Case {
    const char* name;
    std::int64_t limit;
    std::deque<ScriptedStep> script;
    std::string answer;
    std::size_t infoLines;
  };
  const Case cases[] = {
      {"disproof", 60000, {{1100, 0.1, ProofDisproof::NoCheckmate()}}, "checkmate nomate", 1},
      {"pawn drop only", 60000, {{1100, 0.1, ProofDisproof::PawnCheckmate()}}, "checkmate nomate", 1},
      {"loop at the root", 60000, {{1100, 0.1, ProofDisproof::LoopDetection()}}, "checkmate nomate", 1},
      {"time limit reached", 2000, {{1500, 0.1}, {3000, 0.1}}, "checkmate timeout", 2},
      {"memory above nine tenths", 60000, {{1500, 0.901}}, "checkmate timeout", 1},
      {"memory at nine tenths goes on", 60000, {{1500, 0.9}, {1600, 0.95}}, "checkmate timeout", 2},
      // A proof wins over the time limit: it was found.
      {"proof after the limit",
       1000,
       {{5000, 0.1, ProofDisproof::Checkmate(), 5, {Move(Position(5, 2), GOLD, BLACK)}}},
       "checkmate G*5b",
       1},
      // Without a limit only an answer ends the search; the quick steps share their info lines.
      {"no limit",
       front_end::UnlimitedMateTime,
       {{500000, 0.1}, {500050, 0.1, ProofDisproof(1, 1), 1600000}, {500060, 0.1, ProofDisproof::NoCheckmate()}},
       "checkmate nomate",
       2},
  };
  for (const Case& c : cases) {
    const Transcript t = runScript(c.limit, c.script);
    ASSERT_FALSE(t.lines.empty()) << c.name;
    EXPECT_EQ(t.lines.back(), c.answer) << c.name;
    EXPECT_EQ(t.lines.size(), c.infoLines + 1) << c.name;
    for (std::size_t i = 0; i + 1 < t.lines.size(); ++i) EXPECT_EQ(t.lines[i].rfind("info time ", 0), 0u) << c.name;
  }
}

TEST(GoMateStepsTest, AStopRequestEndsTheSearchUnlessItHasAnswered) {
  // "stop" comes during the second step, which winds up; the handler then answers, whatever
  // the time left.
  int steps = 0;
  bool stop = false;
  Transcript t = runScript(
      60000, {{1200, 0.1}, {1300, 0.1, ProofDisproof(1, 1), 123}, {1400, 0.1}}, [&] { stop = ++steps == 2; },
      [&] { return stop; });
  EXPECT_EQ(t.lines.back(), "checkmate timeout");
  EXPECT_EQ(t.budgets.size(), 2u);
  t = runScript(front_end::UnlimitedMateTime, {{1300, 0.1, ProofDisproof::NoCheckmate()}}, nullptr,
                [] { return true; });
  EXPECT_EQ(t.lines.back(), "checkmate nomate");
}

TEST(GoMateStepsTest, AHashfullAboveNineHundredEndsTheSearch) {
  const Transcript t = runScript(60000, {{1500, 0.9015}});
  EXPECT_EQ(t.lines,
            (std::vector<std::string>{"info time 500 nodes 100000 nps 200000 hashfull 901", "checkmate timeout"}));
}

// No time elapsed and no memory reading: both factors are unbounded, nothing divides by zero,
// and the next step gets the largest budget.
TEST(GoMateStepsTest, ElapsedZeroAndRatioZeroAreHandled) {
  const Transcript t = runScript(60000, {{1000, 0}, {1000, 0, ProofDisproof::NoCheckmate()}});
  EXPECT_EQ(t.lines.front(), "info time 0 nodes 100000 nps 0 hashfull 0");
  EXPECT_EQ(t.budgets, (std::vector<std::uint32_t>{100000, 1600000}));
}

// Steps cut short by the root's proof number are not repeated with the same budget: it doubles
// (or passes the proof number) until it cannot grow, and then the handler answers. The info
// lines come at most one a step and ten a second.
TEST(GoMateStepsTest, AStepWithoutProgressGrowsTheBudgetOrAnswers) {
  std::deque<ScriptedStep> script = {{1010, 0.1, ProofDisproof(5, 5), 100000},
                                     {1020, 0.1, ProofDisproof(3000000, 5), 1000}};
  for (int i = 0; i < 40; ++i) script.push_back({1030 + i * 10, 0.1, ProofDisproof(80000000, 5), 1000});
  const Transcript t = runScript(60000, script);
  ASSERT_GE(t.budgets.size(), 4u);
  EXPECT_EQ(t.budgets[2], 6000000u);  // above the root's proof number
  for (std::size_t i = 3; i < t.budgets.size(); ++i) EXPECT_GT(t.budgets[i], t.budgets[i - 1]);
  EXPECT_EQ(t.budgets.back(), front_end::MaxMateBudget);
  EXPECT_EQ(t.lines.back(), "checkmate timeout");
  // Steps 10 ms apart: one line for the first, one at 100 ms, and one with the answer.
  EXPECT_LE(t.lines.size() - 1, 3u);
  EXPECT_LT(t.budgets.size(), 20u);
}

TEST(GoMateStepsTest, AFailingStepIsReportedAndAnsweredTimeout) {
  const std::function<void()> failures[] = {[] { throw std::bad_alloc(); },
                                            [] { throw std::runtime_error("table broken\nbadly"); }, [] { throw 7; }};
  const std::string reasons[] = {"go mate failed: out of memory", "go mate failed: table broken badly",
                                 "go mate failed: unknown failure"};
  for (int i = 0; i < 3; ++i) {
    const Transcript t = runScript(60000, {}, failures[i]);
    EXPECT_EQ(t.lines, std::vector<std::string>{"checkmate timeout"});
    EXPECT_EQ(t.errors, std::vector<std::string>{reasons[i]});
  }
}

// A fake search whose steps take time in proportion to their budget (a thousand nodes a
// millisecond), and wind up, as the real one does, within a poll's time of their deadline: the
// answer never comes later than the limit plus 200 ms, and the totals of the info lines grow.
TEST(GoMateStepsTest, TheAnswerComesByTheLimitWhateverTheSteps) {
  constexpr std::int64_t pollMilliseconds = 5;
  for (const std::int64_t limit : {1000, 3000, 10000, 60000}) {
    std::int64_t now = 0;
    std::vector<std::string> lines;
    front_end::GoMateHooks hooks;
    hooks.clock = [&] { return now; };
    hooks.memoryRatio = [] { return 0.01; };
    hooks.step = [&](std::uint32_t budget, std::int64_t deadline) {
      const std::int64_t wanted = now + budget / 1000;
      const std::int64_t end = wanted <= deadline ? wanted : deadline + pollMilliseconds;
      const auto nodes = static_cast<std::uint32_t>((end - now) * 1000);
      now = end;
      return MateStepResult{ProofDisproof(10, 10), nodes, {}};
    };
    hooks.writeLine = [&](const std::string& line) { lines.push_back(line); };
    hooks.writeError = [](const std::string&) {};
    front_end::runGoMate(limit, hooks);
    EXPECT_LE(now, limit + 200) << limit;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "checkmate timeout");
    std::uint64_t last = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      std::istringstream is(lines[i]);
      std::string info, timeWord, nodesWord;
      std::int64_t time = 0;
      std::uint64_t nodes = 0;
      is >> info >> timeWord >> time >> nodesWord >> nodes;
      EXPECT_GT(nodes, last) << lines[i];
      last = nodes;
    }
  }
}

TEST(GoMateBudgetTest, NextBudgetInWholeUnitsFromOneToSixteen) {
  struct Case {
    std::uint64_t total;
    std::int64_t limit;
    std::int64_t elapsed;
    double ratio;
    std::uint32_t budget;
  };
  const Case cases[] = {
      {100000, 60000, 500, 0.1, 500000},     // the memory factor 10 is the smaller
      {100000, 60000, 30000, 0.01, 100000},  // the time factor 2 is the smaller: one unit
      {100000, 3000, 2000, 0.1, 100000},     // a factor near 1: 0.75 units become 1
      {190000, 3000, 2900, 0.1, 100000},
      {400000, 3000, 2000, 0.1, 300000},  // 3 units
      {600000, 60000, 500, 0.001, 1600000},
      {1600000, 60000, 59000, 0.0, 800000},  // 8.1 units
      {100000, 60000, 0, 0.5, 100000},       // unbounded time factor, memory factor 2: one unit
      {100000, 60000, 0, 0.0, 1600000},
      {~std::uint64_t{0}, 60000, 0, 0.0, 1600000},
      {100000, front_end::UnlimitedMateTime, 59000, 0.1, 500000},  // no limit: the memory factor
  };
  for (const Case& c : cases)
    EXPECT_EQ(front_end::nextMateBudget(c.total, c.limit, c.elapsed, c.ratio), c.budget)
        << c.total << " " << c.limit << " " << c.elapsed << " " << c.ratio;
}

// The real step on the frozen mates of both colours: the first step proves each, and the line
// it hands over replays as a mate.
TEST(DfpnMateStepTest, FrozenMatesGiveWholeMatingLines) {
  for (const MateFixture& f : MATE_FIXTURES) {
    if (f.mateLength == 0) continue;
    for (const bool turned : {false, true}) {
      const state::SimpleState base = stateFromSfen(f.sfen);
      const state::SimpleState s = turned ? flipped(base) : base;
      std::int64_t now = 0;
      front_end::DfpnMateStep step(state::NumEffectState(s), [&] { return now; });
      const MateStepResult result = step(1600000, 60000);
      ASSERT_TRUE(result.answer.isProven()) << f.sfen;
      std::string why;
      EXPECT_TRUE(isMatingLine(s, result.line, &why)) << f.sfen << " turned " << turned << ": " << why;
      EXPECT_GT(result.nodes, 0u);
    }
  }
}

state::SimpleState frozen(const MateFixture& f, bool turned) {
  const state::SimpleState base = stateFromSfen(f.sfen);
  return turned ? flipped(base) : base;
}

// Completion from a line that stops short, on a table that knows nothing yet: from the root,
// from a defender's turn after a sound check, and after an unsound tail, which is cut first.
TEST(DfpnMateStepTest, ALineThatStopsShortIsReadOnToTheMate) {
  int cases = 0;
  for (const MateFixture& f : MATE_FIXTURES) {
    if (f.mateLength < 5) continue;
    for (const bool turned : {false, true}) {
      const state::SimpleState s = frozen(f, turned);
      const state::NumEffectState root(s);
      std::vector<Move> whole;
      {
        front_end::DfpnMateStep proof(root, [] { return std::int64_t{0}; });
        whole = proof(1600000, 60000).line;
        ASSERT_TRUE(isMatingLine(s, whole)) << f.sfen;
      }
      const std::vector<Move> starts[] = {{}, {whole[0]}, {whole[0], whole[1]}, {whole[0], MOVE_INVALID, whole[1]}};
      for (const std::vector<Move>& start : starts) {
        front_end::DfpnMateStep step(root, [] { return std::int64_t{0}; });
        std::vector<Move> line = start;
        step.completeLine(line, 60000);
        std::string why;
        EXPECT_TRUE(isMatingLine(s, line, &why))
            << f.sfen << " turned " << turned << " from " << start.size() << ": " << why;
        EXPECT_EQ(step.continuations(), 1);
        ++cases;
      }
    }
  }
  EXPECT_GT(cases, 0);
}

TEST(DfpnMateStepTest, ALineThatCannotBeCompletedFails) {
  const MateFixture* longMate = nullptr;
  for (const MateFixture& f : MATE_FIXTURES)
    if (f.mateLength == 7) longMate = &f;
  ASSERT_NE(longMate, nullptr);
  // The time is up before the line is read on.
  front_end::DfpnMateStep late(state::NumEffectState(frozen(*longMate, false)), [] { return std::int64_t{5000}; });
  std::vector<Move> line;
  EXPECT_THROW(late.completeLine(line, 5000), std::runtime_error);
  // No mate from the line's end.
  front_end::DfpnMateStep bare(state::NumEffectState(stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1")),
                               [] { return std::int64_t{0}; });
  line = {Move(Position(5, 8), GOLD, BLACK)};  // a drop that does not check
  EXPECT_THROW(bare.completeLine(line, 60000), std::runtime_error);
  // A whole line needs nothing, whatever the time.
  front_end::DfpnMateStep done(state::NumEffectState(stateFromSfen("4k4/9/4P4/9/9/9/9/9/4K4 b G 1")),
                               [] { return std::int64_t{9999}; });
  line = {Move(Position(5, 2), GOLD, BLACK)};
  EXPECT_EQ(done.completeLine(line, 0), 0u);
  EXPECT_EQ(line.size(), 1u);
  EXPECT_EQ(done.continuations(), 0);
}

// Seeded endgames with a mate within seven plies: every proof the step finds carries a whole
// line, read on from where the table's line stopped when it stops short.
TEST(DfpnMateStepTest, ProvenEndgamesGiveWholeMatingLines) {
  std::mt19937 rng(2807);
  int proven = 0;
  for (int i = 0; i < 400 && proven < 30; ++i) {
    const state::SimpleState s = randomEndgame(rng);
    if (referenceMateLength(s, 5) == 0) continue;
    front_end::DfpnMateStep step{state::NumEffectState(s), [] { return std::int64_t{0}; }};
    const MateStepResult result = step(200000, 60000);
    if (!result.answer.isProven()) continue;
    ++proven;
    std::string why;
    EXPECT_TRUE(isMatingLine(s, result.line, &why)) << s << why;
  }
  EXPECT_GT(proven, 10);
}

// The real step looks at the clock and the stop flag every few thousand nodes and winds up
// soon after either says so, whatever its budget, on a position without mate that would use
// all of it.
TEST(DfpnMateStepTest, AStepEndsSoonAfterItsDeadlineOrAStop) {
  const state::NumEffectState position(stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b RB 1"));
  constexpr std::uint32_t soon = 4 * front_end::DfpnMateStep::PollInterval;
  {
    // The clock reaches the deadline at its third reading.
    int readings = 0;
    front_end::DfpnMateStep step(position, [&] { return std::int64_t{++readings >= 3 ? 5000 : 0}; });
    const MateStepResult result = step(16 * front_end::MateBudgetUnit, 1000);
    EXPECT_FALSE(result.answer.isSolved());
    EXPECT_LT(result.nodes, soon);
  }
  {
    std::atomic<bool> stop{true};
    front_end::DfpnMateStep step(
        position, [] { return std::int64_t{0}; }, &stop);
    const MateStepResult result = step(16 * front_end::MateBudgetUnit, front_end::NoMateDeadline);
    EXPECT_FALSE(result.answer.isSolved());
    EXPECT_LT(result.nodes, soon);
    // Without the stop the same step searches its budget.
    stop = false;
    EXPECT_GT(step(2 * front_end::MateBudgetUnit, front_end::NoMateDeadline).nodes, soon);
  }
}

// Plies after a defender's reply up to which the alternatives are searched by the reference.
constexpr int CheckedRemainingPlies = 13;

// Each defender move of the line is a longest reply: every other legal reply is still mated
// within the plies the line takes after its own (searched by the reference where that is at
// most CheckedRemainingPlies).
void expectLongestReplies(const state::SimpleState& start, const std::vector<Move>& line, const std::string& name) {
  state::SimpleState position = start;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int remaining = static_cast<int>(line.size() - i - 1);
    if (i % 2 == 1 && remaining <= CheckedRemainingPlies) {
      for (const Move reply : referenceLegalMoves(position)) {
        if (reply == line[i]) continue;
        state::SimpleState after = position;
        after.makeMove(reply);
        EXPECT_TRUE(referenceMatesWithin(after, remaining))
            << name << ": after " << i << " plies the reply " << record::usi::moveToStr(reply)
            << " holds out longer than " << record::usi::moveToStr(line[i]);
      }
    }
    position.makeMove(line[i]);
  }
}

// Questions with a known verdict and, for a mate, the length of the line the search gives.
TEST(DfpnMateStepTest, FixturesGiveTheirVerdictAndLinesOfLongestReplies) {
  struct Case {
    const char* name;
    const char* sfen;
    int plies;  // 0: no mate
  };
  const Case cases[] = {
      // After 7d7c+ 7a8a G*7b the reply 8a9b holds two plies longer than 8a9a.
      {"a distant check ends the short reply", "2k6/9/s1+p6/2R6/9/9/9/9/9 b 3GP 1", 7},
      {"the same, the defender holding the rest", "2k6/9/s1+p6/2R6/9/9/9/9/9 b 3GPr2bg3s4n4l16p 1", 7},
      {"mate in one, the defender holding the rest", "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1", 1},
      {"a long chase without the attacker's king", "9/9/9/9/9/9/9/9/2K6 w Rrblp 1", 29},
      {"checks by pawn drops that do not mate", "1k7/6K2/2+R6/9/9/9/9/9/9 b 2P 1", 5},
      {"the shortest mate begins with a pawn drop", "7k1/9/9/9/9/9/6+s2/9/7K1 w rp 1", 5},
      {"only a pawn drop would mate", "7lk/7p1/8K/9/9/9/9/9/9 b P 1", 0},
      {"no check at all", "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0},
  };
  for (const Case& c : cases) {
    const state::SimpleState s = stateFromSfen(c.sfen);
    front_end::DfpnMateStep step{state::NumEffectState(s), [] { return std::int64_t{0}; }};
    MateStepResult result;
    for (std::uint32_t budget = 100000; budget <= 1600000 && !result.answer.isSolved(); budget *= 2)
      result = step(budget, front_end::NoMateDeadline);
    if (c.plies == 0) {
      EXPECT_TRUE(result.answer.isDisproven()) << c.name;
      continue;
    }
    ASSERT_TRUE(result.answer.isProven()) << c.name;
    std::string why;
    EXPECT_TRUE(isMatingLine(s, result.line, &why)) << c.name << ": " << why;
    EXPECT_EQ(result.line.size(), static_cast<std::size_t>(c.plies)) << c.name;
    expectLongestReplies(s, result.line, c.name);
  }
}

}  // namespace
}  // namespace zuk::test

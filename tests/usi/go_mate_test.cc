// The "go mate" handler driven step by step: a scripted clock, memory reading and search step,
// and the lines it writes. Then the real search step on frozen mates, its lines replayed by the
// reference.

#include "usi/go_mate.h"

#include "checkmate/mate_fixtures.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <new>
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
Transcript runScript(int seconds, std::deque<ScriptedStep> script, std::function<void()> failure = nullptr) {
  Transcript t;
  std::int64_t now = 1000;
  double ratio = 0;
  front_end::GoMateHooks hooks;
  hooks.clock = [&] { return now; };
  hooks.memoryRatio = [&] { return ratio; };
  hooks.step = [&](std::uint32_t budget, std::int64_t deadline) {
    EXPECT_EQ(deadline, 1000 + seconds * 1000);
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
  front_end::runGoMate(seconds, hooks);
  return t;
}

TEST(GoMateStepsTest, TheFirstStepSizesTheSecondAndTheProofAnswers) {
  const std::vector<Move> line = {Move(Position(5, 2), GOLD, BLACK)};
  const Transcript t = runScript(60, {{1500, 0.1}, {2500, 0.1, ProofDisproof::Checkmate(), 123, line}});
  EXPECT_EQ(t.budgets, (std::vector<std::uint32_t>{100000, 500000}));
  EXPECT_EQ(t.lines, (std::vector<std::string>{"info time 500 nodes 100000 nps 200000 hashfull 100",
                                               "info time 1500 nodes 123 nps 82 hashfull 100", "checkmate G*5b"}));
  EXPECT_TRUE(t.errors.empty());
}

TEST(GoMateStepsTest, TheAnswerIsTheOnlyCheckmateLineAndTheLast) {
  struct Case {
    const char* name;
    int seconds;
    std::deque<ScriptedStep> script;
    std::string answer;
    std::size_t infoLines;
  };
  const Case cases[] = {
      {"disproof", 60, {{1100, 0.1, ProofDisproof::NoCheckmate()}}, "checkmate nomate", 1},
      {"pawn drop only", 60, {{1100, 0.1, ProofDisproof::PawnCheckmate()}}, "checkmate nomate", 1},
      {"loop at the root", 60, {{1100, 0.1, ProofDisproof::LoopDetection()}}, "checkmate nomate", 1},
      {"time limit reached", 2, {{1500, 0.1}, {3000, 0.1}}, "checkmate timeout", 2},
      {"memory above nine tenths", 60, {{1500, 0.901}}, "checkmate timeout", 1},
      {"memory at nine tenths goes on", 60, {{1500, 0.9}, {1600, 0.95}}, "checkmate timeout", 2},
      // A proof wins over the time limit: it was found.
      {"proof after the limit",
       1,
       {{5000, 0.1, ProofDisproof::Checkmate(), 5, {Move(Position(5, 2), GOLD, BLACK)}}},
       "checkmate G*5b",
       1},
  };
  for (const Case& c : cases) {
    const Transcript t = runScript(c.seconds, c.script);
    ASSERT_FALSE(t.lines.empty()) << c.name;
    EXPECT_EQ(t.lines.back(), c.answer) << c.name;
    EXPECT_EQ(t.lines.size(), c.infoLines + 1) << c.name;
    for (std::size_t i = 0; i + 1 < t.lines.size(); ++i) EXPECT_EQ(t.lines[i].rfind("info time ", 0), 0u) << c.name;
  }
}

TEST(GoMateStepsTest, AHashfullAboveNineHundredEndsTheSearch) {
  const Transcript t = runScript(60, {{1500, 0.9015}});
  EXPECT_EQ(t.lines,
            (std::vector<std::string>{"info time 500 nodes 100000 nps 200000 hashfull 901", "checkmate timeout"}));
}

// No time elapsed and no memory reading: both factors are unbounded, nothing divides by zero,
// and the next step gets the largest budget.
TEST(GoMateStepsTest, ElapsedZeroAndRatioZeroAreHandled) {
  const Transcript t = runScript(60, {{1000, 0}, {1000, 0, ProofDisproof::NoCheckmate()}});
  EXPECT_EQ(t.lines.front(), "info time 0 nodes 100000 nps 0 hashfull 0");
  EXPECT_EQ(t.budgets, (std::vector<std::uint32_t>{100000, 1600000}));
}

TEST(GoMateStepsTest, AFailingStepIsReportedAndAnsweredTimeout) {
  const std::function<void()> failures[] = {[] { throw std::bad_alloc(); },
                                            [] { throw std::runtime_error("table broken\nbadly"); }, [] { throw 7; }};
  const std::string reasons[] = {"go mate failed: out of memory", "go mate failed: table broken badly",
                                 "go mate failed: unknown failure"};
  for (int i = 0; i < 3; ++i) {
    const Transcript t = runScript(60, {}, failures[i]);
    EXPECT_EQ(t.lines, std::vector<std::string>{"checkmate timeout"});
    EXPECT_EQ(t.errors, std::vector<std::string>{reasons[i]});
  }
}

TEST(GoMateBudgetTest, NextBudgetInWholeUnitsFromOneToSixteen) {
  struct Case {
    std::uint64_t total;
    int seconds;
    double elapsed;
    double ratio;
    std::uint32_t budget;
  };
  const Case cases[] = {
      {100000, 60, 0.5, 0.1, 500000},                                    // the memory factor 10 is the smaller
      {100000, 60, 30.0, 0.01, 100000},                                  // the time factor 2 is the smaller: one unit
      {100000, 3, 2.0, 0.1, 100000},                                     // a factor near 1: 0.75 units become 1
      {190000, 3, 2.9, 0.1, 100000},     {400000, 3, 2.0, 0.1, 300000},  // 3 units
      {600000, 60, 0.5, 0.001, 1600000}, {1600000, 60, 59.0, 0.0, 800000},  // 8.1 units
      {100000, 60, 0.0, 0.5, 100000},  // unbounded time factor, memory factor 2: one unit
      {100000, 60, 0.0, 0.0, 1600000},   {~std::uint64_t{0}, 60, 0.0, 0.0, 1600000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(front_end::nextMateBudget(c.total, c.seconds, c.elapsed, c.ratio), c.budget)
        << c.total << " " << c.seconds << " " << c.elapsed << " " << c.ratio;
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

}  // namespace
}  // namespace zuk::test

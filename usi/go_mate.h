#ifndef ZUK_USI_GO_MATE_H
#define ZUK_USI_GO_MATE_H

// "go mate": does the side to move force mate, and how?
//
// The proof-number search runs in steps of growing node budgets on one table, so every step
// goes on from where the last one stopped. The step itself looks at the clock and the stop
// request every few thousand nodes and winds up as soon as either says so, so the answer never
// waits for a step to use up its budget. Between steps the handler looks at the clock and the
// memory in use: it writes an "info" line (at most one a step and about ten a second, with the
// nodes and time of the whole search so far), then either answers or sizes the next step from
// the time and memory left (a whole number of 100000-node units, 1 to 16, and never less than
// the last). A step that ended far short of its budget without an answer made no progress: the
// next one gets a budget at least twice as large (and above the root's proof number), and when
// none can be larger the handler answers. The answer is exactly one line, the last: "checkmate" with the moves of the
// mating line, "checkmate nomate", or "checkmate timeout" (also on a stop request).
//
// A line read out of the table can stop short of the mate; the search step then reads on from
// the line's end, searching further on the same table where it holds no proof, until the line
// ends in mate or the time is up. Only a whole line is printed: a step that cannot complete
// one fails, and a failing step (memory exhausted, or any other failure) is reported on
// standard error and answered "checkmate timeout"; the engine reads on.
//
// The clock, the memory reading, the stop request, the search step and the two output streams
// are hooks, so that the handler's arithmetic can be driven step by step and its search can be
// timed alone.

#include "game_context.h"

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_table.h"
#include "checkmate/proof_disproof.h"
#include "core/move.h"
#include "state/num_effect_state.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace front_end {

struct MateStepResult {
  zuk::checkmate::ProofDisproof answer;
  // Nodes searched by this step.
  std::uint32_t nodes = 0;
  // On a proof: the whole mating line.
  std::vector<zuk::Move> line;
};

struct GoMateHooks {
  // Milliseconds.
  std::function<std::int64_t()> clock;
  // Memory in use as a share of the memory-use limit; 0 when it cannot be read.
  std::function<double()> memoryRatio;
  // One search step: its node budget and the time (on `clock`) by which it winds up
  // (NoMateDeadline when there is none).
  std::function<MateStepResult(std::uint32_t budget, std::int64_t deadline)> step;
  std::function<void(const std::string&)> writeLine;
  std::function<void(const std::string&)> writeError;
  // "stop" has come; empty: never.
  std::function<bool()> stopRequested = nullptr;
};

constexpr std::uint32_t MateBudgetUnit = 100000;
constexpr int MaxMateBudgetUnits = 16;
// The largest budget a step that made no progress can grow to.
constexpr std::uint32_t MaxMateBudget = 1u << 31;
// A "go mate infinite": no time limit, and no deadline for the steps.
constexpr std::int64_t UnlimitedMateTime = -1;
constexpr std::int64_t NoMateDeadline = INT64_MAX;
// Milliseconds between two "info" lines, at least (the last line before the answer excepted).
constexpr std::int64_t MateInfoInterval = 100;

// The steps and the answer for a time limit in milliseconds, or UnlimitedMateTime.
void runGoMate(std::int64_t limitMilliseconds, const GoMateHooks& hooks);

// The budget of the next step after steps of `total` nodes: the total times the smaller of
// the time factor (limit over elapsed) and the memory factor (1 over the memory ratio), halved,
// in whole units of 100000 nodes from 1 to 16. An elapsed time or ratio of 0, or no limit,
// leaves its factor unbounded.
std::uint32_t nextMateBudget(std::uint64_t total, std::int64_t limitMilliseconds, std::int64_t elapsedMilliseconds,
                             double memoryRatio);

// The production step: the proof-number search on one table for the side to move of the
// position, with the mating line completed where the table's line stops short. The search
// winds up once the clock reaches the step's deadline or the stop flag (if given) is set.
class DfpnMateStep {
 public:
  // Nodes between two looks at the clock and the stop flag.
  static constexpr std::uint32_t PollInterval = 4096;

  // The searcher, when given, is borrowed for the step's life (its block is large, and its
  // owner keeps one for every question); otherwise the step builds its own.
  DfpnMateStep(const zuk::state::NumEffectState& state, std::function<std::int64_t()> clock,
               const std::atomic<bool>* stop = nullptr, zuk::checkmate::Dfpn* searcher = nullptr);
  ~DfpnMateStep();
  DfpnMateStep(const DfpnMateStep&) = delete;
  DfpnMateStep& operator=(const DfpnMateStep&) = delete;

  MateStepResult operator()(std::uint32_t budget, std::int64_t deadline);

  // How many times a line read out of the table had to be read on from its end.
  int continuations() const { return continuations_; }

  // Makes the line from the position a whole mating line: cuts it after its last sound move,
  // then reads on from its end out of the table, searching further on the same table where it
  // holds no proof. Returns the nodes searched; throws std::runtime_error when no whole line
  // comes out by the deadline or no mate is found from the line's end.
  std::uint32_t completeLine(std::vector<zuk::Move>& line, std::int64_t deadline);

 private:
  // One round of completion from the end of the sound line: true when it made progress.
  bool extendLine(std::vector<zuk::Move>& line, std::uint32_t& budget, std::uint32_t& nodes);
  // After a line had to be read on: the line read afresh from the root, if it is whole.
  void rereadLine(std::vector<zuk::Move>& line) const;
  static bool pollStop(void* self);

  zuk::state::NumEffectState state_;
  std::function<std::int64_t()> clock_;
  const std::atomic<bool>* stop_;
  std::int64_t deadline_ = NoMateDeadline;
  zuk::checkmate::DfpnTable table_;
  std::unique_ptr<zuk::checkmate::Dfpn> ownSearcher_;
  zuk::checkmate::Dfpn& dfpn_;
  int continuations_ = 0;
};

// The hooks of the running engine (wall clock, resident memory against the limit, standard
// output and error, the stop flag if given) around the given step.
GoMateHooks engineMateHooks(std::function<MateStepResult(std::uint32_t, std::int64_t)> step,
                            const std::atomic<bool>* stop = nullptr);

// "go mate" on the game of a "position" command: the position after its moves, within the
// limit (milliseconds, or UnlimitedMateTime) or until the stop flag is set, with the searcher
// given. Without the defender's king it answers "checkmate nomate" at once.
void goMate(const UsiGameRecord& record, std::int64_t limitMilliseconds, const std::atomic<bool>& stop,
            zuk::checkmate::Dfpn& searcher);

// Asks the searcher a mate in one, so that what a first question would otherwise build on its
// way (the table's pools, the memory of the line's reading) is ready and the first "go mate"
// costs what later ones cost.
void prepareGoMate(zuk::checkmate::Dfpn& searcher);

// A "go mate" running on its own thread, so that the command loop reads on: "stop" ends it at
// once. Joined (after a stop request) at destruction.
class MateSearchThread {
 public:
  // The searcher is the thread's until it is joined.
  MateSearchThread(UsiGameRecord record, std::int64_t limitMilliseconds, zuk::checkmate::Dfpn& searcher);
  ~MateSearchThread();
  MateSearchThread(const MateSearchThread&) = delete;
  MateSearchThread& operator=(const MateSearchThread&) = delete;

  // Asks the search to answer now.
  void stop() { stop_ = true; }
  // Waits for the answer.
  void join();

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace front_end

#endif

#ifndef ZUK_USI_GO_MATE_H
#define ZUK_USI_GO_MATE_H

// "go mate": does the side to move force mate, and how?
//
// The proof-number search runs in steps of growing node budgets on one table, so every step
// goes on from where the last one stopped. Between steps the handler looks at the clock and the
// memory in use: it writes an "info" line, then either answers or sizes the next step from the
// time and memory left (a whole number of 100000-node units, 1 to 16, so that two looks are
// never more than 1,600,000 nodes apart). The answer is exactly one line, the last: "checkmate"
// with the moves of the mating line, "checkmate nomate", or "checkmate timeout".
//
// A line read out of the table can stop short of the mate; the search step then reads on from
// the line's end, searching further on the same table where it holds no proof, until the line
// ends in mate or the time is up. Only a whole line is printed: a step that cannot complete
// one fails, and a failing step (memory exhausted, or any other failure) is reported on
// standard error and answered "checkmate timeout"; the engine reads on.
//
// The clock, the memory reading, the search step and the two output streams are hooks, so that
// the handler's arithmetic can be driven step by step and its search can be timed alone.

#include "game_context.h"

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_table.h"
#include "checkmate/proof_disproof.h"
#include "core/move.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <functional>
#include <string>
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
  // One search step: its node budget and the time (on `clock`) by which the handler stops.
  std::function<MateStepResult(std::uint32_t budget, std::int64_t deadline)> step;
  std::function<void(const std::string&)> writeLine;
  std::function<void(const std::string&)> writeError;
};

constexpr std::uint32_t MateBudgetUnit = 100000;
constexpr int MaxMateBudgetUnits = 16;

// The steps and the answer for a time limit in whole seconds.
void runGoMate(int seconds, const GoMateHooks& hooks);

// The budget of the next step after steps of `total` nodes: the total times the smaller of
// the time factor (limit over elapsed) and the memory factor (1 over the memory ratio), halved,
// in whole units of 100000 nodes from 1 to 16. An elapsed time or ratio of 0 leaves its factor
// unbounded.
std::uint32_t nextMateBudget(std::uint64_t total, int seconds, double elapsedSeconds, double memoryRatio);

// The production step: the proof-number search on one table for the side to move of the
// position, with the mating line completed where the table's line stops short.
class DfpnMateStep {
 public:
  DfpnMateStep(const zuk::state::NumEffectState& state, std::function<std::int64_t()> clock);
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

  zuk::state::NumEffectState state_;
  std::function<std::int64_t()> clock_;
  zuk::checkmate::DfpnTable table_;
  zuk::checkmate::Dfpn dfpn_;
  int continuations_ = 0;
};

// The hooks of the running engine (wall clock, resident memory against the limit, standard
// output and error) around the given step.
GoMateHooks engineMateHooks(std::function<MateStepResult(std::uint32_t, std::int64_t)> step);

// "go mate" on the game of a "position" command: the position after its moves. Without the
// defender's king it answers "checkmate nomate" at once.
void goMate(const UsiGameRecord& record, int seconds);

}  // namespace front_end

#endif

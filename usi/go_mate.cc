#include "go_mate.h"

#include "output.h"

#include "checkmate/mate_pv_extractor.h"
#include "checkmate/mating_line.h"
#include "checkmate/path_encoding.h"
#include "core/library_config.h"
#include "core/platform.h"
#include "record/usi.h"
#include "state/hash_key.h"

#include <algorithm>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>

namespace front_end {

using zuk::Move;
using zuk::checkmate::ProofDisproof;
using zuk::hash::HashKey;
using zuk::state::NumEffectState;

namespace {

constexpr double MemoryRatioLimit = 0.9;
// Rounds of line completion in a row that may pass without the line growing.
constexpr int MaxStalledRounds = 8;
// Far beyond any mate the search proves: a line this long is going round in circles.
constexpr std::size_t MaxLineMoves = 1024;

// Nodes per second as a whole number; 0 before any time has passed.
std::string infoLine(std::int64_t elapsedMilliseconds, std::uint64_t nodes, double memoryRatio) {
  const std::uint64_t nps =
      elapsedMilliseconds > 0 ? nodes * 1000 / static_cast<std::uint64_t>(elapsedMilliseconds) : 0;
  // Thousandths of the limit, kept in range before the conversion.
  const double thousandths = std::clamp(memoryRatio * 1000.0, 0.0, 1e9);
  std::ostringstream os;
  os << "info time " << elapsedMilliseconds << " nodes " << nodes << " nps " << nps << " hashfull "
     << static_cast<std::int64_t>(thousandths);
  return os.str();
}

std::string answerLine(const std::vector<Move>& line) {
  std::string text = "checkmate";
  for (const Move move : line) text += " " + zuk::record::usi::moveToStr(move);
  return text;
}

double engineMemoryRatio() {
  const std::uint64_t limit = zuk::LibraryConfig::memoryUseLimit();
  if (limit == 0) return 0;
  return static_cast<double>(zuk::residentMemoryUse()) / static_cast<double>(limit);
}

NumEffectState positionAfter(const NumEffectState& start, const std::vector<Move>& line) {
  NumEffectState position = start;
  for (const Move move : line) position.makeMove(move);
  return position;
}

}  // namespace

std::uint32_t nextMateBudget(std::uint64_t total, std::int64_t limitMilliseconds, std::int64_t elapsedMilliseconds,
                             double memoryRatio) {
  constexpr double unbounded = std::numeric_limits<double>::infinity();
  const double timeFactor = elapsedMilliseconds > 0 && limitMilliseconds != UnlimitedMateTime
                                ? static_cast<double>(limitMilliseconds) / static_cast<double>(elapsedMilliseconds)
                                : unbounded;
  const double memoryFactor = memoryRatio > 0 ? 1.0 / memoryRatio : unbounded;
  const double units = static_cast<double>(total) * std::min(timeFactor, memoryFactor) * 0.5 / MateBudgetUnit;
  // Clamped as a double: an unbounded or huge product never reaches the integer conversion.
  int whole = 1;
  if (units >= MaxMateBudgetUnits)
    whole = MaxMateBudgetUnits;
  else if (units >= 1)
    whole = static_cast<int>(units);
  return static_cast<std::uint32_t>(whole) * MateBudgetUnit;
}

namespace {

// The step, with its failures turned into the answer "checkmate timeout"; false then.
bool runStep(const GoMateHooks& hooks, std::uint32_t budget, std::int64_t deadline, MateStepResult& result) {
  try {
    result = hooks.step(budget, deadline);
    return true;
  } catch (const std::bad_alloc&) {
    hooks.writeError("go mate failed: out of memory");
  } catch (const std::exception& e) {
    hooks.writeError("go mate failed: " + oneLine(e.what()));
  } catch (...) {
    hooks.writeError("go mate failed: unknown failure");
  }
  hooks.writeLine("checkmate timeout");
  return false;
}

// A step that used less than half its budget and answered nothing was cut short by the root's
// proof number: the same budget would end the same way.
bool madeNoProgress(const MateStepResult& result, std::uint32_t budget) {
  return !result.answer.isSolved() && result.nodes < budget / 2;
}

// The budget after a step without progress: twice the last, and above the root's proof number;
// 0 when it cannot grow.
std::uint32_t grownBudget(std::uint32_t budget, const ProofDisproof& answer) {
  if (budget >= MaxMateBudget) return 0;
  const std::uint64_t wanted = std::max<std::uint64_t>(std::uint64_t{budget} * 2, std::uint64_t{answer.proof()} * 2);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, MaxMateBudget));
}

}  // namespace

void runGoMate(std::int64_t limitMilliseconds, const GoMateHooks& hooks) {
  const bool limited = limitMilliseconds != UnlimitedMateTime;
  const std::int64_t start = hooks.clock();
  const std::int64_t deadline = limited ? start + limitMilliseconds : NoMateDeadline;
  const auto stopRequested = [&] { return hooks.stopRequested && hooks.stopRequested(); };
  std::uint32_t budget = MateBudgetUnit;
  std::uint64_t total = 0;
  std::int64_t lastInfo = 0;
  bool infoWritten = false;
  for (;;) {
    MateStepResult result;
    if (!runStep(hooks, budget, deadline, result)) return;
    // A wall clock may step back: elapsed time is never negative.
    const std::int64_t elapsed = std::max<std::int64_t>(0, hooks.clock() - start);
    const double memoryRatio = hooks.memoryRatio();
    total += result.nodes;
    std::string answer;
    std::uint32_t next = 0;
    if (result.answer.isProven())
      answer = answerLine(result.line);
    else if (result.answer.isDisproven())
      answer = "checkmate nomate";
    else if (stopRequested() || (limited && elapsed >= limitMilliseconds) || memoryRatio > MemoryRatioLimit)
      answer = "checkmate timeout";
    else if (madeNoProgress(result, budget) && (next = grownBudget(budget, result.answer)) == 0)
      answer = "checkmate timeout";
    if (!answer.empty() || !infoWritten || elapsed - lastInfo >= MateInfoInterval) {
      hooks.writeLine(infoLine(elapsed, total, memoryRatio));
      lastInfo = elapsed;
      infoWritten = true;
    }
    if (!answer.empty()) {
      hooks.writeLine(answer);
      return;
    }
    // Budgets never shrink: a budget that had to grow to pass the root's proof number is needed
    // by the steps after it too.
    budget = std::max(next != 0 ? next : budget, nextMateBudget(total, limitMilliseconds, elapsed, memoryRatio));
  }
}

DfpnMateStep::DfpnMateStep(const NumEffectState& state, std::function<std::int64_t()> clock,
                           const std::atomic<bool>* stop, zuk::checkmate::Dfpn* searcher)
    : state_(state),
      clock_(std::move(clock)),
      stop_(stop),
      table_(state.turn()),
      ownSearcher_(searcher == nullptr ? std::make_unique<zuk::checkmate::Dfpn>() : nullptr),
      dfpn_(searcher == nullptr ? *ownSearcher_ : *searcher) {
  dfpn_.setTable(&table_);
  dfpn_.setStopPoll(&DfpnMateStep::pollStop, this, PollInterval);
}

DfpnMateStep::~DfpnMateStep() {
  // A borrowed searcher keeps nothing of this step.
  dfpn_.setTable(nullptr);
  dfpn_.setStopPoll(nullptr, nullptr, 0);
}

bool DfpnMateStep::pollStop(void* self) {
  const auto* step = static_cast<const DfpnMateStep*>(self);
  if (step->stop_ != nullptr && step->stop_->load(std::memory_order_relaxed)) return true;
  return step->clock_() >= step->deadline_;
}

MateStepResult DfpnMateStep::operator()(std::uint32_t budget, std::int64_t deadline) {
  deadline_ = deadline;
  MateStepResult result;
  Move best = zuk::MOVE_INVALID;
  result.answer =
      dfpn_.hasCheckmateMove(state_, HashKey::fromState(state_), zuk::checkmate::PathEncoding(state_.turn()), budget,
                             best, zuk::MOVE_INVALID, &result.line);
  result.nodes = dfpn_.nodeCount();
  if (result.answer.isProven()) {
    const int readOnBefore = continuations_;
    result.nodes += completeLine(result.line, deadline);
    if (continuations_ > readOnBefore) rereadLine(result.line);
  }
  return result;
}

void DfpnMateStep::rereadLine(std::vector<Move>& line) const {
  // The first reading chose among the defender's escapes knowing less than the table now does:
  // read again from the root, and keep the new line when it is whole.
  std::vector<Move> fresh;
  zuk::checkmate::MatePvExtractor(table_).extract(state_, true, fresh);
  if (zuk::checkmate::checkMatingLine(state_, fresh).mates) line = std::move(fresh);
}

std::uint32_t DfpnMateStep::completeLine(std::vector<Move>& line, std::int64_t deadline) {
  std::uint32_t nodes = 0;
  std::uint32_t budget = MateBudgetUnit;
  std::size_t longest = 0;
  int stalled = 0;
  bool counted = false;
  for (;;) {
    const zuk::checkmate::MatingLineCheck check = zuk::checkmate::checkMatingLine(state_, line);
    if (check.mates) return nodes;
    line.resize(check.sound_moves);
    if (line.size() > longest) {
      longest = line.size();
      stalled = 0;
    } else if (counted && ++stalled > MaxStalledRounds) {
      throw std::runtime_error("the mating line stops after " + std::to_string(line.size()) +
                               " moves and cannot be read on");
    }
    if (line.size() >= MaxLineMoves)
      throw std::runtime_error("the mating line grows beyond " + std::to_string(MaxLineMoves) + " moves");
    if (clock_() >= deadline || (stop_ != nullptr && stop_->load()))
      throw std::runtime_error("the mating line could not be completed within the time limit");
    if (!counted) {
      ++continuations_;
      counted = true;
    }
    if (!extendLine(line, budget, nodes))
      throw std::runtime_error("the mating line stops after " + std::to_string(line.size()) +
                               " moves and no mate is found from there");
  }
}

bool DfpnMateStep::extendLine(std::vector<Move>& line, std::uint32_t& budget, std::uint32_t& nodes) {
  const NumEffectState end = positionAfter(state_, line);
  const bool attackerToMove = end.turn() == state_.turn();
  std::vector<Move> more;
  zuk::checkmate::MatePvExtractor(table_).extract(end, attackerToMove, more);
  const std::size_t before = line.size();
  line.insert(line.end(), more.begin(), more.end());
  if (zuk::checkmate::checkMatingLine(state_, line).sound_moves > before) return true;
  line.resize(before);

  // The table knows no further move: search on from the line's end on the same table.
  const HashKey key = HashKey::fromState(end);
  const zuk::checkmate::PathEncoding path(end.turn());
  const Move lastMove = line.empty() ? zuk::MOVE_INVALID : line.back();
  ProofDisproof answer;
  if (attackerToMove) {
    Move best = zuk::MOVE_INVALID;
    more.clear();
    answer = dfpn_.hasCheckmateMove(end, key, path, budget, best, lastMove, &more);
    if (answer.isProven()) {
      if (more.empty() && best.isNormal()) more.push_back(best);
      line.insert(line.end(), more.begin(), more.end());
    }
  } else {
    answer = dfpn_.hasEscapeMove(end, key, path, budget, lastMove);
  }
  nodes += dfpn_.nodeCount();
  if (answer.isProven()) return true;
  if (answer.isDisproven() && !answer.isLoop()) return false;
  const std::uint32_t largest = MaxMateBudgetUnits * MateBudgetUnit;
  if (budget >= largest) return false;
  budget = std::min(budget * 2, largest);
  return true;
}

GoMateHooks engineMateHooks(std::function<MateStepResult(std::uint32_t, std::int64_t)> step,
                            const std::atomic<bool>* stop) {
  GoMateHooks hooks{zuk::misc::nowMilliseconds, engineMemoryRatio, std::move(step), writeLine, writeError};
  if (stop != nullptr) hooks.stopRequested = [stop] { return stop->load(); };
  return hooks;
}

void goMate(const UsiGameRecord& record, std::int64_t limitMilliseconds, const std::atomic<bool>& stop,
            zuk::checkmate::Dfpn& searcher) {
  NumEffectState state(record.initialState);
  for (const Move move : record.moves) state.makeMove(move);
  if (!state.kingSquareOf(zuk::alt(state.turn())).isOnBoard()) {
    writeLine("checkmate nomate");
    return;
  }
  DfpnMateStep step(state, zuk::misc::nowMilliseconds, &stop, &searcher);
  runGoMate(limitMilliseconds, engineMateHooks(std::ref(step), &stop));
}

void prepareGoMate(zuk::checkmate::Dfpn& searcher) {
  // A mate in one: the search, its table and the reading of the line each take and give back
  // their memory once, so that the first real question finds it ready.
  zuk::state::SimpleState position;
  zuk::record::usi::parse("sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1", position);
  DfpnMateStep step(NumEffectState(position), zuk::misc::nowMilliseconds, nullptr, &searcher);
  step(MateBudgetUnit, NoMateDeadline);
}

MateSearchThread::MateSearchThread(UsiGameRecord record, std::int64_t limitMilliseconds, zuk::checkmate::Dfpn& searcher)
    : thread_([this, record = std::move(record), limitMilliseconds, &searcher] {
        try {
          goMate(record, limitMilliseconds, stop_, searcher);
        } catch (const std::exception& e) {
          // Nothing may leave the thread: the answer is still owed.
          writeError("go mate failed: " + oneLine(e.what()));
          writeLine("checkmate timeout");
        }
      }) {}

MateSearchThread::~MateSearchThread() {
  stop();
  join();
}

void MateSearchThread::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace front_end

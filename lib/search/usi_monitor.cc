#include "search/usi_monitor.h"

#include "core/library_config.h"
#include "core/platform.h"
#include "misc/line_output.h"
#include "record/usi.h"
#include "search/search_timer.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>

namespace zuk::search {
namespace {

constexpr double THROTTLE_SECONDS = 0.5;

bool silent() { return LibraryConfig::usiSilent(); }

std::int64_t rate(std::uint64_t nodes, double seconds) {
  return seconds > 0 ? static_cast<std::int64_t>(static_cast<double>(nodes) / seconds) : 0;
}

// The time and nodes of a written line.
struct Progress {
  std::int64_t milliseconds = 0;
  std::uint64_t nodes = 0;
};

// The lock every line of a search is written under, with what the current answer's lines have
// shown so far and when the last throttled current-move line went out. A mutex, not a spin lock:
// the line is written while it is held.
std::mutex shownMutex;
Progress shown;
std::int64_t currentMoveLastWrite = 0;

// The line's own counts, raised to what the answer has shown; held under shownMutex.
Progress raisedToShown(std::uint64_t nodes, double seconds) {
  shown.milliseconds = std::max<std::int64_t>(shown.milliseconds, static_cast<std::int64_t>(seconds * 1000));
  shown.nodes = std::max(shown.nodes, nodes);
  return shown;
}

std::int64_t rate(const Progress& progress) {
  return rate(progress.nodes, static_cast<double>(progress.milliseconds) / 1000.0);
}

}  // namespace

// shownMutex, taken on the way given, and whether the silences hold the line back, read once it is
// held. A thread that silences a run stores the flag before it takes the lock (waitForHeardLines):
// a run's line that takes the lock after it sees the flag, whatever order the load asks for, and
// one that took it before is written by then. A run already silenced takes no lock at all: a run
// on the opponent's time let go goes on searching for a while, and were it switched out holding
// the lock, the move's own search would wait for it to run again before it could write its lines.
class UsiMonitor::LineLock {
 public:
  explicit LineLock(const Silences& silences) {
    if (silences.run != nullptr && silences.run->load(std::memory_order_relaxed)) {
      quiet_ = true;
      return;
    }
    if (silences.approach != nullptr && *silences.approach) (*silences.approach)();
    lock_ = std::unique_lock<std::mutex>(shownMutex);
    quiet_ = silent() || (silences.run != nullptr && silences.run->load(std::memory_order_relaxed));
    if (!quiet_ && silences.heard != nullptr && *silences.heard) (*silences.heard)();
  }
  bool quiet() const { return quiet_; }

 private:
  std::unique_lock<std::mutex> lock_;
  bool quiet_ = false;
};

void UsiMonitor::newDepth(int depth) {
  writeDepth(depth, silences());
  currentMove = MOVE_INVALID;
}

void UsiMonitor::showPV(const ShownLine& line) { writePV(line, false, silences()); }

void UsiMonitor::rootFirstMove(Move move) {
  currentMove = move;
  writeCurrentMove(move, true, silences());
}

void UsiMonitor::timeInfo(std::uint64_t nodes, double seconds) {
  writeTimeLine(nodes, seconds, silences());
  writeCurrentMove(currentMove, false, silences());
}

void UsiMonitor::hashStatus(double memoryUseRatio) { writeHashFull(memoryUseRatio, silences()); }

void UsiMonitor::memoryFull(std::uint64_t memoryLimitBytes) {
  constexpr std::uint64_t BYTES_PER_MEBIBYTE = 1ull << 20;
  const std::uint64_t limit = memoryLimitBytes / BYTES_PER_MEBIBYTE;
  const std::uint64_t machine = misc::totalPhysicalMemoryBytes() / BYTES_PER_MEBIBYTE;
  std::string text = "info string search stopped: memory use is near its limit of " + std::to_string(limit) + " MiB";
  // USI_Hash only lowers the limit, which starts at the machine's memory; a limit lowered within
  // a run stays lowered, so more room comes from a larger value at the next start.
  if (limit < machine)
    text += "; a larger USI_Hash, up to " + std::to_string(machine) +
            " (this machine's memory), at the engine's next start lets a search run longer";
  else
    text += ", this machine's memory";
  writeText(text, silences());
}

void UsiMonitor::endedOnItsOwn(SearchEnd cause, int depth, const std::string& failure) {
  std::string text = "info string search stopped: ";
  switch (cause) {
    case SearchEnd::DEPTH_LIMIT:
      text += "depth " + std::to_string(depth) + " finished, the limit that LimitDepth sets";
      break;
    case SearchEnd::NODE_LIMIT: text += "it searched as many nodes as it may"; break;
    case SearchEnd::FAILURE: text += failure.empty() ? std::string("it failed") : failure; break;
  }
  writeText(text, silences());
}

void UsiMonitor::beginAnswer() {
  std::lock_guard<std::mutex> guard(shownMutex);
  shown = Progress{};
}

void UsiMonitor::waitForHeardLines() {
  // Nothing to do under the lock: taking it waits out any line that read its run as heard before
  // the silence, and "bestmove" never takes it to wait for one itself.
  const std::lock_guard<std::mutex> guard(shownMutex);
}

void UsiMonitor::writeHashFull(double memoryUseRatio) { writeHashFull(memoryUseRatio, Silences{}); }

void UsiMonitor::writeTimeLine(std::uint64_t nodes, double seconds) { writeTimeLine(nodes, seconds, Silences{}); }

void UsiMonitor::writeCurrentMove(Move move, bool force) { writeCurrentMove(move, force, Silences{}); }

void UsiMonitor::writeDepth(int depth) { writeDepth(depth, Silences{}); }

void UsiMonitor::writePV(const ShownLine& line, bool alsoToErrorStream) {
  writePV(line, alsoToErrorStream, Silences{});
}

void UsiMonitor::writeText(const std::string& text, const Silences& silences) {
  const LineLock lock(silences);
  if (!lock.quiet()) misc::writeOutputLine(text);
}

void UsiMonitor::writeHashFull(double memoryUseRatio, const Silences& silences) {
  writeText("info hashfull " + std::to_string(static_cast<int>(memoryUseRatio * 1000)), silences);
}

void UsiMonitor::writeTimeLine(std::uint64_t nodes, double seconds, const Silences& silences) {
  const LineLock lock(silences);
  if (lock.quiet()) return;
  const Progress progress = raisedToShown(nodes, seconds);
  misc::writeOutputLine("info time " + std::to_string(progress.milliseconds) + " nodes " +
                        std::to_string(progress.nodes) + " nps " + std::to_string(rate(progress)));
}

void UsiMonitor::writeCurrentMove(Move move, bool force, const Silences& silences) {
  if (move == MOVE_INVALID) return;
  const std::string text = "info currmove " + record::usi::moveToStr(move);
  // The clock is read before the lock; a line held back by silence leaves the last write's time
  // alone, so that the first one after the silence is written.
  const std::int64_t now = force ? 0 : searchClockNow();
  const LineLock lock(silences);
  if (lock.quiet()) return;
  if (!force) {
    if (static_cast<double>(now - currentMoveLastWrite) / 1000.0 < THROTTLE_SECONDS) return;
    currentMoveLastWrite = now;
  }
  misc::writeOutputLine(text);
}

void UsiMonitor::writeDepth(int depth, const Silences& silences) {
  writeText("info depth " + std::to_string(depth), silences);
}

std::string UsiMonitor::scoreText(const ShownScore& score) {
  if (!score.isMate()) return "cp " + std::to_string(score.centipawns);
  if (score.mate == ShownScore::UNKNOWN_LENGTH) return "mate +";
  if (score.mate == -ShownScore::UNKNOWN_LENGTH) return "mate -";
  return "mate " + std::to_string(score.mate);
}

void UsiMonitor::writePV(const ShownLine& line, bool alsoToErrorStream, const Silences& silences) {
  const Move* first = line.first;
  const Move* last = line.last;
  const Move current = line.current;
  const bool hasMove = current.isNormal();
  const auto n = hasMove ? static_cast<int>(last - first) : 0;
  const int seldepth = n + (n > 0 && *first != current ? 1 : 0);
  // A line also for the error stream is an answer's, written with no run's silence: it always
  // goes on under the lock.
  const LineLock lock(silences);
  if (lock.quiet() && !alsoToErrorStream) return;
  const Progress progress = raisedToShown(line.nodes, line.seconds);
  std::string head = "info depth " + std::to_string(line.depth) + " seldepth " + std::to_string(seldepth) + " time " +
                     std::to_string(progress.milliseconds);
  if (line.multiPV > 0) head += " multipv " + std::to_string(line.multiPV);
  head += " score " + scoreText(line.score) + " nodes " + std::to_string(progress.nodes) + " nps " +
          std::to_string(rate(progress));
  if (hasMove) head += " pv " + record::usi::moveToStr(current);
  if (alsoToErrorStream) misc::writeErrorLine(head);
  std::string text = head;
  const Move* rest = (n > 0 && *first == current) ? first + 1 : first;
  // A null move (the search's "pass") has no USI text: the line a GUI can replay ends before it.
  for (const Move* m = rest; hasMove && m != last && !m->isPass(); ++m) text += " " + record::usi::moveToStr(*m);
  misc::writeOutputLine(text);
}

void resetCurrentMoveThrottleForTesting() {
  std::lock_guard<std::mutex> guard(shownMutex);
  currentMoveLastWrite = 0;
}

}  // namespace zuk::search

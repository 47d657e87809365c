#ifndef ZUK_SEARCH_USI_MONITOR_H
#define ZUK_SEARCH_USI_MONITOR_H

#include "search/search_monitor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace zuk::search {

// The monitor that shows a running search to the GUI as USI "info" lines on standard output: the
// depth of each iteration, the root move being searched, the principal variations, time, nodes
// and memory use. Lines go through the library's whole-line writer, so they never interleave with
// other output. Nothing is written while LibraryConfig::usiSilent is set, nor, for a monitor made
// with a search's own silence flag, while that flag is set (a run on the opponent's time that is
// not the move's search).
//
// Every line is written under one lock, and both silences are read under it, after the lock is
// taken; whoever silences a run then passes through that lock (waitForHeardLines) before the
// answer's "bestmove", which takes only the output's own lock. A line of the run has then either
// read the silence and writes nothing, or is out before the silencing returns. Read before the
// lock, a run switched out between its test and the lock would write its line after the answer;
// without the pass, a line that read "heard" just before the silence could, when the silencing
// thread writes no line of its own under the lock (no stored line to show, an answer shown by no
// line such as a declared win), still come out after the "bestmove".
//
// The periodic current-move line is throttled process-wide to one per half second; the first root
// move of an iteration is announced at once. No current-move line is written while no root move
// is known (right after a new depth). Rates over no time are written 0.
//
// The lines of one answer (from a "go" to its "bestmove") may come from several searches and
// clocks: a run on the opponent's time made the move's search, counted from the run's start, a
// search of the move's own after a run given up, the stored reply's or the answer's own line. A
// GUI graphs their time and nodes, which must never fall: every time and node count written is
// at least the last one written for the same answer (beginAnswer starts the next), composed and
// written under one lock so that the order on the output is the order of the counts.
class UsiMonitor : public SearchMonitor {
 public:
  // Test seams, called by each of the monitor's writes: `approach` on its way to the writers' lock,
  // before either silence is read; `heard` with the lock held, once the silences let the line
  // through and before it is written. A test holds a line at either, as the scheduler might switch
  // its thread out there.
  using LinePoint = std::function<void()>;

  UsiMonitor() = default;
  // Quiet also while *silent is set; the flag outlives the monitor (the search's timer record).
  explicit UsiMonitor(const std::atomic<bool>* silent, LinePoint approach = {}, LinePoint heard = {})
      : silent_(silent), approach_(std::move(approach)), heard_(std::move(heard)) {}

  void newDepth(int depth) override;
  void showPV(const ShownLine& line) override;
  void rootMove(Move move) override { currentMove = move; }
  void rootFirstMove(Move move) override;
  void timeInfo(std::uint64_t nodes, double seconds) override;
  void hashStatus(double memoryUseRatio) override;
  // A search that memory stops goes quiet long before its time ("go infinite" waits for "stop"):
  // an "info string" says why, and what USI_Hash gives it more room.
  void memoryFull(std::uint64_t memoryLimitBytes) override;
  // Likewise for every other way a search ends on its own (a "go infinite" that finished its last
  // depth long before "stop").
  void endedOnItsOwn(SearchEnd cause, int depth, const std::string& failure) override;

  // A new answer's lines begin: its time and nodes may start lower than the last answer's.
  static void beginAnswer();
  // Called after a run's silence is set, before anything the answer writes: returns once every
  // line that read the run as heard is written.
  static void waitForHeardLines();

  static void writeHashFull(double memoryUseRatio);
  static void writeTimeLine(std::uint64_t nodes, double seconds);
  static void writeCurrentMove(Move move, bool force);
  static void writeDepth(int depth);
  // The principal-variation line; with alsoToErrorStream a short copy goes to the error stream
  // first and the line is written even while silent. A mate is "score mate N" (N plies, negative
  // when the side to move is mated; "+" or "-" when the length is not known); a line without a
  // root move has no "pv", since a pv holds moves only.
  static void writePV(const ShownLine& line, bool alsoToErrorStream);
  // "cp N", "mate N", "mate +" or "mate -".
  static std::string scoreText(const ShownScore& score);

  Move currentMove = MOVE_INVALID;

 private:
  // What holds a monitor's line back: the run's silence (null: only the process's), and the test
  // seams on the way (null: none).
  struct Silences {
    const std::atomic<bool>* run = nullptr;
    const LinePoint* approach = nullptr;
    const LinePoint* heard = nullptr;
  };
  Silences silences() const { return {silent_, &approach_, &heard_}; }
  class LineLock;

  static void writeDepth(int depth, const Silences& silences);
  static void writeTimeLine(std::uint64_t nodes, double seconds, const Silences& silences);
  static void writeCurrentMove(Move move, bool force, const Silences& silences);
  static void writeHashFull(double memoryUseRatio, const Silences& silences);
  static void writePV(const ShownLine& line, bool alsoToErrorStream, const Silences& silences);
  static void writeText(const std::string& text, const Silences& silences);

  const std::atomic<bool>* silent_ = nullptr;
  LinePoint approach_;
  LinePoint heard_;
};

// Test seam: forget when the last throttled current-move line was written.
void resetCurrentMoveThrottleForTesting();

}  // namespace zuk::search

#endif

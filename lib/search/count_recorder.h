#ifndef ZUK_SEARCH_COUNT_RECORDER_H
#define ZUK_SEARCH_COUNT_RECORDER_H

#include "core/basic_type.h"
#include "core/move_log_prob.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::state {
class NumEffectState;
}

namespace zuk::search {

// The node counters of a search: alpha-beta nodes (one per move searched), quiescence nodes (the
// node count of each quiescence search handed off to) and checkmate-search nodes (set from the
// checkmate searcher before a report). Their sum is the node count the search timer tests.
//
// The counters are 64-bit: at 2^32 nodes a 32-bit sum would fall back below the timer's next
// test mark and the search would overrun its clock. Owned by the search player and lent to its
// searchers, which reset it at the start of each search.
class CountRecorder {
 public:
  CountRecorder() = default;
  virtual ~CountRecorder();

  void resetNodeCount() { nodeCount = quiescenceNodeCount = checkmateNodeCount = 0; }
  std::uint64_t totalNodeCount() const { return nodeCount + quiescenceNodeCount + checkmateNodeCount; }

  // At the end of a search: reportCount on the error stream when verbose.
  virtual void report(Move best, double seconds, bool verbose) const;
  // "#total : T in S sec., R nodes/sec. (quiesce Q%, checkmate C%)", numbers at the stream's
  // precision; a rate over 0 seconds and shares of a total of 0 are written 0.
  void reportCount(std::ostream& os, double seconds) const;
  // "#normal : n, #quiescence: q, #checkmate : c".
  void reportNodeCount(std::ostream& os) const;

  std::uint64_t nodeCount = 0;
  std::uint64_t quiescenceNodeCount = 0;
  std::uint64_t checkmateNodeCount = 0;
};

// The table move of a record does not belong to the position (a key collision): the move, its
// cost, the limit and the position on the error stream. The caller then throws HashCollision.
void reportInvalidMoveInTable(const state::NumEffectState& position, const rating::MoveLogProb& move, int limit);

}  // namespace zuk::search

#endif

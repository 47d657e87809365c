#ifndef ZUK_SEARCH_SEARCH_MONITOR_H
#define ZUK_SEARCH_SEARCH_MONITOR_H

#include "core/basic_type.h"

#include <cstdint>

namespace zuk::search {

// An observer of a running search: the searcher tells it when an iteration starts, which root
// move it searches and what line it found; the search timer tells it how long the search has run,
// how many nodes it searched and how full memory is; the player tells it when memory stopped the
// search. The base class ignores every event, so a monitor overrides only what it shows.
class SearchMonitor {
 public:
  virtual ~SearchMonitor();

  // depth is the search limit divided by 200.
  virtual void newDepth(int depth);
  // The line [first, last) follows the current move.
  virtual void showPV(int depth, std::uint32_t nodes, double seconds, int value, Move current, const Move* first,
                      const Move* last);
  virtual void rootMove(Move move);
  // The first root move of an iteration; by default as any root move.
  virtual void rootFirstMove(Move move);
  virtual void timeInfo(std::uint32_t nodes, double seconds);
  // Resident memory divided by the memory limit.
  virtual void hashStatus(double memoryUseRatio);
  // The search stopped before its limits because memory use neared the limit (bytes); told by
  // the player once the search has returned.
  virtual void memoryFull(std::uint64_t memoryLimitBytes);
};

}  // namespace zuk::search

#endif

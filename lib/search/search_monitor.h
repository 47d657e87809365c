#ifndef ZUK_SEARCH_SEARCH_MONITOR_H
#define ZUK_SEARCH_SEARCH_MONITOR_H

#include "core/basic_type.h"
#include "core/shown_score.h"

#include <cstdint>
#include <string>

namespace zuk::search {

// Why a search ended on its own, before its time or a stop request ended it.
enum class SearchEnd {
  // Its last iteration, at the depth limit, finished.
  DEPTH_LIMIT,
  // It searched as many nodes as it was allowed.
  NODE_LIMIT,
  // Something failed (a full table, no memory for the search's own tables).
  FAILURE,
};

// A principal variation as the searcher reports it.
struct ShownLine {
  // The search limit divided by 200.
  int depth = 0;
  std::uint64_t nodes = 0;
  double seconds = 0.0;
  // Seen from the side to move at the root.
  ShownScore score;
  // With a multi-PV width, the line's place among the lines of its root search, the best 1;
  // 0 when only the best line is shown.
  int multiPV = 0;
  // The root move, MOVE_INVALID when the line has none; the line [first, last) follows it.
  Move current = MOVE_INVALID;
  const Move* first = nullptr;
  const Move* last = nullptr;
};

// An observer of a running search: the searcher tells it when an iteration starts, which root
// move it searches and what line it found; the search timer tells it how long the search has run,
// how many nodes it searched and how full memory is; the player tells it when memory stopped the
// search. The base class ignores every event, so a monitor overrides only what it shows.
class SearchMonitor {
 public:
  virtual ~SearchMonitor();

  // depth is the search limit divided by 200.
  virtual void newDepth(int depth);
  virtual void showPV(const ShownLine& line);
  virtual void rootMove(Move move);
  // The first root move of an iteration; by default as any root move.
  virtual void rootFirstMove(Move move);
  virtual void timeInfo(std::uint64_t nodes, double seconds);
  // Resident memory divided by the memory limit.
  virtual void hashStatus(double memoryUseRatio);
  // The search stopped before its limits because memory use neared the limit (bytes); told by
  // the player once the search has returned.
  virtual void memoryFull(std::uint64_t memoryLimitBytes);
  // The search ended on its own, before its time and before any stop request, for another reason
  // than memory: a search whose answer waits for "stop" would otherwise go quiet without a word.
  // depth is its last limit divided by 200, failure says what failed. Told by the searcher as it
  // ends.
  virtual void endedOnItsOwn(SearchEnd cause, int depth, const std::string& failure);
};

}  // namespace zuk::search

#endif

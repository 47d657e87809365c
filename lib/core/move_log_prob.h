#ifndef ZUK_CORE_MOVE_LOG_PROB_H
#define ZUK_CORE_MOVE_LOG_PROB_H

#include "core/basic_type.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::rating {

// A move with its cost: a log-probability on the scale of the search limit (100 per nominal
// ply). The searcher lowers the remaining limit by the cost, so the cheaper a move, the deeper it
// is searched. Two plain public words, because every user (the staged generator, the hash
// records, the searchers) reads and writes both as they are.
struct MoveLogProb {
  Move move;
  int32_t logProb = 0;

  constexpr MoveLogProb() = default;
  constexpr MoveLogProb(Move m, int cost) : move(m), logProb(cost) {}

  constexpr bool isNormal() const { return move.isNormal(); }
  constexpr bool operator==(const MoveLogProb&) const = default;
};

// "MoveLogProb(" move "," cost ")", no line end.
std::ostream& operator<<(std::ostream& os, const MoveLogProb& entry);

// The costed move list of a node: as many entries as a move list has moves, kept in the order
// they were appended until one of the sorts reorders them.
class LogProbVector : public FixedVector<MoveLogProb, Move::MAX_UNIQ_MOVES> {
 public:
  // Cheapest first. The order of equal costs is not kept.
  void sortByCost();
  // Largest cost first; callers also use it on lists whose second word holds an exchange value
  // instead of a cost. The order of equal values is not kept.
  void sortByCostDescending();
};

// Same length and, position by position, the same move and cost.
bool operator==(const LogProbVector& a, const LogProbVector& b);

// "LogProbVector", then one entry per line, then an empty line; every line end flushes.
std::ostream& operator<<(std::ostream& os, const LogProbVector& list);

}  // namespace zuk::rating

#endif

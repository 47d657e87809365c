/*
 * Prints, sorts and compares the costed move lists of LogProbVector. Both sorts run std::sort on
 * the logProb word alone, so entries of equal cost may end up in any order.
 */
#include "core/move_log_prob.h"

#include <algorithm>
#include <ostream>

namespace zuk::rating {

std::ostream& operator<<(std::ostream& os, const MoveLogProb& entry) {
  os << "MoveLogProb(";
  entry.move.print(os);
  return os << "," << entry.logProb << ")";
}

void LogProbVector::sortByCost() {
  std::sort(begin(), end(), [](const MoveLogProb& a, const MoveLogProb& b) { return a.logProb < b.logProb; });
}

void LogProbVector::sortByCostDescending() {
  std::sort(begin(), end(), [](const MoveLogProb& a, const MoveLogProb& b) { return a.logProb > b.logProb; });
}

bool operator==(const LogProbVector& a, const LogProbVector& b) {
  // Without the length test, the three-iterator std::equal would read b only as far as a's length,
  // and a list that is a prefix of b would compare equal.
  if (a.size() != b.size()) return false;
  return std::equal(a.begin(), a.end(), b.begin());
}

std::ostream& operator<<(std::ostream& os, const LogProbVector& list) {
  os << "LogProbVector" << std::endl;
  for (const MoveLogProb& entry : list) os << entry << std::endl;
  return os << std::endl;
}

}  // namespace zuk::rating

/*
 * Printing, ordering, lookup and equality for a rated move and a vector of them.
 */
#include "rating/rated_move.h"

#include <algorithm>
#include <ostream>

namespace zuk::rating {

std::ostream& operator<<(std::ostream& os, const RatedMove& rated) {
  rated.move().print(os);
  return os << "+rate " << rated.rating() << " " << rated.optimisticRating();
}

void RatedMoveVector::sort() {
  // Higher rating first, then higher optimistic rating, then the smaller move word, so distinct
  // moves never tie and std::sort's instability cannot change the result.
  std::sort(begin(), end(), [](const RatedMove& a, const RatedMove& b) {
    if (a.rating() != b.rating()) return a.rating() > b.rating();
    if (a.optimisticRating() != b.optimisticRating()) return a.optimisticRating() > b.optimisticRating();
    return a.move().intValue() < b.move().intValue();
  });
}

const RatedMove* RatedMoveVector::find(Move move) const {
  // Linear scan returning the first entry for the move; the pointer points into the vector itself.
  for (const RatedMove& rated : *this)
    if (rated.move() == move) return &rated;
  return nullptr;
}

bool operator==(const RatedMoveVector& a, const RatedMoveVector& b) {
  // std::equal reads only as many elements of b as a has, so equal sizes must be checked first.
  if (a.size() != b.size()) return false;
  return std::equal(a.begin(), a.end(), b.begin());
}

std::ostream& operator<<(std::ostream& os, const RatedMoveVector& list) {
  os << "RatedMoves" << std::endl;
  for (const RatedMove& rated : list) os << rated << std::endl;
  return os << std::endl;
}

}  // namespace zuk::rating

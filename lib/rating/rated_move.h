#ifndef ZUK_RATING_RATED_MOVE_H
#define ZUK_RATING_RATED_MOVE_H

#include "core/basic_type.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::rating {

// A move with the rating the move-rating model gave it and its optimistic rating (the rating
// with a negative capture value left out). Ratings are summed in full integers and kept in 16
// bits, which every rating fits; the record stays two words, so a list of them is cheap to sort.
class RatedMove {
 public:
  constexpr RatedMove() = default;
  constexpr RatedMove(Move move, int rating, int optimisticRating)
      : move_(move), rating_(static_cast<int16_t>(rating)), optimisticRating_(static_cast<int16_t>(optimisticRating)) {}

  constexpr Move move() const { return move_; }
  constexpr int rating() const { return rating_; }
  constexpr int optimisticRating() const { return optimisticRating_; }

  constexpr bool operator==(const RatedMove&) const = default;

 private:
  Move move_;
  int16_t rating_ = 0;
  int16_t optimisticRating_ = 0;
};

// The move's text, then "+rate ", the rating, a blank and the optimistic rating; no line end.
std::ostream& operator<<(std::ostream& os, const RatedMove& rated);

// The rated moves of a position, best first once sorted.
class RatedMoveVector : public FixedVector<RatedMove, Move::MAX_UNIQ_MOVES> {
 public:
  // Rating descending, then optimistic rating descending, then the move word ascending (as a
  // signed number). The order is total over distinct moves, so the result does not depend on
  // how the sort works.
  void sort();
  // The first entry holding the move, or nullptr.
  const RatedMove* find(Move move) const;
};

// Same length and equal entries (move and both ratings) at every position.
bool operator==(const RatedMoveVector& a, const RatedMoveVector& b);

// "RatedMoves", then one entry per line, then an empty line.
std::ostream& operator<<(std::ostream& os, const RatedMoveVector& list);

}  // namespace zuk::rating

#endif

#ifndef ZUK_SEARCH_SIMPLE_HASH_RECORD_H
#define ZUK_SEARCH_SIMPLE_HASH_RECORD_H

#include "core/basic_type.h"
#include "core/move_log_prob.h"
#include "search/quiescence_record.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::search {

// Search values are from BLACK's side: positive favours BLACK, with no negation between plies.
inline constexpr int WIN_VALUE_BLACK = 250000000;
inline constexpr int CHECKMATE_VALUE_BLACK = 249999998;
// A bound stored with a limit above this holds at every search limit.
inline constexpr int LIMIT_FOR_EVERY_DEPTH = 9997;
// The limit of a proven value (setAbsoluteValue).
inline constexpr int ABSOLUTE_VALUE_LIMIT = 10000;
// The cost of a move a search stores as the best move of a position.
inline constexpr int STORED_MOVE_COST = 100;

// One position's entry in the transposition table: the alpha-beta searcher's knowledge (best
// move, a bound for and one against the side to move, each with the search limit it holds for,
// the nodes searched below) behind the quiescence search's part.
//
// A record does not know whose turn it is (the side to move is part of the table key), so the
// bound setters are told: the lower bound favours the side to move, so with BLACK to move
// lower ≤ v ≤ upper and with WHITE to move upper ≤ v ≤ lower. When a new bound crosses the
// other one, the bound that holds for the larger limit wins.
struct SimpleHashRecord {
  QuiescenceRecord qrecord;
  // A cost above 0 marks a stored move.
  rating::MoveLogProb best_move{MOVE_INVALID, 0};
  std::int32_t upper_bound = 0;
  std::int32_t lower_bound = 0;
  // Negative: no such bound.
  std::int16_t upper_limit = -1;
  std::int16_t lower_limit = -1;
  std::uint32_t node_count = 0;

  bool hasLowerBound(int limit) const { return lower_limit >= limit; }
  bool hasUpperBound(int limit) const { return upper_limit >= limit; }

  // Nothing when limit is below the stored one; otherwise stores the bound and settles a
  // crossing with the other bound as the class comment says. turn is the side to move.
  void setLowerBound(Player turn, int limit, int value);
  void setUpperBound(Player turn, int limit, int value);
  // A proven value: both bounds at ABSOLUTE_VALUE_LIMIT; the best move is kept (cost 100) only
  // when it has a destination square, else the stored one is dropped.
  void setAbsoluteValue(Move best, int value);

  // The debug dump: this record's lines, then those of the quiescence part.
  void dump(std::ostream& os) const;
};

}  // namespace zuk::search

#endif

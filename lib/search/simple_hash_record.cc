/*
 * Keeps a transposition-table record's two bounds consistent for the side to move and prints a
 * record for debugging. The bound setters take a new bound only for a limit at least as large as
 * the stored one. When the new bound passes the other bound for the side to move, the bound that
 * holds for the larger limit wins.
 */
#include "search/simple_hash_record.h"

#include "record/csa.h"

#include <ostream>

namespace zuk::search {
namespace {

// Whether a is better than b for the player p.
bool isBetterFor(Player p, int a, int b) { return p == BLACK ? a > b : a < b; }

}  // namespace

void SimpleHashRecord::setLowerBound(Player turn, int limit, int value) {
  // An equal limit still overwrites, so a later search at the same limit replaces the older bound.
  if (limit < lower_limit) return;
  lower_bound = value;
  lower_limit = static_cast<std::int16_t>(limit);
  // Example with BLACK to move: upper 50 at limit 400, new lower 80 at limit 600 crosses, so upper
  // becomes 80; at limit 300 instead, lower is pulled back to 50.
  if (upper_limit >= 0 && isBetterFor(turn, lower_bound, upper_bound)) {
    if (limit >= upper_limit)
      upper_bound = value;
    else
      lower_bound = upper_bound;
  }
}

void SimpleHashRecord::setUpperBound(Player turn, int limit, int value) {
  if (limit < upper_limit) return;
  upper_bound = value;
  upper_limit = static_cast<std::int16_t>(limit);
  // Mirror of setLowerBound: on a crossing, the bound of the larger limit is copied over the
  // other.
  if (lower_limit >= 0 && isBetterFor(turn, lower_bound, upper_bound)) {
    if (limit >= lower_limit)
      lower_bound = value;
    else
      upper_bound = lower_bound;
  }
}

void SimpleHashRecord::setAbsoluteValue(Move best, int value) {
  lower_bound = upper_bound = value;
  lower_limit = upper_limit = ABSOLUTE_VALUE_LIMIT;
  best_move = best.isNormal() ? rating::MoveLogProb(best, STORED_MOVE_COST) : rating::MoveLogProb(MOVE_INVALID, 0);
}

void SimpleHashRecord::dump(std::ostream& os) const {
  os << "SimpleHashRecord " << static_cast<const void*>(this) << " node_count " << node_count << "\n";
  os << "best move " << record::csa::moveToStr(best_move.move) << " " << best_move.logProb << "\t"
     << "limit: l " << lower_limit << " u " << upper_limit << "\n";
  os << "in_check " << (qrecord.in_check != 0) << "\n";
  // A negative limit means no bound, so "*" stands in for the stale value.
  if (lower_limit < 0)
    os << "*";
  else
    os << lower_bound;
  os << " < ";
  if (upper_limit < 0)
    os << "*";
  else
    os << upper_bound;
  os << "\n";
  qrecord.dump(os);
}

}  // namespace zuk::search

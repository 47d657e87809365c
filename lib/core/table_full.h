#ifndef ZUK_CORE_TABLE_FULL_H
#define ZUK_CORE_TABLE_FULL_H

#include <stdexcept>

namespace zuk::container {

// A hash table of fixed capacity refused a new record. Searches let it pass up to the search
// player, which ends the search with what it has: a full table is no programming error, only a
// table that was too small for the time the search was given.
class TableFull : public std::runtime_error {
 public:
  TableFull() : std::runtime_error("table full") {}
};

}  // namespace zuk::container

#endif

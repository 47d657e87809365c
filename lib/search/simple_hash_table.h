#ifndef ZUK_SEARCH_SIMPLE_HASH_TABLE_H
#define ZUK_SEARCH_SIMPLE_HASH_TABLE_H

#include "core/basic_type.h"
#include "search/pooled_hash_table.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace zuk::search {

// The transposition table of one search player: a PooledHashTable that creates records only for
// searches at or above its minimum record limit (shallower ones only look up, so that the leaves
// do not flood the table), and reports its fill on the error stream when it goes away at a
// verbosity of 2 or more.
class SimpleHashTable : public PooledHashTable {
 public:
  SimpleHashTable(std::uint32_t capacity, int minimumRecordLimit = 0, int verbose = 0);
  // "SimpleHashTable size: N (MMB), cache hit H, table full F" when verbose > 1 and N > 0.
  ~SimpleHashTable();

  // Below the minimum record limit only an existing record is returned (counting a cache hit);
  // otherwise as PooledHashTable::allocate.
  SimpleHashRecord* allocate(const hash::HashKey& key, int limit);

  // The verbosity may change from another thread while a search reads it.
  void setVerbose(int level) { verbose_.store(level, std::memory_order_relaxed); }
  int verboseLevel() const { return verbose_.load(std::memory_order_relaxed); }
  int minimumRecordLimit() const { return minimumRecordLimit_; }
  void setMinimumRecordLimit(int limit) { minimumRecordLimit_ = limit; }

  // Appends the line of best moves stored from `start` on: each record's best move, until a key
  // has no record, a record was met before on this walk, the record holds no move or `moves` is
  // full. With quiescenceStart given and the walk ended at a record, the number of moves appended
  // so far is stored there and the walk goes on with the quiescence best moves; a full output
  // stores the count too and ends the walk. Found records count as cache hits.
  template <std::size_t N>
  void getPV(const hash::HashKey& start, FixedVector<Move, N>& moves, int* quiescenceStart = nullptr) {
    const std::size_t appended = collectPV(start, moves.end(), N - moves.size(), quiescenceStart);
    moves.resize(moves.size() + appended);
  }
  void getPV(const hash::HashKey& start, std::vector<Move>& moves, int* quiescenceStart = nullptr);

 private:
  // Writes at most room moves from out on; returns how many.
  std::size_t collectPV(const hash::HashKey& start, Move* out, std::size_t room, int* quiescenceStart);

  int minimumRecordLimit_;
  std::atomic<int> verbose_;
};

}  // namespace zuk::search

#endif

#ifndef ZUK_SEARCH_POOLED_HASH_TABLE_H
#define ZUK_SEARCH_POOLED_HASH_TABLE_H

#include "search/simple_hash_record.h"
#include "state/hash_key.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zuk::search {

// A map of fixed capacity from position keys to search records, its entries taken from a
// process-wide pool.
//
// A chained hash map with a prime bucket count at least the capacity (up to three million), so
// that chains stay short and a lookup costs one division and a few key comparisons. Entries never
// move: callers keep record pointers along their search path and write the records in place until
// the table is cleared. At capacity the table still answers for the keys it holds; the first
// refused insertion throws TableFull so that the search learns its table is too small, and later
// refusals give none, which callers handle by searching without a record.
//
// One thread uses a table; only the pools behind it are shared, each under its own lock.
class PooledHashTable {
 public:
  // The bucket count of a new table covers at most this many records; beyond it the array grows.
  static constexpr std::uint32_t BUCKETS_COVER_AT_MOST = 3000000;

  explicit PooledHashTable(std::uint32_t capacity);
  ~PooledHashTable();
  PooledHashTable(const PooledHashTable&) = delete;
  PooledHashTable& operator=(const PooledHashTable&) = delete;

  // The key's record, created with the defaults when absent and the table has room. At capacity:
  // the existing record, else none (capacity 0, or a refusal after the first) or TableFull (the
  // first refusal since construction or clear()). Throws std::bad_alloc when the pools cannot grow;
  // the table then holds what it held.
  SimpleHashRecord* allocate(const hash::HashKey& key);
  // The key's record or none. Counts a cache hit when found, also through the const form.
  SimpleHashRecord* find(const hash::HashKey& key);
  const SimpleHashRecord* find(const hash::HashKey& key) const;
  // Every record back to the pool, both counters 0; the bucket array and the capacity stay.
  // Takes time in proportion to the records held, not to the buckets, so that a table sized for
  // millions of records is cleared before each search at the cost of what the last one stored.
  void clear();

  std::uint32_t size() const;
  std::uint32_t capacity() const;
  int cacheHitCount() const;
  int tableFullCount() const;
  // The table keeps its map as the one element of an array of divisions.
  static constexpr int subTableCount() { return 1; }
  std::uint32_t bucketCount() const;

  // The smallest prime of the table's bucket list not less than n (the last one for larger n).
  static std::uint32_t bucketCountFor(std::uint64_t n);
  // Bytes of one entry: the chain link, the key and the record.
  static std::size_t entryBytes();

  // Test seam: makes the record count read n, so that the growth of the bucket array at a count
  // of millions can be shown without creating millions of records. The records held stay.
  void setRecordCountForTesting(std::uint32_t n);

  struct Table;

 protected:
  std::unique_ptr<Table> storage_;
};

}  // namespace zuk::search

#endif

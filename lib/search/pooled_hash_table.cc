#include "search/pooled_hash_table.h"

#include "core/bucket_chains.h"
#include "core/fixed_size_pool.h"
#include "core/table_full.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zuk::search {
namespace {

struct Entry {
  Entry* next;
  hash::HashKey key;
  SimpleHashRecord record;
};

struct EntryPoolTag {};
// Every block of the same size (about 10 MB): the memory test reads the resident use, and a
// block that doubled could add more than the room left below the limit at once.
using EntryPool = FixedSizePool<EntryPoolTag, sizeof(Entry), 74899, 74899>;

// Takes and gives the bucket arrays of the maps, zeroed, so that every bucket starts empty.
struct EntryBuckets {
  static std::uint64_t hashWord(const Entry& entry) { return entry.key[1]; }
  static Entry** take(std::size_t count) { return static_cast<Entry**>(PointerPool::allocateArray(count)); }
  static void give(Entry** buckets, std::size_t count) { PointerPool::releaseArray(buckets, count); }
};

// One division of the table: the bucket array and the chains hanging from it. A table is cleared
// before every search, and its array, sized for millions of records, is walked only where it holds
// something (BucketChains), even after a search that stored a few thousand; the list of the buckets
// in use has its pages touched only as buckets fill.
class RecordMap {
 public:
  explicit RecordMap(std::uint32_t initialBuckets) { chains_.moveTo(initialBuckets); }
  ~RecordMap() { clear(); }
  RecordMap(const RecordMap&) = delete;
  RecordMap& operator=(const RecordMap&) = delete;

  Entry* lookup(const hash::HashKey& key) const {
    for (Entry* e = chains_.chainOf(key[1]); e != nullptr; e = e->next)
      if (e->key == key) return e;
    return nullptr;
  }

  // Grows the bucket array when one more record would outnumber the buckets.
  void makeRoomForOneMore() {
    const std::uint64_t wanted = std::uint64_t{size_} + 1;
    if (wanted <= chains_.bucketCount()) return;
    chains_.moveTo(PooledHashTable::bucketCountFor(wanted));
  }

  Entry* insertNew(const hash::HashKey& key) {
    void* memory = EntryPool::allocate();
    Entry* entry = new (memory) Entry{nullptr, key, SimpleHashRecord()};
    chains_.link(entry);
    ++size_;
    return entry;
  }

  // Every entry back to the pool as one chain, with the pool's lock taken once: a table of
  // millions of records is torn down without contending with the other tables' searches.
  void clear() {
    static_assert(offsetof(Entry, next) == 0, "the pool links free elements through their first word");
    static_assert(std::is_trivially_destructible_v<Entry>, "entries go back to the pool without a destructor");
    // Records hold nothing to destroy; the chain keeps its links for the pool.
    const auto [first, last] = chains_.detachAll([](const Entry&) {});
    EntryPool::releaseChain(first, last);
    size_ = 0;
  }

  std::uint32_t size() const { return size_; }
  std::uint32_t bucketCount() const { return static_cast<std::uint32_t>(chains_.bucketCount()); }
  void setSize(std::uint32_t n) { size_ = n; }

 private:
  BucketChains<Entry, EntryBuckets> chains_;
  std::uint32_t size_ = 0;
};

}  // namespace

struct PooledHashTable::Table {
  explicit Table(std::uint32_t capacityLimit)
      : sub_tables{RecordMap(bucketCountFor(std::min(capacityLimit, BUCKETS_COVER_AT_MOST)))},
        capacity(capacityLimit) {}

  RecordMap& map() { return sub_tables[0]; }

  RecordMap sub_tables[1];
  const std::uint32_t capacity;
  int cache_hit_count = 0;
  int table_full_count = 0;
};

PooledHashTable::PooledHashTable(std::uint32_t capacity) : storage_(std::make_unique<Table>(capacity)) {}

PooledHashTable::~PooledHashTable() = default;

SimpleHashRecord* PooledHashTable::allocate(const hash::HashKey& key) {
  Table& table = *storage_;
  RecordMap& map = table.map();
  if (map.size() < table.capacity) {
    map.makeRoomForOneMore();
    if (Entry* found = map.lookup(key)) {
      ++table.cache_hit_count;
      return &found->record;
    }
    return &map.insertNew(key)->record;
  }
  if (Entry* found = map.lookup(key)) {
    ++table.cache_hit_count;
    return &found->record;
  }
  if (table.capacity == 0) return nullptr;
  if (++table.table_full_count == 1) throw container::TableFull();
  return nullptr;
}

SimpleHashRecord* PooledHashTable::find(const hash::HashKey& key) {
  return const_cast<SimpleHashRecord*>(std::as_const(*this).find(key));
}

const SimpleHashRecord* PooledHashTable::find(const hash::HashKey& key) const {
  // The counters live in the storage, not in the table object: a read-only lookup still counts.
  Entry* found = storage_->map().lookup(key);
  if (found == nullptr) return nullptr;
  ++storage_->cache_hit_count;
  return &found->record;
}

void PooledHashTable::clear() {
  storage_->map().clear();
  storage_->cache_hit_count = 0;
  storage_->table_full_count = 0;
}

std::uint32_t PooledHashTable::size() const { return storage_->map().size(); }
std::uint32_t PooledHashTable::capacity() const { return storage_->capacity; }
int PooledHashTable::cacheHitCount() const { return storage_->cache_hit_count; }
int PooledHashTable::tableFullCount() const { return storage_->table_full_count; }
std::uint32_t PooledHashTable::bucketCount() const { return storage_->map().bucketCount(); }

std::uint32_t PooledHashTable::bucketCountFor(std::uint64_t n) {
  // Every count of the list fits in 32 bits.
  return static_cast<std::uint32_t>(bucketPrimeNotBelow(static_cast<std::size_t>(n)));
}

std::size_t PooledHashTable::entryBytes() { return sizeof(Entry); }

void PooledHashTable::setRecordCountForTesting(std::uint32_t n) { storage_->map().setSize(n); }

}  // namespace zuk::search

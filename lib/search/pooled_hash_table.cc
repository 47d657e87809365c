#include "search/pooled_hash_table.h"

#include "core/fixed_size_pool.h"
#include "core/table_full.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zuk::search {
namespace {

constexpr std::array<std::uint32_t, 28> BUCKET_PRIMES = {
    53u,        97u,        193u,       389u,       769u,        1543u,       3079u,
    6151u,      12289u,     24593u,     49157u,     98317u,      196613u,     393241u,
    786433u,    1572869u,   3145739u,   6291469u,   12582917u,   25165843u,   50331653u,
    100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u};

struct Entry {
  Entry* next;
  hash::HashKey key;
  SimpleHashRecord record;
};

struct EntryPoolTag {};
// Every block of the same size (about 10 MB): the memory test reads the resident use, and a
// block that doubled could add more than the room left below the limit at once.
using EntryPool = FixedSizePool<EntryPoolTag, sizeof(Entry), 74899, 74899>;

// One division of the table: the bucket array and the chains hanging from it.
//
// The buckets that hold an entry are listed (used_), so that clearing and growing walk what the
// table holds, not every bucket: a table is cleared before every search, and its array, sized
// for millions of records, would otherwise be walked whole each time even after a search that
// stored a few thousand. The list has room for every bucket from the moment the array is taken,
// so that inserting never allocates for it; its pages are touched only as buckets fill.
class RecordMap {
 public:
  explicit RecordMap(std::uint32_t initialBuckets) { moveTo(initialBuckets); }
  ~RecordMap() {
    clear();
    PointerPool::releaseArray(buckets_, bucketCount_);
  }
  RecordMap(const RecordMap&) = delete;
  RecordMap& operator=(const RecordMap&) = delete;

  Entry* lookup(const hash::HashKey& key) const {
    for (Entry* e = buckets_[bucketOf(key)]; e != nullptr; e = e->next)
      if (e->key == key) return e;
    return nullptr;
  }

  // Grows the bucket array when one more record would outnumber the buckets.
  void makeRoomForOneMore() {
    const std::uint64_t wanted = static_cast<std::uint64_t>(size_) + 1;
    if (wanted <= bucketCount_) return;
    moveTo(PooledHashTable::bucketCountFor(wanted));
  }

  Entry* insertNew(const hash::HashKey& key) {
    void* memory = EntryPool::allocate();
    Entry* entry = new (memory) Entry{nullptr, key, SimpleHashRecord()};
    link(entry);
    ++size_;
    return entry;
  }

  // Every entry back to the pool as one chain, with the pool's lock taken once: a table of
  // millions of records is torn down without contending with the other tables' searches.
  void clear() {
    static_assert(offsetof(Entry, next) == 0, "the pool links free elements through their first word");
    static_assert(std::is_trivially_destructible_v<Entry>, "entries go back to the pool without a destructor");
    Entry* first = nullptr;
    Entry* last = nullptr;
    for (const std::uint32_t b : used_) {
      Entry* e = buckets_[b];
      buckets_[b] = nullptr;
      Entry* tail = e;
      // Records hold nothing to destroy; the chain keeps its links for the pool.
      while (tail->next != nullptr) tail = tail->next;
      tail->next = first;
      if (last == nullptr) last = tail;
      first = e;
    }
    EntryPool::releaseChain(first, last);
    used_.clear();
    size_ = 0;
  }

  std::uint32_t size() const { return size_; }
  std::uint32_t bucketCount() const { return bucketCount_; }
  void setSize(std::uint32_t n) { size_ = n; }

 private:
  // Zeroed, so every bucket starts empty.
  static Entry** newBuckets(std::uint32_t n) { return static_cast<Entry**>(PointerPool::allocateArray(n)); }

  std::uint32_t bucketOf(const hash::HashKey& key) const { return key[1] % bucketCount_; }

  // Puts the entry at the head of its bucket's chain.
  void link(Entry* entry) {
    const std::uint32_t b = bucketOf(entry->key);
    if (buckets_[b] == nullptr) used_.push_back(b);
    entry->next = buckets_[b];
    buckets_[b] = entry;
  }

  // Takes an empty array of newCount buckets, with room in the list for all of them, and moves
  // the entries into it. When either cannot be had, the map stays as it was.
  void moveTo(std::uint32_t newCount) {
    std::vector<std::uint32_t> list;
    list.reserve(newCount);
    Entry** const fresh = newBuckets(newCount);
    Entry** const old = buckets_;
    const std::uint32_t oldCount = bucketCount_;
    list.swap(used_);
    buckets_ = fresh;
    bucketCount_ = newCount;
    for (const std::uint32_t b : list) {
      for (Entry* e = old[b]; e != nullptr;) {
        Entry* next = e->next;
        link(e);
        e = next;
      }
    }
    if (old != nullptr) PointerPool::releaseArray(old, oldCount);
  }

  Entry** buckets_ = nullptr;
  std::uint32_t bucketCount_ = 0;
  std::uint32_t size_ = 0;
  std::vector<std::uint32_t> used_;  // each bucket that holds an entry once, in no order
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
  for (std::uint32_t prime : BUCKET_PRIMES)
    if (prime >= n) return prime;
  return BUCKET_PRIMES.back();
}

std::size_t PooledHashTable::entryBytes() { return sizeof(Entry); }

void PooledHashTable::setRecordCountForTesting(std::uint32_t n) { storage_->map().setSize(n); }

}  // namespace zuk::search

#ifndef ZUK_CORE_BUCKET_CHAINS_H
#define ZUK_CORE_BUCKET_CHAINS_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zuk {

// The bucket counts of the chained hash maps: the usual prime list, from 53 to the largest prime
// below 2^32. The first of them not below n; the last for a larger n.
std::size_t bucketPrimeNotBelow(std::size_t n);

// The bucket array of a chained hash map, with the list of the buckets that hold an entry, so that
// emptying, growing and collecting walk what the map holds, not every bucket: a map's array stays
// as large as it once grew, and a map emptied before every search would otherwise walk all of it
// each time. The list has room for every bucket from the moment the array is taken, so that
// linking an entry never allocates for it.
//
// The entries are the owner's: it takes and gives them back, and this class only links them.
// Entry has a member `Entry* next`. Traits gives `static std::uint64_t hashWord(const Entry&)`, the
// word whose rest by the bucket count is the entry's bucket; `static Entry** take(std::size_t
// count)`, an array of count empty buckets (it may throw); and `static void give(Entry**,
// std::size_t count)`.
template <class Entry, class Traits>
class BucketChains {
 public:
  BucketChains() = default;
  ~BucketChains() {
    if (buckets_ != nullptr) Traits::give(buckets_, count_);
  }
  BucketChains(const BucketChains&) = delete;
  BucketChains& operator=(const BucketChains&) = delete;

  std::size_t bucketCount() const { return count_; }

  // The first entry of the chain a word's entries are in.
  Entry* chainOf(std::uint64_t word) const { return buckets_[word % count_]; }

  // Puts the entry at the head of its bucket's chain.
  void link(Entry* entry) {
    const std::size_t b = Traits::hashWord(*entry) % count_;
    if (buckets_[b] == nullptr) used_.push_back(static_cast<std::uint32_t>(b));
    entry->next = buckets_[b];
    buckets_[b] = entry;
  }

  // Takes an empty array of count buckets, with room in the list for all of them, and moves the
  // entries into it. When either cannot be had, the map stays as it was.
  void moveTo(std::size_t count) {
    std::vector<std::uint32_t> list;
    list.reserve(count);
    Entry** const fresh = Traits::take(count);
    Entry** const old = buckets_;
    const std::size_t oldCount = count_;
    list.swap(used_);
    buckets_ = fresh;
    count_ = count;
    for (const std::uint32_t b : list) {
      for (Entry* e = old[b]; e != nullptr;) {
        Entry* next = e->next;
        link(e);
        e = next;
      }
    }
    if (old != nullptr) Traits::give(old, oldCount);
  }

  // Empties every bucket and returns all the entries as one chain (first and last; null for none),
  // after visit has seen each of them.
  template <class Visit>
  std::pair<Entry*, Entry*> detachAll(Visit visit) {
    Entry* first = nullptr;
    Entry* last = nullptr;
    for (const std::uint32_t b : used_) {
      Entry* head = buckets_[b];
      buckets_[b] = nullptr;
      if (head == nullptr) continue;
      Entry* tail = head;
      for (;; tail = tail->next) {
        visit(*tail);
        if (tail->next == nullptr) break;
      }
      tail->next = first;
      if (last == nullptr) last = tail;
      first = head;
    }
    used_.clear();
    return {first, last};
  }

  // Hands edit the head of each bucket that holds an entry, to unlink what it will; the list then
  // keeps the buckets that still hold one.
  template <class Edit>
  void editEachChain(Edit edit) {
    std::size_t kept = 0;
    for (const std::uint32_t b : used_) {
      edit(buckets_[b]);
      if (buckets_[b] != nullptr) used_[kept++] = b;
    }
    used_.resize(kept);
  }

  template <class Visit>
  void forEach(Visit visit) const {
    for (const std::uint32_t b : used_)
      for (const Entry* e = buckets_[b]; e != nullptr; e = e->next) visit(*e);
  }

 private:
  Entry** buckets_ = nullptr;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> used_;  // each bucket that holds an entry once, in no order
};

}  // namespace zuk

#endif

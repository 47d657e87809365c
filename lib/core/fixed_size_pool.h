#ifndef ZUK_CORE_FIXED_SIZE_POOL_H
#define ZUK_CORE_FIXED_SIZE_POOL_H

#include "core/spin_lock.h"

#include <boost/pool/singleton_pool.hpp>

#include <cstddef>
#include <new>

namespace zuk {

namespace pool_detail {
// Test seam: while set, every allocation from a FixedSizePool fails as if the system had no
// memory left. Read with a relaxed load on each allocation, which costs nothing next to the lock.
bool refusingAllocations();
}  // namespace pool_detail

// Process-wide pools of fixed-size elements behind the hash tables of the searches.
//
// Hash tables create and drop records by the million in a search; taking each one from the general
// heap would cost a call into malloc and scatter the records. A pool hands out elements from
// large blocks (74899 elements first, each later block twice the previous) and keeps the elements
// given back on a free list; blocks go back to the system only when the process ends. One pool per
// element size and tag, shared by every table of the process (the main and the speculative search
// run on different threads), so each operation holds the pool's SpinLock for its few steps.
//
// Allocation failures throw std::bad_alloc rather than return null, so that no caller can forget
// the test.
//
// The first block holds 74899 elements unless the pool's user asks for another size. A user may
// also cap the block size (0: no cap); a pool whose growth is watched against a memory limit does,
// since one doubled block can by itself carry the use far past the limit between two readings.
template <class Tag, std::size_t ElementSize, unsigned FirstBlockElements = 74899, unsigned MaxBlockElements = 0>
class FixedSizePool {
 public:
  static constexpr unsigned FIRST_BLOCK_ELEMENTS = FirstBlockElements;
  using Pool = boost::singleton_pool<Tag, ElementSize, boost::default_user_allocator_new_delete, SpinLock,
                                     FIRST_BLOCK_ELEMENTS, MaxBlockElements>;

  FixedSizePool() = delete;

  static void* allocate() { return checked(pool_detail::refusingAllocations() ? nullptr : Pool::malloc()); }
  static void release(void* element) { Pool::free(element); }

  // n contiguous elements (an array); give them back with releaseArray and the same n. Arrays use
  // the ordered free list, so a pool serves either arrays or single elements, not both.
  static void* allocateArray(std::size_t n) {
    return checked(pool_detail::refusingAllocations() ? nullptr : Pool::ordered_malloc(n));
  }
  static void releaseArray(void* first, std::size_t n) { Pool::ordered_free(first, n); }

 private:
  static void* checked(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
};

// The pool of pointer-sized elements that the pooled containers of the library share for their
// bucket arrays.
struct PointerPoolTag {};
using PointerPool = FixedSizePool<PointerPoolTag, sizeof(void*)>;

// Test seam: makes every pool allocation of the process fail (true) or work again (false).
void refusePoolAllocationsForTesting(bool refuse);

}  // namespace zuk

#endif

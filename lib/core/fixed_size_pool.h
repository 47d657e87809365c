#ifndef ZUK_CORE_FIXED_SIZE_POOL_H
#define ZUK_CORE_FIXED_SIZE_POOL_H

#include "core/spin_lock.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>

namespace zuk {

namespace pool_detail {
// Test seam: while set, every allocation from a FixedSizePool fails as if the system had no
// memory left. Read with a relaxed load on each allocation, which costs nothing next to the lock.
bool refusingAllocations();

// A free element: its first word links it to the next free one.
struct FreeElement {
  FreeElement* next;
};

// Where a pool's blocks come from: the general heap. A pool takes its upstream as a template
// argument (any class with this static function), so that a test can hand in one that refuses.
// tryAllocate gives `bytes` aligned for any element, or null when the system refuses them. Blocks
// are never given back: a pool keeps what it took until the process ends.
struct SystemBlocks {
  static void* tryAllocate(std::size_t bytes) noexcept;
};
// The blocks of one pool, in pages of 63: add allocates only for every 63rd block.
class BlockList {
 public:
  void add(void* block);

 private:
  struct Page {
    Page* previous;
    void* blocks[63];
  };
  Page* last_ = nullptr;
  std::size_t used_ = 63;
};
// n elements of `bytes` each, every byte zero, from the general heap (a large array: pages of its
// own, kept for reuse once given back); throws std::bad_alloc. freeArray takes the same n and bytes.
void* newZeroedArray(std::size_t n, std::size_t bytes);
void freeArray(void* first, std::size_t n, std::size_t bytes);
}  // namespace pool_detail

// Process-wide pools of fixed-size elements behind the hash tables of the searches.
//
// Hash tables create and drop records by the million in a search; taking each one from the general
// heap would cost a call into malloc and scatter the records. A pool hands out elements from
// large blocks (74899 elements first, each later block twice the previous) and keeps the elements
// given back on a free list; blocks go back to the system only when the process ends. One pool per
// element size and tag, shared by every table of the process (the main and the speculative search
// run on different threads).
//
// Every operation under the pool's SpinLock is a few loads and stores, whatever the sizes: one
// element taken or given back, or a whole chain of elements given back at once (releaseChain, a
// table's teardown). A new block is taken and linked outside the lock and then spliced in. So no
// thread ever waits on another's long operation, the way an ordered free list made the table of
// the move being answered wait, seconds on a loaded machine, for a table of the opponent's time
// being built: its bucket array was found by a walk over millions of free elements in address
// order, and its new block linked element by element, all with the lock held.
//
// Arrays (a table's buckets) are no pool elements: each comes zeroed from the general heap, a large
// one as pages of its own that are kept, once given back, for the next array of its size (never
// under the pool's lock: the thread that takes an array clears it).
//
// Allocation failures throw std::bad_alloc rather than return null, so that no caller can forget
// the test.
//
// The first block holds 74899 elements unless the pool's user asks for another size. A user may
// also cap the block size (0: no cap); a pool whose growth is watched against a memory limit does,
// since one doubled block can by itself carry the use far past the limit between two readings.
//
// A block the system refuses is asked for again at half the size, and so on down to one element,
// since memory too short for a large block often still has room for a smaller one; only when even
// one element is refused does allocate throw. A refusal does not double the next request: the
// next block asked for is the size that was served (the refused size when none was), and only a
// block served at the size asked for doubles the next.
template <class Tag, std::size_t ElementSize, unsigned FirstBlockElements = 74899, unsigned MaxBlockElements = 0,
          class Upstream = pool_detail::SystemBlocks>
class FixedSizePool {
 public:
  static constexpr unsigned FIRST_BLOCK_ELEMENTS = FirstBlockElements;
  // Elements lie this many bytes apart: the size rounded up to a whole number of pointers.
  static constexpr std::size_t STRIDE =
      (std::max(ElementSize, sizeof(void*)) + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);

  FixedSizePool() = delete;

  static void* allocate() {
    if (pool_detail::refusingAllocations()) throw std::bad_alloc();
    State& s = state();
    for (;;) {
      std::size_t blockElements;
      {
        std::lock_guard<SpinLock> guard(s.lock);
        if (pool_detail::FreeElement* element = s.free) {
          s.free = element->next;
          return element;
        }
        blockElements = s.nextBlock;
        s.nextBlock = grown(s.nextBlock);
      }
      addBlock(s, blockElements);
    }
  }
  static void release(void* element) {
    auto* e = static_cast<pool_detail::FreeElement*>(element);
    State& s = state();
    std::lock_guard<SpinLock> guard(s.lock);
    e->next = s.free;
    s.free = e;
  }
  // Gives back a chain of elements linked through their first words, from first to last (whose
  // link is overwritten), in one step under the lock.
  static void releaseChain(void* first, void* last) {
    if (first == nullptr) return;
    State& s = state();
    std::lock_guard<SpinLock> guard(s.lock);
    static_cast<pool_detail::FreeElement*>(last)->next = s.free;
    s.free = static_cast<pool_detail::FreeElement*>(first);
  }

  // n contiguous elements' worth of zero bytes (an array); give them back with releaseArray and
  // the same n. Taken from the general heap, not from the pool's blocks.
  static void* allocateArray(std::size_t n) {
    if (pool_detail::refusingAllocations()) throw std::bad_alloc();
    return pool_detail::newZeroedArray(n, ElementSize);
  }
  static void releaseArray(void* first, std::size_t n) { pool_detail::freeArray(first, n, ElementSize); }

 private:
  struct State {
    SpinLock lock;
    pool_detail::FreeElement* free = nullptr;
    std::size_t nextBlock = FirstBlockElements == 0 ? 1 : FirstBlockElements;
    // Every block taken, so that each stays reachable (leak checkers) until the process ends.
    pool_detail::BlockList blocks;
  };

  static State& state() {
    // Built at first use under the guarded initialisation of a local static, never destroyed:
    // threads still running at process exit may use it.
    static State* s = new State;
    return *s;
  }

  static std::size_t grown(std::size_t elements) {
    const std::size_t doubled = elements * 2;
    return MaxBlockElements == 0 ? doubled : std::min<std::size_t>(doubled, MaxBlockElements);
  }

  // Takes a block of the elements asked for, or the largest half of it the system gives, and
  // links its elements outside the lock, then splices them in. Throws std::bad_alloc when even
  // one element is refused.
  static void addBlock(State& s, std::size_t asked) {
    std::size_t elements = asked;
    void* taken = Upstream::tryAllocate(elements * STRIDE);
    while (taken == nullptr && elements > 1) {
      elements /= 2;
      taken = Upstream::tryAllocate(elements * STRIDE);
    }
    char* block = static_cast<char*>(taken);
    {
      std::lock_guard<SpinLock> guard(s.lock);
      // allocate doubled the next request when it asked for this block; a refusal takes that
      // back (another thread may have lowered it meanwhile: the smaller stands).
      if (elements != asked) s.nextBlock = std::min(s.nextBlock, block != nullptr ? elements : asked);
      if (block != nullptr) s.blocks.add(block);
    }
    if (block == nullptr) throw std::bad_alloc();
    for (std::size_t i = 0; i + 1 < elements; ++i)
      reinterpret_cast<pool_detail::FreeElement*>(block + i * STRIDE)->next =
          reinterpret_cast<pool_detail::FreeElement*>(block + (i + 1) * STRIDE);
    releaseChain(block, block + (elements - 1) * STRIDE);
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

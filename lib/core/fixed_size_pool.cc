#include "core/fixed_size_pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace zuk {
namespace {

std::atomic<bool> refusing{false};

}  // namespace

namespace pool_detail {
bool refusingAllocations() { return refusing.load(std::memory_order_relaxed); }

void* SystemBlocks::tryAllocate(std::size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }

namespace {
// Arrays from this size on are pages of their own, and kept for the next array of the same size
// when given back (up to KEPT_ARRAYS of them): a table's buckets are taken and given back once per
// table, and pages that stay mapped and touched cost no page faults when the next table of the
// size clears and uses them, nor stall the other threads' page faults the way giving pages back
// to the system does on a loaded machine. Smaller arrays come from calloc.
constexpr std::size_t OWN_PAGES_FROM_BYTES = std::size_t{1} << 20;
constexpr std::size_t KEPT_ARRAYS = 6;

struct KeptArrays {
  std::mutex mutex;
  std::vector<std::pair<std::size_t, void*>> arrays;
};

KeptArrays& keptArrays() {
  // Never destroyed: threads may give arrays back while the process ends.
  static KeptArrays* kept = new KeptArrays;
  return *kept;
}

void* takeKept(std::size_t total) {
  KeptArrays& kept = keptArrays();
  std::lock_guard<std::mutex> guard(kept.mutex);
  for (auto it = kept.arrays.begin(); it != kept.arrays.end(); ++it) {
    if (it->first != total) continue;
    void* p = it->second;
    kept.arrays.erase(it);
    return p;
  }
  return nullptr;
}

bool keep(void* p, std::size_t total) {
  KeptArrays& kept = keptArrays();
  std::lock_guard<std::mutex> guard(kept.mutex);
  if (kept.arrays.size() >= KEPT_ARRAYS) return false;
  kept.arrays.emplace_back(total, p);
  return true;
}
}  // namespace

void* newZeroedArray(std::size_t n, std::size_t bytes) {
  const std::size_t total = (n == 0 ? 1 : n) * bytes;
#if defined(__unix__)
  if (total >= OWN_PAGES_FROM_BYTES) {
    // A kept array is cleared by the thread that takes it, out of every lock. New pages come
    // zeroed from the system, all of them at once (MAP_POPULATE), so that the array is resident
    // before a search needs it: clearing them here instead would fault them in one by one, ten
    // times slower, on the clock of the search that asked for the table.
    if (void* p = takeKept(total)) {
      std::memset(p, 0, total);
      return p;
    }
    void* p = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
#endif
  void* p = std::calloc(1, total);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void freeArray(void* first, std::size_t n, std::size_t bytes) {
  const std::size_t total = (n == 0 ? 1 : n) * bytes;
#if defined(__unix__)
  if (total >= OWN_PAGES_FROM_BYTES) {
    if (!keep(first, total)) ::munmap(first, total);
    return;
  }
#endif
  std::free(first);
}

void BlockList::add(void* block) {
  // Called under the pool's lock: a page is a small allocation, once in 63 blocks.
  if (used_ == 63) {
    last_ = new Page{last_, {}};
    used_ = 0;
  }
  last_->blocks[used_++] = block;
}
}  // namespace pool_detail

void refusePoolAllocationsForTesting(bool refuse) { refusing.store(refuse, std::memory_order_relaxed); }

}  // namespace zuk

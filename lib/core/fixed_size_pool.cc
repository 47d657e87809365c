#include "core/fixed_size_pool.h"

#include <atomic>

namespace zuk {
namespace {

std::atomic<bool> refusing{false};

}  // namespace

namespace pool_detail {
bool refusingAllocations() { return refusing.load(std::memory_order_relaxed); }
}  // namespace pool_detail

void refusePoolAllocationsForTesting(bool refuse) { refusing.store(refuse, std::memory_order_relaxed); }

}  // namespace zuk

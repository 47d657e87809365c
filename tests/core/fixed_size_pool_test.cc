#include "core/fixed_size_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace zuk {
namespace {

struct Element {
  Element* next;
  std::uint64_t payload[3];
};

struct ChainTag {};
using ChainPool = FixedSizePool<ChainTag, sizeof(Element), 16, 16>;

// A chain given back in one step returns every element: the next allocations hand them out again
// (first of the chain first), and the pool grows no block for them.
TEST(FixedSizePoolTest, AChainGoesBackWholeInOneStep) {
  std::vector<Element*> taken;
  for (int i = 0; i < 40; ++i) taken.push_back(static_cast<Element*>(ChainPool::allocate()));
  EXPECT_EQ(std::set<Element*>(taken.begin(), taken.end()).size(), taken.size());
  for (std::size_t i = 0; i + 1 < taken.size(); ++i) taken[i]->next = taken[i + 1];
  ChainPool::releaseChain(taken.front(), taken.back());
  std::vector<Element*> again;
  for (std::size_t i = 0; i < taken.size(); ++i) again.push_back(static_cast<Element*>(ChainPool::allocate()));
  EXPECT_EQ(again, taken);
  for (Element* e : again) ChainPool::release(e);
  ChainPool::releaseChain(nullptr, nullptr);
}

struct SharedTag {};
using SharedPool = FixedSizePool<SharedTag, sizeof(Element), 64>;

// Threads that take and give back elements, one at a time and in chains, never share one.
TEST(FixedSizePoolTest, ThreadsNeverShareAnElement) {
  constexpr int ROUNDS = 200;
  constexpr int COUNT = 500;
  auto work = [](std::uint64_t mark, int& errors) {
    for (int round = 0; round < ROUNDS; ++round) {
      std::vector<Element*> held;
      for (int i = 0; i < COUNT; ++i) {
        auto* e = static_cast<Element*>(SharedPool::allocate());
        e->payload[0] = mark;
        held.push_back(e);
      }
      for (Element* e : held)
        if (e->payload[0] != mark) ++errors;
      if (round % 2 == 0) {
        for (Element* e : held) SharedPool::release(e);
      } else {
        for (std::size_t i = 0; i + 1 < held.size(); ++i) held[i]->next = held[i + 1];
        SharedPool::releaseChain(held.front(), held.back());
      }
    }
  };
  int errors[3] = {0, 0, 0};
  std::thread a(work, 1, std::ref(errors[0]));
  std::thread b(work, 2, std::ref(errors[1]));
  work(3, errors[2]);
  a.join();
  b.join();
  EXPECT_EQ(errors[0] + errors[1] + errors[2], 0);
}

// Arrays come zeroed, large ones too when their pages were kept from an array given back dirty.
TEST(FixedSizePoolTest, ArraysComeZeroedWhetherNewOrKept) {
  for (std::size_t n : {std::size_t{100}, std::size_t{3145739}}) {
    SCOPED_TRACE(n);
    auto* first = static_cast<std::uint64_t*>(PointerPool::allocateArray(n));
    EXPECT_TRUE(std::all_of(first, first + n, [](std::uint64_t w) { return w == 0; }));
    std::fill(first, first + n, ~std::uint64_t{0});
    PointerPool::releaseArray(first, n);
    auto* second = static_cast<std::uint64_t*>(PointerPool::allocateArray(n));
    EXPECT_TRUE(std::all_of(second, second + n, [](std::uint64_t w) { return w == 0; }));
    PointerPool::releaseArray(second, n);
  }
}

// An upstream that refuses every block above a size, and notes the size of each block asked for.
struct StingyUpstream {
  static constexpr std::size_t NO_LIMIT = ~std::size_t{0};
  static inline std::size_t largestBytes = NO_LIMIT;
  static inline std::vector<std::size_t> askedBytes;
  static void* tryAllocate(std::size_t bytes) noexcept {
    askedBytes.push_back(bytes);
    return bytes > largestBytes ? nullptr : ::operator new(bytes, std::nothrow);
  }
};

struct StingyTag {};
using StingyPool = FixedSizePool<StingyTag, sizeof(Element), 64, 0, StingyUpstream>;

// Refused blocks, phase by phase on one pool: the pool serves with the largest half the system
// gives, the next block is not doubled after a refusal, and only when one element is refused does
// the pool throw. The blocks asked for are counted in elements.
TEST(FixedSizePoolTest, ARefusedBlockIsAskedForInHalvesAndDoesNotDoubleTheNext) {
  static_assert(StingyPool::STRIDE == sizeof(Element));
  struct Phase {
    const char* name;
    std::size_t largestElements;  // the largest block the system gives; 0: none
    int allocations;
    std::vector<std::size_t> asked;
    bool throws;
  };
  constexpr std::size_t ANY = StingyUpstream::NO_LIMIT / sizeof(Element);
  const Phase phases[] = {
      {"the first block, as asked", ANY, 64, {64}, false},
      {"the doubled block refused: its half serves", 100, 1, {128, 64}, false},
      {"after a refusal the next block is the size that served, not doubled", 100, 64, {64}, false},
      {"served as asked: the next is doubled again", ANY, 64, {128}, false},
      {"every size refused, down to one element: the pool throws", 0, 128, {256, 128, 64, 32, 16, 8, 4, 2, 1}, true},
      {"the next block after a failure is the refused size, not doubled", ANY, 1, {256}, false},
      {"a refusal down to a few elements still serves", 6, 260, {512, 256, 128, 64, 32, 16, 8, 4, 4}, false},
  };
  std::vector<void*> held;
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.name);
    StingyUpstream::largestBytes =
        phase.largestElements == ANY ? StingyUpstream::NO_LIMIT : phase.largestElements * sizeof(Element);
    StingyUpstream::askedBytes.clear();
    bool threw = false;
    try {
      for (int i = 0; i < phase.allocations; ++i) held.push_back(StingyPool::allocate());
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    EXPECT_EQ(threw, phase.throws);
    std::vector<std::size_t> asked;
    for (const std::size_t bytes : StingyUpstream::askedBytes) asked.push_back(bytes / sizeof(Element));
    EXPECT_EQ(asked, phase.asked);
  }
  EXPECT_EQ(std::set<void*>(held.begin(), held.end()).size(), held.size()) << "every element served once";
  for (void* e : held) StingyPool::release(e);
  StingyUpstream::largestBytes = StingyUpstream::NO_LIMIT;
}

TEST(FixedSizePoolTest, RefusedAllocationsThrow) {
  refusePoolAllocationsForTesting(true);
  EXPECT_THROW(SharedPool::allocate(), std::bad_alloc);
  EXPECT_THROW(PointerPool::allocateArray(10), std::bad_alloc);
  refusePoolAllocationsForTesting(false);
  void* e = SharedPool::allocate();
  EXPECT_NE(e, nullptr);
  SharedPool::release(e);
}

}  // namespace
}  // namespace zuk

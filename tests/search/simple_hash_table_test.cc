#include "search/simple_hash_table.h"

#include "core/fixed_size_pool.h"
#include "core/library_config.h"
#include "core/table_full.h"
#include "state/simple_state.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace zuk::search {
namespace {

using hash::BoardKey;
using hash::HashKey;

HashKey keyOf(std::uint32_t n, std::uint32_t blackStand = 0) {
  return HashKey(BoardKey(n * 2, n * 2654435761u, n ^ 0x5a5a5a5au, n + 17), blackStand);
}

// The key's record through the table's allocate, failing the test instead of throwing.
SimpleHashRecord* allocated(SimpleHashTable& table, const HashKey& key, int limit = 0) {
  SimpleHashRecord* record = nullptr;
  EXPECT_NO_THROW(record = table.allocate(key, limit));
  return record;
}

TEST(SimpleHashTableTest, FullTableThrowsOnceThenRefusesQuietly) {
  SimpleHashTable table(2);
  SimpleHashRecord* first = allocated(table, keyOf(1));
  SimpleHashRecord* second = allocated(table, keyOf(2));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  try {
    table.allocate(keyOf(3), 0);
    ADD_FAILURE() << "the first refusal throws";
  } catch (const container::TableFull& e) {
    EXPECT_STREQ(e.what(), "table full");
  }
  EXPECT_EQ(allocated(table, keyOf(4)), nullptr);
  EXPECT_EQ(table.tableFullCount(), 2);
  EXPECT_EQ(table.cacheHitCount(), 0);
  EXPECT_EQ(allocated(table, keyOf(1)), first);
  EXPECT_EQ(allocated(table, keyOf(2)), second);
  EXPECT_EQ(table.cacheHitCount(), 2);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.tableFullCount(), 2);
}

TEST(SimpleHashTableTest, ClearEmptiesTheTableAndRearmsTheThrow) {
  SimpleHashTable table(1);
  ASSERT_NE(allocated(table, keyOf(1)), nullptr);
  EXPECT_THROW(table.allocate(keyOf(2), 0), container::TableFull);
  EXPECT_EQ(table.allocate(keyOf(3), 0), nullptr);
  table.find(keyOf(1));
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.cacheHitCount(), 0);
  EXPECT_EQ(table.tableFullCount(), 0);
  EXPECT_EQ(table.find(keyOf(1)), nullptr);
  SimpleHashRecord* fresh = allocated(table, keyOf(2));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->lower_limit, -1) << "a record after clearing has the defaults";
  EXPECT_THROW(table.allocate(keyOf(1), 0), container::TableFull);
}

TEST(SimpleHashTableTest, CapacityZeroStoresNothingAndNeverThrows) {
  SimpleHashTable table(0);
  for (std::uint32_t n = 1; n <= 3; ++n) EXPECT_EQ(allocated(table, keyOf(n)), nullptr);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.tableFullCount(), 0);
  EXPECT_EQ(table.cacheHitCount(), 0);
}

TEST(SimpleHashTableTest, RepeatedKeyGivesTheSameRecordAndOneCacheHit) {
  SimpleHashTable table(100);
  SimpleHashRecord* record = allocated(table, keyOf(7));
  EXPECT_EQ(table.cacheHitCount(), 0);
  record->node_count = 42;
  EXPECT_EQ(allocated(table, keyOf(7)), record);
  EXPECT_EQ(table.cacheHitCount(), 1);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.find(keyOf(7))->node_count, 42u);
  EXPECT_EQ(table.cacheHitCount(), 2) << "find counts a hit too";
  EXPECT_EQ(table.find(keyOf(8)), nullptr);
  EXPECT_EQ(table.cacheHitCount(), 2);
}

TEST(SimpleHashTableTest, LimitBelowTheMinimumOnlyLooksUp) {
  SimpleHashTable table(100, 200);
  EXPECT_EQ(table.minimumRecordLimit(), 200);
  EXPECT_EQ(allocated(table, keyOf(1), 199), nullptr);
  EXPECT_EQ(table.size(), 0u);
  SimpleHashRecord* record = allocated(table, keyOf(1), 200);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(allocated(table, keyOf(1), -5), record);
  EXPECT_EQ(table.cacheHitCount(), 1);
  table.setMinimumRecordLimit(-10);
  EXPECT_NE(allocated(table, keyOf(2), -5), nullptr);
}

TEST(SimpleHashTableTest, KeysDifferingOnlyInTheHandsAreDistinctRecords) {
  SimpleHashTable table(100);
  PieceStand oneGold;
  oneGold.add(GOLD);
  SimpleHashRecord* empty = allocated(table, keyOf(5));
  SimpleHashRecord* gold = allocated(table, keyOf(5, oneGold.getFlags()));
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(gold, nullptr);
  EXPECT_NE(empty, gold);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.find(keyOf(5)), empty);
  EXPECT_EQ(table.find(keyOf(5, oneGold.getFlags())), gold);
}

TEST(SimpleHashTableTest, BucketCountIsTheNextListedPrime) {
  const struct {
    std::uint64_t n;
    std::uint32_t buckets;
  } cases[] = {{0, 53},
               {53, 53},
               {54, 97},
               {10000, 12289},
               {3000000, 3145739},
               {3145740, 6291469},
               {4294967291u, 4294967291u},
               {4294967295u, 4294967291u}};
  for (const auto& c : cases) EXPECT_EQ(PooledHashTable::bucketCountFor(c.n), c.buckets) << c.n;
  EXPECT_EQ(SimpleHashTable(10000).bucketCount(), 12289u);
  EXPECT_EQ(SimpleHashTable(0).bucketCount(), 53u);
}

TEST(SimpleHashTableTest, BucketArrayGrowsWhenRecordsOutnumberBuckets) {
  SimpleHashTable table(5000000);
  EXPECT_EQ(table.bucketCount(), 3145739u) << "buckets cover at most three million records";
  std::vector<SimpleHashRecord*> records;
  for (std::uint32_t n = 1; n <= 20; ++n) records.push_back(allocated(table, keyOf(n)));
  // As if the table held 3145738 records: the 3145739th still fits, the 3145740th grows.
  table.setRecordCountForTesting(3145738);
  ASSERT_NE(allocated(table, keyOf(100)), nullptr);
  EXPECT_EQ(table.bucketCount(), 3145739u);
  EXPECT_EQ(table.size(), 3145739u);
  ASSERT_NE(allocated(table, keyOf(101)), nullptr);
  EXPECT_EQ(table.bucketCount(), 6291469u);
  EXPECT_EQ(table.size(), 3145740u);
  for (std::uint32_t n = 1; n <= 20; ++n) EXPECT_EQ(table.find(keyOf(n)), records[n - 1]) << "moved, not copied";
  EXPECT_NE(table.find(keyOf(100)), nullptr);
  table.clear();
  EXPECT_EQ(table.bucketCount(), 6291469u) << "clearing keeps the array";
}

// The engine's table has no record limit (capacity ~0), so its bucket array covers three million
// records while a search stores a few thousand. Cleared after few records, after many, after
// records sharing one bucket's chain and after its array grew, it holds none of the keys it held,
// keeps its capacity and its buckets, and stores each key afresh with the defaults.
TEST(SimpleHashTableTest, AClearedTableHoldsNoneOfItsKeysAndStoresAfresh) {
  SimpleHashTable table(~std::uint32_t{0});
  EXPECT_EQ(table.bucketCount(), 3145739u);
  std::uint32_t next = 1;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::vector<HashKey> held;
    const std::uint32_t count = round == 1 ? 40000 : 3000;
    for (std::uint32_t i = 0; i < count; ++i, ++next) {
      // Every tenth key of the round in one bucket.
      held.push_back(i % 10 == 0 ? HashKey(BoardKey(next * 2, 12345, next, 3), 0) : keyOf(next));
      SimpleHashRecord* record = allocated(table, held.back());
      ASSERT_NE(record, nullptr);
      record->node_count = next;
      record->lower_limit = 5;
    }
    if (round == 3) {
      // As if the table held three million records: the next one grows the array.
      table.setRecordCountForTesting(3145739);
      ASSERT_NE(allocated(table, keyOf(next++)), nullptr);
      held.push_back(keyOf(next - 1));
      EXPECT_EQ(table.bucketCount(), 6291469u);
    }
    ASSERT_NE(table.find(held[0]), nullptr);
    const std::uint32_t buckets = table.bucketCount();
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.cacheHitCount(), 0);
    EXPECT_EQ(table.tableFullCount(), 0);
    EXPECT_EQ(table.capacity(), ~std::uint32_t{0});
    EXPECT_EQ(table.bucketCount(), buckets);
    for (const HashKey& key : held) ASSERT_EQ(table.find(key), nullptr);
    for (std::size_t k = 0; k < held.size(); k += 7) {
      SimpleHashRecord* record = allocated(table, held[k]);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->node_count, 0u);
      EXPECT_EQ(record->lower_limit, -1);
      EXPECT_EQ(table.find(held[k]), record);
    }
    EXPECT_EQ(table.size(), (held.size() + 6) / 7);
    EXPECT_EQ(table.find(held[1]), nullptr);
    table.clear();
  }
}

// Whatever a table of limited capacity held and refused, each clear brings back the room for as
// many records as at first and the throw on the first refusal.
TEST(SimpleHashTableTest, EveryClearRearmsTheFirstRefusal) {
  constexpr std::uint32_t CAPACITY = 1000;
  SimpleHashTable table(CAPACITY);
  for (std::uint32_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Half the keys of each round were held in the round before.
    const std::uint32_t first = round * CAPACITY / 2;
    for (std::uint32_t n = first; n < first + CAPACITY; ++n) ASSERT_NE(allocated(table, keyOf(n)), nullptr);
    EXPECT_EQ(table.size(), CAPACITY);
    EXPECT_THROW(table.allocate(keyOf(first + CAPACITY), 0), container::TableFull);
    EXPECT_EQ(allocated(table, keyOf(first + CAPACITY + 1)), nullptr);
    EXPECT_NE(allocated(table, keyOf(first)), nullptr) << "a held key is still found when full";
    EXPECT_EQ(table.tableFullCount(), 2);
    table.clear();
    EXPECT_EQ(table.bucketCount(), PooledHashTable::bucketCountFor(CAPACITY));
  }
}

TEST(SimpleHashTableTest, StatisticsLineOnlyAtVerbosityTwoWithRecords) {
  const struct {
    int verbose;
    int records;
    bool written;
  } cases[] = {{1, 3, false}, {2, 0, false}, {2, 3, true}, {3, 3, true}};
  for (const auto& c : cases) {
    zuk::test::StderrCapture capture;
    {
      SimpleHashTable table(10, 0, c.verbose);
      for (int n = 0; n < c.records; ++n) table.allocate(keyOf(static_cast<std::uint32_t>(n)), 0);
      table.find(keyOf(0));
    }
    EXPECT_EQ(capture.text(), c.written ? "SimpleHashTable size: 3 (0MB), cache hit 1, table full 0\n" : "")
        << c.verbose << " " << c.records;
  }
  // The megabytes are whole: 2^20 records take exactly as many megabytes as an entry has bytes.
  zuk::test::StderrCapture capture;
  {
    SimpleHashTable table(2000000, 0, 2);
    table.allocate(keyOf(1), 0);
    EXPECT_THROW(
        {
          SimpleHashTable full(1);
          full.allocate(keyOf(1), 0);
          full.allocate(keyOf(2), 0);
        },
        container::TableFull);
    table.setRecordCountForTesting(1048576);
  }
  EXPECT_EQ(capture.text(), "SimpleHashTable size: 1048576 (" + std::to_string(PooledHashTable::entryBytes()) +
                                "MB), cache hit 0, table full 0\n");
  EXPECT_GE(PooledHashTable::entryBytes(), sizeof(void*) + sizeof(HashKey) + sizeof(SimpleHashRecord));
}

TEST(SimpleHashTableTest, ReadOnlyQueries) {
  SimpleHashTable table(3, 0, 0);
  table.allocate(keyOf(1), 0);
  table.allocate(keyOf(2), 0);
  table.allocate(keyOf(3), 0);
  EXPECT_THROW(table.allocate(keyOf(4), 0), container::TableFull);
  const SimpleHashTable& view = table;
  EXPECT_EQ(view.size(), 3u);
  EXPECT_EQ(view.capacity(), 3u);
  EXPECT_EQ(view.tableFullCount(), 1);
  EXPECT_EQ(view.subTableCount(), 1);
  EXPECT_EQ(view.verboseLevel(), 0);
  ASSERT_NE(view.find(keyOf(2)), nullptr);
  EXPECT_EQ(view.find(keyOf(9)), nullptr);
  EXPECT_EQ(view.cacheHitCount(), 1) << "a read-only lookup still counts its hit";
  table.setVerbose(4);
  EXPECT_EQ(view.verboseLevel(), 4);
  table.setVerbose(0);
}

// The records come from blocks of one size: the memory test reads the resident use about every
// quarter of a second, and a block doubling at each growth would by itself add tens of megabytes
// at once (38 MB by the fourth block), past the room the test leaves below the limit. Filling a
// table of half a million records, the use never jumps by more than one block of about 10 MB.
TEST(SimpleHashTableTest, UseGrowsInBlocksOfAboutTenMegabytes) {
#if defined(__SANITIZE_THREAD__)
  // There every byte the table touches is shadowed by several bytes of the sanitizer's own, which
  // the resident use counts too: a step measures the shadow's growth, not the table's.
  GTEST_SKIP() << "the resident use measures ThreadSanitizer's shadow memory along with the table";
#endif
  static constexpr std::uint32_t RECORDS = 500000;
  static constexpr std::uint64_t BLOCK_ELEMENTS = 74899;
  SimpleHashTable table(RECORDS);
  std::uint64_t largestStep = 0;
  std::uint64_t before = residentMemoryUse();
  for (std::uint32_t n = 0; n < RECORDS; ++n) {
    ASSERT_NE(table.allocate(keyOf(n), 0), nullptr);
    if (n % 1000 != 999) continue;
    const std::uint64_t now = residentMemoryUse();
    if (now > before) largestStep = std::max(largestStep, now - before);
    before = now;
  }
  EXPECT_LE(largestStep, BLOCK_ELEMENTS * PooledHashTable::entryBytes() + 2 * 1048576);
}

TEST(SimpleHashTableTest, RefusedPoolThrowsBadAllocAndLeavesTheTableUsable) {
  struct RefusalGuard {
    RefusalGuard() { refusePoolAllocationsForTesting(true); }
    ~RefusalGuard() { refusePoolAllocationsForTesting(false); }
  };
  SimpleHashTable table(100);
  SimpleHashRecord* kept = allocated(table, keyOf(1));
  kept->node_count = 9;
  {
    RefusalGuard refusing;
    EXPECT_THROW(table.allocate(keyOf(2), 0), std::bad_alloc);
    EXPECT_THROW(SimpleHashTable(100), std::bad_alloc);
    EXPECT_EQ(table.allocate(keyOf(1), 0), kept) << "existing records need no memory";
  }
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.find(keyOf(2)), nullptr);
  ASSERT_NE(allocated(table, keyOf(2)), nullptr);
  EXPECT_EQ(table.find(keyOf(1))->node_count, 9u);
  EXPECT_EQ(table.size(), 2u);
}

TEST(SimpleHashTableTest, TwoThreadsFillAndClearTablesOfTheirOwn) {
  // Both tables take their entries and bucket arrays from the same pools; an element handed to
  // both threads would show up as a record holding the other thread's numbers.
  static constexpr std::uint32_t RECORDS = 20000;
  static constexpr int ROUNDS = 5;
  auto work = [](std::uint32_t salt, int& errors) {
    for (int round = 0; round < ROUNDS; ++round) {
      auto table = std::make_unique<SimpleHashTable>(RECORDS);
      for (std::uint32_t n = 0; n < RECORDS; ++n) table->allocate(keyOf(n * 2 + salt), 0)->node_count = n * 2 + salt;
      for (std::uint32_t n = 0; n < RECORDS; ++n) {
        const SimpleHashRecord* record = table->find(keyOf(n * 2 + salt));
        if (record == nullptr || record->node_count != n * 2 + salt) ++errors;
      }
      if (round % 2 == 0) table->clear();
    }
  };
  int errors[2] = {0, 0};
  std::thread other(work, 1u, std::ref(errors[1]));
  work(0u, errors[0]);
  other.join();
  EXPECT_EQ(errors[0], 0);
  EXPECT_EQ(errors[1], 0);
}

// A line of four rook moves that comes back to its start: 2h-3h, 8b-7b, 3h-2h, 7b-8b.
class PrincipalVariationTest : public ::testing::Test {
 protected:
  const Move line[4] = {Move(Position(2, 8), Position(3, 8), ROOK, PTYPE_EMPTY, false, BLACK),
                        Move(Position(8, 2), Position(7, 2), ROOK, PTYPE_EMPTY, false, WHITE),
                        Move(Position(3, 8), Position(2, 8), ROOK, PTYPE_EMPTY, false, BLACK),
                        Move(Position(7, 2), Position(8, 2), ROOK, PTYPE_EMPTY, false, WHITE)};
  HashKey keys[5];
  SimpleHashTable table{100};

  void SetUp() override {
    keys[0] = HashKey::fromState(state::SimpleState(state::HIRATE));
    for (int i = 0; i < 4; ++i) keys[i + 1] = keys[i].newHashWithMove(line[i]);
    ASSERT_EQ(keys[4], keys[0]);
  }
  // Stores line[i] as the best move at keys[i] for the first `count` plies.
  void storeLine(int count) {
    for (int i = 0; i < count; ++i) table.allocate(keys[i], 0)->best_move = rating::MoveLogProb(line[i], 100);
  }
};

TEST_F(PrincipalVariationTest, StopsAtARecordWithoutMoveOrAMissingRecord) {
  storeLine(2);
  FixedVector<Move, 64> pv;
  table.getPV(keys[0], pv);
  ASSERT_EQ(pv.size(), 0u + 2);
  EXPECT_EQ(pv[0], line[0]);
  EXPECT_EQ(pv[1], line[1]);
  EXPECT_EQ(table.cacheHitCount(), 2) << "keys[2] has no record";

  table.allocate(keys[2], 0)->best_move = rating::MoveLogProb(MOVE_DECLARE_WIN, 100);
  std::vector<Move> appended = {line[3]};
  table.getPV(keys[0], appended);
  EXPECT_EQ(appended, (std::vector<Move>{line[3], line[0], line[1]})) << "appends after what the vector held";
}

TEST_F(PrincipalVariationTest, StopsRatherThanLoopOnACycle) {
  storeLine(4);
  std::vector<Move> pv;
  table.getPV(keys[0], pv);
  EXPECT_EQ(pv, (std::vector<Move>(line, line + 4)));
}

TEST_F(PrincipalVariationTest, StopsWhenTheOutputIsFull) {
  storeLine(4);
  FixedVector<Move, 3> pv;
  pv.push_back(line[3]);
  int quiescenceStart = -1;
  table.getPV(keys[0], pv, &quiescenceStart);
  ASSERT_EQ(pv.size(), 3u);
  EXPECT_EQ(pv[1], line[0]);
  EXPECT_EQ(pv[2], line[1]);
  EXPECT_EQ(quiescenceStart, 2);
}

TEST_F(PrincipalVariationTest, QuiescenceMovesContinueTheLine) {
  storeLine(1);
  table.allocate(keys[1], 0)->qrecord.best_moves[0] = line[1];
  table.allocate(keys[2], 0)->qrecord.best_moves[0] = line[2];
  table.allocate(keys[3], 0);
  int quiescenceStart = -1;
  FixedVector<Move, 64> pv;
  table.getPV(keys[0], pv, &quiescenceStart);
  ASSERT_EQ(pv.size(), 3u);
  EXPECT_EQ(pv[2], line[2]);
  EXPECT_EQ(quiescenceStart, 1);

  FixedVector<Move, 64> mainOnly;
  table.getPV(keys[0], mainOnly);
  EXPECT_EQ(mainOnly.size(), 1u) << "no quiescence moves unless asked for";

  // Without a record to stop at, the count is not written.
  quiescenceStart = -1;
  FixedVector<Move, 64> none;
  table.getPV(keyOf(12345), none, &quiescenceStart);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(quiescenceStart, -1);
}

}  // namespace
}  // namespace zuk::search

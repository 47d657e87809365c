#include "checkmate/dfpn_table.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <iostream>
#include <new>
#include <type_traits>
#include <vector>

#include "core/fixed_size_pool.h"

namespace zuk::checkmate {
namespace {

struct RecordNode {
  RecordNode* next;
  DfpnRecord record;
};

// What the map keeps per board; an entry adds the link of its bucket chain.
struct BoardValue {
  hash::BoardKey board;
  RecordNode* records;
};

struct BoardEntry {
  BoardEntry* next;
  BoardValue value;
};

// Each pool's first block holds 8 MiB of its pooled value; later blocks double.
constexpr std::size_t FIRST_BLOCK_BYTES = 8u << 20;

struct DfpnRecordPoolTag {};
struct DfpnBoardPoolTag {};
struct DfpnBucketPoolTag {};

using RecordPool = FixedSizePool<DfpnRecordPoolTag, sizeof(RecordNode), FIRST_BLOCK_BYTES / sizeof(DfpnRecord) + 1>;
using BoardPool = FixedSizePool<DfpnBoardPoolTag, sizeof(BoardEntry), FIRST_BLOCK_BYTES / sizeof(BoardValue) + 1>;
using BucketPool = FixedSizePool<DfpnBucketPoolTag, sizeof(BoardEntry*), FIRST_BLOCK_BYTES / sizeof(BoardValue) + 1>;

RecordNode* takeRecordNode() { return static_cast<RecordNode*>(RecordPool::allocate()); }
BoardEntry* takeBoardEntry() { return static_cast<BoardEntry*>(BoardPool::allocate()); }
// Zeroed by the pool: every bucket starts empty.
BoardEntry** takeBuckets(std::size_t count) { return static_cast<BoardEntry**>(BucketPool::allocateArray(count)); }
void giveBuckets(BoardEntry** buckets, std::size_t count) { BucketPool::releaseArray(buckets, count); }

// Bucket counts: the usual hash-map prime list; a map starts at the first prime not below 100.
constexpr std::size_t PRIMES[] = {53ul,        97ul,         193ul,        389ul,       769ul,       1543ul,
                                  3079ul,      6151ul,       12289ul,      24593ul,     49157ul,     98317ul,
                                  196613ul,    393241ul,     786433ul,     1572869ul,   3145739ul,   6291469ul,
                                  12582917ul,  25165843ul,   50331653ul,   100663319ul, 201326611ul, 402653189ul,
                                  805306457ul, 1610612741ul, 3221225473ul, 4294967291ul};
constexpr std::size_t INITIAL_BUCKETS_AT_LEAST = 100;

std::size_t primeNotBelow(std::size_t n) {
  const std::size_t* found = std::lower_bound(std::begin(PRIMES), std::end(PRIMES), n);
  return found == std::end(PRIMES) ? PRIMES[std::size(PRIMES) - 1] : *found;
}

std::uint32_t threadBit(int thread_index) { return 1u << (static_cast<std::uint32_t>(thread_index) & 31u); }

// A solved relative answers for the position asked for: its results, with the hands of that
// position and the per-node search marks cleared.
void takeOver(DfpnRecord& result, const DfpnRecord& relative) {
  const PieceStand black = result.black_hand;
  const PieceStand white = result.white_hand;
  result = relative;
  result.black_hand = black;
  result.white_hand = white;
  result.node_count = 0;
  result.solved_children = 0;
  result.repeated_path_children = 0;
  result.interposition_square = Position();
  result.all_escapes = 0;
  result.defense_flag = 0;
  result.repeated_path_marked = 0;
}

constexpr std::uint32_t UNKNOWN_PROOF_CAP = 35;
constexpr std::uint32_t UNKNOWN_DISPROOF_CAP = 110;

}  // namespace

// The buckets that hold a board are listed (used), so that emptying the table, growing its
// array and collecting walk what the table holds, not every bucket: the array of a table that
// once held many boards stays large, and a searcher cleared for every search of a game would
// otherwise walk all of it each time. The list has room for every bucket from the moment the
// array is taken, so that adding a board never allocates for it.
struct DfpnTable::SubTable {
  BoardEntry** buckets = nullptr;
  std::size_t bucket_count = 0;
  std::uint32_t board_count = 0;
  Player attack = BLACK;
  std::vector<std::uint32_t> used;  // each bucket that holds a board once, in no order

  std::size_t bucketOf(const HashKey& key) const { return key[1] % bucket_count; }

  // Takes an empty array of count buckets, with room in the list for all of them, and moves the
  // boards into it. When either cannot be had, the table stays as it was.
  void moveTo(std::size_t count) {
    std::vector<std::uint32_t> list;
    list.reserve(count);
    BoardEntry** const fresh = takeBuckets(count);
    BoardEntry** const old = buckets;
    const std::size_t old_count = bucket_count;
    list.swap(used);
    buckets = fresh;
    bucket_count = count;
    for (const std::uint32_t b : list) {
      for (BoardEntry* e = old[b]; e != nullptr;) {
        BoardEntry* next = e->next;
        link(e);
        e = next;
      }
    }
    if (old != nullptr) giveBuckets(old, old_count);
  }

  const BoardEntry* find(const HashKey& key) const {
    for (const BoardEntry* e = buckets[bucketOf(key)]; e != nullptr; e = e->next)
      if (e->value.board == key.boardKey()) return e;
    return nullptr;
  }

  // Puts the board at the head of its bucket's chain.
  void link(BoardEntry* e) {
    const std::size_t b = e->value.board[1] % bucket_count;
    if (buckets[b] == nullptr) used.push_back(static_cast<std::uint32_t>(b));
    e->next = buckets[b];
    buckets[b] = e;
  }

  void growIfFull() {
    if (board_count + 1ul > bucket_count) moveTo(primeNotBelow(board_count + 1ul));
  }

  BoardEntry* findOrAdd(const HashKey& key) {
    growIfFull();
    if (const BoardEntry* found = find(key)) return const_cast<BoardEntry*>(found);
    BoardEntry* entry = takeBoardEntry();
    new (entry) BoardEntry{nullptr, BoardValue{key.boardKey(), nullptr}};
    link(entry);
    ++board_count;
    return entry;
  }
};

namespace {

RecordNode* findRecord(BoardEntry* board, PieceStand black_hand) {
  for (RecordNode* n = board->value.records; n != nullptr; n = n->next)
    if (n->record.black_hand == black_hand) return n;
  return nullptr;
}

void giveRecords(RecordNode* n) {
  while (n != nullptr) {
    RecordNode* next = n->next;
    n->~RecordNode();
    RecordPool::release(n);
    n = next;
  }
}

void giveBoard(BoardEntry* board) {
  board->~BoardEntry();
  BoardPool::release(board);
}

}  // namespace

DfpnTable::DfpnTable() : DfpnTable(BLACK) {}

DfpnTable::DfpnTable(Player attack) : sub_tables_(new SubTable[SUB_TABLE_COUNT]) {
  try {
    sub_tables_[0].moveTo(primeNotBelow(INITIAL_BUCKETS_AT_LEAST));
    sub_tables_[0].attack = attack;
  } catch (...) {
    delete[] sub_tables_;
    throw;
  }
}

DfpnTable::~DfpnTable() {
  clear();
  giveBuckets(sub_tables_[0].buckets, sub_tables_[0].bucket_count);
  delete[] sub_tables_;
}

void DfpnTable::setAttack(Player attack) { sub_tables_[0].attack = attack; }
Player DfpnTable::attack() const { return sub_tables_[0].attack; }
std::size_t DfpnTable::bucketCount() const { return sub_tables_[0].bucket_count; }
std::uint32_t DfpnTable::boardCount() const { return sub_tables_[0].board_count; }

template <Player P>
DfpnRecord DfpnTable::probe(const HashKey& key, PieceStand white_hand) const {
  const PieceStand black_hand = key.blackStand();
  DfpnRecord result(black_hand, white_hand);
  const BoardEntry* board = sub_tables_[0].find(key);
  if (board == nullptr) return result;
  const PieceStand attacker = P == BLACK ? black_hand : white_hand;
  const PieceStand defender = P == BLACK ? white_hand : black_hand;
  std::uint32_t proof_bound = 1;
  std::uint32_t disproof_bound = 1;
  for (const RecordNode* n = board->value.records; n != nullptr; n = n->next) {
    const DfpnRecord& r = n->record;
    if (r.black_hand == black_hand) {
      result = r;
      if (r.proof_disproof.isSolved()) break;
      continue;
    }
    if (r.proof_disproof.isProven()) {
      if (!attacker.dominates(r.proof_disproof_pieces)) continue;
      takeOver(result, r);
      break;
    }
    if (r.proof_disproof.isDisproven()) {
      if (!defender.dominates(r.proof_disproof_pieces)) continue;
      takeOver(result, r);
      break;
    }
    // An unsolved relative: an attacker holding more is no easier to prove, one holding less
    // no easier to disprove.
    const PieceStand relative = r.attackerHand<P>();
    if (relative.dominates(attacker))
      proof_bound = std::max(proof_bound, r.proof_disproof.proof());
    else if (attacker.dominates(relative))
      disproof_bound = std::max(disproof_bound, r.proof_disproof.disproof());
  }
  if (result.proof_disproof == ProofDisproof(1, 1)) {
    result.proof_disproof =
        ProofDisproof(std::min(proof_bound, UNKNOWN_PROOF_CAP), std::min(disproof_bound, UNKNOWN_DISPROOF_CAP));
  }
  return result;
}

DfpnRecord DfpnTable::probe(const HashKey& key, PieceStand white_hand) const {
  return attack() == BLACK ? probe<BLACK>(key, white_hand) : probe<WHITE>(key, white_hand);
}

template <Player P>
DfpnRecord DfpnTable::findProofOracle(const HashKey& key, PieceStand white_hand, Move last_move) const {
  const PieceStand black_hand = key.blackStand();
  DfpnRecord result(black_hand, white_hand);
  const BoardEntry* board = sub_tables_[0].find(key);
  if (board == nullptr) return result;
  const PieceStand attacker = P == BLACK ? black_hand : white_hand;
  for (const RecordNode* n = board->value.records; n != nullptr; n = n->next) {
    const DfpnRecord& r = n->record;
    if (!r.proof_disproof.isProven() || !attacker.dominates(r.proof_disproof_pieces)) continue;
    takeOver(result, r);
    if (r.last_move == last_move) break;
  }
  result.white_hand = white_hand;
  result.black_hand = black_hand;
  return result;
}

DfpnRecord DfpnTable::findProofOracle(const HashKey& key, PieceStand white_hand, Move last_move) const {
  return attack() == BLACK ? findProofOracle<BLACK>(key, white_hand, last_move)
                           : findProofOracle<WHITE>(key, white_hand, last_move);
}

template DfpnRecord DfpnTable::probe<BLACK>(const HashKey&, PieceStand) const;
template DfpnRecord DfpnTable::probe<WHITE>(const HashKey&, PieceStand) const;
template DfpnRecord DfpnTable::findProofOracle<BLACK>(const HashKey&, PieceStand, Move) const;
template DfpnRecord DfpnTable::findProofOracle<WHITE>(const HashKey&, PieceStand, Move) const;

void DfpnTable::store(const HashKey& key, DfpnRecord& record, int thread_index) {
  BoardEntry* board = sub_tables_[0].findOrAdd(key);
  if (RecordNode* found = findRecord(board, record.black_hand)) {
    found->record = record;
    return;
  }
  record.working_threads &= ~threadBit(thread_index);
  RecordNode* node = takeRecordNode();
  new (node) RecordNode{board->value.records, record};
  board->value.records = node;
  ++total_size_;
}

void DfpnTable::markWorking(const HashKey& key, const DfpnRecord& record, int thread_index) {
  BoardEntry* board = sub_tables_[0].findOrAdd(key);
  if (RecordNode* found = findRecord(board, record.black_hand)) {
    found->record.working_threads |= threadBit(thread_index);
    return;
  }
  RecordNode* node = takeRecordNode();
  new (node) RecordNode{board->value.records, record};
  node->record.working_threads |= threadBit(thread_index);
  board->value.records = node;
  ++total_size_;
}

void DfpnTable::leaveWorking(const HashKey& key, int thread_index) {
  BoardEntry* board = sub_tables_[0].findOrAdd(key);
  if (RecordNode* found = findRecord(board, key.blackStand()))
    found->record.working_threads &= ~threadBit(thread_index);
}

void DfpnTable::setRepeatedPathChildren(const HashKey& key, const DfpnRecord& record) {
  BoardEntry* board = sub_tables_[0].findOrAdd(key);
  if (RecordNode* found = findRecord(board, record.black_hand))
    found->record.repeated_path_children = record.repeated_path_children;
}

// Every board and record goes back to its pool as one chain, each pool's lock taken once, and
// only the buckets that hold a board are visited: clearing costs what the table holds.
void DfpnTable::clear() {
  static_assert(offsetof(RecordNode, next) == 0 && offsetof(BoardEntry, next) == 0,
                "the pools link free elements through their first word");
  static_assert(std::is_trivially_destructible_v<RecordNode> && std::is_trivially_destructible_v<BoardEntry>,
                "records and boards go back to their pools without a destructor");
  SubTable& sub = sub_tables_[0];
  BoardEntry* first_board = nullptr;
  BoardEntry* last_board = nullptr;
  RecordNode* first_record = nullptr;
  RecordNode* last_record = nullptr;
  for (const std::uint32_t b : sub.used) {
    BoardEntry* head = sub.buckets[b];
    sub.buckets[b] = nullptr;
    if (head == nullptr) continue;
    BoardEntry* tail = head;
    for (;; tail = tail->next) {
      if (RecordNode* records = tail->value.records) {
        RecordNode* end = records;
        while (end->next != nullptr) end = end->next;
        end->next = first_record;
        if (last_record == nullptr) last_record = end;
        first_record = records;
      }
      if (tail->next == nullptr) break;
    }
    tail->next = first_board;
    if (last_board == nullptr) last_board = tail;
    first_board = head;
  }
  RecordPool::releaseChain(first_record, last_record);
  BoardPool::releaseChain(first_board, last_board);
  sub.used.clear();
  sub.board_count = 0;
  total_size_ = 0;
}

// Visits the buckets that hold a board, and keeps in the list those that still do.
std::size_t DfpnTable::runGC(std::uint32_t threshold) {
  SubTable& sub = sub_tables_[0];
  std::size_t removed = 0;
  std::size_t kept_buckets = 0;
  for (const std::uint32_t b : sub.used) {
    BoardEntry** link = &sub.buckets[b];
    while (BoardEntry* board = *link) {
      RecordNode** record_link = &board->value.records;
      while (RecordNode* n = *record_link) {
        if (!n->record.proof_disproof.isSolved() && n->record.node_count < threshold) {
          *record_link = n->next;
          n->next = nullptr;
          giveRecords(n);
          ++removed;
        } else {
          record_link = &n->next;
        }
      }
      if (board->value.records == nullptr) {
        *link = board->next;
        --sub.board_count;
        giveBoard(board);
      } else {
        link = &board->next;
      }
    }
    if (sub.buckets[b] != nullptr) sub.used[kept_buckets++] = b;
  }
  sub.used.resize(kept_buckets);
  total_size_ -= static_cast<std::uint32_t>(removed);
  return removed;
}

void DfpnTable::showStats() const {
  if (total_size_ == 0) return;
  std::cerr << "total " << total_size_ << '\n';
  for (int i = 0; i < SUB_TABLE_COUNT; ++i) std::cerr << "DfpnTable " << i << ' ' << sub_tables_[i].board_count << '\n';
}

void DfpnTable::dumpWorking() const {
  const SubTable& sub = sub_tables_[0];
  for (std::size_t b = 0; b < sub.bucket_count; ++b)
    for (const BoardEntry* e = sub.buckets[b]; e != nullptr; e = e->next)
      for (const RecordNode* n = e->value.records; n != nullptr; n = n->next)
        if (n->record.working_threads != 0) std::cerr << std::bitset<16>(n->record.working_threads & 0xffffu) << '\n';
}

}  // namespace zuk::checkmate

#include "checkmate/dfpn_path_table.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "core/fixed_size_pool.h"

namespace zuk::checkmate {

struct DfpnPathTable::Board {
  Board* next;  // the next board of the same bucket
  hash::BoardKey board;
  DfpnPathEntry* entries;
  Board* older;  // the board added before this one, in any bucket
};

namespace {

struct DfpnPathBoardPoolTag {};
struct DfpnPathEntryPoolTag {};
struct DfpnLoopPathPoolTag {};

using BoardPool = FixedSizePool<DfpnPathBoardPoolTag, sizeof(DfpnPathTable::Board), 4096>;
using EntryPool = FixedSizePool<DfpnPathEntryPoolTag, sizeof(DfpnPathEntry), 4096>;
using LoopPathPool = FixedSizePool<DfpnLoopPathPoolTag, sizeof(DfpnLoopPath), 4096>;

// The usual hash-map prime list from the first prime not below 100 on.
constexpr std::size_t PRIMES[] = {
    193ul,      389ul,       769ul,       1543ul,      3079ul,      6151ul,       12289ul,      24593ul,     49157ul,
    98317ul,    196613ul,    393241ul,    786433ul,    1572869ul,   3145739ul,    6291469ul,    12582917ul,  25165843ul,
    50331653ul, 100663319ul, 201326611ul, 402653189ul, 805306457ul, 1610612741ul, 3221225473ul, 4294967291ul};

std::size_t primeNotBelow(std::size_t n) {
  const std::size_t* found = std::lower_bound(std::begin(PRIMES), std::end(PRIMES), n);
  return found == std::end(PRIMES) ? PRIMES[std::size(PRIMES) - 1] : *found;
}

void giveLoopPaths(DfpnLoopPath* cell) {
  while (cell != nullptr) {
    DfpnLoopPath* next = cell->next;
    LoopPathPool::release(cell);
    cell = next;
  }
}

void giveEntries(DfpnPathEntry* entry) {
  while (entry != nullptr) {
    DfpnPathEntry* next = entry->next;
    giveLoopPaths(entry->loop_paths);
    EntryPool::release(entry);
    entry = next;
  }
}

}  // namespace

void DfpnPathEntry::pushLoopPath(const PathEncoding& path) {
  auto* cell = static_cast<DfpnLoopPath*>(LoopPathPool::allocate());
  loop_paths = new (cell) DfpnLoopPath{loop_paths, path};
}

bool DfpnPathEntry::hasLoopPath(std::uint64_t code) const {
  for (const DfpnLoopPath* cell = loop_paths; cell != nullptr; cell = cell->next)
    if (cell->path.code() == code) return true;
  return false;
}

DfpnPathTable::DfpnPathTable() : buckets_(PRIMES[0], nullptr) {}

DfpnPathTable::~DfpnPathTable() { clear(); }

// Walks the boards, not the buckets: after one large search the bucket array stays large, and
// the many small searches that follow would each pay for walking all of it.
void DfpnPathTable::clear() {
  for (Board* board = newest_; board != nullptr;) {
    Board* older = board->older;
    buckets_[bucketOf(board->board, buckets_.size())] = nullptr;
    giveEntries(board->entries);
    BoardPool::release(board);
    board = older;
  }
  newest_ = nullptr;
  board_count_ = 0;
}

void DfpnPathTable::growIfFull() {
  if (board_count_ + 1 <= buckets_.size()) return;
  std::vector<Board*> grown(primeNotBelow(board_count_ + 1), nullptr);
  for (Board* head : buckets_) {
    for (Board* board = head; board != nullptr;) {
      Board* next = board->next;
      Board*& slot = grown[bucketOf(board->board, grown.size())];
      board->next = slot;
      slot = board;
      board = next;
    }
  }
  buckets_.swap(grown);
}

DfpnPathEntry*& DfpnPathTable::entries(const hash::HashKey& key) {
  growIfFull();
  Board*& head = buckets_[bucketOf(key)];
  for (Board* board = head; board != nullptr; board = board->next)
    if (board->board == key.boardKey()) return board->entries;
  auto* board = static_cast<Board*>(BoardPool::allocate());
  head = new (board) Board{head, key.boardKey(), nullptr, newest_};
  newest_ = board;
  ++board_count_;
  return board->entries;
}

DfpnPathEntry* DfpnPathTable::addEntry(DfpnPathEntry*& head, PieceStand black_hand) {
  auto* entry = new (EntryPool::allocate()) DfpnPathEntry;
  entry->next = head;
  entry->black_hand = black_hand;
  head = entry;
  return entry;
}

DfpnPathEntry* DfpnPathTable::find(const hash::HashKey& key) const {
  for (const Board* board = buckets_[bucketOf(key)]; board != nullptr; board = board->next) {
    if (board->board != key.boardKey()) continue;
    for (DfpnPathEntry* entry = board->entries; entry != nullptr; entry = entry->next)
      if (entry->black_hand == key.blackStand()) return entry;
    return nullptr;
  }
  return nullptr;
}

}  // namespace zuk::checkmate

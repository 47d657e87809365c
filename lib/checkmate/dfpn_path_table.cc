/*
 * Keeps, for one root search, a chained hash map from board keys to lists of per-hand path
 * entries, each entry owning a list of loop-path cells. entries() finds or adds a board and
 * returns a reference to its list head, which the caller hands to addEntry to prepend an entry;
 * find() only reads. Every board is also threaded through the older links headed by newest_, so
 * clear() returns boards, entries and cells to their pools by walking what was added. Once boards
 * would outnumber buckets, every board is rehashed into a larger prime bucket count.
 */
#include "checkmate/dfpn_path_table.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "core/bucket_chains.h"
#include "core/fixed_size_pool.h"

namespace zuk::checkmate {

// Each board sits in two lists at once: its bucket chain through next and the table-wide insertion
// list through older, which is never reordered by growth.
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

// A table starts at the first bucket count not below this.
constexpr std::size_t INITIAL_BUCKETS_AT_LEAST = 100;

// The next link is read before release because the pools link free elements through their first
// word, which is where next lies.
void giveLoopPaths(DfpnLoopPath* cell) {
  while (cell != nullptr) {
    DfpnLoopPath* next = cell->next;
    LoopPathPool::release(cell);
    cell = next;
  }
}

// An entry's loop-path cells go back first, since the entry holds the only pointer to them.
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
  // The new cell becomes the head, so hasLoopPath sees the newest path first; pushing the same
  // path twice keeps both cells.
  loop_paths = new (cell) DfpnLoopPath{loop_paths, path};
}

bool DfpnPathEntry::hasLoopPath(std::uint64_t code) const {
  for (const DfpnLoopPath* cell = loop_paths; cell != nullptr; cell = cell->next)
    if (cell->path.code() == code) return true;
  return false;
}

DfpnPathTable::DfpnPathTable() : buckets_(bucketPrimeNotBelow(INITIAL_BUCKETS_AT_LEAST), nullptr) {}

DfpnPathTable::~DfpnPathTable() { clear(); }

// Walks the boards, not the buckets: after one large search the bucket array stays large, and
// the many small searches that follow would each pay for walking all of it.
void DfpnPathTable::clear() {
  for (Board* board = newest_; board != nullptr;) {
    Board* older = board->older;
    // Every board's bucket is nulled, and each non-empty bucket holds at least one board, so all
    // buckets end empty without walking the array; nulling one bucket several times is harmless.
    buckets_[bucketOf(board->board, buckets_.size())] = nullptr;
    giveEntries(board->entries);
    BoardPool::release(board);
    board = older;
  }
  newest_ = nullptr;
  board_count_ = 0;
}

void DfpnPathTable::growIfFull() {
  // With B buckets, the table grows when the (B+1)th board is about to be added, keeping boards at
  // most equal to buckets.
  if (board_count_ + 1 <= buckets_.size()) return;
  std::vector<Board*> grown(bucketPrimeNotBelow(board_count_ + 1), nullptr);
  for (Board* head : buckets_) {
    for (Board* board = head; board != nullptr;) {
      Board* next = board->next;
      Board*& slot = grown[bucketOf(board->board, grown.size())];
      // Boards are prepended to their new chains, which reverses their order; lookups compare
      // keys, so order does not matter.
      board->next = slot;
      slot = board;
      board = next;
    }
  }
  buckets_.swap(grown);
}

DfpnPathEntry*& DfpnPathTable::entries(const hash::HashKey& key) {
  // Growing first keeps bucketOf valid for the slot taken below. The returned reference points
  // into the Board, not into buckets_, so it survives later growth until clear().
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
    // entries() adds a board only when absent, so a chain holds one board per key and the search
    // stops at the first match.
    return nullptr;
  }
  return nullptr;
}

}  // namespace zuk::checkmate

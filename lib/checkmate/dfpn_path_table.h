#ifndef ZUK_CHECKMATE_DFPN_PATH_TABLE_H
#define ZUK_CHECKMATE_DFPN_PATH_TABLE_H

// The positions of one proof-number root search: which lie on the current path, how near the
// root each was reached, and at which paths each ran into a loop.
//
// The table lives for one root search and is emptied by the next, so unlike the transposition
// table it never ages anything: entries are only created, and returned all at once. Per board a
// list of entries, one per BLACK hand, newest first, because the node entry walks a board's whole
// list to find a position of the path that the attacker held more pieces in (an inferior loop).
// Boards, entries and loop-path cells come from process-wide fixed-size pools, so a search
// allocates from the general heap only when the bucket array grows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "checkmate/path_encoding.h"
#include "core/piece_stand.h"
#include "state/hash_key.h"

namespace zuk::checkmate {

// One loop path, in a singly linked list newest first.
struct DfpnLoopPath {
  DfpnLoopPath* next;
  PathEncoding path;
};

struct DfpnPathEntry {
  static constexpr int NEW_DISTANCE = 131072;

  DfpnPathEntry* next = nullptr;  // the next entry of the same board
  PieceStand black_hand;
  bool on_path = false;
  std::int32_t distance = NEW_DISTANCE;
  DfpnLoopPath* loop_paths = nullptr;

  // Puts path at the front of loop_paths (from the pool; throws std::bad_alloc when it is empty).
  void pushLoopPath(const PathEncoding& path);
  bool hasLoopPath(std::uint64_t code) const;
};

class DfpnPathTable {
 public:
  DfpnPathTable();
  ~DfpnPathTable();
  DfpnPathTable(const DfpnPathTable&) = delete;
  DfpnPathTable& operator=(const DfpnPathTable&) = delete;

  // The head of the entry list of the key's board (words 0 to 3), the board added with an empty
  // list when absent.
  DfpnPathEntry*& entries(const hash::HashKey& key);
  // A new entry for (board, black_hand) at the front of the list whose head is given.
  DfpnPathEntry* addEntry(DfpnPathEntry*& head, PieceStand black_hand);
  // The entry of (board, word 4 of the key), or null.
  DfpnPathEntry* find(const hash::HashKey& key) const;

  // Gives every board, entry and loop path back; the bucket array stays. Takes time in
  // proportion to the boards held, not to the buckets.
  void clear();

  std::size_t bucketCount() const { return buckets_.size(); }
  std::size_t boardCount() const { return board_count_; }

  struct Board;

 private:
  static std::size_t bucketOf(const hash::BoardKey& board, std::size_t bucketCount) { return board[1] % bucketCount; }
  std::size_t bucketOf(const hash::HashKey& key) const { return bucketOf(key.boardKey(), buckets_.size()); }
  void growIfFull();

  std::vector<Board*> buckets_;
  Board* newest_ = nullptr;  // the head of the list of every board, newest first
  std::size_t board_count_ = 0;
};

}  // namespace zuk::checkmate

#endif

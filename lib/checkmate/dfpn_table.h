#ifndef ZUK_CHECKMATE_DFPN_TABLE_H
#define ZUK_CHECKMATE_DFPN_TABLE_H

// The transposition table of the proof-number search, for one attacking side.
//
// One record per board and BLACK hand, the records of a board in one list, newest first. The
// list is walked whole on every lookup because pieces in hand order positions of one board: an
// attacker holding at least a proof's pieces still mates, a defender holding at least a
// refutation's pieces still escapes, so a lookup may answer from a solved relative, and unsolved
// relatives bound the numbers of a position not yet searched.
//
// Board entries, record nodes and bucket arrays come from process-wide pools (FixedSizePool)
// shared by every table of every thread, each behind its spin lock; a table itself takes no lock and serves one
// thread at a time. Pool memory is kept for the life of the process: tables are cleared and
// rebuilt throughout a game, and the pools serve the next one at no system cost.

#include <cstddef>
#include <cstdint>

#include "checkmate/dfpn_record.h"
#include "core/move.h"
#include "core/piece_stand.h"
#include "core/player.h"
#include "state/hash_key.h"

namespace zuk::checkmate {

using hash::HashKey;

class DfpnTable {
 public:
  DfpnTable();
  explicit DfpnTable(Player attack);
  ~DfpnTable();
  DfpnTable(const DfpnTable&) = delete;
  DfpnTable& operator=(const DfpnTable&) = delete;

  void setAttack(Player attack);
  Player attack() const;
  std::uint32_t size() const { return total_size_; }

  // The record of the position (key, WHITE's hand), or what its relatives on the board tell:
  // a solved relative whose pieces the hands cover is taken over; an absent or fresh (1, 1)
  // record gets the bounds of unsolved relatives, capped at 35 and 110. Read only.
  DfpnRecord probe(const HashKey& key, PieceStand white_hand) const;
  template <Player P>
  DfpnRecord probe(const HashKey& key, PieceStand white_hand) const;

  // A proven record of the board whose proof pieces the attacker's hand covers: the first with
  // the given last move, else the oldest; a fresh record when there is none. Read only.
  DfpnRecord findProofOracle(const HashKey& key, PieceStand white_hand, Move last_move) const;
  template <Player P>
  DfpnRecord findProofOracle(const HashKey& key, PieceStand white_hand, Move last_move) const;

  // Writes. Each first adds the board when it is absent (growing the bucket array first when
  // the boards would outnumber the buckets). A pool that refuses raises the standard
  // allocation failure; what was done before it stays done.
  //
  // The table holds a copy of record under its black_hand; adding it clears the thread's bit
  // in the caller's record first.
  void store(const HashKey& key, DfpnRecord& record, int thread_index = -1);
  void markWorking(const HashKey& key, const DfpnRecord& record, int thread_index);
  void leaveWorking(const HashKey& key, int thread_index);
  void setRepeatedPathChildren(const HashKey& key, const DfpnRecord& record);

  // Removes every board and record; keeps the bucket array and the attacker. Takes time in
  // proportion to the boards and records held, not to the buckets: a cleared table answers as a
  // new one does, at the cost of what it held.
  void clear();
  // Removes the unsolved records whose node_count is below threshold, and the boards left
  // empty; returns the number of records removed. Visits the records held, not every bucket.
  std::size_t runGC(std::uint32_t threshold);

  // "total N" and one "DfpnTable i boards" line per sub-table on std::cerr; nothing when empty.
  void showStats() const;
  // The low 16 bits of each nonzero working_threads, bit 15 first, one line each, on std::cerr.
  void dumpWorking() const;

  std::size_t bucketCount() const;
  std::uint32_t boardCount() const;

  struct SubTable;

 private:
  static constexpr int SUB_TABLE_COUNT = 1;

  SubTable* sub_tables_;
  std::uint32_t total_size_ = 0;
};

}  // namespace zuk::checkmate

#endif

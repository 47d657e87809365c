#ifndef ZUK_SEARCH_KILLER_TABLES_H
#define ZUK_SEARCH_KILLER_TABLES_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"

#include <atomic>
#include <cstdint>

namespace zuk::state {
class NumEffectState;
}

namespace zuk::search {

// Quiet moves that refuted other lines of the same search, tried early at later nodes.
//
// Copies of a searcher share these tables and may write them from several threads. An entry is a
// whole Move word stored and loaded atomically with relaxed order: a reader sees some move that
// was stored, never a torn one, and a stale killer costs nothing but a wasted try (every killer
// is checked against the position before it is used).
namespace killer_detail {
class MoveWord {
 public:
  MoveWord() : word_(Move::INVALID_VALUE) {}
  Move load() const { return Move::makeDirect(word_.load(std::memory_order_relaxed)); }
  void store(Move m) { word_.store(m.intValue(), std::memory_order_relaxed); }

 private:
  std::atomic<std::int32_t> word_;
};

// Slot 0 the newest move, slot 1 the one before: m goes to slot 0 unless it is there already.
inline void pushFront(MoveWord (&slots)[2], Move m) {
  const Move newest = slots[0].load();
  if (newest == m) return;
  slots[1].store(newest);
  slots[0].store(m);
}

// MOVE_INVALID, MOVE_DECLARE_WIN and the words between: no move.
constexpr bool isNoMove(Move m) { return m.intValue() >= 1 && m.intValue() <= Move::DECLARE_WIN_VALUE; }
}  // namespace killer_detail

// For each previous move, keyed by its destination square and its moved PtypeO, the last two
// moves that refuted the position it reached, whatever the depth.
class BigramKillerTable {
 public:
  static constexpr int SQUARES = 256;
  static constexpr int PTYPEOS = 32;

  BigramKillerTable() = default;
  void clear();

  // Keeps m as a refutation of previous; nothing for a previous word that is no move, an m
  // without destination, or a recapture on previous's square.
  void setMove(Move previous, Move m);
  // Appends the stored refutations of previous that are still possible in the position (newest
  // first, at most two). A stored board move whose piece has left its origin is rebuilt from
  // another lance, bishop or rook of the same type that attacks the destination; for the other
  // kinds the lookup ends there.
  void getMoves(const state::NumEffectState& position, Move previous, move_generation::MoveVector& out) const;
  // Each entry whose newest move is stored: square, newest and (when stored) older move, on the
  // error stream.
  void dump() const;

  Move entry(int square, int ptypeOIndex, int slot) const { return table_[square][ptypeOIndex][slot].load(); }
  void copyFrom(const BigramKillerTable& other);

 private:
  static int keyPtypeO(Move previous) { return static_cast<int>(previous.ptypeO()) + 16; }

  killer_detail::MoveWord table_[SQUARES][PTYPEOS][2];
};

// The last two refutations per ply below the root (row 0 the root).
class KillerMoveTable {
 public:
  static constexpr int PLIES = 64;

  KillerMoveTable() = default;
  // Keeps m at the ply unless it has no destination or is the newest move there already.
  void setMove(int ply, Move m) {
    if (m.isNormal()) killer_detail::pushFront(rows_[ply], m);
  }
  Move move(int ply, int slot) const { return rows_[ply][slot].load(); }

 private:
  killer_detail::MoveWord rows_[PLIES][2];
};

// The killer tables of one search, held by the search state through a shared pointer so that
// copies of a searcher share them.
struct SearchState2Shared {
  BigramKillerTable bigramKillers;
  KillerMoveTable killers;
};

}  // namespace zuk::search

#endif

#ifndef ZUK_MOVE_GENERATION_MOVE_LIST_H
#define ZUK_MOVE_GENERATION_MOVE_LIST_H

#include "core/assert.h"
#include "core/basic_type.h"

#include <cstdint>

namespace zuk::move_generation {

// The move list of the engine. Generators never clear it: they append behind whatever it
// already holds, so a caller can collect several generators' output in one list.
using MoveVector = FixedVector<Move, Move::MAX_UNIQ_MOVES>;

// The appending end of a MoveVector through which every generator writes: a bare pointer that
// is stored through and advanced, so that appending costs one store and one increment, and
// nothing about the vector is touched until the store is released. The destructor writes the
// end back into the vector, which also happens when an exception leaves the caller's scope, so a
// vector is never left with moves written past its recorded size or with a stale size.
//
// The generators of one position never need more than the vector's 600 slots; debug builds
// assert that at every append instead of paying for a test in release builds.
class MoveStore {
 public:
  explicit MoveStore(MoveVector& vector)
      : end_(vector.end()), vector_(&vector), limit_(vector.data() + MoveVector::capacity()) {}
  ~MoveStore() { vector_->setEnd(end_); }
  MoveStore(const MoveStore&) = delete;
  MoveStore& operator=(const MoveStore&) = delete;

  void push(Move move) {
    ZUK_DEBUG_ASSERT(end_ < limit_);
    *end_++ = move;
  }
  // Stores are also the plainest append action of the per-piece generators.
  void operator()(Move move) { push(move); }

  // The moves appended so far begin at the vector's data and end here.
  Move* end() const { return end_; }
  // For writers that advance an end pointer of their own (the drop writers): they write through
  // and advance this reference directly.
  Move* const& cursor() const { return end_; }
  Move*& cursor() { return end_; }
  const Move* limit() const { return limit_; }
  MoveVector& vector() const { return *vector_; }
  // Room left before the 600th slot.
  int room() const { return static_cast<int>(limit_ - end_); }
  // Writes the end back now (the destructor does it again, harmlessly).
  void flush() const { vector_->setEnd(end_); }

 private:
  Move* end_;
  MoveVector* vector_;
  const Move* limit_;
};

// The set of lines through a square along which a piece must not move, one bit per line. Only
// bits 0-3 are read; a pinned piece gets every other bit set, so "all but the pin line" is one
// complement.
using LineMask = int;

inline constexpr LineMask LINE_UL_DR = 1 << 0;
inline constexpr LineMask LINE_FILE = 1 << 1;
inline constexpr LineMask LINE_UR_DL = 1 << 2;
inline constexpr LineMask LINE_RANK = 1 << 3;
inline constexpr LineMask ALL_LINES = 0xf;

// The line bit of a one-square or sliding direction (both directions of one line share it);
// knight jumps lie on no line.
constexpr int lineBitIndex(Direction d) {
  const int s = isLong(d) ? d - LONG_UL : d;
  return s <= 3 ? s : 7 - s;
}
constexpr LineMask lineBit(Direction d) { return 1 << lineBitIndex(d); }

// The two changes of a promoting move against its plain twin: bit 23 set and bit 3 of the
// PtypeO byte cleared, for either player. Either form is the other XOR this.
inline constexpr int32_t PROMOTE_FLIP = 0x8800000;

constexpr Move promoteTwin(Move move) { return Move::makeDirect(move.intValue() ^ PROMOTE_FLIP); }

}  // namespace zuk::move_generation

#endif

#ifndef ZUK_STATE_KING8_INFO_H
#define ZUK_STATE_KING8_INFO_H

#include "core/basic_type.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::state {

class NumEffectState;

// What the king-move and check generators, the mate tests and the king features ask about the
// eight squares around one king, packed into one 64-bit word so that they read it with a shift
// and a mask instead of examining the neighbourhood again. Bit d of each 8-bit lane is the
// neighbour in direction d as the king's owner P sees it (UL U UR L R DL D DR); neighbours off
// the board are in no lane. Q is P's opponent.
//
//   lane 0 (bits 0-7)    unguardedEmptyTargets  empty, attacked by Q, no defender but the king
//   lane 1 (bits 8-15)   liberties              the king may step there
//   lane 2 (bits 16-23)  notOwnSquares          empty or Q's piece
//   lane 3 (bits 24-31)  unguardedTargets       attacked, not guarded, empty or P's piece
//   lane 4 (bits 32-39)  emptySquares           empty
//   lane 5 (bits 40-47)  attackerTargets        attacked, empty or P's piece
//   bits 48-51           libertyCount           bits set in lane 1
//   bits 52-63           always 0
//
// The layout is shared with every reader, so it must not change.
class King8Info {
 public:
  static constexpr int UNGUARDED_EMPTY_TARGETS = 0;
  static constexpr int LIBERTIES = 1;
  static constexpr int NOT_OWN_SQUARES = 2;
  static constexpr int UNGUARDED_TARGETS = 3;
  static constexpr int EMPTY_SQUARES = 4;
  static constexpr int ATTACKER_TARGETS = 5;
  static constexpr int LIBERTY_COUNT_SHIFT = 48;
  static constexpr std::uint64_t LIBERTY_COUNT_UNIT = std::uint64_t{1} << LIBERTY_COUNT_SHIFT;

  constexpr King8Info() : value_(0) {}
  explicit constexpr King8Info(std::uint64_t value) : value_(value) {}

  constexpr std::uint64_t uint64Value() const { return value_; }
  constexpr unsigned lane(int index) const { return static_cast<unsigned>((value_ >> (8 * index)) & 0xff); }
  constexpr unsigned unguardedEmptyTargets() const { return lane(UNGUARDED_EMPTY_TARGETS); }
  constexpr unsigned liberties() const { return lane(LIBERTIES); }
  constexpr unsigned notOwnSquares() const { return lane(NOT_OWN_SQUARES); }
  constexpr unsigned unguardedTargets() const { return lane(UNGUARDED_TARGETS); }
  constexpr unsigned emptySquares() const { return lane(EMPTY_SQUARES); }
  constexpr unsigned attackerTargets() const { return lane(ATTACKER_TARGETS); }
  constexpr int libertyCount() const { return static_cast<int>((value_ >> LIBERTY_COUNT_SHIFT) & 0xf); }

  constexpr bool operator==(const King8Info&) const = default;

 private:
  std::uint64_t value_;
};

// Bytes 3, 2, 1, 0, each as eight digits from bit 7 down, separated by one blank; no newline.
std::ostream& operator<<(std::ostream& os, King8Info info);

// The summary of P's king on `king`. A defender counts as guarding a neighbour unless it is in
// `pinned` and stands off the ray from the king through that neighbour (a pinned piece may
// still capture along its pin line). The position's pins, effects and masks must be exact.
template <Player P>
King8Info makeKing8Info(const NumEffectState& state, Position king, PieceMask pinned);
// The same with P's own pinned pieces as the position keeps them.
template <Player P>
King8Info makeKing8Info(const NumEffectState& state, Position king);

// The summary of the king that `attacker` attacks (BLACK's king when attacker is WHITE), which
// must be on the board.
King8Info makeKing8InfoAgainst(Player attacker, const NumEffectState& state);
King8Info makeKing8InfoAgainst(Player attacker, const NumEffectState& state, PieceMask pinned);

}  // namespace zuk::state

#endif

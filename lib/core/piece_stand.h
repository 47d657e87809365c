#ifndef ZUK_CORE_PIECE_STAND_H
#define ZUK_CORE_PIECE_STAND_H

#include "core/move.h"
#include "core/player.h"
#include "core/ptype.h"

#include <array>
#include <cstdint>
#include <iosfwd>

namespace zuk {

// One player's pieces in hand as one 32-bit word: a count field per kind with a guard bit above
// it (0 in every normal hand).
//   ROOK 0-1 | guard 2 | BISHOP 3-4 | 5 | SILVER 6-8 | 9 | KNIGHT 10-12 | 13 | LANCE 14-16 | 17 |
//   PAWN 18-22 | 23 | GOLD 24-26 | 27 | KING 28-29 | 30 ; bit 31 is 0.
// The guards make whole hands comparable with one subtraction (a field that is smaller borrows
// from its guard, and only then), addable and hashable as one integer.
class PieceStand {
 public:
  static constexpr uint32_t guardMask = 0x48822224u;
  static constexpr uint32_t countMask = ~guardMask;  // 0xB77DDDDB
  // First bit and width mask of each kind's field, by Ptype; 0 for the types 0..7.
  static constexpr std::array<int, PTYPE_SIZE> shift = {0, 0, 0, 0, 0, 0, 0, 0, 28, 24, 18, 14, 10, 6, 3, 0};
  static constexpr std::array<uint32_t, PTYPE_SIZE> mask = {0, 0, 0, 0, 0, 0, 0, 0, 3, 7, 31, 7, 7, 7, 3, 3};
  // The kinds a hand can hold, in the order hands are listed and printed.
  static constexpr std::array<Ptype, 7> order = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};

  constexpr PieceStand() : flags_(0) {}
  explicit constexpr PieceStand(uint32_t flags) : flags_(flags) {}
  // The hand of a position: its per-kind counts come from State::handCount.
  template <class State>
  static PieceStand fromState(Player p, const State& state) {
    PieceStand stand;
    for (Ptype t : order) stand.add(t, state.handCount(p, t));
    return stand;
  }

  constexpr uint32_t getFlags() const { return flags_; }

  // All operations take a basic type (KING .. ROOK).
  constexpr unsigned get(Ptype t) const { return (flags_ >> shift[t]) & mask[t]; }
  // Unchecked: adding beyond a field's width carries into its guard bit.
  constexpr void add(Ptype t, unsigned n = 1) { flags_ += n << shift[t]; }
  constexpr void sub(Ptype t, unsigned n = 1) { flags_ -= n << shift[t]; }
  // False once the hand holds every piece of the kind that the game has.
  constexpr bool canAdd(Ptype t) const { return get(t) != gameTotal(t); }
  constexpr void addIfPossible(Ptype t) {
    if (canAdd(t)) add(t);
  }

  // Holds at least as many pieces of every kind as other.
  constexpr bool dominates(PieceStand other) const {
    return (((flags_ | guardMask) - (other.flags_ & countMask)) & guardMask) == guardMask;
  }
  // Kind by kind the larger count.
  static constexpr PieceStand max(PieceStand a, PieceStand b) {
    const uint32_t d = (a.flags_ | guardMask) - b.flags_;
    const uint32_t m = (d & guardMask) - ((d & 0x40000024u) >> 2) - ((d & 0x8022200u) >> 3) - ((d & 0x800000u) >> 5);
    return PieceStand((a.flags_ & m) | (b.flags_ & ~m));
  }
  constexpr bool hasAtMostOneBit() const { return (flags_ & (flags_ - 1)) == 0; }

  // The hand of player after move (the hand before it being this one): one piece fewer after
  // a drop, one more of the captured piece's basic type after a capture.
  constexpr PieceStand nextStand(Player p, Move move) const {
    PieceStand result = *this;
    if (!move.isNormal() || move.player() != p) return result;
    if (move.isDrop())
      result.sub(move.ptype());
    else if (move.isCapture())
      result.add(unpromote(move.capturePtype()));
    return result;
  }
  // The inverse of nextStand.
  constexpr PieceStand previousStand(Player p, Move move) const {
    PieceStand result = *this;
    if (!move.isNormal() || move.player() != p) return result;
    if (move.isDrop())
      result.add(move.ptype());
    else if (move.isCapture())
      result.sub(unpromote(move.capturePtype()));
    return result;
  }

  // Whole-hand arithmetic, correct while no field overflows or underflows (see checkAddition).
  constexpr PieceStand operator+(PieceStand o) const { return PieceStand(flags_ + o.flags_); }
  constexpr PieceStand operator-(PieceStand o) const { return PieceStand(flags_ - o.flags_); }
  constexpr PieceStand& operator+=(PieceStand o) {
    flags_ += o.flags_;
    return *this;
  }
  constexpr PieceStand& operator-=(PieceStand o) {
    flags_ -= o.flags_;
    return *this;
  }
  constexpr bool operator==(const PieceStand&) const = default;

  // True when sum kept the guard bits of a; otherwise "a + b = sum" on the error stream.
  static bool checkAddition(PieceStand sum, PieceStand a, PieceStand b);
  // The same with " - " in the message.
  static bool checkSubtraction(PieceStand difference, PieceStand a, PieceStand b);

  // "(stand R B G S N L P)", e.g. "(stand 1 0 0 0 0 0 3)".
  std::ostream& print(std::ostream& os) const;

 private:
  // Pieces of the kind in one game: the size of its piece-number range.
  static constexpr unsigned gameTotal(Ptype t) {
    constexpr unsigned totals[PTYPE_SIZE] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 18, 4, 4, 4, 2, 2};
    return totals[t];
  }

  uint32_t flags_;
};

std::ostream& operator<<(std::ostream& os, PieceStand s);

}  // namespace zuk

#endif

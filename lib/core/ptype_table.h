#ifndef ZUK_CORE_PTYPE_TABLE_H
#define ZUK_CORE_PTYPE_TABLE_H

#include "core/direction.h"
#include "core/global_tables.h"
#include "core/offset32.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"

#include <cstdint>

namespace zuk {

// How a piece reaches a square at some relative position, ignoring every other piece:
//   0        never;
//   1        in one step (a neighbour its moves allow, or a knight jump), unblockable;
//   2s + 1   the first square of one of its sliding lines with unit step s, unblockable;
//   2s       2 to 8 squares along that line: only when every square between is empty.
// So the low bit says "unblockable", non-zero says "possible", and an arithmetic shift right
// by one gives the line's unit step (0 for short moves).
class EffectContent {
 public:
  constexpr EffectContent() : value_(0) {}
  constexpr explicit EffectContent(int value) : value_(value) {}

  constexpr int intValue() const { return value_; }
  constexpr bool hasEffect() const { return value_ != 0; }
  constexpr bool hasUnblockableEffect() const { return (value_ & 1) != 0; }
  constexpr bool hasBlockableEffect() const { return value_ != 0 && (value_ & 1) == 0; }
  constexpr Offset offset() const { return Offset::makeDirect(value_ >> 1); }
  constexpr bool operator==(const EffectContent&) const = default;

 private:
  int value_;
};

// Everything the library asks per piece type: names, moves, piece-number ranges, where the
// numbers sit in a PieceMask, the ranks an unpromoted piece may stand on, whether promotion
// never loses, and for each piece type with owner how it reaches every relative position.
// Per-type answers are one load each, since move generation, effect updates and the checkmate
// searches ask them in their inner loops.
class PtypeTable {
 public:
  static const char* name(Ptype t) { return names_[t]; }
  static const char* csaName(Ptype t) { return csaNames_[t]; }
  // Promotion never loses anything: generators produce only the promoting move.
  static bool isBetterToPromote(Ptype t) { return betterToPromote_[t]; }
  // Bit d set when the type moves in direction d as its owner sees it.
  static int moveMask(Ptype t) { return moveMasks_[t]; }
  static bool hasMove(Ptype t, Direction d) { return (moveMasks_[t] & (1 << d)) != 0; }
  // Piece numbers [indexMin, indexLimit) of a basic type.
  static int indexMin(Ptype t) { return indexMins_[t]; }
  static int indexLimit(Ptype t) { return indexLimits_[t]; }
  // The PieceMask word (0: numbers 0-31, 1: numbers 32-39) and bits of a type's numbers.
  static int maskIndex(Ptype t) { return maskIndex_[t]; }
  static std::uint32_t maskBits(Ptype t) { return maskBits_[t]; }
  // For a basic type, the last rank (1..9) on which it may stay unpromoted: BLACK may stand on
  // ranks >= the entry, WHITE on ranks <= it.
  static int standLimit(Player p, Ptype t) { return standLimits_[playerToIndex(p)][t]; }

  // o is the target square minus the piece's square.
  static EffectContent effect(PtypeO v, Offset32 o) { return EffectContent(effectTable_[ptypeOIndex(v)][o.index()]); }
  static EffectContent effect(PtypeO v, Position from, Position to) { return effect(v, Offset32(to, from)); }
  // Relative positions outside -8..8 get 0 without a look-up.
  static EffectContent effect(PtypeO v, int dx, int dy) {
    return Offset32::inRange(dx, dy) ? effect(v, Offset32(dx, dy)) : EffectContent();
  }
  static bool hasUnblockableEffect(PtypeO v, Offset32 o) { return effect(v, o).hasUnblockableEffect(); }
  static bool hasEffect(PtypeO v, Offset32 o) { return effect(v, o).hasEffect(); }
  static Offset lineStep(PtypeO v, Offset32 o) { return effect(v, o).offset(); }

  // One flat block of 32 x 529 entries, so callers may fold both biases into one base pointer:
  // effectBase()[ptypeOIndex(v) * Offset32::SIZE + o.index()].
  static const int* effectBase() { return &effectTable_[0][0]; }

 private:
  friend void setUpGlobalTables();
  static void init();
  static void writeEffects(Ptype t);

  static std::uint32_t maskBits_[PTYPE_SIZE];
  static int maskIndex_[PTYPE_SIZE];
  static const char* names_[PTYPE_SIZE];
  static const char* csaNames_[PTYPE_SIZE];
  static bool betterToPromote_[PTYPE_SIZE];
  static int moveMasks_[PTYPE_SIZE];
  static int indexMins_[PTYPE_SIZE];
  static int indexLimits_[PTYPE_SIZE];
  static int standLimits_[PLAYER_SIZE][PTYPE_SIZE];
  static int effectTable_[PTYPEO_SIZE][Offset32::SIZE];
};

}  // namespace zuk

#endif

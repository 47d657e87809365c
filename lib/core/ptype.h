#ifndef ZUK_CORE_PTYPE_H
#define ZUK_CORE_PTYPE_H

#include "core/player.h"

#include <iosfwd>

namespace zuk {

// Piece type in 4 bits. A promoted type is its basic type minus 8, so promotion and unpromotion
// are one subtraction or one OR of bit 3; the hot paths rely on that instead of table look-ups.
// Everything else about a type (moves, promotability, piece-number ranges) lives in the piece-type
// table, not here.
enum Ptype : int {
  PTYPE_EMPTY = 0,
  PTYPE_EDGE = 1,
  PPAWN = 2,
  PLANCE = 3,
  PKNIGHT = 4,
  PSILVER = 5,
  PBISHOP = 6,
  PROOK = 7,
  KING = 8,
  GOLD = 9,
  PAWN = 10,
  LANCE = 11,
  KNIGHT = 12,
  SILVER = 13,
  BISHOP = 14,
  ROOK = 15,

  PTYPE_MIN = 0,
  PTYPE_PIECE_MIN = 2,
  PTYPE_BASIC_MIN = 8,
  PTYPE_MAX = 15,
};

constexpr int PTYPE_SIZE = 16;

constexpr bool isValidPtype(int t) { return t >= PTYPE_MIN && t <= PTYPE_MAX; }
// A real piece, not an empty or border cell.
constexpr bool isPiece(Ptype t) { return t >= PTYPE_PIECE_MIN; }
constexpr bool isBasic(Ptype t) { return t >= PTYPE_BASIC_MIN; }
constexpr bool isPromoted(Ptype t) { return t >= PTYPE_PIECE_MIN && t < PTYPE_BASIC_MIN; }
// Only for types that have a promoted form (PAWN .. ROOK); KING and GOLD have none.
constexpr Ptype promote(Ptype t) { return static_cast<Ptype>(t - 8); }
// Leaves basic types unchanged.
constexpr Ptype unpromote(Ptype t) { return static_cast<Ptype>(t | 8); }

// Piece type with owner: ptype + 16 * player, BLACK 0..15 and WHITE -16..-1.
enum PtypeO : int {
  PTYPEO_MIN = -16,
  PTYPEO_MAX = 15,
  PTYPEO_EMPTY = 0,   // content of an empty cell (BLACK's PTYPE_EMPTY)
  PTYPEO_EDGE = -15,  // content of a border cell (WHITE's PTYPE_EDGE)
};

constexpr int PTYPEO_SIZE = 32;

constexpr bool isValidPtypeO(int v) { return v >= PTYPEO_MIN && v <= PTYPEO_MAX; }
constexpr PtypeO newPtypeO(Player p, Ptype t) { return static_cast<PtypeO>(t + 16 * static_cast<int>(p)); }
constexpr Ptype getPtype(PtypeO v) { return static_cast<Ptype>(v & 15); }
constexpr Player getOwner(PtypeO v) { return static_cast<Player>(v >> 4); }
// Change of owner keeping the type: t <-> t - 16.
constexpr PtypeO alt(PtypeO v) { return static_cast<PtypeO>(v ^ -16); }
constexpr PtypeO promote(PtypeO v) { return static_cast<PtypeO>(v - 8); }
// The owner lives above bit 3, so OR 8 unpromotes for both owners.
constexpr PtypeO unpromote(PtypeO v) { return static_cast<PtypeO>(v | 8); }
// What a captured piece becomes in the capturer's hand: basic type, other owner.
constexpr PtypeO captured(PtypeO v) { return alt(unpromote(v)); }
constexpr bool isPromoted(PtypeO v) { return isPromoted(getPtype(v)); }
constexpr bool isPiece(PtypeO v) { return isPiece(getPtype(v)); }
// 0..31 for arrays indexed by PtypeO.
constexpr int ptypeOIndex(PtypeO v) { return v - PTYPEO_MIN; }

// The name of a type ("PTYPE_EMPTY" .. "ROOK"), its text form and the word readPtype accepts.
const char* ptypeName(Ptype t);

std::ostream& printPtype(std::ostream& os, Ptype t);
std::ostream& operator<<(std::ostream& os, Ptype t);
// "PtypeO(+,PAWN)"; the empty and border kinds show the whole value: "PtypeO(-15,PTYPE_EDGE)".
std::ostream& printPtypeO(std::ostream& os, PtypeO v);
std::ostream& operator<<(std::ostream& os, PtypeO v);

// Reads one word; an unknown word is reported on the error stream and gives PTYPE_EMPTY.
std::istream& readPtype(std::istream& is, Ptype& out);
std::istream& operator>>(std::istream& is, Ptype& out);

}  // namespace zuk

#endif

#ifndef ZUK_CORE_PIECE_H
#define ZUK_CORE_PIECE_H

#include "core/piece_numbers.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"

#include <cstdint>
#include <iosfwd>

namespace zuk {

// One of the forty pieces, also the content of a board cell, in one 32-bit word:
//   bits 0-7   square (0 in hand)
//   bits 8-15  piece number 0..39, fixed by kind for the whole game
//   bits 16-31 PtypeO, signed, so the word is negative exactly when WHITE owns the piece.
// Empty and border cells hold the special words PIECE_EMPTY and PIECE_EDGE, whose number fields
// (0x80, 0x40) no real piece has: line walks go on while bit 15 is set and stop on anything else.
class Piece {
 public:
  static constexpr int SIZE = 40;
  static constexpr int32_t EMPTY_VALUE = 0x8000;
  static constexpr int32_t EDGE_VALUE = static_cast<int32_t>(0xfff14000u);

  constexpr Piece() : piece_(EMPTY_VALUE) {}
  constexpr Piece(Player owner, Ptype ptype, int number, Position square)
      : piece_(pack(newPtypeO(owner, ptype), number, square)) {}
  static constexpr Piece makeDirect(int32_t value) {
    Piece p;
    p.piece_ = value;
    return p;
  }
  static constexpr Piece EMPTY() { return makeDirect(EMPTY_VALUE); }
  static constexpr Piece EDGE() { return makeDirect(EDGE_VALUE); }
  // BLACK's king is number 30, WHITE's 31.
  static constexpr int kingNumber(Player p) { return KING_NUMBER_RANGE.first - static_cast<int>(p); }
  static constexpr Piece makeKing(Player owner, Position square) {
    return Piece(owner, KING, kingNumber(owner), square);
  }

  constexpr int32_t intValue() const { return piece_; }
  constexpr PtypeO ptypeO() const { return static_cast<PtypeO>(piece_ >> 16); }
  constexpr Ptype ptype() const { return static_cast<Ptype>((piece_ >> 16) & 15); }
  constexpr Player owner() const { return static_cast<Player>(piece_ >> 20); }
  constexpr int number() const { return (piece_ >> 8) & 0xff; }
  constexpr Position square() const { return Position::makeDirect(piece_ & 0xff); }

  // Bit 15: only PIECE_EMPTY has it.
  constexpr bool isEmptyCell() const { return (piece_ & 0x8000) != 0; }
  constexpr bool isEdge() const { return (piece_ & 0x4000) != 0; }
  // PIECE_EMPTY, PIECE_EDGE or anything else with bit 14 or 15 set.
  constexpr bool isSpecial() const { return (piece_ & 0xc000) != 0; }
  constexpr bool isPiece() const { return !isSpecial(); }
  constexpr bool isOnBoard() const { return (piece_ & 0xff) != 0; }
  constexpr bool isPromoted() const { return zuk::isPromoted(ptype()); }
  constexpr bool isPlayerPiece(Player p) const { return isPiece() && owner() == p; }
  constexpr bool isOpponentPiece(Player p) const { return isPiece() && owner() != p; }
  // An empty square or a piece that P may capture.
  constexpr bool canMoveOn(Player p) const { return isEmptyCell() || isOpponentPiece(p); }

  constexpr Piece withSquare(Position square) const {
    return makeDirect(static_cast<int32_t>((static_cast<uint32_t>(piece_) & ~0xffu) | square.uintValue()));
  }
  // Only for a piece whose type can promote.
  constexpr Piece promote() const {
    return makeDirect(static_cast<int32_t>(static_cast<uint32_t>(piece_) - (8u << 16)));
  }
  constexpr Piece unpromote() const {
    return makeDirect(static_cast<int32_t>(static_cast<uint32_t>(piece_) | (8u << 16)));
  }
  // The piece as it lands in the capturer's hand: same number, basic type, other owner, square 0.
  constexpr Piece captured() const { return makeDirect(pack(zuk::captured(ptypeO()), number(), Position())); }

  constexpr bool operator==(const Piece&) const = default;

  // "Piece(+,PAWN,num=0,Position(77))", or "PIECE_EMPTY", "PIECE_EDGE", "unkown piece?!".
  std::ostream& print(std::ostream& os) const;

 private:
  static constexpr int32_t pack(PtypeO ptypeO, int number, Position square) {
    return static_cast<int32_t>((static_cast<uint32_t>(ptypeO) << 16) + (static_cast<uint32_t>(number) << 8) +
                                square.uintValue());
  }

  int32_t piece_;
};

inline constexpr Piece PIECE_EMPTY = Piece::EMPTY();
inline constexpr Piece PIECE_EDGE = Piece::EDGE();

std::ostream& operator<<(std::ostream& os, Piece p);

}  // namespace zuk

#endif

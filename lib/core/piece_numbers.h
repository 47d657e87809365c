#ifndef ZUK_CORE_PIECE_NUMBERS_H
#define ZUK_CORE_PIECE_NUMBERS_H

#include "core/ptype.h"

#include <cstdint>

namespace zuk {

// Every piece keeps the number it got when it was placed for the whole game, and the numbers
// are fixed by kind, so that masks of numbers describe sets of pieces without a look at the
// board, and the long-range pieces (lances, bishops, rooks) fill word 1 of a mask alone. This is
// the one list of the ranges: the number masks, the type tables and the loops over one kind
// derive from it.
struct PieceNumberRange {
  int first;
  int limit;  // one past the last number

  constexpr int last() const { return limit - 1; }
  constexpr bool contains(int number) const { return number >= first && number < limit; }
  constexpr std::uint64_t bits() const {
    return ((std::uint64_t{1} << limit) - 1) & ~((std::uint64_t{1} << first) - 1);
  }
};

inline constexpr PieceNumberRange PAWN_NUMBER_RANGE{0, 18};
inline constexpr PieceNumberRange KNIGHT_NUMBER_RANGE{18, 22};
inline constexpr PieceNumberRange SILVER_NUMBER_RANGE{22, 26};
inline constexpr PieceNumberRange GOLD_NUMBER_RANGE{26, 30};
inline constexpr PieceNumberRange KING_NUMBER_RANGE{30, 32};  // BLACK's king 30, WHITE's 31
inline constexpr PieceNumberRange LANCE_NUMBER_RANGE{32, 36};
inline constexpr PieceNumberRange BISHOP_NUMBER_RANGE{36, 38};
inline constexpr PieceNumberRange ROOK_NUMBER_RANGE{38, 40};

// The range of a basic type; an empty range for a promoted type or a non-piece.
constexpr PieceNumberRange pieceNumberRange(Ptype basic) {
  switch (basic) {
    case PAWN: return PAWN_NUMBER_RANGE;
    case KNIGHT: return KNIGHT_NUMBER_RANGE;
    case SILVER: return SILVER_NUMBER_RANGE;
    case GOLD: return GOLD_NUMBER_RANGE;
    case KING: return KING_NUMBER_RANGE;
    case LANCE: return LANCE_NUMBER_RANGE;
    case BISHOP: return BISHOP_NUMBER_RANGE;
    case ROOK: return ROOK_NUMBER_RANGE;
    default: return {0, 0};
  }
}

}  // namespace zuk

#endif

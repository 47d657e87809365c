#ifndef ZUK_EVAL_PIECE_PAIR_FILE_H
#define ZUK_EVAL_PIECE_PAIR_FILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace zuk::eval {

// The pair file of the classic evaluation: a square matrix of signed bytes, one for every pair
// of piece descriptions, with no header. A description is a kind k (PtypeO + 16, 0..31) on a
// square index s (0 for a piece in hand, (x - 1) * 9 + y for file x and rank y, 1..81). The file
// numbers rows and columns square-major, s * 32 + k, which differs from the order of the
// in-memory tables (k * 82 + s); the loader re-orders, the writer below writes file order.
// The default file's name in the home directory's "data" directory.
inline constexpr const char PIECE_PAIR_FILE_NAME[] = "sibling-attack.pair";

inline constexpr int PIECE_PAIR_KINDS = 32;
inline constexpr int PIECE_PAIR_SQUARES = 82;
inline constexpr int PIECE_PAIR_DIMENSION = PIECE_PAIR_KINDS * PIECE_PAIR_SQUARES;  // 2624
// The file's size, which is also the most it can hold: a larger file is refused unread.
inline constexpr std::size_t PIECE_PAIR_FILE_BYTES =
    static_cast<std::size_t>(PIECE_PAIR_DIMENSION) * PIECE_PAIR_DIMENSION;  // 6,885,376

// Row or column number of a description in the file.
constexpr int piecePairFileIndex(int square, int kind) { return square * PIECE_PAIR_KINDS + kind; }
// Byte offset in the file of the pair (square1, kind1) x (square2, kind2).
constexpr std::size_t piecePairFileOffset(int square1, int kind1, int square2, int kind2) {
  return static_cast<std::size_t>(piecePairFileIndex(square1, kind1)) * PIECE_PAIR_DIMENSION +
         piecePairFileIndex(square2, kind2);
}

// The value of the pair (square1, kind1) x (square2, kind2).
using PiecePairByte = std::function<std::int8_t(int square1, int kind1, int square2, int kind2)>;

// Writes the whole matrix in file order, hand rows and columns included as the function gives
// them; the caller checks the stream. Readers sum pairs in either order, so data meant for play
// must be symmetric; the writer does not enforce it.
void writePiecePairFile(std::ostream& os, const PiecePairByte& value);

}  // namespace zuk::eval

#endif

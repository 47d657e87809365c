#ifndef ZUK_EVAL_PIECE_PAIR_TABLES_H
#define ZUK_EVAL_PIECE_PAIR_TABLES_H

#include "core/global_tables.h"
#include "core/position.h"
#include "core/ptype.h"
#include "eval/piece_pair_file.h"

#include <cstdint>
#include <string>

namespace zuk::eval {

// The pair matrices of the classic evaluation: one learned value for every pair of pieces, each
// piece described by its kind (PtypeO + 16) and its square, and on the diagonal one value for a
// single piece. A description's pair index is kind * 82 + square index (0 in hand, 1..81 on the
// board), so all squares of one kind are adjacent in a row. Entries of hand squares are 0: the
// material of pieces in hand is added by the evaluation term, not read from here.
//
// The raw table holds the pair file's bytes re-ordered into pair-index order; it is read from a
// file at most once per process (a second, different name is refused: the tables are global and
// every searcher must see the same data). The 16-bit table is rebuilt from it by each set-up:
// the values rescaled by 128 / 100 and the material value of each piece added to its diagonal,
// so the evaluation reads a board piece's material from the same entries as its pairs.
//
// Both are static arrays filled with zeros until a set-up succeeds, written only by set-ups
// (before any search) and read without locks afterwards.

// 0 for a piece in hand, (x - 1) * 9 + y for a board square, -1 for a border cell.
int piecePairSquareIndex(Position square);
// The inverse: 0 for 0, else the board square.
Position piecePairSquare(int squareIndex);
inline int piecePairIndex(Position square, PtypeO v) {
  return (v + 16) * PIECE_PAIR_SQUARES + piecePairSquareIndex(square);
}

class PiecePairRawTable {
 public:
  static int value(int row, int column) { return table_[row * PIECE_PAIR_DIMENSION + column]; }
  // Loads the table from the file unless it has been loaded already: the same name again
  // succeeds without reading; another name writes a refusal line on the error stream and fails.
  // A file that cannot be opened, is no regular file, holds more or fewer bytes than the matrix,
  // or is not symmetric on the board (the evaluation's update sums each pair in the other order
  // than its construction) raises std::ios_base::failure naming the file and the place; nothing
  // is recorded then and the table is unchanged.
  static bool setUp(const std::string& fileName);
  // Writes the table in the pair-file format; raises std::ios_base::failure naming the file when
  // it cannot be written.
  static void writeFile(const std::string& fileName);
  // Forgets the loaded name and zeroes the table, for tests that load several files.
  static void resetForTesting();

 private:
  friend void ::zuk::setUpGlobalTables();
  friend class PiecePairTable;
  friend int piecePairSquareIndex(Position square);
  static void init();
  static bool loadFile(const std::string& fileName);

  static std::int8_t squareIndex_[Position::SIZE];
  static std::int8_t table_[PIECE_PAIR_FILE_BYTES];
};

class PiecePairTable {
 public:
  static int value(int row, int column) { return table_[row * PIECE_PAIR_DIMENSION + column]; }
  // Sets up the raw table (recording the raw term's flag), then rebuilds this table from it.
  static bool setUp(const std::string& fileName);
  static void resetForTesting();

 private:
  friend void ::zuk::setUpGlobalTables();
  static void init() {}
  static void addPieceValues();
  static void correctGoldsAndSilvers();

  static std::int16_t table_[PIECE_PAIR_FILE_BYTES];
};

}  // namespace zuk::eval

#endif

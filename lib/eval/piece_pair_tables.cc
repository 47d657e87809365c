#include "eval/piece_pair_tables.h"

#include "core/library_config.h"
#include "core/platform.h"
#include "core/ptype_eval_table.h"
#include "eval/piece_pair_term.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <vector>

namespace zuk::eval {

namespace {

// The name of the file the raw table was loaded from; empty until a load succeeds.
std::string& loadedFileName() {
  static std::string name;
  return name;
}

// "6,885,376"
std::string withThousands(std::size_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

[[noreturn]] void failRead(const std::string& fileName, const char* what, std::size_t bytesRead) {
  throw std::ios_base::failure("PiecePairRawTable: " + std::string(what) + " " + fileName + " (read " +
                               withThousands(bytesRead) + " of " + withThousands(PIECE_PAIR_FILE_BYTES) + " bytes)");
}

// The evaluation adds the pairs a moved piece forms with the others in one order when it is
// built and in the other when it is brought up to date after a move: the two agree only when
// every board pair has the same value both ways. Pairs with a piece in hand are never read.
void checkSymmetric(const std::string& fileName, const std::vector<std::int8_t>& bytes) {
  for (int s1 = 1; s1 < PIECE_PAIR_SQUARES; ++s1)
    for (int k1 = 0; k1 < PIECE_PAIR_KINDS; ++k1)
      for (int s2 = s1; s2 < PIECE_PAIR_SQUARES; ++s2)
        for (int k2 = 0; k2 < PIECE_PAIR_KINDS; ++k2) {
          const std::size_t offset = piecePairFileOffset(s1, k1, s2, k2);
          const int value = bytes[offset];
          const int mirror = bytes[piecePairFileOffset(s2, k2, s1, k1)];
          if (value == mirror) continue;
          throw std::ios_base::failure(
              "PiecePairRawTable: not symmetric: " + fileName + " (byte " + withThousands(offset) + ", square " +
              std::to_string(s1) + " kind " + std::to_string(k1) + " with square " + std::to_string(s2) + " kind " +
              std::to_string(k2) + ", holds " + std::to_string(value) + ", its mirror " + std::to_string(mirror) + ")");
        }
}

}  // namespace

int piecePairSquareIndex(Position square) { return PiecePairRawTable::squareIndex_[square.index()]; }

Position piecePairSquare(int squareIndex) {
  if (squareIndex == 0) return Position::STAND();
  return Position((squareIndex - 1) / 9 + 1, (squareIndex - 1) % 9 + 1);
}

// The table itself starts as zero-initialised static storage; only the square index is built.
void PiecePairRawTable::init() {
  std::fill(std::begin(squareIndex_), std::end(squareIndex_), static_cast<std::int8_t>(-1));
  squareIndex_[0] = 0;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) squareIndex_[Position(x, y).index()] = static_cast<std::int8_t>((x - 1) * 9 + y);
}

bool PiecePairRawTable::setUp(const std::string& fileName) {
  std::string& loaded = loadedFileName();
  if (loaded.empty()) {
    const bool ok = loadFile(fileName);
    if (ok) loaded = fileName;
    return ok;
  }
  if (loaded == fileName) return true;
  std::cerr << "PiecePairRawTable: don't load " << fileName << ", since " << loaded << " already loaded \n";
  return false;
}

bool PiecePairRawTable::loadFile(const std::string& fileName) {
  if (LibraryConfig::verbose()) std::cerr << "PiecePairRawTable loading...  " << fileName << "\n";
  // The file is the exact size of the matrix: one larger is refused before it is read, and one
  // that is not a regular file (a FIFO, a directory) before it is opened.
  misc::BoundedFile file(fileName, PIECE_PAIR_FILE_BYTES);
  switch (file.refusal()) {
    case misc::BoundedFile::Refusal::None: break;
    case misc::BoundedFile::Refusal::NotRegular: failRead(fileName, "not a regular file:", 0);
    case misc::BoundedFile::Refusal::TooLarge:
      throw std::ios_base::failure("PiecePairRawTable: too long: " + fileName + " (" + file.reason() + ")");
    default: throw std::ios_base::failure("PiecePairRawTable: cannot open " + fileName + " (" + file.reason() + ")");
  }
  std::vector<std::int8_t> bytes(PIECE_PAIR_FILE_BYTES, 0);
  const std::size_t bytesRead = file.readAt(0, reinterpret_cast<char*>(bytes.data()), bytes.size());
  if (bytesRead != PIECE_PAIR_FILE_BYTES) failRead(fileName, "too short:", bytesRead);
  char more = 0;
  if (file.readAt(PIECE_PAIR_FILE_BYTES, &more, 1) != 0) failRead(fileName, "too long:", bytesRead + 1);
  checkSymmetric(fileName, bytes);
  // Square-major in the file, kind-major here; hand rows and columns are dropped.
  for (int s1 = 0; s1 < PIECE_PAIR_SQUARES; ++s1)
    for (int s2 = 0; s2 < PIECE_PAIR_SQUARES; ++s2)
      for (int k1 = 0; k1 < PIECE_PAIR_KINDS; ++k1)
        for (int k2 = 0; k2 < PIECE_PAIR_KINDS; ++k2)
          table_[(k1 * PIECE_PAIR_SQUARES + s1) * PIECE_PAIR_DIMENSION + k2 * PIECE_PAIR_SQUARES + s2] =
              s1 != 0 && s2 != 0 ? bytes[piecePairFileOffset(s1, k1, s2, k2)] : 0;
  if (LibraryConfig::verbose()) std::cerr << "done.\n";
  return true;
}

void PiecePairRawTable::writeFile(const std::string& fileName) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (out) {
    writePiecePairFile(out, [](int s1, int k1, int s2, int k2) {
      return table_[(k1 * PIECE_PAIR_SQUARES + s1) * PIECE_PAIR_DIMENSION + k2 * PIECE_PAIR_SQUARES + s2];
    });
    out.flush();
  }
  if (!out) throw std::ios_base::failure("PiecePairRawTable: cannot write " + fileName);
}

void PiecePairRawTable::resetForTesting() {
  loadedFileName().clear();
  std::fill(std::begin(table_), std::end(table_), static_cast<std::int8_t>(0));
}

// ---- PiecePairTable ----

bool PiecePairTable::setUp(const std::string& fileName) {
  if (!PiecePairTerm<PiecePairRawTable>::setUp(fileName)) return false;
  for (std::size_t e = 0; e < PIECE_PAIR_FILE_BYTES; ++e)
    table_[e] = static_cast<std::int16_t>(PiecePairRawTable::table_[e] * 128 / 100);
  addPieceValues();
  correctGoldsAndSilvers();
  return true;
}

void PiecePairTable::resetForTesting() {
  std::fill(std::begin(table_), std::end(table_), static_cast<std::int16_t>(0));
}

namespace {

std::int16_t& diagonal(std::int16_t* table, Position square, PtypeO v) {
  const int index = piecePairIndex(square, v);
  return table[index * (PIECE_PAIR_DIMENSION + 1)];
}

void scaleDiagonal(std::int16_t* table, Player owner, Ptype t, int x, int y, int numerator, int denominator) {
  const Position square = owner == BLACK ? Position(x, y) : Position(x, y).rotate180();
  std::int16_t& entry = diagonal(table, square, newPtypeO(owner, t));
  entry = static_cast<std::int16_t>(entry * numerator / denominator);
}

}  // namespace

void PiecePairTable::addPieceValues() {
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
        const PtypeO ptypeO = static_cast<PtypeO>(v);
        if (!isPiece(getPtype(ptypeO))) continue;
        std::int16_t& entry = diagonal(table_, Position(x, y), ptypeO);
        entry = static_cast<std::int16_t>(entry + PtypeEvalTable::value(ptypeO));
      }
}

// Squares are given for BLACK; WHITE's are the same turned round.
void PiecePairTable::correctGoldsAndSilvers() {
  const int backCorners[][2] = {{1, 7}, {9, 7}, {1, 8}, {9, 8}, {1, 9}, {9, 9}};
  const int besideCorners[][2] = {{2, 7}, {8, 7}, {2, 8}, {8, 8}, {2, 9}, {8, 9}};
  for (const Ptype t : {GOLD, SILVER}) {
    for (const Player owner : {BLACK, WHITE}) {
      for (const auto& c : backCorners) scaleDiagonal(table_, owner, t, c[0], c[1], 4, 5);
      for (int x = 1; x <= 9; ++x) scaleDiagonal(table_, owner, t, x, 1, 2, 3);
    }
  }
  for (const Player owner : {BLACK, WHITE}) {
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 6; ++y) scaleDiagonal(table_, owner, GOLD, x, y, 6, 7);
    for (const auto& c : besideCorners) scaleDiagonal(table_, owner, GOLD, c[0], c[1], 7, 8);
  }
}

}  // namespace zuk::eval

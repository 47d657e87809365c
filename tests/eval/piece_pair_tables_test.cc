#include "eval/piece_pair_tables.h"

#include "core/ptype_eval_table.h"
#include "piece_pair_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace zuk::eval::test {
namespace {

using PiecePairTablesTest = PiecePairFixture;

int diagonal(Position square, PtypeO v) {
  const int i = piecePairIndex(square, v);
  return PiecePairTable::value(i, i);
}

TEST_F(PiecePairTablesTest, SquareIndexAndItsInverse) {
  EXPECT_EQ(piecePairSquareIndex(Position::STAND()), 0);
  EXPECT_EQ(piecePairSquareIndex(Position(1, 1)), 1);
  EXPECT_EQ(piecePairSquareIndex(Position(1, 9)), 9);
  EXPECT_EQ(piecePairSquareIndex(Position(2, 1)), 10);
  EXPECT_EQ(piecePairSquareIndex(Position(9, 9)), 81);
  EXPECT_EQ(piecePairSquareIndex(Position::makeDirect(17)), -1);
  for (int i = 0; i <= 81; ++i) EXPECT_EQ(piecePairSquareIndex(piecePairSquare(i)), i);
  EXPECT_EQ(piecePairIndex(Position(3, 3), newPtypeO(BLACK, SILVER)) / 82, 29);
  EXPECT_EQ(piecePairIndex(Position(3, 3), newPtypeO(BLACK, PSILVER)) / 82, 21);
}

// Off-diagonal entries of one row take these raw values; the 16-bit table holds them times
// 128 / 100, truncated toward zero.
TEST_F(PiecePairTablesTest, ConversionOfRawValues) {
  const int raw[] = {100, -100, 99, 3, -3, 127, -128, 50};
  const int converted[] = {128, -128, 126, 3, -3, 162, -163, 64};
  const std::string file = writePairFile("conversion.pair", [&raw](int s1, int k1, int s2, int k2) {
    if (s2 == 1) std::swap(s1, s2);  // symmetric
    return s1 == 1 && k1 == 26 && k2 == 26 && s2 >= 2 && s2 <= 9 ? static_cast<std::int8_t>(raw[s2 - 2])
                                                                 : std::int8_t{0};
  });
  ASSERT_TRUE(PiecePairTable::setUp(file));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(PiecePairRawTable::value(26 * 82 + 1, 26 * 82 + 2 + i), raw[i]);
    EXPECT_EQ(PiecePairTable::value(26 * 82 + 1, 26 * 82 + 2 + i), converted[i]) << raw[i];
  }
}

TEST_F(PiecePairTablesTest, ZeroFileCarriesPieceValuesWithGoldAndSilverCorrections) {
  ASSERT_TRUE(PiecePairTable::setUp(zeroFile()));
  EXPECT_EQ(diagonal(Position(5, 1), newPtypeO(BLACK, GOLD)), 438);
  EXPECT_EQ(diagonal(Position(5, 9), newPtypeO(WHITE, GOLD)), -438);
  EXPECT_EQ(diagonal(Position(5, 5), newPtypeO(BLACK, GOLD)), 658);
  EXPECT_EQ(diagonal(Position(2, 8), newPtypeO(BLACK, GOLD)), 672);
  EXPECT_EQ(diagonal(Position(9, 9), newPtypeO(BLACK, SILVER)), 563);
  EXPECT_EQ(diagonal(Position(5, 5), newPtypeO(BLACK, SILVER)), 704);
  EXPECT_EQ(diagonal(Position(1, 1), newPtypeO(WHITE, SILVER)), -563);
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    const PtypeO ptypeO = static_cast<PtypeO>(v);
    const Ptype t = getPtype(ptypeO);
    EXPECT_EQ(diagonal(Position::STAND(), ptypeO), 0) << ptypeO;
    if (t == GOLD || t == SILVER) continue;
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y) ASSERT_EQ(diagonal(Position(x, y), ptypeO), PtypeEvalTable::value(ptypeO)) << ptypeO;
  }
}

// Every entry from a file whose bytes say where they stand: symmetric on the board, as a loadable
// file must be, but with squares and kinds weighed differently, so that a kind-major read shows;
// hand rows and columns (not symmetric) are 0 although the file holds bytes there.
std::int8_t indexByte(int s1, int k1, int s2, int k2) {
  if (s1 != 0 && s2 != 0 && piecePairFileIndex(s1, k1) > piecePairFileIndex(s2, k2)) {
    std::swap(s1, s2);
    std::swap(k1, k2);
  }
  return static_cast<std::int8_t>((s1 * 3 + k1 * 5 + s2 * 7 + k2 * 11) % 251 - 125);
}

TEST_F(PiecePairTablesTest, IndexCodedFileLandsWhereTheReorderPutsIt) {
  const std::string file = writePairFile("index.pair", indexByte);
  ASSERT_TRUE(PiecePairRawTable::setUp(file));
  int wrong = 0;
  for (int k1 = 0; k1 < 32; ++k1)
    for (int s1 = 0; s1 < 82; ++s1)
      for (int k2 = 0; k2 < 32; ++k2)
        for (int s2 = 0; s2 < 82; ++s2) {
          const int expected = s1 == 0 || s2 == 0 ? 0 : indexByte(s1, k1, s2, k2);
          if (PiecePairRawTable::value(k1 * 82 + s1, k2 * 82 + s2) != expected && ++wrong <= 5)
            ADD_FAILURE() << "k1 " << k1 << " s1 " << s1 << " k2 " << k2 << " s2 " << s2;
        }
  EXPECT_EQ(wrong, 0);

  // Written back, forgotten, and loaded again: the same table.
  std::vector<int> before;
  for (int a = 0; a < PIECE_PAIR_DIMENSION; a += 7)
    for (int b = 0; b < PIECE_PAIR_DIMENSION; ++b) before.push_back(PiecePairRawTable::value(a, b));
  const std::string copy = directory_.file("copy.pair");
  PiecePairRawTable::writeFile(copy);
  EXPECT_EQ(std::filesystem::file_size(copy), PIECE_PAIR_FILE_BYTES);
  PiecePairRawTable::resetForTesting();
  EXPECT_EQ(PiecePairRawTable::value(26 * 82 + 1, 27 * 82 + 2), 0);
  ASSERT_TRUE(PiecePairRawTable::setUp(copy));
  std::vector<int> after;
  for (int a = 0; a < PIECE_PAIR_DIMENSION; a += 7)
    for (int b = 0; b < PIECE_PAIR_DIMENSION; ++b) after.push_back(PiecePairRawTable::value(a, b));
  EXPECT_EQ(before, after);
}

TEST_F(PiecePairTablesTest, WritingToAnUnwritablePathRaisesNamingIt) {
  const std::string path = directory_.file("no-such-directory/out.pair");
  try {
    PiecePairRawTable::writeFile(path);
    FAIL() << "no exception";
  } catch (const std::ios_base::failure& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

TEST_F(PiecePairTablesTest, OneFilePerProcess) {
  const std::string a = zeroFile();
  const std::string b = writePairFile("b.pair", [](int, int, int, int) { return std::int8_t{1}; });
  EXPECT_TRUE(PiecePairTerm<PiecePairTable>::setUp(a));
  // The second set-up with A does not read: A may be gone by then.
  std::filesystem::remove(a);
  EXPECT_TRUE(PiecePairTerm<PiecePairTable>::setUp(a));
  EXPECT_TRUE(PiecePairTerm<PiecePairTable>::initialized());
  EXPECT_TRUE(PiecePairTerm<PiecePairRawTable>::initialized());
  zuk::test::StderrCapture capture;
  EXPECT_FALSE(PiecePairTerm<PiecePairTable>::setUp(b));
  EXPECT_EQ(capture.text(), "PiecePairRawTable: don't load " + b + ", since " + a + " already loaded \n");
  EXPECT_FALSE(PiecePairTerm<PiecePairTable>::initialized());
  EXPECT_FALSE(PiecePairTerm<PiecePairRawTable>::initialized());
  // The tables keep the data of A.
  EXPECT_EQ(diagonal(Position(5, 1), newPtypeO(BLACK, GOLD)), 438);
  EXPECT_EQ(PiecePairRawTable::value(26 * 82 + 1, 26 * 82 + 2), 0);
}

// A file the evaluation could not use raises, naming the file and what is wrong, and leaves the
// flag as it was with nothing recorded: another file may load.
TEST_F(PiecePairTablesTest, RefusesFilesOfTheWrongSizeKindOrShape) {
  const std::string shortFile = directory_.file("short.pair");
  std::filesystem::copy_file(zeroFile(), shortFile);
  std::filesystem::resize_file(shortFile, PIECE_PAIR_FILE_BYTES - 1);
  const std::string folder = directory_.file("folder.pair");
  std::filesystem::create_directory(folder);
  // A FIFO is refused before it is opened (opening it would wait for a writer), a sparse file of
  // 3 GiB before it is read.
  const std::string fifo = directory_.file("fifo.pair");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string huge = directory_.file("huge.pair");
  std::filesystem::copy_file(zeroFile(), huge);
  std::filesystem::resize_file(huge, std::uintmax_t{3} << 30);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {shortFile, "too short: " + shortFile + " (read 6,885,375 of 6,885,376 bytes)"},
      {writePairFile(
           "long.pair", [](int, int, int, int) { return std::int8_t{2}; }, 1),
       "too long: "},
      {folder, "not a regular file: "},
      {fifo, "not a regular file: "},
      {huge, "too long: " + huge + " (the file holds 3221225472 bytes, more than the 6885376 its format can hold)"},
      // One board pair differs from its mirror: (square 1, kind 26) x (square 2, kind 27).
      {writePairFile("asymmetric.pair",
                     [](int s1, int k1, int s2, int k2) {
                       return static_cast<std::int8_t>(s1 == 1 && k1 == 26 && s2 == 2 && k2 == 27 ? 9 : 0);
                     }),
       "not symmetric: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PiecePairTerm<PiecePairTable>::initialized() = true;
    try {
      PiecePairTerm<PiecePairTable>::setUp(c.path);
      ADD_FAILURE() << "no exception";
    } catch (const std::ios_base::failure& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.path), std::string::npos) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    EXPECT_TRUE(PiecePairTerm<PiecePairTable>::initialized());
  }
  const std::string asymmetric = directory_.file("asymmetric.pair");
  try {
    PiecePairRawTable::setUp(asymmetric);
  } catch (const std::ios_base::failure& e) {
    EXPECT_NE(std::string(e.what()).find("square 1 kind 26 with square 2 kind 27, holds 9, its mirror 0"),
              std::string::npos)
        << e.what();
  }
  // Bytes of pieces in hand are never read: they need no mirror.
  const std::string handFile = writePairFile(
      "hand.pair", [](int s1, int, int s2, int) { return static_cast<std::int8_t>(s1 == 0 && s2 == 5 ? 7 : 0); });
  EXPECT_TRUE(PiecePairTerm<PiecePairTable>::setUp(handFile));
}

TEST_F(PiecePairTablesTest, MissingFileRaisesAndMayBeRetried) {
  const std::string path = directory_.file("later.pair");
  try {
    PiecePairTerm<PiecePairTable>::setUp(path);
    FAIL() << "no exception";
  } catch (const std::ios_base::failure& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_FALSE(PiecePairTerm<PiecePairTable>::initialized());
  std::filesystem::copy_file(zeroFile(), path);
  EXPECT_TRUE(PiecePairTerm<PiecePairTable>::setUp(path));
  EXPECT_TRUE(PiecePairTerm<PiecePairTable>::initialized());
}

}  // namespace
}  // namespace zuk::eval::test

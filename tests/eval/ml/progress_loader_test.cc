// The progress file's loader and the tables it derives.
#include "eval/ml/new_progress.h"

#include "core/centering_5x3_table.h"
#include "eval/ml/learned_data_fixture.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using test::StderrCapture;
using test::TemporaryDirectory;

// Offsets of the fifteen tables in the file, by table number 1..15.
constexpr int OFFSET[16] = {0, 0, 25, 250, 475, 500, 725, 950, 2975, 5000, 5040, 6165, 6240, 11865, 21990, 26274};
// Table 15 begins at 26274 and holds one value, the progress maximum, so a file has 26275
// integers.
constexpr int SIZE = 26275;

// A file that loads, with every table zero and the maximum 1000. Tests change single entries
// through at.
struct ProgressFile {
  std::vector<long> values = std::vector<long>(SIZE, 0);

  // The maximum has to be at least 2, as the error cases below show.
  ProgressFile() { values[SIZE - 1] = 1000; }
  long& at(int table, int index) { return values[OFFSET[table] + index]; }
  std::string text() const {
    std::string out;
    // One integer per line, the layout that the "one integer short" case cuts at.
    for (long v : values) out += std::to_string(v) + "\n";
    return out;
  }
};

class ProgressLoaderTest : public test::LearnedDataTest {
 protected:
  bool load(const std::string& text) {
    // Every load writes the same path in the fixture's temporary directory, replacing the previous
    // content.
    test::writeFile(directory_.file("progress.txt"), text);
    return NewProgress::load(directory_.file("progress.txt"));
  }
  bool load(const ProgressFile& file) { return load(file.text()); }
  std::string path() const { return directory_.file("progress.txt"); }

  TemporaryDirectory directory_;
};

TEST_F(ProgressLoaderTest, RefusesBrokenFilesWithTheCountAndWhereReadingStopped) {
  ProgressFile good;
  struct Case {
    const char* what;
    std::string text;
    const char* secondLine;
  };
  ProgressFile low = good;
  low.values.back() = 1;
  ProgressFile negative = good;
  negative.values.back() = -4;
  const std::string text = good.text();
  const Case cases[] = {
      {"one integer short", text.substr(0, text.rfind('\n', text.size() - 2) + 1), "ends after 26274 integers"},
      {"not a number", "12 x\n", "integer 1 (counting from 0) is not a number"},
      {"a maximum of 1", low.text(), "the progress maximum 1 is below 2"},
      {"a negative maximum", negative.text(), "the progress maximum -4 is below 2"},
      {"a number more", text + "17\n", "more than the 26275 integers expected"},
      {"the content twice", text + text, "more than the 26275 integers expected"},
      {"text after the numbers", text + "and more text", "more than the 26275 integers expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stderr is captured so that every refusal's two lines can be checked: the fixed first line,
    // then the path with the reason.
    StderrCapture errors;
    EXPECT_FALSE(load(c.text));
    // A refused file leaves the loader uninitialized.
    EXPECT_FALSE(NewProgress::initialized());
    const std::vector<std::string> lines = test::splitLines(errors.text());
    ASSERT_EQ(lines.size(), 2u) << errors.text();
    EXPECT_EQ(lines[0], "Failed to load NewProgress data 26275");
    EXPECT_NE(lines[1].find(path()), std::string::npos);
    EXPECT_NE(lines[1].find(c.secondLine), std::string::npos) << lines[1];
  }
  {
    // A directory in the file's place: no attempt to read it as text.
    const std::string folder = directory_.file("folder.txt");
    // A directory under a name that looks like a file, refused before any reading.
    std::filesystem::create_directory(folder);
    StderrCapture errors;
    EXPECT_FALSE(NewProgress::load(folder));
    EXPECT_EQ(errors.text(), "Failed to load NewProgress data 26275\n" + folder + ": not a regular file\n");
    EXPECT_EQ(NewProgress::lastFailure(), folder + ": not a regular file");
  }
  StderrCapture errors;
  // Trailing blanks, carriage returns and tabs are not counted as content beyond the integers.
  EXPECT_TRUE(load(text + " \r\n\t\n"));
  EXPECT_EQ(errors.text(), "");
  EXPECT_EQ(NewProgress::maxProgress(), 1000);
  EXPECT_EQ(NewProgress::lastFailure(), "");
}

TEST_F(ProgressLoaderTest, AddsTheMaterialTableIntoTheFileTableOnceAlsoAfterAFailure) {
  ProgressFile file;
  // Table 10 has 1125 entries. Entry m holds m.
  for (int m = 0; m < 1125; ++m) file.at(10, m) = m;
  // Table 12 has 5 entries for each of the 1125 table-10 entries. Entry i holds 100000 plus i.
  for (int i = 0; i < 5625; ++i) file.at(12, i) = 100000 + i;
  for (int i = 0; i < 10125; ++i) file.at(13, i) = -i;
  ProgressFile broken = file;
  // A maximum of 0 is below 2, so this file is refused after all its tables have been read.
  broken.values.back() = 0;
  StderrCapture errors;
  EXPECT_FALSE(load(broken));
  // Two refused loads before the good one. If a refused load had already added table 10, the sums
  // below would show it.
  EXPECT_FALSE(load(broken));
  EXPECT_TRUE(load(file));
  const NewProgressTables& t = NewProgress::tables();
  for (int m = 0; m < 1125; ++m)
    for (int xf = 0; xf < 5; ++xf) ASSERT_EQ(t.attackMaterialX[5 * m + xf], 100000 + 5 * m + xf + m) << m << " " << xf;
  EXPECT_EQ(t.attackMaterial[7], 7);
  EXPECT_EQ(t.attackMaterialY[10124], -10124);
  // A success is final: the file is not read again.
  std::remove(path().c_str());
  EXPECT_TRUE(NewProgress::load(path()));
  // The sum for m 1 and xf 0 is unchanged, so table 10 was added only once.
  EXPECT_EQ(t.attackMaterialX[5], 100000 + 5 + 1);
}

// The derived effect tables, written out from their definition: for a king square (x, y), the
// 5 x 3 area around its centred square, and each table's index.
struct AreaSquare {
  // f indexes the 25-entry tables 1 and 4, h the 45 rows of table 2, and xf is the folded file 1
  // to 5. dy and sdx are the offsets used by table 8.
  int f, h, xf, y, dy, sdx;
};

AreaSquare areaSquare(int x, int y, int j) {
  const Position centre = Centering5x3Table::centre(Position(x, y));
  // j runs over the 15 area squares: j / 3 picks a file from centre minus 2 to centre plus 2, and
  // j % 3 a rank from centre minus 1 to centre plus 1.
  const int sx = centre.x() - 2 + j / 3;
  const int sy = centre.y() - 1 + j % 3;
  const int dx = x - sx, dy = y - sy;
  // On files 6 to 9 the file offset's sign is turned, so mirrored kings share entries. For
  // example, x 7 with dx 1 gives sdx -1.
  const int sdx = x <= 5 ? dx : -dx;
  return {5 * std::abs(dx) + dy + 2, 5 * sdx + dy + 22, x <= 5 ? x : 10 - x, y, dy, sdx};
}

TEST_F(ProgressLoaderTest, DerivesTheAttackAndDefenceTablesFromTheEightEffectTables) {
  // One file per effect table, with a distinct value at every entry of that table alone (so an
  // entry read from the wrong table or place shows), compared with the definition.
  for (int table = 1; table <= 8; ++table) {
    SCOPED_TRACE(table);
    // A successful load is final, so the learned data is reset before each file.
    resetLearnedData();
    ProgressFile file;
    const int size = OFFSET[table + 1] - OFFSET[table];
    // Only the table under test holds values, 1 plus the index, so an entry read from another
    // table or another index shows as a wrong number.
    for (int i = 0; i < size; ++i) file.at(table, i) = 1 + i;
    ASSERT_TRUE(load(file));
    const NewProgressTables& t = NewProgress::tables();
    auto entry = [&](int which, int index) { return which == table ? 1 + index : 0; };
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y)
        for (int j = 0; j < 15; ++j) {
          const AreaSquare a = areaSquare(x, y, j);
          // Each of the 81 king squares, counted file by file, has 150 entries: 10 for each of the
          // 15 area squares. Slot 0 is the plain term and slots 1 to 9 are c from 0 to 8.
          const int base = 150 * (9 * (x - 1) + (y - 1)) + 10 * j;
          // Slot 0 of the attack table sums table 1 at f, table 3 at 9f plus the rank index, and
          // table 2 at 5h plus the folded file index.
          ASSERT_EQ(t.attackTable[base], entry(1, a.f) + entry(3, 9 * a.f + y - 1) + entry(2, 5 * a.h + a.xf - 1))
              << x << y << " " << j;
          ASSERT_EQ(t.defenseTable[base], entry(4, a.f)) << x << y << " " << j;
          for (int c = 0; c <= 8; ++c) {
            // For each c, table 5 in blocks of 25, table 7 in blocks of 225, and table 8 in blocks
            // of 225 indexed by dy, sdx and the folded file.
            ASSERT_EQ(t.attackTable[base + 1 + c], entry(5, 25 * c + a.f) + entry(7, 9 * (25 * c + a.f) + y - 1) +
                                                       entry(8, 225 * c + 45 * (a.dy + 2) + 5 * (a.sdx + 4) + a.xf - 1))
                << x << y << " " << j << " " << c;
            ASSERT_EQ(t.defenseTable[base + 1 + c], entry(6, 25 * c + a.f)) << x << y << " " << j << " " << c;
          }
        }
  }
}

}  // namespace
}  // namespace zuk::eval::ml

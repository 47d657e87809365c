// Outside text that the front end echoes back (shownInput), and "setoption" lines that are not
// whole: a misspelt keyword or a file name with a control byte is refused in one "info string"
// and changes nothing.

#include "core/library_config.h"
#include "misc/line_output.h"
#include "support/stderr_capture.h"
#include "support/own_home.h"
#include "support/temporary_directory.h"
#include "usi/options.h"
#include "usi/output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace zuk::test {
namespace {

using namespace std::string_literals;

// A row: the raw text given to shownInput and the exact string expected back.
struct ShownRow {
  const char* label;
  std::string text;
  std::string shown;
};

// Prints only the label, as texts can hold control bytes or run to 1 MiB.
void PrintTo(const ShownRow& row, std::ostream* os) { *os << row.label; }

class ShownInputTest : public ::testing::TestWithParam<ShownRow> {};

// Control bytes show as "\xHH"; a text longer than 80 bytes is cut there, never inside a UTF-8
// character, and marked with its whole length; everything else is echoed as it came.
TEST_P(ShownInputTest, EscapesControlBytesAndCutsLongText) {
  // The cut marker reports the input's length in bytes, not the shown length, as the 1 MiB row's
  // "(1048576 bytes)" shows.
  EXPECT_EQ(front_end::shownInput(GetParam().text), GetParam().shown);
}

// Used where a cut must not split a multi-byte character, and to show that bytes of 0x80 and above
// are not escaped.
const std::string Utf8Shogi = "\xe5\xb0\x86\xe6\xa3\x8b";  // two characters of three bytes

// Worked cuts: 79 'a' plus the 6 bytes of Utf8Shogi make 85; the 80th byte would be the first byte
// of a character, so the cut falls back to 79 bytes. With "\x1b" and 100 'a' (101 bytes) the limit
// counts input bytes: the escape byte takes one of the 80, leaving 79 'a', though it shows as four
// characters.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShownInputTest,
    ::testing::Values(
        ShownRow{"a plain word", "go", "go"}, ShownRow{"empty", "", ""},
        ShownRow{"a NUL before a command", "\0go"s, "\\x00go"}, ShownRow{"an escape sequence", "\x1b[2J", "\\x1b[2J"},
        ShownRow{"a tab, a bell, a carriage return", "a\tb\a\r", "a\\x09b\\x07\\x0d"},
        ShownRow{"delete", "\x7f", "\\x7f"}, ShownRow{"UTF-8 is kept", Utf8Shogi, Utf8Shogi},
        ShownRow{"a backslash is kept", "C:\\games.csa", "C:\\games.csa"},
        ShownRow{"80 bytes are whole", std::string(80, 'a'), std::string(80, 'a')},
        ShownRow{"81 bytes are cut", std::string(81, 'a'), std::string(80, 'a') + "... (81 bytes)"},
        ShownRow{"a word of 1 MiB", std::string(1 << 20, 'w'), std::string(80, 'w') + "... (1048576 bytes)"},
        ShownRow{"never inside a character", std::string(79, 'a') + Utf8Shogi, std::string(79, 'a') + "... (85 bytes)"},
        ShownRow{"a control byte in a long word", "\x1b" + std::string(100, 'a'),
                 "\\x1b" + std::string(79, 'a') + "... (101 bytes)"}),
    [](const ::testing::TestParamInfo<ShownRow>& row) { return "row" + std::to_string(row.index); });

// Blanks and UTF-8 bytes pass, while NUL, tab and delete (0x7f) count as control bytes; the "s"
// literal keeps the NUL inside the string.
TEST(ShownInputTest, ControlBytesAreTold) {
  EXPECT_FALSE(front_end::holdsControlByte("my games/a b.csa"));
  EXPECT_FALSE(front_end::holdsControlByte(Utf8Shogi));
  EXPECT_TRUE(front_end::holdsControlByte("a\0b"s));
  EXPECT_TRUE(front_end::holdsControlByte("a\tb"));
  EXPECT_TRUE(front_end::holdsControlByte("\x7f"));
}

// A setoption line that must be refused, and the single output line it should give.
struct RefusedLineRow {
  const char* label;
  std::string line;
  std::string told;  // the one line the GUI gets
};

void PrintTo(const RefusedLineRow& row, std::ostream* os) { *os << row.label; }

class RefusedSetOptionTest : public ::testing::TestWithParam<RefusedLineRow> {};

// Compares the option fields these tests touch; usiPonder is atomic, so each side is read with
// load().
bool sameValues(const front_end::OptionValues& a, const front_end::OptionValues& b) {
  return a.limitDepth == b.limitDepth && a.bookDepth == b.bookDepth && a.multiPVWidth == b.multiPVWidth &&
         a.csaFileName == b.csaFileName && a.inputLogFileName == b.inputLogFileName &&
         a.usiPonder.load() == b.usiPonder.load();
}

// Each refused line is told in one "info string", nothing else, and leaves every option, the
// memory limit, the thread count and the option file as they were.
TEST_P(RefusedSetOptionTest, IsToldAndChangesNothing) {
  // A home of the test's own, so the option-file check at the end looks only at this test's file.
  OwnHome home;
  // Default values: the state `options` must still hold after the refused line.
  const front_end::OptionValues before;
  front_end::OptionValues options;
  // Global settings read before the call, to show the refused line left them alone too.
  const std::uint64_t memoryLimit = LibraryConfig::memoryUseLimit();
  const int threads = LibraryConfig::threadCount();
  std::string output;
  // Captures standard error so the test can require that a refusal writes nothing there.
  StderrCapture errors;
  // Output lines go into `output` until the capture is reset to nullptr, which happens before the
  // checks so nothing else lands in the string.
  misc::captureOutputLinesForTesting(&output);
  front_end::setOption(options, GetParam().line);
  misc::captureOutputLinesForTesting(nullptr);
  EXPECT_EQ(output, GetParam().told + "\n");
  EXPECT_EQ(errors.text(), "");
  EXPECT_TRUE(sameValues(options, before));
  EXPECT_EQ(LibraryConfig::memoryUseLimit(), memoryLimit);
  EXPECT_EQ(LibraryConfig::threadCount(), threads);
  // A refused line must not create the option file, which accepted lines do (see
  // TheSameLinesWhole).
  EXPECT_FALSE(fileExists(home.optionFile()));
}

// `found` arrives already quoted, or is the phrase "the line ends" when the keyword is missing.
std::string keywordRefused(const std::string& found, const std::string& keyword) {
  return "info string setoption refused: " + found + " where " + keyword + " was expected";
}

// `shown` is the shownInput form, so a NUL appears as \x00 inside the quotes.
std::string controlByteRefused(const std::string& option, const std::string& shown) {
  return "info string option " + option + " refused: \"" + shown +
         "\" holds a control byte, which no file name may hold";
}

// Keywords are matched in exact lower case, so "Name" and "Value" are refused; the reported word
// is the first one out of place, e.g. "value" in "setoption value 5 name LimitDepth". A keyword of
// 1 MiB is shown cut to 80 bytes with its full length, and unknown names or bad values are echoed
// with control bytes escaped.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedSetOptionTest,
    ::testing::Values(
        // A misspelt or missing keyword.
        RefusedLineRow{"nam", "setoption nam LimitDepth value 5", keywordRefused("\"nam\"", "name")},
        RefusedLineRow{"valu", "setoption name LimitDepth valu 6", keywordRefused("\"valu\"", "value")},
        RefusedLineRow{"foo", "setoption foo LimitDepth value 7", keywordRefused("\"foo\"", "name")},
        RefusedLineRow{"no name keyword", "setoption LimitDepth 5", keywordRefused("\"LimitDepth\"", "name")},
        RefusedLineRow{"keywords in other letters", "setoption Name LimitDepth Value 5",
                       keywordRefused("\"Name\"", "name")},
        RefusedLineRow{"value in other letters", "setoption name BookDepth Value 5",
                       keywordRefused("\"Value\"", "value")},
        RefusedLineRow{"keywords swapped", "setoption value 5 name LimitDepth", keywordRefused("\"value\"", "name")},
        RefusedLineRow{"nothing after setoption", "setoption", keywordRefused("the line ends", "name")},
        RefusedLineRow{"nothing after name", "setoption name ", keywordRefused("the line ends", "the option's name")},
        RefusedLineRow{"a file name without value", "setoption name CSAFile valu x.csa",
                       keywordRefused("\"valu\"", "value")},
        RefusedLineRow{"the protocol's options too", "setoption name USI_Hash vlaue 300",
                       keywordRefused("\"vlaue\"", "value")},
        RefusedLineRow{"USI_Ponder", "setoption nme USI_Ponder value true", keywordRefused("\"nme\"", "name")},
        RefusedLineRow{"Thread", "setoption name Thread values 3", keywordRefused("\"values\"", "value")},
        RefusedLineRow{"a control byte in the keyword", "setoption \x1b[2J LimitDepth value 5",
                       keywordRefused("\"\\x1b[2J\"", "name")},
        RefusedLineRow{"a keyword of 1 MiB", "setoption " + std::string(1 << 20, 'n') + " LimitDepth value 5",
                       keywordRefused("\"" + std::string(80, 'n') + "... (1048576 bytes)\"", "name")},
        // File names with control bytes.
        RefusedLineRow{"a NUL in CSAFile", "setoption name CSAFile value keep\0.csa"s,
                       controlByteRefused("CSAFile", "keep\\x00.csa")},
        RefusedLineRow{"an escape in CSAFile", "setoption name CSAFile value \x1b[2J.csa",
                       controlByteRefused("CSAFile", "\\x1b[2J.csa")},
        RefusedLineRow{"a tab in CSAFile", "setoption name CSAFile value a\tb.csa",
                       controlByteRefused("CSAFile", "a\\x09b.csa")},
        RefusedLineRow{"a NUL in InputLogFile", "setoption name InputLogFile value in\0put.log"s,
                       controlByteRefused("InputLogFile", "in\\x00put.log")},
        // Echoed values and names show their control bytes escaped.
        RefusedLineRow{"a number with an escape",
                       "setoption name LimitDepth value \x1b"
                       "5",
                       "info string option LimitDepth refused: \"\\x1b5\" is not a number from 4 to 10"},
        RefusedLineRow{"an unknown name with a NUL", "setoption name Limit\0Depth value 5"s,
                       "info string option Limit\\x00Depth unknown"},
        RefusedLineRow{"a USI_Ponder value of 1 MiB", "setoption name USI_Ponder value " + std::string(1 << 20, 't'),
                       "info string option USI_Ponder refused: \"" + std::string(80, 't') +
                           "... (1048576 bytes)\" is not true or false"}),
    [](const ::testing::TestParamInfo<RefusedLineRow>& row) { return "row" + std::to_string(row.index); });

// The same lines with their keywords whole are taken: the refusals above are the keywords' doing.
TEST(RefusedSetOptionTest, TheSameLinesWhole) {
  // The same kind of lines with correct keywords: all are taken and nothing is written out.
  OwnHome home;
  front_end::OptionValues options;
  std::string output;
  misc::captureOutputLinesForTesting(&output);
  front_end::setOption(options, "setoption name LimitDepth value 5");
  front_end::setOption(options, "setoption name CSAFile value keep.csa");
  // A CSAFile line without "value" is accepted and empties the file name set just before, as the
  // check on csaFileName below shows.
  front_end::setOption(options, "setoption name CSAFile");
  front_end::setOption(options, "setoption name BookDepth value 7");
  misc::captureOutputLinesForTesting(nullptr);
  EXPECT_EQ(output, "");
  EXPECT_EQ(options.limitDepth, 5);
  EXPECT_EQ(options.bookDepth, 7);
  EXPECT_EQ(options.csaFileName, "");
  // Accepted settings make the option file appear in the test's home.
  EXPECT_TRUE(fileExists(home.optionFile()));
}

}  // namespace
}  // namespace zuk::test

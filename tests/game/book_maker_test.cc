#include "game/book_maker.h"

#include "game/book_player.h"
#include "game/opening_book.h"
#include "record/usi.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace zuk::game_playing {
namespace {

using test::TemporaryDirectory;

// The book's moves of the position after the USI moves, as text with weights.
std::map<std::string, int> bookMoves(WeightedBook& book, const std::vector<std::string>& line) {
  int state = book.startState();
  state::SimpleState position(state::HIRATE);
  for (const std::string& text : line) {
    int next = -1;
    for (const BookMove& candidate : book.moves(state))
      if (record::usi::moveToStr(candidate.move) == text) next = candidate.next_state;
    if (next < 0) return {};
    state = next;
  }
  std::map<std::string, int> found;
  for (const BookMove& candidate : book.moves(state)) found[record::usi::moveToStr(candidate.move)] = candidate.weight;
  return found;
}

const char* const Games =
    "position startpos moves 7g7f 3c3d 2g2f\n"
    "startpos moves 7g7f 8c8d\n"
    "\n"
    "position startpos moves 7g7f 3c3d 8h2b+\n"
    "position startpos moves 7g7f 7g7f\n"  // line 5: a move the rules do not allow
    "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1 moves 3c3d\n"  // 6
    "V2.2\n"                                                                                      // 7: a CSA record
    "N+one\n"
    "N-two\n"
    "PI\n"
    "+\n"
    "+2726FU\n"
    "T3\n"
    "-8384FU\n"
    "%TORYO\n"
    "/\n"
    "PI\n"  // 17: a CSA record with a bad move
    "+\n"
    "+7775FU\n"
    "/\n"
    "nonsense\n";  // 21

TEST(BookMakerTest, TheBookAnswersTheMovesOfItsGamesWeightedByHowOftenTheyWerePlayed) {
  TemporaryDirectory directory;
  const std::string path = directory.file("book.dat");
  std::istringstream input(Games);
  std::ostringstream messages;
  const BookMakingResult result = makeBook(input, path, messages);
  EXPECT_EQ(result.games, 4);
  EXPECT_EQ(result.skipped, 4);

  WeightedBook book(path);
  EXPECT_EQ(bookMoves(book, {}), (std::map<std::string, int>{{"7g7f", 3}, {"2g2f", 1}}));
  EXPECT_EQ(bookMoves(book, {"7g7f"}), (std::map<std::string, int>{{"3c3d", 2}, {"8c8d", 1}}));
  EXPECT_EQ(bookMoves(book, {"7g7f", "3c3d"}), (std::map<std::string, int>{{"2g2f", 1}, {"8h2b+", 1}}));
  EXPECT_EQ(bookMoves(book, {"2g2f"}), (std::map<std::string, int>{{"8c8d", 1}}));
  EXPECT_EQ(bookMoves(book, {"2g2f", "8c8d"}), (std::map<std::string, int>{}));
  EXPECT_EQ(book.stateCount(), result.states);
  EXPECT_EQ(book.moveCount(), result.moves);
}

TEST(BookMakerTest, BadGamesAreReportedWithTheirLineNumbers) {
  TemporaryDirectory directory;
  std::istringstream input(Games);
  std::ostringstream messages;
  makeBook(input, directory.file("book.dat"), messages);
  const std::vector<std::string> lines = test::splitLines(messages.str());
  ASSERT_EQ(lines.size(), 4u) << messages.str();
  const char* prefixes[] = {"line 5: ", "line 6: ", "line 17: ", "line 21: "};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].substr(lines[i].size() - 9), ": skipped") << lines[i];
  }
  EXPECT_EQ(lines[1], "line 6: the game does not start from the standard initial position: skipped");
}

TEST(BookMakerTest, NoUsableGameWritesNothing) {
  TemporaryDirectory directory;
  const std::string path = directory.file("book.dat");
  test::writeFile(path, "old book");
  std::istringstream input("nonsense\n\nposition startpos moves 1a1a\n");
  std::ostringstream messages;
  const BookMakingResult result = makeBook(input, path, messages);
  EXPECT_EQ(result.games, 0);
  EXPECT_EQ(result.skipped, 2);
  EXPECT_EQ(test::readFile(path), "old book");
}

TEST(BookMakerTest, AnOutputThatCannotBeWrittenThrowsAndLeavesNothing) {
  TemporaryDirectory directory;
  std::istringstream input("startpos moves 7g7f\n");
  std::ostringstream messages;
  EXPECT_THROW(makeBook(input, directory.file("no/such/dir/book.dat"), messages), std::runtime_error);
}

// A text that is no games file ends the reading at the reader's bound, not at its end: nothing
// is written, an old book is kept, and what is held stays within the bound. A line or a record
// of exactly the bound is still read (as a game that cannot be used).
TEST(BookMakerTest, ALineOrACsaRecordBeyondItsBoundIsRefusedAndNothingWritten) {
  const std::string game = "position startpos moves 7g7f\n";
  const std::string csaLine(1000, 'x');
  // As many lines of 1001 bytes as the bound holds: 16760.
  std::string csaRecord;
  while (csaRecord.size() + csaLine.size() + 1 <= MAX_CSA_RECORD_BYTES) csaRecord += csaLine + "\n";
  const struct {
    const char* label;
    std::string text;
    const char* refusal;  // empty: read, the long text skipped as one bad game
  } rows[] = {
      {"a line of the bound", game + std::string(MAX_GAMES_LINE_BYTES, 'x') + "\n", ""},
      {"a line of the bound without its end", game + std::string(MAX_GAMES_LINE_BYTES, 'x'), ""},
      {"a line past the bound", game + std::string(MAX_GAMES_LINE_BYTES + 1, 'x') + "\n" + game,
       "line 2 is longer than 1048576 bytes: no games file holds such a line"},
      {"a line of zero bytes without an end", game + std::string(MAX_GAMES_LINE_BYTES + 1, '\0'),
       "line 2 is longer than 1048576 bytes: no games file holds such a line"},
      {"a CSA record within the bound", game + csaRecord + "/\n", ""},
      {"a CSA record past the bound", game + csaRecord + csaLine + "\n/\n" + game,
       "the CSA record from line 2 is longer than 16777216 bytes at line 16762: no games file holds such a record"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TemporaryDirectory directory;
    const std::string path = directory.file("book.dat");
    test::writeFile(path, "old book");
    std::istringstream input(row.text);
    std::ostringstream messages;
    if (*row.refusal == '\0') {
      const BookMakingResult result = makeBook(input, path, messages);
      EXPECT_EQ(result.games, 1);
      EXPECT_EQ(result.skipped, 1);
      // The skipped game's reason quotes a cut piece of it, not the whole text.
      EXPECT_LT(messages.str().size(), 1000u);
      continue;
    }
    try {
      makeBook(input, path, messages);
      ADD_FAILURE() << "not refused";
    } catch (const BookRefused& e) {
      EXPECT_EQ(std::string(e.what()).rfind(row.refusal, 0), 0u) << e.what();
    }
    EXPECT_EQ(test::readFile(path), "old book");
    // No temporary file beside it either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1);
  }
}

// The output's kind is checked before the games are read, so a name that is not a regular file
// is never replaced, and a FIFO never opened.
TEST(BookMakerTest, AnOutputThatExistsAndIsNoRegularFileIsRefusedBeforeReading) {
  TemporaryDirectory directory;
  std::filesystem::create_directory(directory.file("dir"));
  std::filesystem::create_symlink("/dev/null", directory.file("device"));
  ASSERT_EQ(::mkfifo(directory.file("fifo").c_str(), 0600), 0);
  for (const char* name : {"dir", "device", "fifo"}) {
    SCOPED_TRACE(name);
    const std::string path = directory.file(name);
    EXPECT_NE(bookOutputRefusal(path), "");
    std::istringstream input("startpos moves 7g7f\n");
    std::ostringstream messages;
    EXPECT_THROW(makeBook(input, path, messages), BookRefused);
    EXPECT_EQ(input.tellg(), 0) << "the games were read";
  }
  EXPECT_TRUE(std::filesystem::is_directory(directory.file("dir")));
  EXPECT_TRUE(std::filesystem::is_symlink(directory.file("device")));
  EXPECT_TRUE(std::filesystem::is_fifo(directory.file("fifo")));
  EXPECT_EQ(bookOutputRefusal(directory.file("new.dat")), "");
  test::writeFile(directory.file("old.dat"), "old");
  EXPECT_EQ(bookOutputRefusal(directory.file("old.dat")), "");
}

}  // namespace
}  // namespace zuk::game_playing

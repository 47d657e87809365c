#include "game/book_maker.h"

#include "game/book_player.h"
#include "game/opening_book.h"
#include "record/usi.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zuk::game_playing

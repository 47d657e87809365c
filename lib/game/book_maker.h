#ifndef ZUK_GAME_BOOK_MAKER_H
#define ZUK_GAME_BOOK_MAKER_H

#include <iosfwd>
#include <string>

namespace zuk::game_playing {

// Makes an opening book from a text of games, so that a user can build the book the engine
// follows from games of their choosing. Each game is either one USI line ("position startpos
// moves ...", or the same without "position") or one CSA record (its lines up to a line "/",
// the next USI line or the end of the text); every game starts from the standard initial
// position. A move's weight in the book is the number of games that played it in that position,
// so the engine follows the moves played most.
//
// A game that cannot be read, does not start from the standard position or holds a move the
// rules do not allow is reported with its line number on `messages` and left out; the others
// are kept. Blank lines separate nothing and are skipped.
struct BookMakingResult {
  int games = 0;
  int skipped = 0;
  int states = 0;
  int moves = 0;
};

// Reads the games and, when at least one could be read, writes the book to `outputFile`: first
// under a temporary name beside it, then renamed, so that an engine never opens half a book.
// A file that cannot be written throws std::runtime_error.
BookMakingResult makeBook(std::istream& games, const std::string& outputFile, std::ostream& messages);

}  // namespace zuk::game_playing

#endif

#ifndef ZUK_GAME_BOOK_MAKER_H
#define ZUK_GAME_BOOK_MAKER_H

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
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

// The reader's bounds. No line of a games file is longer than MAX_GAMES_LINE_BYTES: a USI game
// takes at most 6 bytes a move ("7g7f+ "), so the bound holds a game of more than 170,000 moves,
// hundreds of times the longest game played. A CSA record takes a line a move, with its time and
// comments; MAX_CSA_RECORD_BYTES holds such a game as long, with 90 bytes of comment a move. A
// text beyond either bound is no games file (a device such as /dev/zero, a binary file): the
// reading stops there, and at most the bound is held in memory.
inline constexpr std::size_t MAX_GAMES_LINE_BYTES = std::size_t{1} << 20;
inline constexpr std::size_t MAX_CSA_RECORD_BYTES = std::size_t{16} << 20;

// Why a book is not made at all, nothing written: the text of games is no games file (a line or
// a CSA record beyond its bound), or the output's name is taken by something other than a
// regular file.
class BookRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why the book cannot be written to `outputFile`, or "" when it can: a name that exists and is
// not a regular file (a directory, a FIFO, a device, a link to one) is never replaced, so that
// making a book cannot take the place of a device or a folder, or block on a FIFO. A regular
// file, a link to one, or a new name can be written: the book replaces the name itself.
std::string bookOutputRefusal(const std::string& outputFile);

// Reads the games and, when at least one could be read, writes the book to `outputFile`: first
// under a temporary name beside it, then renamed over the name (a new one or a regular file),
// so that an engine never opens half a book. Throws BookRefused, before reading, for an output
// that bookOutputRefusal refuses, then for games beyond the reader's bounds (checking the
// output again just before the rename); a file that cannot be written throws std::runtime_error.
BookMakingResult makeBook(std::istream& games, const std::string& outputFile, std::ostream& messages);

}  // namespace zuk::game_playing

#endif

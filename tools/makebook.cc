// makebook IN OUT: makes an opening book from a text file of games (one USI "position startpos
// moves ..." line or one CSA record per game). Games that cannot be used are reported on
// standard error with their line number and left out.
//
// OUT is written under a temporary name beside it and renamed, so it may be a new name or a
// regular file, which the book replaces. Anything else is refused before IN is read, status 2:
// the games file itself (under any name: a link, another relative path, a hard link), which the
// book would replace, and a name held by a directory, a FIFO or a device (or a link to one), which
// the rename would replace or the writing block on. IN may be a FIFO or a pipe; the reader's
// bounds end a text that is no games file (/dev/zero) with a reason, status 2 too.

#include "game/book_maker.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

constexpr int UsageStatus = 2;
constexpr int RefusedStatus = 2;
constexpr int FailureStatus = 1;

int refuse(const std::string& reason) {
  std::cerr << "makebook: " << reason << "\n";
  return RefusedStatus;
}

// Why the games cannot be read from `games` or the book written to `book`, or "".
std::string argumentRefusal(const std::string& games, const std::string& book) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status gamesStatus = fs::status(games, error);
  if (error) return "cannot read the games " + games + " (" + error.message() + ")";
  if (fs::is_directory(gamesStatus)) return "cannot read the games " + games + ": it is a directory";
  // The same device and inode, whatever the names and links that lead there.
  if (fs::exists(fs::status(book, error)) && fs::equivalent(games, book, error))
    return book + " is the games file " + games + ": the book would replace the games";
  return zuk::game_playing::bookOutputRefusal(book);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: makebook IN OUT\n"
              << "  IN   games, one USI \"position startpos moves ...\" line or one CSA record each\n"
              << "       (CSA records separated by a line \"/\")\n"
              << "  OUT  the book to write (the engine reads <home>/data/joseki.dat): a new name or a\n"
              << "       regular file, which the book replaces; never IN, a directory or a device\n";
    return UsageStatus;
  }
  const std::string games = argv[1];
  const std::string book = argv[2];
  if (const std::string refusal = argumentRefusal(games, book); !refusal.empty()) return refuse(refusal);
  std::ifstream input(games, std::ios::binary);
  if (!input) return refuse("cannot open the games " + games + " (" + std::strerror(errno) + ")");
  try {
    const zuk::game_playing::BookMakingResult result = zuk::game_playing::makeBook(input, book, std::cerr);
    if (result.games == 0) {
      std::cerr << "makebook: no usable game in " << games << ": nothing written\n";
      return FailureStatus;
    }
    std::cout << result.games << " games (" << result.skipped << " skipped): " << result.states << " positions, "
              << result.moves << " moves written to " << book << "\n";
  } catch (const zuk::game_playing::BookRefused& e) {
    return refuse("no book made from " + games + ": " + e.what());
  } catch (const std::exception& e) {
    std::cerr << "makebook: " << e.what() << "\n";
    return FailureStatus;
  }
  return 0;
}

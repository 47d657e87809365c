// makebook IN OUT: makes an opening book from a text file of games (one USI "position startpos
// moves ..." line or one CSA record per game). Games that cannot be used are reported on
// standard error with their line number and left out.

#include "game/book_maker.h"

#include <fstream>
#include <iostream>

namespace {

constexpr int UsageStatus = 2;
constexpr int FailureStatus = 1;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: makebook IN OUT\n"
              << "  IN   games, one USI \"position startpos moves ...\" line or one CSA record each\n"
              << "       (CSA records separated by a line \"/\")\n"
              << "  OUT  the book to write (the engine reads <home>/data/joseki.dat)\n";
    return UsageStatus;
  }
  std::ifstream input(argv[1]);
  if (!input) {
    std::cerr << "makebook: cannot open " << argv[1] << "\n";
    return FailureStatus;
  }
  try {
    const zuk::game_playing::BookMakingResult result = zuk::game_playing::makeBook(input, argv[2], std::cerr);
    if (result.games == 0) {
      std::cerr << "makebook: no usable game in " << argv[1] << ": nothing written\n";
      return FailureStatus;
    }
    std::cout << result.games << " games (" << result.skipped << " skipped): " << result.states << " positions, "
              << result.moves << " moves written to " << argv[2] << "\n";
  } catch (const std::exception& e) {
    std::cerr << "makebook: " << e.what() << "\n";
    return FailureStatus;
  }
  return 0;
}

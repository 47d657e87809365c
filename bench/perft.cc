// perft DEPTH [--divide] [--full] [POSITION]
//
// Counts the leaves of the tree of legal moves of the given depth, the plainest check and
// benchmark of move generation and make/undo together. POSITION is what follows "position" in
// USI: "startpos" or "sfen BOARD SIDE HANDS [NUMBER]", optionally with "moves ...". Without a
// POSITION one position is read from each line of standard input (blank lines and lines
// starting with "#" are skipped).
//
// For each position the leaf count alone goes to standard output, one line; with --divide the
// count below each legal root move comes first, one "move: count" line each, in USI move text.
// Nodes, time and nodes per second go to standard error.
//
// The last ply is counted by generating the moves without making them (bulk counting) unless
// --full is given, which makes and undoes every leaf move as well.
//
// Without any argument it runs its own suite (the opening, a middle game full of pieces in hand
// and the position with the most legal moves, both ways of counting) and prints one line per
// run: name, depth, counting, nodes, seconds, nodes per second, and whether the count matches
// the known one.
#include "move_generation/perft.h"
#include "bench_arguments.h"
#include "record/usi.h"
#include "state/num_effect_state.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace zuk;

namespace {

struct Options {
  int depth = 0;
  bool divide = false;
  move_generation::PerftCounting counting = move_generation::PerftCounting::BULK;
  std::string position;  // empty: read positions from standard input
};

constexpr char USAGE[] =
    "usage: perft DEPTH [--divide] [--full] [startpos | sfen BOARD SIDE HANDS [NUMBER]] [moves MOVE...]   (DEPTH "
    "0..99)\n"
    "       without a position, one position per line is read from standard input";

// The options of the command line, in any order: the first number is the depth, the words
// after it the position.
Options parseOptions(zuk::bench::Arguments& arguments) {
  Options options;
  bool haveDepth = false;
  std::vector<std::string> positionWords;
  while (!arguments.done()) {
    if (arguments.take("--divide")) {
      options.divide = true;
    } else if (arguments.take("--full")) {
      options.counting = move_generation::PerftCounting::FULL;
    } else if (arguments.nextIsFlag() && !arguments.nextIsNumber()) {
      arguments.refuseNext();
    } else if (!haveDepth) {
      options.depth = static_cast<int>(arguments.takeNumber("the depth", 0, 99));
      haveDepth = true;
    } else {
      positionWords.push_back(arguments.takeWord());
    }
  }
  if (!haveDepth) arguments.refuse("the depth is missing");
  for (const std::string& word : positionWords) options.position += (options.position.empty() ? "" : " ") + word;
  return options;
}

// The position after the text's moves. Positions in which the side that has just moved stands
// in check are refused: no legal game reaches them, and the tree would start by taking a king.
state::NumEffectState readPosition(const std::string& text) {
  state::SimpleState position;
  record::usi::parse(text, position);
  state::NumEffectState state(position);
  const Player justMoved = alt(state.turn());
  const Position king = state.kingSquareOf(justMoved);
  if (!king.isPieceStand() && state.hasEffectAt(state.turn(), king))
    throw std::invalid_argument("the side not to move is in check");
  return state;
}

// Counts one position; false when its text is refused.
bool runPosition(const std::string& text, const Options& options) {
  state::NumEffectState state;
  try {
    state = readPosition(text);
  } catch (const std::exception& e) {
    std::cerr << "perft: " << e.what() << ": " << text << "\n";
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t leaves = 0;
  if (options.divide) {
    for (const auto& division : move_generation::perftDivide(state, options.depth, options.counting)) {
      std::cout << record::usi::moveToStr(division.move) << ": " << division.leaves << "\n";
      leaves += division.leaves;
    }
  } else {
    leaves = move_generation::perft(state, options.depth, options.counting);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << leaves << std::endl;
  const double nps = seconds > 0 ? leaves / seconds : 0;
  std::fprintf(stderr, "nodes %llu time %.3f s nps %.0f\n", static_cast<unsigned long long>(leaves), seconds, nps);
  return true;
}

struct SuiteRun {
  const char* name;
  const char* position;
  int depth;
  move_generation::PerftCounting counting;
  std::uint64_t expected;  // 0: no known count
};

int runSuite() {
  using move_generation::PerftCounting;
  const char* startpos = "startpos";
  const char* matsuri = "sfen l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1";
  const char* maxMoves = "sfen R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1";
  const SuiteRun runs[] = {
      {"startpos", startpos, 5, PerftCounting::BULK, 19861490},
      {"startpos", startpos, 5, PerftCounting::FULL, 19861490},
      {"matsuri", matsuri, 4, PerftCounting::BULK, 0},
      {"matsuri", matsuri, 3, PerftCounting::FULL, 4809015},
      {"max-moves", maxMoves, 3, PerftCounting::BULK, 0},
      {"max-moves", maxMoves, 2, PerftCounting::FULL, 105677},
  };
  bool allMatch = true;
  for (const SuiteRun& run : runs) {
    state::NumEffectState state = readPosition(run.position);
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t leaves = move_generation::perft(state, run.depth, run.counting);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool matches = run.expected == 0 || leaves == run.expected;
    allMatch = allMatch && matches;
    std::printf("%-10s depth %d %-4s nodes %12llu time %7.3f s nps %11.0f %s\n", run.name, run.depth,
                run.counting == PerftCounting::BULK ? "bulk" : "full", static_cast<unsigned long long>(leaves), seconds,
                seconds > 0 ? leaves / seconds : 0.0,
                run.expected == 0 ? ""
                : matches         ? "ok"
                                  : "MISMATCH");
  }
  return allMatch ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::Arguments arguments(argc, argv, USAGE);
  if (arguments.none()) return runSuite();
  const Options options = parseOptions(arguments);
  if (!options.position.empty()) {
    // Read before anything runs: a position of the command line that cannot be is refused.
    try {
      readPosition(options.position);
    } catch (const std::exception& e) {
      arguments.refuse("cannot read position \"" + misc::shownWords(options.position) +
                       "\": " + misc::shownWords(e.what()));
    }
    return runPosition(options.position, options) ? 0 : 1;
  }
  bool allRead = true;
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::size_t last = line.find_last_not_of(" \t\r");
    allRead = runPosition(line.substr(first, last - first + 1), options) && allRead;
  }
  return allRead ? 0 : 1;
}

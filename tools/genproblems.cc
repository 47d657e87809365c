// genproblems: writes our own benchmark problems, CSA files with one recorded move each, into
// HOME/data:
//
//   problems/tidepool_problems/bad_move/001.csa .. 049.csa
//   problems/tidepool_problems/good_move/001.csa .. 029.csa
//   checkmate-problems/disproof-20k-200k/1.csa, 5.csa, 7.csa, 9.csa, 23.csa
//
//   genproblems HOME
//   genproblems --scan FIRST LAST    prints new entries for the disproof candidate list
//
// Every position comes from a seeded game of uniformly chosen legal moves, and the recorded move
// is the game's next move. The move problems take one position per game. The disproof problems
// are positions in which the side to move has checks but no mate, and which our proof-number
// search disproves in 20,000 to 200,000 nodes. Such positions are rare in random games (about two
// in ten thousand positions from move 120 on), so the scan mode finds them once, walking games
// FIRST to LAST, and the list below names them; the program searches each again and takes the
// first five that still fall in the range, so that a change of the search costs a spare rather
// than the set. No alpha-beta search is involved, so the set stays as it is while the engine's
// search changes, and two runs write the same bytes.
//
// A bad argument prints the usage and exits with 2; a file that cannot be written, or a list
// that no longer yields five disproofs, is named and the exit status is 1. Each file is written
// under a temporary name and renamed, so no file is ever left half written.
#include "checkmate/dfpn.h"
#include "move_generation/all_moves.h"
#include "move_generation/generate_checks.h"
#include "record/csa.h"
#include "record/csa_record.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace zuk;

namespace {

constexpr int BAD_ARGUMENT = 2;
constexpr int GENERATION_FAILED = 1;
constexpr const char USAGE[] = "usage: genproblems HOME | genproblems --scan FIRST LAST\n";

constexpr const char MOVE_PROBLEM_FOLDER[] = "problems/tidepool_problems/";
constexpr const char DISPROOF_FOLDER[] = "checkmate-problems/disproof-20k-200k/";
constexpr int BAD_MOVE_COUNT = 49;
constexpr int GOOD_MOVE_COUNT = 29;
constexpr unsigned BAD_MOVE_FIRST_SEED = 1001;
constexpr unsigned GOOD_MOVE_FIRST_SEED = 2001;
constexpr int DISPROOF_NUMBERS[] = {1, 5, 7, 9, 23};
constexpr std::uint32_t DISPROOF_MIN_NODES = 20000;
constexpr std::uint32_t DISPROOF_MAX_NODES = 200000;

// Games whose position after `plies` moves our proof-number search disproved within the range
// when the list was made (genproblems --scan); the first five that still do become the disproof
// problems.
struct GamePoint {
  unsigned seed;
  int plies;
};
constexpr GamePoint DISPROOF_CANDIDATES[] = {
    {50076, 120},
    {50247, 156},
    {70205, 268},
    {60000, 369},
    {50176, 394},
    // spares
    {10002, 242},
    {50195, 376},
    {20055, 225},
    {70208, 247},
    {20077, 291},
};
// The stretch of each game that the scan searches.
constexpr int SCAN_FIRST_PLY = 120;
constexpr int SCAN_LAST_PLY = 400;

struct GamePosition {
  state::NumEffectState position;
  Move next;
};

// Plays game `seed`, uniformly chosen legal moves from the initial position, calling
// visit(position, next move, moves played) before each move, until the last ply has been visited
// or the side to move has no legal move.
template <class Visit>
void playSeededGame(unsigned seed, int lastPly, Visit&& visit) {
  std::mt19937 rng(seed);
  state::NumEffectState state;
  for (int ply = 0; ply <= lastPly; ++ply) {
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(state, legal);
    if (legal.empty()) return;
    const Move move = legal[rng() % legal.size()];
    visit(static_cast<const state::NumEffectState&>(state), move, ply);
    state.makeMove(move);
  }
}

// The position after `plies` moves of game `seed` and the game's next move; none when the game
// ends before that.
std::optional<GamePosition> seededGamePosition(unsigned seed, int plies) {
  std::optional<GamePosition> found;
  playSeededGame(seed, plies, [&](const state::NumEffectState& state, Move next, int ply) {
    if (ply == plies) found = GamePosition{state, next};
  });
  return found;
}

struct Problem {
  std::string path;  // under HOME/data
  std::string description;
  GamePosition game;
};

std::string threeDigits(int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", number);
  return text;
}

std::string gameText(unsigned seed, int plies) {
  return "the position after " + std::to_string(plies) + " moves of seeded random game " + std::to_string(seed) +
         ", with the game's next move";
}

// The move problems of one folder: problem k comes from game firstSeed + k - 1 after 30 to 90
// moves, or from the next seed when that game ends sooner.
void addMoveProblems(const std::string& kind, int count, unsigned firstSeed, std::vector<Problem>& problems) {
  unsigned seed = firstSeed;
  for (int number = 1; number <= count; ++number, ++seed) {
    const int plies = 30 + (number * 37) % 61;
    std::optional<GamePosition> game;
    while (!(game = seededGamePosition(seed, plies))) ++seed;
    problems.push_back({std::string(MOVE_PROBLEM_FOLDER) + kind + "/" + threeDigits(number) + ".csa",
                        kind + " " + threeDigits(number) + ": " + gameText(seed, plies), *game});
  }
}

// Nodes our proof-number search takes to show that the side to move has no mate, or none when it
// finds a mate, runs into a loop or does not finish within the largest budget of the range.
std::optional<std::uint32_t> disproofNodes(checkmate::Dfpn& dfpn, const state::NumEffectState& state) {
  checkmate::DfpnTable table(state.turn());
  dfpn.setTable(&table);
  Move best;
  const checkmate::ProofDisproof answer =
      dfpn.hasCheckmateMove(state, hash::HashKey::fromState(state), checkmate::PathEncoding(state.turn()),
                            DISPROOF_MAX_NODES, best, MOVE_INVALID);
  dfpn.setTable(nullptr);
  if (!answer.isDisproven() || answer.isLoop()) return std::nullopt;
  return dfpn.nodeCount();
}

// The position as the CSA reader sets it up. The reader numbers the pieces in the order it meets
// them, and the order of the pieces is the order in which the searches try moves, so the search
// effort of a problem is measured on this copy rather than on the game's own.
state::NumEffectState asReadFromCsa(const state::SimpleState& position) {
  std::ostringstream text;
  text << position;
  return record::csa::CsaString(text.str().c_str()).initialState();
}

// The nodes of the disproof when the position makes a disproof problem: the side to move is not
// in check, has checks, and the disproof takes a number of nodes within the range.
std::optional<std::uint32_t> disproofProblemNodes(checkmate::Dfpn& dfpn, const state::NumEffectState& position) {
  const Player attacker = position.turn();
  if (position.hasEffectAt(alt(attacker), position.kingSquareOf(attacker))) return std::nullopt;
  move_generation::MoveVector checks;
  move_generation::generateChecks(attacker, position, position.kingSquareOf(alt(attacker)), checks);
  if (checks.empty()) return std::nullopt;
  const std::optional<std::uint32_t> nodes = disproofNodes(dfpn, asReadFromCsa(position));
  if (!nodes || *nodes < DISPROOF_MIN_NODES) return std::nullopt;
  return nodes;
}

void addDisproofProblems(std::vector<Problem>& problems) {
  checkmate::Dfpn dfpn;
  std::size_t taken = 0;
  for (const GamePoint& point : DISPROOF_CANDIDATES) {
    if (taken == std::size(DISPROOF_NUMBERS)) return;
    const std::optional<GamePosition> game = seededGamePosition(point.seed, point.plies);
    if (!game) continue;
    const std::optional<std::uint32_t> nodes = disproofProblemNodes(dfpn, game->position);
    if (!nodes) continue;
    const std::string number = std::to_string(DISPROOF_NUMBERS[taken++]);
    problems.push_back({std::string(DISPROOF_FOLDER) + number + ".csa",
                        "disproof " + number + ": " + gameText(point.seed, point.plies) +
                            "; the side to move has checks but no mate (" + std::to_string(*nodes) +
                            " nodes of our proof-number search)",
                        *game});
  }
  if (taken < std::size(DISPROOF_NUMBERS))
    throw std::runtime_error("only " + std::to_string(taken) + " of the candidate positions still need " +
                             std::to_string(DISPROOF_MIN_NODES) + " to " + std::to_string(DISPROOF_MAX_NODES) +
                             " nodes to disprove; genproblems --scan finds new entries for the list");
}

// Prints an entry of the candidate list, with its node count, for every position from
// SCAN_FIRST_PLY to SCAN_LAST_PLY of games first to last that makes a disproof problem.
void scanForDisproofProblems(unsigned first, unsigned last) {
  checkmate::Dfpn dfpn;
  for (unsigned seed = first; seed >= first && seed <= last; ++seed)
    playSeededGame(seed, SCAN_LAST_PLY, [&](const state::NumEffectState& position, Move, int ply) {
      if (ply < SCAN_FIRST_PLY) return;
      if (const std::optional<std::uint32_t> nodes = disproofProblemNodes(dfpn, position))
        std::cout << "{" << seed << ", " << ply << "},  // " << *nodes << " nodes" << std::endl;
    });
}

std::string csaText(const Problem& problem) {
  std::ostringstream text;
  text << "' dravik's own benchmark problem, made by tools/genproblems\n"
       << "' " << problem.description << "\n"
       << "V2.2\n"
       << static_cast<const state::SimpleState&>(problem.game.position) << record::csa::moveToStr(problem.game.next)
       << "\n";
  return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) throw std::runtime_error("cannot create the directory " + path.parent_path().string());
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
  }
  std::filesystem::rename(temporary, path, error);
  if (error) throw std::runtime_error("cannot write " + path.string());
}

int refuse(const std::string& reason) {
  std::cerr << "genproblems: " << reason << "\n" << USAGE;
  return BAD_ARGUMENT;
}

std::optional<unsigned> parseSeed(std::string_view text) {
  unsigned seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seed;
}

int generate(const std::string& home) {
  try {
    std::vector<Problem> problems;
    addMoveProblems("bad_move", BAD_MOVE_COUNT, BAD_MOVE_FIRST_SEED, problems);
    addMoveProblems("good_move", GOOD_MOVE_COUNT, GOOD_MOVE_FIRST_SEED, problems);
    addDisproofProblems(problems);
    for (const Problem& problem : problems)
      writeFile(std::filesystem::path(home) / "data" / problem.path, csaText(problem));
  } catch (const std::exception& error) {
    std::cerr << "genproblems: " << error.what() << "\n";
    return GENERATION_FAILED;
  }
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments.front() == "--scan") {
    if (arguments.size() != 3) return refuse("--scan needs the first and the last seed");
    const std::optional<unsigned> first = parseSeed(arguments[1]), last = parseSeed(arguments[2]);
    if (!first || !last) return refuse("the seeds must be non-negative integers");
    scanForDisproofProblems(*first, *last);
    return EXIT_SUCCESS;
  }
  if (arguments.empty()) return refuse("no home directory given");
  if (arguments.size() > 1) return refuse("more than one argument given");
  if (arguments.front().starts_with("-")) return refuse("unknown option '" + std::string(arguments.front()) + "'");
  return generate(std::string(arguments.front()));
}

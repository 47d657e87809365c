/*
 * Runs the engine's timed benchmark searches. benchmark parses either the built-in CSA board or a
 * problem file, asks the player for time limits from a clock with only byoyomi, and times search()
 * with the cycle counter. It then reports cycles against node counts, with and without checkmate
 * nodes. benchmarkMore repeats this over the problem list, which makeProblemList builds once on
 * first use.
 */
#include "benchmark.h"

#include "playing_data.h"

#include "core/performance_counter.h"
#include "core/platform.h"
#include "game/game_state.h"
#include "game_playing/search_player.h"
#include "record/csa.h"
#include "record/csa_record.h"
#include "search/count_recorder.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>

namespace front_end {

const char BENCHMARK_POSITION[] =
    "P1-KY-KE *  *  *  *  * -KE-OU\n"
    "P2 *  *  * +UM-KY-GI * -GI-KY\n"
    "P3 *  *  *  *  * -FU *  *  * \n"
    "P4 *  * -FU-FU-FU *  *  * -FU\n"
    "P5-FU+KE * +FU *  *  *  *  * \n"
    "P6 *  *  *  *  * +FU+FU * +FU\n"
    "P7+FU+FU *  * +KI * +KE+FU * \n"
    "P8 *  *  *  * +FU * +GI+OU * \n"
    "P9-RY-HI *  *  * +KI *  * +KY\n"
    "P+00KA00KI00KI00FU00FU\n"
    "P-00GI00FU00FU\n"
    "+\n";

namespace {

// The folders are relative paths, resolved from the process's working directory.
constexpr char BAD_MOVE_FOLDER[] = "../data/problems/tidepool_problems/bad_move/";
constexpr char GOOD_MOVE_FOLDER[] = "../data/problems/tidepool_problems/good_move/";
constexpr char DISPROOF_FOLDER[] = "../data/checkmate-problems/disproof-20k-200k/";
// These bad-move problems run first and then again in the full sweep that follows.
constexpr int CHOSEN_BAD_MOVES[] = {2, 4, 6, 1, 9, 16, 39, 26, 11, 44, 3};
constexpr int CHOSEN_DISPROOFS[] = {5, 9, 23, 1, 7};
constexpr int BAD_MOVE_COUNT = 49;
constexpr int GOOD_MOVE_COUNT = 29;

// Zero-pads to three digits: 9 becomes "009.csa". Sixteen bytes fit even the longest int,
// "-2147483648.csa" plus its terminating NUL.
std::string numbered(const char* folder, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d.csa", number);
  return folder + std::string(name);
}

std::vector<std::string> makeProblemList() {
  std::vector<std::string> files;
  for (int number : CHOSEN_BAD_MOVES) files.push_back(numbered(BAD_MOVE_FOLDER, number));
  // Disproof file names are not padded: 5 becomes "5.csa".
  for (int number : CHOSEN_DISPROOFS) files.push_back(DISPROOF_FOLDER + std::to_string(number) + ".csa");
  for (int number = 1; number <= BAD_MOVE_COUNT; ++number) files.push_back(numbered(BAD_MOVE_FOLDER, number));
  for (int number = 1; number <= GOOD_MOVE_COUNT; ++number) files.push_back(numbered(GOOD_MOVE_FOLDER, number));
  return files;
}

}  // namespace

const std::vector<std::string>& benchmarkProblemFiles() {
  // A function-local static: the list is built once on the first call, and C++11 makes that
  // initialisation thread-safe.
  static const std::vector<std::string> files = makeProblemList();
  return files;
}

void loadBenchmarkData() { loadPlayingData(); }

void configureBenchmarkPlayer(zuk::game_playing::SearchPlayer& player) {
  player.setDepthLimit(2000, 400, 200);
  // Casting -1 to uint32_t gives its largest value, 4294967295, so the node count never caps the
  // search in practice.
  player.setNodeLimit(static_cast<std::uint32_t>(-1));
  player.setTableLimit(static_cast<std::uint32_t>(-1), 200);
}

void benchmark(zuk::game_playing::SearchPlayer& player, const std::string& fileName, int seconds) {
  using namespace zuk;
  player.setVerbose(2);
  player.setNextIterationCoefficient(1.0);
  // The built-in board is parsed first, so an empty name still has a position; a given file
  // replaces it.
  state::NumEffectState position = record::csa::CsaString(BENCHMARK_POSITION).initialState();
  std::vector<Move> recorded;
  if (!fileName.empty()) {
    const record::csa::CsaFile file(fileName);
    // The search starts from the file's initial state; the recorded moves are only listed at the
    // end.
    position = file.initialState();
    recorded = file.record().moves();
  }
  // The cast selects SimpleState's stream output to print the board.
  std::cerr << "benchmark start " << fileName << "\n" << static_cast<const state::SimpleState&>(position) << "\n";

  // The recorded moves are the problem's answer, not a way to it: the search starts from the
  // initial position. Only the search and the release of its answer are timed. The search runs
  // whatever the byoyomi, however short: a move request would answer a short one unsearched.
  const game_playing::GameState game(position);
  const game_playing::TimeLimits limits =
      player.assignTime(game, game_playing::MoveClock{0, 0, seconds * std::int64_t{1000}});
  const std::uint64_t start = misc::readCycleCounter();
  { const game_playing::MoveWithComment answer = player.search(game, limits); }
  const std::uint64_t clocks = misc::readCycleCounter() - start;

  const search::CountRecorder& counts = player.countRecorder();
  // The first report counts main and quiescence nodes, and the second adds the checkmate-search
  // nodes.
  const std::uint64_t searched = counts.nodeCount + counts.quiescenceNodeCount;
  misc::PerformanceCounter::report(clocks, "search ", static_cast<std::int64_t>(searched));
  misc::PerformanceCounter::report(clocks, "search+checkmate ",
                                   static_cast<std::int64_t>(searched + counts.checkmateNodeCount));
  // The built-in position has no recorded moves, so nothing more is written for it.
  if (recorded.empty()) return;
  std::string line = "  recorded";
  for (Move move : recorded) line += " " + record::csa::moveToStr(move);
  std::cerr << line << "\n";
}

void benchmarkMore(zuk::game_playing::SearchPlayer& player, int count, int seconds) {
  const std::vector<std::string>& files = benchmarkProblemFiles();
  // A count of 0 or less runs nothing; a count larger than the list, such as 200, is capped at the
  // list's size of 94.
  const std::size_t runs = count <= 0 ? 0 : std::min(files.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < runs; ++i) benchmark(player, files[i], seconds);
}

}  // namespace front_end

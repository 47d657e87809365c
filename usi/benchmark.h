#ifndef ZUK_USI_BENCHMARK_H
#define ZUK_USI_BENCHMARK_H

// The benchmark modes of the engine program: one best-move search timed in processor cycles, on
// a position held here or on a CSA problem file, and a series of them over a fixed list of
// problem files. They measure the search as the engine plays it (the search player with its
// table set-up, time control and checkmate searches), so a search stops on its clock: the node
// counts depend on the machine. Everything they write goes to standard error, so that their
// figures never mix with a protocol conversation.

#include <string>
#include <vector>

namespace zuk::game_playing {
class SearchPlayer;
}

namespace front_end {

// The position of the single benchmark: CSA board text, twelve lines, BLACK to move.
extern const char BENCHMARK_POSITION[];

// The problem files of the series, relative to the working directory, in the order they run:
// sixteen chosen problems, then all 49 bad-move and all 29 good-move problems (94 entries;
// eleven files of the first part come again in the second).
const std::vector<std::string>& benchmarkProblemFiles();

// Loads the learned evaluation, the progress weights and the move-rating model from the
// library's home and checks them as "isready" does (loadPlayingData): data the search cannot play
// on (missing, damaged, a pawn worth nothing) throw with isready's reason, before any search.
void loadBenchmarkData();

// The benchmark player's settings: iterative deepening from limit 400 by 200 up to 2000, no node
// limit, a table without a fixed capacity that stores results from limit 200 on.
void configureBenchmarkPlayer(zuk::game_playing::SearchPlayer& player);

// One search with `seconds` of byoyomi on the file's initial position (the built-in position
// when the name is empty): "benchmark start " and the name, the board, the cycles the search
// took against its nodes with and without the checkmate searches, and the file's recorded moves.
// The answer is not used. A file that cannot be read or parsed throws CsaIOError; the search
// player's exceptions pass.
void benchmark(zuk::game_playing::SearchPlayer& player, const std::string& fileName, int seconds);

// benchmark() on each of the first `count` problem files with the same player (none for a count
// of 0 or less, all 94 at most). The first failure ends the series after the reports before it.
void benchmarkMore(zuk::game_playing::SearchPlayer& player, int count, int seconds);

}  // namespace front_end

#endif

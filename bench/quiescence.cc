// The quiescence search on both evaluations, on a fixed corpus: every fourth position of twelve
// seeded random games (after a capture or a check there is something to settle), searched from
// the position with the side to move at depth limits 4 (the alpha-beta hand-off) and 8 on the
// full window, each with a fresh table. Reports per evaluation the nodes (node entries and
// take-back values), the time and the nodes per second, the total of the values as a
// fingerprint of behaviour, the allocations per node once the corpus has been searched a first
// time (the counted pass repeats it), and the stack high-water mark of the searches (the
// search runs on a thread whose stack is painted first). The learned evaluation runs on the
// material data the build generates, the classic one on a pair file of zeros; both are written
// to a temporary directory first.
//
//   quiescence            the figures above
//   quiescence --soak N   N seeded random positions per evaluation, each searched with tables of
//                         0, 3, 40 and 5000 records at depth limits 2, 4 and 8 on the full and a
//                         null window: the position and path come back after every normal
//                         return, a table too small says TableFull at most once, and the root
//                         rebuilt after it searches normally. Exits 1 on the first failure.

#include "core/table_full.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "search/quiescence_eval.h"
#include "search/quiescence_search.h"
#include "search/quiescence_values.h"
#include "search/search_state2.h"
#include "search/simple_hash_table.h"
#include "seeded_random_games.h"
#include "support/temporary_directory.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// Every allocation of the program passes here, so that the search's own can be counted.
std::atomic<long long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using zuk::Move;
using zuk::Player;
using zuk::state::NumEffectState;

struct Sample {
  NumEffectState state;
  Move last;
};

std::vector<Sample> corpus() {
  std::vector<Sample> samples;
  zuk::bench::playSeededRandomGames(12, 120, [&](const NumEffectState& state, Move move, int ply) {
    if (ply % 4 == 0) samples.push_back(Sample{state, move});
  });
  return samples;
}

// Runs work on a thread with a stack of its own, painted beforehand; returns the bytes of that
// stack the work touched.
constexpr std::size_t STACK_BYTES = 16 << 20;
constexpr unsigned char PAINT = 0xA5;

std::size_t stackHighWater(const std::function<void()>& work) {
  std::vector<unsigned char> stack(STACK_BYTES, PAINT);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack.data(), stack.size());
  pthread_t thread;
  auto call = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  if (pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&work)) != 0) {
    std::fprintf(stderr, "quiescence: could not start the search thread\n");
    std::exit(1);
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // The stack grows downwards: the lowest byte no longer painted marks the deepest frame.
  std::size_t untouched = 0;
  while (untouched < stack.size() && stack[untouched] == PAINT) ++untouched;
  return stack.size() - untouched;
}

struct Totals {
  long long nodes = 0;
  long long fingerprint = 0;
  long long allocations = 0;
};

template <class Eval>
Totals searchCorpus(const std::vector<Sample>& samples) {
  Totals totals;
  for (const Sample& sample : samples) {
    for (int depth : {4, 8}) {
      zuk::search::SearchState2Core state(sample.state, nullptr);
      zuk::search::SimpleHashTable table(100000);
      zuk::search::QuiescenceSearch<Eval> searcher(state, table);
      Eval eval(state.state);
      const Player p = state.state.turn();
      const long long before = allocations.load(std::memory_order_relaxed);
      totals.fingerprint += searcher.search(p, eval, sample.last, depth);
      totals.allocations += allocations.load(std::memory_order_relaxed) - before;
      totals.nodes += searcher.nodeCount();
    }
  }
  return totals;
}

template <class Eval>
void run(const char* name, const std::vector<Sample>& samples) {
  searchCorpus<Eval>(samples);  // warm-up
  Totals totals;
  double seconds = 0;
  const std::size_t stack = stackHighWater([&] {
    const auto start = std::chrono::steady_clock::now();
    totals = searchCorpus<Eval>(samples);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  std::printf("%-8s %4zu positions x 2 depths: %10lld nodes %8.3f s %10.0f nodes/s  values %lld\n", name,
              samples.size(), totals.nodes, seconds, totals.nodes / seconds, totals.fingerprint);
  std::printf("%-8s allocations per node %.4f (%lld in all), stack high-water %zu bytes\n", name,
              static_cast<double>(totals.allocations) / totals.nodes, totals.allocations, stack);
}

// The position and the path a search found, to compare after it returned.
bool sameRoot(const zuk::search::SearchState2Core& state, const NumEffectState& root) {
  return state.state == root && state.path.empty();
}

template <class Eval>
bool soak(const char* name, int positions) {
  using namespace zuk;
  std::mt19937 rng(70);
  long long searches = 0, thrown = 0;
  int done = 0;
  while (done < positions) {
    // A position of a random game of 20 to 110 plies.
    NumEffectState state;
    const int plies = 20 + static_cast<int>(rng() % 90);
    for (int ply = 0; ply < plies; ++ply) {
      move_generation::MoveVector legal;
      move_generation::generateAllLegalMoves(state, legal);
      if (legal.empty()) break;
      state.makeMove(legal[rng() % legal.size()]);
    }
    const Player p = state.turn();
    if (state.hasEffectAt(p, state.kingSquareOf(alt(p)))) continue;
    ++done;
    for (std::uint32_t capacity : {0u, 3u, 40u, 5000u}) {
      search::SimpleHashTable table(capacity);
      table.setMinimumRecordLimit(-16);  // records at every node, so that the small tables fill
      search::SearchState2Core searchState(state, nullptr);
      int fulls = 0;
      for (int depth : {2, 4, 8}) {
        for (bool null : {false, true}) {
          search::QuiescenceSearch<Eval> searcher(searchState, table);
          Eval eval(state);
          const int v = search::QuiescenceEval<Eval>::value(eval);
          const int full =
              p == BLACK ? -search::quiescence_values::WINDOW_BOUND : search::quiescence_values::WINDOW_BOUND;
          try {
            const int value =
                searcher.search(p, null ? v : full, null ? v : -full, eval, Move::makePass(alt(p)), depth);
            if (value < -250000000 || value > 250000000 || !sameRoot(searchState, state)) {
              std::fprintf(stderr, "%s soak: position %d capacity %u depth %d: value %d, root %s\n", name, done,
                           capacity, depth, value, sameRoot(searchState, state) ? "kept" : "changed");
              return false;
            }
            ++searches;
          } catch (const container::TableFull&) {
            ++thrown;
            searchState.restoreRootState();
            if (++fulls > 1 || !sameRoot(searchState, state)) {
              std::fprintf(stderr, "%s soak: position %d capacity %u: TableFull twice or a wrong rebuild\n", name, done,
                           capacity);
              return false;
            }
          }
        }
      }
    }
  }
  std::printf("%-8s soak: %d positions, %lld searches, %lld TableFull, no fault\n", name, positions, searches, thrown);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int soakPositions = 0;
  if (argc == 3 && std::strcmp(argv[1], "--soak") == 0) {
    soakPositions = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: quiescence [--soak POSITIONS]\n");
    return 2;
  }
  zuk::test::TemporaryDirectory home;
  zuk::eval::ml::generateLearnedData(home.path(), zuk::eval::ml::GeneratedDataOptions{});
  if (!zuk::eval::ProgressEval::setUp(home.file("data/sibling-attack.pair")) ||
      !zuk::eval::ml::OpenMidEndingEval::load(home.file("data/test-eval.txt")) ||
      !zuk::eval::ml::NewProgress::load(home.file("data/test-progress.txt"))) {
    std::fprintf(stderr, "quiescence: could not set up the evaluations\n");
    return 1;
  }
  if (soakPositions > 0) {
    const bool ok = soak<zuk::eval::ProgressEval>("classic", soakPositions) &&
                    soak<zuk::eval::ml::OpenMidEndingEval>("learned", soakPositions);
    return ok ? 0 : 1;
  }
  const std::vector<Sample> samples = corpus();
  run<zuk::eval::ProgressEval>("classic", samples);
  run<zuk::eval::ml::OpenMidEndingEval>("learned", samples);
  return 0;
}

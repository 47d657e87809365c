// The quiescence search on both evaluations, on a fixed corpus: every fourth position of twelve
// seeded random games (after a capture or a check there is something to settle), searched from
// the position with the side to move at depth limits 4 (the alpha-beta hand-off) and 8 on the
// full window, each position with a fresh table and a checkmate searcher of its own (the tree
// hands its one down), so that the searches run every mate test they would run in the engine.
// Reports per evaluation:
//   - the nodes (node entries and take-back values), the time and the nodes per second, and the
//     total of the values as a fingerprint of behaviour;
//   - per node, the copies of the evaluation (and the bytes of one) and the computations of its
//     value; and the deepest quiescence ply at which a node brought its evaluation up to date.
//     These come from a second instantiation of the search on an evaluation that counts, which
//     must search exactly as the plain one (same nodes, same values) or the program fails;
//   - the allocations per node once the corpus has been searched a first time (the counting
//     pass; the timed pass repeats it), the checkmate searcher's own tables included;
//   - the stack high-water mark of the timed pass (the search runs on a thread whose stack is
//     painted first), against the stack the engine gives its search threads;
//   - the mate tests' share of the time: the timed pass is sampled on the profiling timer, and
//     a sample counts when a function of the checkmate searchers (found in the program's own
//     symbol table) is on the stack. Mate-test code inlined into the search is not seen.
// And, once, how many allocations one record and take-back of a new key on the repetition
// counter costs: the examiners make one around every searched move.
// The learned evaluation runs on the material data the build generates, the classic one on a
// pair file of zeros; both are written to a temporary directory first.
//
//   quiescence            the figures above
//   quiescence --soak N   N seeded random positions per evaluation, each searched with tables of
//                         0, 3, 40 and 5000 records at depth limits 2, 4 and 8 on the full and a
//                         null window: the position and path come back after every normal
//                         return, a table too small says TableFull at most once, and the root
//                         rebuilt after it searches normally. Exits 1 on the first failure.

#include "bench_arguments.h"
#include "checkmate/dual_dfpn.h"
#include "core/table_full.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "game/repetition_counter.h"
#include "game_playing/search_thread_stack.h"
#include "search/quiescence_eval.h"
#include "search/quiescence_search.h"
#include "search/quiescence_search_impl.h"
#include "search/quiescence_values.h"
#include "search/search_state2.h"
#include "search/simple_hash_table.h"
#include "search/threatened_pieces.h"
#include "seeded_random_games.h"
#include "support/temporary_directory.h"

#include <cxxabi.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <utility>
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

namespace zuk::bench_quiescence {

// What the counting evaluation saw: copies made, values computed (asked for while not cached),
// and the deepest quiescence ply of an update, read from the search state of the search running.
struct EvalTally {
  long long copies = 0;
  long long values = 0;
  int deepest = 0;
  const search::SearchState2Core* state = nullptr;
  int rootDepth = 0;
};
inline EvalTally tally;

// An evaluation that counts its copies; the search's operations on it count the rest.
template <class Base>
struct CountingEval : Base {
  CountingEval() = default;
  explicit CountingEval(const state::NumEffectState& s) : Base(s) {}
  CountingEval(const CountingEval& other) : Base(other) { ++tally.copies; }
  CountingEval& operator=(const CountingEval& other) {
    Base::operator=(other);
    ++tally.copies;
    return *this;
  }
};

inline bool valueCached(const eval::ProgressEval& e) { return e.cachedValue != eval::ProgressEval::NOT_COMPUTED; }
inline bool valueCached(const eval::ml::OpenMidEndingEval& e) {
  return e.cached_value != eval::ml::OpenMidEndingEval::INVALID_CACHE;
}

}  // namespace zuk::bench_quiescence

namespace zuk::search {

template <class Base>
struct QuiescenceEval<bench_quiescence::CountingEval<Base>> : QuiescenceEval<Base> {
  using Eval = bench_quiescence::CountingEval<Base>;
  static int value(Eval& e) {
    if (!bench_quiescence::valueCached(e)) ++bench_quiescence::tally.values;
    return QuiescenceEval<Base>::value(e);
  }
  static void update(Eval& e, const state::NumEffectState& s, Move m) {
    auto& t = bench_quiescence::tally;
    t.deepest = std::max(t.deepest, t.state->pathKey.depth() - t.rootDepth);
    QuiescenceEval<Base>::update(e, s, m);
  }
};

template <class Base>
struct ThreatValueSource<bench_quiescence::CountingEval<Base>> : ThreatValueSource<Base> {};

ZUK_INSTANTIATE_QUIESCENCE_SEARCH(bench_quiescence::CountingEval<eval::ProgressEval>);
ZUK_INSTANTIATE_QUIESCENCE_SEARCH(bench_quiescence::CountingEval<eval::ml::OpenMidEndingEval>);

}  // namespace zuk::search

namespace {

using zuk::Move;
using zuk::Player;
using zuk::bench_quiescence::CountingEval;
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

// The profiling samples: the code ranges of the checkmate searchers, sorted, and the counts the
// signal handler keeps. The handler reads the ranges only; they are filled before the timer
// starts.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> mateRanges;
std::atomic<long long> profileSamples{0};
std::atomic<long long> mateSamples{0};

bool inMateTest(std::uintptr_t address) {
  auto it = std::upper_bound(mateRanges.begin(), mateRanges.end(), address,
                             [](std::uintptr_t a, const auto& range) { return a < range.first; });
  return it != mateRanges.begin() && address < std::prev(it)->second;
}

void onProfilingTick(int) {
  constexpr int FRAMES = 256;
  void* frames[FRAMES];
  const int n = backtrace(frames, FRAMES);
  bool mate = false;
  // Frame 0 is the handler; the others hold return addresses, one byte past their call.
  for (int i = 1; i < n && !mate; ++i) mate = inMateTest(reinterpret_cast<std::uintptr_t>(frames[i]) - 1);
  profileSamples.fetch_add(1, std::memory_order_relaxed);
  if (mate) mateSamples.fetch_add(1, std::memory_order_relaxed);
}

// Where the program was loaded: the first object dl_iterate_phdr reports is the program itself.
std::uintptr_t loadBias() {
  std::uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        *static_cast<std::uintptr_t*>(out) = info->dlpi_addr;
        return 1;
      },
      &bias);
  return bias;
}

// The functions of the checkmate searchers in the program's own symbol table: those whose
// name (before its arguments) lies in zuk::checkmate and not in the quiescence search, the path
// code left out. False when the program has no symbol table.
bool loadMateRanges() {
  std::ifstream file("/proc/self/exe", std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (image.size() < sizeof(Elf64_Ehdr)) return false;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) return false;
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  const std::uintptr_t bias = loadBias();
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_SYMTAB) continue;
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    const char* names = image.data() + sections[sections[i].sh_link].sh_offset;
    const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (std::size_t k = 0; k < count; ++k) {
      const Elf64_Sym& symbol = symbols[k];
      if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_size == 0) continue;
      int status = 0;
      char* demangled = abi::__cxa_demangle(names + symbol.st_name, nullptr, nullptr, &status);
      if (status != 0 || demangled == nullptr) continue;
      std::string name(demangled);
      std::free(demangled);
      name = name.substr(0, name.find('('));
      // The path code lives with the checkmate searchers but is every node's bookkeeping.
      if (name.find("zuk::checkmate::") == std::string::npos || name.find("zuk::search::") != std::string::npos ||
          name.find("PathEncoding") != std::string::npos)
        continue;
      mateRanges.emplace_back(bias + symbol.st_value, bias + symbol.st_value + symbol.st_size);
    }
  }
  std::sort(mateRanges.begin(), mateRanges.end());
  return !mateRanges.empty();
}

// Runs work on a thread with a stack of its own, painted beforehand, sampled on the profiling
// timer (the handler runs on a stack of its own, so that the samples leave no trace in the
// painted one); returns the bytes of the stack the work touched.
constexpr std::size_t STACK_BYTES = 16 << 20;
constexpr unsigned char PAINT = 0xA5;

struct ProfiledWork {
  const std::function<void()>* work;
  bool profile;
};

std::size_t stackHighWater(const std::function<void()>& work, bool profile) {
  std::vector<unsigned char> stack(STACK_BYTES, PAINT);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack.data(), stack.size());
  // Only the search thread takes the timer's signal.
  sigset_t prof, old;
  sigemptyset(&prof);
  sigaddset(&prof, SIGPROF);
  pthread_sigmask(SIG_BLOCK, &prof, &old);
  ProfiledWork arg{&work, profile};
  auto call = [](void* p) -> void* {
    const ProfiledWork& w = *static_cast<const ProfiledWork*>(p);
    std::vector<char> signalStack(1 << 16);
    stack_t alternate{};
    alternate.ss_sp = signalStack.data();
    alternate.ss_size = signalStack.size();
    sigaltstack(&alternate, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGPROF);
    if (w.profile) pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    itimerval tick{{0, 1000}, {0, 1000}};
    if (w.profile) setitimer(ITIMER_PROF, &tick, nullptr);
    (*w.work)();
    itimerval off{};
    setitimer(ITIMER_PROF, &off, nullptr);
    pthread_sigmask(SIG_BLOCK, &unblock, nullptr);
    stack_t none{};
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
    return nullptr;
  };
  pthread_t thread;
  if (pthread_create(&thread, &attr, call, &arg) != 0) {
    std::fprintf(stderr, "quiescence: could not start the search thread\n");
    std::exit(1);
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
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
    zuk::checkmate::DualDfpn checkmate;
    for (int depth : {4, 8}) {
      zuk::search::SearchState2Core state(sample.state, &checkmate);
      zuk::search::SimpleHashTable table(100000);
      zuk::search::QuiescenceSearch<Eval> searcher(state, table);
      Eval eval(state.state);
      zuk::bench_quiescence::tally.state = &state;
      zuk::bench_quiescence::tally.rootDepth = searcher.rootDepth();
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
bool run(const char* name, const std::vector<Sample>& samples, bool profile) {
  // The counting pass first: it warms the pools the timed pass then reuses.
  auto& tally = zuk::bench_quiescence::tally;
  tally = {};
  const Totals counted = searchCorpus<CountingEval<Eval>>(samples);
  Totals totals;
  double seconds = 0;
  profileSamples = 0;
  mateSamples = 0;
  const std::size_t stack = stackHighWater(
      [&] {
        const auto start = std::chrono::steady_clock::now();
        totals = searchCorpus<Eval>(samples);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      },
      profile);
  if (counted.nodes != totals.nodes || counted.fingerprint != totals.fingerprint) {
    std::fprintf(stderr, "%s: the counting search went another way (%lld nodes, values %lld)\n", name, counted.nodes,
                 counted.fingerprint);
    return false;
  }
  const double nodes = static_cast<double>(totals.nodes);
  std::printf("%-8s %4zu positions x 2 depths: %10lld nodes %8.3f s %10.0f nodes/s  values %lld\n", name,
              samples.size(), totals.nodes, seconds, nodes / seconds, totals.fingerprint);
  std::printf("%-8s per node: %.3f evaluation copies (%zu bytes each), %.3f value computations; deepest ply %d\n", name,
              tally.copies / nodes, sizeof(Eval), tally.values / nodes, tally.deepest);
  std::printf(
      "%-8s allocations per node %.4f (%lld in all), stack high-water %zu bytes (%.0f times below the %zu MiB "
      "of a search thread)\n",
      name, totals.allocations / nodes, totals.allocations, stack,
      static_cast<double>(zuk::game_playing::SEARCH_THREAD_STACK_BYTES) / static_cast<double>(stack),
      zuk::game_playing::SEARCH_THREAD_STACK_BYTES >> 20);
  if (profile) {
    const long long all = profileSamples.load();
    std::printf("%-8s mate tests %.1f %% of the time (%lld of %lld profiling samples)\n", name,
                all ? 100.0 * mateSamples.load() / all : 0.0, mateSamples.load(), all);
  } else {
    std::printf("%-8s mate tests: no symbol table to sample against\n", name);
  }
  return true;
}

// Allocations of one record and take-back of a key the repetition counter has not seen, as the
// examiners make them around every searched move; anything above zero here shows up in every node.
double repetitionAllocations(const std::vector<Sample>& samples) {
  zuk::game_playing::RepetitionCounter counter;
  counter.push(samples.front().state);
  const long long before = allocations.load(std::memory_order_relaxed);
  for (const Sample& sample : samples) {
    counter.push(zuk::hash::HashKey::fromState(sample.state), sample.state);
    counter.pop();
  }
  return static_cast<double>(allocations.load(std::memory_order_relaxed) - before) / samples.size();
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
  zuk::bench::Arguments arguments(argc, argv, "usage: quiescence [--soak POSITIONS]   (POSITIONS 1..1000000)");
  int soakPositions = 0;
  if (arguments.take("--soak")) soakPositions = static_cast<int>(arguments.takeNumber("--soak POSITIONS", 1, 1000000));
  arguments.finish();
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
  const bool profile = loadMateRanges();
  if (profile) {
    // The first unwind loads what it needs; a signal handler must not be the one to do that.
    void* frames[4];
    backtrace(frames, 4);
    struct sigaction action {};
    action.sa_handler = onProfilingTick;
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
  }
  const bool ok = run<zuk::eval::ProgressEval>("classic", samples, profile) &&
                  run<zuk::eval::ml::OpenMidEndingEval>("learned", samples, profile);
  if (ok)
    std::printf("repetition counter: %.2f allocations per record and take-back of a new key\n",
                repetitionAllocations(samples));
  return ok ? 0 : 1;
}

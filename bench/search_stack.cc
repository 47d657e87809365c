// How much of its stack the game's search thread uses: the engine's search player (as the front
// end builds it, LimitDepth 10) searches seeded positions on a thread with the stack the front end
// gives its search thread. The unused part of that stack is painted with a pattern before the
// searches, and the deepest byte overwritten is found afterwards: the high-water mark, beside the
// stack given.

#include "bench_arguments.h"
#include "engine_home.h"
#include "seeded_random_games.h"

#include "game/game_state.h"
#include "game_playing/search_thread_stack.h"
#include "misc/line_output.h"
#include "usi/player_factory.h"

#include <pthread.h>
#include <boost/thread/thread.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned char PAINT = 0xa5;
// Left unpainted just below the painting frame: the frames of the painting itself.
constexpr std::size_t SPARE_BYTES = 16 * 1024;
constexpr int BYOYOMI_SECONDS = 3;

struct StackBounds {
  unsigned char* low = nullptr;
  unsigned char* high = nullptr;
};

StackBounds currentThreadStack() {
  pthread_attr_t attributes;
  StackBounds bounds;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return bounds;
  void* address = nullptr;
  std::size_t size = 0;
  std::size_t guard = 0;
  pthread_attr_getstack(&attributes, &address, &size);
  pthread_attr_getguardsize(&attributes, &guard);
  pthread_attr_destroy(&attributes);
  bounds.low = static_cast<unsigned char*>(address) + guard;
  bounds.high = static_cast<unsigned char*>(address) + size;
  return bounds;
}

// Paints from the bottom of the stack to a little below this frame.
__attribute__((noinline)) void paintUnusedStack(const StackBounds& bounds) {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const auto low = reinterpret_cast<std::uintptr_t>(bounds.low);
  if (frame > low + SPARE_BYTES) std::memset(bounds.low, PAINT, frame - SPARE_BYTES - low);
}

// Bytes from the top of the stack down to the deepest byte no longer painted.
std::size_t highWater(const StackBounds& bounds) {
  unsigned char* p = bounds.low;
  while (p < bounds.high && *p == PAINT) ++p;
  return static_cast<std::size_t>(bounds.high - p);
}

struct Sample {
  const char* name;
  front_end::UsiGameRecord record;
};

std::vector<Sample> stackSamples() {
  std::vector<Sample> samples;
  samples.push_back(Sample{"initial position", front_end::UsiGameRecord{}});
  front_end::UsiGameRecord record;
  zuk::bench::playSeededRandomGames(5, 60, [&](const zuk::state::NumEffectState&, zuk::Move move, int ply) {
    if (ply == 1) record.moves.clear();
    record.moves.push_back(move);
    if (ply % 30 == 0) samples.push_back(Sample{"seeded game", record});
  });
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "search_stack");
  const zuk::test::TemporaryDirectory home;
  if (!zuk::bench::setUpEngineHome(home)) return 1;
  const std::vector<Sample> samples = stackSamples();
  // As in the engine: the searches report to the GUI, here to nowhere.
  zuk::LibraryConfig::setUsiMode(true);
  std::string discarded;
  zuk::misc::captureOutputLinesForTesting(&discarded);

  front_end::OpeningBookSource books(nullptr);
  front_end::OptionValues options;
  front_end::GoRequest go;
  go.blackTime = go.whiteTime = 0;
  go.byoyomi = BYOYOMI_SECONDS * 1000;

  std::vector<std::size_t> marks;
  boost::thread::attributes attributes;
  attributes.set_stack_size(zuk::game_playing::SEARCH_THREAD_STACK_BYTES);
  boost::thread thread(attributes, [&] {
    const StackBounds bounds = currentThreadStack();
    for (const Sample& sample : samples) {
      paintUnusedStack(bounds);
      zuk::game_playing::GameState game(sample.record.initialState);
      const zuk::Player side = front_end::engineSideOf(sample.record);
      auto player = front_end::makeSearchPlayer(front_end::NewGame{books, options, side, sample.record, go});
      for (zuk::Move move : sample.record.moves) {
        game.pushMove(move, 0);
        player->pushMove(move);
      }
      const auto start = std::chrono::steady_clock::now();
      const zuk::game_playing::MoveWithComment answer =
          player->selectBestMove(game, zuk::game_playing::MoveClock{0, 0, BYOYOMI_SECONDS * 1000});
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      marks.push_back(highWater(bounds));
      std::printf("%-16s %3zu plies: high-water %7.1f KiB, depth %d, %.2f s\n", sample.name, sample.record.moves.size(),
                  static_cast<double>(marks.back()) / 1024.0, answer.root_limit / 200, seconds);
    }
  });
  thread.join();
  zuk::misc::captureOutputLinesForTesting(nullptr);

  std::size_t worst = 0;
  for (std::size_t mark : marks) worst = std::max(worst, mark);
  std::printf(
      "search thread stack %zu KiB, highest high-water %.1f KiB (%.0f times below)\n",
      zuk::game_playing::SEARCH_THREAD_STACK_BYTES / 1024, static_cast<double>(worst) / 1024.0,
      worst ? static_cast<double>(zuk::game_playing::SEARCH_THREAD_STACK_BYTES) / static_cast<double>(worst) : 0.0);
  return 0;
}

// How long a thread that changes a running search waits for it: the engine's search player (the
// games' settings, silent) searches seeded middle-game positions one after the other with the
// limits of a run on the opponent's time at byoyomi 1 s (a standard time of 1 s, a maximum of
// five), while another thread, every 20 ms, hands the search a new next-iteration coefficient
// (the opponent played the move the run searches) and the run's limits again (the wait for the
// run moves them), as the game's thread does. Only the calls made while a search ran count.
// Reports the median, the 99th percentile and the largest wait of each setter, and how many calls
// slept (waited for another thread: a lock, a mutex) or were switched out (the setter's own wait
// for a processor, which no hand-over can spare it), with the largest of each.
//
// Run it on two busy processors, the searcher and the setter sharing them with other work:
//   busy-machine.sh --starve 6,7 -- taskset -c 6,7 build/bench/handover
// A setter that waits for the searcher (a lock the searcher holds while it is switched out) then
// waits for the scheduler, for tens or hundreds of milliseconds.

#include "bench_arguments.h"
#include "engine_home.h"
#include "seeded_random_games.h"

#include "game/game_state.h"
#include "game_playing/search_player.h"
#include "game_playing/time_control.h"
#include "usi/player_factory.h"

#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SEARCHES = 20;
constexpr auto SETTER_PERIOD = std::chrono::milliseconds(20);
// A run's limits at byoyomi 1 s (ponder_run_loop.cc): the standard time and five times it.
constexpr std::int64_t RUN_STANDARD_MILLISECONDS = 1000;
constexpr zuk::game_playing::TimeLimits RUN_LIMITS{RUN_STANDARD_MILLISECONDS, 5 * RUN_STANDARD_MILLISECONDS};

std::vector<std::unique_ptr<zuk::game_playing::GameState>> seededGames() {
  std::vector<std::unique_ptr<zuk::game_playing::GameState>> games;
  std::vector<zuk::Move> moves;
  zuk::bench::playSeededRandomGames(5, 60, [&](const zuk::state::NumEffectState&, zuk::Move move, int ply) {
    if (ply == 1) moves.clear();
    moves.push_back(move);
    if (ply % 20 != 0) return;
    auto game = std::make_unique<zuk::game_playing::GameState>(zuk::state::SimpleState(zuk::state::HIRATE));
    for (const zuk::Move played : moves) game->pushMove(played);
    games.push_back(std::move(game));
  });
  return games;
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// One call of a setter: its time, and whether its thread slept or was switched out meanwhile.
struct Call {
  double milliseconds;
  bool slept;
  bool switchedOut;
};

void report(const char* setter, const std::vector<Call>& calls) {
  std::vector<double> all, slept, switchedOut;
  for (const Call& call : calls) {
    all.push_back(call.milliseconds);
    if (call.slept) slept.push_back(call.milliseconds);
    if (call.switchedOut) switchedOut.push_back(call.milliseconds);
  }
  std::printf("%-28s %4zu calls: median %7.3f ms, 99th percentile %7.3f ms, largest %7.3f ms\n", setter, all.size(),
              percentile(all, 0.5), percentile(all, 0.99), percentile(all, 1.0));
  std::printf("%-28s %4zu slept (largest %7.3f ms), %zu switched out (largest %7.3f ms)\n", "", slept.size(),
              percentile(slept, 1.0), switchedOut.size(), percentile(switchedOut, 1.0));
}

template <class Setter>
Call timed(Setter&& set) {
  rusage before{};
  rusage after{};
  ::getrusage(RUSAGE_THREAD, &before);
  const Clock::time_point start = Clock::now();
  set();
  const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ::getrusage(RUSAGE_THREAD, &after);
  return Call{milliseconds, after.ru_nvcsw > before.ru_nvcsw, after.ru_nivcsw > before.ru_nivcsw};
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "handover");
  const zuk::test::TemporaryDirectory home;
  if (!zuk::bench::setUpEngineHome(home)) return 1;
  const std::vector<std::unique_ptr<zuk::game_playing::GameState>> games = seededGames();

  front_end::OpeningBookSource books{nullptr};
  front_end::OptionValues options;
  front_end::UsiGameRecord record;
  front_end::GoRequest go;
  go.blackTime = go.whiteTime = 0;
  go.byoyomi = 1000;
  const std::unique_ptr<zuk::game_playing::SearchPlayer> player =
      front_end::makeSearchPlayer(front_end::NewGame{books, options, zuk::BLACK, record, go});
  // As a run's searcher: nothing on standard output, its coefficient at byoyomi.
  player->setSilent(true);
  player->setVerbose(0);
  player->setNextIterationCoefficient(1.0);

  std::atomic<bool> done{false};
  std::vector<Call> coefficientCalls;
  std::vector<Call> limitCalls;
  std::thread setter([&] {
    double coefficient = 1.0;
    while (!done.load()) {
      std::this_thread::sleep_for(SETTER_PERIOD);
      if (!player->searchInProgress()) continue;
      // The coefficient the search has, and the run's limits as the player gave them (before the
      // set-up time came off): the standard time applies from the call on, as when the wait for a
      // run retimes it.
      const Call coefficientCall = timed([&] { player->setNextIterationCoefficient(coefficient); });
      const Call limitCall = timed([&] { player->setTimeLimits(RUN_LIMITS); });
      // A call that overlapped the search's end measured the end, not the hand-over.
      if (!player->searchInProgress()) continue;
      coefficientCalls.push_back(coefficientCall);
      limitCalls.push_back(limitCall);
    }
  });
  int searched = 0;
  for (int i = 0; i < SEARCHES; ++i) {
    const zuk::game_playing::GameState& game = *games[static_cast<std::size_t>(i) % games.size()];
    if (player->search(game, RUN_LIMITS).move.isNormal()) ++searched;
  }
  done.store(true);
  setter.join();

  std::printf("%d searches of a run at byoyomi 1 s (limits %lld/%lld ms), %d with a move; a setter every %lld ms\n",
              SEARCHES, static_cast<long long>(RUN_LIMITS.standard), static_cast<long long>(RUN_LIMITS.maximum),
              searched, static_cast<long long>(SETTER_PERIOD.count()));
  report("setNextIterationCoefficient", coefficientCalls);
  report("setTimeLimits", limitCalls);
  return 0;
}

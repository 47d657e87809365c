// How soon the engine answers "stop": the engine's own front end and player stack run in this
// process on seeded middle-game positions; each trial sends "go infinite" (a new game, so the
// player and its table are set up afresh), waits a seeded delay and sends "stop", and times the
// way from "stop" to the "bestmove" line. Reports the median, the 99th percentile and the worst,
// the worst trials' delays, and whether every answer was a legal move. Then timed searches at a
// byoyomi of one second without main time, each also a new game, from "go" to "bestmove": what
// is left of the second at worst, the room the engine's time margin keeps.

#include "bench_arguments.h"
#include "engine_home.h"
#include "seeded_random_games.h"

#include "misc/line_output.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "usi/engine.h"
#include "usi/player_factory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TRIALS = 120;
// Delays from "go" to "stop": a third within the first 30 ms (the player's set-up before its
// search), the rest anywhere up to half a second.
constexpr int EARLY_MILLISECONDS = 30;
constexpr int LATE_MILLISECONDS = 500;
constexpr int TIMED_SEARCHES = 30;
constexpr double BYOYOMI_MILLISECONDS = 1000.0;

struct Sample {
  zuk::state::NumEffectState position;
  front_end::UsiGameRecord record;
};

struct Trial {
  double latencyMilliseconds;
  int delayMilliseconds;
  std::size_t sample;
  bool legal;
};

std::vector<Sample> seededSamples() {
  std::vector<Sample> samples;
  front_end::UsiGameRecord record;
  zuk::bench::playSeededRandomGames(7, 60, [&](const zuk::state::NumEffectState& state, zuk::Move move, int ply) {
    if (ply == 1) record.moves.clear();
    record.moves.push_back(move);
    if (ply % 20 == 0) samples.push_back(Sample{state, record});
  });
  return samples;
}

// The move word of the last "bestmove" line of the text.
std::string lastAnswer(const std::string& text) {
  std::istringstream is(text);
  std::string answer;
  for (std::string line; std::getline(is, line);)
    if (line.rfind("bestmove ", 0) == 0) answer = line.substr(9);
  return answer;
}

bool isLegalAnswer(const zuk::state::NumEffectState& position, const std::string& answer) {
  zuk::move_generation::MoveVector legal;
  zuk::move_generation::generateLegalMoves(position, legal);
  if (legal.empty()) return answer == "resign";
  return std::any_of(legal.begin(), legal.end(),
                     [&](zuk::Move move) { return zuk::record::usi::moveToStr(move) == answer; });
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "stop_latency");
  const zuk::test::TemporaryDirectory home;
  if (!zuk::bench::setUpEngineHome(home)) return 1;
  zuk::LibraryConfig::setUsiMode(true);
  const std::vector<Sample> samples = seededSamples();

  std::string output;
  zuk::misc::captureOutputLinesForTesting(&output);
  std::vector<Trial> trials;
  std::vector<double> thinks;
  int illegalTimed = 0;
  {
    front_end::Engine engine(front_end::makePlayer);
    std::mt19937 rng(1);
    for (int i = 0; i < TRIALS; ++i) {
      const std::size_t index = static_cast<std::size_t>(i) % samples.size();
      const Sample& sample = samples[index];
      const int delay =
          i % 3 == 0 ? static_cast<int>(rng() % EARLY_MILLISECONDS) : static_cast<int>(rng() % LATE_MILLISECONDS);
      output.clear();
      engine.setPosition(sample.record);
      engine.go(front_end::parseGo("go infinite"));
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      const Clock::time_point stop = Clock::now();
      engine.stop();
      engine.waitForAnswer();
      const double latency = std::chrono::duration<double, std::milli>(Clock::now() - stop).count();
      trials.push_back(Trial{latency, delay, index, isLegalAnswer(sample.position, lastAnswer(output))});
    }
    for (int i = 0; i < TIMED_SEARCHES; ++i) {
      const Sample& sample = samples[static_cast<std::size_t>(i) % samples.size()];
      output.clear();
      engine.setPosition(sample.record);
      const Clock::time_point go = Clock::now();
      engine.go(front_end::parseGo("go btime 0 wtime 0 byoyomi 1000"));
      engine.waitForAnswer();
      thinks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - go).count());
      if (!isLegalAnswer(sample.position, lastAnswer(output))) ++illegalTimed;
    }
    engine.quit();
  }
  zuk::misc::captureOutputLinesForTesting(nullptr);

  std::vector<double> latencies;
  int illegal = 0;
  for (const Trial& trial : trials) {
    latencies.push_back(trial.latencyMilliseconds);
    if (!trial.legal) ++illegal;
  }
  std::printf("%zu positions, %d trials of \"go infinite\" then \"stop\" after 0-%d ms\n", samples.size(), TRIALS,
              LATE_MILLISECONDS);
  std::printf("stop to bestmove: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", percentile(latencies, 0.5),
              percentile(latencies, 0.99), percentile(latencies, 1.0));
  std::vector<Trial> worst = trials;
  std::sort(worst.begin(), worst.end(),
            [](const Trial& a, const Trial& b) { return a.latencyMilliseconds > b.latencyMilliseconds; });
  std::printf("worst trials (latency after delay, position):");
  for (std::size_t i = 0; i < 5 && i < worst.size(); ++i)
    std::printf(" %.2f ms after %d ms, #%zu;", worst[i].latencyMilliseconds, worst[i].delayMilliseconds,
                worst[i].sample);
  std::printf("\nillegal answers: %d\n", illegal);
  std::printf(
      "%d searches at byoyomi 1 s: think median %.1f ms, worst %.1f ms, spare at worst %.1f ms, "
      "illegal answers %d\n",
      TIMED_SEARCHES, percentile(thinks, 0.5), percentile(thinks, 1.0), BYOYOMI_MILLISECONDS - percentile(thinks, 1.0),
      illegalTimed);
  return illegal + illegalTimed == 0 ? 0 : 1;
}

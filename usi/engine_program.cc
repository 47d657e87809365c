#include "engine_program.h"

#include "benchmark.h"
#include "engine.h"
#include "output.h"
#include "usi_loop.h"
#include "version.h"

#include "core/library_config.h"
#include "game_playing/alpha_beta2_player.h"

#include <boost/program_options.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace front_end {
namespace {

namespace po = boost::program_options;

constexpr int CommandLineErrorStatus = 1;
constexpr int FailureStatus = 2;

// Without a reading of the process's memory use the searches cannot watch their memory; two
// threads at most keep the engine safe then.
void lowerThreadsWithoutMemoryWatch() {
  const bool measured =
      zuk::LibraryConfig::memoryUseLimit() != zuk::LibraryConfig::MemoryLimitSentinel && zuk::residentMemoryUse() != 0;
  if (measured) return;
  const int count = zuk::LibraryConfig::threadCount();
  zuk::LibraryConfig::setThreadCount(count > 1 ? 2 : count);
}

// The end of the process after "quit" (or the end of the input): the loop has stopped the searches
// and written every answer, and the records are written line by line. Whatever still runs on the
// opponent's time, and every table, goes with the process: nothing a process ending does not need
// is torn down first. A sanitizer build ends as usual, so that its checks at exit run.
void endProcess(int status, Engine* engine) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  delete engine;
  static_cast<void>(status);
#else
  static_cast<void>(engine);
  std::_Exit(status);
#endif
}

int runUsi(const std::string& commandFile, const EngineProgram& program) {
  zuk::LibraryConfig::setUsiMode(true);
  lowerThreadsWithoutMemoryWatch();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);

  std::ifstream file;
  if (!commandFile.empty()) {
    file.open(commandFile);
    if (!file) {
      writeError("cannot open the command file " + commandFile);
      return FailureStatus;
    }
    // A directory opens as a stream but holds no line to read.
    std::error_code error;
    if (std::filesystem::is_directory(commandFile, error)) {
      writeError("cannot open the command file " + commandFile + ": it is a directory");
      return FailureStatus;
    }
  }
  // The engine lives to the end of the process: after "quit" nothing of it is torn down.
  auto* engine = new Engine(program.makePlayer, program.playersSearch);
  int status = 0;
  try {
    const bool usable = commandFile.empty() ? usiLoop(*engine, std::cin, false) : usiLoop(*engine, file, true);
    if (!usable) status = FailureStatus;
  } catch (const std::exception& e) {
    writeError(std::string("engine failed: ") + e.what());
    status = FailureStatus;
  }
  endProcess(status, engine);
  return status;
}

// The benchmark modes: the data loaded, one benchmark player built and set up, then the single
// benchmark or the series (a count of 0 or less runs no problem). Whatever fails ends the mode
// in order with one line on standard error: a benchmark is run by hand, and its failures (a
// missing problem file, missing data) are the user's to mend.
int runBenchmark(bool single, int count, int seconds) {
  try {
    loadBenchmarkData();
    zuk::game_playing::AlphaBeta2OpenMidEndingEvalPlayer player;
    configureBenchmarkPlayer(player);
    if (single)
      benchmark(player, "", seconds);
    else
      benchmarkMore(player, count, seconds);
  } catch (const std::exception& e) {
    std::cerr << "benchmark failed: " << e.what() << std::endl;
    return FailureStatus;
  } catch (...) {
    std::cerr << "benchmark failed: unknown error" << std::endl;
    return FailureStatus;
  }
  return 0;
}

}  // namespace

int runEngineProgram(int argc, char** argv, const EngineProgram& program) {
  int benchmarkCount = 0;
  int benchmarkSeconds = 30;
  std::string commandFile;
  po::options_description description("Options");
  description.add_options()("benchmark", "test search performance")(
      "benchmark-more", po::value<int>(&benchmarkCount)->default_value(0), "number of problems for benchmark")(
      "benchmark-seconds", po::value<int>(&benchmarkSeconds)->default_value(30), "seconds for benchmark")(
      "profile", "profile mode (run in 1 thread even when ZUK_SMP is defined)")(
      "read-from-file", po::value<std::string>(&commandFile)->default_value(""), "input for debug")(
      "help,h", "produce help message")("version", "show version info");

  po::variables_map options;
  try {
    po::store(po::parse_command_line(argc, argv, description), options);
    po::notify(options);
  } catch (const std::exception& e) {
    std::cerr << "error in parsing options" << std::endl << e.what() << std::endl << description << std::endl;
    return CommandLineErrorStatus;
  }

  if (options.count("help")) {
    std::cout << description << std::endl;
    return 0;
  }
  if (options.count("version")) {
    std::cout << program.name << " " << versionString << "\n\n"
              << "Copyright (C) the dravik developers. All rights reserved.\n";
    return 0;
  }
  if (options.count("benchmark") || benchmarkCount != 0)
    return runBenchmark(options.count("benchmark") != 0, benchmarkCount, benchmarkSeconds);
  return runUsi(commandFile, program);
}

}  // namespace front_end

#include "engine_program.h"

#include "benchmark.h"
#include "engine.h"
#include "output.h"
#include "usi_loop.h"
#include "version.h"

#include "core/library_config.h"
#include "game_playing/alpha_beta2_player.h"
#include "misc/own_files.h"

#include <boost/program_options.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace front_end {
namespace {

namespace po = boost::program_options;

// A command line refused and a run that failed end alike: status 2, as other programs that
// refuse their arguments do.
constexpr int CommandLineErrorStatus = 2;
constexpr int FailureStatus = 2;

// The numbers the command line takes: as many problems as wanted (the list is run to its end);
// a byoyomi in whole seconds whose milliseconds fit 32 bits, as the clock words of "go" do.
constexpr int LeastBenchmarkCount = 0;
constexpr int MostBenchmarkCount = std::numeric_limits<int>::max();
constexpr int LeastBenchmarkSeconds = 0;
constexpr int MostBenchmarkSeconds = std::numeric_limits<int>::max() / 1000;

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
// opponent's time, a loading that a "quit" left behind, the input's reader and every table go with
// the process: nothing a process ending does not need is torn down first or waited for. A
// sanitizer build ends as usual (the engine's destruction waits for a loading left behind), so that
// its checks at exit run.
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

// The file of commands of file mode, opened for reading: a regular file, or a FIFO a program
// writes the commands to (its opening waits for that writer, as reading from it would). A
// directory holds no line and a device no end: both are refused with the reason, and so is a
// file that cannot be opened. -1 when refused.
int openCommandFile(const std::string& name) {
  const std::string refused = "cannot open the command file " + shownInput(name) + ": ";
  const zuk::misc::FileKind named = zuk::misc::fileKindAt(name);
  if (named == zuk::misc::FileKind::Directory || named == zuk::misc::FileKind::Device ||
      named == zuk::misc::FileKind::Socket) {
    writeError(refused + "it is " + zuk::misc::fileKindName(named));
    return -1;
  }
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    writeError(refused + zuk::misc::systemReason(errno));
    return -1;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))) {
    ::close(descriptor);
    writeError(refused + "it is not a regular file or a FIFO");
    return -1;
  }
  return descriptor;
}

int runUsi(const std::string& commandFile, const EngineProgram& program) {
  zuk::LibraryConfig::setUsiMode(true);
  lowerThreadsWithoutMemoryWatch();
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  // Standard input is read in blocks by the loop's reader, through a descriptor of its own that
  // it closes at the end: the number 0 is never handed to another file.
  int input = -1;
  if (!commandFile.empty()) {
    input = openCommandFile(commandFile);
    if (input < 0) return FailureStatus;
  } else {
    input = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (input < 0) input = 0;
  }
  // The engine lives to the end of the process: after "quit" nothing of it is torn down.
  auto* engine = new Engine(program.makePlayer, program.playersSearch);
  int status = 0;
  try {
    if (!usiLoop(*engine, input, !commandFile.empty())) status = FailureStatus;
  } catch (const std::exception& e) {
    writeError(std::string("engine failed: ") + e.what());
    status = FailureStatus;
  }
  endProcess(status, engine);
  return status;
}

// The benchmark modes: the data loaded, one benchmark player built and set up, then the single
// benchmark or the series (a count of 0 runs no problem). Whatever fails ends the mode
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

namespace {

// Refuses the command line: what is wrong, the usage and the options, on standard error.
int refuseCommandLine(const std::string& reason, const char* programName, const po::options_description& description) {
  std::ostringstream text;
  text << "error in parsing options\n"
       << reason << "\n"
       << "usage: " << programName
       << " [--benchmark] [--benchmark-more N] [--benchmark-seconds S] [--profile] [--read-from-file FILE] [--help]"
          " [--version]\n"
       << description;
  std::cerr << text.str() << std::endl;
  return CommandLineErrorStatus;
}

// The parser's reason quotes the arguments as they came: each is shown as outside words are
// (control bytes escaped, a long one cut), so that no argument acts on the terminal.
std::string withArgumentsShown(std::string reason, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::string shown = shownInput(argument);
    if (argument.empty() || shown == argument) continue;
    for (std::size_t at = reason.find(argument); at != std::string::npos; at = reason.find(argument, at + shown.size()))
      reason.replace(at, argument.size(), shown);
  }
  return reason;
}

// Why a number of the command line is refused; empty when it is within its range.
std::string outOfRange(const char* option, int value, int least, int most) {
  if (value >= least && value <= most) return "";
  return "the argument ('" + std::to_string(value) + "') for option '--" + option + "' is not a number from " +
         std::to_string(least) + " to " + std::to_string(most);
}

}  // namespace

int runEngineProgram(int argc, char** argv, const EngineProgram& program) {
  int benchmarkCount = 0;
  int benchmarkSeconds = 30;
  std::string commandFile;
  std::vector<std::string> strayWords;
  po::options_description description("Options");
  description.add_options()("benchmark", "test search performance")(
      "benchmark-more", po::value<int>(&benchmarkCount)->default_value(0), "number of problems for benchmark")(
      "benchmark-seconds", po::value<int>(&benchmarkSeconds)->default_value(30), "seconds for benchmark")(
      "profile", "profile mode (run in 1 thread even when ZUK_SMP is defined)")(
      "read-from-file", po::value<std::string>(&commandFile), "input for debug")("help,h", "produce help message")(
      "version", "show version info");
  // Words that belong to no option are gathered, to be refused by name: the program takes none.
  po::options_description stray;
  stray.add_options()("stray-words", po::value<std::vector<std::string>>(&strayWords));
  po::options_description all;
  all.add(description).add(stray);
  po::positional_options_description positional;
  positional.add("stray-words", -1);

  po::variables_map options;
  try {
    po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), options);
    po::notify(options);
  } catch (const std::exception& e) {
    return refuseCommandLine(withArgumentsShown(e.what(), argc, argv), program.name, description);
  }
  if (!strayWords.empty())
    return refuseCommandLine(
        "'" + shownInput(strayWords.front()) + "' is no option: the program takes only those below", program.name,
        description);
  // An empty name names no file: taken as none, it would read standard input instead.
  if (options.count("read-from-file") != 0 && commandFile.empty())
    return refuseCommandLine("the argument ('') for option '--read-from-file' names no file", program.name,
                             description);
  for (const std::string& problem :
       {outOfRange("benchmark-more", benchmarkCount, LeastBenchmarkCount, MostBenchmarkCount),
        outOfRange("benchmark-seconds", benchmarkSeconds, LeastBenchmarkSeconds, MostBenchmarkSeconds)})
    if (!problem.empty()) return refuseCommandLine(problem, program.name, description);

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

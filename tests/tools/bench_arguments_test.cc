// The benchmark programs' command lines: an argument a program does not take, or a number out
// of its range, ends it before it runs anything, with the usage line and status 2, so that a
// mistyped run never passes for a run of the suite; the arguments each one takes still work.
#include "support/temporary_directory.h"
#include "tools/tool_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk::test {
namespace {

#ifdef BENCH_DIRECTORY

// The text as one word of the shell, whatever it holds.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct BenchRun {
  const char* program;
  const char* arguments;
  int status;
  const char* told;    // in standard error
  const char* output;  // the whole standard output
};

TEST(BenchArguments, BadArgumentsAreRefusedBeforeAnythingRunsAndGoodOnesTaken) {
  const BenchRun runs[] = {
      // A program without arguments.
      {"timer", "abc", 2, "timer: unexpected argument 'abc'\nusage: timer ", ""},
      {"timer", "--bogus", 2, "timer: unexpected argument '--bogus'\nusage: timer ", ""},
      {"timer", "-5", 2, "timer: unexpected argument '-5'\nusage: timer ", ""},
      // Numbers out of their range, or no numbers.
      {"perft_bruteforce", "-5", 2, "perft_bruteforce: the depth -5 is outside 1..6\nusage: perft_bruteforce ", ""},
      {"perft_bruteforce", "4abc", 2, "the depth '4abc' is not a whole number\nusage: perft_bruteforce ", ""},
      {"perft_bruteforce", "2 3", 2, "unexpected argument '3'\nusage: perft_bruteforce ", ""},
      {"perft", "-5 startpos", 2, "perft: the depth -5 is outside 0..99\nusage: perft ", ""},
      {"perft", "2 startpos --bogus", 2, "perft: unexpected argument '--bogus'\nusage: perft ", ""},
      {"perft", "--divide", 2, "perft: the depth is missing\nusage: perft ", ""},
      {"search", "-5", 2, "search: the depth -5 is outside 1..10\nusage: search ", ""},
      {"search", "--positions 0", 2, "search: --positions N 0 is outside 1..999999\nusage: search ", ""},
      {"search", "3 abc", 2, "search: unexpected argument 'abc'\nusage: search ", ""},
      {"go_mate", "61", 2, "go_mate: SECONDS 61 is outside 1..60\nusage: go_mate ", ""},
      {"dfpn", "--nodes 12x", 2, "dfpn: --nodes N '12x' is not a whole number\nusage: dfpn ", ""},
      {"learned_eval", "--differential", 2, "learned_eval: --differential GAMES is missing\nusage: learned_eval ", ""},
      {"startup", "--child extra", 2, "startup: unexpected argument 'extra'\nusage: startup ", ""},
      // A position of the command line is read before anything runs.
      {"perft", "2 abc", 2, "perft: cannot read position \"abc\"", ""},
      {"dfpn", "sfen garbage", 2, "dfpn: cannot read position \"sfen garbage\"", ""},
      // An argument echoed back shows its control bytes escaped.
      {"timer", "$'\\x1b[2J'", 2, "timer: unexpected argument '\\x1b[2J'", ""},
      // The arguments the programs take.
      {"perft", "2 startpos", 0, "nodes 900", "900\n"},
      {"perft", "1 --full startpos moves 7g7f", 0, "nodes 30", "30\n"},
  };
  for (const BenchRun& run : runs) {
    SCOPED_TRACE(std::string(run.program) + " " + run.arguments);
    TemporaryDirectory directory;
    const std::string command = "'" BENCH_DIRECTORY "/" + std::string(run.program) + "' " + run.arguments +
                                " </dev/null >'" + directory.file("stdout.txt") + "'";
    // bash, for the $'...' words of the arguments.
    const ToolRun result = runTool("/bin/bash", directory, "-c " + shellQuoted(command));
    EXPECT_EQ(result.status, run.status) << result.errors;
    EXPECT_NE(result.errors.find(run.told), std::string::npos) << result.errors;
    EXPECT_EQ(readFile(directory.file("stdout.txt")), run.output);
  }
}

#else

TEST(BenchArguments, BadArgumentsAreRefusedBeforeAnythingRunsAndGoodOnesTaken) {
  GTEST_SKIP() << "this build makes no benchmarks";
}

#endif

}  // namespace
}  // namespace zuk::test

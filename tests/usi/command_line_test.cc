// The engine's command line: which mode each combination of options selects, and what it prints.

#include "usi/engine_fixture.h"

#include "move_generation/all_moves.h"
#include "record/csa.h"
#include "state/num_effect_state.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

namespace zuk::test {
namespace {

const char* const OptionsDescription[] = {
    "Options:",
    "  --benchmark                   test search performance",
    "  --benchmark-more arg (=0)     number of problems for benchmark",
    "  --benchmark-seconds arg (=30) seconds for benchmark",
    "  --read-from-file arg          input for debug",
    "  -h [ --help ]                 produce help message",
    "  --version                     show version info",
};

bool containsLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct HelpCase {
  std::vector<std::string> arguments;
};

class HelpTest : public ::testing::TestWithParam<HelpCase> {};

// Help wins over every other mode, and neither it nor the version reads the input.
TEST_P(HelpTest, PrintsTheOptionsAndNothingElse) {
  EngineWorld world(enginePath());
  const EngineRun run = world.run("usi\n", GetParam().arguments);
  ASSERT_EQ(run.status, 0);
  for (const char* line : OptionsDescription) EXPECT_TRUE(containsLine(run.lines, line)) << line;
  EXPECT_FALSE(containsLine(run.lines, "usiok"));
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Combinations, HelpTest,
                         ::testing::Values(HelpCase{{"--help"}}, HelpCase{{"-h"}}, HelpCase{{"--help", "--version"}},
                                           HelpCase{{"--benchmark", "-h"}},
                                           HelpCase{{"--read-from-file", "commands.txt", "--help"}}));

TEST(CommandLineTest, VersionPrintsTheRevisionAnEmptyLineAndACopyright) {
  EngineWorld world(enginePath());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--version", "--benchmark"}}) {
    const EngineRun run = world.run("usi\n", arguments);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], "dravik r2251");
    EXPECT_EQ(run.lines[1], "");
    EXPECT_EQ(run.lines[2].rfind("Copyright", 0), 0u) << run.lines[2];
  }
}

struct ErrorCase {
  std::vector<std::string> arguments;
  std::string message;
};

class CommandLineErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// A bad command line runs no mode, neither a benchmark nor the protocol (the "usi" sent is not
// answered): the reason, a usage line and the options on standard error, and status 2.
TEST_P(CommandLineErrorTest, ReportsAndFails) {
  EngineWorld world(enginePath());
  const EngineRun run = world.run("usi\n", GetParam().arguments);
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, 2);
  EXPECT_TRUE(run.lines.empty());
  const std::vector<std::string> errors = splitLines(run.errors);
  ASSERT_GE(errors.size(), 4u);
  EXPECT_EQ(errors[0], "error in parsing options");
  EXPECT_NE(errors[1].find(GetParam().message), std::string::npos) << errors[1];
  EXPECT_EQ(errors[2].rfind("usage: dravik [--benchmark] ", 0), 0u) << errors[2];
  EXPECT_EQ(errors[3], "Options:");
  EXPECT_EQ(run.errors.find("benchmark start"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrorTest,
    ::testing::Values(
        ErrorCase{{"--no-such-option"}, "no-such-option"}, ErrorCase{{"--benchmark-more", "many"}, "benchmark-more"},
        // The parser's reason shows the argument escaped.
        ErrorCase{{"--benchmark-more", "\x1b[2J"}, "('\\x1b[2J') for option '--benchmark-more'"},
        ErrorCase{{"--benchmark-more", "1", "--benchmark-more", "2"}, "benchmark-more"},
        ErrorCase{{"--benchmark-seconds"}, "benchmark-seconds"},
        // Stray words are refused by name, the first of them, escaped.
        ErrorCase{{"foo", "bar"}, "'foo' is no option"}, ErrorCase{{"--benchmark", "foo"}, "'foo' is no option"},
        ErrorCase{{"\x1b[2J"}, "'\\x1b[2J' is no option"},
        // Numbers out of their range, whatever mode they would select.
        ErrorCase{{"--benchmark-more", "-1"}, "('-1') for option '--benchmark-more' is not a number from 0"},
        ErrorCase{{"--benchmark-more", "-3", "--benchmark"}, "('-3') for option '--benchmark-more'"},
        ErrorCase{{"--benchmark-seconds", "-5"},
                  "('-5') for option '--benchmark-seconds' is not a number from 0 to 2147483"},
        ErrorCase{{"--benchmark", "--benchmark-seconds=2147484"}, "('2147484') for option"},
        // An empty name names no command file: the engine must not read standard input instead.
        ErrorCase{{"--read-from-file", ""}, "the argument ('') for option '--read-from-file' names no file"},
        ErrorCase{{"--read-from-file="}, "for option '--read-from-file' should follow immediately"},
        ErrorCase{{"--benchmark", "--read-from-file", ""}, "'--read-from-file' names no file"}));

// The benchmark series' problem files as the engine names them, in the order it runs them:
// sixteen chosen problems, then every bad-move and every good-move problem.
std::vector<std::string> benchmarkSeriesFiles() {
  std::vector<std::string> files = {
      "../data/problems/tidepool_problems/bad_move/002.csa", "../data/problems/tidepool_problems/bad_move/004.csa",
      "../data/problems/tidepool_problems/bad_move/006.csa", "../data/problems/tidepool_problems/bad_move/001.csa",
      "../data/problems/tidepool_problems/bad_move/009.csa", "../data/problems/tidepool_problems/bad_move/016.csa",
      "../data/problems/tidepool_problems/bad_move/039.csa", "../data/problems/tidepool_problems/bad_move/026.csa",
      "../data/problems/tidepool_problems/bad_move/011.csa", "../data/problems/tidepool_problems/bad_move/044.csa",
      "../data/problems/tidepool_problems/bad_move/003.csa", "../data/checkmate-problems/disproof-20k-200k/5.csa",
      "../data/checkmate-problems/disproof-20k-200k/9.csa",  "../data/checkmate-problems/disproof-20k-200k/23.csa",
      "../data/checkmate-problems/disproof-20k-200k/1.csa",  "../data/checkmate-problems/disproof-20k-200k/7.csa",
  };
  char name[96];
  for (int number = 1; number <= 49; ++number) {
    std::snprintf(name, sizeof name, "../data/problems/tidepool_problems/bad_move/%03d.csa", number);
    files.push_back(name);
  }
  for (int number = 1; number <= 29; ++number) {
    std::snprintf(name, sizeof name, "../data/problems/tidepool_problems/good_move/%03d.csa", number);
    files.push_back(name);
  }
  return files;
}

std::vector<std::string> firstBenchmarkFiles(std::size_t count) {
  std::vector<std::string> files = benchmarkSeriesFiles();
  files.resize(std::min(count, files.size()));
  return files;
}

// The built-in position's board as the engine writes it.
const std::vector<std::string> BuiltInBenchmarkBoard = {
    "P1-KY-KE *  *  *  *  * -KE-OU",
    "P2 *  *  * +UM-KY-GI * -GI-KY",
    "P3 *  *  *  *  * -FU *  *  * ",
    "P4 *  * -FU-FU-FU *  *  * -FU",
    "P5-FU+KE * +FU *  *  *  *  * ",
    "P6 *  *  *  *  * +FU+FU * +FU",
    "P7+FU+FU *  * +KI * +KE+FU * ",
    "P8 *  *  *  * +FU * +GI+OU * ",
    "P9-RY-HI *  *  * +KI *  * +KY",
    "P+00KA00KI00KI00FU00FU",
    "P-00GI00FU00FU",
    "+",
};

// A home laid out as the build lays out its own: the library's home holds the learned data, the
// rating model and a problem file under every name of the series, and the engine runs in a
// folder beside "data", so that the problems' paths "../data/..." lead there. Every problem is
// the initial position with two recorded moves of its own, so that the "recorded" lines show
// which file was read.
class BenchmarkHome {
 public:
  explicit BenchmarkHome(bool learnedData) : world_(enginePath()) {
    std::filesystem::create_directories(world_.file("home/bench"));
    if (learnedData) world_.installLearnedData();
    writeProblems();
  }

  // Removes a file or folder under the library's home.
  void remove(const std::string& name) const { std::filesystem::remove_all(world_.file("home/" + name)); }
  // Writes our own learned data of that kind over the home's.
  void installLearnedData(eval::ml::GeneratedDataMode mode) { world_.installLearnedData(mode); }
  std::string recordedLine(const std::string& file) const { return recorded_.at(file); }
  std::vector<std::string> initialBoard() const { return initialBoard_; }

  EngineRun run(const std::vector<std::string>& arguments) const {
    return runEngine(enginePath(), arguments, "usi\nquit\n",
                     {{"HOME", world_.file("home/bench")}, {"ZUK_HOME", world_.file("home")}});
  }

 private:
  void writeProblems() {
    const state::NumEffectState initial;
    std::ostringstream board;
    board << static_cast<const state::SimpleState&>(initial);
    initialBoard_ = splitLines(board.str());
    move_generation::MoveVector firstMoves;
    move_generation::generateLegalMoves(initial, firstMoves);
    int written = 0;
    for (const std::string& file : benchmarkSeriesFiles()) {
      if (recorded_.count(file)) continue;
      state::NumEffectState position = initial;
      const Move first = firstMoves[written % firstMoves.size()];
      position.makeMove(first);
      move_generation::MoveVector replies;
      move_generation::generateLegalMoves(position, replies);
      const Move reply = replies[written / firstMoves.size() % replies.size()];
      ++written;
      const std::string moves = record::csa::moveToStr(first) + "\n" + record::csa::moveToStr(reply) + "\n";
      const std::string path = world_.file("home/data/" + file.substr(std::string("../data/").size()));
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      writeFile(path, "V2.2\n" + board.str() + moves);
      recorded_[file] = "  recorded " + record::csa::moveToStr(first) + " " + record::csa::moveToStr(reply);
    }
  }

  EngineWorld world_;
  std::map<std::string, std::string> recorded_;
  std::vector<std::string> initialBoard_;
};

// A report line "<name> : take C clocks, loop= N", with " clocks/loop= Q.QQ" when N is not 0.
struct BenchmarkReportLine {
  std::uint64_t clocks = 0;
  std::uint64_t loop = 0;
};

bool takeBenchmarkNumber(const std::string& text, std::size_t& at, std::uint64_t& value) {
  const std::size_t start = at;
  value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
    value = value * 10 + (text[at++] - '0');
  return at > start;
}

bool takeBenchmarkText(const std::string& text, std::size_t& at, const std::string& expected) {
  if (text.compare(at, expected.size(), expected) != 0) return false;
  at += expected.size();
  return true;
}

std::optional<BenchmarkReportLine> parseBenchmarkReport(const std::string& line, const std::string& name) {
  BenchmarkReportLine report;
  std::size_t at = 0;
  if (!takeBenchmarkText(line, at, name + " : take ") || !takeBenchmarkNumber(line, at, report.clocks) ||
      !takeBenchmarkText(line, at, " clocks, loop= ") || !takeBenchmarkNumber(line, at, report.loop))
    return std::nullopt;
  if (report.loop == 0) return at == line.size() ? std::optional(report) : std::nullopt;
  std::uint64_t whole = 0, hundredths = 0;
  const std::size_t decimals = line.size() - 2;
  if (!takeBenchmarkText(line, at, " clocks/loop= ") || !takeBenchmarkNumber(line, at, whole) ||
      !takeBenchmarkText(line, at, ".") || at != decimals || !takeBenchmarkNumber(line, at, hundredths) ||
      at != line.size() || whole != report.clocks / report.loop)
    return std::nullopt;
  return report;
}

// One benchmark's part of standard error: the file named by its start line, the board up to the
// empty line, and every line after it up to the next start.
struct BenchmarkOutput {
  std::string file;
  std::vector<std::string> board;
  std::vector<std::string> after;
};

std::vector<BenchmarkOutput> benchmarkOutputs(const std::string& errors) {
  const std::string start = "benchmark start ";
  std::vector<BenchmarkOutput> outputs;
  bool inBoard = false;
  for (const std::string& line : splitLines(errors)) {
    if (line.rfind(start, 0) == 0) {
      outputs.push_back({line.substr(start.size()), {}, {}});
      inBoard = true;
    } else if (outputs.empty()) {
      continue;
    } else if (inBoard) {
      if (line.empty())
        inBoard = false;
      else
        outputs.back().board.push_back(line);
    } else {
      outputs.back().after.push_back(line);
    }
  }
  return outputs;
}

// The two report lines with one clock count and the checkmate nodes added to the second, then
// the recorded moves when there are any (none is "").
void expectBenchmarkReports(const BenchmarkOutput& output, const std::string& recorded) {
  std::optional<BenchmarkReportLine> search, withCheckmate;
  int reports = 0;
  std::size_t recordedAt = output.after.size();
  for (std::size_t i = 0; i < output.after.size(); ++i) {
    const std::string& line = output.after[i];
    if (line.rfind("search ", 0) == 0 && line.find(" : take ") != std::string::npos) {
      ++reports;
      search = parseBenchmarkReport(line, "search ");
      EXPECT_TRUE(search) << line;
    } else if (line.rfind("search+checkmate ", 0) == 0) {
      ++reports;
      withCheckmate = parseBenchmarkReport(line, "search+checkmate ");
      EXPECT_TRUE(withCheckmate) << line;
      EXPECT_TRUE(search) << "the checkmate line comes second";
    } else if (line.rfind("  recorded", 0) == 0) {
      EXPECT_EQ(line, recorded);
      EXPECT_EQ(recordedAt, output.after.size()) << "a second recorded line";
      recordedAt = i;
      EXPECT_EQ(reports, 2) << "the moves come after the reports";
    }
  }
  EXPECT_EQ(reports, 2) << output.file;
  if (search && withCheckmate) {
    EXPECT_EQ(search->clocks, withCheckmate->clocks);
    EXPECT_GE(withCheckmate->loop, search->loop);
  }
  if (recorded.empty()) {
    EXPECT_EQ(recordedAt, output.after.size()) << output.after[recordedAt];
  } else {
    EXPECT_LT(recordedAt, output.after.size()) << "no recorded line for " << output.file;
  }
}

struct ModeCase {
  std::vector<std::string> arguments;
  // The problem files of the benchmarks run, "" for the built-in position; none: USI mode.
  std::optional<std::vector<std::string>> benchmarks;
};

void PrintTo(const ModeCase& mode, std::ostream* os) {
  for (const std::string& argument : mode.arguments) *os << "'" << argument << "' ";
}

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

// The benchmarks run here stop at their first test of the clock (0 seconds): only what they
// write is checked. Standard output stays empty, and every problem file reports its own moves.
TEST_P(ModeTest, SelectsTheBenchmarkOrTheProtocol) {
  const ModeCase& mode = GetParam();
  const BenchmarkHome home(mode.benchmarks.has_value());
  const EngineRun run = home.run(mode.arguments);
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, 0) << run.errors;
  if (!mode.benchmarks) {
    EXPECT_EQ(run.lines, handshakeLines());
    EXPECT_EQ(run.errors.find("benchmark start"), std::string::npos);
    return;
  }
  EXPECT_TRUE(run.lines.empty());
  const std::vector<BenchmarkOutput> outputs = benchmarkOutputs(run.errors);
  ASSERT_EQ(outputs.size(), mode.benchmarks->size()) << run.errors;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string& file = (*mode.benchmarks)[i];
    ASSERT_EQ(outputs[i].file, file) << "benchmark " << i;
    EXPECT_EQ(outputs[i].board, file.empty() ? BuiltInBenchmarkBoard : home.initialBoard()) << file;
    expectBenchmarkReports(outputs[i], file.empty() ? "" : home.recordedLine(file));
  }
}

const std::string QuickBenchmark = "--benchmark-seconds=0";

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeTest,
    ::testing::Values(ModeCase{{}, std::nullopt}, ModeCase{{"--profile"}, std::nullopt},
                      ModeCase{{"--benchmark-more", "0"}, std::nullopt},
                      ModeCase{{"--benchmark-seconds", "5"}, std::nullopt},
                      ModeCase{{"--benchmark", QuickBenchmark}, std::vector<std::string>{""}},
                      ModeCase{{"--benchmark", "--benchmark-more", "5", QuickBenchmark}, std::vector<std::string>{""}},
                      ModeCase{{"--benchmark", "--read-from-file", "commands.txt", QuickBenchmark},
                               std::vector<std::string>{""}},
                      ModeCase{{"--benchmark-more", "3", QuickBenchmark}, firstBenchmarkFiles(3)},
                      ModeCase{{"--benchmark-more", "5", "--profile", QuickBenchmark}, firstBenchmarkFiles(5)},
                      ModeCase{{"--benchmark-more", "20", QuickBenchmark}, firstBenchmarkFiles(20)},
                      ModeCase{{"--benchmark-more", "1000", QuickBenchmark}, firstBenchmarkFiles(1000)}));

// A search of two seconds (the table set-up alone may take half a second on a loaded machine):
// the report lines carry a node count and clocks per node. A sanitizer build on a starved
// processor can spend two seconds before the first node, so there the search gets ten times as
// long.
TEST(BenchmarkTest, TheBuiltInPositionIsSearchedAndReported) {
  const BenchmarkHome home(true);
  const std::string seconds = std::to_string(2 * SANITIZER_WAIT_STRETCH);
  const EngineRun run = home.run({"--benchmark", "--benchmark-seconds", seconds});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.lines.empty());
  std::string board;
  for (const std::string& line : BuiltInBenchmarkBoard) board += line + "\n";
  EXPECT_NE(run.errors.find("benchmark start \n" + board + "\n"), std::string::npos) << run.errors;
  const std::vector<BenchmarkOutput> outputs = benchmarkOutputs(run.errors);
  ASSERT_EQ(outputs.size(), 1u);
  expectBenchmarkReports(outputs[0], "");
  for (const std::string& line : outputs[0].after)
    if (line.rfind("search ", 0) == 0 && line.find(" : take ") != std::string::npos) {
      const std::optional<BenchmarkReportLine> report = parseBenchmarkReport(line, "search ");
      ASSERT_TRUE(report) << line;
      EXPECT_GT(report->loop, 0u) << line;
    }
}

struct BenchmarkFailureCase {
  std::string name;
  bool learnedData;
  std::vector<std::string> removed;  // under the library's home
  std::vector<std::string> arguments;
  // Lines that start with these texts, in this order.
  std::vector<std::string> messages;
  std::vector<std::string> benchmarks;  // the files whose benchmark started
  // Learned data of this kind written over the home's first.
  std::optional<eval::ml::GeneratedDataMode> learnedDataMode = std::nullopt;
};

void PrintTo(const BenchmarkFailureCase& failure, std::ostream* os) { *os << failure.name; }

class BenchmarkFailureTest : public ::testing::TestWithParam<BenchmarkFailureCase> {};

// A failure ends the program in order: the reports before it, its text once, failure status.
TEST_P(BenchmarkFailureTest, EndsTheProgramWithTheReason) {
  const BenchmarkFailureCase& failure = GetParam();
  BenchmarkHome home(failure.learnedData);
  if (failure.learnedDataMode) home.installLearnedData(*failure.learnedDataMode);
  for (const std::string& name : failure.removed) home.remove(name);
  std::vector<std::string> arguments = failure.arguments;
  arguments.push_back(QuickBenchmark);
  const EngineRun run = home.run(arguments);
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_TRUE(run.lines.empty());
  const std::vector<std::string> errors = splitLines(run.errors);
  std::size_t next = 0;
  for (const std::string& message : failure.messages) {
    while (next < errors.size() && errors[next].rfind(message, 0) != 0) ++next;
    EXPECT_LT(next, errors.size()) << "'" << message << "' missing or out of order in\n" << run.errors;
  }
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& line) { return line.rfind("benchmark failed: ", 0) == 0; }),
            1);
  const std::vector<BenchmarkOutput> outputs = benchmarkOutputs(run.errors);
  ASSERT_EQ(outputs.size(), failure.benchmarks.size()) << run.errors;
  for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i].file, failure.benchmarks[i]);
}

const std::string MissingBenchmarkProblem = "../data/problems/tidepool_problems/bad_move/004.csa";

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchmarkFailureTest,
    ::testing::Values(
        BenchmarkFailureCase{"MissingProblemFile",
                             true,
                             {"data/problems/tidepool_problems/bad_move/004.csa"},
                             {"--benchmark-more", "3"},
                             {"search+checkmate ", "CsaFile::CsaFile file cannot read " + MissingBenchmarkProblem,
                              "benchmark failed: CsaFile::CsaFile file cannot read " + MissingBenchmarkProblem},
                             {"../data/problems/tidepool_problems/bad_move/002.csa"}},
        BenchmarkFailureCase{"NoRatingModel",
                             true,
                             {"data/rating"},
                             {"--benchmark"},
                             {"error: unable to load rating from", "benchmark failed: load failed"},
                             {}},
        // The learned data are checked as "isready" checks them, before any search.
        BenchmarkFailureCase{"NoDataAtAll",
                             false,
                             {"data"},
                             {"--benchmark-more", "3"},
                             {"Failed to load OpenMidEndingEval data", "Failed to load NewProgress data",
                              "benchmark failed: no learned data in "},
                             {}},
        BenchmarkFailureCase{"NoWeightFile",
                             true,
                             {"data/test-eval.txt"},
                             {"--benchmark"},
                             {"Failed to load OpenMidEndingEval data", "benchmark failed: learned data not usable: "},
                             {}},
        // Data of zeros value a pawn at nothing: refused as "isready" refuses them, not searched
        // on (the search's lines divide by the pawn).
        BenchmarkFailureCase{"LearnedDataOfZeros",
                             true,
                             {},
                             {"--benchmark"},
                             {"benchmark failed: learned data not usable: "},
                             {},
                             eval::ml::GeneratedDataMode::Zero}),
    [](const ::testing::TestParamInfo<BenchmarkFailureCase>& row) { return row.param.name; });

}  // namespace
}  // namespace zuk::test

/*
 * Sets up engine runs in a temporary directory whose "home" holds learned data copied from one set
 * generated once per test program, plus freshly written rating data; every process gets HOME and
 * ZUK_HOME pointing there. A test may damage, replace or add files in its own world before calling
 * start or run. The remaining helpers build the expected handshake, check a USI move against a
 * position's legal moves, and cut the clock figures out of a search info line.
 */
#include "usi/engine_fixture.h"

#include "game/book_writer.h"
#include "move_generation/all_moves.h"
#include "rating/rating_data_writer.h"
#include "record/usi.h"
#include "state/num_effect_state.h"

#include <boost/filesystem.hpp>

#include <algorithm>

namespace zuk::test {

// Generated on the first call only: both are function-local statics, initialized once
// (thread-safely since C++11), and the lambda's result is kept just to make it run. The directory
// lives until the program ends.
const TemporaryDirectory& generatedLearnedDataHome() {
  static const TemporaryDirectory home;
  static const bool made = [] {
    eval::ml::generateLearnedData(home.path(), eval::ml::GeneratedDataOptions());
    return true;
  }();
  (void)made;
  return home;
}

// The learned-data files each world copies; the rating data is written separately.
const std::vector<std::string>& learnedDataFileNames() {
  static const std::vector<std::string> names = {"test-eval.txt", "test-progress.txt", "sibling-attack.pair"};
  return names;
}

// The engine cannot play without its learned data and its move-rating model, so every world has
// our generated ones: the learned data copied from one generated set (a test may damage its own
// copy), the rating data written.
EngineWorld::EngineWorld(std::string program) : program_(std::move(program)) {
  // Parent directories must exist before copy_file; the world's directory is new, so no copy meets
  // an existing target.
  boost::filesystem::create_directories(directory_.file("home/data"));
  for (const std::string& name : learnedDataFileNames())
    boost::filesystem::copy_file(generatedLearnedDataHome().file("data/" + name), directory_.file("home/data/" + name));
  rating::writeNeutralRatingData(directory_.file("home/data/rating"));
}

// HOME is the world's directory itself and ZUK_HOME the "home" below it.
std::map<std::string, std::string> EngineWorld::environment() const {
  return {{"HOME", directory_.path()}, {"ZUK_HOME", directory_.file("home")}};
}

void EngineWorld::installBook(const std::vector<std::string>& line) {
  game_playing::WeightedBookBuilder builder;
  int state = builder.startState();
  // Each move is added from the state the previous one reached, with weight 1, so the book holds
  // one line from the start position.
  for (const std::string& move : line) state = builder.addUsiMove(state, move, 1);
  builder.writeFile(directory_.file("home/data/joseki.dat"));
}

// Writes data of the given mode into this world's home only, leaving the shared generated set as
// it is.
void EngineWorld::installLearnedData(eval::ml::GeneratedDataMode mode) {
  eval::ml::GeneratedDataOptions options;
  options.mode = mode;
  eval::ml::generateLearnedData(directory_.file("home"), options);
}

// start gives a process to talk to step by step, while run sends the whole input at once and
// returns the collected result.
std::unique_ptr<EngineProcess> EngineWorld::start(const std::vector<std::string>& arguments) const {
  return std::make_unique<EngineProcess>(program_, arguments, environment());
}

EngineRun EngineWorld::run(const std::string& input, const std::vector<std::string>& arguments) const {
  return runEngine(program_, arguments, input, environment());
}

// The exact lines the engine must answer to "usi", with the option defaults filled in.
std::vector<std::string> handshakeLines(int limitDepth, int bookDepth, int multiPVWidth, const std::string& csaFile,
                                        const std::string& inputLogFile) {
  return {
      "id name velmora r2251",
      "id author corvane",
      "option name LimitDepth type spin default " + std::to_string(limitDepth) + " min 4 max 10",
      "option name BookDepth type spin default " + std::to_string(bookDepth) + " min 0 max 100",
      "option name MultiPVWidth type spin default " + std::to_string(multiPVWidth) + " min 0 max 1000",
      "option name CSAFile type string default " + csaFile,
      "option name InputLogFile type string default " + inputLogFile,
      "usiok",
  };
}

// A text is legal when some move from generateAllLegalMoves prints as it; `move` may be null when
// only the answer is wanted.
bool isLegalUsiMove(const state::SimpleState& position, const std::string& text, Move* move) {
  state::NumEffectState state(position);
  move_generation::MoveVector legal;
  move_generation::generateAllLegalMoves(state, legal);
  for (Move candidate : legal)
    if (record::usi::moveToStr(candidate) == text) {
      if (move) *move = candidate;
      return true;
    }
  return false;
}

state::SimpleState positionAfter(const std::string& text) {
  state::SimpleState position;
  record::usi::parse(text, position);
  return position;
}

// Returns "" when generateLegalMoves finds no move, otherwise the first move found.
std::string someLegalMove(const state::SimpleState& position) {
  state::NumEffectState state(position);
  move_generation::MoveVector legal;
  move_generation::generateLegalMoves(state, legal);
  return legal.empty() ? "" : record::usi::moveToStr(legal[0]);
}

// Returns "" for any other line; otherwise the first " elapsed", " byoyomi" and " increment" are
// cut out, so "...limit 900 elapsed 100" gives "900 100".
std::string clockOfInfoLine(const std::string& line) {
  const std::string prefix = "info string stand-in search: limit ";
  if (line.rfind(prefix, 0) != 0) return "";
  std::string rest = line.substr(prefix.size());
  for (const char* word : {" elapsed", " byoyomi", " increment"}) {
    const std::size_t at = rest.find(word);
    if (at != std::string::npos) rest.erase(at, std::string(word).size());
  }
  return rest;
}

}  // namespace zuk::test

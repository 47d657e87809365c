// The engine program answers with its search: small transcripts at LimitDepth 4, each answer
// checked against the independent move reference, each output line against the whole grammar of
// what the engine may write, and each principal variation replayed move by move.

#include "usi/engine_fixture.h"

#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

bool isSearchedBestmove(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }

// A byoyomi far beyond what a search to LimitDepth 4 takes here on any machine: the depth limit
// ends every search, so that it finds the same moves and shows the same lines on a starved
// processor as on a quiet one.
const std::string DEPTH_BOUND_GO = "go btime 0 wtime 0 byoyomi 600000";
// How long the tests wait for the engine: its "readyok" after loading its data, and an answer (of
// a search to LimitDepth 4, or after "stop"), on a processor shared with much other work.
constexpr auto ENGINE_WAIT = 300s;

// Every line the engine may write after the handshake, each as a whole.
bool isEngineLine(const std::string& line) {
  static const std::string m = "([1-9][a-i][1-9][a-i]\\+?|[PLNSGBR]\\*[1-9][a-i])";
  static const std::regex forms[] = {
      std::regex("readyok"),
      std::regex("bestmove (" + m + "|resign|win)"),
      std::regex("info depth [0-9]+"),
      std::regex("info depth [0-9]+ seldepth [0-9]+ time [0-9]+( multipv [1-9][0-9]*)? score (cp -?[0-9]+|mate "
                 "(-?[1-9][0-9]*|[+-])) nodes [0-9]+ nps [0-9]+ pv " +
                 m + "( " + m + ")*"),
      std::regex("info time [0-9]+ nodes [0-9]+ nps [0-9]+"),
      std::regex("info currmove " + m),
      std::regex("info hashfull [0-9]+"),
      std::regex("info string .*"),
  };
  for (const std::regex& form : forms)
    if (std::regex_match(line, form)) return true;
  return false;
}

bool isPvLine(const std::string& line) { return line.find(" pv ") != std::string::npos; }

std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream is(text);
  std::vector<std::string> words;
  for (std::string word; is >> word;) words.push_back(word);
  return words;
}

// The move of the reference's legal moves written as `text`; MOVE_INVALID when none is.
Move referenceMoveOf(const state::SimpleState& position, const std::string& text) {
  for (Move move : referenceLegalMoves(position))
    if (record::usi::moveToStr(move) == text) return move;
  return MOVE_INVALID;
}

// Whether the principal variation of an "info … pv" line is legal in sequence from the position.
bool pvIsLegal(const state::SimpleState& start, const std::string& line, std::string* why) {
  const std::vector<std::string> words = wordsOf(line.substr(line.find(" pv ") + 4));
  state::NumEffectState position(start);
  for (const std::string& text : words) {
    const Move move = referenceMoveOf(position, text);
    if (move == MOVE_INVALID) {
      *why = text + " is not legal in the line " + line;
      return false;
    }
    position.makeMove(move);
  }
  return true;
}

// The line's score word after "score": "cp" or "mate", and the number or sign after it.
std::pair<std::string, std::string> scoreOf(const std::string& pvLine) {
  const std::vector<std::string> words = wordsOf(pvLine.substr(pvLine.find(" score ") + 7));
  return {words.at(0), words.at(1)};
}

// What a search said and answered.
struct SearchedAnswer {
  std::string move;
  std::vector<std::string> lines;
};

// A world with our learned data and an engine at LimitDepth 4, past "isready".
class SearchingEngine {
 public:
  SearchingEngine() : world_(enginePath()) {
    process_ = world_.start();
    handshook_ = process_->handshake();
    process_->send("setoption name LimitDepth value 4");
    process_->send("isready");
    ready_ = process_->waitForPrefix("readyok", ENGINE_WAIT).has_value();
  }

  bool ready() const { return handshook_ && ready_; }
  EngineProcess& process() { return *process_; }

  SearchedAnswer answer(const std::string& position, const std::string& go) {
    process_->send(position);
    process_->send(go);
    SearchedAnswer result;
    const auto line = process_->waitFor(isSearchedBestmove, ENGINE_WAIT);
    result.lines = process_->skipped();
    if (line) {
      result.move = line->substr(9);
      result.lines.push_back(*line);
    }
    return result;
  }

  // The error stream holds none of the search's fault lines.
  void expectNoSearchFault() {
    const std::string errors = process_->errorText();
    for (const char* fault : {"hash collision", "?? invalid move in table", "pv error ", "search failed"})
      EXPECT_EQ(errors.find(fault), std::string::npos) << fault << " in:\n" << errors;
  }

 private:
  EngineWorld world_;
  std::unique_ptr<EngineProcess> process_;
  bool handshook_ = false;
  bool ready_ = false;
};

struct SearchedCase {
  const char* name;
  const char* sfen;
  // What the answer must be: one of these words, or (empty) any legal move.
  std::vector<std::string> answers;
  // The shortest mate of the position (1, 3; 0: none looked for): the answer must start a mate
  // that long.
  int mateLength = 0;
  // Never this answer.
  std::string forbidden = "";
  // The last principal variation's score must be positive.
  bool scoreAhead = false;
};

// One engine answers every position in turn: each "position" starts a new game.
TEST(SearchedAnswerTest, AnswersLegallyAndShowsItsSearch) {
  const SearchedCase cases[] = {
      // G*1b, guarded by the pawn, is the only mate.
      {"mate in one", "8k/9/8P/9/9/9/9/9/K8 b G 1", {"G*1b"}, 1},
      {"mate in three", "9/8k/6K2/9/9/9/9/9/9 b RNP 1", {}, 3},
      // Each side's rook stands free to the other's.
      {"hanging rook taken by BLACK", "4k4/9/7r1/9/9/9/9/7R1/4K4 b - 1", {"2h2c", "2h2c+"}, 0, "", true},
      {"hanging rook taken by WHITE", "4k4/1r7/9/9/9/9/1R7/9/4K4 w - 1", {"8b8g", "8b8g+"}, 0, "", true},
      // P*1b would mate: the gold guards it and WHITE's own pieces block 2a and 2b.
      {"no pawn-drop mate", "7nk/7s1/7G1/9/9/9/9/9/K8 b P 1", {}, 0, "P*1b"},
      {"a mate problem with one king", "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1", {}, 0},
      {"an entered king declares", "KGGGGSSSS/LLLL5/9/9/9/9/9/9/4k4 b 2R2B18p 1", {"win"}},
      {"no legal move", "l3k4/9/9/9/9/9/9/g8/K8 b - 1", {"resign"}},
  };
  SearchingEngine engine;
  ASSERT_TRUE(engine.ready());
  for (const SearchedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const state::SimpleState start = stateFromSfen(c.sfen);
    if (c.mateLength > 0) {
      ASSERT_EQ(referenceMateLength(start, 5), c.mateLength) << "the row's premise";
    }
    const SearchedAnswer answer = engine.answer(std::string("position sfen ") + c.sfen, DEPTH_BOUND_GO);
    ASSERT_FALSE(answer.move.empty()) << "no answer";
    for (const std::string& line : answer.lines) EXPECT_TRUE(isEngineLine(line)) << line;

    if (!c.answers.empty()) {
      EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), answer.move), c.answers.end()) << answer.move;
    } else {
      EXPECT_NE(referenceMoveOf(start, answer.move), MOVE_INVALID) << answer.move << " is not legal";
    }
    EXPECT_NE(answer.move, c.forbidden);
    if (c.mateLength > 0) {
      const Move move = referenceMoveOf(start, answer.move);
      EXPECT_TRUE(move != MOVE_INVALID && referenceMoveMatesWithin(start, move, c.mateLength)) << answer.move;
    }

    // A searched move comes after the lines of its search, each line legal from the position.
    const bool searched = answer.move != "resign" && answer.move != "win";
    std::vector<std::string> pvLines;
    for (const std::string& line : answer.lines)
      if (isPvLine(line)) pvLines.push_back(line);
    if (searched) {
      ASSERT_FALSE(pvLines.empty()) << "no principal variation before " << answer.move;
    }
    for (const std::string& line : pvLines) {
      std::string why;
      EXPECT_TRUE(pvIsLegal(start, line, &why)) << why;
    }
    if (c.scoreAhead && !pvLines.empty()) {
      const auto [kind, value] = scoreOf(pvLines.back());
      EXPECT_TRUE(kind == "mate" ? value[0] != '-' : std::stoi(value) > 0) << pvLines.back();
    }
    // A found mate reads as one to a GUI, with its length when the line shows it whole.
    if (c.mateLength == 1 && !pvLines.empty()) {
      EXPECT_EQ(scoreOf(pvLines.back()), std::make_pair(std::string("mate"), std::string("1"))) << pvLines.back();
    }
  }
  engine.process().send("quit");
  EXPECT_EQ(engine.process().waitExit(ENGINE_WAIT), 0);
  engine.expectNoSearchFault();
}

// With a multi-PV width a GUI reads the lines of one root search (each after its "info depth"
// line) as numbered lines: numbered from 1 without gaps or repeats, best first, each root move
// once, and each line legal from the position.
TEST(SearchedAnswerTest, MultiPVLinesAreNumberedBestFirst) {
  SearchingEngine engine;
  ASSERT_TRUE(engine.ready());
  engine.process().send("setoption name MultiPVWidth value 1000");
  const std::string moves = "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b 2e2d 2c2d 2h2d";
  const SearchedAnswer answer = engine.answer("position startpos moves " + moves, DEPTH_BOUND_GO);
  ASSERT_FALSE(answer.move.empty()) << "no answer";
  state::NumEffectState position{state::SimpleState(state::HIRATE)};
  for (const std::string& text : wordsOf(moves)) position.makeMove(referenceMoveOf(position, text));
  std::size_t largestSet = 0;
  std::vector<std::string> set;  // the first moves of the current root search's lines
  int lastScore = 0;
  for (const std::string& line : answer.lines) {
    EXPECT_TRUE(isEngineLine(line)) << line;
    const std::vector<std::string> words = wordsOf(line);
    if (words.size() == 3 && words[1] == "depth") set.clear();
    if (!isPvLine(line)) continue;
    const auto number = std::find(words.begin(), words.end(), "multipv");
    ASSERT_NE(number, words.end()) << line;
    EXPECT_EQ(number[1], std::to_string(set.size() + 1)) << line;
    const auto [kind, value] = scoreOf(line);
    ASSERT_EQ(kind, "cp") << line;
    if (!set.empty()) {
      EXPECT_LE(std::stoi(value), lastScore) << line;
    }
    lastScore = std::stoi(value);
    const std::string first = wordsOf(line.substr(line.find(" pv ") + 4)).at(0);
    EXPECT_EQ(std::find(set.begin(), set.end(), first), set.end()) << line;
    set.push_back(first);
    largestSet = std::max(largestSet, set.size());
    std::string why;
    EXPECT_TRUE(pvIsLegal(position, line, &why)) << why;
  }
  EXPECT_GE(largestSet, 5u) << "ten pawns' width shows many root moves here";
  engine.process().send("quit");
  EXPECT_EQ(engine.process().waitExit(ENGINE_WAIT), 0);
  engine.expectNoSearchFault();
}

// "go infinite" holds its answer until "stop"; "isready" is answered while it searches; a "stop"
// after the answer reaches nothing; a "quit" during a search lets it answer first.
TEST(SearchedStopTest, StopIsreadyAndQuitAroundASearch) {
  SearchingEngine engine;
  ASSERT_TRUE(engine.ready());
  EngineProcess& process = engine.process();
  const state::SimpleState start(state::HIRATE);
  const auto expectWholeLines = [&process] {
    for (const std::string& line : process.skipped()) EXPECT_TRUE(isEngineLine(line)) << line;
  };

  // "stop" right behind "go infinite": a legal answer.
  process.send("position startpos");
  process.send("go infinite");
  process.send("stop");
  auto answer = process.waitFor(isSearchedBestmove, ENGINE_WAIT);
  ASSERT_TRUE(answer.has_value());
  expectWholeLines();
  EXPECT_NE(referenceMoveOf(start, answer->substr(9)), MOVE_INVALID) << *answer;

  // "isready" mid-search: "readyok" and no early answer.
  process.send("go infinite");
  std::this_thread::sleep_for(50ms);
  process.send("isready");
  const auto ready = process.waitFor(
      [](const std::string& line) { return line == "readyok" || isSearchedBestmove(line); }, ENGINE_WAIT);
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(*ready, "readyok");
  expectWholeLines();
  process.send("stop");
  answer = process.waitFor(isSearchedBestmove, ENGINE_WAIT);
  ASSERT_TRUE(answer.has_value());
  expectWholeLines();
  EXPECT_NE(referenceMoveOf(start, answer->substr(9)), MOVE_INVALID) << *answer;

  // A "stop" after the answer leaves the next search whole: a searched move, not a resignation.
  process.send("stop");
  process.send("position startpos moves 7g7f");
  process.send(DEPTH_BOUND_GO);
  answer = process.waitFor(isSearchedBestmove, ENGINE_WAIT);
  ASSERT_TRUE(answer.has_value());
  expectWholeLines();
  EXPECT_NE(referenceMoveOf(positionAfter("startpos moves 7g7f"), answer->substr(9)), MOVE_INVALID) << *answer;
  const bool searchedLine = std::any_of(process.skipped().begin(), process.skipped().end(),
                                        [](const std::string& line) { return isPvLine(line); });
  EXPECT_TRUE(searchedLine) << "the answer came without a search";

  // "quit" during "go infinite": the answer, then the end.
  process.send("position startpos");
  process.send("go infinite");
  std::this_thread::sleep_for(50ms);
  process.send("quit");
  answer = process.waitFor(isSearchedBestmove, ENGINE_WAIT);
  ASSERT_TRUE(answer.has_value());
  expectWholeLines();
  EXPECT_NE(referenceMoveOf(start, answer->substr(9)), MOVE_INVALID) << *answer;
  EXPECT_EQ(process.waitExit(ENGINE_WAIT), 0);
  engine.expectNoSearchFault();
}

// A "go" before the first "isready" finds no evaluation loaded: it is answered at once without a
// search, and before each such answer the GUI hears why, as standard error does; once "isready"
// has loaded the data the answers are searched and nothing of it is said.
TEST(SearchedAnswerTest, AGoBeforeTheFirstIsreadySaysWhyItIsNotSearched) {
  const std::string notice = "no search: evaluation function not initialized";
  const std::string go = "go btime 0 wtime 0 byoyomi 1000";
  const EngineWorld world(enginePath());
  const std::unique_ptr<EngineProcess> engine = world.start();
  ASSERT_TRUE(engine->handshake());
  // The first answer starts a game; the second, on that answer and a reply, continues it.
  std::string position = "startpos";
  for (int answer = 0; answer < 3; ++answer) {
    SCOPED_TRACE(position);
    const bool ready = answer == 2;
    if (ready) {
      engine->send("isready");
      ASSERT_TRUE(engine->waitForPrefix("readyok", ENGINE_WAIT));
    }
    engine->send("position " + position);
    engine->send(go);
    const auto bestmove = engine->waitFor(isSearchedBestmove, ENGINE_WAIT);
    ASSERT_TRUE(bestmove);
    const std::vector<std::string> lines = engine->skipped();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info string " + notice), ready ? 0 : 1)
        << ::testing::PrintToString(lines);
    const std::string move = bestmove->substr(9);
    ASSERT_TRUE(isLegalUsiMove(positionAfter(position), move)) << move;
    position += (answer == 0 ? " moves " : " ") + move;
    position += " " + someLegalMove(positionAfter(position));
  }
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(ENGINE_WAIT), 0);
  const std::string errors = engine->errorText();
  std::size_t told = 0;
  for (std::size_t at = errors.find(notice); at != std::string::npos; at = errors.find(notice, at + 1)) ++told;
  EXPECT_EQ(told, 2u) << errors;
}

}  // namespace
}  // namespace zuk::test

// "go mate" as a GUI sees it: the engine program's lines for each position, the mating lines
// replayed by the reference.

#include "usi/engine_fixture.h"

#include "checkmate/mate_fixtures.h"
#include "record/usi.h"
#include "support/mate_reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <thread>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

bool isInfo(const std::string& line) { return line.rfind("info time ", 0) == 0; }
bool isAnswer(const std::string& line) { return line.rfind("checkmate", 0) == 0; }

// The SFEN of the position turned round: the board rotated, the colours of pieces, side to move
// and hands swapped.
std::string turnedSfen(const std::string& sfen) {
  std::istringstream is(sfen);
  std::string board, side, hands;
  is >> board >> side >> hands;
  std::vector<std::string> cells;  // 81 cells, "" for empty, "+p" for promoted
  for (std::size_t i = 0; i < board.size(); ++i) {
    const char c = board[i];
    if (c == '/') continue;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      cells.insert(cells.end(), c - '0', "");
    } else if (c == '+') {
      cells.push_back(std::string("+") + board[++i]);
    } else {
      cells.push_back(std::string(1, c));
    }
  }
  auto swapCase = [](std::string text) {
    for (char& c : text)
      c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(static_cast<unsigned char>(c));
    return text;
  };
  std::string turned;
  for (int rank = 0; rank < 9; ++rank) {
    int empty = 0;
    for (int file = 0; file < 9; ++file) {
      const std::string& cell = cells[80 - (rank * 9 + file)];
      if (cell.empty()) {
        ++empty;
        continue;
      }
      if (empty > 0) turned += std::to_string(empty);
      empty = 0;
      turned += swapCase(cell);
    }
    if (empty > 0) turned += std::to_string(empty);
    if (rank < 8) turned += "/";
  }
  return turned + (side == "b" ? " w " : " b ") + (hands == "-" ? hands : swapCase(hands)) + " 1";
}

TEST(TurnedSfenTest, TurnsTheBoardSidesAndHands) {
  EXPECT_EQ(turnedSfen("4k4/9/4P4/9/9/9/9/9/4K4 b G 1"), "4k4/9/9/9/9/9/4p4/9/4K4 w g 1");
  EXPECT_EQ(turnedSfen("7lk/7p1/9/9/9/9/9/9/4K4 b R2p 1"), "4k4/9/9/9/9/9/9/1P7/KL7 w r2P 1");
  EXPECT_EQ(turnedSfen("k8/+r8/1+P7/9/9/9/9/9/9 b - 1"), "9/9/9/9/9/9/7+p1/8+R/8K w - 1");
}

// What the engine wrote for one "go mate": its info lines and its answer.
struct MateOutput {
  std::vector<std::string> infos;
  std::string answer;
  std::vector<std::string> others;
};

// One engine run: each position gets "position <text>" and the go command, the next only after
// the answer (a new "go mate" would stop a search still running); the output after the
// handshake is cut into one part per answer.
std::vector<MateOutput> askEngine(const std::vector<std::string>& positions, const std::string& go = "go mate 3000") {
  EngineWorld world;
  auto engine = world.start();
  EXPECT_TRUE(engine->handshake());
  std::vector<MateOutput> outputs;
  for (const std::string& p : positions) {
    engine->send("position " + p);
    engine->send(go);
    MateOutput& out = outputs.emplace_back();
    const auto answer = engine->waitFor(isAnswer);
    if (!answer) {
      ADD_FAILURE() << "no answer for " << p;
      break;
    }
    out.answer = *answer;
    for (const std::string& line : engine->skipped()) (isInfo(line) ? out.infos : out.others).push_back(line);
  }
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
  EXPECT_TRUE(engine->remainingLines().empty()) << "lines after the last answer";
  return outputs;
}

// The moves of a "checkmate" answer, read in the position they are played from.
std::vector<Move> movesOf(const std::string& answer, state::SimpleState position) {
  std::istringstream is(answer.substr(std::string("checkmate").size()));
  std::vector<Move> moves;
  std::string word;
  while (is >> word) {
    Move move;
    if (!isLegalUsiMove(position, word, &move)) {
      ADD_FAILURE() << word << " is not legal in the line " << answer;
      return moves;
    }
    moves.push_back(move);
    position.makeMove(move);
  }
  return moves;
}

TEST(GoMateTranscriptTest, AnswersTheHandBuiltPositions) {
  struct Case {
    std::string position;
    std::vector<std::string> answers;  // any of them
    std::size_t infoLines;
  };
  std::vector<std::string> rookDrops;
  for (char rank = 'c'; rank <= 'i'; ++rank) rookDrops.push_back(std::string("checkmate R*1") + rank);
  const std::vector<Case> cases = {
      {"sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1", {"checkmate G*5b"}, 1},
      {"sfen 4k4/9/9/9/9/9/4p4/9/4K4 w g 1", {"checkmate G*5h"}, 1},
      {"sfen 7lk/7p1/9/9/9/9/9/9/4K4 b R 1", rookDrops, 1},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1", {"checkmate nomate"}, 1},
      {"sfen 7lk/7p1/8K/9/9/9/9/9/9 b P 1", {"checkmate nomate"}, 1},  // only a pawn drop would mate
      {"sfen 9/9/9/9/9/9/9/9/4K4 b G 1", {"checkmate nomate"}, 0},     // no king to mate
  };
  std::vector<std::string> positions;
  for (const Case& c : cases) positions.push_back(c.position);
  const std::vector<MateOutput> outputs = askEngine(positions);
  ASSERT_EQ(outputs.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const MateOutput& out = outputs[i];
    EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), out.answer), c.answers.end()) << c.position << out.answer;
    EXPECT_EQ(out.infos.size(), c.infoLines) << c.position;
    EXPECT_TRUE(out.others.empty()) << c.position << ": " << out.others.front();
  }
  // The rook drop really mates.
  const state::SimpleState rook = positionAfter(cases[2].position);
  EXPECT_TRUE(isMatingLine(rook, movesOf(outputs[2].answer, rook)));
}

TEST(GoMateTranscriptTest, FrozenMatesOfBothColoursGiveLinesThatReplayAsMates) {
  std::vector<std::string> positions;
  for (const MateFixture& f : MATE_FIXTURES) {
    if (f.mateLength == 0) continue;
    positions.push_back(std::string("sfen ") + f.sfen);
    positions.push_back("sfen " + turnedSfen(f.sfen));
  }
  const std::vector<MateOutput> outputs = askEngine(positions);
  ASSERT_EQ(outputs.size(), positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const state::SimpleState s = positionAfter(positions[i]);
    std::string why;
    EXPECT_TRUE(isMatingLine(s, movesOf(outputs[i].answer, s), &why))
        << positions[i] << ": " << outputs[i].answer << why;
    EXPECT_FALSE(outputs[i].infos.empty());
    EXPECT_TRUE(outputs[i].others.empty());
  }
}

TEST(GoMateTranscriptTest, InfiniteSearchesUntilTheAnswer) {
  const std::vector<MateOutput> outputs = askEngine({"sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1"}, "go mate infinite");
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].answer, "checkmate G*5b");
}

// Before any "position" the initial position is searched; after a refused one nothing is, and
// the answer says why.
TEST(GoMateTranscriptTest, WithoutAReadablePositionNothingIsProven) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("go mate 1000");
  EXPECT_EQ(engine->waitFor(isAnswer), "checkmate nomate");
  engine->send("position sfen nonsense");
  const auto refusal = engine->nextLine();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->rfind("info string position refused: ", 0), 0u) << *refusal;
  engine->send("go mate 1000");
  EXPECT_EQ(engine->nextLine(), *refusal);
  EXPECT_EQ(engine->nextLine(), "checkmate nomate");
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
  EXPECT_TRUE(engine->remainingLines().empty());
}

// A "go mate" behind a running search is handled as a "go" is: the search, timed (the engine's
// own), unlimited or pondering (the stand-in's, which holds its answer until told), stops and
// answers first, then the mate is answered; nothing waits for a "stop".
TEST(GoMateTranscriptTest, AGoMateStopsTheRunningSearchWhichAnswersFirst) {
  const struct {
    std::string program;
    std::string go;
  } cases[] = {
      {enginePath(), "go btime 0 wtime 0 byoyomi 1000"},
      {standInEnginePath(), "go infinite"},
      {standInEnginePath(), "go ponder btime 0 wtime 0 byoyomi 1000"},
  };
  const auto isAnswerLine = [](const std::string& line) { return isAnswer(line) || line.rfind("bestmove ", 0) == 0; };
  for (const auto& c : cases) {
    EngineWorld world(c.program);
    auto engine = world.start();
    ASSERT_TRUE(engine->handshake()) << c.go;
    // The engine program searches once its data are loaded (a sanitizer build takes seconds).
    engine->send("isready");
    ASSERT_TRUE(engine->waitFor([](const std::string& line) { return line == "readyok"; }, 60s)) << c.go;
    engine->send("position startpos moves 7g7f");
    engine->send(c.go);
    engine->send("position sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
    engine->send("go mate 3000");
    std::vector<std::string> answers;
    for (int i = 0; i < 2; ++i) {
      // Each answer comes at once (a search stopped, a mate in one): the bound is a starved machine's.
      const auto line = engine->waitFor(isAnswerLine, 10s);
      if (!line) break;
      answers.push_back(line->rfind("bestmove ", 0) == 0 ? "bestmove" : *line);
      if (i == 0 && answers[0] == "bestmove") {
        EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos moves 7g7f"), line->substr(9))) << *line;
      }
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"bestmove", "checkmate G*5b"})) << c.go;
    engine->send("quit");
    EXPECT_EQ(engine->waitExit(), 0) << c.go;
    for (const std::string& line : engine->remainingLines()) EXPECT_FALSE(isAnswerLine(line)) << c.go << ": " << line;
  }
}

// How long "quit" during a search may take to end the process. A sanitizer build's exit also
// runs the leak check over the whole heap, learned data included, which takes seconds on a busy
// machine: EngineProcess stretches the bound there (SANITIZER_WAIT_STRETCH).
constexpr auto GO_MATE_QUIT_EXIT_BOUND = 500ms;

// A GUI's commands while "go mate" runs on a position without mate: the command loop reads on,
// "stop" and "quit" end the search at once, "isready" answers during it, and a new "go" or
// "go mate" stops it first; every request gets its one answer, in order.
TEST(GoMateTranscriptTest, CommandsDuringTheSearchAreAnsweredInOrder) {
  struct Case {
    std::string next;
    std::vector<std::string> answers;  // in order; "bestmove" stands for any "bestmove" line
  };
  const Case cases[] = {
      {"stop", {"checkmate timeout"}},
      {"quit", {"checkmate timeout"}},
      {"isready", {"readyok", "checkmate timeout"}},
      {"go", {"checkmate timeout", "bestmove"}},
      {"go mate 1000", {"checkmate timeout", "checkmate timeout"}},
  };
  const auto isAnswerLine = [](const std::string& line) {
    return isAnswer(line) || line == "readyok" || line.rfind("bestmove ", 0) == 0;
  };
  // The timed search must still run when the command comes: its limit outlasts the way to its first
  // line and the command's answer, which a sanitizer build on a starved machine stretches to
  // seconds (every case ends it by a command, so the limit costs no time).
  const std::string timed = "go mate " + std::to_string(10000 * SANITIZER_WAIT_STRETCH);
  for (const std::string& first : {timed, std::string("go mate infinite")}) {
    for (const Case& c : cases) {
      const std::string name = first + " then " + c.next;
      EngineWorld world;
      auto engine = world.start();
      ASSERT_TRUE(engine->handshake());
      engine->send("position sfen 4k4/9/9/9/9/9/9/9/4K4 b RB 1");
      engine->send(first);
      // The search runs: its first "info" line (a step can take seconds in a sanitizer build).
      EXPECT_TRUE(engine->waitFor(isInfo, 60s)) << name;
      std::this_thread::sleep_for(200ms);
      const auto sent = std::chrono::steady_clock::now();
      engine->send(c.next);
      std::vector<std::string> answers;
      if (c.next == "quit") {
        EXPECT_EQ(engine->waitExit(GO_MATE_QUIT_EXIT_BOUND), 0) << name;
        for (const std::string& line : engine->remainingLines())
          if (isAnswerLine(line)) answers.push_back(line);
      } else {
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
          // Each answer owed, however long a starved machine holds the engine off its processor.
          const auto line = engine->waitFor(isAnswerLine, 60s);
          ASSERT_TRUE(line) << name;
          answers.push_back(line->rfind("bestmove ", 0) == 0 ? "bestmove" : *line);
          if (i == 0 && c.next == "stop") {
            // The stop ends the mate search, which would otherwise run to its own 10 s or for
            // ever; how soon it answers is the benchmarks' to measure.
            EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s) << name;
          }
          // "readyok" came while the search ran on: "stop" ends it.
          if (i == 0 && c.next == "isready") engine->send("stop");
        }
        engine->send("quit");
        EXPECT_EQ(engine->waitExit(), 0) << name;
        for (const std::string& line : engine->remainingLines()) EXPECT_FALSE(isAnswerLine(line)) << name << line;
      }
      EXPECT_EQ(answers, c.answers) << name;
    }
  }
}

}  // namespace
}  // namespace zuk::test

// "go mate" as a GUI sees it: the engine program's lines for each position, the mating lines
// replayed by the reference.

#include "usi/engine_fixture.h"

#include "checkmate/mate_fixtures.h"
#include "record/usi.h"
#include "support/mate_reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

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

// One engine run: each position gets "position <text>" and the go command; the output after the
// handshake is cut into one part per answer.
std::vector<MateOutput> askEngine(const std::vector<std::string>& positions, const std::string& go = "go mate 3000") {
  EngineWorld world;
  std::string input = "usi\n";
  for (const std::string& p : positions) input += "position " + p + "\n" + go + "\n";
  input += "quit\n";
  const EngineRun run = world.run(input);
  EXPECT_EQ(run.status, 0);
  std::vector<MateOutput> outputs(1);
  const std::size_t handshake = handshakeLines().size();
  for (std::size_t i = handshake; i < run.lines.size(); ++i) {
    const std::string& line = run.lines[i];
    if (isInfo(line)) {
      outputs.back().infos.push_back(line);
    } else if (isAnswer(line)) {
      outputs.back().answer = line;
      outputs.emplace_back();
    } else {
      outputs.back().others.push_back(line);
    }
  }
  EXPECT_TRUE(outputs.back().infos.empty() && outputs.back().others.empty()) << "lines after the last answer";
  outputs.pop_back();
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

TEST(GoMateTranscriptTest, InfiniteSearchesUpToAMinute) {
  const std::vector<MateOutput> outputs = askEngine({"sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1"}, "go mate infinite");
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].answer, "checkmate G*5b");
}

// Before any "position" the initial position is searched; after a refused one nothing is.
TEST(GoMateTranscriptTest, WithoutAReadablePositionNothingIsProven) {
  EngineWorld world;
  const EngineRun run = world.run("usi\ngo mate 1000\nposition sfen nonsense\ngo mate 1000\nquit\n");
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> lines(run.lines.begin() + handshakeLines().size(), run.lines.end());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(isInfo(lines[0]));
  EXPECT_EQ(lines[1], "checkmate nomate");
  EXPECT_EQ(lines[2].rfind("info string position refused: ", 0), 0u);
  EXPECT_EQ(lines[3], "checkmate nomate");
}

// "go mate" while a search holds its answer: the mate is answered at once, and the search goes
// on until "stop".
TEST(GoMateTranscriptTest, AnswersDuringAnUnlimitedSearch) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("position startpos");
  engine->send("go infinite");
  engine->send("position sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
  engine->send("go mate 3000");
  const auto answer = engine->waitFor(isAnswer);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "checkmate G*5b");
  for (const std::string& line : engine->skipped()) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << line;
  engine->send("stop");
  const auto best = engine->waitForPrefix("bestmove ");
  ASSERT_TRUE(best);
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), best->substr(9))) << *best;
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
}

}  // namespace
}  // namespace zuk::test

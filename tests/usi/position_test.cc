// "position" texts that read well but that no game can reach are refused with their reason, like
// the unreadable ones; positions next to them that a game can reach are taken.

#include "usi/engine_fixture.h"
#include "usi/in_process_engine.h"
#include "usi/stand_in_player.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

using namespace std::string_literals;

struct ReachCase {
  std::string position;
  std::string reason;  // empty: the position is taken
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.position; }

class ReachablePositionTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReachablePositionTest, RefusesWhatNoGameReaches) {
  EngineWorld world;
  world.installLearnedData();
  const EngineRun run = world.run("usi\nposition " + GetParam().position + "\nisready\n");
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> expected = handshakeLines();
  if (!GetParam().reason.empty()) {
    expected.push_back("info string position refused: " + GetParam().reason);
    EXPECT_EQ(run.errors, "position refused: " + GetParam().reason + "\n");
  } else {
    EXPECT_EQ(run.errors, "");
  }
  expected.push_back("readyok");
  EXPECT_EQ(run.lines, expected);
}

// WHITE's king in the corner; BLACK's silver holds 2a and its gold 1b and 2b.
const std::string CornerMate = "sfen 8k/6S2/8G/9/9/9/9/9/4K4 b ";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReachablePositionTest,
    ::testing::Values(
        // The whole board: nine ranks of nine squares.
        ReachCase{"sfen 9/9/9 b - 1", "usi: the board must have 9 ranks of 9 squares: 9/9/9"},
        ReachCase{
            "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN b - 1",
            "usi: the board must have 9 ranks of 9 squares: lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN"},
        ReachCase{"sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1", ""}, ReachCase{"sfen 4k4/9/9/9/9/9/9/9/+P3K4 b - 1", ""},
        // Pieces that could never move again, for both players.
        ReachCase{"sfen 4k3P/9/9/9/9/9/9/9/4K4 b - 1", "usi: a pawn on 1a can never move again"},
        ReachCase{"sfen L3k4/9/9/9/9/9/9/9/4K4 b - 1", "usi: a lance on 9a can never move again"},
        ReachCase{"sfen 4k4/1N7/9/9/9/9/9/9/4K4 b - 1", "usi: a knight on 8b can never move again"},
        ReachCase{"sfen 4k4/9/9/9/9/9/9/9/4K3p b - 1", "usi: a pawn on 1i can never move again"},
        ReachCase{"sfen 4k4/9/9/9/9/9/9/n8/4K4 w - 1", "usi: a knight on 9h can never move again"},
        ReachCase{"sfen 4k4/9/N8/9/9/9/9/1l7/4K4 b - 1", ""},
        // The side not to move in check: the side to move could take its king.
        ReachCase{"sfen 4k4/4R4/9/9/9/9/9/9/4K4 b - 1", "usi: the side not to move is in check"},
        ReachCase{"sfen 4k4/9/9/9/9/9/9/4r4/4K4 w - 1", "usi: the side not to move is in check"},
        ReachCase{"sfen 4k4/4R4/9/9/9/9/9/9/4K4 w - 1", ""},
        // A pawn dropped to mate among the moves; a gold dropped there mates lawfully, and without
        // the silver the king escapes the pawn's check.
        ReachCase{CornerMate + "P 1 moves P*1b", "usi: illegal move P*1b (a pawn dropped to mate)"},
        ReachCase{CornerMate + "P2p 1 moves 5i5h P*5e P*1b", "usi: illegal move P*1b (a pawn dropped to mate)"},
        ReachCase{"sfen 8k/9/8G/9/9/9/9/9/4K4 b P 1 moves P*1b", ""}, ReachCase{CornerMate + "G 1 moves G*1b", ""}));

// Texts the parser cannot read are refused with a reason a user can act on, never with the
// word alone or nothing; each refusal is one line on standard error and one to the GUI.
TEST(UnreadablePositionTest, EachRefusalNamesItsReason) {
  const std::pair<std::string, std::string> rows[] = {
      {"position", "nothing after position: startpos or sfen expected"},
      {"position   ", "nothing after position: startpos or sfen expected"},
      {"position x", "\"x\" is neither startpos nor sfen"},
      {"position startpos x", "\"x\" where moves was expected"},
      {"position startpos moves 7g7f x", "usi: illegal move x (too short)"},
      {"position sfen 4k4/9/9/9/9/9/P8/P8/4K4 b - 1", "two unpromoted pawns of one player on one file"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 q - 1", "\"q\" is no side to move: b or w expected"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1 foo", "\"foo\" where moves was expected"},
      // Hands that are not SFEN.
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b P2 1", "usi: a count in hand without its piece after it: P2"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b 2 1", "usi: a count in hand without its piece after it: 2"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b 0P 1", "the pieces in hand \"0P\" cannot be read"},
      // The words echoed show their control bytes escaped.
      {"position \x1b[2J", "\"\\x1b[2J\" is neither startpos nor sfen"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 \x1b - 1", "\"\\x1b\" is no side to move: b or w expected"},
      {"position sfen 4k\x7f"
       "4/9/9/9/9/9/9/9/4K4 b - 1",
       "usi: unknown input \\x7f"},
      {"position startpos moves 7g7f 3c3d\x1b[2J", "usi: illegal move 3c3d\\x1b[2J (not a valid move in the position)"},
      // A refused word is named whole: a NUL in it neither ends it nor is taken for a blank, and a
      // word that is no move is named, not the letters where its squares would be.
      {"position startpos moves 7g7f\0"s, "usi: illegal move 7g7f\\x00 (not a valid move in the position)"},
      {"position startpos moves 7g7f moves 3c3d", "usi: illegal move moves (mo is not a square)"},
      {"position startpos moves 5i5h extra", "usi: illegal move extra (ex is not a square)"},
      {"position startpos moves 7j7f", "usi: illegal move 7j7f (7j is not a square)"},
      {"position startpos moves\0 7g7f"s, "\"moves\\x00\" where moves was expected"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b\0 - 1"s, "\"b\\x00\" is no side to move: b or w expected"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b P\0 1"s, "the pieces in hand \"P\\x00\" cannot be read"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b K\0 1"s, "usi: a king cannot be in hand: K\\x00"},
      {"position sfen 4k4\0/9/9/9/9/9/9/9/4K4 b - 1"s, "usi: unknown input \\x00"},
  };
  EngineWorld world;
  std::string input = "usi\n";
  std::vector<std::string> expected = handshakeLines();
  std::string errors;
  for (const auto& [line, reason] : rows) {
    input += line + "\n";
    expected.push_back("info string position refused: " + reason);
    errors += "position refused: " + reason + "\n";
  }
  const EngineRun run = world.run(input + "quit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.errors, errors);
}

// A word of 1 MiB is echoed cut to a readable length.
TEST(UnreadablePositionTest, ALongWordIsCut) {
  EngineWorld world;
  const EngineRun run = world.run("position sfen " + std::string(1 << 20, 'p') + " b - 1\nquit\n");
  EXPECT_EQ(run.status, 0);
  const std::string reason = "the board \"" + std::string(80, 'p') + "... (1048576 bytes)\" cannot be read";
  EXPECT_EQ(run.lines, std::vector<std::string>{"info string position refused: " + reason});
}

// After a refused "position" every "go" keeps its answer, a resignation (the GUI's game has no
// position the engine can play), and says the refusal again in the line before it, as "go mate"
// does before "checkmate nomate". Steps: a line to send, or "=N" for the lines written since.
struct RefusedGoRow {
  const char* label;
  std::vector<std::string> steps;
  std::vector<std::vector<std::string>> written;  // at each "="
};

void PrintTo(const RefusedGoRow& row, std::ostream* os) { *os << row.label; }

class GoOnARefusedPositionTest : public ::testing::TestWithParam<RefusedGoRow> {};

const std::string Refusal = "position refused: \"garbage\" is neither startpos nor sfen";

TEST_P(GoOnARefusedPositionTest, SaysWhyBeforeItsAnswer) {
  InProcessEngine run(front_end::makeStandInPlayer);
  front_end::Engine& engine = run.engine();
  engine.refusePosition(Refusal);
  std::size_t at = 0;
  for (const std::string& step : GetParam().steps) {
    if (step == "=") {
      engine.waitForAnswer();
      ASSERT_LT(at, GetParam().written.size());
      EXPECT_EQ(run.takeLines(), GetParam().written[at]) << "at the check " << at;
      ++at;
    } else if (step == "stop") {
      engine.stop();
    } else if (step == "ponderhit") {
      engine.ponderhit();
    } else if (step.rfind("go mate", 0) == 0) {
      engine.goMate(1000);
    } else {
      engine.go(front_end::parseGo(step));
    }
  }
  EXPECT_EQ(at, GetParam().written.size());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GoOnARefusedPositionTest,
    ::testing::Values(
        RefusedGoRow{
            "a timed go", {"go btime 0 wtime 0 byoyomi 300", "="}, {{"info string " + Refusal, "bestmove resign"}}},
        RefusedGoRow{"each go of several",
                     {"go btime 1000 wtime 1000", "=", "go", "="},
                     {{"info string " + Refusal, "bestmove resign"}, {"info string " + Refusal, "bestmove resign"}}},
        // The words it does not use are told first, as for any go.
        RefusedGoRow{"a go with words it ignores",
                     {"go movetime 1000", "="},
                     {{"info string go: ignored movetime 1000", "info string " + Refusal, "bestmove resign"}}},
        // A go that holds its answer says why at once and answers when let go.
        RefusedGoRow{
            "go infinite, stop", {"go infinite", "stop", "="}, {{"info string " + Refusal, "bestmove resign"}}},
        RefusedGoRow{"go ponder, ponderhit",
                     {"go ponder btime 0 wtime 0 byoyomi 1000", "ponderhit", "="},
                     {{"info string " + Refusal, "bestmove resign"}}},
        RefusedGoRow{"go mate, as before", {"go mate 1000", "="}, {{"info string " + Refusal, "checkmate nomate"}}}),
    [](const ::testing::TestParamInfo<RefusedGoRow>& row) { return "row" + std::to_string(row.index); });

// The same through the engine program: "position sfen garbage", then "go".
TEST(GoOnARefusedPositionTest, TheEngineProgramSaysWhyBeforeItResigns) {
  EngineWorld world;
  const EngineRun run = world.run("usi\nposition sfen garbage\ngo btime 0 wtime 0 byoyomi 300\nquit\n");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> expected = handshakeLines();
  const std::string refusal = "info string position refused: Invalid piece character: a";
  expected.insert(expected.end(), {refusal, refusal, "bestmove resign"});
  EXPECT_EQ(run.lines, expected);
}

}  // namespace
}  // namespace zuk::test

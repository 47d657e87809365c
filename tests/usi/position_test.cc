// "position" texts that read well but that no game can reach are refused with their reason, like
// the unreadable ones; positions next to them that a game can reach are taken.

#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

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
  const std::pair<const char*, const char*> rows[] = {
      {"position", "nothing after position: startpos or sfen expected"},
      {"position   ", "nothing after position: startpos or sfen expected"},
      {"position x", "\"x\" is neither startpos nor sfen"},
      {"position startpos x", "\"x\" where moves was expected"},
      {"position startpos moves 7g7f x", "usi: illegal move x (too short)"},
      {"position sfen 4k4/9/9/9/9/9/P8/P8/4K4 b - 1", "two unpromoted pawns of one player on one file"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 q - 1", "\"q\" is no side to move: b or w expected"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1 foo", "\"foo\" where moves was expected"},
  };
  EngineWorld world;
  std::string input = "usi\n";
  std::vector<std::string> expected = handshakeLines();
  std::string errors;
  for (const auto& [line, reason] : rows) {
    input += std::string(line) + "\n";
    expected.push_back(std::string("info string position refused: ") + reason);
    errors += std::string("position refused: ") + reason + "\n";
  }
  const EngineRun run = world.run(input + "quit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.errors, errors);
}

}  // namespace
}  // namespace zuk::test

// Every "go" gets exactly one "bestmove", in order; a search told to go on until the GUI says
// so ("go infinite", "go ponder") answers only after "stop" (or "ponderhit"), however soon its
// answer is ready.

#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

bool isBestmove(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }
std::string moveOf(const std::string& bestmove) { return bestmove.substr(std::string("bestmove ").size()); }

// How long a test waits for an answer that is owed: on a processor shared with much other work
// the engine may get little of it, and a bound that passes only on a quiet machine fails sound
// code. Waits that check that no answer comes keep their short bounds.
constexpr auto OWED_ANSWER_WAIT = 60s;

// A burst of commands written at once, the way a GUI that hurries writes them; each round must
// end with exactly two answers: the first for the first position, the second for the second.
struct BurstCase {
  const char* name;
  std::vector<std::string> burst;
};

void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class AnswerOrderTest : public ::testing::TestWithParam<BurstCase> {};

TEST_P(AnswerOrderTest, TwoGoesGetTwoAnswersInOrder) {
  constexpr int Rounds = 200;
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  const state::SimpleState first = positionAfter("startpos");
  const state::SimpleState second = positionAfter("startpos moves 7g7f");
  std::string burst;
  for (const std::string& line : GetParam().burst) burst += line + "\n";
  for (int round = 0; round < Rounds; ++round) {
    engine->send(burst.substr(0, burst.size() - 1));
    const auto a = engine->waitFor(isBestmove, OWED_ANSWER_WAIT);
    const auto b = engine->waitFor(isBestmove, OWED_ANSWER_WAIT);
    ASSERT_TRUE(a && b) << "round " << round;
    ASSERT_TRUE(isLegalUsiMove(first, moveOf(*a))) << "round " << round << ": " << *a;
    ASSERT_TRUE(isLegalUsiMove(second, moveOf(*b))) << "round " << round << ": " << *b;
  }
  // Nothing more is owed: no third answer turns up before "readyok".
  engine->send("isready");
  ASSERT_TRUE(engine->waitFor([](const std::string& line) { return line == "readyok"; }));
  for (const std::string& line : engine->skipped()) EXPECT_FALSE(isBestmove(line)) << line;
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerOrderTest,
    ::testing::Values(BurstCase{"stop between",
                                {"position startpos", "go infinite", "stop", "position startpos moves 7g7f",
                                 "go btime 0 wtime 0 byoyomi 100"}},
                      BurstCase{"no stop between",
                                {"position startpos", "go infinite", "position startpos moves 7g7f",
                                 "go btime 0 wtime 0 byoyomi 100"}},
                      BurstCase{"ponder replaced",
                                {"position startpos", "go ponder", "position startpos moves 7g7f",
                                 "go btime 0 wtime 0 byoyomi 100"}}));

// The answer of a search that holds it is ready at once (a book move, a single legal move, a
// refused position); it goes out only when the GUI lets it go, and then exactly once.
struct HeldCase {
  const char* name;
  std::string position;
  std::string go;
  std::string release;
  std::string answer;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldAnswerTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldAnswerTest, AnswersOnlyWhenLetGo) {
  EngineWorld world;
  world.installBook({"7g7f"});
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("position " + GetParam().position);
  engine->send(GetParam().go);
  engine->send("isready");
  ASSERT_TRUE(engine->waitFor([](const std::string& line) { return line == "readyok"; }));
  EXPECT_FALSE(engine->waitFor(isBestmove, 300ms)) << "answered before " << GetParam().release;
  engine->send(GetParam().release);
  const auto answer = engine->waitFor(isBestmove, OWED_ANSWER_WAIT);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "bestmove " + GetParam().answer);
  // A second "stop" or "ponderhit" owes nothing.
  engine->send("stop");
  engine->send("ponderhit");
  engine->send("isready");
  ASSERT_TRUE(engine->waitFor([](const std::string& line) { return line == "readyok"; }));
  for (const std::string& line : engine->skipped()) EXPECT_FALSE(isBestmove(line)) << line;
}

const std::string SingleReply = "sfen 1r6k/9/9/9/9/9/9/9/K8 b - 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldAnswerTest,
    ::testing::Values(
        HeldCase{"book move, infinite", "startpos", "go infinite", "stop", "7g7f"},
        HeldCase{"book move, ponder, ponderhit", "startpos", "go ponder btime 0 byoyomi 1000", "ponderhit", "7g7f"},
        HeldCase{"book move, ponder, stop", "startpos", "go ponder", "stop", "7g7f"},
        HeldCase{"single reply, infinite", SingleReply, "go infinite", "stop", "9i9h"},
        HeldCase{"single reply, ponder", SingleReply, "go ponder byoyomi 500", "ponderhit", "9i9h"},
        HeldCase{"refused position, infinite", "startpos moves 7g7f 7g7f", "go infinite", "stop", "resign"},
        HeldCase{"refused position, ponder", "startpos moves 1a1b", "go ponder", "ponderhit", "resign"}));

// A pondering search that the opponent's move confirms carries on as the game's search: the next
// "position" with the opponent's reply to its answer continues the same game.
TEST(PonderTest, PonderhitThenTheGameGoesOn) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("setoption name CSAFile value " + world.file("game.csa"));
  engine->send("position startpos");
  engine->send("go btime 60000 wtime 60000");
  const auto first = engine->waitFor(isBestmove);
  ASSERT_TRUE(first);
  std::string moves = "startpos moves " + moveOf(*first);
  moves += " " + someLegalMove(positionAfter(moves));
  engine->send("position " + moves);
  engine->send("go ponder btime 50000 wtime 50000");
  EXPECT_FALSE(engine->waitFor(isBestmove, 200ms));
  engine->send("ponderhit");
  const auto second = engine->waitFor(isBestmove);
  ASSERT_TRUE(second);
  EXPECT_TRUE(isLegalUsiMove(positionAfter(moves), moveOf(*second))) << *second;
  // One game: one header, no replayed moves.
  const std::string log = readFile(world.file("game.csa"));
  EXPECT_EQ(log.find("N+", 1), std::string::npos) << log;
  EXPECT_EQ(log.find("T0\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace zuk::test

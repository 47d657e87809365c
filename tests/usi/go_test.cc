// "go": the clock values it hands to the search, whether a position continues the running game,
// and how a search is stopped, replaced or ended.

#include "usi/engine_fixture.h"
#include "usi/go_request.h"

#include "state/simple_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

bool isBestmoveGo(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }
std::string moveOfGo(const std::string& bestmove) { return bestmove.substr(std::string("bestmove ").size()); }

// Sends a position and a "go" and returns the clock values the search got ("L E B") and the
// answer's move.
struct Answer {
  std::string clock;
  std::string move;
};

// A search that holds its answer until "stop" ("go infinite", "go ponder") is stopped at once.
bool holdsAnswer(const std::string& go) {
  return go.find(" infinite") != std::string::npos || go.find(" ponder") != std::string::npos;
}

Answer searchOnce(EngineProcess& engine, const std::string& position, const std::string& go) {
  engine.send("position " + position);
  engine.send(go);
  if (holdsAnswer(go)) engine.send("stop");
  Answer answer;
  const auto bestmove = engine.waitFor(isBestmoveGo);
  if (bestmove) answer.move = moveOfGo(*bestmove);
  // A move from the book comes without a search.
  for (const std::string& line : engine.skipped())
    if (!clockOfInfoLine(line).empty()) answer.clock = clockOfInfoLine(line);
  return answer;
}

// Starts an unlimited search on the position and waits until it runs.
bool startInfiniteSearch(EngineProcess& engine, const std::string& position) {
  engine.send("position " + position);
  engine.send("go infinite");
  return engine.waitForPrefix("info string stand-in search:").has_value();
}

struct ClockCase {
  std::string position;
  std::string go;
  std::string clock;  // main time, time used, byoyomi and increment in milliseconds, as the search gets them
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.go; }

class GoClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(GoClockTest, HandsTheSearchTheEngineSidesClock) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  const Answer answer = searchOnce(*engine, GetParam().position, GetParam().go);
  EXPECT_EQ(answer.clock, GetParam().clock);
  EXPECT_TRUE(isLegalUsiMove(positionAfter(GetParam().position), answer.move)) << answer.move;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoClockTest,
    ::testing::Values(
        // A "go" that names no clock has one second on each clock, no byoyomi and no increment.
        ClockCase{"startpos", "go", "1000 0 0 0"}, ClockCase{"startpos", "go ponder", "1000 0 0 0"},
        ClockCase{"startpos", "go btime 60000 wtime 50000 byoyomi 10000", "60000 0 10000 0"},
        ClockCase{"startpos moves 7g7f", "go btime 60000 wtime 50000 byoyomi 10000", "50000 0 10000 0"},
        // Each side's own increment.
        ClockCase{"startpos", "go wtime 5000 btime 7000 binc 100 winc 300 byoyomi 2000", "7000 0 2000 100"},
        ClockCase{"startpos moves 7g7f", "go btime 7000 wtime 5000 binc 100 winc 300", "5000 0 0 300"},
        ClockCase{"startpos", "go winc 300 btime 7000", "7000 0 0 0"},
        ClockCase{"startpos", "go binc 2000 btime 4000 binc x", "4000 0 0 2000"},
        // A clock word not sent is 0 once any other is: byoyomi alone has no main time.
        ClockCase{"startpos", "go byoyomi 1000", "0 0 1000 0"},
        ClockCase{"startpos moves 7g7f", "go binc 1000", "0 0 0 0"},
        ClockCase{"startpos", "go byoyomi 3000 byoyomi 4999", "0 0 4999 0"},
        ClockCase{"startpos", "go infinite byoyomi 2000", "0 0 2000 0"},
        // Milliseconds stay milliseconds; a number below zero is 0, one beyond 32 bits the largest.
        ClockCase{"startpos", "go btime 999 byoyomi 800", "999 0 800 0"},
        ClockCase{"startpos", "go btime -5000", "0 0 0 0"},
        ClockCase{"startpos", "go btime 60000 wtime 60000 byoyomi -1000", "60000 0 0 0"},
        ClockCase{"startpos", "go btime 1000000000000 wtime 1000000000000 byoyomi 10000", "2147483647 0 10000 0"},
        // A word that is no number leaves its clock word unused, and the rest is read.
        ClockCase{"startpos", "go btime soon wtime 5000 byoyomi 3000", "0 0 3000 0"},
        ClockCase{"startpos", "go byoyomi 2000 btime x", "0 0 2000 0"},
        // Words are told whole and case-sensitively.
        ClockCase{"startpos", "go BTIME 5000 btimes 6000 BINC 100", "1000 0 0 0"},
        ClockCase{"startpos", "go movetime 500 depth 3", "1000 0 0 0"}));

// The reading of a "go" line, word by word: every clock word by one rule (a negative number is 0,
// a number beyond the clock's range its largest value, a word that is no number unused), the
// clock words not sent, the mode, and what was not used.
TEST(ParseGoTest, ReadsEveryClockWordByOneRule) {
  struct Case {
    const char* line;
    std::int32_t black, white, byoyomi, blackIncrement, whiteIncrement;
    front_end::GoMode mode;
    const char* ignored;
  } cases[] = {
      {"go", 1000, 1000, 0, 0, 0, front_end::GoMode::Timed, ""},
      {"go infinite", 1000, 1000, 3600000, 0, 0, front_end::GoMode::Infinite, ""},
      {"go ponder", 1000, 1000, 0, 0, 0, front_end::GoMode::Ponder, ""},
      {"go byoyomi 1000", 0, 0, 1000, 0, 0, front_end::GoMode::Timed, ""},
      {"go wtime 3000", 0, 3000, 0, 0, 0, front_end::GoMode::Timed, ""},
      {"go winc 500", 0, 0, 0, 0, 500, front_end::GoMode::Timed, ""},
      {"go ponder btime 0 wtime 0 byoyomi 0", 0, 0, 0, 0, 0, front_end::GoMode::Ponder, ""},
      {"go btime 0 wtime 0 byoyomi 2147483647", 0, 0, 2147483647, 0, 0, front_end::GoMode::Timed, ""},
      {"go btime 0 wtime 0 byoyomi 2147483648", 0, 0, 2147483647, 0, 0, front_end::GoMode::Timed, ""},
      {"go btime 1000000000000 wtime 99999999999999999999999 byoyomi 10000", 2147483647, 2147483647, 10000, 0, 0,
       front_end::GoMode::Timed, ""},
      {"go btime -1 wtime -0 byoyomi -1000 binc -5", 0, 0, 0, 0, 0, front_end::GoMode::Timed, ""},
      {"go btime +700 wtime 800", 700, 800, 0, 0, 0, front_end::GoMode::Timed, ""},
      // Words that are no numbers: "1e3", "5s", "-", an empty end.
      {"go btime 1e3 wtime 5s byoyomi - binc", 1000, 1000, 0, 0, 0, front_end::GoMode::Timed,
       "btime 1e3 wtime 5s byoyomi - binc"},
      {"go byoyomi 500 wtime x", 0, 0, 500, 0, 0, front_end::GoMode::Timed, "wtime x"},
      {"go movetime 1000", 1000, 1000, 0, 0, 0, front_end::GoMode::Timed, "movetime 1000"},
      {"go depth 5 btime 100 nodes 9 searchmoves 7g7f", 100, 0, 0, 0, 0, front_end::GoMode::Timed,
       "depth 5 nodes 9 searchmoves 7g7f"},
      {"go  byoyomi   300 ", 0, 0, 300, 0, 0, front_end::GoMode::Timed, ""},
      // Words not used are kept as they are echoed: control bytes escaped.
      {"go \x1b[2J btime 5 wtime \x07", 5, 0, 0, 0, 0, front_end::GoMode::Timed, "\\x1b[2J wtime \\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const front_end::GoRequest request = front_end::parseGo(c.line, 1234);
    EXPECT_EQ(request.blackTime, c.black);
    EXPECT_EQ(request.whiteTime, c.white);
    EXPECT_EQ(request.byoyomi, c.byoyomi);
    EXPECT_EQ(request.blackIncrement, c.blackIncrement);
    EXPECT_EQ(request.whiteIncrement, c.whiteIncrement);
    EXPECT_EQ(request.mode, c.mode);
    EXPECT_EQ(request.ignored, c.ignored);
    EXPECT_EQ(request.readAt, 1234);
  }
}

// What the engine did not understand of a "go" is told in one "info string" line before anything
// of the search; a "go" it understood whole tells nothing.
TEST(GoTest, WordsNotUnderstoodAreToldInOneLine) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  struct Case {
    const char* go;
    const char* told;  // empty: no line
  } cases[] = {
      {"go movetime 1000 depth 5 nodes 100", "info string go: ignored movetime 1000 depth 5 nodes 100"},
      {"go btime 3000 wtime soon", "info string go: ignored wtime soon"},
      {"go btime 3000 wtime 3000 byoyomi -5", ""},
  };
  for (const Case& c : cases) {
    engine->send("position startpos");
    engine->send(c.go);
    ASSERT_TRUE(engine->waitFor(isBestmoveGo)) << c.go;
    std::vector<std::string> told;
    for (const std::string& line : engine->skipped())
      if (line.rfind("info string go:", 0) == 0) told.push_back(line);
    EXPECT_EQ(told, std::string(c.told).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told})
        << c.go;
    if (!told.empty()) {
      EXPECT_EQ(engine->skipped().front(), told.front()) << c.go;
    }
  }
}

// Within one game each search gets the clock of its own "go". The engine's clock at the game's
// first timed "go" stays its main time, and the time used is that main time less the clock now,
// to the millisecond; a "go infinite" before it sets no main time for the game.
struct GameClockCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> turns;
};

void PrintTo(const GameClockCase& c, std::ostream* os) { *os << c.name; }

class GameClockTest : public ::testing::TestWithParam<GameClockCase> {};

TEST_P(GameClockTest, LaterSearchesOfAGameCountTheTimeUsed) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  std::string moves = "startpos moves";
  for (const auto& [go, clock] : GetParam().turns) {
    const Answer answer = searchOnce(*engine, moves, go);
    ASSERT_EQ(answer.clock, clock) << go;
    ASSERT_TRUE(isLegalUsiMove(positionAfter(moves), answer.move));
    moves += " " + answer.move;
    moves += " " + someLegalMove(positionAfter(moves));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Games, GameClockTest,
    ::testing::Values(GameClockCase{"timed from the start",
                                    {{"go btime 60000 wtime 50000 byoyomi 10000", "60000 0 10000 0"},
                                     {"go btime 55500 wtime 48000 byoyomi 10000", "60000 4500 10000 0"},
                                     {"go btime 61500 wtime 48000 byoyomi 10000", "60000 -1500 10000 0"},
                                     {"go btime 1000 wtime 1000 infinite byoyomi 0", "60000 59000 0 0"},
                                     {"go btime 0 wtime 1000 byoyomi 1000", "60000 60000 1000 0"}}},
                      GameClockCase{"analysis, then byoyomi alone",
                                    {{"go infinite", "1000 0 3600000 0"},
                                     {"go btime 0 wtime 0 byoyomi 1000", "0 0 1000 0"},
                                     {"go btime 0 wtime 0 byoyomi 1000", "0 0 1000 0"}}},
                      GameClockCase{"analysis, then main time",
                                    {{"go infinite", "1000 0 3600000 0"},
                                     {"go btime 30000 wtime 30000 byoyomi 1000", "30000 0 1000 0"},
                                     {"go btime 25000 wtime 30000 byoyomi 1000", "30000 5000 1000 0"}}},
                      GameClockCase{"increments grow the clock",
                                    {{"go btime 10000 wtime 10000 binc 2000 winc 2000", "10000 0 0 2000"},
                                     {"go btime 11000 wtime 10000 binc 2000 winc 2000", "10000 -1000 0 2000"}}}),
    [](const ::testing::TestParamInfo<GameClockCase>& row) { return "game" + std::to_string(row.index); });

// A second "position" + "go" continues the running game only when it is that game plus exactly
// one move of the opponent; anything else starts a new game, which takes its clocks afresh.
struct ContinuationCase {
  const char* name;
  std::string firstStart;
  // The second position from the engine's first move.
  std::string (*secondPosition)(const std::string& engineMove);
  bool continues;
};

std::string withReply(const std::string& start, const std::string& moves) {
  const std::string position = start + " moves " + moves;
  return position + " " + someLegalMove(positionAfter(position));
}

const std::string HandsStart = "sfen lnsgkgsnl/1r5b1/pppppppp1/9/9/9/PPPPPPPP1/1B5R1/LNSGKGSNL b Pp 1";
// The same board with other pieces in hand.
const std::string OtherHandsStart = "sfen lnsgkgsnl/1r5b1/pppppppp1/9/9/9/PPPPPPPP1/1B5R1/LNSGKGSNL b 2P 1";
// The initial position with one of WHITE's pawns a square further, out of reach of any first move.
const std::string OtherBoardStart = "sfen lnsgkgsnl/1r5b1/pppppppp1/8p/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

void PrintTo(const ContinuationCase& c, std::ostream* os) { *os << c.name; }

class ContinuationTest : public ::testing::TestWithParam<ContinuationCase> {};

TEST_P(ContinuationTest, ContinuesOnlyWithTheOpponentsReply) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("setoption name CSAFile value " + world.file("game.csa"));
  const Answer first = searchOnce(*engine, GetParam().firstStart, "go btime 60000 wtime 60000");
  ASSERT_EQ(first.clock, "60000 0 0 0");
  const std::string second = GetParam().secondPosition(first.move);
  const Answer answer = searchOnce(*engine, second, "go btime 50000 wtime 50000");
  EXPECT_EQ(answer.clock, GetParam().continues ? "60000 10000 0 0" : "50000 0 0 0") << second;
  EXPECT_TRUE(isLegalUsiMove(positionAfter(second), answer.move)) << second << " / " << answer.move;

  // The record of a continued game goes on; a new game's record starts again and replays the
  // moves it starts with at 0 seconds each.
  const std::vector<std::string> log = splitLines(readFile(world.file("game.csa")));
  EXPECT_EQ(std::count(log.begin(), log.end(), "N+velmora") + std::count(log.begin(), log.end(), "N+human"), 1);
  const bool replayed = std::find(log.begin(), log.end(), "T0") != log.end();
  EXPECT_EQ(replayed, !GetParam().continues && second.find(" moves ") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContinuationTest,
    ::testing::Values(
        ContinuationCase{"one more move", "startpos", [](const std::string& m) { return withReply("startpos", m); },
                         true},
        ContinuationCase{"same position twice", "startpos", [](const std::string&) { return std::string("startpos"); },
                         false},
        ContinuationCase{"the game as it stands", "startpos",
                         [](const std::string& m) { return "startpos moves " + m; }, false},
        ContinuationCase{"two more moves", "startpos",
                         [](const std::string& m) {
                           const std::string position = withReply("startpos", m);
                           return position + " " + someLegalMove(positionAfter(position));
                         },
                         false},
        ContinuationCase{"another first move", "startpos",
                         [](const std::string& m) { return withReply("startpos", m == "1g1f" ? "9g9f" : "1g1f"); },
                         false},
        ContinuationCase{"another board", "startpos",
                         [](const std::string& m) { return withReply(OtherBoardStart, m); }, false},
        ContinuationCase{"hands kept", HandsStart, [](const std::string& m) { return withReply(HandsStart, m); }, true},
        ContinuationCase{"other hands", HandsStart, [](const std::string& m) { return withReply(OtherHandsStart, m); },
                         false}));

TEST(GoTest, GoBeforeAnyPositionPlaysFromTheInitialPosition) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("go");
  const auto bestmove = engine->waitFor(isBestmoveGo);
  ASSERT_TRUE(bestmove);
  EXPECT_TRUE(isLegalUsiMove(state::SimpleState(state::HIRATE), moveOfGo(*bestmove))) << *bestmove;
}

class RefusedPositionTest : public ::testing::TestWithParam<std::string> {};

// A position that cannot be read is reported, "go" on it says the refusal again and resigns, and
// the engine plays on.
TEST_P(RefusedPositionTest, IsReportedAndResignedAndTheEngineGoesOn) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send(GetParam());
  const auto info = engine->nextLine();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->rfind("info string position refused: ", 0), 0u) << *info;
  EXPECT_TRUE(engine->waitForError("position refused: ", 2s));
  engine->send("go");
  EXPECT_EQ(engine->nextLine(), *info);
  EXPECT_EQ(engine->nextLine(), "bestmove resign");
  const Answer answer = searchOnce(*engine, "startpos moves 7g7f", "go");
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos moves 7g7f"), answer.move)) << answer.move;
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedPositionTest,
                         ::testing::Values("position startpos moves 7g7f 7g7f", "position sfen nonsense",
                                           "position startpos moves 9z9y", "position",
                                           "position startpos moves 7g7f 8c8d 8h2b+ 3a2b 2b3a",
                                           "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/"
                                           "LNSGKGSNL b 19P 1"));

// A refused position also ends the game that was running: its search is stopped and answers
// first, then the refused position gets its resignation.
TEST(RefusedPositionTest, EndsTheRunningSearchWhichAnswersFirst) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  ASSERT_TRUE(startInfiniteSearch(*engine, "startpos"));
  engine->send("position startpos moves 1a1b");
  engine->send("go");
  engine->send("isready");
  const auto ready = engine->waitFor([](const std::string& line) { return line == "readyok"; }, 5s);
  ASSERT_TRUE(ready);
  std::vector<std::string> answers;
  for (const std::string& line : engine->skipped())
    if (isBestmoveGo(line)) answers.push_back(line);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(isLegalUsiMove(state::SimpleState(state::HIRATE), moveOfGo(answers[0]))) << answers[0];
  EXPECT_EQ(answers[1], "bestmove resign");
}

TEST(StopTest, AnUnlimitedSearchAnswersOnlyWhenStopped) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("stop");
  engine->send("position startpos moves 7g7f");
  engine->send("go infinite");
  ASSERT_EQ(clockOfInfoLine(engine->waitForPrefix("info string stand-in search:").value_or("")), "1000 0 3600000 0");
  EXPECT_FALSE(engine->nextLine(300ms)) << "answered before being stopped";
  engine->send("stop");
  const auto bestmove = engine->nextLine(2s);
  ASSERT_TRUE(bestmove);
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos moves 7g7f"), moveOfGo(*bestmove))) << *bestmove;
  // A stop with nothing to stop changes nothing.
  engine->send("stop");
  engine->send("isready");
  EXPECT_EQ(engine->nextLine(), "readyok");
}

// A "stop" right behind its "go" must not be lost even when the search has not started yet.
TEST(StopTest, StopRightAfterGoIsNotLost) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  for (int round = 0; round < 5; ++round) {
    engine->send("position startpos");
    engine->send("go infinite");
    engine->send("stop");
    const auto bestmove = engine->waitFor(isBestmoveGo, 3s);
    ASSERT_TRUE(bestmove) << "round " << round;
  }
}

// With an opening book installed the player stack has the book player on top: it answers from
// the book in the book, and passes a stop on to the search behind it out of the book.
TEST(StopTest, StopReachesTheSearchThroughTheBookPlayer) {
  EngineWorld world;
  world.installBook({"7g7f", "3c3d", "2g2f"});
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  EXPECT_EQ(searchOnce(*engine, "startpos", "go infinite").move, "7g7f");
  EXPECT_EQ(searchOnce(*engine, "startpos moves 7g7f 3c3d", "go infinite").move, "2g2f");
  ASSERT_TRUE(startInfiniteSearch(*engine, "startpos moves 1g1f"));
  EXPECT_FALSE(engine->nextLine(300ms));
  engine->send("stop");
  const auto bestmove = engine->nextLine(2s);
  ASSERT_TRUE(bestmove);
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos moves 1g1f"), moveOfGo(*bestmove)));
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
  EXPECT_EQ(engine->errorText(), "");
}

TEST(BookTest, WithoutABookTheEngineSaysSoOnceAndPlays) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  for (const char* position : {"startpos", "startpos moves 7g7f", "startpos"})
    EXPECT_TRUE(isLegalUsiMove(positionAfter(position), searchOnce(*engine, position, "go").move));
  engine->send("quit");
  ASSERT_EQ(engine->waitExit(), 0);
  const std::string errors = engine->errorText();
  EXPECT_EQ(splitLines(errors).size(), 1u) << errors;
  EXPECT_NE(errors.find("no opening book"), std::string::npos);
}

// "quit" and the end of the input stop a search in progress instead of waiting it out.
TEST(EndingTest, QuitStopsTheSearchInProgress) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  ASSERT_TRUE(startInfiniteSearch(*engine, "startpos"));
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(3s), 0);
  const std::vector<std::string> rest = engine->remainingLines();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_TRUE(isLegalUsiMove(state::SimpleState(state::HIRATE), moveOfGo(rest[0]))) << rest[0];
}

TEST(EndingTest, EndOfInputEndsASearchInProgress) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  ASSERT_TRUE(startInfiniteSearch(*engine, "startpos"));
  engine->closeInput();
  EXPECT_EQ(engine->waitExit(3s), 0);
}

TEST(EndingTest, EndOfInputWhileWaitingForTheOpponentEndsCleanly) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  searchOnce(*engine, "startpos", "go");
  engine->closeInput();
  EXPECT_EQ(engine->waitExit(3s), 0);
  EXPECT_TRUE(engine->remainingLines().empty());
}

// A new game while a search runs: that search is stopped and still answers, for its own
// position, before anything of the new search.
TEST(EndingTest, ANewGameLetsTheOldSearchAnswerFirst) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  ASSERT_TRUE(startInfiniteSearch(*engine, "startpos"));
  engine->send("position startpos moves 7g7f");
  engine->send("go");
  const auto first = engine->waitFor(isBestmoveGo);
  ASSERT_TRUE(first);
  EXPECT_TRUE(isLegalUsiMove(state::SimpleState(state::HIRATE), moveOfGo(*first))) << *first;
  const auto second = engine->waitFor(isBestmoveGo);
  ASSERT_TRUE(second);
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos moves 7g7f"), moveOfGo(*second))) << *second;
  // The new search's report comes after the old answer.
  EXPECT_EQ(clockOfInfoLine(engine->skipped().front()), "1000 0 0 0");
}

// With pondering on, each search shows its position on standard error before it starts and
// the answer after it.
TEST(PonderTest, DiagnosticsGoToStandardError) {
  EngineWorld world;
  world.installBook({"7g7f"});
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("setoption name USI_Ponder value true");
  const Answer answer = searchOnce(*engine, "startpos moves 2g2f", "go");
  EXPECT_TRUE(engine->waitForError("sent: bestmove " + answer.move + "\n", 2s));
  const std::string errors = engine->errorText();
  EXPECT_NE(errors.find("P1-KY-KE-GI-KI-OU-KI-GI-KE-KY"), std::string::npos) << errors;
  EXPECT_LT(errors.find("P1-KY"), errors.find("sent: bestmove"));
}

}  // namespace
}  // namespace zuk::test

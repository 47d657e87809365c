// The match driver's judging: scripted engines in-process on a clock that moves only when an
// engine takes time, so that every ending (and whose it is) is reached exactly and at once; a
// few engines as real child processes for the pipes, crashes and the cut-off of a silent one.
#include "match/openings.h"
#include "match/referee.h"
#include "match/summary.h"

#include "record/csa_record.h"
#include "record/usi.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace zuk::test {
namespace {

using match::Ending;

class FakeClock : public match::MatchClock {
 public:
  std::int64_t nowMs() override { return now; }
  std::int64_t now = 1000000;
};

// An engine that follows a script: the answer to its Nth "go" is the script's Nth entry. An
// entry is the move word ("7g7f", "resign", "win"), optionally after "+MS " (the time it takes);
// "crash" ends the engine's output, "silent" answers only when stopped ("bestmove resign"),
// "deaf" never answers, "twice MOVE" answers twice. After the script it resigns. Every answer
// comes after the line "info depth 3 nps 1000". The rest of an entry follows the move
// ("7g7f ponder 3c3d"). "go ponder" takes no entry: "ponderhit" takes the next one, "stop" is
// answered "bestmove resign" at once, which the driver must set aside.
class ScriptedEngine : public match::EngineLink {
 public:
  ScriptedEngine(FakeClock& clock, std::vector<std::string> script, std::string name = "scripted")
      : clock_(clock), script_(script.begin(), script.end()), name_(std::move(name)) {}

  void send(const std::string& line) override {
    sent.push_back(line);
    if (closed_) return;
    if (line == "usi") queue("id name " + name_), queue("usiok");
    if (line == "isready") queue("readyok");
    if (line.rfind("go ponder", 0) == 0) {
      pondering_ = true;
    } else if (line.rfind("go", 0) == 0 || (line == "ponderhit" && pondering_)) {
      pondering_ = false;
      answerGo();
    } else if (line == "stop" && (pondering_ || silent_)) {
      pondering_ = silent_ = false;
      if (crashOnStop)
        closed_ = true;
      else
        queue("bestmove resign");
    }
  }

  match::EngineLine readLine(std::int64_t timeoutMs) override {
    if (pending_.empty()) {
      if (closed_) return {match::EngineLine::CLOSED, ""};
      clock_.now += std::max<std::int64_t>(timeoutMs, 0);
      return {match::EngineLine::TIMED_OUT, ""};
    }
    Pending& next = pending_.front();
    if (next.delayMs > timeoutMs) {
      clock_.now += std::max<std::int64_t>(timeoutMs, 0);
      next.delayMs -= std::max<std::int64_t>(timeoutMs, 0);
      return {match::EngineLine::TIMED_OUT, ""};
    }
    clock_.now += next.delayMs;
    const std::string text = next.text;
    pending_.pop_front();
    return {match::EngineLine::LINE, text};
  }

  std::string endText() override { return closed_ ? "killed by signal 11" : finished ? "exit status 0" : ""; }
  void finish(std::int64_t) override { finished = true; }

  std::vector<std::string> sent;
  bool finished = false;
  bool crashOnStop = false;

 private:
  struct Pending {
    std::string text;
    std::int64_t delayMs;
  };

  void queue(const std::string& text, std::int64_t delayMs = 0) { pending_.push_back({text, delayMs}); }

  void answerGo() {
    std::string entry = "resign";
    if (!script_.empty()) {
      entry = script_.front();
      script_.pop_front();
    }
    if (entry == "crash") {
      closed_ = true;
      return;
    }
    if (entry == "silent" || entry == "deaf") {
      silent_ = entry == "silent";
      return;
    }
    int times = 1;
    if (entry.rfind("twice ", 0) == 0) {
      times = 2;
      entry = entry.substr(6);
    }
    std::int64_t delayMs = 0;
    if (!entry.empty() && entry[0] == '+') {
      const std::size_t blank = entry.find(' ');
      delayMs = std::stoll(entry.substr(1, blank - 1));
      entry = entry.substr(blank + 1);
    }
    queue("info depth 3 nps 1000 pv " + entry);
    queue("bestmove " + entry, delayMs);
    if (times == 2) queue("bestmove " + entry);
  }

  FakeClock& clock_;
  std::deque<std::string> script_;
  std::string name_;
  std::deque<Pending> pending_;
  bool closed_ = false;
  bool pondering_ = false;
  bool silent_ = false;
};

// Black's king in the centre, white's in the corner behind its own knight and pawn, a black gold
// guarding 1b: a pawn dropped on 1b would mate.
constexpr const char* PAWN_DROP_CORNER = "sfen 7nk/7p1/7G1/9/9/9/9/9/4K4 b GP 1";
// Black's king in white's camp with twelve pieces worth 28 points: black may declare a win.
constexpr const char* ENTERED_KING = "sfen RRBBGGGG1/SSSSK4/9/9/9/9/9/9/8k b - 1";
// A rook that can check a bare king from either of two files, black's or white's.
constexpr const char* BLACK_ROOK_CHASE = "sfen 8k/9/9/9/9/9/9/9/4K2R1 b - 1";
constexpr const char* WHITE_ROOK_CHASE = "sfen 1r2k4/9/9/9/9/9/9/9/K8 w - 1";

std::vector<std::string> repeated(std::vector<std::string> cycle, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), cycle.begin(), cycle.end());
  return all;
}

struct JudgingCase {
  const char* name;
  const char* opening;
  std::vector<std::string> black;
  std::vector<std::string> white;
  match::TimeControl time;
  Ending ending;
  // Nothing for a draw.
  std::optional<Player> winner;
  // Plies in the record, the opening's included.
  int moves;
  // The record's ending line.
  const char* csaEnding;
};

void PrintTo(const JudgingCase& c, std::ostream* os) { *os << c.name; }

constexpr match::TimeControl BYOYOMI{0, 1000, 0};

const std::vector<JudgingCase>& judgingCases() {
  static const std::vector<JudgingCase> cases = {
      {"mate", PAWN_DROP_CORNER, {"G*1b"}, {}, BYOYOMI, Ending::MATE, BLACK, 1, "%TSUMI"},
      {"resignation",
       "startpos",
       {"7g7f", "2g2f"},
       {"3c3d", "resign"},
       BYOYOMI,
       Ending::RESIGNATION,
       BLACK,
       3,
       "%TORYO"},
      {"move of a piece that is not there",
       "startpos",
       {"7g7f", "7g7e"},
       {"3c3d"},
       BYOYOMI,
       Ending::ILLEGAL_MOVE,
       WHITE,
       2,
       "%ILLEGAL_MOVE"},
      {"white moves a black piece",
       "startpos",
       {"7g7f"},
       {"7f7e"},
       BYOYOMI,
       Ending::ILLEGAL_MOVE,
       BLACK,
       1,
       "%ILLEGAL_MOVE"},
      {"no move word at all", "startpos", {""}, {}, BYOYOMI, Ending::ILLEGAL_MOVE, WHITE, 0, "%ILLEGAL_MOVE"},
      {"pawn-drop mate", PAWN_DROP_CORNER, {"P*1b"}, {}, BYOYOMI, Ending::PAWN_DROP_MATE, WHITE, 0, "%ILLEGAL_MOVE"},
      {"win without the right",
       "startpos",
       {"7g7f"},
       {"win"},
       BYOYOMI,
       Ending::WRONG_DECLARATION,
       BLACK,
       1,
       "%ILLEGAL_MOVE"},
      {"declaration", ENTERED_KING, {"win"}, {}, BYOYOMI, Ending::DECLARATION, BLACK, 0, "%KACHI"},
      {"fourfold repetition", "startpos", repeated({"5i5h", "5h5i"}, 3), repeated({"5a5b", "5b5a"}, 3), BYOYOMI,
       Ending::REPETITION, std::nullopt, 12, "%SENNICHITE"},
      {"perpetual check by black", BLACK_ROOK_CHASE, repeated({"2i1i", "1i2i"}, 3), repeated({"1a2a", "2a1a"}, 3),
       BYOYOMI, Ending::PERPETUAL_CHECK, WHITE, 12, "%SENNICHITE"},
      {"perpetual check by white", WHITE_ROOK_CHASE, repeated({"9i8i", "8i9i"}, 3), repeated({"8a9a", "9a8a"}, 3),
       BYOYOMI, Ending::PERPETUAL_CHECK, BLACK, 12, "%SENNICHITE"},
      {"crash mid-game", "startpos", {"7g7f", "crash"}, {"3c3d"}, BYOYOMI, Ending::CRASH, WHITE, 2, "%CHUDAN"},
      {"answer after the byoyomi",
       "startpos",
       {"7g7f"},
       {"+1001 3c3d"},
       BYOYOMI,
       Ending::TIME_LOSS,
       BLACK,
       1,
       "%TIME_UP"},
      {"answer at the last moment of the byoyomi",
       "startpos",
       {"+1000 7g7f", "resign"},
       {"+1000 3c3d"},
       BYOYOMI,
       Ending::RESIGNATION,
       WHITE,
       2,
       "%TORYO"},
      // 1500 of 2000 ms, then 600 more: the main time is spent across moves.
      {"main time used up over two moves",
       "startpos",
       {"+1500 7g7f", "+600 2g2f"},
       {"3c3d"},
       {2000, 0, 0},
       Ending::TIME_LOSS,
       WHITE,
       2,
       "%TIME_UP"},
      // 1000 - 900 + 1000 = 1100, then 1100 - 1050 + 1000 = 1050 left: 1060 is too long.
      {"increments added after each move",
       "startpos",
       {"+900 7g7f", "+1050 2g2f", "+1060 6g6f"},
       {"3c3d", "8c8d"},
       {1000, 0, 1000},
       Ending::TIME_LOSS,
       WHITE,
       4,
       "%TIME_UP"},
      {"silent engine", "startpos", {"7g7f"}, {"silent"}, BYOYOMI, Ending::NO_ANSWER, BLACK, 1, "%TIME_UP"},
      // A GUI would take the second answer for the answer to the next "go".
      {"answer given twice",
       "startpos",
       {"twice 7g7f"},
       {"3c3d"},
       BYOYOMI,
       Ending::DOUBLE_ANSWER,
       WHITE,
       2,
       "%ILLEGAL_MOVE"},
      {"move cap",
       "startpos",
       {"7g7f", "2g2f", "6g6f", "5g5f", "4g4f", "1g1f"},
       {"3c3d", "8c8d", "4c4d", "5c5d", "6c6d", "9c9d"},
       BYOYOMI,
       Ending::MOVE_CAP,
       std::nullopt,
       12,
       "%HIKIWAKE"},
  };
  return cases;
}

match::GameRules testRules(const match::TimeControl& time) {
  match::GameRules rules;
  rules.time = time;
  rules.maxMoves = 12;
  rules.graceMs = 2000;
  return rules;
}

struct ScriptedGame {
  match::GameResult result;
  std::string record;
  std::vector<std::string> blackSent;
  std::vector<std::string> whiteSent;
};

ScriptedGame playScripted(const JudgingCase& c) {
  FakeClock clock;
  ScriptedEngine black(clock, c.black, "black engine");
  ScriptedEngine white(clock, c.white, "white engine");
  std::ostringstream csa;
  match::Referee referee(testRules(c.time), clock);
  const match::GameResult result =
      referee.play(match::parseOpening(c.opening), {&black, {"USI_Hash=300"}}, {&white, {}}, csa);
  return {result, csa.str(), black.sent, white.sent};
}

std::string lastSpecialLine(const std::string& record) {
  std::string special;
  for (const std::string& line : splitLines(record))
    if (line.rfind('%', 0) == 0) special = line;
  return special;
}

class MatchJudging : public ::testing::TestWithParam<JudgingCase> {};

TEST_P(MatchJudging, EndsTheGameWithTheRightVerdictAndRecordsIt) {
  const JudgingCase& c = GetParam();
  const ScriptedGame game = playScripted(c);
  EXPECT_EQ(game.result.ending, c.ending) << game.result.detail;
  EXPECT_EQ(game.result.winner, c.winner) << game.result.detail;
  EXPECT_EQ(game.result.moveCount, c.moves);
  EXPECT_EQ(lastSpecialLine(game.record), c.csaEnding) << game.record;
  // The record reads back to exactly the moves that were played.
  const record::csa::CsaString readBack(game.record.c_str());
  EXPECT_EQ(static_cast<int>(readBack.record().moves().size()), c.moves) << game.record;
  // Both engines hear how the game ended, then "quit".
  const char* blackOutcome = !c.winner ? "gameover draw" : *c.winner == BLACK ? "gameover win" : "gameover lose";
  const char* whiteOutcome = !c.winner ? "gameover draw" : *c.winner == WHITE ? "gameover win" : "gameover lose";
  ASSERT_GE(game.blackSent.size(), 2u);
  ASSERT_GE(game.whiteSent.size(), 2u);
  EXPECT_EQ(game.blackSent[game.blackSent.size() - 2], blackOutcome);
  EXPECT_EQ(game.whiteSent[game.whiteSent.size() - 2], whiteOutcome);
  EXPECT_EQ(game.blackSent.back(), "quit");
  EXPECT_EQ(game.whiteSent.back(), "quit");
  // A search that ran out of time is shown in the record: its "go" and its last "info" lines.
  if (match::isTimeLoss(c.ending)) {
    EXPECT_NE(game.record.find("'go btime"), std::string::npos) << game.record;
    if (c.ending == Ending::TIME_LOSS) {
      EXPECT_NE(game.record.find("'info depth 3"), std::string::npos) << game.record;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, MatchJudging, ::testing::ValuesIn(judgingCases()));

TEST(MatchJudging, TheSummaryCountsEveryEndingForTheEngineThatCausedIt) {
  match::MatchSummary summary;
  // Engine 1 plays black in every game.
  for (const JudgingCase& c : judgingCases()) summary.add(playScripted(c).result, 0);
  EXPECT_EQ(summary.games(), static_cast<int>(judgingCases().size()));
  EXPECT_EQ(summary.endingCount(Ending::PERPETUAL_CHECK), 2);
  EXPECT_EQ(summary.endingCount(Ending::ILLEGAL_MOVE), 3);
  EXPECT_EQ(summary.endingCount(Ending::DOUBLE_ANSWER), 1);
  EXPECT_EQ(summary.endingCount(Ending::TIME_LOSS), 3);
  const match::EngineTally& first = summary.engine(0);
  const match::EngineTally& second = summary.engine(1);
  EXPECT_EQ(first.name, "black engine");
  EXPECT_EQ(second.name, "white engine");
  EXPECT_EQ((std::vector<int>{first.wins, first.draws, first.losses}), (std::vector<int>{8, 2, 9}));
  EXPECT_EQ((std::vector<int>{second.wins, second.draws, second.losses}), (std::vector<int>{9, 2, 8}));
  // Black: two illegal moves, the pawn-drop mate, an answer given twice; white: a black piece
  // moved, "win" unearned.
  EXPECT_EQ(first.illegalAnswers, 4);
  EXPECT_EQ(second.illegalAnswers, 2);
  EXPECT_EQ(first.crashes, 1);
  EXPECT_EQ(second.crashes, 0);
  EXPECT_EQ(first.timeLosses, 2);
  EXPECT_EQ(second.timeLosses, 2);
  EXPECT_EQ(second.noAnswers, 1);
  // The largest share of its allowance, late answers included: black's 600 ms when 500 were left.
  EXPECT_EQ(first.think.largestThinkMs, 600);
  EXPECT_EQ(first.think.largestThinkAllowanceMs, 500);
  EXPECT_EQ(second.think.largestThinkMs, 1001);
  EXPECT_EQ(second.think.largestThinkAllowanceMs, 1000);
  EXPECT_EQ(first.think.depthSum, 3 * first.think.depthCount);
  EXPECT_DOUBLE_EQ(first.think.npsSum, 1000.0 * first.think.npsCount);
}

TEST(MatchSummary, ScoresTheFirstEngineWithANinetyFivePercentInterval) {
  match::MatchSummary summary;
  match::GameResult win;
  win.ending = Ending::MATE;
  win.winner = BLACK;
  match::GameResult draw;
  draw.ending = Ending::REPETITION;
  // Engine 1 wins three games, once as white, and draws one: 3.5 of 4.
  summary.add(win, 0);
  summary.add(win, 0);
  win.winner = WHITE;
  summary.add(win, 1);
  summary.add(draw, 1);
  // Mean 0.875; per-game spread (3 * 0.125^2 + 0.375^2) / 4 = 0.046875; 1.96 * sqrt(0.046875 / 4).
  EXPECT_DOUBLE_EQ(summary.score().mean, 0.875);
  EXPECT_NEAR(summary.score().halfWidth, 0.212176, 1e-6);
}

// What the engines are told: the handshake, their own options, the position with every move so
// far, and clocks that shrink by the think time and grow by the increment.
TEST(MatchProtocol, EnginesHearThePositionAndTheClocksAsAGuiTellsThem) {
  struct ClockCase {
    match::TimeControl time;
    std::vector<std::string> expectedGo;
  };
  const ClockCase cases[] = {
      {{2000, 1000, 0},
       {"go btime 2000 wtime 2000 byoyomi 1000", "go btime 1500 wtime 2000 byoyomi 1000",
        "go btime 500 wtime 800 byoyomi 1000"}},
      {{2000, 0, 500},
       {"go btime 2000 wtime 2000 binc 500 winc 500", "go btime 2000 wtime 2500 binc 500 winc 500",
        "go btime 1500 wtime 1800 binc 500 winc 500"}},
  };
  for (const ClockCase& c : cases) {
    FakeClock clock;
    ScriptedEngine black(clock, {"+500 7g7f", "+1000 2g2f", "resign"});
    ScriptedEngine white(clock, {"3c3d", "+1200 8c8d"});
    std::ostringstream csa;
    match::Referee(testRules(c.time), clock)
        .play(match::parseOpening("startpos"), {&black, {"USI_Hash=300", "USI_Ponder=false"}}, {&white, {}}, csa);
    std::vector<std::string> goLines;
    for (const std::string& line : black.sent)
      if (line.rfind("go", 0) == 0) goLines.push_back(line);
    EXPECT_EQ(goLines, c.expectedGo);
    EXPECT_EQ(
        std::vector<std::string>(black.sent.begin(), black.sent.begin() + 6),
        (std::vector<std::string>{"usi", "setoption name USI_Hash value 300", "setoption name USI_Ponder value false",
                                  "isready", "usinewgame", "position startpos"}));
    EXPECT_EQ(white.sent[3], "position startpos moves 7g7f");
    EXPECT_EQ(black.sent[black.sent.size() - 4], "position startpos moves 7g7f 3c3d 2g2f 8c8d");
  }
}

// The lines an engine got from "usinewgame" on.
std::vector<std::string> gameLines(const std::vector<std::string>& sent) {
  return std::vector<std::string>(std::find(sent.begin(), sent.end(), "usinewgame") + 1, sent.end());
}

TEST(MatchPondering, AHitContinuesTheSearchAndAMissIsStoppedAndSearchedAfresh) {
  FakeClock clock;
  ScriptedEngine black(clock, {"+100 7g7f ponder 3c3d", "+200 2g2f ponder 4c4d", "+300 6g6f"});
  ScriptedEngine white(clock, {"3c3d", "+50 8c8d", "resign"});
  std::ostringstream csa;
  const match::GameResult result = match::Referee(testRules({2000, 1000, 0}), clock)
                                       .play(match::parseOpening("startpos"), {&black, {}, true}, {&white, {}}, csa);
  EXPECT_EQ(black.sent[1], "setoption name USI_Ponder value true");
  EXPECT_EQ(gameLines(black.sent), (std::vector<std::string>{
                                       "position startpos",
                                       "go btime 2000 wtime 2000 byoyomi 1000",
                                       "position startpos moves 7g7f 3c3d",
                                       "go ponder btime 1900 wtime 2000 byoyomi 1000",
                                       "ponderhit",
                                       "position startpos moves 7g7f 3c3d 2g2f 4c4d",
                                       "go ponder btime 1700 wtime 2000 byoyomi 1000",
                                       "stop",
                                       "position startpos moves 7g7f 3c3d 2g2f 8c8d",
                                       "go btime 1700 wtime 1950 byoyomi 1000",
                                       "gameover win",
                                       "quit",
                                   }));
  // The answer to "stop" was set aside: the game went on to white's resignation.
  EXPECT_EQ(result.ending, Ending::RESIGNATION);
  EXPECT_EQ(result.winner, BLACK);
  EXPECT_EQ(result.moveCount, 5);
  const match::ThinkFigures& figures = result.sides[0].think;
  EXPECT_EQ(
      (std::vector<std::int64_t>{figures.ponderHits, figures.hitThinkMs, figures.ponderMisses, figures.missThinkMs}),
      (std::vector<std::int64_t>{1, 200, 1, 300}));
  EXPECT_EQ((std::vector<std::int64_t>{figures.answers, figures.thinkMsSum}), (std::vector<std::int64_t>{3, 600}));
}

TEST(MatchPondering, APonderingEngineIsStoppedWhenTheGameEndsOrTheGuessMisses) {
  struct PonderCase {
    const char* name;
    std::vector<std::string> black;
    std::vector<std::string> white;
    // Black's engine ends instead of answering "stop".
    bool crashOnStop;
    std::vector<std::string> expected;
    Ending ending;
    Player winner;
  };
  const PonderCase cases[] = {
      {"the game ends while black ponders",
       {"7g7f ponder 3c3d"},
       {"resign"},
       false,
       {"position startpos", "go btime 0 wtime 0 byoyomi 1000", "position startpos moves 7g7f 3c3d",
        "go ponder btime 0 wtime 0 byoyomi 1000", "stop", "gameover win", "quit"},
       Ending::RESIGNATION,
       BLACK},
      {"black's guess is no move of white's",
       {"7g7f ponder 7f7e"},
       {"resign"},
       false,
       {"position startpos", "go btime 0 wtime 0 byoyomi 1000", "gameover win", "quit"},
       Ending::RESIGNATION,
       BLACK},
      // The game was over: how black's engine ended changes nothing.
      {"black ends when stopped after the game",
       {"7g7f ponder 3c3d"},
       {"resign"},
       true,
       {"position startpos", "go btime 0 wtime 0 byoyomi 1000", "position startpos moves 7g7f 3c3d",
        "go ponder btime 0 wtime 0 byoyomi 1000", "stop", "gameover win", "quit"},
       Ending::RESIGNATION,
       BLACK},
      {"black ends when stopped after a miss",
       {"7g7f ponder 3c3d"},
       {"8c8d"},
       true,
       {"position startpos", "go btime 0 wtime 0 byoyomi 1000", "position startpos moves 7g7f 3c3d",
        "go ponder btime 0 wtime 0 byoyomi 1000", "stop", "gameover lose", "quit"},
       Ending::CRASH,
       WHITE},
  };
  for (const PonderCase& c : cases) {
    FakeClock clock;
    ScriptedEngine black(clock, c.black);
    black.crashOnStop = c.crashOnStop;
    ScriptedEngine white(clock, c.white);
    std::ostringstream csa;
    const match::GameResult result = match::Referee(testRules(BYOYOMI), clock)
                                         .play(match::parseOpening("startpos"), {&black, {}, true}, {&white, {}}, csa);
    EXPECT_EQ(gameLines(black.sent), c.expected) << c.name;
    EXPECT_EQ(result.ending, c.ending) << c.name;
    EXPECT_EQ(result.winner, c.winner) << c.name;
  }
}

// Every "go" and "go ponder" against every "bestmove" read, answers to "stop" and those read
// after "quit" included: a sound engine's two counts are equal, a faulty one's show it.
TEST(MatchSearchCount, EachEnginesSearchesAreCountedAgainstItsAnswers) {
  struct SearchCountCase {
    const char* name;
    std::vector<std::string> black;
    std::vector<std::string> white;
    bool blackPonders;
    Ending ending;
    // Black's and white's.
    std::vector<int> searches;
    std::vector<int> answers;
  };
  const SearchCountCase cases[] = {
      {"every search answered once", {"7g7f", "2g2f"}, {"3c3d", "resign"}, false, Ending::RESIGNATION, {2, 2}, {2, 2}},
      // The second answer is found before black's next "go", which is then never sent.
      {"an engine that answers twice", {"twice 7g7f"}, {"3c3d"}, false, Ending::DOUBLE_ANSWER, {1, 1}, {2, 1}},
      {"an engine that crashes", {"7g7f", "crash"}, {"3c3d"}, false, Ending::CRASH, {2, 1}, {1, 1}},
      // Cut off, then told "stop" after the game: its answer comes after "quit".
      {"a silent engine that answers when stopped", {"7g7f"}, {"silent"}, false, Ending::NO_ANSWER, {1, 1}, {1, 1}},
      {"a silent engine that never answers", {"7g7f"}, {"deaf"}, false, Ending::NO_ANSWER, {1, 1}, {1, 0}},
      // "ponderhit" goes on with the pondered search: no new one.
      {"a hit", {"7g7f ponder 3c3d", "2g2f"}, {"3c3d", "resign"}, true, Ending::RESIGNATION, {2, 2}, {2, 2}},
      // The pondered search is stopped when the game ends, and its answer counts.
      {"pondering when the game ends", {"7g7f ponder 3c3d"}, {"resign"}, true, Ending::RESIGNATION, {2, 1}, {2, 1}},
  };
  for (const SearchCountCase& c : cases) {
    FakeClock clock;
    ScriptedEngine black(clock, c.black);
    ScriptedEngine white(clock, c.white);
    std::ostringstream csa;
    const match::GameResult result =
        match::Referee(testRules(BYOYOMI), clock)
            .play(match::parseOpening("startpos"), {&black, {}, c.blackPonders}, {&white, {}}, csa);
    EXPECT_EQ(result.ending, c.ending) << c.name << ": " << result.detail;
    EXPECT_EQ((std::vector<int>{result.sides[0].think.searches, result.sides[1].think.searches}), c.searches) << c.name;
    EXPECT_EQ((std::vector<int>{result.sides[0].think.bestmoves, result.sides[1].think.bestmoves}), c.answers)
        << c.name;
  }
}

TEST(MatchProtocol, OpeningMovesArePlayedIntoTheGameAndCountForRepetition) {
  FakeClock clock;
  ScriptedEngine black(clock, repeated({"5i5h", "5h5i"}, 2));
  ScriptedEngine white(clock, repeated({"5a5b", "5b5a"}, 2));
  std::ostringstream csa;
  // The opening returns to the initial position once; two more cycles make the fourth time.
  const match::GameResult result =
      match::Referee(testRules(BYOYOMI), clock)
          .play(match::parseOpening("startpos moves 5i5h 5a5b 5h5i 5b5a"), {&black, {}}, {&white, {}}, csa);
  EXPECT_EQ(black.sent[3], "position startpos moves 5i5h 5a5b 5h5i 5b5a");
  EXPECT_EQ(result.ending, Ending::REPETITION);
  EXPECT_EQ(result.moveCount, 12);
  EXPECT_EQ(record::csa::CsaString(csa.str().c_str()).record().moves().size(), 12u);
}

TEST(MatchOpenings, EveryBuiltInStartIsAPositionAfterCommonFirstMoves) {
  // The SFEN texts are written by hand: each must be the position the move list reaches.
  const std::vector<std::string> sameAs = {
      "startpos",
      "startpos moves 7g7f 3c3d",
      "startpos moves 2g2f 8c8d",
      "startpos moves 7g7f 8c8d",
      "startpos moves 7g7f 3c3d 2g2f",
  };
  const std::vector<std::string> openings = match::builtInOpenings();
  ASSERT_EQ(openings.size(), sameAs.size());
  for (std::size_t i = 0; i < openings.size(); ++i) {
    state::SimpleState expected;
    record::usi::parse(sameAs[i], expected);
    EXPECT_EQ(match::parseOpening(openings[i]).initial, expected) << openings[i];
  }
}

TEST(MatchOpenings, RefusesTextThatIsNoPositionAndReadsAFileOfThem) {
  for (const char* bad : {"", "sfen 9/9", "startpos moves 7g7e"})
    EXPECT_THROW(match::parseOpening(bad), std::invalid_argument) << bad;
  TemporaryDirectory directory;
  writeFile(directory.file("openings.txt"), "# two starts\n\nstartpos\r\n  startpos moves 7g7f\n");
  EXPECT_EQ(match::readOpenings(directory.file("openings.txt")),
            (std::vector<std::string>{"startpos", "startpos moves 7g7f"}));
  writeFile(directory.file("empty.txt"), "# nothing\n");
  EXPECT_THROW(match::readOpenings(directory.file("empty.txt")), std::runtime_error);
  EXPECT_THROW(match::readOpenings(directory.file("missing.txt")), std::runtime_error);
}

std::string escapedZeros(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\\x00";
  return text;
}

// The openings file is read a line at a time within bounds, as the engine reads its input: a
// line no engine would take, or more positions than a match plays, is refused with the line's
// number instead of being read whole into memory (a file of 200 MB without a line end took the
// driver's memory with it); a file that cannot be opened is named with the system's reason, and
// a device (zeros without end) is never opened.
TEST(MatchOpenings, AFileIsReadWithinBoundsAndRefusedWithItsReason) {
  const std::size_t longest = match::LONGEST_OPENING_LINE;
  const struct {
    const char* label;
    std::function<void(const std::string& path)> make;
    std::string told;  // "PATH" for the file's path; empty: read
    std::vector<std::string> openings;
  } rows[] = {
      {"missing", [](const std::string&) {}, "cannot read openings file PATH: No such file or directory", {}},
      {"a directory",
       [](const std::string& p) { std::filesystem::create_directory(p); },
       "cannot read openings file PATH: it is a directory",
       {}},
      {"a link to /dev/zero",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "cannot read openings file PATH: it is a device",
       {}},
      {"a link to itself",
       [](const std::string& p) { std::filesystem::create_symlink(p, p); },
       "cannot read openings file PATH: Too many levels of symbolic links",
       {}},
      // Sparse: 5 MiB of zero bytes, never written, and no line end.
      {"a line past the bound without a line end",
       [](const std::string& p) {
         writeFile(p, "");
         std::filesystem::resize_file(p, std::uintmax_t{5} << 20);
       },
       "openings file PATH: line 1 (" + escapedZeros(80) +
           "... (5242880 bytes)) is longer than the 4194304 bytes a position line may hold",
       {}},
      {"a second line past the bound",
       [longest](const std::string& p) { writeFile(p, "startpos\n" + std::string(longest + 1, 'p') + "\nstartpos\n"); },
       "openings file PATH: line 2 (" + std::string(80, 'p') + "... (4194305 bytes)) is longer than",
       {}},
      {"a line of the bound",
       [longest](const std::string& p) { writeFile(p, std::string(longest, 'p') + "\n"); },
       "",
       {std::string(longest, 'p')}},
      {"more positions than a match takes",
       [longest](const std::string& p) {
         std::string text;
         for (int i = 0; i < 5; ++i) text += std::string(longest - 1, 'p') + "\n";
         writeFile(p, text);
       },
       "openings file PATH: the positions up to line 5 hold more than the 16777216 bytes a match takes",
       {}},
      {"a byte-order mark before the first line",
       [](const std::string& p) { writeFile(p, "\xef\xbb\xbfstartpos\nstartpos moves 7g7f"); },
       "",
       {"startpos", "startpos moves 7g7f"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TemporaryDirectory directory;
    const std::string path = directory.file("openings.txt");
    row.make(path);
    std::string told = row.told;
    if (const std::size_t at = told.find("PATH"); at != std::string::npos) told.replace(at, 4, path);
    try {
      const std::vector<std::string> openings = match::readOpenings(path);
      EXPECT_EQ(told, "") << "read";
      EXPECT_EQ(openings, row.openings);
    } catch (const std::runtime_error& error) {
      EXPECT_NE(told, "") << error.what();
      EXPECT_EQ(std::string(error.what()).rfind(told, 0), 0u) << error.what();
    }
  }
}

// A FIFO (a process substitution, "--openings <(...)") is read as its writer writes.
TEST(MatchOpenings, AFifoIsReadToItsEnd) {
  TemporaryDirectory directory;
  const std::string path = directory.file("openings.fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  std::thread writer([&] { writeFile(path, "startpos\n# a comment\nstartpos moves 2g2f\n"); });
  std::vector<std::string> openings;
  try {
    openings = match::readOpenings(path);
  } catch (const std::runtime_error& error) {
    ADD_FAILURE() << error.what();
    // The writer waits for a reader: one comes, so that the test ends.
    std::ifstream(path).get();
  }
  writer.join();
  EXPECT_EQ(openings, (std::vector<std::string>{"startpos", "startpos moves 2g2f"}));
}

// A USI engine in a few lines of shell: its name and the answer to its Nth "go" come from its
// environment (ENGINE_NAME, MOVE_N; "exit" ends it with status 3, "silent" says nothing, no
// entry resigns). It copies every line it reads to standard error.
constexpr const char* SHELL_ENGINE = R"(n=0
while read -r line; do
  echo "$line" >&2
  case "$line" in
    usi) echo "id name $ENGINE_NAME"; echo usiok;;
    isready) echo readyok;;
    go*) n=$((n+1)); eval "answer=\$MOVE_$n"
      case "$answer" in
        exit) exit 3;;
        silent) ;;
        *) echo "info depth 2 nps 500"; echo "bestmove ${answer:-resign}";;
      esac;;
    quit) exit 0;;
  esac
done
)";

struct ProcessGame {
  match::GameResult result;
  std::string record;
  std::string blackInput;
};

ProcessGame playProcesses(const std::map<std::string, std::string>& blackEnvironment,
                          const std::map<std::string, std::string>& whiteEnvironment,
                          const std::string& whiteTail = "") {
  TemporaryDirectory directory;
  writeFile(directory.file("engine.sh"), SHELL_ENGINE);
  const std::string command = "sh '" + directory.file("engine.sh") + "'";
  match::GameRules rules = testRules({0, 300, 0});
  rules.graceMs = 200;
  rules.quitTimeoutMs = 300;
  match::SteadyClock clock;
  match::ProcessEngine black({command, blackEnvironment, {}}, directory.file("black.stderr"));
  match::ProcessEngine white({command + whiteTail, whiteEnvironment, {}}, "");
  std::ostringstream csa;
  const match::GameResult result =
      match::Referee(rules, clock).play(match::parseOpening("startpos"), {&black, {"USI_Hash=300"}}, {&white, {}}, csa);
  return {result, csa.str(), readFile(directory.file("black.stderr"))};
}

TEST(MatchProcesses, ChildEnginesGetTheirOwnEnvironmentAndOptionsAndAnswerOverPipes) {
  const ProcessGame game = playProcesses({{"ENGINE_NAME", "alpha"}, {"MOVE_1", "7g7f"}, {"MOVE_2", "2g2f"}},
                                         {{"ENGINE_NAME", "beta one"}, {"MOVE_1", "3c3d"}});
  EXPECT_EQ(game.result.ending, Ending::RESIGNATION) << game.result.detail;
  EXPECT_EQ(game.result.winner, BLACK);
  EXPECT_EQ(game.result.moveCount, 3);
  EXPECT_EQ(game.result.sides[0].name, "alpha");
  EXPECT_EQ(game.result.sides[1].name, "beta one");
  EXPECT_EQ(game.result.sides[0].think.depthSum, 4);
  EXPECT_GT(game.result.sides[0].think.peakMemoryKb, 0);
  EXPECT_EQ(splitLines(game.record)[0], "N+alpha");
  EXPECT_NE(game.blackInput.find("setoption name USI_Hash value 300\nisready\nusinewgame\nposition startpos\n"),
            std::string::npos)
      << game.blackInput;
  EXPECT_NE(game.blackInput.find("gameover win\nquit\n"), std::string::npos) << game.blackInput;
}

TEST(MatchProcesses, AnEngineThatEndsMidGameLosesAndHowItEndedIsRecorded) {
  const ProcessGame game = playProcesses({{"ENGINE_NAME", "alpha"}, {"MOVE_1", "7g7f"}, {"MOVE_2", "2g2f"}},
                                         {{"ENGINE_NAME", "beta"}, {"MOVE_1", "3c3d"}, {"MOVE_2", "exit"}});
  EXPECT_EQ(game.result.ending, Ending::CRASH);
  EXPECT_EQ(game.result.winner, BLACK);
  EXPECT_NE(game.result.detail.find("exit status 3"), std::string::npos) << game.result.detail;
  EXPECT_EQ(lastSpecialLine(game.record), "%CHUDAN");
}

TEST(MatchProcesses, ASilentEngineIsCutOffAndOneThatWillNotQuitIsKilled) {
  // After "quit" the silent engine's shell goes on sleeping: the driver kills it.
  const ProcessGame game = playProcesses({{"ENGINE_NAME", "alpha"}, {"MOVE_1", "7g7f"}},
                                         {{"ENGINE_NAME", "beta"}, {"MOVE_1", "silent"}}, "; sleep 30");
  EXPECT_EQ(game.result.ending, Ending::NO_ANSWER);
  EXPECT_EQ(game.result.winner, BLACK);
  EXPECT_NE(game.record.find("'white engine killed by signal 9"), std::string::npos) << game.record;
}

struct MatchRun {
  int status;
  std::string output;
  std::string errors;
};

MatchRun runMatch(const TemporaryDirectory& directory, const std::string& arguments) {
  const std::string command = std::string("'") + MATCH_PATH + "' " + arguments + " >'" + directory.file("stdout.txt") +
                              "' 2>'" + directory.file("stderr.txt") + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(directory.file("stdout.txt")),
          readFile(directory.file("stderr.txt"))};
}

TEST(MatchProgram, PlaysEachOpeningWithColoursSwappedAndSumsUpForEachEngine) {
  TemporaryDirectory directory;
  writeFile(directory.file("engine.sh"), SHELL_ENGINE);
  writeFile(directory.file("openings.txt"), "startpos\n");
  const std::string engine = "'sh " + directory.file("engine.sh") + "'";
  // alpha opens 7g7f as black and resigns as white; beta always resigns.
  const MatchRun run = runMatch(directory, "--engine1 " + engine + " --engine2 " + engine +
                                               " --env1 ENGINE_NAME=alpha --env1 MOVE_1=7g7f --env2 ENGINE_NAME=beta"
                                               " --byoyomi 1000 --parallel 2 --openings " +
                                               directory.file("openings.txt") + " --out " + directory.file("out"));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("game 1: engine 1 black, engine 2 white: black wins by resignation after 1 moves"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("game 2: engine 2 black, engine 1 white: white wins by resignation after 0 moves"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("engine 1 (alpha): wins 2, draws 0, losses 0"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("engine 2 (beta): wins 0, draws 0, losses 2"), std::string::npos) << run.output;
  EXPECT_EQ(splitLines(readFile(directory.file("out/game-001.csa")))[0], "N+alpha");
  EXPECT_EQ(record::csa::CsaFile(directory.file("out/game-001.csa")).record().moves().size(), 1u);
  EXPECT_EQ(splitLines(readFile(directory.file("out/game-002.csa")))[0], "N+beta");
  EXPECT_NE(readFile(directory.file("out/game-002-engine2.stderr")).find("usinewgame"), std::string::npos);
  // Each timed answer: the ply, whose engine and side, the move, its think time and allowance.
  const std::vector<std::string> answers = splitLines(readFile(directory.file("out/game-002.answers")));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[1].starts_with("0 2 black resign ") && answers[1].ends_with(" 1000 go")) << answers[1];
}

TEST(MatchProgram, RefusesABadCommandLineWithItsReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"--engine1 a --byoyomi 1000", "both --engine1 and --engine2 are needed"},
      {"--engine1 a --engine2 b", "no time at all"},
      {"--engine1 a --engine2 b --byoyomi 1000 --inc 100", "--byoyomi and --inc exclude each other"},
      {"--engine1 a --engine2 b --byoyomi 1s", "--byoyomi needs a whole number of at least 0: 1s"},
      {"--engine1 a --engine2 b --byoyomi 10 --env1 PATH", "--env1 needs NAME=VALUE: PATH"},
      {"--engine1 a --engine2 b --byoyomi 10 --games", "--games needs a value"},
      {"--engine1 a --engine2 b --byoyomi 10 --colour black", "unknown option --colour"},
  };
  for (const auto& [arguments, reason] : cases) {
    TemporaryDirectory directory;
    const MatchRun run = runMatch(directory, arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.errors.find(std::string("match: ") + reason), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace zuk::test

// Games of the engine program with "USI_Ponder" on: it thinks on the opponent's time after each
// of its moves, answers a move it predicted from what it found then, searches any other move
// afresh, and stops that thinking whenever the game ends. LimitDepth 4 keeps every search short;
// no time is asserted.
#include "usi/engine_fixture.h"

#include "move_generation/all_moves.h"
#include "record/csa.h"
#include "record/usi.h"
#include "state/num_effect_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

// BLACK (the engine) has its king and a gold; WHITE's rook on 9c can go down the open file into
// BLACK's camp without promoting, a move the engine never predicts.
const std::string PONDER_ENDGAME = "sfen 4k4/9/r8/9/9/9/9/9/G3K4 b - 1";
const std::string PONDER_GO = "go btime 0 wtime 0 byoyomi 1000";
// For a search that must reach its depth limit whatever the machine's load.
const std::string PONDER_LONG_GO = "go btime 0 wtime 0 byoyomi 60000";
// The engine's searches are long enough in full time for any machine, and no answer is late.
constexpr auto PONDER_LONG = 60s;

// What the engine wrote to standard error from `from` on, once `text` is there `times` times and
// the last of them has ended its line; nothing when it did not come in time.
std::optional<std::string> ponderErrorsOnceThere(EngineProcess& engine, std::size_t from, const std::string& text,
                                                 int times = 1) {
  const auto deadline = std::chrono::steady_clock::now() + PONDER_LONG;
  for (;;) {
    const std::string errors = engine.errorText();
    int found = 0;
    std::size_t last = std::string::npos;
    for (std::size_t at = errors.find(text, from); at != std::string::npos && found < times;
         at = errors.find(text, at + 1)) {
      ++found;
      last = at;
    }
    if (found == times && errors.find('\n', last) != std::string::npos) return errors.substr(from);
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

// The engine with pondering on at LimitDepth 4, ready and in a new game.
std::unique_ptr<EngineProcess> startPonderingEngine(const EngineWorld& world) {
  std::unique_ptr<EngineProcess> engine = world.start();
  EXPECT_TRUE(engine->handshake());
  engine->send("setoption name USI_Ponder value true");
  engine->send("setoption name LimitDepth value 4");
  engine->send("isready");
  EXPECT_TRUE(engine->waitFor([](const std::string& line) { return line == "readyok"; }, PONDER_LONG));
  engine->send("usinewgame");
  return engine;
}

// Sends the position and a "go", and returns the answer's move word after checking that it is
// legal there; the lines before "bestmove" are in skipped().
std::string ponderAnswer(EngineProcess& engine, const std::string& position, const std::string& extra = "",
                         const std::string& go = PONDER_GO) {
  engine.send("position " + position);
  engine.send(go);
  if (!extra.empty()) engine.send(extra);
  const std::optional<std::string> line = engine.waitForPrefix("bestmove ", PONDER_LONG);
  if (!line) {
    ADD_FAILURE() << "no answer to " << position;
    return "";
  }
  const std::string move = line->substr(9);
  EXPECT_TRUE(isLegalUsiMove(positionAfter(position), move)) << position << ": " << move;
  return move;
}

std::string ponderPosition(const std::string& position, const std::vector<std::string>& moves) {
  std::string text = position + " moves";
  for (const std::string& move : moves) text += " " + move;
  return text;
}

// The first move the engine predicted in the errors, in USI text for the position.
std::string ponderFirstPrediction(const std::string& errors, const std::string& position) {
  const std::size_t at = errors.find("prediction (");
  if (at == std::string::npos) return "";
  const std::size_t csa = errors.find(") ", at) + 2;
  return record::usi::moveToStr(record::csa::strToMove(errors.substr(csa, 7), positionAfter(position)));
}

// A legal move that the engine's predictions never name: a rook, bishop or pawn that could promote
// and does not.
std::string ponderUnpredictableMove(const std::string& position) {
  const state::NumEffectState state(positionAfter(position));
  move_generation::MoveVector usual;
  move_generation::MoveVector all;
  move_generation::generateLegalMoves(state, usual);
  move_generation::generateAllLegalMoves(state, all);
  for (Move move : all)
    if (std::find(usual.begin(), usual.end(), move) == usual.end()) return record::usi::moveToStr(move);
  return "";
}

bool ponderHasInfoLine(const std::vector<std::string>& lines, const std::string& part = "") {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind("info ", 0) == 0 && line.find(part) != std::string::npos;
  });
}

class PonderGameTest : public ::testing::Test {
 protected:
  void SetUp() override { world.installLearnedData(); }
  EngineWorld world{enginePath()};
};

// One game from an endgame: a move never predicted is searched afresh, and fully although a
// "stop" came while the engine thought on the opponent's time; nothing reaches standard output
// while it thinks so; the predicted move is answered from that thinking, with its "info" line.
// Then a game from the start where "stop" comes during the wait for the reply under search, a
// game without pondering whose searches are heard again, and "quit" while pondering.
TEST_F(PonderGameTest, PredictedMovesAreAnsweredFromTheThinkingOthersAreSearched) {
  std::unique_ptr<EngineProcess> engine = startPonderingEngine(world);
  std::vector<std::string> moves{ponderAnswer(*engine, PONDER_ENDGAME)};

  // A stop with no search to stop, then a move never predicted.
  engine->send("stop");
  const std::string miss = ponderUnpredictableMove(ponderPosition(PONDER_ENDGAME, moves));
  ASSERT_NE(miss, "");
  moves.push_back(miss);
  std::size_t from = engine->errorText().size();
  moves.push_back(ponderAnswer(*engine, ponderPosition(PONDER_ENDGAME, moves), "", PONDER_LONG_GO));
  std::string errors = engine->errorText().substr(from);
  EXPECT_NE(errors.find("search again "), std::string::npos) << errors;
  EXPECT_TRUE(ponderHasInfoLine(engine->skipped(), "depth 4")) << "the search was cut short";

  // The thinking on the opponent's time, until the reply to its first prediction is stored (it
  // goes on to the second): nothing on standard output.
  from = engine->errorText().size();
  const std::optional<std::string> thought = ponderErrorsOnceThere(*engine, from, "prediction (", 2);
  ASSERT_TRUE(thought.has_value()) << engine->errorText().substr(from);
  EXPECT_EQ(engine->nextLine(300ms), std::nullopt);

  const std::string predicted = ponderFirstPrediction(*thought, ponderPosition(PONDER_ENDGAME, moves));
  ASSERT_NE(predicted, "") << *thought;
  moves.push_back(predicted);
  from = engine->errorText().size();
  moves.push_back(ponderAnswer(*engine, ponderPosition(PONDER_ENDGAME, moves)));
  errors = engine->errorText().substr(from);
  EXPECT_EQ(errors.find("search again "), std::string::npos) << errors;
  EXPECT_TRUE(ponderHasInfoLine(engine->skipped(), " pv "));

  // From the start: the opponent plays the first prediction while its reply is being searched,
  // and "stop" follows the "go" at once. One legal answer, no other.
  engine->send("usinewgame");
  const std::string first = ponderAnswer(*engine, "startpos");
  from = engine->errorText().size();
  const std::optional<std::string> predicting = ponderErrorsOnceThere(*engine, from, "prediction (");
  ASSERT_TRUE(predicting.has_value());
  const std::string guess = ponderFirstPrediction(*predicting, ponderPosition("startpos", {first}));
  ASSERT_NE(guess, "");
  ponderAnswer(*engine, ponderPosition("startpos", {first, guess}), "stop");
  engine->send("isready");
  EXPECT_EQ(engine->waitFor([](const std::string& line) { return line.rfind("info ", 0) != 0; }, PONDER_LONG),
            "readyok");
  engine->send("gameover lose");

  // The game ended while the engine thought on the opponent's time; the next game, without
  // pondering, is heard.
  engine->send("setoption name USI_Ponder value false");
  engine->send("usinewgame");
  ponderAnswer(*engine, PONDER_ENDGAME, "", PONDER_LONG_GO);
  EXPECT_TRUE(ponderHasInfoLine(engine->skipped(), "depth 4"));

  // Pondering again, "quit" just after an answer ends the engine normally.
  engine->send("setoption name USI_Ponder value true");
  engine->send("usinewgame");
  ponderAnswer(*engine, "startpos");
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(PONDER_LONG), 0);
}

// The engine's move from the position, then the wait until it thinks on the opponent's time
// (the first run of a game searches each reply for minutes); the size of the error text then.
std::size_t ponderUntilThinking(EngineProcess& engine, const std::string& position) {
  ponderAnswer(engine, position);
  const std::size_t from = engine.errorText().size();
  EXPECT_TRUE(ponderErrorsOnceThere(engine, from, "prediction (").has_value());
  return engine.errorText().size();
}

// A game that ends while the engine thinks on the opponent's time ends that thinking at once:
// "usinewgame" and "gameover" stop the run (it writes its stop) before the engine answers the next
// command, a position from another start is a new game, and the end of the input just after an
// answer ends the engine normally.
TEST_F(PonderGameTest, EveryEndingStopsTheThinkingOnTheOpponentsTime) {
  const std::vector<std::string> endings[] = {{"usinewgame", "isready"}, {"gameover draw", "isready"}};
  std::unique_ptr<EngineProcess> engine = startPonderingEngine(world);
  for (const std::vector<std::string>& commands : endings) {
    SCOPED_TRACE(commands.front());
    const std::size_t from = ponderUntilThinking(*engine, "startpos");
    for (const std::string& command : commands) engine->send(command);
    EXPECT_TRUE(engine->waitFor([](const std::string& line) { return line == "readyok"; }, PONDER_LONG));
    EXPECT_NE(engine->errorText().find("stopNow ", from), std::string::npos) << engine->errorText().substr(from);
  }
  ponderAnswer(*engine, "startpos");
  ponderAnswer(*engine, PONDER_ENDGAME);
  engine->closeInput();
  EXPECT_EQ(engine->waitExit(PONDER_LONG), 0);
}

// "quit" while a "go ponder" search runs on the opponent's time ends the engine normally, with
// the one answer that search owes; the thinking on the opponent's time ends with it.
TEST_F(PonderGameTest, QuitDuringGoPonderEndsTheEngineWithItsAnswer) {
  std::unique_ptr<EngineProcess> engine = startPonderingEngine(world);
  const std::string first = ponderAnswer(*engine, "startpos");
  const std::size_t from = engine->errorText().size();
  const std::optional<std::string> predicting = ponderErrorsOnceThere(*engine, from, "prediction (");
  ASSERT_TRUE(predicting.has_value());
  const std::string guess = ponderFirstPrediction(*predicting, ponderPosition("startpos", {first}));
  ASSERT_NE(guess, "");
  engine->send("position " + ponderPosition("startpos", {first, guess}));
  engine->send("go ponder btime 0 wtime 0 byoyomi 1000");
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
  const std::vector<std::string> rest = engine->remainingLines();
  EXPECT_EQ(
      std::count_if(rest.begin(), rest.end(), [](const std::string& line) { return line.rfind("bestmove ", 0) == 0; }),
      1);
}

}  // namespace
}  // namespace zuk::test

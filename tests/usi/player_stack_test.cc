// The engine and the player it is given: what the engine asks of the player around each search,
// and what it does with an answer that cannot be played. The player is a scripted double handed
// in through the engine's player maker; the engine runs in-process.

#include "usi/in_process_engine.h"

#include "support/sfen_fixture.h"
#include "usi/usi_game_record_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zuk::test {
namespace {

using game_playing::ComputerPlayer;
using game_playing::GameState;
using game_playing::MoveClock;
using game_playing::MoveWithComment;

// What the engine asked of the double, in order: "clear", "select", "push <move>". Written by the
// search thread, read by the test once the answer is out.
struct PlayerCalls {
  std::mutex mutex;
  std::vector<std::string> calls;

  void add(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(calls, {});
  }
};

// Answers each search with the next word of its script, read in the position searched.
class ScriptedPlayer : public ComputerPlayer {
 public:
  ScriptedPlayer(std::shared_ptr<PlayerCalls> calls, std::vector<std::string> script)
      : calls_(std::move(calls)), script_(std::move(script)) {}

  std::unique_ptr<ComputerPlayer> clone() const override { return std::make_unique<ScriptedPlayer>(calls_, script_); }
  void pushMove(Move move) override { calls_->add("push " + record::usi::moveToStr(move)); }
  void popMove() override { calls_->add("pop"); }
  MoveWithComment selectBestMove(const GameState& game, const MoveClock&) override {
    calls_->add("select");
    if (next_ >= script_.size()) return MoveWithComment(MOVE_INVALID);
    return MoveWithComment(record::usi::strToMove(script_[next_++], game.state()));
  }
  void clearStopRequest() override { calls_->add("clear"); }

 private:
  std::shared_ptr<PlayerCalls> calls_;
  std::vector<std::string> script_;
  std::size_t next_ = 0;
};

// BLACK's king on 9i is checked by a gold that a lance defends: taking the gold with the rook
// (1h9h) is BLACK's only legal move; once it is taken, the king may go to 8i.
constexpr const char* OneReply = "l3k4/9/9/9/9/9/9/g7R/K8 b - 1";

TEST(PlayerStackTest, AnIllegalAnswerIsReplacedAndTheGameGoesOnWithTheMovePlayed) {
  auto calls = std::make_shared<PlayerCalls>();
  // 9i8i walks into the gold's attack; after the game's own 1h9h and WHITE's 5a5b it is legal.
  InProcessEngine run([calls](const front_end::NewGame&) {
    return std::make_unique<ScriptedPlayer>(calls, std::vector<std::string>{"9i8i", "9i8i"});
  });
  const std::string go = "go btime 0 wtime 0 byoyomi 1000";

  ::testing::internal::CaptureStderr();
  const std::vector<std::string> first = run.answer(usiGameRecord(OneReply, {}), go);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), "bestmove 1h9h");
  EXPECT_NE(errors.find("9i8i"), std::string::npos) << errors;

  // The GUI plays on from the move it was sent: the running game takes the reply, and the player
  // has been told of the move played, not of the one it answered.
  const std::vector<std::string> second = run.answer(usiGameRecord(OneReply, {"1h9h", "5a5b"}), go);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.back(), "bestmove 9i8i");
  // Every search starts with the player's stop request cleared.
  EXPECT_EQ(calls->take(),
            (std::vector<std::string>{"clear", "select", "push 1h9h", "push 5a5b", "clear", "select", "push 9i8i"}));
}

// Answers with a random legal move and keeps the clock of each search.
class ClockRecorder : public game_playing::RandomPlayer {
 public:
  explicit ClockRecorder(std::shared_ptr<std::vector<MoveClock>> clocks) : clocks_(std::move(clocks)) {}

  MoveWithComment selectBestMove(const GameState& game, const MoveClock& clock) override {
    clocks_->push_back(clock);
    return RandomPlayer::selectBestMove(game, clock);
  }

 private:
  std::shared_ptr<std::vector<MoveClock>> clocks_;
};

// A move's time runs from the moment its "go" is read: each search is told, as time already
// spent, what the way from the reading to the search took on the engine's clock. The clock handed
// in moves 250 ms at each reading, so that 250 ms pass between a "go" and its search; the first
// search starts a game, the second continues it.
TEST(PlayerStackTest, TheMovesTimeRunsFromTheReadingOfItsGo) {
  auto clocks = std::make_shared<std::vector<MoveClock>>();
  std::int64_t now = 5000;
  InProcessEngine run([clocks](const front_end::NewGame&) { return std::make_unique<ClockRecorder>(clocks); },
                      [&now] { return std::exchange(now, now + 250); });
  const std::vector<std::string> first = run.answer(usiGameRecord(OneReply, {}), "go btime 0 wtime 0 byoyomi 1000");
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.back(), "bestmove 1h9h");
  run.answer(usiGameRecord(OneReply, {"1h9h", "5a5b"}), "go btime 0 wtime 0 byoyomi 1000");
  ASSERT_EQ(clocks->size(), 2u);
  for (const MoveClock& clock : *clocks) EXPECT_EQ(clock, (MoveClock{0, 0, 1000, 0, 250}));
}

}  // namespace
}  // namespace zuk::test

// A reply that a run on the opponent's time has found is the answer, however late its thread gets
// to store it: the pondering player over a searcher double whose run is held between the end of
// its reply search and the store of the reply (where a busy machine switches the run's thread
// out), while the opponent plays the very move the run searched. The player's clock advances a
// tick at every reading, so that the wait's deadline and give-up point come without a sleep. The
// run is let go on the waiting thread, at the step of the wait that the case names, and the wait
// goes on only once the run has ended: whatever the wait looked up before that step found no reply.
#include "game_playing/ponder_search_player.h"

#include "game/time_keeper.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_fixture.h"
#include "game_playing/ponder_search_all_moves.h"
#include "support/hold_point.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace zuk::game_playing::run_loop_test {
namespace {

using test::FakeSearchPlayer;

// The player's clock advances this much at every reading.
constexpr std::int64_t CLOCK_TICK = 10;
// A byoyomi of 400 ms less the searcher's margin of 200: the wait on the run's search of the
// opponent's move has 200 ms by the clock, and the player gives up on the run there too.
const MoveClock BYOYOMI_CLOCK{0, 0, 400};

// The engine plays BLACK over a fake searcher whose reply searches answer the king's step with
// value 77 at once; the run is held after its first reply search, before the store.
class HeldReply {
 public:
  HeldReply() {
    auto fake = std::make_unique<FakeSearchPlayer>(
        [this](search::SearchTimer&, FakeSearchPlayer::SearchRun& run, MoveWithComment& result) -> Move {
          if (test::SearchScript::isGeneratorSearch(run.limits)) return MOVE_INVALID;
          result.value = 77;
          return reply;
        });
    searcher = fake.get();
    searcher->setTimeMargin(200);
    player = std::make_unique<SpeculativeSearchPlayer>(BLACK, std::move(fake), [this] { return now += CLOCK_TICK; });
    player->model().setWaitPeriods({std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    player->model().setBeforeReplyStored([this](Move predicted) {
      held.store(predicted);
      hold.pass();
    });
    hold.arm();
  }
  ~HeldReply() {
    hold.release();
    player.reset();
  }
  HeldReply(const HeldReply&) = delete;
  HeldReply& operator=(const HeldReply&) = delete;

  // The engine's gold move starts the run; once the run holds its first reply, the opponent plays
  // the move it was the reply to. Whether the run came to the hold.
  bool playTheHeldMove() {
    player->allowSpeculativeSearch(true);
    player->selectBestMove(game, BYOYOMI_CLOCK);
    const Move own = test::csaMove(game, "+3433KI");
    game.pushMove(own);
    player->pushMove(own);
    if (!hold.waitUntilHeld(std::chrono::seconds(20))) return false;
    const Move opponent = held.load();
    game.pushMove(opponent);
    player->pushMove(opponent);
    return true;
  }

  GameState game{test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN)};
  const Move reply = test::csaMove(game, "+9998OU");
  std::int64_t now = 1000000;
  test::HoldPoint hold;
  std::atomic<Move> held{MOVE_INVALID};
  FakeSearchPlayer* searcher = nullptr;
  std::unique_ptr<SpeculativeSearchPlayer> player;
  test::StillSearchClock searchClock;
};

// The reply is stored only after the wait looked for it in vain: when the wait asks the run to
// stop (at its deadline, or at once for a run it takes as searching something else), and when it
// gives up on a run slow to stop. Either way the reply is the answer and the player runs no search
// of its own for the move.
TEST(PonderRunLoopTest, AReplyStoredAfterTheSearchEndedIsTheAnswer) {
  const char* const steps[] = {"stopNow ", "the run is slow to stop\n"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    HeldReply run;
    test::StderrCapture quiet;
    ASSERT_TRUE(run.playTheHeldMove());
    const std::shared_ptr<SpeculativeAllMoves::SearchAllMoves> record = run.player->model().current();
    ASSERT_NE(record, nullptr);
    const std::size_t ownSearches = run.searcher->runs.size();
    test::StderrCapture trap(step, [&] {
      run.hold.release();
      test::waitFinished(*record);
    });
    const MoveWithComment answer = run.player->selectBestMove(run.game, BYOYOMI_CLOCK);
    const std::string text = trap.text();
    EXPECT_NE(text.find(step), std::string::npos) << text;
    EXPECT_EQ(answer.move, run.reply) << text;
    EXPECT_EQ(answer.value, 77);
    EXPECT_EQ(run.searcher->runs.size(), ownSearches) << "the player searched the move itself";
    EXPECT_EQ(text.find("search again"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zuk::game_playing::run_loop_test

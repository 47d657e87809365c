// Lines are carried out in the order they were written: a "quit" and the end of the input wait
// their turn behind the lines before them, a whole session piped at once included. The one "quit"
// acted on ahead is one that comes while the first "isready" loads (a GUI giving up on it): it ends
// the engine as soon as it is read, whatever was queued behind the "isready" (another "isready", a
// "go", a "sleep"), and nothing is carried out on data being loaded; a "quit" sent during a "sleep"
// ends the sleep. The cases run in-process on a pipe, over an engine whose first "isready" runs a
// preparation handed in that holds until the test lets it go, so that every later write surely
// comes during the loading; and as the engine program itself, piped as a script or a GUI pipes it.
// Nothing is timed but the bounds on hangs.
#include "usi/in_process_engine.h"

#include "core/platform.h"
#include "rating/standard_set_fixture.h"
#include "usi/engine_fixture.h"
#include "usi/engine_process.h"
#include "usi/stand_in_player.h"
#include "usi/usi_loop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

// The early quits: what the GUI writes, one write at a time, 20 ms apart; the first holds the
// first "isready", and every later one comes while it loads.
struct EarlyQuit {
  const char* label;
  std::vector<std::string> writes;
};

const std::vector<EarlyQuit>& earlyQuits() {
  static const std::vector<EarlyQuit> cases = {
      {"a quit after isready", {"usi\nisready\n", "quit\n"}},
      {"a second isready before the quit", {"usi\nisready\n", "isready\n", "quit\n"}},
      {"a go before the quit", {"usi\nisready\n", "position startpos\ngo btime 0 wtime 0 byoyomi 1000\n", "quit\n"}},
      {"a sleep before the quit", {"usi\nisready\n", "sleep\n", "quit\n"}},
  };
  return cases;
}

constexpr auto PauseBetweenWrites = 20ms;

long count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

bool anyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// The preparation's hold: it says when it has begun and waits until it is let go.
struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool begun = false;
  bool released = false;

  void enter() {
    std::unique_lock<std::mutex> lock(mutex);
    begun = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
  }
  bool waitBegun() {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, 60s, [this] { return begun; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
};

// Games started by the stand-in player's maker.
struct Games {
  std::atomic<int> started{0};
  std::promise<void> first;
  std::future<void> firstStarted = first.get_future();
};

// The command loop in-process on a pipe, over an engine over the stand-in player whose first
// "isready" holds in its preparation until the test lets it go. At its end the loading is let go
// and the input ended, so that a loop still running ends too (before its future is waited for,
// and before the engine, whose destruction waits for the loading).
class HeldLoop {
 public:
  HeldLoop() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    // The loop's reader takes the reading end and closes it.
    writeEnd_ = ends[1];
    loop_ = std::async(std::launch::async, [this, readEnd = ends[0]] {
      // The input's thread may outlive the loop: the count is its own too.
      return front_end::usiLoop(run_.engine(), readEnd, false, [quits = quitsAtOnce_] { ++*quits; });
    });
  }
  ~HeldLoop() {
    letTheLoadingGo();
    closeInput();
    if (loop_.valid()) loop_.wait();
  }
  HeldLoop(const HeldLoop&) = delete;
  HeldLoop& operator=(const HeldLoop&) = delete;

  void write(const std::string& text) const { ASSERT_TRUE(misc::writeAll(writeEnd_, text.data(), text.size())); }
  void closeInput() {
    if (writeEnd_ >= 0) ::close(writeEnd_);
    writeEnd_ = -1;
  }
  bool waitLoadingBegun() { return hold_->waitBegun(); }
  void letTheLoadingGo() { hold_->release(); }
  // Whether the loop returned within a generous wait, and what it returned.
  bool ended(std::chrono::milliseconds wait) { return loop_.wait_for(wait) == std::future_status::ready; }
  bool result() { return loop_.get(); }
  std::vector<std::string> lines() { return run_.takeLines(); }
  int quitsAtOnce() const { return quitsAtOnce_->load(); }
  Games& games() { return *games_; }

 private:
  EngineWorld world_{enginePath()};
  LibraryHomeScope home_{world_.file("home")};
  std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
  std::shared_ptr<Games> games_ = std::make_shared<Games>();
  InProcessEngine run_{[games = games_](const front_end::NewGame& game) {
                         if (games->started++ == 0) games->first.set_value();
                         return front_end::makeStandInPlayer(game);
                       },
                       zuk::misc::steadyMilliseconds, [hold = hold_] { hold->enter(); }};
  std::shared_ptr<std::atomic<int>> quitsAtOnce_ = std::make_shared<std::atomic<int>>(0);
  int writeEnd_ = -1;
  std::future<bool> loop_;
};

// Each early quit is acted on at once, on the input's thread (where the engine program ends the
// process): the loop returns while the loading still holds, without "readyok", and no line behind
// the "isready" is carried out: no game starts on data being loaded, no "isready" waits for them,
// no "sleep" holds the quit.
TEST(QuitTest, AQuitDuringTheFirstIsreadyEndsTheLoopAtOnce) {
  for (const EarlyQuit& c : earlyQuits()) {
    SCOPED_TRACE(c.label);
    HeldLoop loop;
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      if (i == 1) {
        ASSERT_TRUE(loop.waitLoadingBegun()) << "the loading did not start";
      }
      if (i > 0) std::this_thread::sleep_for(PauseBetweenWrites);
      loop.write(c.writes[i]);
    }
    ASSERT_TRUE(loop.ended(60s)) << "the quit waited for the loading or a line behind the isready";
    EXPECT_TRUE(loop.result());
    EXPECT_EQ(loop.quitsAtOnce(), 1);
    const std::vector<std::string> lines = loop.lines();
    EXPECT_EQ(count(lines, "readyok"), 0);
    EXPECT_FALSE(anyStartsWith(lines, "bestmove")) << "a go behind the isready was carried out";
    EXPECT_EQ(loop.games().started.load(), 0) << "a game started on data being loaded";
  }
}

// Every other line waits for the loading, a "go" and a second "isready" too, and the lines are
// carried out in order once it is done.
TEST(QuitTest, OtherLinesWaitForTheLoading) {
  HeldLoop loop;
  loop.write("usi\nisready\n");
  ASSERT_TRUE(loop.waitLoadingBegun());
  loop.write("isready\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\n");
  EXPECT_FALSE(loop.ended(100ms));
  EXPECT_EQ(loop.games().firstStarted.wait_for(0s), std::future_status::timeout) << "a go ran on data being loaded";
  loop.letTheLoadingGo();
  // Both "readyok" are out once the game has started.
  ASSERT_EQ(loop.games().firstStarted.wait_for(60s), std::future_status::ready);
  loop.closeInput();
  ASSERT_TRUE(loop.ended(60s));
  EXPECT_TRUE(loop.result());
  EXPECT_EQ(loop.quitsAtOnce(), 0);
  std::vector<std::string> lines = loop.lines();
  lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "usiok") + 1);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "readyok");
  EXPECT_EQ(lines[1], "readyok");
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), lines.back().substr(9))) << lines.back();
}

// Sessions written at once, as a script pipes them, whose "quit" or end of input was read before
// the first "isready" began: they wait their turn, behind the loading too, and every line before
// them is carried out.
struct InTurn {
  const char* label;
  const char* input;
  bool endsInput;  // the input ends behind it
  long readyoks;
  long bestmoves;
};

TEST(QuitTest, AQuitOrTheEndReadBeforeTheFirstIsreadyBeganWaitsItsTurn) {
  const InTurn cases[] = {
      {"a quit before any isready", "usi\nsetoption name BookDepth value 7\nquit\n", false, 0, 0},
      {"usi, isready and quit in one write", "usi\nisready\nquit\n", false, 1, 0},
      {"the end of the input behind isready", "usi\nisready\n", true, 1, 0},
      {"a go and a quit behind isready", "usi\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\nquit\n",
       false, 1, 1},
      {"a go and the end of the input behind isready", "usi\nisready\nposition startpos\ngo infinite\n", true, 1, 1},
  };
  for (const InTurn& c : cases) {
    SCOPED_TRACE(c.label);
    HeldLoop loop;
    loop.write(c.input);
    if (c.endsInput) loop.closeInput();
    if (c.readyoks > 0) {
      ASSERT_TRUE(loop.waitLoadingBegun()) << "the loading did not start";
      EXPECT_FALSE(loop.ended(100ms)) << "the loop ended ahead of the loading";
      loop.letTheLoadingGo();
    }
    ASSERT_TRUE(loop.ended(60s));
    EXPECT_TRUE(loop.result());
    EXPECT_EQ(loop.quitsAtOnce(), 0);
    const std::vector<std::string> lines = loop.lines();
    EXPECT_EQ(count(lines, "usiok"), 1);
    EXPECT_EQ(count(lines, "readyok"), c.readyoks);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("bestmove ", 0) == 0; }),
              c.bestmoves);
  }
}

// "sleep" holds the commands behind it for a minute, but a "quit" sent meanwhile ends it, and so
// does one read before the sleep began (in the same write, or while the loop was slow to take it).
TEST(QuitTest, AQuitSentDuringASleepEndsTheLoop) {
  {
    HeldLoop loop;
    loop.write("sleep\n");
    EXPECT_FALSE(loop.ended(50ms));
    loop.write("quit\n");
    ASSERT_TRUE(loop.ended(30s)) << "quit waited for the sleep";
    EXPECT_TRUE(loop.result());
  }
  HeldLoop loop;
  loop.write("sleep\nquit\n");
  ASSERT_TRUE(loop.ended(30s)) << "a quit read before the sleep began waited for it";
  EXPECT_TRUE(loop.result());
}

// The engine program ends its process for each early quit, with status 0, within a bound that a
// "sleep" (a minute) would not pass, and no "go" runs on data being loaded. The test cannot hold
// the program's loading, so the later writes come 200 ms after its "usiok", when the command thread
// has long begun the "isready": they find the loading running (our data take longer), or, on a
// machine quick to load, "readyok" out and the lines carried out in their turn.
TEST(QuitTest, EachEarlyQuitEndsTheEngineProgram) {
  for (const EarlyQuit& c : earlyQuits()) {
    SCOPED_TRACE(c.label);
    const EngineWorld world(enginePath());
    const std::unique_ptr<EngineProcess> engine = world.start();
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      if (i == 1) {
        ASSERT_TRUE(engine->waitForPrefix("usiok", 30s)) << engine->errorText();
        std::this_thread::sleep_for(200ms);
      }
      if (i > 1) std::this_thread::sleep_for(PauseBetweenWrites);
      // The write as one: the process takes its line ends as its own.
      engine->send(c.writes[i].substr(0, c.writes[i].size() - 1));
    }
    EXPECT_EQ(engine->waitExit(30s), 0);
    const std::vector<std::string> lines = engine->remainingLines();
    if (count(lines, "readyok") == 0) {
      EXPECT_FALSE(anyStartsWith(lines, "bestmove")) << "a go behind the isready was carried out";
    }
    EXPECT_EQ(engine->errorText().find("not initialized"), std::string::npos) << engine->errorText();
  }
}

}  // namespace
}  // namespace zuk::test

// "quit" is carried out at once in every state: sent while the first "isready" still loads, it
// ends the command loop without "readyok" and leaves the loading behind; sent during a "sleep",
// it ends the sleep. The loop runs in-process on a pipe, over an engine whose first "isready"
// runs a preparation handed in that holds until the test lets it go, so the loading lasts as
// long as the test wants and nothing is timed but the bounds on hangs.
#include "usi/in_process_engine.h"

#include "core/platform.h"
#include "rating/standard_set_fixture.h"
#include "usi/engine_fixture.h"
#include "usi/stand_in_player.h"
#include "usi/usi_loop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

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

class QuitTest : public testing::Test {
 protected:
  QuitTest() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    // The loop's reader takes the reading end and closes it.
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
  }
  ~QuitTest() override { endEverything(); }

  // Lets the loading go and ends the input, so that a loop still running ends too: before the
  // loop's future is waited for at its destruction, and before the engine, whose destruction
  // waits for the loading.
  void endEverything() {
    hold_->release();
    if (writeEnd_ >= 0) ::close(writeEnd_);
    writeEnd_ = -1;
  }
  struct EndOnExit {
    QuitTest* test;
    ~EndOnExit() { test->endEverything(); }
  };

  void send(const std::string& line) const {
    const std::string whole = line + "\n";
    ASSERT_TRUE(misc::writeAll(writeEnd_, whole.data(), whole.size()));
  }
  std::future<bool> startLoop() {
    return std::async(std::launch::async, [this] { return front_end::usiLoop(run_.engine(), readEnd_, false); });
  }
  static long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  }

  EngineWorld world_{enginePath()};
  LibraryHomeScope home_{world_.file("home")};
  std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
  InProcessEngine run_{front_end::makeStandInPlayer, zuk::misc::steadyMilliseconds, [hold = hold_] { hold->enter(); }};
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

TEST_F(QuitTest, AQuitSentWhileTheFirstIsreadyLoadsEndsTheLoop) {
  std::future<bool> loop = startLoop();
  const EndOnExit end{this};
  send("usi");
  send("isready");
  ASSERT_TRUE(hold_->waitBegun()) << "the loading did not start";
  send("quit");
  ASSERT_EQ(loop.wait_for(60s), std::future_status::ready) << "quit waited for the loading";
  EXPECT_TRUE(loop.get());
  const std::vector<std::string> lines = run_.takeLines();
  EXPECT_EQ(count(lines, "usiok"), 1);
  EXPECT_EQ(count(lines, "readyok"), 0);
}

// Other commands wait for the loading, as they always did, and are carried out in order once it
// is done.
TEST_F(QuitTest, OtherCommandsWaitForTheLoading) {
  std::future<bool> loop = startLoop();
  const EndOnExit end{this};
  send("isready");
  ASSERT_TRUE(hold_->waitBegun());
  send("position startpos");
  send("go btime 0 wtime 0 byoyomi 100");
  EXPECT_EQ(loop.wait_for(100ms), std::future_status::timeout);
  EXPECT_EQ(count(run_.takeLines(), "readyok"), 0);
  // The loading done and the input at its end (which, unlike a "quit", waits its turn): the
  // lines come in order, then the loop ends.
  endEverything();
  ASSERT_EQ(loop.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(loop.get());
  const std::vector<std::string> lines = run_.takeLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "readyok");
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), lines.back().substr(9))) << lines.back();
}

// "sleep" holds the commands behind it for a minute, but a "quit" sent meanwhile ends it.
TEST_F(QuitTest, AQuitSentDuringASleepEndsTheLoop) {
  std::future<bool> loop = startLoop();
  const EndOnExit end{this};
  send("sleep");
  EXPECT_EQ(loop.wait_for(50ms), std::future_status::timeout);
  send("quit");
  ASSERT_EQ(loop.wait_for(30s), std::future_status::ready) << "quit waited for the sleep";
  EXPECT_TRUE(loop.get());
}

}  // namespace
}  // namespace zuk::test

#include "misc/non_block_delete.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/exceptions.hpp>
#include <boost/weak_ptr.hpp>

// The process-wide service, in child processes: each child uses the service (or not) and exits;
// what the child wrote to the standard error stream shows what the tear-down did.

namespace zuk::misc {
namespace {

std::thread::id exitingThread;

void startChild() {
  exitingThread = std::this_thread::get_id();
  // A sanitizer may start a helper thread with the first thread of the process; let it do so
  // before the tests count threads.
  std::thread([] {}).join();
}

// Tells, when it dies, whether that happened in the thread that exits the process.
struct Witness {
  explicit Witness(const char* label) : name(label) {}
  const char* name;
  ~Witness() {
    std::cerr << name << " destroyed "
              << (std::this_thread::get_id() == exitingThread ? "in the exiting thread" : "on another thread")
              << std::endl;
  }
};

boost::shared_ptr<void> witness(const char* name) { return boost::make_shared<Witness>(name); }

int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

class NonBlockDeleteExitTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(NonBlockDeleteExitTest, AProcessThatNeverUsesTheServiceExitsWithoutOutput) {
  EXPECT_EXIT(
      {
        startChild();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

// Built before the service, so destroyed after its tear-down: by then its thread has been joined.
struct ThreadsLeftAtExit {
  int before;
  ~ThreadsLeftAtExit() { std::cerr << threadCount() - before << " threads left" << std::endl; }
};

TEST_F(NonBlockDeleteExitTest, AnIdleServiceEndsItsThreadAtExit) {
  EXPECT_EXIT(
      {
        startChild();
        static ThreadsLeftAtExit counter{threadCount()};
        if (NonBlockDelete::size() != 0) std::exit(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^0 threads left\n$");
}

// Built before main, so it outlives the service.
boost::shared_ptr<void> keptElsewhere;

// The background thread is busy releasing an object that waits for the tear-down to begin; the
// join waits for that release, and the entries queued behind it are left to the queue's end, in
// the exiting thread, without notes.
void exitWithEntriesQueued() {
  startChild();
  struct Slow {
    explicit Slow(std::atomic<bool>& flag) : started(flag) {}
    std::atomic<bool>& started;
    ~Slow() {
      started.store(true);
      while (!NonBlockDelete::tornDown.load()) std::this_thread::yield();
      std::cerr << "slow destroyed "
                << (std::this_thread::get_id() == exitingThread ? "in the exiting thread" : "on another thread")
                << std::endl;
    }
  };
  static std::atomic<bool> started{false};
  boost::shared_ptr<void> slow = boost::make_shared<Slow>(started);
  NonBlockDelete::reset(slow);
  while (!started.load()) std::this_thread::yield();
  boost::shared_ptr<void> b = witness("b");
  NonBlockDelete::reset(b);
  keptElsewhere = witness("kept");
  boost::shared_ptr<void> shared = keptElsewhere;
  NonBlockDelete::reset(shared);
  boost::shared_ptr<void> c = witness("c");
  NonBlockDelete::reset(c);
  std::exit(0);
}

TEST_F(NonBlockDeleteExitTest, EntriesQueuedAtExitDieInTheExitingThread) {
  EXPECT_EXIT(exitWithEntriesQueued(), ::testing::ExitedWithCode(0),
              "^slow destroyed on another thread\n"
              "[bc] destroyed in the exiting thread\n"
              "[bc] destroyed in the exiting thread\n"
              // no note for the entry of an object with another owner, which survives
              "kept destroyed in the exiting thread\n$");
}

// What a thread is blocked in, from /proc: the system call's number and its arguments.
struct BlockedCall {
  long number = -1;  // -1 while the thread runs
  std::vector<std::string> arguments;

  bool isTimedWait() const {
    if (number == SYS_clock_nanosleep) return true;
#ifdef SYS_nanosleep
    if (number == SYS_nanosleep) return true;
#endif
    // A futex wait with a time limit (its fourth argument): how the Boost sleep and every timed
    // wait of the thread libraries block.
    return number == SYS_futex && arguments.size() > 3 && arguments[3] != "0x0";
  }
  // The join: a futex wait without a time limit.
  bool isUntimedWait() const { return number == SYS_futex && arguments.size() > 3 && arguments[3] == "0x0"; }
};

// Nothing when the kernel does not tell.
std::optional<BlockedCall> blockedIn(pid_t thread) {
  std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
  std::string first;
  if (!(file >> first)) return std::nullopt;
  BlockedCall call;
  if (first == "running") return call;
  try {
    call.number = std::stol(first);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (std::string word; file >> word;) call.arguments.push_back(word);
  return call;
}

pid_t exitingThreadId = 0;

// The background thread is busy releasing an object while the exiting thread tears the service
// down; the release watches the exiting thread until it waits for the join (a futex wait) and
// tells whether it waited with a time limit on the way (a pause). A GUI that sent "quit" waits for the process to end: the
// tear-down waits for a release in progress, and for nothing else.
void exitWhileWatchingTheTearDown() {
  startChild();
  exitingThreadId = static_cast<pid_t>(::syscall(SYS_gettid));
  struct Watcher {
    explicit Watcher(std::atomic<bool>& flag) : started(flag) {}
    std::atomic<bool>& started;
    ~Watcher() {
      started.store(true);
      while (!NonBlockDelete::tornDown.load()) std::this_thread::yield();
      bool slept = false;
      for (;;) {
        const std::optional<BlockedCall> call = blockedIn(exitingThreadId);
        if (!call) {
          std::cerr << "the exiting thread cannot be watched" << std::endl;
          return;
        }
        if (call->isTimedWait()) slept = true;
        if (call->isUntimedWait()) break;
        std::this_thread::yield();
      }
      std::cerr << (slept ? "slept before the join" : "joined without a pause") << std::endl;
    }
  };
  static std::atomic<bool> started{false};
  boost::shared_ptr<void> watcher = boost::make_shared<Watcher>(started);
  NonBlockDelete::reset(watcher);
  while (!started.load()) std::this_thread::yield();
  std::exit(0);
}

TEST_F(NonBlockDeleteExitTest, TheTearDownWaitsForTheReleaseInProgressWithoutAPause) {
  if (!blockedIn(static_cast<pid_t>(::syscall(SYS_gettid))))
    GTEST_SKIP() << "this kernel does not show a thread's system call in /proc";
  EXPECT_EXIT(exitWhileWatchingTheTearDown(), ::testing::ExitedWithCode(0), "^joined without a pause\n$");
}

// A static object built before the service is destroyed after its tear-down: a hand-off then
// releases in place, and the drains find nothing.
struct LateUser {
  ~LateUser() {
    boost::shared_ptr<void> last = witness("late object");
    NonBlockDelete::reset(last);
    std::cerr << "reset returned, pointer " << (last ? "kept" : "empty") << std::endl;
    const bool one = NonBlockDelete::deleteOne();
    NonBlockDelete::deleteAll();
    std::cerr << "drains: " << one << " " << NonBlockDelete::size() << std::endl;
  }
};

TEST_F(NonBlockDeleteExitTest, AfterTheTearDownHandOffsReleaseInPlaceAndDrainsFindNothing) {
  EXPECT_EXIT(
      {
        startChild();
        static LateUser lateUser;
        NonBlockDelete::deleteAll();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^late object destroyed in the exiting thread\n"
      "reset returned, pointer empty\n"
      "drains: 0 0\n$");
}

void exitAfterRacingFirstCalls() {
  startChild();
  const int before = threadCount();
  std::atomic<bool> go{false};
  NonBlockDelete* seen[2] = {nullptr, nullptr};
  std::thread callers[2];
  for (int i = 0; i < 2; ++i) {
    callers[i] = std::thread([&, i] {
      while (!go.load()) std::this_thread::yield();
      seen[i] = &NonBlockDelete::instance();
    });
  }
  go.store(true);
  for (std::thread& caller : callers) caller.join();
  std::cerr << (seen[0] == seen[1] ? "one instance" : "two instances") << ", " << threadCount() - before
            << " new thread" << std::endl;
  std::exit(0);
}

TEST_F(NonBlockDeleteExitTest, RacingFirstCallsBuildOneInstanceAndOneThread) {
  EXPECT_EXIT(exitAfterRacingFirstCalls(), ::testing::ExitedWithCode(0), "^one instance, 1 new thread\n$");
}

boost::weak_ptr<NonBlockDelete::Queue> refusedQueue;

boost::thread* refuseToStart(const NonBlockDelete::Runner& runner) {
  refusedQueue = runner.queue;
  throw boost::thread_resource_error();
}

void exitAfterAFailedConstruction() {
  startChild();
  const int before = threadCount();
  NonBlockDelete::ThreadStarter normal = NonBlockDelete::setThreadStarter(&refuseToStart);
  try {
    NonBlockDelete::instance();
    std::cerr << "built" << std::endl;
  } catch (const boost::thread_resource_error&) {
    std::cerr << "refused, queue " << (refusedQueue.expired() ? "gone" : "kept") << ", " << threadCount() - before
              << " new thread" << std::endl;
  }
  NonBlockDelete::setThreadStarter(normal);
  NonBlockDelete::instance();
  std::cerr << "built on the next call, " << threadCount() - before << " new thread" << std::endl;
  std::exit(0);
}

TEST_F(NonBlockDeleteExitTest, AFailedConstructionLeavesNothingBehindAndTheNextCallRetries) {
  EXPECT_EXIT(exitAfterAFailedConstruction(), ::testing::ExitedWithCode(0),
              "^refused, queue gone, 0 new thread\n"
              "built on the next call, 1 new thread\n$");
}

}  // namespace
}  // namespace zuk::misc

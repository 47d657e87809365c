#include "misc/non_block_delete.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "deletion_log.h"
#include "support/stderr_capture.h"

// These tests work on private queues with private tear-down flags; the process-wide instance
// is used only in child processes (non_block_delete_exit_test.cc).

namespace zuk::misc {
namespace {

using test::DeletionLog;
using test::Tracked;
using Queue = NonBlockDelete::Queue;

// Fills a queue from a pattern, oldest first: a lower-case letter is an object whose only
// reference is its entry, an upper-case letter an object that `others` also owns, '-' an empty
// entry.
void fill(Queue& queue, const std::string& pattern, DeletionLog& log, std::vector<boost::shared_ptr<void>>& others) {
  for (char c : pattern) {
    boost::shared_ptr<void> object;
    if (c != '-') object = boost::make_shared<Tracked>(c, log);
    if (std::isupper(static_cast<unsigned char>(c))) others.push_back(object);
    queue.append(object);
  }
}

enum class Drain { ONE, ALL, SIZE };

struct DrainCase {
  const char* queued;
  Drain drain;
  int calls;
  std::string results;  // deleteOne: 't' or 'f' per call; size: the count; deleteAll: nothing
  std::string destroyed;
  std::size_t left;
};

TEST(NonBlockDeleteDrainTest, DrainsReleaseOldestFirstInTheCallingThreadWithTheMutexFree) {
  const DrainCase cases[] = {
      {"", Drain::ONE, 1, "f", "", 0},
      {"", Drain::ALL, 1, "", "", 0},
      {"", Drain::SIZE, 1, "0", "", 0},
      {"a", Drain::ONE, 2, "tf", "a", 0},
      {"a", Drain::ALL, 1, "", "a", 0},
      {"A", Drain::SIZE, 1, "1", "", 1},
      // An empty entry at the front is removed like any other and destroys nothing.
      {"-ab", Drain::ONE, 1, "t", "", 2},
      {"b-A", Drain::ONE, 4, "tttf", "b", 0},
      {"c-a", Drain::ALL, 1, "", "ca", 0},
      {"cAb", Drain::ALL, 2, "", "cb", 0},
      {"Ab-", Drain::SIZE, 1, "3", "", 3},
  };
  for (const DrainCase& c : cases) {
    SCOPED_TRACE(std::string("queued \"") + c.queued + "\", drain " + std::to_string(static_cast<int>(c.drain)));
    DeletionLog log;
    std::vector<boost::shared_ptr<void>> others;
    Queue queue;
    log.watch(&queue);
    fill(queue, c.queued, log, others);

    std::string results;
    {
      zuk::test::StderrCapture capture;
      for (int i = 0; i < c.calls; ++i) {
        switch (c.drain) {
          case Drain::ONE: results += queue.deleteOne() ? 't' : 'f'; break;
          case Drain::ALL: queue.deleteAll(); break;
          case Drain::SIZE: results += std::to_string(queue.size()); break;
        }
      }
      EXPECT_EQ(capture.text(), "");
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(log.order(), c.destroyed);
    for (std::thread::id id : log.threads()) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(log.allWithMutexFree());
    EXPECT_EQ(queue.entries.size(), c.left);
    // The objects with another owner survive every drain, owned by that owner alone once
    // their entries are gone.
    for (const boost::shared_ptr<void>& other : others) {
      EXPECT_EQ(other.use_count(), c.left == 0 ? 1 : 2);
    }
    log.watch(nullptr);
  }
}

TEST(NonBlockDeleteQueueTest, AppendMovesTheReferenceToTheBackWithoutCopyingIt) {
  DeletionLog log;
  Queue queue;
  boost::shared_ptr<void> first = boost::make_shared<Tracked>('a', log);
  const boost::shared_ptr<void> other = first;
  void* const address = first.get();
  queue.append(first);
  boost::shared_ptr<void> empty;
  queue.append(empty);

  EXPECT_FALSE(first);
  EXPECT_EQ(other.use_count(), 2);  // the entry's and this one: nothing was copied
  ASSERT_EQ(queue.entries.size(), 2u);
  EXPECT_EQ(queue.entries.front().get(), address);
  EXPECT_FALSE(queue.entries.back());
  EXPECT_EQ(log.order(), "");
}

TEST(NonBlockDeleteQueueTest, FinishSetsTheFlagAndReleasesNothing) {
  DeletionLog log;
  std::vector<boost::shared_ptr<void>> others;
  Queue queue;
  fill(queue, "ab", log, others);
  queue.finish();
  EXPECT_TRUE(queue.finished.load());
  EXPECT_EQ(queue.entries.size(), 2u);
  EXPECT_EQ(log.order(), "");
}

TEST(NonBlockDeleteQueueTest, DestroyingAnUnfinishedQueueDropsItsEntriesHereWithoutMessage) {
  DeletionLog log;
  std::vector<boost::shared_ptr<void>> others;
  zuk::test::StderrCapture capture;
  {
    Queue queue;
    fill(queue, "aB-c", log, others);
  }
  EXPECT_EQ(log.order(), "ac");
  for (std::thread::id id : log.threads()) EXPECT_EQ(id, std::this_thread::get_id());
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].use_count(), 1);
  EXPECT_EQ(capture.text(), "");
}

// A private queue served by a thread of its own, stopped as the tear-down stops the real one:
// the flag first, then the finishing step.
class ServedQueue {
 public:
  ServedQueue() : queue_(boost::make_shared<Queue>()) {
    thread_ = std::thread([queue = queue_, this] { queue->serve(tornDown_); });
  }
  ~ServedQueue() { stop(); }

  void stop() {
    if (!thread_.joinable()) return;
    tornDown_.store(true);
    queue_->finish();
    thread_.join();
  }

  Queue& queue() { return *queue_; }
  std::thread::id threadId() const { return thread_.get_id(); }

 private:
  boost::shared_ptr<Queue> queue_;
  std::atomic<bool> tornDown_{false};
  std::thread thread_;
};

TEST(NonBlockDeleteThreadTest, ReleasesOnItsOwnThreadAndNotesAnObjectThatOthersStillOwn) {
  DeletionLog log;
  zuk::test::StderrCapture capture;
  boost::shared_ptr<void> kept;
  std::string noteExpected;
  std::thread::id serving;
  {
    ServedQueue served;
    serving = served.threadId();
    boost::shared_ptr<void> last = boost::make_shared<Tracked>('a', log);
    served.queue().append(last);
    kept = boost::make_shared<Tracked>('K', log);
    std::ostringstream address;
    address << kept.get();
    noteExpected = "NonBlockDelete 2 > 1 " + address.str() + "\n";
    boost::shared_ptr<void> shared = kept;
    served.queue().append(shared);
    // Entries leave in order: once 'c' is gone, the shared entry has been dropped too.
    boost::shared_ptr<void> marker = boost::make_shared<Tracked>('c', log);
    served.queue().append(marker);
    log.waitForCount(2);
    served.stop();
  }
  EXPECT_EQ(log.order(), "ac");
  for (std::thread::id id : log.threads()) EXPECT_EQ(id, serving);
  EXPECT_NE(serving, std::this_thread::get_id());
  EXPECT_EQ(kept.use_count(), 1);
  EXPECT_EQ(capture.text(), noteExpected);
  EXPECT_TRUE(std::regex_match(capture.text(), std::regex("NonBlockDelete 2 > 1 0x[0-9a-f]+\n")));
}

// Entries for the background thread alone (a player whose destruction joins threads that drain
// the queue) are left by every drain of another thread and not counted by size; the served thread
// releases them, before the ordinary entries queued with them.
TEST(NonBlockDeleteThreadTest, BackgroundEntriesAreReleasedByTheServedThreadAlone) {
  DeletionLog log;
  {
    Queue queue;
    boost::shared_ptr<void> background = boost::make_shared<Tracked>('b', log);
    queue.appendForBackground(background);
    boost::shared_ptr<void> ordinary = boost::make_shared<Tracked>('o', log);
    queue.append(ordinary);
    EXPECT_EQ(queue.size(), 1u);
    queue.deleteAll();
    EXPECT_EQ(log.order(), "o") << "a drain leaves the background entry";
    EXPECT_FALSE(queue.deleteOne());
    EXPECT_EQ(queue.backgroundEntries.size(), 1u);
  }
  EXPECT_EQ(log.order(), "ob") << "the queue's end drops what is left";

  DeletionLog served;
  std::thread::id serving;
  {
    ServedQueue thread;
    serving = thread.threadId();
    boost::shared_ptr<void> ordinary = boost::make_shared<Tracked>('o', served);
    boost::shared_ptr<void> background = boost::make_shared<Tracked>('b', served);
    {
      // Both queued at once: the background entry goes first.
      boost::lock_guard<boost::mutex> hold(thread.queue().mutex);
      thread.queue().entries.emplace_back();
      thread.queue().entries.back().swap(ordinary);
      thread.queue().backgroundEntries.emplace_back();
      thread.queue().backgroundEntries.back().swap(background);
      thread.queue().condition.notify_one();
    }
    served.waitForCount(2);
    thread.stop();
  }
  EXPECT_EQ(served.order(), "bo");
  for (std::thread::id id : served.threads()) EXPECT_EQ(id, serving);
}

// Waits until the queue holds the given number of entries, letting the served thread run.
void waitForSize(Queue& queue, std::size_t size) {
  while (queue.size() != size) std::this_thread::yield();
}

TEST(NonBlockDeleteThreadTest, AnEmptyEntryHoldsBackTheEntriesBehindItUntilTheNextWakeUp) {
  DeletionLog log;
  ServedQueue served;
  Queue& queue = served.queue();
  {
    // Queued together with one wake-up: the thread takes the empty entry and waits again.
    boost::lock_guard<boost::mutex> lock(queue.mutex);
    queue.entries.emplace_back();
    queue.entries.push_back(boost::make_shared<Tracked>('a', log));
    queue.condition.notify_one();
  }
  waitForSize(queue, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(log.order(), "");
  EXPECT_EQ(queue.size(), 1u);

  boost::shared_ptr<void> next = boost::make_shared<Tracked>('b', log);
  queue.append(next);
  log.waitForCount(2);
  EXPECT_EQ(log.order(), "ab");
}

TEST(NonBlockDeleteThreadTest, AFinishedQueueWithoutTearDownIsNeitherWaitedOnNorServed) {
  DeletionLog log;
  auto queue = boost::make_shared<Queue>();
  std::atomic<bool> tornDown{false};
  queue->finish();
  std::atomic<bool> ended{false};
  std::thread thread([&] {
    queue->serve(tornDown);
    ended.store(true);
  });
  boost::shared_ptr<void> object = boost::make_shared<Tracked>('a', log);
  queue->append(object);
  // A few wake-ups would end a wait; the loop keeps testing its two flags instead.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    boost::lock_guard<boost::mutex> lock(queue->mutex);
    queue->condition.notify_one();
  }
  EXPECT_FALSE(ended.load());
  EXPECT_EQ(queue->size(), 1u);
  EXPECT_EQ(log.order(), "");

  tornDown.store(true);
  thread.join();
  EXPECT_EQ(queue->size(), 1u);
  queue.reset();  // the entry dies with the queue, here
  EXPECT_EQ(log.order(), "a");
}

TEST(NonBlockDeleteThreadTest, DrainsAndTheThreadShareTheQueueWithoutLosingOrRepeatingAnEntry) {
  constexpr int COUNT = 200;
  std::atomic<int> destroyed{0};
  struct Counted {
    explicit Counted(std::atomic<int>& counter) : count(counter) {}
    ~Counted() { count.fetch_add(1); }
    std::atomic<int>& count;
  };
  {
    ServedQueue served;
    std::thread producer([&] {
      for (int i = 0; i < COUNT; ++i) {
        boost::shared_ptr<void> object = boost::make_shared<Counted>(destroyed);
        served.queue().append(object);
      }
    });
    std::thread drainer([&] {
      for (int i = 0; i < COUNT; ++i) served.queue().deleteOne();
      served.queue().deleteAll();
    });
    producer.join();
    drainer.join();
    served.stop();
    EXPECT_EQ(destroyed.load() + static_cast<int>(served.queue().size()), COUNT);
  }
}

}  // namespace
}  // namespace zuk::misc

#ifndef ZUK_MISC_NON_BLOCK_DELETE_H
#define ZUK_MISC_NON_BLOCK_DELETE_H

// A process-wide service that releases shared objects on a thread of its own, so that a thread
// that gives up a large object does not pay for its destruction.
//
// A caller hands its shared pointer over; the reference moves into a queue by a swap and the
// service's background thread drops it, outside the queue's mutex. Other threads may drain the
// queue themselves (deleteOne, deleteAll). The background thread starts with the first use of
// the instance and is stopped in the exiting thread at process exit: the torn-down flag first,
// then the queue's finishing step, a join (which waits for a release in progress), and the
// release of what is left. The two flags are read by other threads without a lock, so both are sequentially
// consistent atomics: a thread that sees the queue finished must also see the tear-down, or
// its loop would keep testing the flags for ever.
//
// Some objects must go on the background thread alone: a player whose destruction joins threads
// that may themselves drain the queue (a run on the opponent's time), so that no thread ever
// releases the object that joins it. They wait in a queue of their own, which the drains of other
// threads leave alone (resetInBackground).
//
// The queue does its own work (append, drains, the thread's loop) so that tests can run it on
// private instances; the static operations below apply it to the process-wide one.

#include <atomic>
#include <cstddef>
#include <deque>
#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

namespace zuk::misc {

class NonBlockDelete {
 public:
  struct Queue {
    std::deque<boost::shared_ptr<void>> entries;
    // Released by the background thread only (or at the tear-down); served before `entries`.
    std::deque<boost::shared_ptr<void>> backgroundEntries;
    boost::mutex mutex;
    std::atomic<bool> finished{false};
    boost::condition_variable condition;
    boost::thread* thread = nullptr;

    Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    // Finishes the queue when nobody did, then drops what is left in the destroying thread,
    // without a message. It never joins the thread.
    ~Queue();

    // Sets finished, then wakes one waiter under the mutex.
    void finish();

    // Moves the caller's reference to the back (the caller's pointer is empty afterwards,
    // the owner count unchanged) and wakes one waiter. An empty pointer becomes an empty
    // entry.
    void append(boost::shared_ptr<void>& object);
    // The same into the background thread's own entries.
    void appendForBackground(boost::shared_ptr<void>& object);

    // The drains: each entry leaves the front under the mutex and is dropped after it, in the
    // calling thread. deleteOne answers false only when it found no entry at its first look.
    // Neither takes the background thread's own entries, nor does size count them.
    bool deleteOne();
    void deleteAll();
    std::size_t size();

    // The background thread's loop; returns once tornDown is set.
    void serve(const std::atomic<bool>& tornDown);

   private:
    // One locked step of the loop. True: an entry to release (possibly none) is in taken.
    // False: the loop waited and is woken, and goes back to its test of finished.
    bool takeOrWait(boost::shared_ptr<void>& taken);
  };

  struct Runner {
    boost::shared_ptr<Queue> queue;
    void operator()() const;
  };

  // Test seam: the start of the background thread. The setter returns the function it replaces.
  using ThreadStarter = boost::thread* (*)(const Runner& runner);
  static ThreadStarter setThreadStarter(ThreadStarter starter);
  static boost::thread* defaultThreadStarter(const Runner& runner);

  static NonBlockDelete& instance();

  // Hands the reference to the background thread; after the tear-down it is dropped here.
  static void reset(boost::shared_ptr<void>& object);
  void push(boost::shared_ptr<void>& object);
  // Hands the reference to the background thread alone: no drain of another thread releases it.
  // After the tear-down it is dropped here.
  static void resetInBackground(boost::shared_ptr<void>& object);
  // Whatever the caller owns, by a shared pointer of any kind or by a unique pointer.
  template <class Owner>
  static void resetInBackground(Owner owner) {
    struct Holder {
      Owner owned;
    };
    boost::shared_ptr<void> held(new Holder{std::move(owner)});
    resetInBackground(held);
  }

  // Drains of the process-wide queue in the calling thread. After the tear-down they find
  // nothing (false, nothing done, 0) instead of touching the destroyed instance.
  static bool deleteOne();
  static void deleteAll();
  static std::size_t size();

  static std::atomic<bool> tornDown;

  boost::shared_ptr<Queue> queue;

  NonBlockDelete(const NonBlockDelete&) = delete;
  NonBlockDelete& operator=(const NonBlockDelete&) = delete;

 private:
  NonBlockDelete();
  ~NonBlockDelete();
};

}  // namespace zuk::misc

#endif

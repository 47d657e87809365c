#include "misc/non_block_delete.h"

// The loop writes to std::cerr up to the end of the tear-down: including <iostream> here makes
// this unit's stream initialiser outlive the instance.
#include <iostream>

namespace zuk::misc {

std::atomic<bool> NonBlockDelete::tornDown{false};

namespace {

std::atomic<NonBlockDelete::ThreadStarter> threadStarter{&NonBlockDelete::defaultThreadStarter};

}  // namespace

NonBlockDelete::ThreadStarter NonBlockDelete::setThreadStarter(ThreadStarter starter) {
  return threadStarter.exchange(starter);
}

boost::thread* NonBlockDelete::defaultThreadStarter(const Runner& runner) { return new boost::thread(runner); }

NonBlockDelete::Queue::~Queue() {
  if (!finished.load()) finish();
}

void NonBlockDelete::Queue::finish() {
  finished.store(true);
  boost::lock_guard<boost::mutex> lock(mutex);
  condition.notify_one();
}

void NonBlockDelete::Queue::append(boost::shared_ptr<void>& object) {
  boost::lock_guard<boost::mutex> lock(mutex);
  // The swap comes after the append, so a failed append leaves the caller's reference alone.
  entries.emplace_back();
  entries.back().swap(object);
  condition.notify_one();
}

void NonBlockDelete::Queue::appendForBackground(boost::shared_ptr<void>& object) {
  boost::lock_guard<boost::mutex> lock(mutex);
  backgroundEntries.emplace_back();
  backgroundEntries.back().swap(object);
  condition.notify_one();
}

std::size_t NonBlockDelete::Queue::size() {
  boost::lock_guard<boost::mutex> lock(mutex);
  return entries.size();
}

bool NonBlockDelete::Queue::deleteOne() {
  if (size() == 0) return false;
  boost::shared_ptr<void> taken;
  {
    boost::lock_guard<boost::mutex> lock(mutex);
    // Another consumer may have emptied the queue since the count.
    if (!entries.empty()) {
      taken.swap(entries.front());
      entries.pop_front();
    }
  }
  return true;  // taken is dropped here, after the mutex is free
}

void NonBlockDelete::Queue::deleteAll() {
  while (size() != 0) {
    boost::shared_ptr<void> taken;
    {
      boost::lock_guard<boost::mutex> lock(mutex);
      if (!entries.empty()) {
        taken.swap(entries.front());
        entries.pop_front();
      }
    }
  }
  boost::this_thread::yield();
}

bool NonBlockDelete::Queue::takeOrWait(boost::shared_ptr<void>& taken) {
  boost::unique_lock<boost::mutex> lock(mutex);
  if (!backgroundEntries.empty()) {
    taken.swap(backgroundEntries.front());
    backgroundEntries.pop_front();
    if (taken) return true;
  }
  if (!entries.empty()) {
    taken.swap(entries.front());
    entries.pop_front();
    if (taken) return true;
  }
  if (finished.load()) return true;
  // Reached with the queue empty or after taking an entry without an object: in the second
  // case the entries behind it wait for the next wake-up.
  condition.wait(lock);
  taken.reset();
  return false;
}

void NonBlockDelete::Queue::serve(const std::atomic<bool>& tornDown) {
  for (;;) {
    if (tornDown.load()) return;
    boost::shared_ptr<void> taken;
    bool release = false;
    while (!release && !finished.load()) release = takeOrWait(taken);
    if (!release) continue;
    const long owners = taken.use_count();
    if (owners > 1) {
      std::cerr << "NonBlockDelete " << owners << " > 1 " << taken.get() << std::endl;
    }
    taken.reset();
  }
}

void NonBlockDelete::Runner::operator()() const { queue->serve(NonBlockDelete::tornDown); }

NonBlockDelete::NonBlockDelete() : queue(new Queue) {
  // When the start fails, the runner and this member let go of the queue, whose destructor
  // finishes it; no thread remains.
  const Runner runner{queue};
  queue->thread = threadStarter.load()(runner);
}

NonBlockDelete::~NonBlockDelete() {
  tornDown.store(true);
  // No pause before the join: the join itself waits for a release in progress, and the process
  // ends only after this (a GUI waits for the engine to end after "quit").
  queue->finish();
  queue->thread->join();
  delete queue->thread;
  queue->thread = nullptr;
  // Dropping the last share of the queue releases the entries still in it, in this thread.
}

NonBlockDelete& NonBlockDelete::instance() {
  // Built at first use under the guarded initialisation of a local static; its destructor is
  // registered for process exit once the construction has succeeded.
  static NonBlockDelete service;
  return service;
}

void NonBlockDelete::reset(boost::shared_ptr<void>& object) {
  if (tornDown.load()) {
    object.reset();
    return;
  }
  instance().push(object);
}

void NonBlockDelete::push(boost::shared_ptr<void>& object) {
  if (tornDown.load()) {
    object.reset();
    return;
  }
  queue->append(object);
}

void NonBlockDelete::resetInBackground(boost::shared_ptr<void>& object) {
  if (tornDown.load()) {
    object.reset();
    return;
  }
  NonBlockDelete& service = instance();
  if (tornDown.load()) {
    object.reset();
    return;
  }
  service.queue->appendForBackground(object);
}

bool NonBlockDelete::deleteOne() {
  if (tornDown.load()) return false;
  return instance().queue->deleteOne();
}

void NonBlockDelete::deleteAll() {
  if (tornDown.load()) return;
  instance().queue->deleteAll();
}

std::size_t NonBlockDelete::size() {
  if (tornDown.load()) return 0;
  return instance().queue->size();
}

}  // namespace zuk::misc

/*
 * Keeps up to KEPT_AT_MOST tables and checkmate searchers on two shelves, each entry Dirty,
 * Cleaning or Clean, all guarded by one mutex. giveBack puts an item on its shelf as Dirty and
 * queues a CleaningStep on the background deletion queue; when the queue destroys the step, it
 * runs cleanAll, which turns Dirty entries Clean. The take methods use a Clean fitting entry
 * first. Failing that, they empty a Dirty one themselves, or wait on cleaned_ while a fitting one
 * is being emptied, and make a new item only when none fits. stock fills a shelf with Clean items
 * ahead of time, and the made counters count every item built.
 */
#include "game_playing/search_resources.h"

#include "checkmate/dual_dfpn.h"
#include "misc/non_block_delete.h"
#include "search/simple_hash_table.h"

#include <algorithm>
#include <utility>

namespace zuk::game_playing {
namespace {

// Overloads that empty() picks by the item's type.
void emptyItem(search::SimpleHashTable& table) { table.clear(); }
void emptyItem(checkmate::DualDfpn& searcher) { searcher.clear(); }

// Runs the store's cleaning step when the background thread lets it go. Never copied: a copy's
// temporary would run the step in the thread that made it, the very thread that must not wait.
struct CleaningStep {
  explicit CleaningStep(std::weak_ptr<SearchResourceStore> owner) : store(std::move(owner)) {}
  CleaningStep(const CleaningStep&) = delete;
  CleaningStep& operator=(const CleaningStep&) = delete;
  ~CleaningStep() {
    // The weak owner means a store already destroyed is skipped. weak_from_this is empty for a
    // store not owned by a shared_ptr, so such a store is never cleaned in the background.
    if (const std::shared_ptr<SearchResourceStore> alive = store.lock()) alive->cleanAll();
  }

  std::weak_ptr<SearchResourceStore> store;
};

}  // namespace

// Heap-allocated and never deleted, so no exit-time destructor runs; C++ initialises the local
// static once even when first calls race.
const std::shared_ptr<SearchResourceStore>& SearchResourceStore::processStore() {
  // Never destroyed: players let go on the background thread may give back at the process's end.
  static const auto* const store = new std::shared_ptr<SearchResourceStore>(std::make_shared<SearchResourceStore>());
  return *store;
}

SearchResourceStore::SearchResourceStore(std::function<void()> emptyingHook)
    : emptying_hook_(std::move(emptyingHook)) {}

SearchResourceStore::~SearchResourceStore() = default;

template <class Item, class Fits>
Item SearchResourceStore::takeFrom(Shelf<Item>& shelf, Fits fits) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The searches run again after every wait, since the shelf may have changed while it was
    // unlocked.
    const auto in = [&](State state) {
      return std::find_if(shelf.begin(), shelf.end(),
                          [&](const Kept<Item>& kept) { return kept.state == state && fits(*kept.item); });
    };
    if (auto clean = in(State::Clean); clean != shelf.end()) {
      Item item = std::move(clean->item);
      shelf.erase(clean);
      return item;
    }
    if (auto dirty = in(State::Dirty); dirty != shelf.end()) {
      // Not emptied yet: the taker empties it, which costs what it holds, less than making one.
      Item item = std::move(dirty->item);
      shelf.erase(dirty);
      // Unlocked before emptying so other threads can take and give back meanwhile; the entry is
      // already off the shelf, so no one else can reach it.
      lock.unlock();
      empty(*item);
      return item;
    }
    // Only an entry that some cleaner is emptying is worth waiting for; with none, the caller
    // makes a new item. cleanOneOf notifies cleaned_ each time it finishes an entry.
    if (in(State::Cleaning) == shelf.end()) return nullptr;
    cleaned_.wait(lock);
  }
}

template <class Item>
void SearchResourceStore::put(Shelf<Item>& shelf, Item item) {
  Item surplus;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A full shelf drops its first entry that is not being emptied. If every entry is being
    // emptied, the item given back is dropped instead, since each cleaner still holds its entry's
    // pointer.
    if (shelf.size() >= KEPT_AT_MOST) {
      const auto idle = std::find_if(shelf.begin(), shelf.end(),
                                     [](const Kept<Item>& kept) { return kept.state != State::Cleaning; });
      if (idle == shelf.end()) {
        surplus = std::move(item);
      } else {
        surplus = std::move(idle->item);
        shelf.erase(idle);
      }
    }
    if (item) shelf.push_back(Kept<Item>{std::move(item), State::Dirty});
  }
  // Deleted outside the lock and off this thread.
  if (surplus) misc::NonBlockDelete::resetInBackground(std::move(surplus));
  // Scheduled even when the item itself was dropped; a step that finds nothing dirty simply
  // returns.
  scheduleCleaning();
}

std::unique_ptr<SearchResourceStore::Table> SearchResourceStore::takeTable(std::uint32_t capacity,
                                                                           int minimumRecordLimit, int verbosity) {
  std::unique_ptr<Table> table = takeFrom(tables_, [&](const Table& kept) {
    return kept.capacity() == capacity && kept.minimumRecordLimit() == minimumRecordLimit;
  });
  if (!table) {
    table = std::make_unique<Table>(capacity, minimumRecordLimit, verbosity);
    std::lock_guard<std::mutex> guard(mutex_);
    ++tablesMade_;
  }
  // giveBack set a kept table's verbosity to 0, so it is set again on every take.
  table->setVerbose(verbosity);
  return table;
}

std::shared_ptr<SearchResourceStore::CheckmateSearcher> SearchResourceStore::takeCheckmateSearcher() {
  std::shared_ptr<CheckmateSearcher> searcher =
      takeFrom(checkmateSearchers_, [](const CheckmateSearcher&) { return true; });
  if (searcher) return searcher;
  searcher = std::make_shared<CheckmateSearcher>(-1, -1);
  std::lock_guard<std::mutex> guard(mutex_);
  ++checkmateSearchersMade_;
  return searcher;
}

void SearchResourceStore::giveBack(std::unique_ptr<Table> table) {
  if (!table) return;
  // A kept table says nothing when it goes.
  table->setVerbose(0);
  put(tables_, std::move(table));
}

void SearchResourceStore::giveBack(std::shared_ptr<CheckmateSearcher> searcher) {
  // Another owner still uses it, and emptying it here would change what that owner sees.
  if (!searcher || searcher.use_count() != 1) return;
  put(checkmateSearchers_, std::move(searcher));
}

template <class Item, class Fits, class Make>
void SearchResourceStore::stock(Shelf<Item>& shelf, int& made, std::size_t count, Fits fits, Make make) {
  count = std::min(count, KEPT_AT_MOST);
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      const auto fitting =
          std::count_if(shelf.begin(), shelf.end(), [&](const Kept<Item>& kept) { return fits(*kept.item); });
      // Also stops on a shelf full of items that do not fit, so the loop always ends.
      if (static_cast<std::size_t>(fitting) >= count || shelf.size() >= KEPT_AT_MOST) return;
    }
    // Made outside the lock: building is slow, and takers must not wait for it.
    Item item = make();
    std::lock_guard<std::mutex> guard(mutex_);
    ++made;
    // Pushed Clean: a new item needs no emptying.
    shelf.push_back(Kept<Item>{std::move(item), State::Clean});
  }
}

void SearchResourceStore::stockCheckmateSearchers(std::size_t count) {
  stock(
      checkmateSearchers_, checkmateSearchersMade_, count, [](const CheckmateSearcher&) { return true; },
      [] { return std::make_shared<CheckmateSearcher>(-1, -1); });
}

void SearchResourceStore::stockTables(std::uint32_t capacity, int minimumRecordLimit, std::size_t count) {
  stock(
      tables_, tablesMade_, count,
      [&](const Table& kept) { return kept.capacity() == capacity && kept.minimumRecordLimit() == minimumRecordLimit; },
      [&] { return std::make_unique<Table>(capacity, minimumRecordLimit, 0); });
}

void SearchResourceStore::scheduleCleaning() {
  // Made in place: the only owner is the queue's, so the step runs where the queue lets it go.
  misc::NonBlockDelete::resetInBackground(std::make_shared<CleaningStep>(weak_from_this()));
}

template <class Item>
void SearchResourceStore::empty(Item& item) {
  if (emptying_hook_) emptying_hook_();
  emptyItem(item);
}

template <class Item>
bool SearchResourceStore::cleanOneOf(Shelf<Item>& shelf) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto dirty =
      std::find_if(shelf.begin(), shelf.end(), [](const Kept<Item>& kept) { return kept.state == State::Dirty; });
  if (dirty == shelf.end()) return false;
  // Marked Cleaning so takeFrom waits for it instead of taking it, and put never drops it while it
  // is emptied unlocked.
  dirty->state = State::Cleaning;
  auto* const object = dirty->item.get();
  lock.unlock();
  empty(*object);
  lock.lock();
  // The shelf may have changed meanwhile, but nobody takes or drops an entry being emptied.
  for (Kept<Item>& kept : shelf)
    if (kept.item.get() == object) kept.state = State::Clean;
  // Wakes every takeFrom waiting on either shelf; each one searches again.
  cleaned_.notify_all();
  return true;
}

bool SearchResourceStore::cleanOne() {
  // Both calls run every round; a short-circuit || would leave searchers dirty while tables
  // remained.
  const bool table = cleanOneOf(tables_);
  const bool searcher = cleanOneOf(checkmateSearchers_);
  return table || searcher;
}

void SearchResourceStore::cleanAll() {
  // Ends only when a round finds nothing dirty on either shelf, so items given back meanwhile are
  // emptied too.
  while (cleanOne()) {}
}

int SearchResourceStore::tablesMade() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return tablesMade_;
}

int SearchResourceStore::checkmateSearchersMade() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return checkmateSearchersMade_;
}

std::size_t SearchResourceStore::tablesKept() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return tables_.size();
}

std::size_t SearchResourceStore::checkmateSearchersKept() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return checkmateSearchers_.size();
}

}  // namespace zuk::game_playing

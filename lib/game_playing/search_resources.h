#ifndef ZUK_GAME_PLAYING_SEARCH_RESOURCES_H
#define ZUK_GAME_PLAYING_SEARCH_RESOURCES_H

// What a search needs beside its searcher, made once and handed from search to search.
//
// A transposition table and a checkmate searcher are large (a checkmate searcher's tree alone is
// 16 MB): made on a move's clock, on a busy machine, their fresh pages can take longer than the
// whole move. So they are made once and kept: a player keeps its own from search to search, and
// gives them back here when it goes (a game's end, a run on the opponent's time that is over);
// the next player takes them instead of making new ones. What is given back is emptied on the
// background thread, so that the player taking it finds it ready; one still dirty when it is
// taken is emptied by the taker, in time proportional to what it holds, never by touching every
// byte.
//
// A table goes only to a player whose table has the same limits. The store keeps a few of each;
// more are let go (on the background thread). The counts of what was made let tests see that
// nothing is made once the process has what it needs.
//
// Thread safe: players on any thread take and give back.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zuk::checkmate {
class DualDfpn;
}

namespace zuk::search {
class SimpleHashTable;
}

namespace zuk::game_playing {

class SearchResourceStore : public std::enable_shared_from_this<SearchResourceStore> {
 public:
  using Table = search::SimpleHashTable;
  using CheckmateSearcher = checkmate::DualDfpn;

  // Kept at most, of each kind.
  static constexpr std::size_t KEPT_AT_MOST = 4;

  // The store of the process: the players take from it unless another is handed to them.
  static const std::shared_ptr<SearchResourceStore>& processStore();

  // The hook, for tests, runs in the thread that empties an item, just before it does.
  explicit SearchResourceStore(std::function<void()> emptyingHook = {});
  SearchResourceStore(const SearchResourceStore&) = delete;
  SearchResourceStore& operator=(const SearchResourceStore&) = delete;
  ~SearchResourceStore();

  // An empty table of these limits at the verbosity: a kept one, else a new one. Throws
  // std::bad_alloc when a new one cannot be made.
  std::unique_ptr<Table> takeTable(std::uint32_t capacity, int minimumRecordLimit, int verbosity);
  // An empty checkmate searcher (one that answers as a new one would): a kept one, else a new one.
  std::shared_ptr<CheckmateSearcher> takeCheckmateSearcher();
  // Both take what they are given (nothing for none). A checkmate searcher that someone else still
  // shares is left to its other owners.
  void giveBack(std::unique_ptr<Table> table);
  void giveBack(std::shared_ptr<CheckmateSearcher> searcher);

  // Makes checkmate searchers until the store keeps `count` (at most KEPT_AT_MOST), where no clock
  // runs: the player of a game and its runs on the opponent's time then each find an empty one
  // while the one they gave back is still being emptied.
  void stockCheckmateSearchers(std::size_t count);
  // The same for tables of these limits: a game's player and its run each keep one.
  void stockTables(std::uint32_t capacity, int minimumRecordLimit, std::size_t count);

  // What this store has made so far, and keeps now.
  int tablesMade() const;
  int checkmateSearchersMade() const;
  std::size_t tablesKept() const;
  std::size_t checkmateSearchersKept() const;
  // Empties what was given back and not yet emptied, in the calling thread.
  void cleanAll();

 private:
  enum class State { Dirty, Cleaning, Clean };
  template <class Item>
  struct Kept {
    Item item;
    State state = State::Dirty;
  };
  template <class Item>
  using Shelf = std::vector<Kept<Item>>;

  // Takes from the shelf the first entry the test accepts, clean first; an entry being emptied
  // elsewhere is waited for. Null when none fits.
  template <class Item, class Fits>
  Item takeFrom(Shelf<Item>& shelf, Fits fits);
  template <class Item>
  void put(Shelf<Item>& shelf, Item item);
  // Makes items until the shelf holds `count` that the test accepts (at most KEPT_AT_MOST).
  template <class Item, class Fits, class Make>
  void stock(Shelf<Item>& shelf, int& made, std::size_t count, Fits fits, Make make);
  // Empties one dirty entry of each shelf; false when none was left.
  bool cleanOne();
  template <class Item>
  bool cleanOneOf(Shelf<Item>& shelf);
  // A cleaning step on the background thread, for each entry given back: the giver returns at
  // once.
  void scheduleCleaning();
  template <class Item>
  void empty(Item& item);

  mutable std::mutex mutex_;
  std::condition_variable cleaned_;
  Shelf<std::unique_ptr<Table>> tables_;
  Shelf<std::shared_ptr<CheckmateSearcher>> checkmateSearchers_;
  int tablesMade_ = 0;
  int checkmateSearchersMade_ = 0;
  std::function<void()> emptying_hook_;
};

}  // namespace zuk::game_playing

#endif

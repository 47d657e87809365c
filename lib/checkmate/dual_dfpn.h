#ifndef ZUK_CHECKMATE_DUAL_DFPN_H
#define ZUK_CHECKMATE_DUAL_DFPN_H

// The two-sided checkmate service of the searches: "does the side to move mate?" and "is the
// side to move, in check, mated?", each within a node budget.
//
// The searches ask these questions at thousands of nodes, mostly with tiny budgets, so the
// answers come from the cheapest source that has one: a replay of a proof found earlier for a
// position whose defending king stood in the same surroundings (a proof oracle), the table
// alone, the record of positions whose search ran into a loop at the same path, and only then a
// search. Everything learnt lives in a Shared block, one table per attacking side so that
// results for both sides survive from question to question; copies of a service share it and
// each has a worker of its own. Budgets below 80 nodes search private tables of the worker, so
// the many tiny searches do not crowd the shared tables with shallow records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "checkmate/dfpn_table.h"
#include "checkmate/path_encoding.h"
#include "core/fixed_vector.h"
#include "core/piece_stand.h"
#include "state/hash_key.h"

namespace zuk::state {
class NumEffectState;
class SimpleState;
}  // namespace zuk::state

namespace zuk::game_playing {
class MoveStack;
class RepetitionCounter;
}  // namespace zuk::game_playing

namespace zuk::checkmate {

class Dfpn;

class DualDfpn {
 public:
  // A proven position kept for replays: its key and WHITE's hand name the position.
  struct OracleEntry {
    hash::HashKey key;
    PieceStand white_hand;
    PieceStand proof_pieces;
    std::uint32_t serial = 0;  // the number of keys in the store when the entry was made
    bool attacker_in_check = false;
  };

  // The hash maps' first bucket count.
  static constexpr std::size_t INITIAL_BUCKETS = 193;

  // Keys are sums of random words, so one word is as good a hash as any mix of them.
  struct KeyHash {
    std::size_t operator()(const hash::HashKey& key) const { return key[1]; }
  };

  // Proofs of one attacker, found by the surroundings of the defender's king. A list keeps its
  // first entry for good and its second for the latest proof: the first proof of a surrounding
  // tends to be the typical one, the latest the one nearest the present game.
  struct OracleStore {
    static constexpr int LIST_CAPACITY = 2;
    using List = FixedVector<OracleEntry, LIST_CAPACITY>;

    explicit OracleStore(Player defenderPlayer);

    std::unordered_map<hash::HashKey, List, KeyHash> entries;
    Player defender;
  };

  // What every copy of one service shares. Index 0 belongs to attacker BLACK, 1 to WHITE.
  struct Shared {
    Shared();

    DfpnTable tables[2] = {DfpnTable(BLACK), DfpnTable(WHITE)};
    OracleStore oracle_stores[2] = {OracleStore(WHITE), OracleStore(BLACK)};
    std::uint32_t main_node_count = 0;
    std::uint32_t oracle_node_count = 0;
    bool verify_full_escapes[2] = {true, true};
    // Positions whose search ended in a loop, with the paths at which it did, newest first.
    std::unordered_map<hash::HashKey, std::vector<PathEncoding>, KeyHash> loop_keys;
  };

  // A worker's own searcher and its private tables for small budgets.
  struct Worker;

  // Budgets up to this one replay oracles with the light replay, which writes no table.
  static constexpr int LIGHT_ORACLE_LIMIT = 20;
  // Budgets up to this one search the worker's private table.
  static constexpr int SMALL_TABLE_LIMIT = 79;
  // A private table holding this many records is emptied before its next search.
  static constexpr std::uint32_t SMALL_TABLE_CLEAR_SIZE = 40000;
  // The shared tables are collected once they hold this many records together.
  static constexpr std::uint32_t GC_SIZE = 320000;
  static constexpr std::uint32_t GC_THRESHOLD = 10;

  // The arguments are not used (callers pass -1, -1).
  explicit DualDfpn(int = -1, int = -1);
  // Shares other's Shared, with a worker of its own.
  DualDfpn(const DualDfpn& other);
  DualDfpn& operator=(const DualDfpn&) = delete;
  ~DualDfpn();

  // Forgets everything learnt, keeping the memory, so that one service can serve every search of
  // a process: building a new one costs a 16 MB search tree and fresh tables on the clock of the
  // search that asks for it. Afterwards the service answers every sequence of questions (and
  // markGameHistory, runGC, distance) exactly as a new DualDfpn(-1, -1) would, with the same
  // answers, best moves and node counts: both shared tables, both oracle stores and the loop
  // record emptied, both node counts 0, full escape verification on for both attackers, and the
  // worker's private tables, path table, count and attached table as new. Costs time in
  // proportion to what the service holds (the records, oracles and loop paths of the searches
  // since the last clear, and the oracle and loop maps' bucket arrays, which grow with the most
  // they ever held), never the size of the search tree or of the tables' bucket arrays, which
  // are kept as they are: the tree because a search never reads a frame it has not written
  // (Dfpn::clear), the arrays because a bucket count changes no answer. The stop poll set by
  // setStopPoll stays, as the caller's setting.
  //
  // On a copy: the Shared block is emptied for every copy that shares it, and only this copy's
  // worker is reset; the other copies' workers keep their private tables (budgets below 80) and
  // the path table of their last search, so they answer as new only once cleared themselves or
  // rebuilt. No copy may be searching while any copy clears.
  void clear();

  // Whether the side to move, P, is proven to mate within the budget; best then holds the first
  // move of the mate (after false it must not be read). A negative limit counts as 0.
  template <Player P>
  bool isWinningState(int limit, const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                      Move& best, Move lastMove);
  bool isWinningState(int limit, const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                      Move& best, Move lastMove);
  // Whether the side to move, P, in check, is proven mated within the budget. False when P is not
  // in check, and when P has no escape from a pawn drop (the dropper loses instead).
  template <Player P>
  bool isLosingState(int limit, const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                     Move lastMove);
  bool isLosingState(int limit, const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                     Move lastMove);

  // Polls the worker's searches as Dfpn::setStopPoll does: a search that must answer on time
  // (the alpha-beta search's mate tests under its clock) winds up soon after the poll says stop,
  // unsolved. Null: never polled.
  using StopPoll = bool (*)(void* context);
  void setStopPoll(StopPoll stopPoll, void* context, std::uint32_t interval);

  // Collects the shared tables' unsolved shallow records once they hold GC_SIZE records together.
  void runGC();
  // Enters the positions of the attacker's current run of checks into its table as not mated, so
  // that no search claims a mate by repeating them (the attacker would lose by perpetual check).
  void markGameHistory(const game_playing::RepetitionCounter& counter, const game_playing::MoveStack& moves,
                       const state::SimpleState& state, Player attacker);

  std::uint32_t totalNodeCount() const { return shared_->main_node_count + shared_->oracle_node_count; }
  std::uint32_t mainNodeCount() const { return shared_->main_node_count; }
  DfpnTable& tableFor(Player attacker) { return shared_->tables[playerToIndex(attacker)]; }
  // The worker pointed at the shared (or the private) table of the attacker.
  Dfpn& prepareDfpn(Player attacker);
  Dfpn& prepareDfpnSmall(Player attacker);
  // The distance at which the last root search of the attacker met the position, or -1.
  int distance(Player attacker, const hash::HashKey& key);
  // Turns the full escape check on for both attackers, whichever player is given.
  void enableFullEscapeVerify(Player);

  Shared& shared() { return *shared_; }
  const Shared& shared() const { return *shared_; }
  DfpnTable& smallTableFor(Player attacker);

  // The keys of the king's surroundings under which oracles are filed: the sum of the table
  // entries of the squares and their contents over a block of three ranks by five (or three)
  // files around the king, moved inward at the edges so that it stays on the board.
  static hash::HashKey regionKey5x3(const state::SimpleState& state, Position king);
  static hash::HashKey regionKey3x3(const state::SimpleState& state, Position king);

 private:
  void addLoopPath(const hash::HashKey& key, const PathEncoding& path);
  bool hasLoopPath(const hash::HashKey& key, const PathEncoding& path) const;
  void registerOracle(OracleStore& store, const hash::HashKey& region5x3, const hash::HashKey& region3x3,
                      const OracleEntry& entry);

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace zuk::checkmate

#endif

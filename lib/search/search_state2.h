#ifndef ZUK_SEARCH_SEARCH_STATE2_H
#define ZUK_SEARCH_SEARCH_STATE2_H

#include "checkmate/path_encoding.h"
#include "core/align16_new.h"
#include "core/basic_type.h"
#include "game/move_stack.h"
#include "game/repetition_counter.h"
#include "move_generation/move_list.h"
#include "search/killer_tables.h"
#include "state/num_effect_state.h"

#include <array>
#include <cstdint>
#include <memory>

namespace zuk::checkmate {
class DualDfpn;
}

namespace zuk::search {

struct SimpleHashRecord;

// What an alpha-beta search keeps along its path: the working position on which it makes and
// unmakes moves, the root position to come back to, the moves from the start of the game down to
// the current node with their path key, one table record per ply, the repetition bookkeeping
// since the root, a principal variation per ply and the killer tables.
//
// The containers are public: the node searcher is their only user and keeps them in step move by
// move (pushPath before making a move, popPath after unmaking it), so accessors would only add
// noise. Per-ply data lives in fixed arrays of 64 entries, which bounds a search to plies 0 to
// 63; pushPath stops the process on a 64th ply rather than write past the arrays, and searchers
// must stop extending before it.
//
// The killer tables sit behind a shared pointer: copies of a searcher (a copy copies the state
// member by member) use the same tables until one of them calls setState. When they cannot be
// allocated the search runs without killers: the killer calls below then do nothing.
class SearchState2Core : public misc::Align16New {
 public:
  static constexpr int MAX_PLY = 63;
  static constexpr int PLY_ENTRIES = MAX_PLY + 1;
  using PVVector = FixedVector<Move, PLY_ENTRIES>;

  SearchState2Core(const state::NumEffectState& position, checkmate::DualDfpn* checkmateSearcher);
  SearchState2Core(const SearchState2Core&) = default;
  SearchState2Core& operator=(const SearchState2Core&) = default;
  virtual ~SearchState2Core();

  // Makes the position the root (not copied when it is rootState itself), returns there and
  // starts fresh killer tables. On allocation failure of the tables "panic. allocation of
  // SearchState2Shared failed" goes to the error stream and shared stays null.
  virtual void setState(const state::NumEffectState& root);
  // Back to the root: state from rootState, the path key's depth from the moves on the path at
  // this moment, then every stack emptied down to the root (the game history included).
  void restoreRootState();
  // The game's moves below the root: the path becomes a copy of them and the path key's depth
  // counts them.
  void setHistory(const game_playing::MoveStack& history);
  // The number of consecutive pairs at the end of the path, inside the search, in which the side
  // now to move checked by moving a piece other than a pawn without capturing and the opponent
  // took it on its square.
  int countCapturedChecks(int ply) const;
  // Position, path, best move, current record (with its dump), record stack and repetition keys
  // on the error stream. Returns 0.
  virtual int dump(Move bestMove) const;
  // Fresh tables (as setState makes them) holding a copy of the given bigram killers.
  void copyBigramKillers(const BigramKillerTable& killers);
  // "RecordStack", then each entry of recordStack from the bottom on its own line.
  void printRecordStack() const;

  // line becomes move followed by childLine, cut at the capacity of a line.
  static void makePV(PVVector& line, Move move, const PVVector& childLine) {
    line.clear();
    line.pushBack(move);
    for (const Move m : childLine) {
      if (line.size() == PVVector::capacity()) break;
      line.pushBack(m);
    }
  }

  // The ply of the current node: 0 at the root.
  int curDepth() const { return path.size() - rootPathLength; }
  // Before the move (or pass) is made: the move onto the path, an empty record slot, the node
  // mark and the path key of the new ply.
  void pushPath(Move move) {
    const int ply = curDepth() + 1;
    ZUK_ASSERT(ply <= MAX_PLY);
    path.push(move);
    recordStack.push_back(nullptr);
    nodeMarks[ply] = -nodeMarks[ply - 1];
    pathKey.pushMove(move);
  }
  // After the move is unmade: the reverse of pushPath.
  void popPath() {
    const Move move = path.lastMove();
    pathKey.popMove(move);
    recordStack.popBack();
    path.pop();
  }

  // Killers of the current node; nothing when the tables are missing.
  // Keeps m as a refutation at the current ply and of the move that led here.
  void storeKillerMove(Move m);
  // The still possible refutations of the move that led here, newest first.
  void appendBigramKillers(move_generation::MoveVector& out) const;
  // The killers of the current ply, slot 1 only after a non-empty slot 0.
  void appendPlyKillers(move_generation::MoveVector& out) const;

  state::NumEffectState state;
  state::NumEffectState rootState;
  checkmate::DualDfpn* checkmateSearcher;
  checkmate::PathEncoding pathKey;
  game_playing::MoveStack path;
  int rootPathLength = 0;
  FixedVector<SimpleHashRecord*, PLY_ENTRIES> recordStack;
  game_playing::RepetitionCounter repetitionCounter;
  std::shared_ptr<SearchState2Shared> shared;
  std::array<PVVector, PLY_ENTRIES> pv;
  std::array<int, PLY_ENTRIES> nodeMarks{};

 protected:
  // The state's own part of dump, after what a subclass writes first.
  void dumpCore(Move bestMove) const;

 private:
  void makeFreshShared();
};

// The search state with the limits of the current iteration: the root's and the current node's
// (100 per nominal ply), written by the searchers, 0 after construction and setState.
class SearchState2 : public SearchState2Core {
 public:
  SearchState2(const state::NumEffectState& position, checkmate::DualDfpn* checkmateSearcher);

  void setState(const state::NumEffectState& root) override;
  // "cur limit ... root limit ..." and then the core's dump.
  int dump(Move bestMove) const override;

  int rootLimit = 0;
  int curLimit = 0;
};

// Test seam: while set, the killer tables of a search state cannot be allocated.
void failSearchStateSharedAllocationForTesting(bool fail);

}  // namespace zuk::search

#endif

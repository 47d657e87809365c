/*
 * Keeps the search path, the per-ply records and the killer tables of a node searcher in step.
 * setState copies a root into rootState, restoreRootState resets every stack from it, and
 * makeFreshShared replaces the killer tables. setHistory then puts the game's earlier moves below
 * the root, so curDepth counts only plies searched. The killer calls read and write the shared
 * tables and do nothing while they are missing.
 */
#include "search/search_state2.h"

#include "record/csa.h"
#include "search/simple_hash_record.h"
#include "state/hash_key.h"

#include <atomic>
#include <iostream>
#include <new>

namespace zuk::search {
namespace {

// Read by makeFreshShared; while true the tables are treated as unallocatable.
std::atomic<bool> failSharedAllocation{false};

checkmate::PathEncoding rootPathKey(Player turn, int depth) { return checkmate::PathEncoding(turn, depth); }

// Whether the pair (check, reply) is a non-pawn piece giving check without capturing and being
// taken on its square, as the caller has found the reply's side in check.
bool isCapturedCheck(Move check, Move reply) {
  return reply.isCapture() && reply.to() == check.to() && !check.isCapture() && unpromote(check.ptype()) != PAWN;
}

}  // namespace

void failSearchStateSharedAllocationForTesting(bool fail) { failSharedAllocation = fail; }

SearchState2Core::SearchState2Core(const state::NumEffectState& position, checkmate::DualDfpn* searcher)
    : state(position),
      rootState(state::SimpleState(state::HIRATE)),
      checkmateSearcher(searcher),
      pathKey(position.turn()) {
  recordStack.push_back(nullptr);
  // Called from the constructor, this runs the core's setState even for a SearchState2.
  setState(position);
}

SearchState2Core::~SearchState2Core() = default;

void SearchState2Core::setState(const state::NumEffectState& root) {
  if (&root != &rootState) rootState = root;
  restoreRootState();
  makeFreshShared();
}

void SearchState2Core::makeFreshShared() {
  // Dropped before the new allocation: on failure shared stays null, and copies still holding the
  // old tables keep them.
  shared.reset();
  SearchState2Shared* fresh = failSharedAllocation ? nullptr : new (std::nothrow) SearchState2Shared();
  if (fresh == nullptr) {
    std::cerr << "panic. allocation of SearchState2Shared failed\n";
    return;
  }
  shared.reset(fresh);
}

void SearchState2Core::restoreRootState() {
  state = rootState;
  pathKey = rootPathKey(state.turn(), path.size());
  repetitionCounter.clear();
  repetitionCounter.push(hash::HashKey::fromState(state), state);
  path.clear();
  recordStack.clear();
  recordStack.push_back(nullptr);
  rootPathLength = 0;
}

void SearchState2Core::setHistory(const game_playing::MoveStack& history) {
  path = history;
  // The side comes from the low bit of the current key's code, set meaning WHITE; only the depth
  // takes the history's length.
  pathKey = rootPathKey((pathKey.code() & 1) != 0 ? WHITE : BLACK, history.size());
  rootPathLength = path.size();
}

int SearchState2Core::countCapturedChecks(int ply) const {
  const int moves = path.size();
  const int records = static_cast<int>(recordStack.size());
  int count = 0;
  for (int k = 1;; ++k) {
    // Pair k needs 2k moves on the path, 2k plies inside the search and 2k records; e.g. at ply 3
    // only k = 1 can be counted.
    if (moves < 2 * k || ply < 2 * k || records < 2 * k) return count;
    // For k = 1 this is the record one ply up, the node where the reply was chosen; its side must
    // have been in check.
    const SimpleHashRecord* replyNode = recordStack[static_cast<std::size_t>(records - 2 * k)];
    if (replyNode == nullptr || replyNode->qrecord.in_check == 0) return count;
    // Check is the older move of the pair, reply the newer.
    if (!isCapturedCheck(path.lastMove(2 * k - 1), path.lastMove(2 * k - 2))) return count;
    ++count;
  }
}

int SearchState2Core::dump(Move bestMove) const {
  dumpCore(bestMove);
  return 0;
}

void SearchState2Core::dumpCore(Move bestMove) const {
  std::cerr << static_cast<const state::SimpleState&>(state);
  path.dump(std::cerr, 0);
  std::cerr << "best move " << record::csa::moveToStr(bestMove) << "\n";
  const SimpleHashRecord* top = recordStack.back();
  std::cerr << "record " << static_cast<const void*>(top) << "\n";
  if (top != nullptr) top->dump(std::cerr);
  printRecordStack();
  hash::printHashKeyVector(repetitionCounter.hashHistory());
}

void SearchState2Core::copyBigramKillers(const BigramKillerTable& killers) {
  // New tables first, so copies sharing the old tables keep their killers unchanged.
  makeFreshShared();
  if (shared) shared->bigramKillers.copyFrom(killers);
}

void SearchState2Core::printRecordStack() const {
  std::cerr << "RecordStack\n";
  for (const SimpleHashRecord* record : recordStack) std::cerr << static_cast<const void*>(record) << "\n";
}

void SearchState2Core::storeKillerMove(Move m) {
  if (!shared) return;
  shared->killers.setMove(curDepth(), m);
  shared->bigramKillers.setMove(path.lastMove(), m);
}

void SearchState2Core::appendBigramKillers(move_generation::MoveVector& out) const {
  if (shared) shared->bigramKillers.getMoves(state, path.lastMove(), out);
}

void SearchState2Core::appendPlyKillers(move_generation::MoveVector& out) const {
  if (!shared) return;
  const int ply = curDepth();
  for (int slot = 0; slot < 2; ++slot) {
    const Move m = shared->killers.move(ply, slot);
    // An empty slot 0 ends the loop, so slot 1 is never read after it.
    if (!m.isNormal()) return;
    // Only killers still legal as quiet moves in this position are offered.
    if (state.isMovePossibleQuiet(m)) out.push_back(m);
  }
}

SearchState2::SearchState2(const state::NumEffectState& position, checkmate::DualDfpn* searcher)
    : SearchState2Core(position, searcher) {}

void SearchState2::setState(const state::NumEffectState& root) {
  SearchState2Core::setState(root);
  rootLimit = 0;
  // Reset after the core, which has already returned to the new root.
  curLimit = 0;
}

int SearchState2::dump(Move bestMove) const {
  std::cerr << "cur limit " << curLimit << " root limit " << rootLimit << "\n";
  // dumpCore rather than dump, since the virtual call would land back here.
  dumpCore(bestMove);
  return 0;
}

}  // namespace zuk::search

/*
 * Answers DualDfpn's two checkmate questions by trying sources from cheap to dear. isWinningState
 * first replays oracles filed under the 5x3 or 3x3 surroundings of the defending king. It then
 * probes the table with a zero budget, consults the loop record and runs small budgets on the
 * worker's private table; only then does it run the proof-pieces search, whose proofs become new
 * oracles. Every search goes through one Worker, which prepareDfpn or prepareDfpnSmall must point
 * at a table and an escape setting before use; each search's node count is then added to the
 * Shared block.
 */
#include "checkmate/dual_dfpn.h"

#include <algorithm>

#include "checkmate/dfpn.h"
#include "core/centering_3x3_table.h"
#include "core/centering_5x3_table.h"
#include "core/hash_random_table.h"
#include "game/move_stack.h"
#include "game/repetition_counter.h"
#include "state/num_effect_state.h"

namespace zuk::checkmate {

using hash::HashKey;
using state::NumEffectState;

// The worker is a searcher of its own; its private tables die before it.
struct DualDfpn::Worker : Dfpn {
  // Index 0 attacks for BLACK and 1 for WHITE, as in Shared::tables, so playerToIndex of the
  // attacker picks the matching table in both.
  DfpnTable small_tables[2] = {DfpnTable(BLACK), DfpnTable(WHITE)};
};

namespace {

// Sums one random word per square and content over 2*halfWidth+1 files and three ranks centred on
// centre. halfWidth 2 gives 5 x 3 = 15 squares and halfWidth 1 gives 9; the callers take the
// centre from the centering tables.
HashKey regionKey(const state::SimpleState& state, Position centre, int halfWidth) {
  HashKey sum;
  for (int x = centre.x() - halfWidth; x <= centre.x() + halfWidth; ++x) {
    for (int y = centre.y() - 1; y <= centre.y() + 1; ++y) {
      const Position square(x, y);
      sum.add(HashRandomTable::entry(square, state.boardWord(square).ptypeO()));
    }
  }
  return sum;
}

// False when p has no king on the board; otherwise whether the opponent attacks the king's square.
bool isKingAttacked(const NumEffectState& state, Player p) {
  const Position king = state.kingSquareOf(p);
  return king.isOnBoard() && state.hasEffectAt(alt(p), king);
}

}  // namespace

DualDfpn::OracleStore::OracleStore(Player defenderPlayer) : entries(INITIAL_BUCKETS), defender(defenderPlayer) {}

DualDfpn::Shared::Shared() : loop_keys(INITIAL_BUCKETS) {}

// Both arguments are ignored; each service built this way starts with a fresh Shared block and a
// worker of its own.
DualDfpn::DualDfpn(int, int) : shared_(std::make_shared<Shared>()), worker_(std::make_unique<Worker>()) {}

DualDfpn::DualDfpn(const DualDfpn& other) : shared_(other.shared_), worker_(std::make_unique<Worker>()) {}

// The worker goes first, while the tables its searcher may still point at are alive.
DualDfpn::~DualDfpn() { worker_.reset(); }

// Each table and store is emptied and given its side again, so index 0 still attacks for BLACK and
// its oracle store's defender is WHITE.
void DualDfpn::clear() {
  Shared& shared = *shared_;
  for (const Player p : {BLACK, WHITE}) {
    const int index = playerToIndex(p);
    shared.tables[index].clear();
    shared.tables[index].setAttack(p);
    shared.oracle_stores[index].entries.clear();
    shared.oracle_stores[index].defender = alt(p);
    shared.verify_full_escapes[index] = true;
    worker_->small_tables[index].clear();
    worker_->small_tables[index].setAttack(p);
  }
  shared.main_node_count = 0;
  shared.oracle_node_count = 0;
  shared.loop_keys.clear();
  worker_->clear();
}

HashKey DualDfpn::regionKey5x3(const state::SimpleState& state, Position king) {
  return regionKey(state, Centering5x3Table::centre(king), 2);
}

HashKey DualDfpn::regionKey3x3(const state::SimpleState& state, Position king) {
  return regionKey(state, Centering3x3Table::centre(king), 1);
}

// The returned searcher is the same object on every call, so the last prepare decides which table
// and escape setting a later search uses.
Dfpn& DualDfpn::prepareDfpn(Player attacker) {
  const int index = playerToIndex(attacker);
  worker_->setTable(&shared_->tables[index]);
  worker_->setVerifyFullEscapes(shared_->verify_full_escapes[index]);
  return *worker_;
}

Dfpn& DualDfpn::prepareDfpnSmall(Player attacker) {
  const int index = playerToIndex(attacker);
  worker_->setTable(&worker_->small_tables[index]);
  worker_->setVerifyFullEscapes(shared_->verify_full_escapes[index]);
  return *worker_;
}

void DualDfpn::setStopPoll(StopPoll stopPoll, void* context, std::uint32_t interval) {
  worker_->setStopPoll(stopPoll, context, interval);
}

DfpnTable& DualDfpn::smallTableFor(Player attacker) { return worker_->small_tables[playerToIndex(attacker)]; }

// Goes through prepareDfpn, so the worker is left attached to the attacker's shared table.
int DualDfpn::distance(Player attacker, const HashKey& key) { return prepareDfpn(attacker).pathTableDistance(key); }

void DualDfpn::enableFullEscapeVerify(Player) {
  shared_->verify_full_escapes[0] = true;
  shared_->verify_full_escapes[1] = true;
}

void DualDfpn::runGC() {
  // The two tables' combined record count decides; below GC_SIZE neither is collected, at or above
  // it both drop unsolved records under GC_THRESHOLD nodes.
  if (shared_->tables[0].size() + shared_->tables[1].size() < GC_SIZE) return;
  shared_->tables[0].runGC(GC_THRESHOLD);
  shared_->tables[1].runGC(GC_THRESHOLD);
}

void DualDfpn::markGameHistory(const game_playing::RepetitionCounter& counter, const game_playing::MoveStack& moves,
                               const state::SimpleState& state, Player attacker) {
  Dfpn& dfpn = prepareDfpn(attacker);
  PieceStand white = PieceStand::fromState(WHITE, state);
  const std::vector<HashKey>& keys = counter.hashHistory();
  const int checks = counter.checkCount(attacker);
  const int newest = static_cast<int>(keys.size()) - 1;
  // Each step back undoes one move on WHITE's hand, so that it always belongs to the key read.
  for (int i = 0; i < checks && i <= newest;) {
    const HashKey& key = keys[static_cast<std::size_t>(newest - i)];
    if (key != keys.back()) dfpn.markHistoryPosition(key, white);
    ++i;
    if (i > moves.size()) break;
    white = white.previousStand(WHITE, moves.lastMove(i - 1));
  }
}

void DualDfpn::addLoopPath(const HashKey& key, const PathEncoding& path) {
  std::vector<PathEncoding>& paths = shared_->loop_keys[key];
  // The newest path goes in front, keeping loop_keys newest first.
  paths.insert(paths.begin(), path);
}

bool DualDfpn::hasLoopPath(const HashKey& key, const PathEncoding& path) const {
  const auto found = shared_->loop_keys.find(key);
  if (found == shared_->loop_keys.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [&](const PathEncoding& p) { return p.code() == path.code(); });
}

void DualDfpn::registerOracle(OracleStore& store, const HashKey& region5x3, const HashKey& region3x3,
                              const OracleEntry& entry) {
  for (const HashKey& region : {region5x3, region3x3}) {
    // The same proof is filed under both regions. A list holds at most two entries: a full list
    // keeps entry 0 and has entry 1 replaced by the new proof.
    OracleStore::List& list = store.entries[region];
    if (list.size() < OracleStore::LIST_CAPACITY)
      list.pushBack(entry);
    else
      list[1] = entry;
  }
}

template <Player P>
bool DualDfpn::isWinningState(int limit, const NumEffectState& state, const HashKey& key, const PathEncoding& path,
                              Move& best, Move lastMove) {
  limit = std::max(limit, 0);
  const Position king = state.kingSquareOf(alt(P));
  // Without a defending king there is nothing to mate.
  if (!king.isOnBoard()) return false;
  Shared& shared = *shared_;
  Dfpn& dfpn = prepareDfpn(P);
  OracleStore& store = shared.oracle_stores[playerToIndex(P)];
  const HashKey region5x3 = regionKey5x3(state, king);
  const HashKey region3x3 = regionKey3x3(state, king);
  // The 3x3 region is looked up only when nothing is filed under the 5x3 one.
  auto found = store.entries.find(region5x3);
  if (found == store.entries.end()) found = store.entries.find(region3x3);
  const bool inCheck = isKingAttacked(state, P);
  const PieceStand hand = PieceStand::fromState(P, state);
  if (found != store.entries.end()) {
    bool unsolved = false;
    // A copy: a full replay may not touch the store, but the list must not change under the loop.
    const OracleStore::List list = found->second;
    for (const OracleEntry& entry : list) {
      // An oracle applies only when the attacker's hand holds at least its proof pieces and the
      // attacker's own check status matches the one at its proof.
      if (!hand.dominates(entry.proof_pieces) || entry.attacker_in_check != inCheck) continue;
      const ProofDisproof result = limit <= LIGHT_ORACLE_LIMIT
                                       ? dfpn.tryProofLight(state, key, path, entry, entry.serial, best, lastMove)
                                       : dfpn.tryProof(state, key, path, entry, entry.serial, best, lastMove);
      shared.oracle_node_count += dfpn.nodeCount();
      if (result.isProven()) return true;
      if (result.isDisproven()) return false;
      unsolved = true;
    }
    // With a zero budget, an oracle that stayed unsolved ends the question before the probes
    // below.
    if (limit == 0 && unsolved) return false;
  }
  // A zero-budget call, answering from what the shared table and the cheap tests already know.
  if (dfpn.hasCheckmateMove(state, key, path, 0, best, lastMove).isProven()) return true;
  // A position whose search looped at this same path is not searched again.
  if (hasLoopPath(key, path)) return false;
  if (limit <= SMALL_TABLE_LIMIT) {
    DfpnTable& small = smallTableFor(P);
    // The private table is emptied once it holds SMALL_TABLE_CLEAR_SIZE records, so it never grows
    // far past that between searches.
    if (small.size() >= SMALL_TABLE_CLEAR_SIZE) small.clear();
    prepareDfpnSmall(P);
    const ProofDisproof result =
        dfpn.hasCheckmateMove(state, key, path, static_cast<std::uint32_t>(limit), best, lastMove);
    shared.main_node_count += dfpn.nodeCount();
    if (result.isLoop()) addLoopPath(key, path);
    // An unproven small search ends with false. A proven one falls through to the proof-pieces
    // search, with the worker still attached to the private table.
    if (!result.isProven()) return false;
  }
  PieceStand proofPieces;
  const ProofDisproof result = dfpn.hasCheckmateMoveWithProofPieces(state, key, path, static_cast<std::uint32_t>(limit),
                                                                    best, proofPieces, lastMove);
  shared.main_node_count += dfpn.nodeCount();
  if (result.isProven()) {
    // The serial is the number of region keys in the store now, before this entry is filed.
    const OracleEntry entry{key, PieceStand::fromState(WHITE, state), proofPieces,
                            static_cast<std::uint32_t>(store.entries.size()), inCheck};
    registerOracle(store, region5x3, region3x3, entry);
    return true;
  }
  if (result.isLoop()) addLoopPath(key, path);
  return false;
}

template <Player P>
bool DualDfpn::isLosingState(int limit, const NumEffectState& state, const HashKey& key, const PathEncoding& path,
                             Move lastMove) {
  limit = std::max(limit, 0);
  // The root answers no mate at once here, and would leave the node count of its previous run,
  // which must not be counted again.
  if (!isKingAttacked(state, P)) return false;
  // The checking side is the attacker here; a proven answer from the escape search means P is
  // mated.
  Dfpn& dfpn = prepareDfpn(alt(P));
  const ProofDisproof result = dfpn.hasEscapeMove(state, key, path, static_cast<std::uint32_t>(limit), lastMove);
  shared_->main_node_count += dfpn.nodeCount();
  return result.isProven();
}

bool DualDfpn::isWinningState(int limit, const NumEffectState& state, const HashKey& key, const PathEncoding& path,
                              Move& best, Move lastMove) {
  // Dispatches on the side to move, which is the attacker.
  return state.turn() == BLACK ? isWinningState<BLACK>(limit, state, key, path, best, lastMove)
                               : isWinningState<WHITE>(limit, state, key, path, best, lastMove);
}

bool DualDfpn::isLosingState(int limit, const NumEffectState& state, const HashKey& key, const PathEncoding& path,
                             Move lastMove) {
  return state.turn() == BLACK ? isLosingState<BLACK>(limit, state, key, path, lastMove)
                               : isLosingState<WHITE>(limit, state, key, path, lastMove);
}

template bool DualDfpn::isWinningState<BLACK>(int, const NumEffectState&, const HashKey&, const PathEncoding&, Move&,
                                              Move);
template bool DualDfpn::isWinningState<WHITE>(int, const NumEffectState&, const HashKey&, const PathEncoding&, Move&,
                                              Move);
template bool DualDfpn::isLosingState<BLACK>(int, const NumEffectState&, const HashKey&, const PathEncoding&, Move);
template bool DualDfpn::isLosingState<WHITE>(int, const NumEffectState&, const HashKey&, const PathEncoding&, Move);

}  // namespace zuk::checkmate

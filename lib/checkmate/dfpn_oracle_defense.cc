// Replaying a stored proof: the defender's nodes.
//
// Every escape must be refuted by continuing the replay with the oracle moved along by the same
// escape. The light form stops at the first escape it cannot refute and guards repetitions by
// comparing keys up the tree; the full form probes the table for each escape, keeps a path
// entry with loop detection, stores disproofs, and after a first failure still goes through the
// escapes that matter, so that their proofs land in the table for later replays.

#include "checkmate/dfpn.h"
#include "checkmate/fixed_depth_searcher.h"
#include "state/apply_move.h"

namespace zuk::checkmate {

using state::NumEffectState;

namespace {

constexpr int MASK_BITS = 64;

bool hasBit(std::uint64_t mask, int i) { return i < MASK_BITS && ((mask >> i) & 1) != 0; }

// Clears the on-path mark of a full node's entry on every way out; the light nodes have none.
class EntryRelease {
 public:
  explicit EntryRelease(DfpnPathEntry* entry) : entry_(entry) {}
  ~EntryRelease() {
    if (entry_ != nullptr) entry_->on_path = false;
  }
  EntryRelease(const EntryRelease&) = delete;
  EntryRelease& operator=(const EntryRelease&) = delete;

 private:
  DfpnPathEntry* entry_;
};

// The position repeats one 4 or 6 plies up (2 plies up cannot hold the same hands).
bool repeatsAbove(const DfpnSearchTree& tree) {
  const int depth = tree.depth;
  const hash::HashKey& key = tree.frames[depth].key;
  return (depth >= 4 && tree.frames[depth - 4].key == key) || (depth >= 6 && tree.frames[depth - 6].key == key);
}

}  // namespace

// Plays escape index and runs the replay's attack node on the next frame with the oracle of the
// position after it.
template <Player P>
void Dfpn::replayEscape(int index, const DfpnOracle& childOracle, bool full) {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  const Move m = frame.moves[index];
  DfpnFrame& childFrame = tree_->frames[depth + 1];
  childFrame.last_move = m;
  childFrame.white_hand = frame.white_hand.nextStand(WHITE, m);
  childFrame.path = frame.path;
  childFrame.clearLists();
  childFrame.key = frame.child_keys[index];
  const DfpnOracle& moved = childOracle;
  tree_->depth = depth + 1;
  childFrame.path.pushMove(m);
  if (full)
    state::makeUnmakeMove<alt(P)>(tree_->state, m, DfpnProofOracleAttackCallback<P>{this, &moved});
  else
    state::makeUnmakeMove<alt(P)>(tree_->state, m, DfpnProofOracleAttackLightCallback<P>{this, &moved});
  childFrame.path = frame.path;
  tree_->depth = depth;
  frame.child_records[index] = childFrame.record;
  frame.child_path_entries[index] = childFrame.path_entry;
}

// Child keys and records, the proofs the table or a one-ply look gives; true when the node
// ended (disproven by an escape the table knows).
template <Player P, bool Full>
bool Dfpn::oracleDefenseFirstPass(std::uint32_t entryCount) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  const int count = static_cast<int>(frame.moves.size());
  for (int i = 0; i < count; ++i) {
    frame.child_cost.pushBack(0);
    frame.child_records.pushBack(DfpnRecord());
    frame.child_path_entries.pushBack(nullptr);
  }
  for (int i = 0; i < count; ++i) {
    if (hasBit(record.solved_children, i)) continue;
    const Move m = frame.moves[i];
    frame.child_keys[i] = frame.key.newHashWithMove(m);
    DfpnRecord& child = frame.child_records[i];
    if constexpr (Full) child = table_->probe<P>(frame.child_keys[i], frame.white_hand.nextStand(WHITE, m));
    if (child.proof_disproof.isProven()) {
      refuteEscape<P>(i);
    } else if (record.node_count == 0 && child.node_count == 0) {
      FixedDepthSearcher searcher(tree_->state);
      Move best = MOVE_INVALID;
      PieceStand pieces;
      const ProofDisproof result = searcher.attackAfterMove<P>(m, 0, best, pieces);
      ++node_count_;
      child.proof_disproof = result;
      if (result.isProven()) {
        child.best_move = best;
        child.proof_disproof_pieces = pieces;
        child.solved_state = DfpnRecord::PROVEN;
        refuteEscape<P>(i);
      } else if (result.isDisproven()) {
        child.proof_disproof = ProofDisproof(1, 1);
      }
    }
    if constexpr (Full) {
      if (child.proof_disproof.isDisproven()) {
        finishDisprovenByEscape<P>(i, entryCount, false);
        return true;
      }
      frame.child_path_entries[i] = path_table_.find(frame.child_keys[i]);
    }
  }
  return false;
}

template <Player P, bool Full>
void Dfpn::oracleDefenseNode(const DfpnOracle& oracle) {
  constexpr Player D = alt(P);
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  DfpnRecord& record = frame.record;
  frame.path_entry = nullptr;
  if constexpr (Full) {
    if (enterNode<P>()) return;
  } else if (repeatsAbove(*tree_)) {
    record = DfpnRecord();
    return;
  }
  const EntryRelease release(Full ? frame.path_entry : nullptr);
  const std::uint32_t entryCount = node_count_;
  ++node_count_;
  NumEffectState& state = tree_->state;
  const Position king = state.kingSquareOf(D);
  const Position ownKing = state.kingSquareOf(P);
  if (!king.isOnBoard() || !state.hasEffectAt(P, king) || (ownKing.isOnBoard() && state.hasEffectAt(D, ownKing))) {
    record = DfpnRecord();
    record.proof_disproof = ProofDisproof::NoCheckmate();
    return;
  }
  record = table_->probe<P>(frame.key, frame.white_hand);
  if (record.proof_disproof.isSolved()) return;
  if (record.interposition_square == Position())
    record.interposition_square = capturesInterposition() ? frame.last_move.to() : king;
  const Position captureSquare = record.interposition_square == king ? Position() : record.interposition_square;
  generateEscape<P>(state, true, captureSquare, frame.moves);
  if (frame.moves.empty()) {
    record.proof_disproof_pieces = interpositionPieces<P>(PieceStand());
    record.solved_state = DfpnRecord::PROVEN;
    record.proof_disproof = ProofDisproof::NoEscape();
    return;
  }
  if (oracleDefenseFirstPass<P, Full>(entryCount)) return;
  if constexpr (Full) {
    for (int i = 0; i < static_cast<int>(frame.moves.size()); ++i) {
      const DfpnPathEntry* entry = frame.child_path_entries[i];
      if (entry == nullptr || frame.child_records[i].proof_disproof.isSolved()) continue;
      PathEncoding childPath = frame.path;
      childPath.pushMove(frame.moves[i]);
      if (entry->on_path || entry->hasLoopPath(childPath.code())) {
        finishAsLoop();
        return;
      }
    }
  }
  const PieceStand oracleDefenderHand = P == BLACK ? oracle.white_hand : oracle.key.blackStand();
  bool failed = false;
  for (int i = 0; i < static_cast<int>(frame.moves.size()); ++i) {
    if (hasBit(record.solved_children, i) || frame.child_records[i].proof_disproof.isProven()) continue;
    const Move m = frame.moves[i];
    if (m.isDrop() && oracleDefenderHand.get(m.ptype()) == 0) {
      if (!Full) return;
      failed = true;
      continue;
    }
    if (Full && failed && state.hasEffectAt(P, m.to())) {
      const int defenders = state.countEffect(D, m.to());
      if (m.isDrop() ? defenders == 0 : defenders <= 1) continue;
    }
    const DfpnOracle moved{oracle.key.newHashWithMove(m), oracle.white_hand.nextStand(WHITE, m)};
    replayEscape<P>(i, moved, Full);
    const DfpnRecord& child = frame.child_records[i];
    if (child.proof_disproof.isDisproven()) {
      finishDisprovenByEscape<P>(i, entryCount, true, Full);
      return;
    }
    if (child.proof_disproof.isProven()) {
      refuteEscape<P>(i);
      continue;
    }
    if (!Full) return;
    failed = true;
  }
  if (failed) return;
  record.proof_disproof = ProofDisproof::Checkmate();
  record.proof_disproof_pieces = interpositionPieces<P>(record.pieces_candidate);
  record.solved_state = DfpnRecord::PROVEN;
}

template <Player P>
void Dfpn::proofOracleDefenseLight(const DfpnOracle& oracle) {
  oracleDefenseNode<P, false>(oracle);
}

template <Player P>
void Dfpn::proofOracleDefense(const DfpnOracle& oracle) {
  oracleDefenseNode<P, true>(oracle);
}

template void Dfpn::proofOracleDefenseLight<BLACK>(const DfpnOracle&);
template void Dfpn::proofOracleDefenseLight<WHITE>(const DfpnOracle&);
template void Dfpn::proofOracleDefense<BLACK>(const DfpnOracle&);
template void Dfpn::proofOracleDefense<WHITE>(const DfpnOracle&);
template void Dfpn::replayEscape<BLACK>(int, const DfpnOracle&, bool);
template void Dfpn::replayEscape<WHITE>(int, const DfpnOracle&, bool);

}  // namespace zuk::checkmate

// Replaying a stored proof: the roots and the attacker's nodes.
//
// A position that differs from a proven one by a piece or two is usually mated the same way. So
// instead of searching, the attacker plays at each turn the best move the table holds for the
// proven position (the oracle), adapted to the board, and the oracle is moved along with every
// move. Each attack node expands at most one move, so a replay costs no more than the stored
// proof, and a failed one simply leaves the position unproven.

#include <iostream>

#include "checkmate/dfpn.h"
#include "checkmate/fixed_depth_searcher.h"
#include "core/board_table.h"
#include "core/ptype_table.h"
#include "state/apply_move.h"
#include "state/simple_state.h"

namespace zuk::checkmate {

using state::NumEffectState;

namespace {

// Depth handed to attackWithProofPieces at a node whose record has node_count 0.
constexpr int FIXED_DEPTH_TRY = 2;

template <Player P>
PieceStand whiteHandAfter(PieceStand white, Move m) {
  // Frames and oracles carry only WHITE's hand, and BLACK's is read from the key. A BLACK move
  // therefore leaves it unchanged, while a WHITE move updates it through nextStand.
  return P == BLACK ? white : white.nextStand(WHITE, m);
}

// Clears the on-path mark of a full node's entry on every way out; the light nodes have none.
class OptionalVisit {
 public:
  explicit OptionalVisit(DfpnPathEntry* entry) : entry_(entry) {}
  ~OptionalVisit() {
    if (entry_ != nullptr) entry_->on_path = false;
  }
  // Copying is deleted, so one entry's mark is cleared once.
  OptionalVisit(const OptionalVisit&) = delete;
  OptionalVisit& operator=(const OptionalVisit&) = delete;

 private:
  DfpnPathEntry* entry_;
};

// The attacker's piece that should play a long-range move whose origin no longer holds the
// piece: one attacking the destination, preferring the oracle's direction. Empty when none.
template <Player P>
Piece findReplacement(const NumEffectState& state, Move m) {
  // Pieces are numbered by unpromoted kind, so the search covers promoted and plain pieces alike.
  const Ptype basic = unpromote(m.oldPtype());
  const PieceMask candidates = state.attackersOf(P, m.to());
  Piece found = Piece::EMPTY();
  if (basic == LANCE) {
    // For lances, the first attacker in index order is returned with no direction test.
    for (int n = PtypeTable::indexMin(LANCE); n < PtypeTable::indexLimit(LANCE); ++n)
      if (candidates.test(n)) return state.pieceWord(n);
    return found;
  }
  // Among several attackers of the kind, one on the oracle move's line wins. Otherwise the last
  // one tested is returned, for example the rook on the oracle's file when two rooks attack the
  // square.
  const Offset wanted = BoardTable::unitStep(m.from(), m.to());
  for (int n = PtypeTable::indexMin(basic); n < PtypeTable::indexLimit(basic); ++n) {
    if (!candidates.test(n)) continue;
    found = state.pieceWord(n);
    if (BoardTable::unitStep(found.square(), m.to()) == wanted) return found;
  }
  return found;
}

}  // namespace

template <Player P>
bool Dfpn::adaptOracleMove(Move& m, PieceStand oracleAttackerHand) const {
  const NumEffectState& state = tree_->state;
  // A drop is kept only when the oracle position's attacker hand held that piece and
  // isMovePossibleQuiet accepts it here.
  if (m.isDrop()) return oracleAttackerHand.get(m.ptype()) > 0 && state.isMovePossibleQuiet(m);
  const Piece target = state.boardWord(m.to());
  if (target.isPiece() && target.ptype() == KING) return false;
  const Ptype captured = target.isPiece() ? target.ptype() : PTYPE_EMPTY;
  // The capture is rebuilt from this board, since the oracle's destination may hold a different
  // piece or none.
  m = Move(m.from(), m.to(), m.ptype(), captured, m.isPromotion(), P);
  const Piece origin = state.boardWord(m.from());
  const bool moverThere = origin.isPlayerPiece(P) && origin.ptype() == m.oldPtype();
  // Replacement is tried only for kinds whose index range starts at or after LANCE's.
  if (!moverThere && PtypeTable::indexMin(unpromote(m.oldPtype())) >= PtypeTable::indexMin(LANCE)) {
    const Piece replacement = findReplacement<P>(state, m);
    if (!replacement.isEmptyCell() && replacement.isPiece()) {
      // A replacement of the old kind keeps the promotion flag. One already of the resulting ptype
      // moves without promoting, for example a dragon standing in for a rook that promoted.
      if (replacement.ptype() == m.oldPtype())
        m = Move(replacement.square(), m.to(), m.ptype(), captured, m.isPromotion(), P);
      else if (replacement.ptype() == m.ptype())
        m = Move(replacement.square(), m.to(), m.ptype(), captured, false, P);
      if (!state::SimpleState::isValidMoveByRule(m, false)) return false;
    }
  }
  // A false result leaves the calling node unproven.
  return state.isMovePossibleQuiet(m);
}

template <Player P, bool Full>
void Dfpn::oracleAttackNode(const DfpnOracle& oracle) {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  // Cleared first, so the light form, which never enters the path table, releases nothing.
  frame.path_entry = nullptr;
  if constexpr (Full) {
    if (enterNode<P>()) return;
  }
  // visit reads frame.path_entry after enterNode, so any entry left there is released on each
  // return.
  const OptionalVisit visit(Full ? frame.path_entry : nullptr);
  // entryCount is the counter before this node, so record.node_count later grows by the nodes
  // spent below it.
  const std::uint32_t entryCount = node_count_;
  ++node_count_;
  if (depth > MAX_ATTACK_DEPTH) {
    std::cerr << "throw " << thread_index_ << "\n";
    // The exception unwinds to tryProofRoot, which catches DepthLimitReached.
    throw DepthLimitReached();
  }
  DfpnRecord& record = frame.record;
  record = table_->probe<P>(frame.key, frame.white_hand);
  if (record.proof_disproof.isSolved()) return;
  // A node never searched gets a fixed-depth try first. A proof there costs one node and ends the
  // node, and anything else falls through to the oracle.
  if (record.node_count == 0) {
    FixedDepthSearcher searcher(tree_->state);
    PieceStand pieces;
    const ProofDisproof result = searcher.attackWithProofPieces<P>(FIXED_DEPTH_TRY, record.best_move, pieces);
    ++node_count_;
    if (result.isProven()) {
      record.proof_disproof = result;
      record.solved_state = DfpnRecord::PROVEN;
      record.proof_disproof_pieces = pieces;
      record.node_count += 1;
      return;
    }
  }
  // Only a proven oracle record gives a move to replay.
  const DfpnRecord oracleRecord = table_->findProofOracle<P>(oracle.key, oracle.white_hand, frame.last_move);
  if (!oracleRecord.proof_disproof.isProven()) return;
  Move m = oracleRecord.best_move;
  // A best move whose destination is the default Position holds no move, so the replay stops.
  if (m.to() == Position()) return;
  // The drop test needs the oracle position's attacker hand: BLACK's comes from its key and
  // WHITE's from its stored hand.
  const PieceStand oracleAttackerHand = P == BLACK ? oracle.key.blackStand() : oracle.white_hand;
  if (!adaptOracleMove<P>(m, oracleAttackerHand)) return;
  searchOracleCheck<P, Full>(oracle, m, entryCount);
}

// Plays the adapted oracle move m and proves the node when the defence below is refuted.
template <Player P, bool Full>
void Dfpn::searchOracleCheck(const DfpnOracle& oracle, Move m, std::uint32_t entryCount) {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  DfpnRecord& record = frame.record;
  // The node keeps a one-move list, with slot 0 for the child's cost, record, path entry and key.
  frame.moves.clear();
  frame.moves.pushBack(m);
  frame.child_cost.pushBack(0);
  frame.child_records.pushBack(DfpnRecord());
  frame.child_path_entries.pushBack(nullptr);
  frame.child_keys[0] = frame.key.newHashWithMove(m);
  const PieceStand childWhite = whiteHandAfter<P>(frame.white_hand, m);
  DfpnRecord& child = frame.child_records[0];
  if constexpr (Full) {
    child = table_->probe<P>(frame.child_keys[0], childWhite);
    DfpnPathEntry* entry = path_table_.find(frame.child_keys[0]);
    frame.child_path_entries[0] = entry;
    if (!child.proof_disproof.isSolved() && entry != nullptr) {
      PathEncoding childPath = frame.path;
      childPath.pushMove(m);
      // If the child is on the current path, or its entry already knows this path, it is a loop
      // and the node stays unproven.
      if (entry->on_path || entry->hasLoopPath(childPath.code())) return;
    }
    if (child.proof_disproof.isDisproven()) return;
  }
  // A child the table has proven is taken as it is. Otherwise the defence is replayed below.
  if (!child.proof_disproof.isProven()) {
    DfpnFrame& childFrame = tree_->frames[depth + 1];
    childFrame.last_move = m;
    childFrame.white_hand = childWhite;
    childFrame.path = frame.path;
    childFrame.clearLists();
    childFrame.key = frame.child_keys[0];
    // The oracle moves along by the same move, so the defence node compares like positions.
    const DfpnOracle moved{oracle.key.newHashWithMove(m), whiteHandAfter<P>(oracle.white_hand, m)};
    // Depth is raised before the move so the callback works on the child frame.
    tree_->depth = depth + 1;
    childFrame.path.pushMove(m);
    if constexpr (Full)
      state::makeUnmakeMove<P>(tree_->state, m, DfpnProofOracleDefenseCallback<P>{this, &moved});
    else
      state::makeUnmakeMove<P>(tree_->state, m, DfpnProofOracleDefenseLightCallback<P>{this, &moved});
    // Path and depth are restored after the unmake, so this frame reads as before.
    childFrame.path = frame.path;
    tree_->depth = depth;
    child = childFrame.record;
    frame.child_path_entries[0] = childFrame.path_entry;
    // A pawn drop that leaves no escape is marked PawnCheckmate on the child, and the node is not
    // proven.
    if (child.proof_disproof == ProofDisproof::NoEscape() && m.isDrop() && m.ptype() == PAWN) {
      child.proof_disproof = ProofDisproof::PawnCheckmate();
      return;
    }
    if (!child.proof_disproof.isProven()) return;
  }
  // The proof number is 0 and the disproof number comes from the child.
  record.proof_disproof = ProofDisproof(0, child.proof_disproof.disproof());
  record.best_move = m;
  record.solved_state = DfpnRecord::PROVEN;
  PieceStand pieces = child.proof_disproof_pieces;
  if (m.isDrop()) {
    // One piece of the dropped kind is added when the attacker's hand here holds more than the
    // child's set. For example, a child needing 0 golds with 1 in hand gives 1.
    if (pieces.get(m.ptype()) < record.attackerHand<P>().get(m.ptype())) pieces.add(m.ptype());
  } else if (m.isCapture()) {
    const Ptype kind = unpromote(m.capturePtype());
    // The captured kind was gained by this move, so one is taken off when present.
    if (pieces.get(kind) > 0) pieces.sub(kind);
  }
  record.proof_disproof_pieces = pieces;
  // The nodes spent since entry are added to the record's count.
  record.node_count += node_count_ - entryCount;
  if constexpr (Full) {
    record.last_move = frame.last_move;
    table_->store(frame.key, record, -1);
  }
}

template <Player P>
void Dfpn::proofOracleAttackLight(const DfpnOracle& oracle) {
  oracleAttackNode<P, false>(oracle);
}

template <Player P>
void Dfpn::proofOracleAttack(const DfpnOracle& oracle) {
  oracleAttackNode<P, true>(oracle);
}

ProofDisproof Dfpn::tryProofRoot(bool full, const NumEffectState& state, const hash::HashKey& key,
                                 const PathEncoding& path, const DualDfpn::OracleEntry& entry, std::uint32_t level,
                                 Move& best, Move lastMove) {
  // Without a table the result is the unsolved (1, 1).
  if (table_ == nullptr) return ProofDisproof(1, 1);
  prepareRoot(state, key, path, ORACLE_NODE_LIMIT, lastMove);
  DfpnFrame& root = tree_->frames[0];
  const Player attacker = state.turn();
  root.record =
      attacker == BLACK ? table_->probe<BLACK>(key, root.white_hand) : table_->probe<WHITE>(key, root.white_hand);
  // A solved record, or one whose oracle_level exceeds level, is returned without a replay.
  if (root.record.proof_disproof.isSolved() || root.record.oracle_level > level) {
    best = root.record.best_move;
    return root.record.proof_disproof;
  }
  const DfpnOracle oracle{entry.key, entry.white_hand};
  try {
    if (attacker == BLACK)
      full ? proofOracleAttack<BLACK>(oracle) : proofOracleAttackLight<BLACK>(oracle);
    else
      full ? proofOracleAttack<WHITE>(oracle) : proofOracleAttackLight<WHITE>(oracle);
  } catch (const DepthLimitReached&) {
    // After a depth overflow, each frame up to the depth reached (capped at the last frame) is
    // passed to leaveWorking for this thread, and the root reads (1, 1).
    const int reached = std::min(tree_->depth, DfpnSearchTree::FRAME_COUNT - 1);
    for (int d = 0; d <= reached; ++d) table_->leaveWorking(tree_->frames[d].key, thread_index_);
    return ProofDisproof(1, 1);
  }
  if (full) {
    // In the full form, a root whose entry holds a loop on the given path reports LoopDetection
    // and is not stored.
    if (root.path_entry != nullptr && root.path_entry->hasLoopPath(path.code())) return ProofDisproof::LoopDetection();
    root.record.last_move = lastMove;
    table_->store(root.key, root.record, -1);
  }
  best = root.record.best_move;
  return root.record.proof_disproof;
}

ProofDisproof Dfpn::tryProofLight(const NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                                  const DualDfpn::OracleEntry& oracle, std::uint32_t level, Move& best, Move lastMove) {
  // The light replay uses no path entries and stores nothing.
  return tryProofRoot(false, state, key, path, oracle, level, best, lastMove);
}

ProofDisproof Dfpn::tryProof(const NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                             const DualDfpn::OracleEntry& oracle, std::uint32_t level, Move& best, Move lastMove) {
  return tryProofRoot(true, state, key, path, oracle, level, best, lastMove);
}

template bool Dfpn::adaptOracleMove<BLACK>(Move&, PieceStand) const;
template bool Dfpn::adaptOracleMove<WHITE>(Move&, PieceStand) const;
template void Dfpn::proofOracleAttackLight<BLACK>(const DfpnOracle&);
template void Dfpn::proofOracleAttackLight<WHITE>(const DfpnOracle&);
template void Dfpn::proofOracleAttack<BLACK>(const DfpnOracle&);
template void Dfpn::proofOracleAttack<WHITE>(const DfpnOracle&);

}  // namespace zuk::checkmate

/*
 * Sets up and runs the checkmate searcher's root questions and provides the path-table entry every
 * node opens with. Each root entry checks for an attached table and an on-board king, resets the
 * counters and frame 0 through prepareRoot, runs the node body for the side to move, and reads the
 * answer from frame 0's record. A DepthLimitReached thrown deep in the tree unwinds to the root,
 * which answers (1, 1). enterNode links each position into the path table, lowers its distance and
 * reports inferior loops.
 */
#include "checkmate/dfpn.h"

#include <algorithm>

#include "checkmate/dfpn_move_lists.h"
#include "checkmate/dfpn_move_order.h"
#include "checkmate/mate_pv_extractor.h"

namespace zuk::checkmate {

using state::NumEffectState;

// Default-initialised: every member of a frame has its own initialiser, and zeroing the whole
// tree first (16 MB) would touch every page of it, where a search uses a few dozen frames.
Dfpn::Dfpn() : tree_(std::make_unique_for_overwrite<DfpnSearchTree>()) {}

Dfpn::~Dfpn() = default;

void Dfpn::clear() {
  path_table_.clear();
  table_ = nullptr;
  node_count_ = 0;
  node_limit_ = 0;
  stopped_by_poll_ = false;
  verify_full_escapes_ = true;
}

void Dfpn::prepareRoot(const NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                       std::uint32_t limit, Move lastMove) {
  path_table_.clear();
  node_count_ = 0;
  node_limit_ = limit;
  stopped_by_poll_ = false;
  // poll() calls stop_poll_ without testing it, so with no poll set the mark goes to UINT32_MAX;
  // with one, the first poll falls after poll_interval_ nodes.
  next_poll_ = stop_poll_ != nullptr ? poll_interval_ : UINT32_MAX;
  tree_->state = state;
  tree_->depth = 0;
  DfpnFrame& root = tree_->frames[0];
  root.key = key;
  root.path = path;
  root.clearLists();
  root.threshold = ProofDisproof(ROOT_THRESHOLD, ROOT_THRESHOLD);
  root.white_hand = PieceStand::fromState(WHITE, state);
  root.last_move = lastMove;
}

// On a stop, lowering the limit to the present count makes the search wind up as if its limit were
// reached; otherwise the next mark is one interval on, e.g. count 5000 with interval 1000 gives
// 6000.
void Dfpn::poll() {
  if (stop_poll_(stop_poll_context_)) {
    stopped_by_poll_ = true;
    node_limit_ = node_count_;
    next_poll_ = UINT32_MAX;
    return;
  }
  next_poll_ = node_count_ + poll_interval_;
}

ProofDisproof Dfpn::hasCheckmateMoveWithProofPieces(const NumEffectState& state, const hash::HashKey& key,
                                                    const PathEncoding& path, std::uint32_t limit, Move& best,
                                                    PieceStand& proofPieces, Move lastMove, std::vector<Move>* pv) {
  // No table: an unsolved (1, 1), leaving best and proofPieces untouched.
  if (table_ == nullptr) return ProofDisproof(1, 1);
  if (!state.kingSquareOf(alt(state.turn())).isOnBoard()) return ProofDisproof::NoCheckmate();
  prepareRoot(state, key, path, limit, lastMove);
  try {
    if (state.turn() == BLACK)
      attack<BLACK>();
    else
      attack<WHITE>();
  } catch (const DepthLimitReached&) {
    // The depth may have passed the last frame, so it is clamped; each frame's key from the root
    // to the deepest reached is then released from the table's working marks for this thread.
    const int reached = std::min(tree_->depth, DfpnSearchTree::FRAME_COUNT - 1);
    for (int d = 0; d <= reached; ++d) table_->leaveWorking(tree_->frames[d].key, thread_index_);
    return ProofDisproof(1, 1);
  }
  const DfpnFrame& root = tree_->frames[0];
  // A loop recorded at the root's own path outranks whatever the record holds, so it is tested
  // before the record is read.
  if (root.path_entry != nullptr && root.path_entry->hasLoopPath(path.code())) return ProofDisproof::LoopDetection();
  best = root.record.best_move;
  const ProofDisproof answer = root.record.proof_disproof;
  if (answer.isProven()) {
    proofPieces = root.record.proof_disproof_pieces;
    if (pv != nullptr) MatePvExtractor(*table_).extract(state, true, *pv);
  }
  return answer;
}

ProofDisproof Dfpn::hasCheckmateMove(const NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                                     std::uint32_t limit, Move& best, Move lastMove, std::vector<Move>* pv) {
  // Receives proof pieces that this form of the question discards.
  PieceStand scratch;
  return hasCheckmateMoveWithProofPieces(state, key, path, limit, best, scratch, lastMove, pv);
}

// The node bodies are templated on the attacker, so a BLACK defender runs defense<WHITE>.
void Dfpn::runDefenseRoot(Player defender) {
  if (defender == BLACK)
    defense<WHITE>();
  else
    defense<BLACK>();
}

ProofDisproof Dfpn::hasEscapeMove(const NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                                  std::uint32_t limit, Move lastMove) {
  const Player defender = state.turn();
  const Position king = state.kingSquareOf(defender);
  if (!king.isOnBoard() || !state.hasEffectAt(alt(defender), king)) return ProofDisproof::NoCheckmate();
  if (table_ == nullptr) return ProofDisproof(1, 1);
  prepareRoot(state, key, path, limit, lastMove);
  DfpnFrame& root = tree_->frames[0];
  try {
    runDefenseRoot(defender);
    // A nonzero all_escapes in the first answer runs the root once more with its lists cleared, so
    // the node builds its escape list anew.
    if (root.record.all_escapes != 0) {
      root.clearLists();
      runDefenseRoot(defender);
    }
  } catch (const DepthLimitReached&) {
    return ProofDisproof(1, 1);
  }
  const ProofDisproof answer = root.record.proof_disproof;
  const bool pawnDrop = lastMove.isNormal() && lastMove.isDrop() && lastMove.ptype() == PAWN;
  // No escape after a dropped pawn is a pawn-drop mate, which the rules forbid, so it gets its own
  // answer before the loop test.
  if (answer == ProofDisproof::NoEscape() && pawnDrop) return ProofDisproof::PawnCheckmate();
  if (root.path_entry != nullptr && root.path_entry->hasLoopPath(path.code())) return ProofDisproof::LoopDetection();
  return answer;
}

int Dfpn::pathTableDistance(const hash::HashKey& key) const {
  const DfpnPathEntry* entry = path_table_.find(key);
  return entry == nullptr ? -1 : entry->distance;
}

bool Dfpn::capturesInterposition() const {
  const int depth = tree_->depth;
  // The test needs the two frames above this one: the interposition and the previous check.
  if (depth <= 1) return false;
  const Move check = tree_->frames[depth].last_move;
  const Move interposed = tree_->frames[depth - 1].last_move;
  const Move previousCheck = tree_->frames[depth - 2].last_move;
  return interposed.isNormal() && interposed.to() == check.to() && !interposed.isCapture() &&
         previousCheck.isNormal() && previousCheck.to() == check.from();
}

template <Player P>
bool Dfpn::enterNode() {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  // The root takes the depth of the path it was given; a child lies one beyond the distance of its
  // parent's entry, which the parent set before descending.
  const int distance = depth == 0 ? frame.path.depth() : tree_->frames[depth - 1].path_entry->distance + 1;
  DfpnPathEntry*& head = path_table_.entries(frame.key);
  const PieceStand hand = frame.key.blackStand();
  DfpnPathEntry* own = nullptr;
  bool inferiorLoop = false;
  // Entries on one chain share the board and differ in BLACK's hand; the walk looks for this
  // hand's own entry and for any on-path entry where the attacker was no worse off, stopping early
  // once both answers are known.
  for (DfpnPathEntry* entry = head; entry != nullptr; entry = entry->next) {
    if (entry->black_hand == hand) {
      own = entry;
      if (inferiorLoop || entry->on_path) break;
      continue;
    }
    if (!entry->on_path) continue;
    // The attacker held at least as much on the earlier position of the path.
    const bool noBetter = P == BLACK ? entry->black_hand.dominates(hand) : hand.dominates(entry->black_hand);
    if (noBetter) {
      inferiorLoop = true;
      if (own != nullptr) break;
    }
  }
  if (own == nullptr) own = path_table_.addEntry(head, hand);
  // The smallest distance is kept over every time the position is met in this root search.
  own->distance = std::min(own->distance, distance);
  frame.path_entry = own;
  frame.record = DfpnRecord();
  if (inferiorLoop) {
    // The entry is left off the path, so a later visit of the same position is not taken for part
    // of this line.
    own->pushLoopPath(frame.path);
    return true;
  }
  // The Visit guard of the node clears this mark when the node returns or unwinds.
  own->on_path = true;
  return false;
}

template <Player P>
void Dfpn::generateCheck(const NumEffectState& state, move_generation::MoveVector& moves, bool& pawnDropMateLeftOut) {
  generateDfpnChecks<P>(state, moves, pawnDropMateLeftOut);
}

template <Player P>
void Dfpn::generateEscape(const NumEffectState& state, bool fullWidth, Position captureSquare,
                          move_generation::MoveVector& moves) {
  generateDfpnEscapes<P>(state, fullWidth, captureSquare, moves);
}

template <Player P>
void Dfpn::sortMoves(const NumEffectState& state, Move* first, Move* last) {
  sortDfpnMoves<P>(state, first, last);
}

// The templates are defined here only, so both players are instantiated for the node bodies
// compiled elsewhere.
template bool Dfpn::enterNode<BLACK>();
template bool Dfpn::enterNode<WHITE>();
template void Dfpn::generateCheck<BLACK>(const NumEffectState&, move_generation::MoveVector&, bool&);
template void Dfpn::generateCheck<WHITE>(const NumEffectState&, move_generation::MoveVector&, bool&);
template void Dfpn::generateEscape<BLACK>(const NumEffectState&, bool, Position, move_generation::MoveVector&);
template void Dfpn::generateEscape<WHITE>(const NumEffectState&, bool, Position, move_generation::MoveVector&);
template void Dfpn::sortMoves<BLACK>(const NumEffectState&, Move*, Move*);
template void Dfpn::sortMoves<WHITE>(const NumEffectState&, Move*, Move*);

}  // namespace zuk::checkmate

// The AND node of the proof-number search: the defender to move and in check, proven when every
// escape is refuted.
//
// Escapes start narrow (the cheapest interposition per square, the capture of a piece just
// recaptured); a node proven on the narrow list is reopened once with the full list, so that a
// costlier interposition never goes unchecked. Unknown escapes get a table-free estimate
// (mate in one after them, or the estimate tables), then passes take the escape with the
// smallest disproof number and search it below thresholds derived from its siblings. Proof
// numbers of escapes that reach one position along different lines, and of drops nothing
// defends, are combined by maximum; when every open escape is a searched king move answered by
// the same reply, the maximum replaces the sum altogether.

#include <algorithm>
#include <bitset>

#include "checkmate/dfpn.h"
#include "checkmate/fixed_depth_searcher.h"
#include "core/ptype_table.h"
#include "state/apply_move.h"

namespace zuk::checkmate {

using state::NumEffectState;

namespace {

// scanEscapes skips the second of two escapes with equal from and to squares, and may leave out
// escapes not farther than this node, only while the running minimum disproof is at most this
// value.
constexpr std::uint32_t ORDINARY_LIMIT = 0xffffffb;  // disproof numbers up to here are ordinary
// A pass whose minimum disproof exceeds this makes defensePasses store the node as (1,1) and set
// all_escapes to 1.
constexpr std::uint32_t NO_DISPROOF = 0xffffffe;
// The proof sum stays below the named values, like the attack node's disproof total.
constexpr std::uint64_t SUM_CAP = PROOF_NUMBER_LIMIT - 1;
constexpr int MASK_BITS = 64;

// Indexes 64 and above always read false, and setBit ignores them, so the masks track only the
// first 64 children.
bool hasBit(std::uint64_t mask, int i) { return i < MASK_BITS && ((mask >> i) & 1) != 0; }
void setBit(std::uint64_t& mask, int i) {
  if (i < MASK_BITS) mask |= std::uint64_t{1} << i;
}

// Replaces the count of one kind instead of adding to it.
void setCount(PieceStand& stand, Ptype kind, unsigned count) {
  stand.sub(kind, stand.get(kind));
  stand.add(kind, count);
}

}  // namespace

// A single check from afar can be blocked by any piece the defender holds; the proof needs every
// piece of each kind the defender lacks, or the defender might have had one to interpose.
template <Player P>
PieceStand Dfpn::interpositionPieces(PieceStand pieces) const {
  const NumEffectState& state = tree_->state;
  constexpr Player D = alt(P);
  const Position king = state.kingSquareOf(D);
  const PieceMask checkers = state.attackersOf(P, king);
  // With zero or several checkers the pieces come back unchanged.
  if (checkers.countBit() != 1) return pieces;
  const Piece checker = state.pieceWord(checkers.lowestNumber());
  // A check no piece can block needs no extra pieces.
  if (PtypeTable::effect(checker.ptypeO(), checker.square(), king).hasUnblockableEffect()) return pieces;
  const PieceStand attacker = tree_->frames[tree_->depth].record.attackerHand<P>();
  // Example: the defender holds no gold and the attacker holds two, so the proof pieces get gold
  // set to 2, whatever they held before.
  for (const Ptype kind : PieceStand::order)
    if (state.handCount(D, kind) == 0) setCount(pieces, kind, attacker.get(kind));
  return pieces;
}

// Disproves this node through one escape, taking the child's disproof pieces. A dropped kind gains
// one if the defender held more than the child needed, since the defender had to hold it before
// dropping. A captured kind loses one, since the capture supplied it. addNodes and store choose
// whether the node count grows and whether the record goes to the table.
template <Player P>
void Dfpn::finishDisprovenByEscape(int index, std::uint32_t entryCount, bool addNodes, bool store) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  const DfpnRecord& child = frame.child_records[index];
  const Move m = frame.moves[index];
  record.proof_disproof = child.proof_disproof;
  record.best_move = m;
  PieceStand pieces = child.proof_disproof_pieces;
  if (m.isDrop()) {
    const PieceStand defender = P == BLACK ? record.white_hand : record.black_hand;
    if (pieces.get(m.ptype()) < defender.get(m.ptype())) pieces.add(m.ptype());
  } else if (m.isCapture()) {
    const Ptype kind = unpromote(m.capturePtype());
    if (pieces.get(kind) > 0) pieces.sub(kind);
  }
  record.proof_disproof_pieces = pieces;
  record.solved_state = DfpnRecord::DISPROVEN;
  if (addNodes) record.node_count += node_count_ - entryCount;
  if (store) table_->store(frame.key, record, thread_index_);
}

// Marks a proven escape as solved. min_solved_child keeps the smallest disproof seen among solved
// escapes, and the pieces candidate grows by maximum so a later proof covers every refuted escape.
template <Player P>
void Dfpn::refuteEscape(int index) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  const DfpnRecord& child = frame.child_records[index];
  setBit(record.solved_children, index);
  record.min_solved_child = std::min(record.min_solved_child, child.proof_disproof.disproof());
  record.pieces_candidate = PieceStand::max(record.pieces_candidate, child.proof_disproof_pieces);
}

// The loop outcome: the node stays open, and this path is remembered as one that loops.
void Dfpn::finishAsLoop() {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  frame.record.proof_disproof = ProofDisproof(1, 1);
  // Nothing is stored in the table here; only the path entry learns the loop.
  frame.path_entry->pushLoopPath(frame.path);
}

// Gives every escape its child record; true when the node ended on the way (an escape that
// disproves it, or one that closes a loop).
template <Player P>
bool Dfpn::setUpDefenseChildren(std::uint32_t entryCount, std::int32_t& average) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  NumEffectState& state = tree_->state;
  const int count = static_cast<int>(frame.moves.size());
  // The cost, record and path-entry lists are grown to the move count before any index is used.
  for (int i = 0; i < count; ++i) {
    frame.child_cost.pushBack(0);
    frame.child_records.pushBack(DfpnRecord());
    frame.child_path_entries.pushBack(nullptr);
  }
  int tries = 0;
  std::int64_t disproofSum = 0;  // wide enough for 600 children of any number
  for (int i = 0; i < count; ++i) {
    // Escapes already solved in a reopened node keep a default record.
    if (hasBit(record.solved_children, i)) continue;
    const Move m = frame.moves[i];
    frame.child_keys[i] = frame.key.newHashWithMove(m);
    DfpnRecord& child = frame.child_records[i];
    child = table_->probe<P>(frame.child_keys[i], frame.white_hand.nextStand(WHITE, m));
    // An escape the table already disproves ends the node at once, without adding to the node
    // count.
    if (child.proof_disproof.isDisproven()) {
      finishDisprovenByEscape<P>(i, entryCount, false);
      return true;
    }
    if (child.proof_disproof.isProven()) {
      refuteEscape<P>(i);
    } else if (child.proof_disproof == ProofDisproof(1, 1)) {
      FixedDepthSearcher searcher(state);
      Move best = MOVE_INVALID;
      PieceStand pieces;
      const ProofDisproof result = searcher.attackAfterMove<P>(m, 0, best, pieces);
      ++node_count_;
      child.proof_disproof = result;
      if (result.isProven()) {
        child.best_move = best;
        child.solved_state = DfpnRecord::PROVEN;
        child.proof_disproof_pieces = pieces;
        child.node_count += 1;
        refuteEscape<P>(i);
      } else {
        ++tries;
        disproofSum += result.disproof();
      }
    }
    const DfpnPathEntry* entry = path_table_.find(frame.child_keys[i]);
    frame.child_path_entries[i] = const_cast<DfpnPathEntry*>(entry);
    // An open escape whose entry is on the current path, or holds this child's path as a loop
    // path, ends the node as a loop.
    if (entry != nullptr && !child.proof_disproof.isSolved()) {
      PathEncoding childPath = frame.path;
      childPath.pushMove(m);
      if (entry->on_path || entry->hasLoopPath(childPath.code())) {
        finishAsLoop();
        return true;
      }
    }
    if (simulate_proofs_ && child.proof_disproof == ProofDisproof(1, 1) && capturesInterposition())
      simulateFromGrandparent<P>(i);
    // Checked again because the grandparent simulation may have changed the child.
    if (child.proof_disproof.isDisproven()) {
      finishDisprovenByEscape<P>(i, entryCount, false);
      return true;
    }
  }
  // Example: three tries with disproofs 2, 3 and 7 give 12 / 3 = 4; with no tries the average is
  // 1.
  average = tries > 0 ? static_cast<std::int32_t>(disproofSum / tries) : 1;
  return false;
}

template <Player P>
void Dfpn::defense() {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  const bool inferiorLoop = enterNode<P>();
  // Visit is built before the early return, so the inferior-loop case is covered too.
  const Visit visit(frame.path_entry);
  if (inferiorLoop) return;
  const std::uint32_t entryCount = node_count_;
  ++node_count_;
  if (defense_script_ != nullptr) [[unlikely]] {
    defense_script_(*this, defense_script_context_);
    return;
  }
  DfpnRecord& record = frame.record;
  record = table_->probe<P>(frame.key, frame.white_hand);
  if (record.proof_disproof.isSolved()) return;

  NumEffectState& state = tree_->state;
  const Position king = state.kingSquareOf(alt(P));
  // Chosen only on the first visit: the last move's destination when capturesInterposition()
  // holds, otherwise the king square, which later means no capture square.
  if (record.interposition_square == Position())
    record.interposition_square = capturesInterposition() ? frame.last_move.to() : king;
  const Position captureSquare = record.interposition_square == king ? Position() : record.interposition_square;
  // The narrow list is used while all_escapes is 0.
  generateEscape<P>(state, record.all_escapes != 0, captureSquare, frame.moves);
  // An empty narrow list is not yet mate; the full list is generated before deciding.
  if (frame.moves.empty() && record.all_escapes == 0) {
    record.all_escapes = 1;
    generateEscape<P>(state, true, captureSquare, frame.moves);
  }
  // No escape on the full list is mate; the proof then needs only the interposition pieces.
  if (frame.moves.empty()) {
    record.proof_disproof = ProofDisproof::NoEscape();
    record.solved_state = DfpnRecord::PROVEN;
    record.proof_disproof_pieces = interpositionPieces<P>(PieceStand());
    return;
  }
  std::int32_t average = 1;
  if (setUpDefenseChildren<P>(entryCount, average)) return;
  // The first full-list setup moves all_escapes from 1 to 2, so simulateProvenDrops runs once per
  // node.
  if (record.all_escapes == 1) {
    record.all_escapes = 2;
    if (simulate_proofs_) simulateProvenDrops<P>();
  }
  // A stored last move that differs from this one means the position was reached along another
  // line.
  if (record.last_move.isNormal() && record.last_move != frame.last_move) markRepeatedPath();
  record.last_move = frame.last_move;
  defensePasses<P>(entryCount, average);
}

// One pass over the escapes: the most promising one and the node's numbers; the node ends in
// the pass when an escape disproves it or closes a loop.
template <Player P>
Dfpn::DefensePass Dfpn::scanEscapes() {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  const NumEffectState& state = tree_->state;
  const DfpnPathEntry* const own = frame.path_entry;
  // Solved escapes bound both the minimum and the runner-up through min_solved_child.
  DefensePass pass{record.min_solved_child, record.min_solved_child, -1, 0, 0, DefensePass::NOT_ENDED};
  std::uint64_t sum = 0;
  std::uint32_t maxP = 0, gRep = 0, gDrop = 0;
  // The king-only rule is tried only while defense_flag is clear; a set flag stays set and keeps
  // the maximum below.
  bool kingOnly = record.defense_flag == 0;
  std::bitset<DfpnFrame::CAPACITY> counted;
  const int count = static_cast<int>(frame.moves.size());
  for (int i = 0; i < count; ++i) {
    if (hasBit(record.solved_children, i)) continue;
    const Move m = frame.moves[i];
    if (pass.minimum <= ORDINARY_LIMIT && i > 0 && !m.isDrop() && m.from() == frame.moves[i - 1].from() &&
        m.to() == frame.moves[i - 1].to())
      continue;
    const DfpnRecord& child = frame.child_records[i];
    std::uint32_t p = child.proof_disproof.proof();
    const std::uint32_t d = child.proof_disproof.disproof();
    // A zero disproof ends the pass with that escape as the disproof.
    if (d == 0) {
      pass.ended = DefensePass::DISPROVEN_BY;
      pass.best = i;
      return pass;
    }
    const DfpnPathEntry* entry = frame.child_path_entries[i];
    if (entry == nullptr) {
      // A child with no path entry sets maxDist to one past this node's distance.
      pass.maxDist = own->distance + 1;
    } else {
      PathEncoding childPath = frame.path;
      childPath.pushMove(m);
      if (p != 0 && (entry->on_path || entry->hasLoopPath(childPath.code()))) {
        pass.ended = DefensePass::LOOP;
        return pass;
      }
      if (p != 0) {
        pass.maxDist = std::max(pass.maxDist, entry->distance);
        // An escape no farther than this node whose proof already meets a proof threshold above
        // 100 is left out of the pass, which also rules out the king-only maximum.
        if (entry->distance <= own->distance && (pass.minimum <= ORDINARY_LIMIT || record.all_escapes == 0) &&
            frame.threshold.proof() <= p && frame.threshold.proof() > 100) {
          kingOnly = false;
          continue;
        }
        if (hasBit(record.repeated_path_children, i)) {
          gRep = std::max(gRep, p);
          p = 0;
        } else if (m.isDrop() && state.countEffect(alt(P), m.to()) == 0) {
          gDrop = std::max(gDrop, p);
          p = 0;
        }
      }
    }
    counted.set(i);
    // Example: disproofs 5 then 3 give minimum 3 with best at the second escape, and second 5.
    if (d < pass.minimum) {
      pass.second = pass.minimum;
      pass.minimum = d;
      pass.best = i;
    } else if (d == pass.minimum) {
      // Equal disproof numbers: the first escape leads, a later one only with a smaller proof.
      if (pass.best < 0 || (p != 0 && p < frame.child_records[pass.best].proof_disproof.proof())) {
        if (pass.best >= 0) pass.second = d;
        pass.best = i;
      } else if (d < pass.second) {
        pass.second = d;
      }
    } else if (d < pass.second) {
      pass.second = d;
    }
    // The flag survives only while every counted open escape is a searched, non-capturing king
    // move that has a best reply.
    if (kingOnly && child.proof_disproof.proof() != 0) {
      kingOnly = child.node_count != 0 && child.best_move.isNormal() && m.ptype() == KING && !m.isCapture();
    }
    maxP = std::max(maxP, p);
    sum += p;
  }
  if (kingOnly) {
    record.defense_flag = 1;
    bool first = true;
    hash::HashKey reply;
    for (int i = 0; i < count; ++i) {
      if (!counted.test(i)) continue;
      // Each escape's position after its best reply; the flag holds only if all of them give one
      // key.
      const hash::HashKey after = frame.child_keys[i].newHashWithMove(frame.child_records[i].best_move);
      if (first) {
        reply = after;
        first = false;
      } else if (!(after == reply)) {
        record.defense_flag = 0;
      }
    }
  }
  // One shared reply refutes every king move, so their largest proof stands for all of them.
  if (record.defense_flag != 0) sum = maxP;
  pass.total = static_cast<std::uint32_t>(std::min(sum + gRep + gDrop, SUM_CAP));
  return pass;
}

template <Player P>
void Dfpn::searchEscape(const DefensePass& pass, std::int32_t average) {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  const int best = pass.best;
  const Move m = frame.moves[best];
  frame.record.best_move = m;
  DfpnFrame& childFrame = tree_->frames[depth + 1];
  childFrame.last_move = m;
  childFrame.white_hand = frame.white_hand.nextStand(WHITE, m);
  childFrame.path = frame.path;
  childFrame.clearLists();
  childFrame.key = frame.child_keys[best];
  // The escape is searched until its disproof passes the runner-up by the average, or the node's
  // own threshold is reached.
  const std::uint32_t disproofThreshold =
      std::min(frame.threshold.disproof(), pass.second + static_cast<std::uint32_t>(average));
  // Example: proof threshold 50, total 20 and this escape's proof 8 leave the child 50 - 12 = 38.
  const std::uint32_t proofThreshold =
      frame.threshold.proof() - (pass.total - frame.child_records[best].proof_disproof.proof());
  childFrame.threshold = ProofDisproof(proofThreshold, disproofThreshold);
  tree_->depth = depth + 1;
  childFrame.path.pushMove(m);
  // The defender's move is made, the callback runs the attack node one depth down, and the move is
  // unmade afterwards.
  state::makeUnmakeMove<alt(P)>(tree_->state, m, DfpnAttackCallback<P>{this});
  childFrame.path = frame.path;
  tree_->depth = depth;
  // The child frame's outcome replaces the stored child record, and the next pass reads it.
  frame.child_records[best] = childFrame.record;
  frame.child_path_entries[best] = childFrame.path_entry;
}

template <Player P>
void Dfpn::defensePasses(std::uint32_t entryCount, std::int32_t average) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  DfpnPathEntry* const own = frame.path_entry;
  auto store = [&](bool addNodes) {
    if (addNodes) record.node_count += node_count_ - entryCount;
    table_->store(frame.key, record, thread_index_);
  };
  for (int passNumber = 0;; ++passNumber) {
    const DefensePass pass = scanEscapes<P>();
    if (pass.ended == DefensePass::DISPROVEN_BY) {
      finishDisprovenByEscape<P>(pass.best, entryCount, false);
      return;
    }
    if (pass.ended == DefensePass::LOOP) {
      finishAsLoop();
      return;
    }
    // This node's distance is kept at most one below maxDist.
    if (own->distance >= pass.maxDist) own->distance = pass.maxDist - 1;
    if (pass.minimum > NO_DISPROOF) {
      record.proof_disproof = ProofDisproof(1, 1);
      record.all_escapes = 1;
      store(false);
      return;
    }
    const std::uint32_t total = pass.total, minimum = pass.minimum;
    // On the first pass a total above 100 that already meets the proof threshold raises the
    // threshold to total + 1, so at least one escape is searched.
    if (passNumber == 0 && frame.threshold.proof() <= total && total > 100)
      frame.threshold = ProofDisproof(total + 1, frame.threshold.disproof());
    const bool ends = minimum >= frame.threshold.disproof() || total >= frame.threshold.proof() || pass.best < 0 ||
                      std::uint64_t{total} + node_count_ >= node_limit_;
    if (ends) {
      record.proof_disproof = ProofDisproof(total, minimum);
      if (total != 0) {
        store(true);
      } else if (record.all_escapes == 0 && verify_full_escapes_) {
        record.proof_disproof = ProofDisproof(1, 1);
        record.all_escapes = 1;
        store(false);
      } else {
        // Every escape is refuted: mate, with proof pieces covering the refutations plus
        // interposition pieces.
        record.proof_disproof = ProofDisproof::Checkmate();
        record.proof_disproof_pieces = interpositionPieces<P>(record.pieces_candidate);
        record.solved_state = DfpnRecord::PROVEN;
        store(true);
      }
      return;
    }

    searchEscape<P>(pass, average);
    const DfpnRecord& child = frame.child_records[pass.best];
    if (child.proof_disproof.isDisproven()) {
      finishDisprovenByEscape<P>(pass.best, entryCount, true);
      return;
    }
    if (child.proof_disproof.isProven()) refuteEscape<P>(pass.best);
    // The node budget is spent; the numbers from before this search are stored.
    if (node_count_ >= node_limit_) {
      record.proof_disproof = ProofDisproof(total, minimum);
      store(true);
      return;
    }
    // After a drop escape is refuted, the child's key and white hand are passed on to simulate the
    // other escapes on that square.
    if (simulate_proofs_ && child.proof_disproof.isProven() && frame.moves[pass.best].isDrop()) {
      const DfpnFrame& childFrame = tree_->frames[tree_->depth + 1];
      simulateSameSquareEscapes<P>(pass.best, DfpnOracle{childFrame.key, childFrame.white_hand});
    }
  }
}

template void Dfpn::defense<BLACK>();
template void Dfpn::defense<WHITE>();
// Shared with the replay nodes.
template void Dfpn::finishDisprovenByEscape<BLACK>(int, std::uint32_t, bool, bool);
template void Dfpn::finishDisprovenByEscape<WHITE>(int, std::uint32_t, bool, bool);
template void Dfpn::refuteEscape<BLACK>(int);
template void Dfpn::refuteEscape<WHITE>(int);
template PieceStand Dfpn::interpositionPieces<BLACK>(PieceStand) const;
template PieceStand Dfpn::interpositionPieces<WHITE>(PieceStand) const;

}  // namespace zuk::checkmate

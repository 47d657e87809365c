// The OR node of the proof-number search: the attacker to move, proven by one check that mates.
//
// The node first looks for a cheap answer (the table, a short exhaustive try near a corner or the
// defender's camp), then gives every check a child record (the table's, or an estimate) and
// repeats passes: each pass takes the check with the smallest proof number and searches it
// below thresholds derived from its siblings, until the node is solved, a threshold is reached or
// the node budget is spent. Disproof numbers of checks that lead to one position along different
// lines, and of distant checks of one kind, are combined by maximum rather than sum, since
// refuting one of them largely refutes the others.

#include <algorithm>
#include <bit>
#include <iostream>

#include "checkmate/check_penalty.h"
#include "checkmate/dfpn.h"
#include "checkmate/fixed_depth_searcher.h"
#include "checkmate/proof_number_table.h"
#include "core/ptype_table.h"
#include "state/apply_move.h"
#include "state/king_area_tables.h"

namespace zuk::checkmate {

using state::NumEffectState;

namespace {

constexpr std::uint32_t LOOP_PROOF = ProofDisproof::LoopDetection().proof();
constexpr std::uint32_t PAWN_CHECKMATE_PROOF = ProofDisproof::PawnCheckmate().proof();
// A pass's disproof total stays below the named values: a sum of ordinary numbers must never
// wrap to 0 (read as disproven) or reach the reserved range.
constexpr std::uint64_t TOTAL_CAP = PROOF_NUMBER_LIMIT - 1;
constexpr int MASK_BITS = 64;

bool hasBit(std::uint64_t mask, int i) { return i < MASK_BITS && ((mask >> i) & 1) != 0; }
void setBit(std::uint64_t& mask, int i) {
  if (i < MASK_BITS) mask |= std::uint64_t{1} << i;
}

bool isPawnDrop(Move m) { return m.isNormal() && m.isDrop() && m.ptype() == PAWN; }

template <Player P>
PieceStand whiteHandAfter(PieceStand white, Move m) {
  return P == BLACK ? white : white.nextStand(WHITE, m);
}

// The short exhaustive try pays off where the king has few ways out: near an edge file or in its
// own camp.
template <Player P>
bool kingInShortTryArea(Position king) {
  const int x = king.x(), y = king.y();
  if (x <= 3 || x >= 7) return true;
  return P == BLACK ? y <= 3 : y >= 7;
}

// The defender king's King8Info as the estimates read it: outer-ring liberties removed, and the
// count field holding the number of squares it can move to.
state::King8Info estimateKingInfo(const NumEffectState& state, Player defender) {
  const Position king = state.kingSquareOf(defender);
  std::uint64_t value = state.king8Info(defender) & King8InfoMaskTable::mask(defender, king);
  const std::uint64_t liberties = std::popcount((value >> 8) & 0xff);
  value = (value & ~(std::uint64_t{0xf} << state::King8Info::LIBERTY_COUNT_SHIFT)) |
          (liberties << state::King8Info::LIBERTY_COUNT_SHIFT);
  return state::King8Info(value);
}

// A check from afar that the defender cannot simply take: a drop, or a quiet move of a promoted
// major piece to a square the defender does not attack; not touching the king.
template <Player P>
bool isDistantCheck(const NumEffectState& state, Move m) {
  if (!m.isDrop()) {
    const Ptype t = m.ptype();
    if ((t != PBISHOP && t != PROOK) || m.isPromotion() || m.isCapture()) return false;
    if (state.hasEffectAt(alt(P), m.to())) return false;
  }
  const Position king = state.kingSquareOf(alt(P));
  return !PtypeTable::effect(newPtypeO(P, m.ptype()), m.to(), king).hasUnblockableEffect();
}

int distantGroup(Move m) {
  const Ptype basic = unpromote(m.ptype());
  return basic == ROOK ? 0 : basic == BISHOP ? 1 : 2;
}

}  // namespace

template <Player P>
void Dfpn::finishDisproven(PieceStand candidate) {
  DfpnRecord& record = tree_->frames[tree_->depth].record;
  const PieceStand defender = P == BLACK ? record.white_hand : record.black_hand;
  for (const Ptype kind : PieceStand::order) {
    if (tree_->state.handCount(P, kind) != 0) continue;
    candidate.sub(kind, candidate.get(kind));
    candidate.add(kind, defender.get(kind));
  }
  record.solved_state = DfpnRecord::DISPROVEN;
  record.proof_disproof_pieces = candidate;
}

template <Player P>
void Dfpn::finishProvenByCheck(int index, std::uint32_t entryCount, int threadIndex) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  const DfpnRecord& child = frame.child_records[index];
  const Move m = frame.moves[index];
  record.node_count += node_count_ - entryCount;
  record.proof_disproof = child.proof_disproof;
  record.best_move = m;
  PieceStand pieces = child.proof_disproof_pieces;
  if (m.isDrop()) {
    if (pieces.get(m.ptype()) < record.attackerHand<P>().get(m.ptype())) pieces.add(m.ptype());
  } else if (m.isCapture()) {
    const Ptype kind = unpromote(m.capturePtype());
    if (pieces.get(kind) > 0) pieces.sub(kind);
  }
  record.solved_state = DfpnRecord::PROVEN;
  record.proof_disproof_pieces = pieces;
  record.last_move = frame.last_move;
  table_->store(frame.key, record, threadIndex);
}

// Gives every check its child record; true when one of them already mates (the node is then
// finished). Otherwise average is the mean proof number of the children never searched.
template <Player P>
bool Dfpn::setUpAttackChildren(std::uint32_t entryCount, std::uint32_t& average) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  const NumEffectState& state = tree_->state;
  const int count = static_cast<int>(frame.moves.size());
  for (int i = 0; i < count; ++i) {
    frame.child_cost.pushBack(0);
    frame.child_records.pushBack(DfpnRecord());
    frame.child_path_entries.pushBack(nullptr);
  }
  const state::King8Info info = estimateKingInfo(state, alt(P));
  int unsearched = 0;
  std::int64_t proofSum = 0;  // wide enough for 600 children of any number
  for (int i = 0; i < count; ++i) {
    if (hasBit(record.solved_children, i)) continue;
    const Move m = frame.moves[i];
    frame.child_keys[i] = frame.key.newHashWithMove(m);
    DfpnRecord& child = frame.child_records[i];
    child = table_->probe<P>(frame.child_keys[i], whiteHandAfter<P>(frame.white_hand, m));
    if (child.proof_disproof == ProofDisproof(1, 1)) {
      std::uint32_t proof = 1, disproof = 1;
      estimateCheckProofNumber(P, state, info, m, proof, disproof);
      child.proof_disproof = ProofDisproof(proof, disproof);
    }
    if (child.node_count == 0) {
      ++unsearched;
      proofSum += child.proof_disproof.proof();
    }
    if (child.proof_disproof == ProofDisproof::NoEscape() && isPawnDrop(m)) {
      child.proof_disproof = ProofDisproof::PawnCheckmate();
      setBit(record.solved_children, i);
      record.min_solved_child = std::min(record.min_solved_child, PAWN_CHECKMATE_PROOF);
    } else if (child.proof_disproof.isDisproven()) {
      setBit(record.solved_children, i);
      record.min_solved_child = std::min(record.min_solved_child, child.proof_disproof.proof());
      record.pieces_candidate = PieceStand::max(record.pieces_candidate, child.proof_disproof_pieces);
    } else if (child.proof_disproof.isProven()) {
      finishProvenByCheck<P>(i, entryCount, -1);
      return true;
    }
    frame.child_path_entries[i] = path_table_.find(frame.child_keys[i]);
    frame.child_cost[i] = static_cast<std::int8_t>(checkPenalty<P>(state, m));
  }
  average = unsearched > 0 ? static_cast<std::uint32_t>(proofSum / unsearched) : 1;
  return false;
}

template <Player P>
void Dfpn::attack() {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  const bool inferiorLoop = enterNode<P>();
  const Visit visit(frame.path_entry);
  if (inferiorLoop) return;
  const std::uint32_t entryCount = node_count_;
  ++node_count_;
  if (node_count_ >= next_poll_) [[unlikely]]
    poll();
  if (depth > MAX_ATTACK_DEPTH) {
    std::cerr << "throw " << thread_index_ << "\n";
    throw DepthLimitReached();
  }
  if (attack_script_ != nullptr) [[unlikely]] {
    attack_script_(*this, attack_script_context_);
    return;
  }
  DfpnRecord& record = frame.record;
  record = table_->probe<P>(frame.key, frame.white_hand);
  if (record.proof_disproof.isSolved()) return;

  NumEffectState& state = tree_->state;
  bool shortTry = true;
  if (depth == 0) {
    if (node_limit_ <= 50 && node_limit_ <= record.node_count) return;
  } else {
    shortTry = record.proof_disproof == ProofDisproof(1, 1) && state.handCount(P, GOLD) > 0 &&
               kingInShortTryArea<P>(state.kingSquareOf(alt(P)));
  }
  if (shortTry) {
    FixedDepthSearcher searcher(state);
    PieceStand pieces;
    const ProofDisproof result = searcher.attackWithProofPieces<P>(2, record.best_move, pieces);
    ++node_count_;
    if (result.isProven()) {
      record.node_count += 1;
      record.proof_disproof = result;
      record.solved_state = DfpnRecord::PROVEN;
      record.proof_disproof_pieces = pieces;
      record.last_move = frame.last_move;
      table_->store(frame.key, record, -1);
      return;
    }
  }

  bool pawnDropMateLeftOut = false;
  generateCheck<P>(state, frame.moves, pawnDropMateLeftOut);
  if (frame.moves.empty()) {
    finishDisproven<P>(PieceStand());
    record.proof_disproof = pawnDropMateLeftOut ? ProofDisproof::PawnCheckmate() : ProofDisproof::NoCheckmate();
    return;
  }
  std::uint32_t average = 1;
  if (setUpAttackChildren<P>(entryCount, average)) return;
  if (record.last_move.isNormal() && record.last_move != frame.last_move) markRepeatedPath();
  record.last_move = frame.last_move;
  attackPasses<P>(entryCount, average);
}

// One pass over the checks: the most promising one and the node's numbers.
template <Player P>
Dfpn::AttackPass Dfpn::scanChecks() {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  const NumEffectState& state = tree_->state;
  const DfpnPathEntry* const own = frame.path_entry;
  AttackPass pass{record.min_solved_child, record.min_solved_child, -1, 0, 0};
  std::uint64_t sum = 0;
  std::uint32_t confluentMaximum = 0;
  std::uint32_t groups[3] = {0, 0, 0};
  const int count = static_cast<int>(frame.moves.size());
  for (int i = 0; i < count; ++i) {
    if (hasBit(record.solved_children, i)) continue;
    const Move m = frame.moves[i];
    if (i > 0 && pass.best < PROOF_NUMBER_LIMIT && !m.isDrop() && m.to() == frame.moves[i - 1].to() &&
        m.from() == frame.moves[i - 1].from()) {
      setBit(record.repeated_path_children, i);
      setBit(record.repeated_path_children, i - 1);
      if (frame.threshold.proof() <= 99 && frame.threshold.disproof() <= 199) continue;
    }
    DfpnRecord& child = frame.child_records[i];
    std::uint32_t p = child.proof_disproof.proof();
    std::uint32_t q = child.proof_disproof.disproof();
    const bool open = p != 0 && q != 0;
    if (open) p += static_cast<std::uint32_t>(static_cast<std::int32_t>(frame.child_cost[i]));
    const DfpnPathEntry* entry = frame.child_path_entries[i];
    if (entry == nullptr) {
      pass.farthest = own->distance + 1;
    } else if (open) {
      PathEncoding childPath = frame.path;
      childPath.pushMove(m);
      if (entry->on_path || entry->hasLoopPath(childPath.code())) {
        child.proof_disproof = ProofDisproof::LoopDetection();
        p = LOOP_PROOF;
        q = 0;
      } else {
        pass.farthest = std::max(pass.farthest, entry->distance);
        if (hasBit(record.repeated_path_children, i)) {
          confluentMaximum = std::max(confluentMaximum, q);
          q = 0;
        } else if (isDistantCheck<P>(state, m)) {
          std::uint32_t& group = groups[distantGroup(m)];
          group = std::max(group, q);
          q = 1;
        }
      }
    }
    // Equal proof numbers: the first child leads, a later one only with a smaller disproof.
    const bool takesLead =
        p < pass.best ||
        (p == pass.best &&
         (pass.chosen < 0 || (q != 0 && q < frame.child_records[pass.chosen].proof_disproof.disproof())));
    if (takesLead) {
      pass.second = pass.best;
      pass.best = p;
      pass.chosen = i;
    } else if (p < pass.second) {
      pass.second = p;
    }
    sum += q;
  }
  std::uint64_t total = sum + confluentMaximum;
  for (const std::uint32_t group : groups) total += group == 0 ? 0 : group - 1;
  pass.total = static_cast<std::uint32_t>(std::min(total, TOTAL_CAP));
  return pass;
}

// Searches the chosen check once, through the defence node on the next frame.
template <Player P>
void Dfpn::searchCheck(const AttackPass& pass, std::uint32_t average) {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  const int chosen = pass.chosen;
  const Move m = frame.moves[chosen];
  frame.record.best_move = m;
  DfpnFrame& childFrame = tree_->frames[depth + 1];
  childFrame.last_move = m;
  childFrame.white_hand = whiteHandAfter<P>(frame.white_hand, m);
  childFrame.path = frame.path;
  childFrame.clearLists();
  childFrame.key = frame.child_keys[chosen];
  const std::uint32_t childDisproof = frame.child_records[chosen].proof_disproof.disproof();
  const std::uint32_t proofThreshold =
      std::min(frame.threshold.proof(), pass.second + average) - static_cast<std::uint32_t>(frame.child_cost[chosen]);
  const std::uint32_t disproofThreshold = frame.threshold.disproof() - (pass.total - childDisproof);
  childFrame.threshold = ProofDisproof(proofThreshold, disproofThreshold);
  tree_->depth = depth + 1;
  childFrame.path.pushMove(m);
  state::makeUnmakeMove<P>(tree_->state, m, DfpnDefenseCallback<P>{this});
  childFrame.path = frame.path;
  tree_->depth = depth;
  frame.child_records[chosen] = childFrame.record;
  frame.child_path_entries[chosen] = childFrame.path_entry;
}

// The passes over the checks: each finishes the node or searches its most promising check.
template <Player P>
void Dfpn::attackPasses(std::uint32_t entryCount, std::uint32_t average) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  DfpnRecord& record = frame.record;
  DfpnPathEntry* const own = frame.path_entry;
  for (int passNumber = 0;; ++passNumber) {
    const AttackPass pass = scanChecks<P>();
    const std::uint32_t best = pass.best, total = pass.total;
    if (own->distance >= pass.farthest) own->distance = pass.farthest - 1;
    if (passNumber == 0 && total >= frame.threshold.disproof() && total > 100)
      frame.threshold = ProofDisproof(frame.threshold.proof(), total + 1);
    const bool goOn = best < frame.threshold.proof() && total < frame.threshold.disproof() && pass.chosen >= 0 &&
                      std::uint64_t{best} + node_count_ < node_limit_;
    if (!goOn) {
      record.proof_disproof = ProofDisproof(best, total);
      if (best == LOOP_PROOF && total == 0) {
        record.proof_disproof = ProofDisproof(1, 1);
        own->pushLoopPath(frame.path);
      } else if (total == 0) {
        finishDisproven<P>(record.pieces_candidate);
      }
      record.node_count += node_count_ - entryCount;
      table_->store(frame.key, record, thread_index_);
      return;
    }

    searchCheck<P>(pass, average);
    const int chosen = pass.chosen;
    const Move m = frame.moves[chosen];
    const ProofDisproof answer = tree_->frames[tree_->depth + 1].record.proof_disproof;
    DfpnRecord& child = frame.child_records[chosen];
    if (answer == ProofDisproof::NoEscape() && isPawnDrop(m)) child.proof_disproof = ProofDisproof::PawnCheckmate();
    if (child.proof_disproof.isProven()) {
      finishProvenByCheck<P>(chosen, entryCount, thread_index_);
      return;
    }
    if (answer.isDisproven() && answer.proof() != LOOP_PROOF) {
      setBit(record.solved_children, chosen);
      record.min_solved_child = std::min(record.min_solved_child, child.proof_disproof.proof());
      record.pieces_candidate = PieceStand::max(record.pieces_candidate, child.proof_disproof_pieces);
    }
    const std::uint32_t least = std::min(pass.second, child.proof_disproof.proof());
    if (least < PROOF_NUMBER_LIMIT && std::uint64_t{least} + node_count_ >= node_limit_) {
      record.proof_disproof = ProofDisproof(least, total);
      record.node_count += node_count_ - entryCount;
      table_->store(frame.key, record, thread_index_);
      return;
    }
  }
}

template void Dfpn::attack<BLACK>();
template void Dfpn::attack<WHITE>();

}  // namespace zuk::checkmate

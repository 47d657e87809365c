// Proof simulations: a defence node of the main search proves escapes by replaying a sibling's
// or a grandparent's proof instead of searching them.
//
// Interpositions on one square usually lose to the same continuation, whatever the piece; and
// after the attacker has taken an interposed piece with its checking piece, interposing the same
// way again loses as it did two plies earlier. The full replay stores what it proves, so a
// successful simulation leaves the escape proven in the table and in the node's frame.

#include "checkmate/dfpn.h"

namespace zuk::checkmate {

namespace {

constexpr int MASK_BITS = 64;

bool hasBit(std::uint64_t mask, int i) { return i < MASK_BITS && ((mask >> i) & 1) != 0; }

}  // namespace

template <Player P>
void Dfpn::simulateSameSquareEscapes(int a, const DfpnOracle& oracle) {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  if (frame.moves.empty()) return;
  const Position target = frame.moves[a].to();
  const PieceStand oracleDefenderHand = P == BLACK ? oracle.white_hand : oracle.key.blackStand();
  for (int i = 0; i < static_cast<int>(frame.moves.size()); ++i) {
    if (hasBit(frame.record.solved_children, i)) continue;
    const Move m = frame.moves[i];
    const DfpnRecord& child = frame.child_records[i];
    if (child.proof_disproof.isSolved()) continue;
    if (const DfpnPathEntry* entry = frame.child_path_entries[i]; entry != nullptr) {
      PathEncoding childPath = frame.path;
      childPath.pushMove(m);
      // Replaying into the current path or a known loop cannot prove anything: stop altogether.
      if (entry->on_path || entry->hasLoopPath(childPath.code())) return;
    }
    if (m.to() != target) continue;
    if (m.isDrop() && oracleDefenderHand.get(m.ptype()) == 0) continue;
    replayEscape<P>(i, oracle, true);
    if (frame.child_records[i].proof_disproof.isProven()) refuteEscape<P>(i);
  }
}

template <Player P>
void Dfpn::simulateEscape(int i, const DfpnFrame& other, int j) {
  const Move m = other.moves[j];
  const hash::HashKey key =
      hasBit(other.record.solved_children, j) ? other.key.newHashWithMove(m) : other.child_keys[j];
  replayEscape<P>(i, DfpnOracle{key, other.white_hand.nextStand(WHITE, m)}, true);
}

// Once the full escape list is in use: every proven drop lends its proof to the escapes onto its
// square.
template <Player P>
void Dfpn::simulateProvenDrops() {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  for (int i = 0; i < static_cast<int>(frame.moves.size()); ++i) {
    const Move m = frame.moves[i];
    if (!m.isDrop()) continue;
    const bool proven =
        i < MASK_BITS ? hasBit(frame.record.solved_children, i) : frame.child_records[i].proof_disproof.isProven();
    if (!proven) continue;
    simulateSameSquareEscapes<P>(i, DfpnOracle{frame.key.newHashWithMove(m), frame.white_hand.nextStand(WHITE, m)});
  }
}

// The attacker has just taken an interposed piece with its checking piece: the same interposition
// two plies up was refuted, so its proof is replayed here.
template <Player P>
void Dfpn::simulateFromGrandparent(int index) {
  const int depth = tree_->depth;
  DfpnFrame& frame = tree_->frames[depth];
  const DfpnFrame& grandparent = tree_->frames[depth - 2];
  const Move m = frame.moves[index];
  for (int j = 0; j < static_cast<int>(grandparent.moves.size()); ++j) {
    if (grandparent.moves[j] != m) continue;
    const bool proven =
        hasBit(grandparent.record.solved_children, j) || grandparent.child_records[j].proof_disproof.isProven();
    if (!proven) return;
    simulateEscape<P>(index, grandparent, j);
    if (frame.child_records[index].proof_disproof.isProven()) refuteEscape<P>(index);
    return;
  }
}

template void Dfpn::simulateSameSquareEscapes<BLACK>(int, const DfpnOracle&);
template void Dfpn::simulateSameSquareEscapes<WHITE>(int, const DfpnOracle&);
template void Dfpn::simulateEscape<BLACK>(int, const DfpnFrame&, int);
template void Dfpn::simulateEscape<WHITE>(int, const DfpnFrame&, int);
template void Dfpn::simulateProvenDrops<BLACK>();
template void Dfpn::simulateProvenDrops<WHITE>();
template void Dfpn::simulateFromGrandparent<BLACK>(int);
template void Dfpn::simulateFromGrandparent<WHITE>(int);

}  // namespace zuk::checkmate

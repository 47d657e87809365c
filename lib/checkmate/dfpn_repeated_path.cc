#include <algorithm>

#include "checkmate/dfpn.h"

namespace zuk::checkmate {

// The recorded line is followed back one move at a time, each step confirmed by the table (the
// position before the move is unsolved and its best move is that move); an ancestor can only
// share the side to move with a position an even number of plies before the current one, and
// the three frames just above the node cannot close a different line to it.
void Dfpn::markRepeatedPath() {
  constexpr int MAX_STEPS = 64;
  constexpr int MARKABLE_CHILDREN = 64;
  const int depth = tree_->depth;
  DfpnFrame& current = tree_->frames[depth];
  if (current.record.repeated_path_marked) return;
  hash::HashKey key = current.key;
  DfpnRecord record = current.record;
  PieceStand white = current.white_hand;
  for (int step = 1; step < MAX_STEPS; ++step) {
    const Move m = record.last_move;
    const hash::HashKey before = key.computeHashBeforeMove(m);
    const PieceStand whiteBefore = white.previousStand(WHITE, m);
    const DfpnRecord previous = table_->probe(before, whiteBefore);
    if (previous.proof_disproof.isSolved() || previous.best_move != m) return;
    for (int i = depth - 4 - step % 2; i >= 0; i -= 2) {
      DfpnFrame& ancestor = tree_->frames[i];
      if (!(ancestor.key == before)) continue;
      const Move onPath = tree_->frames[i + 1].last_move;
      const int markable = std::min<int>(MARKABLE_CHILDREN, static_cast<int>(ancestor.moves.size()));
      for (int c = 0; c < markable; ++c) {
        const Move child = ancestor.moves[c];
        if (child == onPath || child == m) ancestor.record.repeated_path_children |= std::uint64_t{1} << c;
      }
      current.record.repeated_path_marked = 1;
      return;
    }
    key = before;
    record = previous;
    white = whiteBefore;
    if (!record.last_move.isNormal()) return;
  }
}

}  // namespace zuk::checkmate

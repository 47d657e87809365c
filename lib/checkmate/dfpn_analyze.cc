/*
 * Replays a move list from a start position and prints to standard error what the search has
 * stored about each position reached. For every position it prints the move, its path code, the
 * table's best move and numbers, and the path-table entry. It then prints each candidate child
 * with its own record: checks when the attacker is to move, escapes otherwise. Replay stops at the
 * first non-pass move that is not possible, and the last reached state is printed at the end.
 */
#include <iostream>

#include "checkmate/dfpn.h"
#include "record/csa.h"

namespace zuk::checkmate {

using state::NumEffectState;

namespace {

// Prints nothing for a null entry; otherwise the distance and every loop path in the entry's
// linked list.
void writeEntry(std::ostream& os, const DfpnPathEntry* entry, const char* distanceWord) {
  if (entry == nullptr) return;
  os << distanceWord << entry->distance << " twins";
  for (const DfpnLoopPath* cell = entry->loop_paths; cell != nullptr; cell = cell->next) os << " " << cell->path;
}

}  // namespace

void Dfpn::analyze(const PathEncoding& startPath, const NumEffectState& start, const std::vector<Move>& moves) const {
  NumEffectState state(start);
  hash::HashKey key = hash::HashKey::fromState(state);
  PathEncoding path = startPath;
  auto probe = [this](const hash::HashKey& k, PieceStand white) {
    // Without a table each probe yields a fresh record built from the key's black stand and the
    // given white hand.
    return table_ != nullptr ? table_->probe(k, white) : DfpnRecord(k.blackStand(), white);
  };
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move m = moves[i];
    // Positions after the first impossible move are never printed.
    if (!m.isPass() && !state.isMovePossible(m, true)) break;
    state.makeMove(m);
    key = key.newHashWithMove(m);
    path.pushMove(m);
    const PieceStand white = PieceStand::fromState(WHITE, state);
    const DfpnRecord found = probe(key, white);
    std::cerr << i << " " << m << " " << path << " " << record::csa::moveToStr(found.best_move) << "\n";
    std::cerr << "  " << found.proof_disproof << " " << found.node_count;
    writeEntry(std::cerr, path_table_.find(key), " distance ");
    std::cerr << "\n";

    move_generation::MoveVector listed;
    // Without a table the attacker is taken to be BLACK.
    const Player attacker = table_ != nullptr ? table_->attack() : BLACK;
    if (state.turn() == attacker) {
      bool pawnDropMateLeftOut = false;
      if (attacker == BLACK)
        generateCheck<BLACK>(state, listed, pawnDropMateLeftOut);
      else
        generateCheck<WHITE>(state, listed, pawnDropMateLeftOut);
    } else {
      const Position square = found.interposition_square;
      // As in the defence node, a stored square equal to the king's square means no capture square
      // is passed.
      const Position capture = square == state.kingSquareOf(state.turn()) ? Position() : square;
      if (attacker == BLACK)
        generateEscape<BLACK>(state, true, capture, listed);
      else
        generateEscape<WHITE>(state, true, capture, listed);
    }
    for (const Move child : listed) {
      const hash::HashKey childKey = key.newHashWithMove(child);
      // Children are probed with the white hand after the child move, which is how the search keys
      // them.
      const DfpnRecord childRecord = probe(childKey, white.nextStand(WHITE, child));
      std::cerr << "    " << child << " " << childRecord.proof_disproof << " " << childRecord.node_count;
      writeEntry(std::cerr, path_table_.find(childKey), " d ");
      std::cerr << "\n";
    }
  }
  std::cerr << state;
}

}  // namespace zuk::checkmate

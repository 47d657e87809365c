#include "checkmate/dfpn.h"

#include <algorithm>

namespace zuk::checkmate {

// A position the game has already passed through counts as not mated for the side that attacks
// now: reaching it again along a run of checks would repeat the game, and a perpetual check
// loses. The disproof pieces are the defender's hand, so that the record is taken over only where
// the defender holds at least as much and the attacker no more; the mover's hand would let an
// attacker-to-move position with an empty attacker hand refute every hand on that board,
// including mates by a piece in hand.
void Dfpn::markHistoryPosition(const hash::HashKey& key, PieceStand whiteHand) {
  const PieceStand blackHand = key.blackStand();
  DfpnPathEntry*& head = path_table_.entries(key);
  DfpnPathEntry* entry = head;
  while (entry != nullptr && entry->black_hand != blackHand) entry = entry->next;
  if (entry == nullptr) entry = path_table_.addEntry(head, blackHand);
  entry->distance = std::min(entry->distance, 0);
  entry->on_path = true;

  DfpnRecord record(blackHand, whiteHand);
  record.proof_disproof = ProofDisproof::NoCheckmate();
  record.proof_disproof_pieces = table_->attack() == BLACK ? whiteHand : blackHand;
  record.solved_state = DfpnRecord::DISPROVEN;
  table_->store(key, record, -1);
}

}  // namespace zuk::checkmate

#ifndef ZUK_CHECKMATE_DUAL_DFPN_H
#define ZUK_CHECKMATE_DUAL_DFPN_H

// The two-sided checkmate service of the searches: one proof-number searcher per attacking side
// over its own table, and per side a store of recently proven positions whose proofs can be
// replayed in similar positions. Only the stored record of a proven position is defined so far;
// the searcher replays proofs from it.

#include <cstdint>

#include "core/piece_stand.h"
#include "state/hash_key.h"

namespace zuk::checkmate {

class DualDfpn {
 public:
  // A proven position kept for replays: its key and WHITE's hand name the position.
  struct OracleEntry {
    hash::HashKey key;
    PieceStand white_hand;
    PieceStand proof_pieces;
    std::uint32_t serial = 0;  // the number of keys in the store when the entry was made
    bool attacker_in_check = false;
  };
};

}  // namespace zuk::checkmate

#endif

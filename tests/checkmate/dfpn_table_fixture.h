#ifndef ZUK_TESTS_CHECKMATE_DFPN_TABLE_FIXTURE_H
#define ZUK_TESTS_CHECKMATE_DFPN_TABLE_FIXTURE_H

#include <cstdint>
#include <string>

#include "checkmate/dfpn_record.h"
#include "checkmate/dfpn_table.h"
#include "core/piece_stand.h"
#include "state/hash_key.h"

namespace zuk::checkmate::table_fixture {

// A hand written as one letter per piece: R B G S N L P, e.g. "PPG".
inline PieceStand hand(const std::string& pieces) {
  PieceStand result;
  for (char c : pieces) {
    switch (c) {
      case 'R': result.add(ROOK); break;
      case 'B': result.add(BISHOP); break;
      case 'G': result.add(GOLD); break;
      case 'S': result.add(SILVER); break;
      case 'N': result.add(KNIGHT); break;
      case 'L': result.add(LANCE); break;
      case 'P': result.add(PAWN); break;
    }
  }
  return result;
}

// The key of board number `board` (word 1 chooses the bucket: boards with equal `bucket_word`
// share a bucket) with BLACK's hand.
inline HashKey keyOf(std::uint32_t board, PieceStand black, std::uint32_t bucket_word = 0) {
  const std::uint32_t w1 = bucket_word != 0 ? bucket_word : 0x9e3779b9u * (board + 1);
  return HashKey(hash::BoardKey(board << 1, w1, board * 7919u + 13u, ~board), black.getFlags());
}

inline DfpnRecord record(PieceStand black, PieceStand white, ProofDisproof pd, PieceStand pieces = PieceStand()) {
  DfpnRecord r(black, white);
  r.proof_disproof = pd;
  r.proof_disproof_pieces = pieces;
  return r;
}

}  // namespace zuk::checkmate::table_fixture

#endif

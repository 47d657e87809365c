#ifndef ZUK_CHECKMATE_DFPN_RECORD_H
#define ZUK_CHECKMATE_DFPN_RECORD_H

// What the proof-number search knows of one position (a board and both hands).
//
// A plain value copied whole by every lookup and every store: the searches change their own
// copy while they work on a node and store it back when they leave, so the table never hands
// out references into itself. The hands travel in the record because a lookup may answer with
// a solved relative holding other pieces in hand; the answer keeps the hands of the position
// that was asked for.

#include <cstdint>

#include "checkmate/proof_disproof.h"
#include "core/move.h"
#include "core/piece_stand.h"
#include "core/position.h"

namespace zuk::checkmate {

struct DfpnRecord {
  // Values of solved_state.
  static constexpr std::uint8_t UNSOLVED = 0;
  static constexpr std::uint8_t PROVEN = 1;
  static constexpr std::uint8_t DISPROVEN = 2;

  DfpnRecord() = default;
  DfpnRecord(PieceStand black, PieceStand white) : black_hand(black), white_hand(white) {}

  ProofDisproof proof_disproof;  // (1, 1) when fresh
  // Bit i: child i of the node's move list is solved against the side to move (only the first
  // 64 children have a bit).
  std::uint64_t solved_children = 0;
  // Bit i: child i reaches a position also reached along another path.
  std::uint64_t repeated_path_children = 0;
  Move best_move;
  // Proven: the attacker's pieces the proof needs; disproven: the defender's pieces the
  // refutation needs.
  PieceStand proof_disproof_pieces;
  std::uint32_t node_count = 0;
  std::uint32_t oracle_level = 0;
  Move last_move;
  PieceStand pieces_candidate;
  std::uint32_t min_solved_child = PROOF_NUMBER_INFINITY;
  // Bit (thread index modulo 32) while that thread searches at or below the position.
  std::uint32_t working_threads = 0;
  Position interposition_square;
  std::uint8_t solved_state = UNSOLVED;
  std::uint8_t all_escapes = 0;
  std::uint8_t defense_flag = 0;
  std::uint8_t repeated_path_marked = 0;
  PieceStand black_hand;
  PieceStand white_hand;

  bool operator==(const DfpnRecord&) const = default;

  template <Player P>
  PieceStand attackerHand() const {
    return P == BLACK ? black_hand : white_hand;
  }
};

}  // namespace zuk::checkmate

#endif

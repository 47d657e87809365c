#ifndef ZUK_SEARCH_QUIESCENCE_RECORD_H
#define ZUK_SEARCH_QUIESCENCE_RECORD_H

#include "core/basic_type.h"
#include "search/threatmate_state.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace zuk::search {

// A threat the threat-aware static evaluation found: the value the position would have after the
// threatening move, and that move.
struct ThreatRecord {
  std::int32_t value = 0;
  Move move = MOVE_INVALID;
};

// What the quiescence search and the checkmate tests inside both searches know about one
// position. Values are from BLACK's side; a bound holds when its depth is above -128, and a depth
// above 125 holds at any remaining depth (126: a repetition value set before the search; 127: a
// lower bound proven by checkmate).
//
// The fields are plain and public: the quiescence search reads and writes them in place at every
// node, and a setter per field would only hide that. The byte layout is kept compact (the two
// 4-bit fields share one byte) because the table holds millions of these.
struct QuiescenceRecord {
  static constexpr int BEST_MOVE_SLOTS = 4;
  static constexpr std::int8_t NO_DEPTH = -128;

  std::int32_t upper_bound = 0;
  std::int32_t lower_bound = 0;
  // Slot 0 the best move, then the moves that were best before it, most recent first; slots fill
  // from the front and a slot without a destination square is empty.
  Move best_moves[BEST_MOVE_SLOTS] = {MOVE_INVALID, MOVE_INVALID, MOVE_INVALID, MOVE_INVALID};
  ThreatRecord threat1;
  ThreatRecord threat2;
  std::int32_t static_value = 0;
  // Largest node budget given to a checkmate test of the side to move; 1 marks the alpha-beta
  // search's cheap fixed-depth test.
  std::int32_t checkmate_read = 0;
  DualThreatmateState threatmate;
  // Bit per neighbour direction of the opponent king, computed once; 255 not yet.
  std::uint8_t sendoffs = 255;
  std::uint8_t in_check : 4 = 0;
  // 0 no static value; 1 it was below the alpha it was computed with; 2 at least that alpha.
  std::int8_t static_value_type : 4 = 0;
  // Largest node budget given to the search for a mate threat against the side to move; 2 marks
  // the quiescence search's fixed-depth threat test, which runs once per record.
  std::int32_t threatmate_read = 0;
  std::int8_t upper_depth = NO_DEPTH;
  std::int8_t lower_depth = NO_DEPTH;
  std::int8_t static_value_depth = NO_DEPTH;

  // Brings the move to slot 0, shifting the slots before its old place (or before the first empty
  // slot, or the last slot when all are full) one place back.
  void addBestMove(Move move);
  // Moves in the run of non-empty slots that starts at slot 1; 0 when slot 0 is empty.
  int moreMovesCount() const;

  // The debug dump: address, bounds with depths (and the static value with its threats when
  // there is one), the budgets, the best move, the threat states, the send-off pattern and the
  // earlier best moves.
  void dump(std::ostream& os) const;
};

}  // namespace zuk::search

#endif

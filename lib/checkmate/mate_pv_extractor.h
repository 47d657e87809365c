#ifndef ZUK_CHECKMATE_MATE_PV_EXTRACTOR_H
#define ZUK_CHECKMATE_MATE_PV_EXTRACTOR_H

// Reads the mating line of a proven position back out of a proof-number table.
//
// The table keeps a best move for each proven attack position but no line. At the attacker's
// turn the extractor takes the move that a short fixed-depth search or the table proves; at the
// defender's turn it tries every escape and keeps the one that holds out longest, the first of
// equal ones, measured by the length of the line the extractor reads from it (a short search's
// proof is followed to its end rather than counted as its depth). What it learns of a position (the length of the line from it, or -1 while the
// position is being evaluated or when its evaluation failed) is kept for the whole extraction,
// so the later plies of the line mostly find their answers at once. A per-board list of those
// positions lets an escape be skipped without a search when a position of the same board, where
// the defender held at least the same pieces, held out less than the best escape found so far;
// a position still under evaluation counts as holding out less than anything, so an escape
// back into the line itself is skipped unless it is the only candidate tried.
//
// The recursion works on 256 preallocated positions, one per depth, each step copying its
// position one slot down instead of making and unmaking moves: the line has at most 256 moves.
// An extractor serves one extraction and is then dropped; the table is only read.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "checkmate/dfpn_table.h"
#include "core/move.h"
#include "move_generation/move_list.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

namespace zuk::checkmate {

class MatePvExtractor {
 public:
  static constexpr int MAX_DEPTH = 256;

  explicit MatePvExtractor(const DfpnTable& table);
  ~MatePvExtractor();
  MatePvExtractor(const MatePvExtractor&) = delete;
  MatePvExtractor& operator=(const MatePvExtractor&) = delete;

  // The mating line from the position, first move first; the side to move attacks when
  // rootIsAttack is set, defends otherwise. It stops where the table and the short searches
  // know no further move (empty when they know none at the root).
  void extract(const state::NumEffectState& state, bool rootIsAttack, std::vector<Move>& line);

  // The steps on the position of slot `depth` (the attacker, or the defender, to move): the
  // length in plies of the line found from it, -1 when it is under evaluation or the depth
  // runs out; best is the move that starts the line (MOVE_INVALID when there is none).
  std::int32_t findAttackMove(const HashKey& key, Move& best, int depth);
  std::int32_t findDefenseMove(const HashKey& key, Move& best, int depth);

  // The attack step when a short search proves `mate` on the position of slot `depth`: the
  // length of the line through it.
  std::int32_t followShortMate(const HashKey& key, Move mate, Move& best, int depth);

  // Whether an escape into the attack position `child` (not the first escape of its node)
  // need not be searched, given the best line length found among the escapes before it.
  bool skipsEscape(const HashKey& child, std::int32_t best) const;

  // Test seam: what the steps learn of a position, written directly.
  void recordForTesting(const HashKey& key, std::int32_t value, Move move) { record(key, value, move); }

 private:
  struct Visited {
    std::int32_t value;
    Move move;
  };
  // Keys are spread by their word 1, which is random for every board.
  struct KeyWord1 {
    std::size_t operator()(const HashKey& key) const { return key[1]; }
    std::size_t operator()(const hash::BoardKey& key) const { return key[1]; }
  };
  using VisitedMap = std::unordered_map<HashKey, Visited, KeyWord1>;
  // The positions of a board in the order they were recorded; the newest is at the back.
  using BoardList = std::vector<const VisitedMap::value_type*>;

  struct Slot {
    state::NumEffectState position;
    move_generation::MoveVector escapes;
  };

  void record(const HashKey& key, std::int32_t value, Move move);

  // Copies of one slot built from the initial position: building each would cost far more.
  std::vector<Slot> slots_;
  VisitedMap visited_;
  std::unordered_map<hash::BoardKey, BoardList, KeyWord1> visited_by_board_;
  const DfpnTable& table_;
};

}  // namespace zuk::checkmate

#endif

#ifndef ZUK_EVAL_ML_ROOK_BISHOP_LINES_H
#define ZUK_EVAL_ML_ROOK_BISHOP_LINES_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// What the four long lines of each rook and bishop reach, seen from the opponent's king and from
// the piece's own king: the piece at the end of each line by where that end lies, and a weight
// for every square the lines pass over. The set-up walks every line once and folds the square
// weights into the entry of the square where the line ends, as partial sums from that end to the
// far side of the board; the two ends of one line then cancel except between them, and a table
// by the piece's own square takes that square out again. An evaluation reads ten entries per
// piece. WHITE's pieces are read on the board turned round.
template <Ptype T>
struct LongLineTerm {
  static constexpr int ROLES = 2;  // 0 the opponent's king, 1 the piece owner's king
  static constexpr int LINES = 4;
  static constexpr int OFFSET_ENTRIES = 612;
  static constexpr int PIECE_ENTRIES = 19584;
  static constexpr int LINE_ENTRIES = 38 * 19 * 32;
  static constexpr int SELF_ENTRIES = 38 * 19;

  // Per stage: 1224 weights, the opponent-king then the own-king table.
  static void setUpKingOffset(const Weights& weights, int stage);
  // Stage-major 3 x 32.
  static void setUpBase(const Weights& weights);
  // Stage-major 3 x 39168 (opponent-king then own-king piece tables); builds the line and self
  // tables from them and from the king-offset and base tables loaded before.
  static void setUp(const Weights& weights);

  // The sum over the family's pieces on the board, WHITE's subtracted.
  static MultiInt eval(const state::NumEffectState& state);

  static int lineIndex(int role, int line, int promoted, int dx, int dy, int ptypeOIndex) {
    return (((role * LINES + line) * 38 + 19 * promoted + dx + 9) * 19 + dy + 9) * 32 + ptypeOIndex;
  }
  static int selfIndex(int role, int promoted, int dx, int dy) {
    return (role * 38 + 19 * promoted + dx + 9) * 19 + dy + 9;
  }

  alignas(16) static MultiInt kingOffset[ROLES][OFFSET_ENTRIES];
  alignas(16) static MultiInt base[32];
  alignas(16) static MultiInt line[ROLES * LINES * LINE_ENTRIES];
  alignas(16) static MultiInt self[ROLES * SELF_ENTRIES];
};

struct RookEffect : LongLineTerm<ROOK> {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval&) {
    return LongLineTerm<ROOK>::eval(state);
  }
};

struct BishopEffect : LongLineTerm<BISHOP> {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval&) {
    return LongLineTerm<BISHOP>::eval(state);
  }
};

}  // namespace zuk::eval::ml

#endif

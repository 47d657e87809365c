#ifndef ZUK_EVAL_ML_PINNED_PIECE_H
#define ZUK_EVAL_ML_PINNED_PIECE_H

#include "core/move.h"
#include "core/piece_mask.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Pieces pinned against their own king that their own side defends, by type, by the line they
// stand on relative to the king (rank, file, file against an unpromoted lance, diagonal in front
// of or behind the king) and their distance from it, with an entry for a piece on a rank or a
// diagonal whose front square an opponent's pawn can reach. Undefended pinned pieces are left to
// the other terms. Recomputed from the position's pin masks after every move.
struct PinnedPiece {
  // Stage-major blocks: 3 x 80 (case, type), 3 x 560 (case, type, distance), 3 x 48 (pawn
  // threat by case and type).
  static void setUp(const Weights& weights);
  static void setUpDistance(const Weights& weights);
  static void setUpPawnThreat(const Weights& weights);

  // The line case (0 file, 1 rank, 2 diagonal in front, 3 diagonal behind, 4 file against an
  // opponent's unpromoted lance) and distance of P's piece on `square` pinned to P's king.
  struct Line {
    int kind, distance;
  };
  template <Player P>
  static Line line(const state::NumEffectState& state, Position square);
  // Whether an opponent's pawn can come to the square in front of P's piece on `square`.
  template <Player P>
  static bool pawnThreat(const state::NumEffectState& state, Position square);
  // The sum over P's defended pinned pieces, not negated.
  template <Player P>
  static MultiInt evalFor(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[80];
  alignas(16) static MultiInt distance[560];
  alignas(16) static MultiInt threat[48];
};

// A piece's type by its offset from a king; only the random initialisation fills it and nothing
// in the evaluation reads it.
struct PieceKingRelative {
  // 2142 weights of one stage, in order, into the entries of types 2..15.
  static void setUp(const Weights& weights, int stage);
  // The pieces of `black` by their offsets from BLACK's king, minus those of `white` from
  // WHITE's king.
  static MultiInt eval(const state::NumEffectState& state, PieceMask black, PieceMask white);

  alignas(16) static MultiInt table[16 * 153];
};

// One signed value per piece type; nothing calls it.
struct MaskedPtypeValue {
  static void setUp(const Weights& weights);
  static int eval(const state::NumEffectState& state, PieceMask first, PieceMask second);

  static int table[16];
};

}  // namespace zuk::eval::ml

#endif

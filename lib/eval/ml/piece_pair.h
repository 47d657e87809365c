#ifndef ZUK_EVAL_ML_PIECE_PAIR_H
#define ZUK_EVAL_ML_PIECE_PAIR_H

#include "core/move.h"
#include "core/piece.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The value of every two pieces that stand next to each other or a knight's jump apart, by their
// types and owners, the relation of their squares and, for pieces of one owner, the file and the
// rank where they stand. A single-stage integer term.
//
// Which weight a pair takes is a matter of three index tables, numbered once per process in a
// fixed order whose later writes replace earlier ones: that order decides which weight of the
// file each cell reads, so it is part of the file format and kept exactly. A cell holds the
// weight's number, negated where the weight counts against BLACK. Both cells of a pair (one seen
// from each piece) hold the same number, so the evaluation from scratch counts every pair twice
// and halves the total. The incremental update reads two compiled tables instead, which hold
// the weights with their signs, plain and file values summed, so that a move costs two reads per
// neighbour and no sign test.
//
// Relations d = 0..11 are the offsets (dx, dy) (1,-2) (1,-1) (1,0) (1,1) (1,2) (0,1) (-1,2)
// (-1,1) (-1,0) (-1,-1) (-1,-2) (0,-1); a cell [d][Q][P] is a piece Q standing at P's square plus
// offset d, keyed by slots PtypeO + 16, with the file and the rank of Q's square.
struct PiecePair {
  static constexpr int DIMENSION = 13296;
  static constexpr int RELATIONS = 12;
  static constexpr int SLOTS = 32;
  static constexpr int FILE_BASE = 1338;
  static constexpr int RANK_BASE = 6239;

  static constexpr int offset(int d) { return OFFSETS[d]; }
  static constexpr int inverse(int d) { return (d + 6) % RELATIONS; }
  static constexpr int mirror(int d) { return (22 - d) % RELATIONS; }
  // The relation of a square `offset` away, -1 for none.
  static int relationOf(int offset);

  // Numbers the index tables; only the first call of a process does the work.
  static void init();
  // Clears the weights that must be 0: weight 0 and the opposite-owner numbers of pairs of equal
  // types, which are their own image when the board is turned round.
  static void setUp(Weights& weights);
  // Fills the compiled tables from the weights.
  static void compile(const Weights& weights);

  // From scratch, from the index tables and the weights.
  static int eval(const state::NumEffectState& state, const Weights& weights);
  // The value after a move, from the value before it and the compiled tables.
  static int evalWithUpdate(const state::NumEffectState& state, Move move, int lastValue);
  // The cells of all pairs in which `piece` is the second piece; 0 for a piece in hand.
  static int valueOfPiece(const state::NumEffectState& state, Piece piece, const Weights& weights);

  // The signed cell values; relation d, slot of Q, slot of P; file and rank 1..9.
  static int plainIndex(int d, int q, int p) { return plainIndex_[d][q][p]; }
  static int fileIndex(int file, int d, int q, int p) { return fileIndex_[file][d][q][p]; }
  static int rankIndex(int rank, int d, int q, int p) { return rankIndex_[rank][d][q][p]; }

  // The evaluation object's steps: construction with the resident weights, update in place.
  static int eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  static constexpr int OFFSETS[RELATIONS] = {14, 15, 16, 17, 18, 1, -14, -15, -16, -17, -18, -1};

  using IndexTable = std::int16_t[RELATIONS][SLOTS][SLOTS];
  static void initPlainIndex();
  static void initFileIndex();
  static void initRankIndex();

  static std::int16_t plainIndex_[RELATIONS][SLOTS][SLOTS];
  static std::int16_t fileIndex_[10][RELATIONS][SLOTS][SLOTS];
  static std::int16_t rankIndex_[10][RELATIONS][SLOTS][SLOTS];
  static std::int32_t fileValues_[10][SLOTS][RELATIONS][SLOTS];
  static std::int32_t rankValues_[10][SLOTS][RELATIONS][SLOTS];
};

}  // namespace zuk::eval::ml

#endif

/*
 * Rates each square of the 5 x 5 area around each king with one lookup in a precomputed table and
 * keeps the two kings' sums in the evaluation object. Load order matters: setUpBase for every
 * stage lane, then setUp, which builds the file and rank tables (adding the base into the rank
 * table) and the class table, then setUpXY, which adds both into the final table along with its
 * own weights. eval fills both entries from scratch; evalWithUpdate redoes only a king whose area
 * the move touched.
 */
#include "eval/ml/king25_effect_each.h"

#include "eval/ml/king_area_terms.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "state/king_area_tables.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

int King25EffectEach::classTable[16][16];
alignas(16) MultiInt King25EffectEach::base[BASE_SIZE];
alignas(16) MultiInt King25EffectEach::x[X_SIZE];
alignas(16) MultiInt King25EffectEach::y[Y_SIZE];
alignas(16) MultiInt King25EffectEach::xy[XY_SIZE];

void King25EffectEach::setUpBase(const Weights& weights, int stage) {
  for (int i = 0; i < BASE_SIZE; ++i) base[i][stage] = weights[i];
}

void King25EffectEach::setUp(const Weights& weights) {
  // Weights come as [lane][p][q][b][a][c] for the file table (9000 of them) and, from offset 9000,
  // as [lane][p][q][r][a][m] for the rank table (9720). Both are rearranged so that p, the
  // occupant class, varies fastest.
  for (int lane = 0; lane < 3; ++lane)
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 8; ++q)
        for (int a = 0; a < 5; ++a) {
          for (int b = 0; b < 5; ++b)
            for (int c = 0; c < 5; ++c)
              x[600 * c + 120 * b + 24 * a + 3 * q + p][lane] =
                  weights[3000 * lane + 1000 * p + 125 * q + 25 * b + 5 * a + c];
          for (int r = 0; r < 3; ++r)
            for (int m = 0; m < 9; ++m)
              y[360 * m + 120 * r + 24 * a + 3 * q + p][lane] =
                  weights[9000 + 3240 * lane + 1080 * p + 135 * q + 45 * r + 9 * a + m] +
                  base[120 * p + 15 * q + 5 * r + a][lane];
        }
  // 3q from the shared definition of the class (the member effectClass reads this table).
  for (int own = 0; own < 16; ++own)
    for (int opp = 0; opp < 16; ++opp)
      classTable[opp][own] = 3 * ml::effectClass(own, opp);
}

void King25EffectEach::setUpXY(const Weights& weights) {
  for (int lane = 0; lane < 3; ++lane)
    for (int m = 0; m < 9; ++m)
      for (int c = 0; c < 5; ++c)
        for (int b = 0; b < 5; ++b)
          for (int a = 0; a < 5; ++a)
            for (int q = 0; q < 8; ++q)
              for (int p = 0; p < 3; ++p) {
                const int inner = 24 * a + 3 * q + p;
                xy[3000 * m + 600 * c + 120 * b + inner][lane] =
                    x[600 * c + 120 * b + inner][lane] + y[360 * m + 120 * std::abs(b - 2) + inner][lane] +
                    weights[27000 * lane + 9000 * p + 1125 * q + 225 * b + 45 * a + 5 * m + c];
              }
}

template <Player P>
MultiInt King25EffectEach::evalFor(const NumEffectState& state) {
  const Position king = state.kingSquareOf(P);
  const int kx = P == BLACK ? king.x() : 10 - king.x();
  const int ky = P == BLACK ? king.y() : 10 - king.y();
  const int m = ky - 1;
  // Folding: a king on file 3 or on file 7 in its owner's view both give c = 2. fileSign flips the
  // offset, so b = 2 - dx on files 1..5 and b = 2 + dx on files 6..9.
  const int c = kx <= 5 ? kx - 1 : 9 - kx;
  const int fileSign = kx <= 5 ? -1 : 1;
  MultiInt sum;
  // The loops run over board coordinates clipped to 1..9, so a king near the edge sums fewer than
  // 25 squares.
  for (int bx = std::max(king.x() - 2, 1); bx <= std::min(king.x() + 2, 9); ++bx)
    for (int by = std::max(king.y() - 2, 1); by <= std::min(king.y() + 2, 9); ++by) {
      const Position square(bx, by);
      const int dx = (P == BLACK ? bx : 10 - bx) - kx;
      const int dy = (P == BLACK ? by : 10 - by) - ky;
      const Piece occupant = state.boardWord(square);
      const int p = occupant.isEmptyCell() ? 0 : occupant.owner() == P ? 1 : 2;
      const state::EffectSet effects = state.effectSet(square);
      const int q3 = classTable[effects.countEffect(alt(P))][effects.countEffect(P)];
      sum += xy[3000 * m + 600 * c + 120 * (2 + fileSign * dx) + 24 * (dy + 2) + q3 + p];
    }
  return P == BLACK ? sum : MultiInt() - sum;
}

template MultiInt King25EffectEach::evalFor<BLACK>(const NumEffectState&);
template MultiInt King25EffectEach::evalFor<WHITE>(const NumEffectState&);

void King25EffectEach::eval(const NumEffectState& state, OpenMidEndingEval& eval) {
  eval.king25_effect_each[playerToIndex(BLACK)] = evalFor<BLACK>(state);
  eval.king25_effect_each[playerToIndex(WHITE)] = evalFor<WHITE>(state);
}

template <Player P>
void King25EffectEach::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  SquareSet changed = state.changedEffects(BLACK) | state.changedEffects(WHITE);
  // A square whose occupant changed alters p even when no effect on it changed, so both ends of
  // the move are added to the set.
  if (!move.isDrop()) changed.set(move.from());
  changed.set(move.to());
  if (changed.intersects(Area5x5Table::area(state.kingSquareOf(BLACK))))
    eval.king25_effect_each[playerToIndex(BLACK)] = evalFor<BLACK>(state);
  if (changed.intersects(Area5x5Table::area(state.kingSquareOf(WHITE))))
    eval.king25_effect_each[playerToIndex(WHITE)] = evalFor<WHITE>(state);
}

template void King25EffectEach::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void King25EffectEach::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

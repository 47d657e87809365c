/*
 * Loads and evaluates the attacked-rows and safe-rows king-area terms from the five 5-bit file
 * patterns per king that the summary stores. kingPlace gives a king's folded file, its rank index,
 * and whether the file table must read the patterns mirrored. Each kind of pattern pair then costs
 * one file-table lookup and one rank-table lookup. The safe rows also need a separate base lookup,
 * because their base is not folded in.
 */
#include "eval/ml/king25_rows.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt King25AttackedRows::table[SIZE];
alignas(16) MultiInt King25AttackedRows::tableX[X_SIZE];
alignas(16) MultiInt King25AttackedRows::tableY[Y_SIZE];
alignas(16) MultiInt King25SafeRows::table[SIZE];
alignas(16) MultiInt King25SafeRows::tableX[X_SIZE];
alignas(16) MultiInt King25SafeRows::tableY[Y_SIZE];

namespace {

// Where P's king stands, in its owner's view: the folded file c (0..4), the rank index m (0..8)
// and whether the file table reads the patterns from the other side.
struct KingPlace {
  int c, m;
  bool reversed;
};

template <Player P>
KingPlace kingPlace(const NumEffectState& state) {
  const Position king = state.kingSquareOf(P);
  const int kx = P == BLACK ? king.x() : 10 - king.x();
  const int ky = P == BLACK ? king.y() : 10 - king.y();
  // For example, a king on file 7 in its owner's view gives c = 2 with reversed set; a king on
  // file 3 gives c = 2 with reversed clear.
  return {kx <= 5 ? kx - 1 : 9 - kx, ky - 1, kx > 5};
}

// Patterns are 5-bit values (0..31), so each kind owns 1024 slots, laid out as 32 x first +
// second.
int pairIndex(int kind, int first, int second) { return 1024 * kind + 32 * first + second; }

// The pattern indexes (first, second) of each kind of the attacked-rows family.
struct PatternPair {
  int first, second;
};
// Column indexes into the five patterns, where 2 is the king's own file. Each kind pairs a column
// at or beyond the king's file (2..4) with one at or before it (0..2), never a column with itself.
constexpr PatternPair ATTACKED_PAIRS[8] = {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}, {3, 2}, {4, 2}};

}  // namespace

void King25AttackedRows::setUp(const Weights& weights) { copyStageMajor(weights, table); }

void King25AttackedRows::setUpX(const Weights& weights) { copyStageMajor(weights, tableX); }

void King25AttackedRows::setUpY(const Weights& weights) {
  copyStageMajor(weights, tableY);
  // Adds the base into every rank entry, so setUp must run first, and kingValue never reads table
  // for this family.
  for (int u = 0; u < SIZE; ++u)
    for (int m = 0; m < 9; ++m) tableY[9 * u + m] += table[u];
}

template <Player P>
MultiInt King25AttackedRows::kingValue(const NumEffectState& state, const int (&p)[5]) {
  const KingPlace place = kingPlace<P>(state);
  MultiInt sum;
  for (int k = 0; k < 8; ++k) {
    const PatternPair pair = ATTACKED_PAIRS[k];
    const int u = pairIndex(k, p[pair.first], p[pair.second]);
    // Mirroring swaps column j for 4 - j in both members: kind 0, (2, 0), reads columns (2, 4).
    // The rank table always uses the unmirrored index u.
    const int x = place.reversed ? pairIndex(k, p[4 - pair.first], p[4 - pair.second]) : u;
    sum += tableX[5 * x + place.c];
    sum += tableY[9 * u + place.m];
  }
  return sum;
}

template MultiInt King25AttackedRows::kingValue<BLACK>(const NumEffectState&, const int (&)[5]);
template MultiInt King25AttackedRows::kingValue<WHITE>(const NumEffectState&, const int (&)[5]);

MultiInt King25AttackedRows::eval(const NumEffectState& state, const OpenMidEndingEval& eval, Player king) {
  const int(&patterns)[5] = eval.attacked_row_bits[playerToIndex(king)];
  return king == BLACK ? kingValue<BLACK>(state, patterns) : kingValue<WHITE>(state, patterns);
}

MultiInt King25AttackedRows::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  return King25AttackedRows::eval(state, eval, BLACK) - King25AttackedRows::eval(state, eval, WHITE);
}

void King25SafeRows::setUp(const Weights& weights) { copyStageMajor(weights, table); }

void King25SafeRows::setUpX(const Weights& weights) { copyStageMajor(weights, tableX); }

void King25SafeRows::setUpY(const Weights& weights) { copyStageMajor(weights, tableY); }

template <Player P>
MultiInt King25SafeRows::kingValue(const NumEffectState& state, const int (&p)[5]) {
  const KingPlace place = kingPlace<P>(state);
  MultiInt sum;
  for (int k = 0; k < 4; ++k) {
    const int u = pairIndex(k, p[k + 1], p[k]);
    // Safe rows pair neighbouring columns (k + 1, k); mirrored, the pair becomes (3 - k, 4 - k).
    const int x = place.reversed ? pairIndex(k, p[3 - k], p[4 - k]) : u;
    sum += table[u];
    sum += tableX[5 * x + place.c];
    sum += tableY[9 * u + place.m];
  }
  return sum;
}

template MultiInt King25SafeRows::kingValue<BLACK>(const NumEffectState&, const int (&)[5]);
template MultiInt King25SafeRows::kingValue<WHITE>(const NumEffectState&, const int (&)[5]);

MultiInt King25SafeRows::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  return kingValue<BLACK>(state, eval.safe_row_bits[0]) - kingValue<WHITE>(state, eval.safe_row_bits[1]);
}

}  // namespace zuk::eval::ml

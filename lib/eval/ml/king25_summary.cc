/*
 * Builds each king's area summary and evaluates the three count-only terms from it.
 * king25AttackSummary scans the on-board squares around the defending king once, collecting the
 * piece masks, effect sums and per-file bit patterns of attacked and safe squares. The attack,
 * defence and effect-count terms then only index tables with the stored counts and the kings'
 * ranks, so both kings' summaries must be current before they run.
 */
#include "eval/ml/king25_summary.h"

#include "eval/ml/king25_effect_tables.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"
#include "eval/ml/wrapping_arithmetic.h"

#include <algorithm>

namespace zuk::eval::ml {

using state::NumEffectState;

namespace {

constexpr int MAX_EFFECTS = 127;
constexpr int MAX_PIECES = 16;

// A file or rank as the king's owner sees the board.
template <Player P>
constexpr int view(int coordinate) {
  return P == BLACK ? coordinate : 10 - coordinate;
}

// Copies a stage-major block of 3 x n weights into the three lanes of n entries.
// The king's rank counted from its owner's side, minus 1.
int rankIndex(const NumEffectState& state, Player king) {
  const int y = state.kingSquareOf(king).y();
  // The result is 0..8 for either side: a WHITE king on rank 9 gives 0, as a BLACK king on rank 1
  // does.
  return king == BLACK ? y - 1 : 9 - y;
}

}  // namespace

alignas(16) MultiInt King25EffectCount::table[SIZE];
alignas(16) MultiInt King25EffectCount::tableY[Y_SIZE];

template <Player A>
void king25AttackSummary(const NumEffectState& state, OpenMidEndingEval& eval) {
  constexpr Player D = alt(A);
  const int k = playerToIndex(D);
  const Position king = state.kingSquareOf(D);
  const int kx = view<D>(king.x());
  const int ky = view<D>(king.y());
  // Columns for files off the board are never written, so they stay all attacked and never safe.
  std::fill(std::begin(eval.attacked_row_bits[k]), std::end(eval.attacked_row_bits[k]), 31);
  std::fill(std::begin(eval.safe_row_bits[k]), std::end(eval.safe_row_bits[k]), 0);
  std::uint64_t pieces = 0;
  int attackSum = 0;
  int defenseSum = 0;
  int offBoardRanks = 0;
  // Bit i stands for the rank offset i - 2 in the owner's view, and ranks off the board are marked
  // attacked in every column. For example, a BLACK king on rank 1 sets bits 0 and 1, giving 3.
  for (int i = 0; i < 5; ++i)
    if (ky - 2 + i < 1 || ky - 2 + i > 9) offBoardRanks |= 1 << i;
  for (int x = std::max(king.x() - 2, 1); x <= std::min(king.x() + 2, 9); ++x) {
    int attacked = offBoardRanks;
    int safe = 0;
    for (int y = std::max(king.y() - 2, 1); y <= std::min(king.y() + 2, 9); ++y) {
      const Position square(x, y);
      const state::EffectSet effects = state.effectSet(square);
      pieces |= effects.toU64();
      attackSum += effects.countEffect(A);
      defenseSum += effects.countEffect(D);
      const int bit = 1 << (view<D>(y) - ky + 2);
      // A square is safe only when A has no effect on it and it is empty or holds A's piece; a
      // square holding D's own piece is neither attacked nor safe.
      if (effects.hasEffect(A)) {
        attacked |= bit;
      } else {
        const Piece occupant = state.boardWord(square);
        if (occupant.isEmptyCell() || occupant.owner() == A) safe |= bit;
      }
    }
    const int j = 2 + (view<D>(x) - kx);
    eval.attacked_row_bits[k][j] = attacked;
    eval.safe_row_bits[k][j] = safe;
  }
  const PieceMask area(pieces);
  const PieceMask attackers = area & state.onBoardMask(A);
  // supported keeps only those of A's pieces in the area that are also in A's effectedMask.
  const PieceMask supported = attackers & state.effectedMask(A);
  eval.king25_pieces[k] = area;
  eval.king25_supported[k] = supported;
  // Counts are stored as {effects, pieces}; king25_attack is indexed by the attacker, while
  // king25_defense is indexed by the king's owner.
  eval.king25_attack[playerToIndex(A)] = {std::min(attackSum, MAX_EFFECTS), std::min(attackers.countBit(), MAX_PIECES)};
  eval.king25_supported_count[playerToIndex(A)] = std::min(supported.countBit(), MAX_PIECES);
  eval.king25_defense[k] = {std::min(defenseSum, MAX_EFFECTS),
                            std::min((area & state.onBoardMask(D)).countBit(), MAX_PIECES)};
}

template void king25AttackSummary<BLACK>(const NumEffectState&, OpenMidEndingEval&);
template void king25AttackSummary<WHITE>(const NumEffectState&, OpenMidEndingEval&);

int King25EffectAttack::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  const King25Count& onWhite = eval.king25_attack[playerToIndex(BLACK)];
  const King25Count& onBlack = eval.king25_attack[playerToIndex(WHITE)];
  const int jW = 128 * onWhite.pieces + onWhite.effects;
  const int jB = 128 * onBlack.pieces + onBlack.effects;
  const int yW = rankIndex(state, WHITE);
  const int yB = rankIndex(state, BLACK);
  // The largest index is 2176 x 8 + 2175 = 19583, the last entry of attackY. The integer sums go
  // through the wrapping helpers.
  int value =
      wrappingAdd(King25EffectTables::attack[jW], King25EffectTables::attackY[King25EffectTables::SIZE * yW + jW]);
  value = wrappingSub(value, King25EffectTables::attack[jB]);
  return wrappingSub(value, King25EffectTables::attackY[King25EffectTables::SIZE * yB + jB]);
}

MultiInt King25EffectDefense::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  const King25Count& black = eval.king25_defense[playerToIndex(BLACK)];
  const King25Count& white = eval.king25_defense[playerToIndex(WHITE)];
  // Each side's defence is read around its own king, with that king's own rank.
  const int dB = 128 * black.pieces + black.effects;
  const int dW = 128 * white.pieces + white.effects;
  MultiInt value = King25EffectTables::defense[dB];
  value += King25EffectTables::defenseY[King25EffectTables::SIZE * rankIndex(state, BLACK) + dB];
  value -= King25EffectTables::defense[dW];
  value -= King25EffectTables::defenseY[King25EffectTables::SIZE * rankIndex(state, WHITE) + dW];
  return value;
}

void King25EffectCount::setUp(const Weights& weights) { copyStageMajor(weights, table, SIZE); }
void King25EffectCount::setUpY(const Weights& weights) { copyStageMajor(weights, tableY, Y_SIZE); }

MultiInt King25EffectCount::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  // Both counts run 0..16, so 17 x supported + pieces spans 0..288 within SIZE; for example, 5
  // attackers with 2 supported give 39. The rank table puts the rank innermost (9 x index + rank),
  // unlike the attack and defence tables.
  const int iW =
      17 * eval.king25_supported_count[playerToIndex(BLACK)] + eval.king25_attack[playerToIndex(BLACK)].pieces;
  const int iB =
      17 * eval.king25_supported_count[playerToIndex(WHITE)] + eval.king25_attack[playerToIndex(WHITE)].pieces;
  MultiInt value = table[iW];
  value += tableY[9 * iW + rankIndex(state, WHITE)];
  value -= table[iB];
  value -= tableY[9 * iB + rankIndex(state, BLACK)];
  return value;
}

}  // namespace zuk::eval::ml

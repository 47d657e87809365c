/*
 * Scores how many pieces of each type a side has, counted once in hand and on the board together
 * and once on the board alone, Black's part minus White's. The tables are indexed by the count's
 * slot and by both kings' folded files and ranks. Setup folds the count weights into the own-king
 * file entries and derives difference tables, so an update adds one difference per changed count.
 * evalWithUpdate keeps the per-side counts, the presence bits and the stored value in step, and
 * recomputes the value after a king move. OwnedPtypeSet scores the sets of types each side owns.
 */
#include "eval/ml/ptype_count_value.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"

#include <vector>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt PtypeCountValue::base_[SLOTS];
alignas(16) MultiInt PtypeCountValue::ownKing_[KING_DIMENSION];
alignas(16) MultiInt PtypeCountValue::opponentKing_[KING_DIMENSION];
alignas(16) MultiInt PtypeCountValue::ownKingDiff_[KING_DIMENSION];
alignas(16) MultiInt PtypeCountValue::opponentKingDiff_[KING_DIMENSION];
alignas(16) MultiInt OwnedPtypeSet::table_[DIMENSION];

namespace {

// File entries come first, 5 per slot, and the rank entries, 9 per slot, start at this offset.
constexpr int RANK_PART = 800;

MultiInt stageMajor(const Weights& weights, int n, int i) {
  return MultiInt(weights[i], weights[n + i], weights[2 * n + i]);
}

// Along the slots of each kind's counts (four groups: whole and board, unpromoted and
// promoted), each entry minus the one before it.
void buildDifferences(const MultiInt* table, MultiInt* diff) {
  // The lookup reads only the slot of the current count, so the difference at count n is value(n)
  // minus value(n - 1). The first count is kept whole, so a count rising from 0 adds its full
  // value.
  for (int kind = KING; kind <= ROOK; ++kind) {
    const PieceNumberRange range = pieceNumberRange(static_cast<Ptype>(kind));
    for (int group : {0, 40, 80, 120}) {
      const int first = range.first + group;
      for (int j = 0; j < range.limit - range.first; ++j) {
        const int slot = first + j;
        for (int kx = 0; kx < 5; ++kx) {
          const int i = slot * 5 + kx;
          // i - 5 is the same king file in the previous count's slot.
          diff[i] = j == 0 ? table[i] : table[i] - table[i - 5];
        }
        for (int kr = 0; kr < 9; ++kr) {
          const int i = RANK_PART + slot * 9 + kr;
          diff[i] = j == 0 ? table[i] : table[i] - table[i - 9];
        }
      }
    }
  }
}

// The value of a slot read in a pair of own-king and opponent-king tables.
MultiInt lookUp(const MultiInt* own, const MultiInt* opponent, const NumEffectState& state, Player player, int slot) {
  const Position ownKing = state.kingSquareOf(player);
  const Position opponentKing = state.kingSquareOf(alt(player));
  MultiInt sum = own[slot * 5 + PtypeCountValue::kingFileIndex(ownKing)];
  sum += own[RANK_PART + slot * 9 + PtypeCountValue::kingRankIndex(player, ownKing)];
  sum += opponent[slot * 5 + PtypeCountValue::kingFileIndex(opponentKing)];
  sum += opponent[RANK_PART + slot * 9 + PtypeCountValue::kingRankIndex(alt(player), opponentKing)];
  return sum;
}

// Bit PtypeO + 16 of ptypeo_mask follows the count of that owner and type.
void refreshPresence(OpenMidEndingEval& eval, Player owner, Ptype type) {
  const std::uint32_t bit = std::uint32_t{1} << (newPtypeO(owner, type) + 16);
  if (eval.ptype_count[playerToIndex(owner)][type] > 0)
    eval.ptypeo_mask |= bit;
  else
    eval.ptypeo_mask &= ~bit;
}

}  // namespace

void PtypeCountValue::setUp(const Weights& weights) {
  for (int i = 0; i < SLOTS; ++i) base_[i] = stageMajor(weights, SLOTS, i);
}

void PtypeCountValue::setUpOwnKing(const Weights& weights) {
  for (int i = 0; i < KING_DIMENSION; ++i) ownKing_[i] = stageMajor(weights, KING_DIMENSION, i);
  // The count weights are folded into the own-king file entries, so each lookup includes them
  // once. setUp must therefore run first, and the differences are built only after the folding.
  for (int slot = 0; slot < SLOTS; ++slot)
    for (int kx = 0; kx < 5; ++kx) ownKing_[slot * 5 + kx] += base_[slot];
  buildDifferences(ownKing_, ownKingDiff_);
}

void PtypeCountValue::setUpOpponentKing(const Weights& weights) {
  for (int i = 0; i < KING_DIMENSION; ++i) opponentKing_[i] = stageMajor(weights, KING_DIMENSION, i);
  buildDifferences(opponentKing_, opponentKingDiff_);
}

int PtypeCountValue::slot(Ptype ptype, int count) {
  // Counts start at 1; e.g. the second piece of a promoted kind whose first piece number is f
  // takes slot f + 1 + 40.
  return pieceNumberRange(unpromote(ptype)).first + count - 1 + (isPromoted(ptype) ? 40 : 0);
}

// Mirrors files about the centre: files 3 and 7 both give 2, and file 5 gives 4.
int PtypeCountValue::kingFileIndex(Position king) { return king.x() <= 5 ? king.x() - 1 : 9 - king.x(); }

int PtypeCountValue::kingRankIndex(Player owner, Position king) { return owner == BLACK ? king.y() - 1 : 9 - king.y(); }

MultiInt PtypeCountValue::value(const NumEffectState& state, Player player, int slot) {
  return lookUp(ownKing_, opponentKing_, state, player, slot);
}

MultiInt PtypeCountValue::difference(const NumEffectState& state, Player player, int slot) {
  return lookUp(ownKingDiff_, opponentKingDiff_, state, player, slot);
}

MultiInt PtypeCountValue::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  MultiInt result;
  for (Player player : {BLACK, WHITE}) {
    const int p = playerToIndex(player);
    MultiInt sum;
    for (int t = PPAWN; t <= ROOK; ++t) {
      if (t == KING) continue;
      const Ptype ptype = static_cast<Ptype>(t);
      if (const int n = eval.ptype_count[p][t]; n > 0) sum += value(state, player, slot(ptype, n));
      if (const int n = eval.ptype_board_count[p][t]; n > 0) sum += value(state, player, boardSlot(slot(ptype, n)));
    }
    if (player == BLACK)
      result += sum;
    else
      result -= sum;
  }
  return result;
}

template <Player P>
void PtypeCountValue::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  constexpr Player Q = alt(P);
  int* count = eval.ptype_count[playerToIndex(P)];
  int* boardCount = eval.ptype_board_count[playerToIndex(P)];
  // Changes of P's own terms; Q's enter with the other sign, so they are subtracted here.
  MultiInt change;
  const Ptype after = move.ptype();
  if (move.isDrop()) {
    // A drop keeps the piece in P's whole count and adds it to P's board count.
    change += difference(state, P, boardSlot(slot(after, ++boardCount[after])));
  } else {
    if (move.isCapture()) {
      const Ptype captured = move.capturePtype();
      const Ptype basic = unpromote(captured);
      // n and m are the counts after the loss, so the difference at n + 1 is what Q's term loses.
      // Q's terms carry the opposite sign, so that loss enters change positively.
      const int n = --eval.ptype_count[playerToIndex(Q)][captured];
      const int m = --eval.ptype_board_count[playerToIndex(Q)][captured];
      refreshPresence(eval, Q, captured);
      ++count[basic];
      refreshPresence(eval, P, basic);
      change += difference(state, P, slot(basic, count[basic]));
      change += difference(state, Q, slot(captured, n + 1));
      change += difference(state, Q, boardSlot(slot(captured, m + 1)));
    }
    if (move.isPromotion()) {
      const Ptype before = move.oldPtype();
      const int n = --count[before];
      const int m = --boardCount[before];
      refreshPresence(eval, P, before);
      ++count[after];
      ++boardCount[after];
      refreshPresence(eval, P, after);
      change += difference(state, P, slot(after, count[after]));
      change += difference(state, P, boardSlot(slot(after, boardCount[after])));
      // The piece's old type loses one piece in both counts, and the values of those counts leave
      // P's term.
      change -= difference(state, P, slot(before, n + 1));
      change -= difference(state, P, boardSlot(slot(before, m + 1)));
    }
    // Every lookup depends on both kings' squares, so after a king move the differences no longer
    // apply; the value is recomputed from the counts already updated above.
    if (after == KING) {
      eval.ptype_count_value = PtypeCountValue::eval(state, eval);
      return;
    }
  }
  if (P == BLACK)
    eval.ptype_count_value += change;
  else
    eval.ptype_count_value -= change;
}

template void PtypeCountValue::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PtypeCountValue::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

void OwnedPtypeSet::setUp(const Weights& weights) {
  for (int i = 0; i < DIMENSION; ++i) {
    int j = 0;
    for (int bit = 0; bit < 7; ++bit)
      if (i & (1 << bit)) j |= 1 << (6 - bit);
    for (int bit = 7; bit < 13; ++bit)
      if (i & (1 << bit)) j |= 1 << (19 - bit);
    table_[j] = stageMajor(weights, DIMENSION, i);
  }
}

int OwnedPtypeSet::typeSet(std::uint32_t ptypeoMask, Player player) {
  const int shift = player == BLACK ? 16 : 0;
  const std::uint32_t own = ptypeoMask >> shift;
  // Six bits from PPAWN upward become bits 0..5 of the set, and seven bits from GOLD upward become
  // bits 6..12.
  return static_cast<int>(((own >> PPAWN) & 0x3f) | (((own >> GOLD) & 0x7f) << 6));
}

MultiInt OwnedPtypeSet::eval(std::uint32_t ptypeoMask) {
  return table_[typeSet(ptypeoMask, BLACK)] - table_[typeSet(ptypeoMask, WHITE)];
}

MultiInt OwnedPtypeSet::eval(const NumEffectState&, const OpenMidEndingEval& object) {
  return eval(object.ptypeo_mask);
}

}  // namespace zuk::eval::ml

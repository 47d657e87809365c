/*
 * Sets up the two hand-combination tables as sums over sub-combinations, reads them by each side's
 * hand index together with the check flags, and decides those flags for a king. eval subtracts
 * WHITE's entry from BLACK's and adds the check table's entry for the side whose opponent's king
 * is open to a check. The update recomputes only when a hand or a flag changed.
 */
#include "eval/ml/piece_stand_combination.h"

#include "core/piece_mask.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "state/king8_info.h"

#include <vector>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt PieceStandCombination::table_[DIMENSION];
alignas(16) MultiInt PieceStandCombination::checkTable_[DIMENSION];

namespace {

// The digits of a combination, most significant first: bishops, rooks (0..2), golds, silvers,
// knights, lances (0..4).
constexpr int RADIX[6] = {3, 3, 5, 5, 5, 5};

// T[c] := the sum of W[c'] over the non-empty sub-combinations c' of c; T[0] := W[0]. A sum over
// all sub-combinations is a running sum along each digit in turn.
void sumOverSubCombinations(const Weights& weights, MultiInt* table) {
  constexpr int N = PieceStandCombination::DIMENSION;
  std::vector<MultiInt> sums(N);
  // Three stage blocks of N weights each, giving one MultiInt per combination.
  for (int i = 0; i < N; ++i) sums[i] = MultiInt(weights[i], weights[N + i], weights[2 * N + i]);
  // W[0], the empty hand, enters every running sum, so it is subtracted from all entries and
  // restored only at index 0.
  const MultiInt empty = sums[0];
  int stride = N;
  for (int digit = 0; digit < 6; ++digit) {
    // Strides 1875, 625, 125, 25, 5 and 1, for bishops down to lances.
    stride /= RADIX[digit];
    for (int c = 0; c < N; ++c)
      if ((c / stride) % RADIX[digit] != 0) sums[c] += sums[c - stride];
  }
  for (int c = 0; c < N; ++c) table[c] = sums[c] - empty;
  table[0] = empty;
}

// The offsets of the eight neighbours, UL U UR L R DL D DR as BLACK sees them.
constexpr int NEIGHBOUR_OFFSETS[8] = {15, -1, -17, 16, -16, 17, 1, -15};

}  // namespace

void PieceStandCombination::setUp(const Weights& weights) { sumOverSubCombinations(weights, table_); }

void PieceStandCombination::setUpCheckPossible(const Weights& weights) { sumOverSubCombinations(weights, checkTable_); }

int PieceStandCombination::index(int rooks, int bishops, int golds, int silvers, int knights, int lances) {
  // Counts must stay within each digit's radix (at most 2 bishops or rooks and 4 of each other
  // kind); the largest index is then 5624.
  return 1875 * bishops + 625 * rooks + 125 * golds + 25 * silvers + 5 * knights + lances;
}

int PieceStandCombination::index(const NumEffectState& state, Player player) {
  // Passes rooks before bishops, matching the parameter order rather than the digit order.
  return index(state.handCount(player, ROOK), state.handCount(player, BISHOP), state.handCount(player, GOLD),
               state.handCount(player, SILVER), state.handCount(player, KNIGHT), state.handCount(player, LANCE));
}

MultiInt PieceStandCombination::eval(const NumEffectState& state, const bool (&check)[PLAYER_SIZE]) {
  const int black = index(state, BLACK);
  const int white = index(state, WHITE);
  MultiInt result = table_[black] - table_[white];
  // When WHITE's king is open, BLACK, the side that could check it, gets the check table's entry
  // for its hand; the next step mirrors this for WHITE.
  if (check[playerToIndex(WHITE)]) result += checkTable_[black];
  if (check[playerToIndex(BLACK)]) result -= checkTable_[white];
  return result;
}

MultiInt PieceStandCombination::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  return PieceStandCombination::eval(state, eval.check_possible);
}

template <Player P>
void PieceStandCombination::evalWithUpdate(const NumEffectState& state, Move move,
                                           const bool newCheckPossible[PLAYER_SIZE], OpenMidEndingEval& eval) {
  const bool flagsChanged =
      newCheckPossible[0] != eval.check_possible[0] || newCheckPossible[1] != eval.check_possible[1];
  // Without a drop or a capture neither hand changed, so the stored value stays valid as long as
  // the flags are unchanged.
  if (!move.isDrop() && !move.isCapture() && !flagsChanged) return;
  // The parameter has decayed to a pointer, so it is copied into an array that can bind the
  // reference-to-array overload.
  const bool flags[PLAYER_SIZE] = {newCheckPossible[0], newCheckPossible[1]};
  eval.piece_stand_combination = PieceStandCombination::eval(state, flags);
}

template void PieceStandCombination::evalWithUpdate<BLACK>(const NumEffectState&, Move, const bool[PLAYER_SIZE],
                                                           OpenMidEndingEval&);
template void PieceStandCombination::evalWithUpdate<WHITE>(const NumEffectState&, Move, const bool[PLAYER_SIZE],
                                                           OpenMidEndingEval&);

bool checkPossible(const NumEffectState& state, Player king) {
  const Player attacker = alt(king);
  const state::King8Info info(state.king8Info(king));
  // An unguarded empty target around the king is enough on its own, without counting effects.
  if (info.unguardedEmptyTargets() != 0) return true;
  const Position square = state.kingSquareOf(king);
  // NEIGHBOUR_OFFSETS are BLACK's view, so WHITE's king negates them.
  const int sign = king == BLACK ? 1 : -1;
  for (int d = 0; d < 8; ++d) {
    if ((info.unguardedTargets() & (1u << d)) == 0) continue;
    const Position target = square + Offset::makeDirect(sign * NEIGHBOUR_OFFSETS[d]);
    // For an unguarded neighbour, two of the attacker's effects or an additional effect are
    // enough.
    if (state.countEffect(attacker, target) >= 2 || state.hasAdditionalEffect(target, attacker)) return true;
  }
  // The two squares from which a knight of the attacker would give check.
  const int rankStep = king == BLACK ? -2 : 2;
  for (int fileStep : {-1, 1}) {
    const Position target(square.x() + fileStep, square.y() + rankStep);
    // Skips squares off the board and squares covered by the king's side.
    if (!target.isOnBoard() || state.hasEffectAt(king, target)) continue;
    const Piece occupant = state.boardWord(target);
    // The attacker can neither move nor drop onto its own piece.
    if (occupant.isPiece() && occupant.owner() == attacker) continue;
    // An empty square can take a knight dropped from hand.
    if (occupant.isEmptyCell() && state.handCount(attacker, KNIGHT) > 0) return true;
    // Otherwise an unpromoted knight of the attacker that already reaches the square is enough,
    // whether the square is empty or holds a piece of the king's side.
    const PieceMask knights =
        state.effectSet(target) & state.onBoardMask(attacker) & KNIGHT_NUMBERS & ~state.promotedMask();
    if (knights.any()) return true;
  }
  return false;
}

}  // namespace zuk::eval::ml

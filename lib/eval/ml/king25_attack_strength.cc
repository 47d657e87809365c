/*
 * Rates how hard each side A presses on its opponent's king area, reading the piece set that
 * eval.king25_pieces keeps for each defending king. For each term, index<A> packs capped counts of
 * attacking pieces, on the board and in hand, into one table index. evalFor adds that entry to the
 * tableY entry for the index and the defending king's rank, and negates the result for WHITE. eval
 * sums both sides' results, and the tables are filled stage-major by setUp and setUpY.
 */
#include "eval/ml/king25_attack_strength.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <algorithm>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt King25Attack::table[SIZE];
alignas(16) MultiInt King25Attack::tableY[Y_SIZE];
alignas(16) MultiInt King25AttackDefense::table[SIZE];
alignas(16) MultiInt King25AttackDefense::tableY[Y_SIZE];

namespace {

// Silvers, golds, both kings, bishops and rooks, promoted or not.
constexpr PieceMask HEAVY(SILVER_NUMBER_RANGE.bits() | GOLD_NUMBER_RANGE.bits() | KING_NUMBER_RANGE.bits() |
                          BISHOP_NUMBER_RANGE.bits() | ROOK_NUMBER_RANGE.bits());
constexpr PieceMask KNIGHTS(KNIGHT_NUMBER_RANGE.bits());

// The heavy pieces of a set together with every promoted piece of it.
PieceMask heavyOrPromoted(const NumEffectState& state, PieceMask pieces) {
  // Promoted pieces of any kind count alongside the heavy ones.
  return (pieces & HEAVY) | (pieces & state.promotedMask());
}

int heavyInHand(const NumEffectState& state, Player p) {
  return state.handCount(p, GOLD) + state.handCount(p, SILVER) + state.handCount(p, BISHOP) + state.handCount(p, ROOK);
}

// The defending king's rank counted from A's side, 0 on A's farthest rank.
template <Player A>
int rankFromAttacker(const NumEffectState& state) {
  const int y = state.kingSquareOf(alt(A)).y();
  // 0 on y = 1 when A is BLACK, and on y = 9 when A is WHITE.
  return A == BLACK ? y - 1 : 9 - y;
}

// A's pieces bearing on the area of A's opponent's king.
template <Player A>
PieceMask attackers(const NumEffectState& state, const OpenMidEndingEval& eval) {
  // king25_pieces is indexed by the defending player, so alt(A) picks the area that A attacks.
  return eval.king25_pieces[playerToIndex(alt(A))] & state.onBoardMask(A);
}

template <Player A>
MultiInt signedFor(const MultiInt& value) {
  return A == BLACK ? value : MultiInt() - value;
}

}  // namespace

void King25Attack::setUp(const Weights& weights) { copyStageMajor(weights, table); }

void King25Attack::setUpY(const Weights& weights) { copyStageMajor(weights, tableY); }

template <Player A>
int King25Attack::index(const NumEffectState& state, const OpenMidEndingEval& eval) {
  constexpr Player D = alt(A);
  const PieceMask att = attackers<A>(state, eval);
  const PieceMask counted = heavyOrPromoted(state, att);
  // g counts the heavy or promoted attackers, capped at 9.
  const int g = std::min(counted.countBit(), 9);
  // ka is 1 when an unpromoted knight is among the attackers.
  const int ka = ((att - state.promotedMask()) & KNIGHTS).any() ? 1 : 0;
  const int h = std::min(heavyInHand(state, A), 9);
  const int kh = state.handCount(A, KNIGHT) != 0 ? 1 : 0;
  PieceMask backing;
  (state.onBoardMask(D) & state.effectedMask(A) & HEAVY).forEach([&](int number) {
    backing |= state.effectSet(state.pieceWord(number).square());
  });
  // s counts A's on-board pieces among those collected, minus the ones g already counted, capped
  // at 5.
  const int s = std::min(((backing & state.onBoardMask(A)) - counted).countBit(), 5);
  // Mixed radix: g is 0..9, ka is weighted by 10, h (0..9) by 20, kh by 200 and s (0..5) by 400,
  // so the index runs 0..2399. Example: g 3, ka 1, h 2, kh 0 and s 1 give 3 + 10 + 40 + 400 = 453.
  return g + 10 * ka + 20 * h + 200 * kh + 400 * s;
}

template <Player A>
MultiInt King25Attack::evalFor(const NumEffectState& state, const OpenMidEndingEval& eval) {
  const int i = index<A>(state, eval);
  // tableY holds 9 rank entries per index.
  return signedFor<A>(table[i] + tableY[9 * i + rankFromAttacker<A>(state)]);
}

template int King25Attack::index<BLACK>(const NumEffectState&, const OpenMidEndingEval&);
template int King25Attack::index<WHITE>(const NumEffectState&, const OpenMidEndingEval&);
template MultiInt King25Attack::evalFor<BLACK>(const NumEffectState&, const OpenMidEndingEval&);
template MultiInt King25Attack::evalFor<WHITE>(const NumEffectState&, const OpenMidEndingEval&);

MultiInt King25Attack::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  // evalFor already negates WHITE's value, so the two results are added.
  return evalFor<BLACK>(state, eval) + evalFor<WHITE>(state, eval);
}

void King25AttackDefense::setUp(const Weights& weights) { copyStageMajor(weights, table); }

void King25AttackDefense::setUpY(const Weights& weights) { copyStageMajor(weights, tableY); }

template <Player A>
int King25AttackDefense::index(const NumEffectState& state, const OpenMidEndingEval& eval) {
  constexpr Player D = alt(A);
  const PieceMask area = eval.king25_pieces[playerToIndex(D)];
  // a and d each count the heavy or promoted pieces in the area plus the heavy pieces in hand,
  // capped at 9.
  const int a = std::min(heavyOrPromoted(state, area & state.onBoardMask(A)).countBit() + heavyInHand(state, A), 9);
  const int d = std::min(heavyOrPromoted(state, area & state.onBoardMask(D)).countBit() + heavyInHand(state, D), 9);
  // The index runs 0..99 with d as the tens digit: a 4 and d 2 give 24.
  return 10 * d + a;
}

template <Player A>
MultiInt King25AttackDefense::evalFor(const NumEffectState& state, const OpenMidEndingEval& eval) {
  const int i = index<A>(state, eval);
  return signedFor<A>(table[i] + tableY[9 * i + rankFromAttacker<A>(state)]);
}

template int King25AttackDefense::index<BLACK>(const NumEffectState&, const OpenMidEndingEval&);
template int King25AttackDefense::index<WHITE>(const NumEffectState&, const OpenMidEndingEval&);
template MultiInt King25AttackDefense::evalFor<BLACK>(const NumEffectState&, const OpenMidEndingEval&);
template MultiInt King25AttackDefense::evalFor<WHITE>(const NumEffectState&, const OpenMidEndingEval&);

MultiInt King25AttackDefense::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  return evalFor<BLACK>(state, eval) + evalFor<WHITE>(state, eval);
}

}  // namespace zuk::eval::ml

/*
 * Computes the learned gold and silver terms from the position and from counts the caller's
 * OpenMidEndingEval already holds, crediting each table entry to the piece's owner through addFor.
 * SilverRetreatBlocked::eval walks every silver number and also reads SilverHead's table.
 * GoldRetreatBlocked::eval walks every gold number and also reads the tables of GoldSideBlocked
 * and GoldKnightSquareOpen, none of which declares an eval. The static tables start as zeros and
 * hold weights only after their setUp copies them in, either one stage's lane or a stage-major
 * block.
 */
#include "eval/ml/golds_silvers.h"

#include "core/piece_mask.h"
#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt SilverRetreatBlocked::table[SIZE];
alignas(16) MultiInt SilverHead::table[SIZE];
alignas(16) MultiInt GoldRetreatBlocked::table[SIZE];
alignas(16) MultiInt GoldSideBlocked::table[SIZE];
alignas(16) MultiInt GoldKnightSquareOpen::table[SIZE];
alignas(16) MultiInt AllGolds::table[1];
alignas(16) MultiInt GoldSilverNearKing::table[SIZE];
alignas(16) MultiInt GoldSilverNearKing::combination[COMBINATION_SIZE];

namespace {

// Rank as the owner sees it: 0 on the rank farthest ahead and 8 on the owner's home rank. A BLACK
// piece on y = 3 gives 2, a WHITE one gives 6.
int rankIndex(Player owner, int y) { return owner == BLACK ? y - 1 : 9 - y; }
// Mirrors files 6..9 onto 4..1 so the result lies in 1..5: file 7 gives 3, and file 5 stays 5.
int fold(int x) { return x <= 5 ? x : 10 - x; }
bool onBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }
// The rank `forward` ranks ahead of rank y as `owner` moves (behind for negative values).
int aheadRank(Player owner, int y, int forward) { return owner == BLACK ? y - forward : y + forward; }
// True on the owner's home rank (rankIndex 8), which has no rank behind it.
bool onLastRank(Player owner, int y) { return y == (owner == BLACK ? 9 : 1); }

// A square the piece of P cannot go to: off the board, own-occupied or attacked by Q.
bool closedFor(const NumEffectState& state, Player p, int x, int y) {
  // An off-board square counts as closed, so a piece on an edge file always has that side closed.
  if (!onBoard(x, y)) return true;
  const Position square(x, y);
  return state.boardWord(square).isPlayerPiece(p) || state.countEffect(alt(p), square) != 0;
}

// (dy + 8) * 9 + |dx| of a piece of P from P's king.
int kingOffset(const NumEffectState& state, Player p, Position piece) {
  // dy is positive when the piece stands behind the king as p moves. With dy in -8..8 and |dx| in
  // 0..8 the result is 0..152, the 17 * 9 entries of SilverHead and GoldKnightSquareOpen. Example:
  // a BLACK king on 5,8 and a silver on 4,7 give dy = -1 and 7 * 9 + 1 = 64.
  const Position king = state.kingSquareOf(p);
  const int dy = p == BLACK ? piece.y() - king.y() : king.y() - piece.y();
  return (dy + 8) * 9 + std::abs(piece.x() - king.x());
}

bool pawnOfAttacks(const NumEffectState& state, Player q, Position square) {
  // Reads the pieces with an effect on the square as a piece mask and keeps only q's on-board
  // pawns.
  return (PieceMask(state.effectSet(square)) & PAWN_NUMBERS & state.onBoardMask(q)).any();
}

}  // namespace

void SilverRetreatBlocked::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }
void SilverHead::setUp(const Weights& weights) { copyStageMajor(weights, table); }

MultiInt SilverRetreatBlocked::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  MultiInt sum;
  for (int number = SILVER_NUMBER_RANGE.first; number < SILVER_NUMBER_RANGE.limit; ++number) {
    const Piece silver = state.pieceWord(number);
    // Promoted silvers and silvers not on the board are skipped.
    if (!silver.isOnBoard() || silver.isPromoted()) continue;
    const Player p = silver.owner();
    const Player q = alt(p);
    const Position square = silver.square();
    const int x = square.x(), y = square.y();
    const int back = aheadRank(p, y, -1);
    // A silver retreats only diagonally, so both squares one rank behind, at files x-1 and x+1,
    // must be closed. On the home rank both would count as closed because they are off the board;
    // the onLastRank test keeps that case from scoring.
    if (!onLastRank(p, y) && closedFor(state, p, x - 1, back) && closedFor(state, p, x + 1, back))
      addFor(p, sum, table[rankIndex(p, y)]);
    const int front = aheadRank(p, y, 1);
    if (onBoard(x, front)) {
      const Position head(x, front);
      // The head square counts when it is empty and either an opponent's pawn has an effect on it
      // or the opponent's pawn_y entry for this file is 0.
      if (state.boardWord(head).isEmptyCell() &&
          (pawnOfAttacks(state, q, head) || eval.pawn_y[playerToIndex(q)][x - 1] == 0))
        addFor(p, sum, SilverHead::table[kingOffset(state, p, square)]);
    }
  }
  return sum;
}

void GoldRetreatBlocked::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }
void GoldSideBlocked::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void GoldKnightSquareOpen::setUp(const Weights& weights) { copyStageMajor(weights, table); }

MultiInt GoldRetreatBlocked::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt sum;
  for (int number = GOLD_NUMBER_RANGE.first; number < GOLD_NUMBER_RANGE.limit; ++number) {
    const Piece gold = state.pieceWord(number);
    if (!gold.isOnBoard()) continue;
    const Player p = gold.owner();
    const Position square = gold.square();
    const int x = square.x(), y = square.y();
    const int r = rankIndex(p, y);
    // A gold's straight retreat is the single square behind it; the home rank is skipped here as
    // it is for silvers.
    if (!onLastRank(p, y) && closedFor(state, p, x, aheadRank(p, y, -1))) addFor(p, sum, table[r]);
    // When both sides are closed, two entries are added: the folded file in 0..4 and 5 + rank in
    // 5..13, together the 14 of GoldSideBlocked. Example: a BLACK gold on 8,3 adds entries 1 and
    // 7.
    if (closedFor(state, p, x - 1, y) && closedFor(state, p, x + 1, y))
      addFor(p, sum, GoldSideBlocked::table[fold(x) - 1] + GoldSideBlocked::table[5 + r]);
    // The squares two ranks ahead and one file to either side. The term counts when either one is
    // empty and p has no effect on it.
    const int knightRank = aheadRank(p, y, 2);
    bool open = false;
    for (int dx : {-1, 1}) {
      if (!onBoard(x + dx, knightRank)) continue;
      const Position target(x + dx, knightRank);
      if (state.boardWord(target).isEmptyCell() && state.countEffect(p, target) == 0) open = true;
    }
    if (open) addFor(p, sum, GoldKnightSquareOpen::table[kingOffset(state, p, square)]);
  }
  return sum;
}

void AllGolds::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

MultiInt AllGolds::eval(const NumEffectState&, const OpenMidEndingEval& eval) {
  // BLACK holding all four golds gives +table[0], holding none gives its negation, and any other
  // count gives zero.
  if (eval.black_gold_count == 4) return table[0];
  if (eval.black_gold_count == 0) return MultiInt() - table[0];
  return MultiInt();
}

void GoldSilverNearKing::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void GoldSilverNearKing::setUpCombination(const Weights& weights) { copyStageMajor(weights, combination); }

template <Player P>
MultiInt GoldSilverNearKing::evalFor(const NumEffectState& state, const OpenMidEndingEval& eval) {
  const int* counts = eval.gold_silver_near_king_count[playerToIndex(P)];
  const Position king = state.kingSquareOf(P);
  const int r = rankIndex(P, king.y());
  const int f = fold(king.x());
  MultiInt sum;
  int within = 0;
  // within is the cumulative count up to distance d. Each distance with a nonzero total adds the
  // entry for (within, d) at the king's rank and folded file, and the index stays inside SIZE only
  // while within is at most 8. Example: counts {1, 0, 2} with a BLACK king on 5,9 (r 8, f 5) read
  // 179, 224 and 539.
  for (int d = 1; d <= 3; ++d) {
    within += counts[d - 1];
    if (within > 0) sum += table[(3 * within + d - 1) * 45 + r * 5 + f - 1];
  }
  // Packs the three counts, each capped at 5, as base-6 digits into 0..215: counts {1, 0, 2} give
  // 72 + 0 + 1 = 73.
  const int m = 36 * std::min(counts[2], 5) + 6 * std::min(counts[1], 5) + std::min(counts[0], 5);
  sum += combination[m * 45 + (r + 1) * 5 + f];
  return sum;
}

template MultiInt GoldSilverNearKing::evalFor<BLACK>(const NumEffectState&, const OpenMidEndingEval&);
template MultiInt GoldSilverNearKing::evalFor<WHITE>(const NumEffectState&, const OpenMidEndingEval&);

MultiInt GoldSilverNearKing::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  // evalFor does not negate its result, so WHITE's value is subtracted here.
  return evalFor<BLACK>(state, eval) - evalFor<WHITE>(state, eval);
}

}  // namespace zuk::eval::ml

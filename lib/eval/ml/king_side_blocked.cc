/*
 * Rates kings hemmed in sideways. kingView turns a king's King8Info liberties and square into its
 * owner's view, with the file folded about the centre, and every blocked-side table is read from
 * that view and negated for WHITE. Set-up copies weights stage-major or one lane at a time, and
 * the pattern table absorbs its by-file table once both are loaded. KingSideBlocked's update
 * recomputes a king's X, XY and both-sides entries together into king_side_blocked. It does so
 * only for a king whose 3 x 3 area the move touched.
 */
#include "eval/ml/king_side_blocked.h"

#include "core/direction.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"
#include "state/king8_info.h"
#include "state/king_area_tables.h"

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt KingBothSidesBlocked::tableX[5];
alignas(16) MultiInt KingBothSidesBlocked::tableXY[45];
alignas(16) MultiInt KingSideBlockedXY::table[90];
alignas(16) MultiInt KingSideBlockedX::table[10];
alignas(16) MultiInt KingSideBlockedPattern::tableX[80];
alignas(16) MultiInt KingSideBlockedPattern::table[720];
alignas(16) MultiInt KingInCorner::table[4];

namespace {

// A side counts as blocked when none of its three direction bits is set in the liberties.
constexpr unsigned bit(Direction d) { return 1u << d; }
constexpr unsigned LEFT_SIDE = bit(UL) | bit(L) | bit(DL);
constexpr unsigned RIGHT_SIDE = bit(UR) | bit(R) | bit(DR);

// A king's liberties and place, in its owner's view.
struct KingView {
  unsigned liberties;
  int fx;         // folded file 0..4
  int y;          // rank index 0..8, 8 the owner's back rank
  bool leftHalf;  // view file <= 5

  bool blockedLeft() const { return (liberties & LEFT_SIDE) == 0; }
  bool blockedRight() const { return (liberties & RIGHT_SIDE) == 0; }
  bool blocked(Direction d) const { return (liberties & bit(d)) == 0; }
  // The side index of a blocked side (left or right).
  int side(bool left) const { return left == leftHalf ? 0 : 1; }
};

KingView kingView(const NumEffectState& state, Player king) {
  const Position square = state.kingSquareOf(king);
  // WHITE's square is mirrored in both coordinates, so y - 1 is 8 on either owner's back rank.
  // Files fold so that 3 and 7 both give 2 and file 5 gives 4, and file 5 counts as the left half.
  const int x = king == BLACK ? square.x() : 10 - square.x();
  const int y = king == BLACK ? square.y() : 10 - square.y();
  return {state::King8Info(state.king8Info(king)).liberties(), x <= 5 ? x - 1 : 9 - x, y - 1, x <= 5};
}

MultiInt signedFor(Player king, const MultiInt& value) { return king == BLACK ? value : MultiInt() - value; }

// The pattern of the exits still open for a king blocked on one side.
int pattern(const KingView& k, bool left) {
  // Four bits, 0..15: b, whether the blocked side matches the king's half; then U blocked, the
  // forward diagonal on the other side blocked, and the other side's square blocked. Example:
  // blocked on the left in the left half, U and R blocked, UR open gives 1 + 2 + 0 + 8 = 11.
  const int b = left == k.leftHalf ? 1 : 0;
  const int nU = k.blocked(U) ? 1 : 0;
  const int nD = k.blocked(left ? UR : UL) ? 1 : 0;
  const int nS = k.blocked(left ? R : L) ? 1 : 0;
  return b + 2 * nU + 4 * nD + 8 * nS;
}

// Each blocked side adds its own entry, so a king blocked on both sides gets two; XY indices 9 x
// (5s + fx) + y run 0..89, X indices 5s + fx run 0..9.
MultiInt sideBlockedEntries(const KingView& k, bool withRank) {
  MultiInt sum;
  for (bool left : {true, false}) {
    if (!(left ? k.blockedLeft() : k.blockedRight())) continue;
    const int s = k.side(left);
    sum += withRank ? KingSideBlockedXY::table[9 * (5 * s + k.fx) + k.y] : KingSideBlockedX::table[5 * s + k.fx];
  }
  return sum;
}

MultiInt bothSidesEntries(const KingView& k) {
  // Needs all six side squares out of the liberties; the by-file and the by-rank-and-file entries
  // are then both added.
  if (!k.blockedLeft() || !k.blockedRight()) return {};
  return KingBothSidesBlocked::tableX[k.fx] + KingBothSidesBlocked::tableXY[5 * k.y + k.fx];
}

}  // namespace

void KingBothSidesBlocked::setUpX(const Weights& weights) { copyStageMajor(weights, tableX); }

void KingBothSidesBlocked::setUpXY(const Weights& weights) { copyStageMajor(weights, tableXY); }

MultiInt KingBothSidesBlocked::eval(const NumEffectState& state, const OpenMidEndingEval&, Player king) {
  return signedFor(king, bothSidesEntries(kingView(state, king)));
}

void KingSideBlockedXY::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

MultiInt KingSideBlockedXY::eval(const NumEffectState& state, const OpenMidEndingEval&, Player king) {
  return signedFor(king, sideBlockedEntries(kingView(state, king), true));
}

void KingSideBlockedX::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

MultiInt KingSideBlockedX::eval(const NumEffectState& state, const OpenMidEndingEval&, Player king) {
  return signedFor(king, sideBlockedEntries(kingView(state, king), false));
}

void KingSideBlockedPattern::setUpX(const Weights& weights) { copyStageMajor(weights, tableX); }

void KingSideBlockedPattern::setUp(const Weights& weights) {
  // Copies table first, then adds the by-file entry of the same pattern to each of its 9 ranks, so
  // eval reads one entry instead of two. Because the copy overwrites, running setUp again gives
  // the same table as long as tableX is unchanged.
  copyStageMajor(weights, table);
  for (int j = 0; j < 16; ++j)
    for (int r = 0; r < 9; ++r)
      for (int fx = 0; fx < 5; ++fx) table[45 * j + 5 * r + fx] += tableX[5 * j + fx];
}

MultiInt KingSideBlockedPattern::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt sum;
  // Unlike the per-king terms, both kings are summed here, each blocked side adding the entry for
  // its pattern, rank and file.
  for (Player king : {BLACK, WHITE}) {
    const KingView k = kingView(state, king);
    MultiInt value;
    for (bool left : {true, false})
      if (left ? k.blockedLeft() : k.blockedRight()) value += table[45 * pattern(k, left) + 5 * k.y + k.fx];
    sum += signedFor(king, value);
  }
  return sum;
}

void KingInCorner::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

template <Player P>
MultiInt KingInCorner::evalFor(const NumEffectState& state) {
  const Position king = state.kingSquareOf(P);
  // Only on the owner's back rank in file 1 or 9; c is the neighbouring file toward the centre and
  // f the rank in front. Example, BLACK king on (1,9): front (1,8) adds table[2], diagonal (2,8)
  // adds table[3], side (2,9) adds table[1].
  const int backRank = P == BLACK ? 9 : 1;
  if (king.y() != backRank || (king.x() != 1 && king.x() != 9)) return {};
  const int c = king.x() == 1 ? 2 : 8;
  const int f = P == BLACK ? 8 : 2;
  auto empty = [&](int x, int y) { return state.boardWord(Position(x, y)).isEmptyCell(); };
  MultiInt sum;
  if (empty(king.x(), f)) sum += table[2];
  if (empty(c, f)) sum += table[3];
  if (empty(c, king.y())) sum += table[1];
  return signedFor(P, sum);
}

template MultiInt KingInCorner::evalFor<BLACK>(const NumEffectState&);
template MultiInt KingInCorner::evalFor<WHITE>(const NumEffectState&);

MultiInt KingInCorner::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  return evalFor<BLACK>(state) + evalFor<WHITE>(state);
}

template <Player P>
void KingSideBlocked::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  // The squares whose effects changed, plus the move's from and to. A king's liberties can change
  // only when one of these lies in its 3 x 3 area, so the other king's entry stays as it was.
  SquareSet changed = state.changedEffects(BLACK) | state.changedEffects(WHITE);
  if (!move.isDrop()) changed.set(move.from());
  changed.set(move.to());
  for (Player king : {BLACK, WHITE}) {
    if (!changed.intersects(Area3x3Table::area(state.kingSquareOf(king)))) continue;
    // The state is after the move, so a king that moved is viewed on its new square, whose area
    // contains the move's to square.
    const KingView k = kingView(state, king);
    // The stored value combines the X, XY and both-sides families; the pattern and corner terms
    // are not part of it.
    eval.king_side_blocked[playerToIndex(king)] =
        signedFor(king, sideBlockedEntries(k, false) + sideBlockedEntries(k, true) + bothSidesEntries(k));
  }
}

template void KingSideBlocked::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void KingSideBlocked::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

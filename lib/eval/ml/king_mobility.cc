/*
 * Scores how far each king can see along its eight lines, using the line ends the position keeps
 * and the king's place with its file folded. KingMobility reads one entry for the total of the
 * eight counts. KingMobilityWithHand adds one entry per line for that line's own count, from one
 * of four tables chosen by whether the opponent holds a rook and a bishop. Both negate WHITE's
 * value and sum the two kings. The hand tables are valid only after setUp, setUpRook and then
 * setUpBishop.
 */
#include "eval/ml/king_mobility.h"

#include "eval/ml/open_mid_ending_eval.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt KingMobility::table[SIZE];
alignas(16) MultiInt KingMobilityWithHand::table[SIZE];
alignas(16) MultiInt KingMobilityWithHand::rookTable[SIZE];
alignas(16) MultiInt KingMobilityWithHand::bishopTable[SIZE];
alignas(16) MultiInt KingMobilityWithHand::rookBishopTable[SIZE];

namespace {

// Stage s of entry j sits at s x entries + j, so the three stages are three blocks of equal
// length.
MultiInt stageMajorEntry(const Weights& weights, int entries, int j) {
  return MultiInt(weights[static_cast<std::size_t>(j)], weights[static_cast<std::size_t>(entries + j)],
                  weights[static_cast<std::size_t>(2 * entries + j)]);
}

// The king's folded file and its rank from its owner's side (0 the farthest rank).
template <Player P>
int kingPlace(const NumEffectState& state) {
  const Position king = state.kingSquareOf(P);
  // Files x and 10 - x share a place, so files 2 and 8 both give fx = 1; BLACK's king on (8, 9)
  // gives place 9 x 1 + 8 = 17.
  const int fx = king.x() <= 5 ? king.x() - 1 : 9 - king.x();
  const int yy = P == BLACK ? king.y() - 1 : 9 - king.y();
  return 9 * fx + yy;
}

// Moves the file's [n][k][yy][fx] layout to [fx][yy][k][n].
void copyLines(const Weights& weights, MultiInt* table) {
  // n, the number of empty squares on line k, runs 0..8; the file's entry 360n + 45k + 5yy + fx
  // lands at (9fx + yy) x 72 + 9k + n.
  for (int n = 0; n < 9; ++n)
    for (int k = 0; k < 8; ++k)
      for (int yy = 0; yy < 9; ++yy)
        for (int fx = 0; fx < 5; ++fx)
          table[(9 * fx + yy) * 72 + 9 * k + n] =
              stageMajorEntry(weights, KingMobilityWithHand::SIZE, 360 * n + 45 * k + 5 * yy + fx);
}

template <Player P>
MultiInt signedFor(const MultiInt& value) {
  return P == BLACK ? value : MultiInt() - value;
}

}  // namespace

void KingMobility::setUp(const Weights& weights) {
  for (int fx = 0; fx < 5; ++fx)
    for (int yy = 0; yy < 9; ++yy)
      for (int m = 0; m <= 32; ++m)
        table[(fx * 9 + yy) * 33 + m] = stageMajorEntry(weights, FILE_ENTRIES, 45 * (m + 8) + 5 * yy + fx);
}

// The position keeps, per king, the end of the line walked against each absolute direction;
// BLACK's line k runs against absolute direction k, WHITE's (the board turned) against 7 - k.
template <Player P>
int KingMobility::emptySquares(const NumEffectState& state, int k) {
  const Position king = state.kingSquareOf(P);
  const Position end = state.kingLineEnd(P, static_cast<Direction>(P == BLACK ? k : 7 - k));
  // The end square itself is not counted: an end at (5, 6) for a king on (5, 9) gives 3 - 1 = 2
  // empty squares, and an end right beside the king gives 0.
  return std::max(std::abs(end.x() - king.x()), std::abs(end.y() - king.y())) - 1;
}

template int KingMobility::emptySquares<BLACK>(const NumEffectState&, int);
template int KingMobility::emptySquares<WHITE>(const NumEffectState&, int);

template <Player P>
MultiInt KingMobility::evalFor(const NumEffectState& state) {
  int m = 0;
  for (int k = 0; k < 8; ++k) m += emptySquares<P>(state, k);
  return signedFor<P>(table[kingPlace<P>(state) * 33 + m]);
}

template MultiInt KingMobility::evalFor<BLACK>(const NumEffectState&);
template MultiInt KingMobility::evalFor<WHITE>(const NumEffectState&);

MultiInt KingMobility::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  return evalFor<BLACK>(state) + evalFor<WHITE>(state);
}

void KingMobilityWithHand::setUp(const Weights& weights) { copyLines(weights, table); }

void KingMobilityWithHand::setUpRook(const Weights& weights) { copyLines(weights, rookTable); }

void KingMobilityWithHand::setUpBishop(const Weights& weights) {
  copyLines(weights, bishopTable);
  for (int i = 0; i < SIZE; ++i) {
    // The increments are folded in only after this copy, so setUp and setUpRook must run first;
    // calling this again would add the base into rookTable a second time.
    rookBishopTable[i] = table[i] + rookTable[i] + bishopTable[i];
    rookTable[i] += table[i];
    bishopTable[i] += table[i];
  }
}

template <Player P>
MultiInt KingMobilityWithHand::evalFor(const NumEffectState& state) {
  const bool rook = state.handCount(alt(P), ROOK) != 0;
  const bool bishop = state.handCount(alt(P), BISHOP) != 0;
  // A rook alone selects rookTable, a bishop alone bishopTable, both rookBishopTable, and neither
  // the base table.
  const MultiInt* lines = rook ? (bishop ? rookBishopTable : rookTable) : (bishop ? bishopTable : table);
  lines += kingPlace<P>(state) * 72;
  MultiInt sum;
  for (int k = 0; k < 8; ++k) sum += lines[9 * k + KingMobility::emptySquares<P>(state, k)];
  return signedFor<P>(sum);
}

template MultiInt KingMobilityWithHand::evalFor<BLACK>(const NumEffectState&);
template MultiInt KingMobilityWithHand::evalFor<WHITE>(const NumEffectState&);

MultiInt KingMobilityWithHand::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  return evalFor<BLACK>(state) + evalFor<WHITE>(state);
}

}  // namespace zuk::eval::ml

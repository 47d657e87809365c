/*
 * Scores each side's pieces that are pinned to their own king and also defended by their own side,
 * Black's sum minus White's, recomputed from the pin masks on every call. For each such piece,
 * line gives the case and distance that pick a case-and-type entry and a case-type-distance entry,
 * and pawnThreat may add one more entry. PieceKingRelative and MaskedPtypeValue sum tables by
 * piece type over two masks with opposite signs.
 */
#include "eval/ml/pinned_piece.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt PinnedPiece::table[80];
alignas(16) MultiInt PinnedPiece::distance[560];
alignas(16) MultiInt PinnedPiece::threat[48];
alignas(16) MultiInt PieceKingRelative::table[16 * 153];
int MaskedPtypeValue::table[16];

namespace {

// The cases index the tables: 16 type entries per case in table, 112 (16 types by 7 distances) in
// distance, and 16 in threat for cases 1 to 3 only.
constexpr int FILE_CASE = 0, RANK_CASE = 1, FRONT_CASE = 2, BEHIND_CASE = 3, LANCE_CASE = 4;

}  // namespace

void PinnedPiece::setUp(const Weights& weights) { copyStageMajor(weights, table); }

void PinnedPiece::setUpDistance(const Weights& weights) { copyStageMajor(weights, distance); }

void PinnedPiece::setUpPawnThreat(const Weights& weights) { copyStageMajor(weights, threat); }

template <Player P>
PinnedPiece::Line PinnedPiece::line(const NumEffectState& state, Position square) {
  const Position king = state.kingSquareOf(P);
  if (square.y() == king.y()) return {RANK_CASE, std::abs(king.x() - square.x())};
  if (square.x() == king.x()) {
    const PieceMask lances = state.effectSet(square) & state.onBoardMask(alt(P)) &
                             PieceMask(LANCE_NUMBER_RANGE.bits()) & ~state.promotedMask();
    return {lances.any() ? LANCE_CASE : FILE_CASE, std::abs(king.y() - square.y())};
  }
  // Neither rank nor file, so the line is taken as diagonal; for Black smaller ranks are in front,
  // and on a diagonal the file difference equals the rank difference.
  const bool inFront = P == BLACK ? square.y() < king.y() : square.y() > king.y();
  return {inFront ? FRONT_CASE : BEHIND_CASE, std::abs(king.x() - square.x())};
}

template <Player P>
bool PinnedPiece::pawnThreat(const NumEffectState& state, Position square) {
  constexpr Player Q = alt(P);
  const int frontRank = square.y() + (P == BLACK ? -1 : 1);
  // A piece on its side's last rank has no front square; e.g. Black's piece on rank 1 gives rank
  // 0, so there is no threat.
  if (frontRank < 1 || frontRank > 9) return false;
  const Position front(square.x(), frontRank);
  const PieceMask pawns =
      state.effectSet(front) & state.onBoardMask(Q) & PieceMask(PAWN_NUMBER_RANGE.bits()) & ~state.promotedMask();
  if (pawns.any()) return true;
  // Otherwise the threat counts when isPawnMaskSet is false for Q on this file and the front
  // square is empty.
  return !state.isPawnMaskSet(Q, square.x()) && state.boardWord(front).isEmptyCell();
}

template <Player P>
MultiInt PinnedPiece::evalFor(const NumEffectState& state) {
  MultiInt result;
  (state.pinMask(P) & state.onBoardMask(P)).forEach([&](int number) {
    const Piece piece = state.pieceWord(number);
    const Position square = piece.square();
    if (state.countEffect(P, square) == 0) return;
    const int t = piece.ptype();
    const Line l = line<P>(state, square);
    // Distances start at 1, hence the minus 1; e.g. a piece of type t on a front diagonal two
    // squares away reads distance[224 + 7t + 1] and table[32 + t].
    result += distance[112 * l.kind + 7 * t + l.distance - 1] + table[16 * l.kind + t];
    if (l.kind != FILE_CASE && l.kind != LANCE_CASE && pawnThreat<P>(state, square))
      result += threat[16 * (l.kind - 1) + t];
  });
  return result;
}

template PinnedPiece::Line PinnedPiece::line<BLACK>(const NumEffectState&, Position);
template PinnedPiece::Line PinnedPiece::line<WHITE>(const NumEffectState&, Position);
template bool PinnedPiece::pawnThreat<BLACK>(const NumEffectState&, Position);
template bool PinnedPiece::pawnThreat<WHITE>(const NumEffectState&, Position);
template MultiInt PinnedPiece::evalFor<BLACK>(const NumEffectState&);
template MultiInt PinnedPiece::evalFor<WHITE>(const NumEffectState&);

MultiInt PinnedPiece::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  return evalFor<BLACK>(state) - evalFor<WHITE>(state);
}

void PieceKingRelative::setUp(const Weights& weights, int stage) {
  // Weight i goes to entry 306 + i in this stage's lane, so the rows of types 0 and 1 are never
  // written here; each type row holds 9 file distances by 17 rank offsets.
  for (int i = 0; i < 14 * 153; ++i) table[2 * 153 + i][stage] = weights[static_cast<std::size_t>(i)];
}

MultiInt PieceKingRelative::eval(const NumEffectState& state, PieceMask black, PieceMask white) {
  MultiInt result;
  const Position blackKing = state.kingSquareOf(BLACK);
  const Position whiteKing = state.kingSquareOf(WHITE);
  black.forEach([&](int number) {
    const Piece piece = state.pieceWord(number);
    const Position s = piece.square();
    // Rank offsets run from -8 to 8 and are shifted by 8. For Black a positive dy means the piece
    // is on a smaller rank than its king, and White's offset is mirrored so that the same entry
    // serves both sides.
    const int dy = blackKing.y() - s.y();
    result += table[153 * piece.ptype() + 17 * std::abs(s.x() - blackKing.x()) + dy + 8];
  });
  white.forEach([&](int number) {
    const Piece piece = state.pieceWord(number);
    const Position s = piece.square();
    const int dy = s.y() - whiteKing.y();
    result -= table[153 * piece.ptype() + 17 * std::abs(s.x() - whiteKing.x()) + dy + 8];
  });
  return result;
}

void MaskedPtypeValue::setUp(const Weights& weights) {
  std::fill(std::begin(table), std::end(table), 0);
  // A weight vector shorter than 16 leaves the remaining entries at zero.
  for (std::size_t i = 0; i < std::min<std::size_t>(weights.dimension(), 16); ++i) table[i] = weights[i];
}

int MaskedPtypeValue::eval(const NumEffectState& state, PieceMask first, PieceMask second) {
  int result = 0;
  first.forEach([&](int number) { result += table[state.pieceWord(number).ptype()]; });
  second.forEach([&](int number) { result -= table[state.pieceWord(number).ptype()]; });
  return result;
}

}  // namespace zuk::eval::ml

#ifndef ZUK_MOVE_GENERATION_ROOK_BISHOP_ATTACKS_H
#define ZUK_MOVE_GENERATION_ROOK_BISHOP_ATTACKS_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "move_generation/move_word.h"
#include "move_generation/pin_line.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <cstdlib>

namespace zuk::move_generation {

// Board moves of P's rooks and bishops (promoted or not) onto a line through a target square,
// from where the moved piece attacks the target along that line. The generator of moves
// attacking a square calls these after its scan of the eight lines through the target, with the
// line ends that scan found; a destination must lie strictly between the two ends of its line
// (which may lie beyond own pieces that attack the target, or beyond one opponent piece that
// does).
//
// A slider reaches a line of the target in one move only where its own lines cross it, so each
// piece has at most two sliding candidates, found by arithmetic on files and ranks instead of
// walking: for a rook A = (its file, the target's rank) and B = (the target's file, its rank);
// for a bishop the crossings of its diagonals with the target's, in sums S = file + rank and
// differences D = file - rank. A promoted piece that cannot slide onto a line may still step
// onto it; those one-step candidates come in increasing file (on the target's file, increasing
// rank) order for both players, which is an order on the board, not turned for WHITE.
//
// Never produced: a move onto the target or one of its neighbours (the adjacent attacks list
// those), any move of a piece that already stands on one of the target's lines of its kind, and
// a move onto an own piece. Pinned pieces keep their pin line. An unpromoted rook or bishop
// gives exactly one form: promoting when the move starts or ends in P's zone, plain otherwise.
//
// `lineEnds` holds eight squares indexed by direction as BLACK sees the board (UL .. DR): entry
// d ends the line of the target from which a piece stepping in direction d comes to it.

namespace rook_bishop_attack_detail {

// Along one line square values are monotonic, so "between" is a comparison of values.
inline bool isStrictlyBetween(int square, Position end1, Position end2) {
  const int a = end1.index();
  const int b = end2.index();
  return a < b ? (a < square && square < b) : (b < square && square < a);
}

inline bool isBoardCoordinate(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

// The common tests of one candidate of `mover` and the append: free destination, strictly
// between the line's two ends, reached (sliding candidates only) and kept on the pin line.
template <Player P, bool NeedsReach>
[[gnu::always_inline]] inline void appendCandidate(const state::NumEffectState& state, Piece mover, int x, int y,
                                                   Position end1, Position end2, bool promote, Move*& out) {
  if (!isBoardCoordinate(x, y)) return;
  const Position to(x, y);
  if (!isStrictlyBetween(to.index(), end1, end2)) return;
  const int32_t word = state.boardWord(to).intValue();
  if (!canMoveOnto<P>(word)) return;
  if constexpr (NeedsReach) {
    if (!state.effectSet(to).test(mover.number())) return;
  }
  if (!staysOnPinLine<P>(state, mover, to)) return;
  const Move move = moveOnto(moveBase(mover), to.index(), word);
  *out++ = promote ? promoteTwin(move) : move;
}

}  // namespace rook_bishop_attack_detail

// Rooks 38 and 39, each when it is P's and on the board: A then B (at most three moves per
// rook for a promoted rook one rank or one file off the target's lines).
template <Player P>
inline void generateRookMoveAttacks(const state::NumEffectState& state, Position target, Move*& out,
                                    const Position* lineEnds) {
  using rook_bishop_attack_detail::appendCandidate;
  const int xt = target.x();
  const int yt = target.y();
  for (const int number : {38, 39}) {
    if (!state.onBoardMask(P).test(number)) continue;
    const Piece rook = state.pieceWord(number);
    const int xm = rook.square().x();
    const int ym = rook.square().y();
    if (xm == xt || ym == yt) continue;
    const int dx = std::abs(xm - xt);
    const int dy = std::abs(ym - yt);
    const Position rankEndL = lineEnds[L], rankEndR = lineEnds[R];
    const Position fileEndU = lineEnds[U], fileEndD = lineEnds[D];
    if (rook.ptype() == ROOK) {
      const bool fromZone = inPromotionZone<P>(rook.square());
      // A lies on the target's rank, B on the rook's own rank.
      if (dx >= 2) {
        const bool promote = fromZone || inPromotionZone<P>(Position(xm, yt));
        appendCandidate<P, true>(state, rook, xm, yt, rankEndL, rankEndR, promote, out);
      }
      if (dy >= 2) appendCandidate<P, true>(state, rook, xt, ym, fileEndU, fileEndD, fromZone, out);
    } else if (dx >= 2 && dy >= 2) {
      appendCandidate<P, true>(state, rook, xm, yt, rankEndL, rankEndR, false, out);
      appendCandidate<P, true>(state, rook, xt, ym, fileEndU, fileEndD, false, out);
    } else if (dx >= 2) {
      // One rank off the target's: a diagonal step, or one file step, onto the rank.
      for (int f = xm - 1; f <= xm + 1; ++f)
        if (std::abs(f - xt) >= 2) appendCandidate<P, false>(state, rook, f, yt, rankEndL, rankEndR, false, out);
    } else if (dy >= 2) {
      for (int r = ym - 1; r <= ym + 1; ++r)
        if (std::abs(r - yt) >= 2) appendCandidate<P, false>(state, rook, xt, r, fileEndU, fileEndD, false, out);
    }
  }
}

// One bishop of P on the board, T = BISHOP (unpromoted) or PBISHOP: P1 (its UL-DR diagonal
// meeting the target's UR-DL diagonal) then P2 (its UR-DL diagonal meeting the target's UL-DR
// diagonal). A promoted bishop on the other square colour steps orthogonally onto one diagonal
// of the target instead.
template <Player P, Ptype T>
inline void generateBishopMoveAttacks(const state::NumEffectState& state, Position target, Move*& out,
                                      const Position* lineEnds, Piece bishop, int number) {
  static_assert(T == BISHOP || T == PBISHOP);
  using rook_bishop_attack_detail::appendCandidate;
  using rook_bishop_attack_detail::isBoardCoordinate;
  ZUK_DEBUG_ASSERT(bishop.number() == number);
  const int xm = bishop.square().x(), ym = bishop.square().y();
  const int xt = target.x(), yt = target.y();
  const int sm = xm + ym, dm = xm - ym;
  const int st = xt + yt, dt = xt - yt;
  const Position diagEndDL = lineEnds[DL], diagEndUR = lineEnds[UR];
  const Position diagEndUL = lineEnds[UL], diagEndDR = lineEnds[DR];
  if (((sm - st) & 1) == 0) {
    const bool fromZone = T == BISHOP && inPromotionZone<P>(bishop.square());
    if (std::abs(sm - st) >= 4) {
      const int x = (sm + dt) / 2, y = (sm - dt) / 2;
      const bool promote = T == BISHOP && (fromZone || (isBoardCoordinate(x, y) && inPromotionZone<P>(Position(x, y))));
      appendCandidate<P, true>(state, bishop, x, y, diagEndDL, diagEndUR, promote, out);
    }
    if (std::abs(dm - dt) >= 4) {
      const int x = (st + dm) / 2, y = (st - dm) / 2;
      const bool promote = T == BISHOP && (fromZone || (isBoardCoordinate(x, y) && inPromotionZone<P>(Position(x, y))));
      appendCandidate<P, true>(state, bishop, x, y, diagEndUL, diagEndDR, promote, out);
    }
    return;
  }
  if constexpr (T == PBISHOP) {
    if (std::abs(sm - st) == 1) {
      // Onto the target's UL-DR diagonal (S = st) by one orthogonal step.
      for (const int d : {dm - 1, dm + 1})
        if (std::abs(d - dt) >= 4)
          appendCandidate<P, false>(state, bishop, (st + d) / 2, (st - d) / 2, diagEndUL, diagEndDR, false, out);
    } else if (std::abs(dm - dt) == 1) {
      for (const int s : {sm - 1, sm + 1})
        if (std::abs(s - st) >= 4)
          appendCandidate<P, false>(state, bishop, (s + dt) / 2, (s - dt) / 2, diagEndDL, diagEndUR, false, out);
    }
  }
}

}  // namespace zuk::move_generation

#endif

#ifndef ZUK_MOVE_GENERATION_ROOK_BISHOP_CHECKS_H
#define ZUK_MOVE_GENERATION_ROOK_BISHOP_CHECKS_H

#include "core/basic_type.h"
#include "move_generation/line_blocker_checks.h"
#include "move_generation/move_word.h"
#include "move_generation/pin_line.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <cstdlib>

namespace zuk::move_generation {

// Checks by moving P's rooks and bishops (promoted or not) onto a line of the opponent king at
// two squares or more. No line is scanned: a rook or bishop can reach a king line only where
// its own lines cross it, so the one or two crossing squares are computed from the files and
// ranks (for the diagonals from s = file + rank and e = file - rank, constant along the two
// diagonal directions), and the king's cached line ends tell in one comparison whether the way
// from the crossing to the king is open. A promoted piece adds its one-step moves that land on
// a king line. Pieces already on a king line go to the line-blocker pass; squares next to the
// king are the neighbour pass's; discovered-check candidates are left to the line-blocker
// passes of the pieces behind them.

namespace rook_bishop_checks_detail {

constexpr bool between(int value, int a, int b) { return a <= b ? a <= value && value <= b : b <= value && value <= a; }

// Whether `square` lies on the king line whose two ends are the king's line ends of absolute
// directions d1 and d2 (opposite directions), between them with the ends included. Along a rank
// or diagonal the file tells the place; along a file the rank.
template <bool ByRank>
inline bool withinKingLine(const state::NumEffectState& state, Player defender, Position square, Direction d1,
                           Direction d2) {
  const Position a = state.kingLineEnd(defender, d1);
  const Position b = state.kingLineEnd(defender, d2);
  if constexpr (ByRank) {
    return between(square.y(), a.y(), b.y());
  } else {
    return between(square.x(), a.x(), b.x());
  }
}

constexpr bool onBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

// The move of the piece onto `to`, in its promoting form when `promote` is set.
template <Player P>
inline Move lineMove(Piece piece, Position to, int32_t toWord, bool promote) {
  const Move move = moveOnto(moveBase(piece), to.index(), toWord);
  return promote ? promoteTwin(move) : move;
}

// The long move of the rook or bishop onto a crossing square of a king line (ends d1, d2),
// when the piece reaches it along its own line, P may stand there, the way to the king is open
// and a pin allows it.
template <Player P, bool ByRank>
inline void crossingCheck(const state::NumEffectState& state, Piece piece, int number, Position crossing, Direction d1,
                          Direction d2, Move*& out) {
  if (!state.effectSet(crossing).test(number)) return;
  const int32_t word = state.boardWord(crossing).intValue();
  if (!canMoveOnto<P>(word)) return;
  if (!withinKingLine<ByRank>(state, alt(P), crossing, d1, d2)) return;
  if (!staysOnPinLine<P>(state, piece, crossing)) return;
  const bool promote =
      !isPromoted(piece.ptype()) && (inPromotionZone<P>(piece.square()) || inPromotionZone<P>(crossing));
  *out++ = lineMove<P>(piece, crossing, word, promote);
}

// A one-step move of a promoted rook or bishop onto a king line, at two squares or more from
// the king on the piece's side (the callers pick the candidate squares).
template <Player P, bool ByRank>
inline void promotedStepCheck(const state::NumEffectState& state, Piece piece, int x, int y, Direction d1, Direction d2,
                              Move*& out) {
  if (!onBoard(x, y)) return;
  const Position to(x, y);
  const int32_t word = state.boardWord(to).intValue();
  if (!canMoveOnto<P>(word)) return;
  if (!withinKingLine<ByRank>(state, alt(P), to, d1, d2)) return;
  if (!staysOnPinLine<P>(state, piece, to)) return;
  *out++ = moveOnto(moveBase(piece), to.index(), word);
}

// X1 on the rook's file and the king's rank, then X2 on the king's file and the rook's rank;
// a crossing next to the king is left out.
template <Player P>
inline void rookCrossingChecks(const state::NumEffectState& state, Position king, Piece rook, int number, Move*& out) {
  const Position from = rook.square();
  if (std::abs(from.x() - king.x()) != 1)
    crossingCheck<P, false>(state, rook, number, Position(from.x(), king.y()), L, R, out);
  if (std::abs(from.y() - king.y()) != 1)
    crossingCheck<P, true>(state, rook, number, Position(king.x(), from.y()), U, D, out);
}

// A bishop kind on the king's colour: P1 where its UL-DR diagonal (s) meets the king's UR-DL
// diagonal, then P2 where its UR-DL diagonal (e) meets the king's UL-DR diagonal; a bishop
// already on a king diagonal goes to the line-blocker pass instead.
template <Player P>
inline void bishopChecksOnKingColour(const state::NumEffectState& state, Position king, Piece bishop, int number,
                                     Move*& out) {
  const Position from = bishop.square();
  const int sB = from.x() + from.y(), eB = from.x() - from.y();
  const int sK = king.x() + king.y(), eK = king.x() - king.y();
  if (sB == sK) {
    generateLineBlockerChecks<P, BISHOP>(state, king, bishop, number, out);
    return;
  }
  if (std::abs(sB - sK) >= 4) {
    const int x = (sB + eK) / 2, y = (sB - eK) / 2;
    if (onBoard(x, y)) crossingCheck<P, false>(state, bishop, number, Position(x, y), UR, DL, out);
  }
  if (eB == eK) {
    generateLineBlockerChecks<P, BISHOP>(state, king, bishop, number, out);
  } else if (std::abs(eB - eK) >= 4) {
    const int x = (sK + eB) / 2, y = (sK - eB) / 2;
    if (onBoard(x, y)) crossingCheck<P, false>(state, bishop, number, Position(x, y), UL, DR, out);
  }
}

}  // namespace rook_bishop_checks_detail

// Rooks 38 and 39, in that order, each unpromoted or promoted.
template <Player P>
inline void generateRookChecks(const state::NumEffectState& state, Position king, Move*& out) {
  using namespace rook_bishop_checks_detail;
  for (int number = ROOK_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    if (state.pinMask(alt(P)).test(number) || !state.onBoardMask(P).test(number)) continue;
    const Piece rook = state.pieceWord(number);
    const Position from = rook.square();
    if (from.x() == king.x() || from.y() == king.y()) {
      generateLineBlockerChecks<P, ROOK>(state, king, rook, number, out);
      continue;
    }
    if (rook.ptype() == ROOK) {
      rookCrossingChecks<P>(state, king, rook, number, out);
      continue;
    }
    const int dx = from.x() - king.x(), dy = from.y() - king.y();
    if (std::abs(dx) == 1) {
      if (std::abs(dy) <= 1) continue;  // next to the king already
      // One step onto the king's file, increasing rank, at two ranks or more on the rook's side.
      for (int y = from.y() - 1; y <= from.y() + 1; ++y) {
        const int fromKing = y - king.y();
        if (std::abs(fromKing) >= 2 && (fromKing > 0) == (dy > 0))
          promotedStepCheck<P, true>(state, rook, king.x(), y, U, D, out);
      }
    } else if (std::abs(dy) == 1) {
      for (int x = from.x() - 1; x <= from.x() + 1; ++x) {
        const int fromKing = x - king.x();
        if (std::abs(fromKing) >= 2 && (fromKing > 0) == (dx > 0))
          promotedStepCheck<P, false>(state, rook, x, king.y(), L, R, out);
      }
    } else {
      rookCrossingChecks<P>(state, king, rook, number, out);
    }
  }
}

// One unpromoted bishop of P on the board, not a discovered-check candidate.
template <Player P>
inline void generateBishopChecks(const state::NumEffectState& state, Position king, Move*& out, Piece bishop,
                                 int number) {
  const Position from = bishop.square();
  if (((from.x() + from.y() + king.x() + king.y()) & 1) != 0) return;
  rook_bishop_checks_detail::bishopChecksOnKingColour<P>(state, king, bishop, number, out);
}

// One promoted bishop of P on the board, not a discovered-check candidate. On the other colour
// only its orthogonal steps can put it on a king diagonal.
template <Player P>
inline void generatePromotedBishopChecks(const state::NumEffectState& state, Position king, Move*& out, Piece bishop,
                                         int number) {
  using namespace rook_bishop_checks_detail;
  const Position from = bishop.square();
  const int sB = from.x() + from.y(), eB = from.x() - from.y();
  const int sK = king.x() + king.y(), eK = king.x() - king.y();
  if (((sB + sK) & 1) == 0) {
    bishopChecksOnKingColour<P>(state, king, bishop, number, out);
    return;
  }
  // The squares of one king diagonal next to the bishop, increasing file, at two squares or more
  // from the king on the bishop's side.
  if (std::abs(sB - sK) == 1) {
    for (int e = eB - 1; e <= eB + 1; e += 2) {
      const int fromKing = e - eK;
      if (std::abs(fromKing) >= 4 && (fromKing > 0) == (eB > eK))
        promotedStepCheck<P, false>(state, bishop, (sK + e) / 2, (sK - e) / 2, UL, DR, out);
    }
  } else if (std::abs(eB - eK) == 1) {
    for (int s = sB - 1; s <= sB + 1; s += 2) {
      const int fromKing = s - sK;
      if (std::abs(fromKing) >= 4 && (fromKing > 0) == (sB > sK))
        promotedStepCheck<P, false>(state, bishop, (s + eK) / 2, (s - eK) / 2, UR, DL, out);
    }
  }
}

}  // namespace zuk::move_generation

#endif

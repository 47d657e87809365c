#ifndef ZUK_BENCH_LEGAL_MOVES_BY_MAKE_H
#define ZUK_BENCH_LEGAL_MOVES_BY_MAKE_H

// Legal moves without the move generators, for the make/undo benchmarks: every candidate word
// that the position's validity check accepts, kept when making it in place leaves the mover's
// king unattacked and, for a pawn drop that checks, the opponent still has a legal reply.

#include "core/ptype_table.h"
#include "state/apply_move.h"
#include "state/num_effect_state.h"

#include <vector>

namespace zuk::bench {

inline bool canPromote(Ptype t) { return isBasic(t) && t != KING && t != GOLD; }

// Calls f(move) for every valid candidate; stops early when f returns true, and returns whether
// it did.
template <class F>
bool forEachValidMove(const state::NumEffectState& s, F&& f) {
  const state::SimpleState& plain = s;
  const Player p = s.turn();
  for (int fx = 1; fx <= 9; ++fx)
    for (int fy = 1; fy <= 9; ++fy) {
      const Position from(fx, fy);
      const Piece piece = s.boardWord(from);
      if (!piece.isPlayerPiece(p)) continue;
      for (int tx = 1; tx <= 9; ++tx)
        for (int ty = 1; ty <= 9; ++ty) {
          const Position to(tx, ty);
          const Piece target = s.boardWord(to);
          const Ptype captured = target.isPiece() ? target.ptype() : PTYPE_EMPTY;
          for (const bool promote : {false, true}) {
            if (promote && !canPromote(piece.ptype())) continue;
            const Move m(from, to, promote ? zuk::promote(piece.ptype()) : piece.ptype(), captured, promote, p);
            if (plain.isValidMove(m, false) && f(m)) return true;
          }
        }
    }
  for (const Ptype t : {GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK}) {
    if (!s.hasPieceOnStand(p, t)) continue;
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y) {
        const Move m(Position(x, y), t, p);
        if (plain.isValidMove(m, false) && f(m)) return true;
      }
  }
  return false;
}

inline bool kingAttackedBy(const state::NumEffectState& s, Player attacker) {
  const Position king = s.kingSquareOf(alt(attacker));
  return !king.isPieceStand() && s.hasEffectAt(attacker, king);
}

bool hasLegalMove(state::NumEffectState& s);

// On the position after `move`, with the opponent of the mover to move.
inline bool isLegalAfter(state::NumEffectState& s, Move move) {
  if (kingAttackedBy(s, s.turn())) return false;
  if (move.isDrop() && move.ptype() == PAWN && kingAttackedBy(s, alt(s.turn()))) return hasLegalMove(s);
  return true;
}

inline bool hasLegalMove(state::NumEffectState& s) {
  return forEachValidMove(s, [&](Move m) {
    bool legal = false;
    state::makeUnmakeMove(s, m, [&](Position) { legal = isLegalAfter(s, m); });
    return legal;
  });
}

inline std::vector<Move> legalMoves(state::NumEffectState& s) {
  std::vector<Move> moves;
  forEachValidMove(s, [&](Move m) {
    bool legal = false;
    state::makeUnmakeMove(s, m, [&](Position) { legal = isLegalAfter(s, m); });
    if (legal) moves.push_back(m);
    return false;
  });
  return moves;
}

}  // namespace zuk::bench

#endif

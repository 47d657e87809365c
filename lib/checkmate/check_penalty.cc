#include "checkmate/check_penalty.h"

namespace zuk::checkmate {
namespace {

// By the moved piece's type after the move.
constexpr int PENALTY[PTYPE_SIZE] = {
    0,  // PTYPE_EMPTY
    0,  // PTYPE_EDGE
    1,  // PPAWN
    2,  // PLANCE
    2,  // PKNIGHT
    2,  // PSILVER
    4,  // PBISHOP
    4,  // PROOK
    0,  // KING
    4,  // GOLD
    1,  // PAWN
    2,  // LANCE
    2,  // KNIGHT
    2,  // SILVER
    3,  // BISHOP
    3,  // ROOK
};

}  // namespace

template <Player P>
int checkPenalty(const state::NumEffectState& state, Move move) {
  if (move.isCapture()) return 0;
  const int own = state.countEffect(P, move.to()) + (move.isDrop() ? 1 : 0);
  const int opponent = state.countEffect(alt(P), move.to());
  if (own > opponent) return 0;
  const int penalty = PENALTY[move.ptype()];
  return opponent > 1 && own == opponent ? penalty / 2 : penalty;
}

int checkPenalty(Player attacker, const state::NumEffectState& state, Move move) {
  return attacker == BLACK ? checkPenalty<BLACK>(state, move) : checkPenalty<WHITE>(state, move);
}

template int checkPenalty<BLACK>(const state::NumEffectState&, Move);
template int checkPenalty<WHITE>(const state::NumEffectState&, Move);

}  // namespace zuk::checkmate

#include "rating/shadow_effect.h"

#include "core/board_table.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

namespace {

// Counts P's pieces in the chains behind the opponent's attackers of the square, stopping once
// the count reaches `enough`.
int countHiddenSupporters(const state::NumEffectState& state, Position square, Player p, int enough) {
  int count = 0;
  PieceMask attackers = state.attackersOf(alt(p), square);
  while (attackers.any()) {
    const int attacker = attackers.lowestNumber();
    attackers.reset(attacker);
    // The direction in which a line runs from behind the attacker through it to the square.
    const Direction line = BoardTable::longDirection(state.pieceWord(attacker).square(), square);
    if (!isLong(line)) continue;
    const Direction direction = longToShort(line);
    for (int behind = state.effectedPiece(attacker, direction); behind != state::EffectedPieceTable::NONE;
         behind = state.effectedPiece(behind, direction)) {
      if (state.pieceWord(behind).owner() != p) break;
      if (++count >= enough) return count;
    }
  }
  return count;
}

}  // namespace

int countShadowEffect(const state::NumEffectState& state, Position square, Player p) {
  return countHiddenSupporters(state, square, p, 2);
}

bool hasShadowEffect(const state::NumEffectState& state, Position square, Player p) {
  return countHiddenSupporters(state, square, p, 1) >= 1;
}

}  // namespace zuk::rating

// What the quiescence search shares between its evaluations.
#include "search/quiescence_search.h"

#include "rating/piece_reach.h"

namespace zuk::search {

bool bearsOnKingBlock(const state::NumEffectState& state, PtypeO piece, Position square, Position king) {
  // A position without this king (one set up by hand) has no block to bear on.
  if (king.isPieceStand()) return false;
  return rating::coversKingBlock(state, piece, square, king);
}

}  // namespace zuk::search

/*
 * Recognises quiet rook or bishop promotions that start inside the promotion zone. karanariIndex
 * runs every test and yields the group index directly. Each feature's match compares that index
 * with its own place in the group.
 */
#include "rating/karanari_features.h"

#include "rating/piece_reach.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

int karanariIndex(const state::NumEffectState& state, Move move) {
  const Ptype moved = move.ptype();
  if (moved != PROOK && moved != PBISHOP) return -1;
  // Rook indices start at 0 and bishop ones at 2; one is added when the destination lies outside
  // the zone.
  const int block = moved == PBISHOP ? 2 : 0;
  const Player mover = move.player();
  if (!move.isPromotion() || move.isCapture() || !move.from().isPromotionZone(mover)) return -1;
  const Position king = state.kingSquareOf(alt(mover));
  if (king.isPieceStand()) return -1;
  const bool before = coversKingBlock(state, move.oldPtypeO(), move.from(), king);
  // A piece that reached the king's block before promoting gains no new reach, so only a newly
  // gained reach is refused.
  if (!before && coversKingBlock(state, move.ptypeO(), move.to(), king)) return -1;
  if (move.to().isPromotionZone(mover)) return block;
  if (moved == PBISHOP) {
    const Position ownKing = state.kingSquareOf(mover);
    if (!ownKing.isPieceStand() && isKingNeighbour(move.to(), ownKing)) return -1;
  }
  return block + 1;
}

Karanari::Karanari(bool bishop, bool destinationInZone)
    : Feature(bishop ? "Bishop" : "Rook"), bishop_(bishop), destinationInZone_(destinationInZone) {}

bool Karanari::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  // Example: a bishop ending outside the zone needs index 2 × 1 + 1 = 3, its place in the group.
  return karanariIndex(state, move) == 2 * bishop_ + !destinationInZone_;
}

KaranariGroup::KaranariGroup() : Group("Karanari") {
  for (const bool bishop : {false, true})
    for (const bool inZone : {true, false}) push_back(new Karanari(bishop, inZone));
}

void KaranariGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                         const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int KaranariGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  return karanariIndex(state, move);
}

}  // namespace zuk::rating

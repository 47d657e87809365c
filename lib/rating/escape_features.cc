/*
 * Holds the tests for the escape features and the groups that index them. Shared helpers decide
 * check, the attacker that just moved and the first pinned type. Each group turns a helper's
 * answer into an index laid out in its constructor's push order, with the band innermost where
 * there are bands.
 */
#include "rating/escape_features.h"

#include "core/ptype_table.h"
#include "rating/move_rating_context.h"
#include "rating/piece_reach.h"
#include "state/num_effect_state.h"

#include <string>

namespace zuk::rating {

namespace {

constexpr int BANDS = MoveRatingContext::PROGRESS_CLASSES;
constexpr int TYPES = PTYPE_MAX - PTYPE_PIECE_MIN + 1;  // 14: PPAWN .. ROOK

bool pinnedMaskHolds(PieceMask pinned, Ptype basic) {
  // The mask is compared against every piece number in the basic type's range, so a promoted piece
  // is found by its number whatever its current type.
  return (pinned & PieceMask(pieceNumberRange(basic).bits())).any();
}

}  // namespace

bool isSideToMoveInCheck(const state::NumEffectState& state) {
  const Player turn = state.turn();
  const Position king = state.kingSquareOf(turn);
  // A side with no king on the board counts as not in check.
  return king.isOnBoard() && state.hasEffectAt(alt(turn), king);
}

Ptype immediateEscapeAttacker(const state::NumEffectState& state, Move move, const MoveRatingContext& context) {
  if (move.isDrop()) return PTYPE_EMPTY;
  const Move last = context.history.lastMove();
  // A last move whose destination is on the piece stand gives no attacker.
  if (last.to().isPieceStand()) return PTYPE_EMPTY;
  // Asks whether the last-moved piece, with its owner and its type after the move, reaches this
  // move's origin from where it now stands. The type returned is that type after the move.
  if (!pieceReaches(state, last.ptypeO(), last.to(), move.from())) return PTYPE_EMPTY;
  return last.ptype();
}

Ptype firstPinnedType(PieceMask pinned) {
  // Numeric type order from GOLD to ROOK sets the priority, so a pinned gold wins over a pinned
  // rook.
  for (int t = GOLD; t <= ROOK; ++t)
    if (pinnedMaskHolds(pinned, static_cast<Ptype>(t))) return static_cast<Ptype>(t);
  return PTYPE_EMPTY;
}

KingEscape::KingEscape(Ptype moved) : Feature(PtypeTable::csaName(moved)), moved_(moved) {}

bool KingEscape::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  // The check is read on the position before the move, and move.ptype() is the type after it, so a
  // promoting escape matches the promoted type.
  return isSideToMoveInCheck(state) && move.ptype() == moved_;
}

ImmediateEscape::ImmediateEscape(Ptype moved, Ptype attacker)
    : Feature(std::string(PtypeTable::csaName(moved)) + "<" + PtypeTable::csaName(attacker)),
      moved_(moved),
      attacker_(attacker) {}

bool ImmediateEscape::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  return move.ptype() == moved_ && immediateEscapeAttacker(state, move, context) == attacker_;
}

EscapePin::EscapePin(Ptype pinned) : Feature(PtypeTable::csaName(pinned)), pinned_(pinned) {}

bool EscapePin::match(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  return move.ptype() == KING && pinnedMaskHolds(context.myPinned, pinned_);
}

KingEscapeGroup::KingEscapeGroup() : Group("KingEscape") {
  for (int t = PTYPE_PIECE_MIN; t <= PTYPE_MAX; ++t) push_back(new KingEscape(static_cast<Ptype>(t)));
}

void KingEscapeGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                           const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int KingEscapeGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  if (!isSideToMoveInCheck(state)) return -1;
  // PPAWN gives 0 and ROOK, type 15, gives 13.
  return move.ptype() - PTYPE_PIECE_MIN;
}

ImmediateEscapeGroup::ImmediateEscapeGroup() : Group("ImmediateEscape") {
  for (int moved = PTYPE_PIECE_MIN; moved <= PTYPE_MAX; ++moved)
    for (int attacker = PTYPE_PIECE_MIN; attacker <= PTYPE_MAX; ++attacker)
      for (int band = 0; band < BANDS; ++band)
        push_back(new ImmediateEscape(static_cast<Ptype>(moved), static_cast<Ptype>(attacker)));
}

void ImmediateEscapeGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                                const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int ImmediateEscapeGroup::findMatch(const state::NumEffectState& state, Move move,
                                    const MoveRatingContext& context) const {
  const Ptype attacker = immediateEscapeAttacker(state, move, context);
  if (attacker == PTYPE_EMPTY) return -1;
  // Each moved type has 14 attacker types. Moved type 3 with attacker 15 gives block 1 x 14 + 13 =
  // 27, and the index is 27 x 8 plus the band.
  const int block = (move.ptype() - PTYPE_PIECE_MIN) * TYPES + (attacker - PTYPE_PIECE_MIN);
  return block * BANDS + context.progressClass();
}

EscapePinGroup::EscapePinGroup() : Group("EscapePin") {
  for (int t = GOLD; t <= ROOK; ++t)
    for (int band = 0; band < BANDS; ++band) push_back(new EscapePin(static_cast<Ptype>(t)));
}

void EscapePinGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                          const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int EscapePinGroup::findMatch(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  // Only king moves qualify. The pinned mask is the mover's own, taken from the context.
  if (move.ptype() != KING) return -1;
  const Ptype pinned = firstPinnedType(context.myPinned);
  if (pinned == PTYPE_EMPTY) return -1;
  // The index is (pinned - GOLD) x 8 + band, as the constructor pushes types in the outer loop and
  // bands in the inner one.
  return (pinned - GOLD) * BANDS + context.progressClass();
}

}  // namespace zuk::rating

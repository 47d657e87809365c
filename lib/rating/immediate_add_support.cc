/*
 * Rates moves that defend one of the mover's pieces against the piece the opponent just moved.
 * Every path starts with lastMovedPiece, which finds that piece on the board. SupportTest then
 * checks, on the board before the move, whether the moving piece reaches one of the mover's pieces
 * from its destination. The squares handed to the test come either from the last-moved piece's own
 * effect squares or from the mover's attacked pieces that this piece hits. The group index is the
 * pair of piece types times BANDS, in the constructor's nesting order.
 */
#include "rating/immediate_add_support.h"

#include "core/ptype_table.h"
#include "rating/count_effect2.h"
#include "rating/move_rating_context.h"
#include "rating/piece_effect_walk.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

namespace {

constexpr int BANDS = MoveRatingContext::PROGRESS_CLASSES;

// Whether the moving piece, standing on its destination, attacks the square of one of the
// mover's pieces; sets the caller's flag on the first such square and keeps it set.
class SupportTest {
 public:
  SupportTest(const state::NumEffectState& state, Move move, bool& result)
      : state_(state), move_(move), result_(result) {}

  void operator()(Position target) {
    // Once a supported square is found, later calls return at once. Only squares holding one of
    // the mover's pieces are tested.
    if (result_ || !state_.boardWord(target).isPlayerPiece(move_.player())) return;
    if (covers(target)) result_ = true;
  }

 private:
  bool covers(Position target) const {
    const EffectContent effect = PtypeTable::effect(move_.ptypeO(), move_.to(), target);
    if (!effect.hasEffect()) return false;
    // An unblockable effect needs no walk along a line.
    if (effect.hasUnblockableEffect()) return true;
    const Offset step = effect.offset();
    // Walks from the destination toward the target; any occupied square before it blocks. The
    // origin still counts as occupied, because the board is the one before the move.
    for (Position square = move_.to() + step;; square += step) {
      if (square == target) return true;
      if (!state_.boardWord(square).isEmptyCell()) return false;
    }
  }

  const state::NumEffectState& state_;
  Move move_;
  bool& result_;
};

// The last-moved piece when the move may support against it: the history has a last move with
// a destination, the move does not capture there, and a piece stands there. PIECE_EMPTY if not.
Piece lastMovedPiece(const state::NumEffectState& state, Move move, const MoveRatingContext& context) {
  const Position last = context.history.lastMove().to();
  // A stand destination gives no square to look at. A destination equal to the move's own is a
  // capture of the last-moved piece, which is not support.
  if (last.isPieceStand() || last == move.to()) return PIECE_EMPTY;
  const Piece piece = state.boardWord(last);
  return piece.isPiece() ? piece : PIECE_EMPTY;
}

int pairIndex(Move move, const MoveRatingContext& context) {
  // Example: moving type PPAWN + 3 against last-moved type PPAWN + 1 gives 3 × 14 + 1 = 43.
  return (move.ptype() - PPAWN) * 14 + (context.history.lastMove().ptype() - PPAWN);
}

bool supportsByWalk(const state::NumEffectState& state, Move move, Piece attacker) {
  bool result = false;
  SupportTest test(state, move, result);
  forEachEffectOfPiece(state, attacker, test);
  return result;
}

}  // namespace

ImmediateAddSupport::ImmediateAddSupport(Ptype self, Ptype attacker)
    : Feature(csaCode(self) + ":" + csaCode(attacker)), self_(self), attacker_(attacker) {}

bool ImmediateAddSupport::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  if (move.ptype() != self_ || context.history.lastMove().ptype() != attacker_) return false;
  const Piece attacker = lastMovedPiece(state, move, context);
  return attacker.isPiece() && supportsByWalk(state, move, attacker);
}

int ImmediateAddSupport::indexByWalk(const state::NumEffectState& state, Move move, const MoveRatingContext& context) {
  const Piece attacker = lastMovedPiece(state, move, context);
  if (!attacker.isPiece() || !supportsByWalk(state, move, attacker)) return -1;
  return pairIndex(move, context);
}

int ImmediateAddSupport::indexByAttackedPieces(const state::NumEffectState& state, Move move,
                                               const MoveRatingContext& context) {
  const Piece attacker = lastMovedPiece(state, move, context);
  if (!attacker.isPiece()) return -1;
  const Player mover = state.turn();
  // The mover's pieces on the board that the opponent attacks. Each is taken lowest number first,
  // and tested only if the last-moved piece itself reaches its square.
  PieceMask attacked = state.onBoardMask(mover) & state.effectedMask(alt(mover));
  bool result = false;
  SupportTest test(state, move, result);
  // Stops as soon as one supported piece is found.
  while (attacked.any() && !result) {
    const int n = attacked.lowestNumber();
    attacked.reset(n);
    const Position square = state.pieceWord(n).square();
    if (state.hasEffectByNumber(attacker.number(), square)) test(square);
  }
  return result ? pairIndex(move, context) : -1;
}

int ImmediateAddSupport::index(const state::NumEffectState& state, Move move, const MoveRatingContext& context) {
  const Piece attacker = lastMovedPiece(state, move, context);
  if (!attacker.isPiece()) return -1;
  // Attacker types whose lowest piece number lies at or above the first lance number take the mask
  // path; the others take the walk.
  const bool longRange = PtypeTable::indexMin(unpromote(attacker.ptype())) >= LANCE_NUMBER_RANGE.first;
  return longRange ? indexByAttackedPieces(state, move, context) : indexByWalk(state, move, context);
}

ImmediateAddSupportGroup::ImmediateAddSupportGroup() : Group("ImmediateAddSupport") {
  // Nesting self, then attacker, then band lays the features out so that findMatch's index × BANDS
  // + progress class picks the right one. Each pair gets BANDS copies with separate weights.
  for (int self = PPAWN; self <= ROOK; ++self)
    for (int attacker = PPAWN; attacker <= ROOK; ++attacker)
      for (int band = 0; band < BANDS; ++band)
        push_back(new ImmediateAddSupport(static_cast<Ptype>(self), static_cast<Ptype>(attacker)));
}

void ImmediateAddSupportGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                                    const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int ImmediateAddSupportGroup::findMatch(const state::NumEffectState& state, Move move,
                                        const MoveRatingContext& context) const {
  const int index = ImmediateAddSupport::index(state, move, context);
  // Example: pair index 43 in progress class 2 selects feature 43 × 8 + 2 = 346.
  return index < 0 ? -1 : index * BANDS + context.progressClass();
}

}  // namespace zuk::rating

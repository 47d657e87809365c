/*
 * Holds the tests for the effect features and the groups that index them. Each group's constructor
 * pushes its features in the order that its findMatch builds the index, with the progress band
 * innermost where there are bands. So the index picks the feature whose own match holds for that
 * band. The free helpers serve both a feature's match and its group's findMatch, which keeps the
 * two in step.
 */
#include "rating/effect_features.h"

#include "core/board_table.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

namespace {

constexpr int BANDS = MoveRatingContext::PROGRESS_CLASSES;

bool isPawnAttack(Move move, const MoveRatingContext& context) {
  if (!move.isDrop() || move.ptype() != PAWN) return false;
  const Move last = context.history.lastMove();
  // A pawn drop on the file where the opponent's last move captured a pawn. A last move whose
  // destination is on the piece stand never matches.
  return !last.to().isPieceStand() && last.capturePtype() == PAWN && last.to().x() == move.to().x();
}

// Which of the two rooks (numbers 38, 39) stands on the square, or -1.
int rookNumberOn(const state::NumEffectState& state, Position square) {
  // The on-board test keeps a rook in hand from matching.
  for (const int n : {ROOK_NUMBER_RANGE.first, ROOK_NUMBER_RANGE.first + 1})
    if (state.pieceWord(n).square() == square && state.pieceWord(n).isOnBoard()) return n;
  return -1;
}

}  // namespace

Ptype typeBeforeMove(Move move) { return move.isPromotion() ? unpromote(move.ptype()) : move.ptype(); }

Ptype cheapestOpponentAttacker(const state::NumEffectState& state, Position square, Player mover) {
  return state.selectCheapPiece(state.attackersOf(alt(mover), square)).ptype();
}

int badLanceStrength(const state::NumEffectState& state, Move move) {
  if (!move.isDrop() || move.ptype() != LANCE) return -1;
  const Player mover = move.player();
  const Player opponent = alt(mover);
  // front is one step ahead of the dropped lance in the mover's forward direction. It must be
  // empty, since a pawn can only be dropped on an empty square.
  const Position front = move.to() + DirectionOffsetTable::offset(mover, U);
  if (!state.boardWord(front).isEmptyCell()) return -1;
  // The opponent needs a pawn in hand and no pawn already on that file, since a second pawn cannot
  // be dropped on one file.
  if (state.handCount(opponent, PAWN) == 0 || state.isPawnMaskSet(opponent, front.x())) return -1;
  // 1 when the opponent already covers the blocking square, else 0.
  return state.hasEffectAt(opponent, front) ? 1 : 0;
}

FromEffect::FromEffect(int attack, int defense)
    : Feature("FE" + CountEffect2::name(attack, defense)), CountEffect2(attack, defense) {}

bool FromEffect::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  return !move.isDrop() && matchCounts(state, move.from(), context);
}

PtypeAttacked::PtypeAttacked(Ptype ptype, Ptype attacker)
    : Feature(csaCode(ptype) + "<" + csaCode(attacker)), ptype_(ptype), attacker_(attacker) {}

bool PtypeAttacked::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  return !move.isDrop() && typeBeforeMove(move) == ptype_ &&
         cheapestOpponentAttacker(state, move.from(), move.player()) == attacker_;
}

bool ToSupported::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  return state.hasEffectAt(move.player(), move.to());
}

bool PawnAttack::match(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  return isPawnAttack(move, context);
}

bool RookDefense::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  // Only board moves while the context's raw progress, not its progress class, is at most 8.
  if (move.isDrop() || context.progress > 8) return false;
  const int rook = rookNumberOn(state, move.from());
  if (rook < 0) return false;
  // Takes the other number of the rook pair. That rook must be on the board, belong to the
  // opponent and stand on the destination's file.
  const Piece other = state.pieceWord(rook == ROOK_NUMBER_RANGE.first ? rook + 1 : rook - 1);
  if (!other.isOnBoard() || other.owner() == move.player() || other.square().x() != move.to().x()) return false;
  const int ahead = move.to().y() - other.square().y();
  // ahead takes the mover's sign. For Black moving to y 6 with the opponent rook on y 2, it gives
  // 4 and matches; for White the same squares give -4 and fail.
  return (move.player() == BLACK ? ahead : -ahead) > 0;
}

bool BadLance::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  const int strength = badLanceStrength(state, move);
  // Strong features take strength 1 and weak ones take 0; -1 matches neither.
  return strength >= 0 && (strength == 1) == strong_;
}

FromEffectGroup::FromEffectGroup() : Group("FromEffect") {
  // Attack is the outer loop, defense the next and band the inner one, so the index is (attack x 3
  // + defense) x 8 + band. findMatch rebuilds this from the cached count class.
  for (int attack = 0; attack <= 2; ++attack)
    for (int defense = 0; defense <= 2; ++defense)
      for (int band = 0; band < BANDS; ++band) push_back(new FromEffect(attack, defense));
}

void FromEffectGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                           const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int FromEffectGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  if (move.isDrop()) return -1;
  // For example, class 7 in progress class 2 gives 7 x 8 + 2 = 58.
  return CountEffect2::cachedCountClass(state, move.from(), context) * BANDS + context.progressClass();
}

PtypeAttackedGroup::PtypeAttackedGroup() : Group("PtypeAttacked") {
  // The attacker loop starts at PTYPE_EMPTY, so a piece that no opponent piece attacks has its own
  // entries.
  for (int p = PPAWN; p <= ROOK; ++p)
    for (int a = PTYPE_EMPTY; a <= ROOK; ++a)
      for (int band = 0; band < BANDS; ++band)
        push_back(new PtypeAttacked(static_cast<Ptype>(p), static_cast<Ptype>(a)));
}

void PtypeAttackedGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                              const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int PtypeAttackedGroup::findMatch(const state::NumEffectState& state, Move move,
                                  const MoveRatingContext& context) const {
  if (move.isDrop()) return -1;
  const Ptype attacker = cheapestOpponentAttacker(state, move.from(), move.player());
  // A type 5 attacked by a type 3 in progress class 1 gives ((5 - 2) x 16 + 3) x 8 + 1 = 409.
  return ((typeBeforeMove(move) - PPAWN) * 16 + attacker) * BANDS + context.progressClass();
}

ToSupportedGroup::ToSupportedGroup() : Group("ToSupported") {
  for (int band = 0; band < BANDS; ++band) push_back(new ToSupported());
}

void ToSupportedGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                            const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int ToSupportedGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  // All the features test the same thing, so the first answers for every band.
  return front().match(state, move, context) ? context.progressClass() : -1;
}

PawnAttackGroup::PawnAttackGroup() : Group("PawnAttack") {
  for (int band = 0; band < BANDS; ++band) push_back(new PawnAttack());
}

void PawnAttackGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                           const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int PawnAttackGroup::findMatch(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  return isPawnAttack(move, context) ? context.progressClass() : -1;
}

BadLanceGroup::BadLanceGroup() : Group("BadLance") {
  push_back(new BadLance(false));
  push_back(new BadLance(true));
}

void BadLanceGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                         const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int BadLanceGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  // The strength is the index itself: 0 selects WeakBadLance, 1 selects StrongBadLance and -1
  // means no match, following the push order.
  return badLanceStrength(state, move);
}

}  // namespace zuk::rating

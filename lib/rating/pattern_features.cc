/*
 * Rates a move by one square a fixed step or two from its destination, as the mover sees the
 * board: what stood there before the move, the square's count class and the moved type. Each group
 * pushes its 3780 features in the nested order attack, defense, moved type, target, owner, and
 * precomputes the target of every destination for both sides. findMatch then turns a move straight
 * into a feature index by arithmetic that must follow that push order.
 */
#include "rating/pattern_features.h"

#include "core/board_table.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

namespace {

// These values follow the 28 piece values 2 x (type - PPAWN) + owner bit, so each moved type spans
// 30 slots.
constexpr int EMPTY_TARGET = 28;
constexpr int EDGE_TARGET = 29;

std::string directionsName(Direction direction, Direction direction2) {
  std::string name = directionName(direction);
  if (direction2 != NO_SECOND_DIRECTION) name += directionName(direction2);
  return name;
}

// What stands on the target before the move, with the origin of a board move emptied.
Piece targetPiece(const state::NumEffectState& state, Move move, Position target) {
  // The moving piece leaves its origin, so a target equal to the origin reads as empty; drops have
  // no origin.
  if (!move.isDrop() && target == move.from()) return PIECE_EMPTY;
  return state.boardWord(target);
}

int targetValue(Piece piece, Player mover) {
  if (piece.isEmptyCell()) return EMPTY_TARGET;
  if (piece.isEdge()) return EDGE_TARGET;
  return 2 * (piece.ptype() - PPAWN) + (piece.owner() == mover ? 0 : 1);
}

}  // namespace

Position patternTarget(Position to, Player mover, Direction direction, Direction direction2) {
  const Position first = to + DirectionOffsetTable::offset(mover, direction);
  // A first step off the board stops there: the border cell is the target and no second step is
  // taken from it.
  if (direction2 == NO_SECOND_DIRECTION || !first.isOnBoard()) return first;
  return first + DirectionOffsetTable::offset(mover, direction2);
}

Pattern::Pattern(int attack, int defense, Direction direction, Direction direction2, Ptype ptype, Ptype target,
                 bool sameOwner)
    : Feature(directionsName(direction, direction2) + "-" + csaCode(ptype) + "-" + csaCode(target) +
              (sameOwner ? "=" : "!") + CountEffect2::name(attack, defense)),
      CountEffect2(attack, defense),
      direction_(direction),
      direction2_(direction2),
      ptype_(ptype),
      target_(target),
      sameOwner_(sameOwner) {}

bool Pattern::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  if (move.ptype() != ptype_) return false;
  const Position target = patternTarget(move.to(), move.player(), direction_, direction2_);
  const Piece piece = targetPiece(state, move, target);
  if (piece.ptype() != target_ || !matchCounts(state, target, context)) return false;
  if (target_ == PTYPE_EMPTY || target_ == PTYPE_EDGE) return true;
  return (piece.owner() == move.player()) == sameOwner_;
}

PatternGroup::PatternGroup(Direction direction, Direction direction2)
    : Group("Pattern" + directionsName(direction, direction2)), direction_(direction), direction2_(direction2) {
  for (int attack = 0; attack <= 2; ++attack) {
    for (int defense = 0; defense <= 2; ++defense) {
      for (int p = PPAWN; p <= ROOK; ++p) {
        const Ptype moved = static_cast<Ptype>(p);
        for (int t = PPAWN; t <= ROOK; ++t)
          for (const bool same : {true, false})
            push_back(new Pattern(attack, defense, direction, direction2, moved, static_cast<Ptype>(t), same));
        // Empty and edge follow the 28 piece targets with sameOwner fixed, at EMPTY_TARGET and
        // EDGE_TARGET; match does not check their owner.
        push_back(new Pattern(attack, defense, direction, direction2, moved, PTYPE_EMPTY, true));
        push_back(new Pattern(attack, defense, direction, direction2, moved, PTYPE_EDGE, true));
      }
    }
  }
  for (auto& row : targets_)
    for (std::uint8_t& entry : row) entry = 0;
  for (int x = 1; x <= 9; ++x) {
    for (int y = 1; y <= 9; ++y) {
      const Position to(x, y);
      targets_[0][to.index()] = static_cast<std::uint8_t>(patternTarget(to, BLACK, direction, direction2).index());
      targets_[1][to.index()] = static_cast<std::uint8_t>(patternTarget(to, WHITE, direction, direction2).index());
    }
  }
}

void PatternGroup::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int PatternGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  const Player mover = move.player();
  const Position target = Position::makeDirect(targets_[playerToIndex(mover)][move.to().index()]);
  // The entry holds 420 x count class, which depends on the square alone, so every pattern group
  // landing on the same target reuses it until the next make.
  std::int32_t& base = context.patternCodeCache[target.index()];
  // An off-board target gets base 0, which puts edge ends in the first count class.
  if (base < 0) base = target.isOnBoard() ? 420 * CountEffect2::cachedCountClass(state, target, context) : 0;
  // Example: count class 1, moved type - 2 = 3 and an opponent piece with type - PPAWN = 5 give
  // 420 + 90 + 11 = 521.
  return base + 30 * move.ptype() - 60 + targetValue(targetPiece(state, move, target), mover);
}

}  // namespace zuk::rating

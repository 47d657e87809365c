/*
 * Builds bigram features from where two moves land near the opponent king of the side to move: an
 * earlier move from the history and the move being rated. Each move's destination becomes a cell
 * of the 5x5 square around that king, and the king's place on one axis becomes a class from 0 to
 * 4. bigramIndex packs the two cells and the class into one number from 0 to 3124, or gives -1. A
 * group creates its 3125 features in that same packed order, so the index that findMatch returns
 * is also the matching feature's position in the group.
 */
#include "rating/bigram_features.h"

#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

namespace {

// The 5x5 cell of a destination around the king, rank difference seen from the move's player;
// -1 outside.
int cellOf(Move move, Position king) {
  const Position to = move.to();
  const int dx = to.x() - king.x();
  // The rank difference is turned for WHITE, so "forward" means the same for both players; for
  // example dx = 1, dy = -2 gives cell 3*5 + 0 = 15.
  const int dy = move.player() == BLACK ? to.y() - king.y() : king.y() - to.y();
  if (dx < -2 || dx > 2 || dy < -2 || dy > 2) return -1;
  return (dx + 2) * 5 + (dy + 2);
}

int kingClass(int line) {
  if (line <= 3) return line - 1;
  if (line <= 6) return 2;
  return line - 5;
}

}  // namespace

int bigramIndex(const state::NumEffectState& state, Move move, const MoveRatingContext& context, int earlierMove,
                bool fileAxis) {
  // With fewer than earlierMove + 1 moves in the history there is no earlier move to pair with.
  if (context.history.size() < earlierMove + 1) return -1;
  const Move earlier = context.history.lastMove(earlierMove);
  if (earlier.to().isPieceStand()) return -1;
  const Position king = state.kingSquareOf(alt(state.turn()));
  // Without the opponent king there is nothing to close in on.
  if (king.isPieceStand()) return -1;
  const int cell1 = cellOf(earlier, king);
  const int cell2 = cellOf(move, king);
  if (cell1 < 0 || cell2 < 0) return -1;
  const int line = fileAxis ? king.x() : move.player() == BLACK ? king.y() : 10 - king.y();
  return (cell1 * 25 + cell2) * 5 + kingClass(line);
}

BigramAttack::BigramAttack(int number, int dx1, int dy1, int dx2, int dy2, int kingClass, std::uint8_t earlierMove,
                           bool fileAxis)
    : Feature(makeName(dx1, dy1, dx2, dy2, kingClass, earlierMove, fileAxis)),
      number_(number),
      earlierMove_(earlierMove),
      fileAxis_(fileAxis) {}

std::string BigramAttack::makeName(int dx1, int dy1, int dx2, int dy2, int kingClass, std::uint8_t earlierMove,
                                   bool fileAxis) {
  return "BA(" + std::to_string(dx1) + "," + std::to_string(dy1) + ")(" + std::to_string(dx2) + "," +
         std::to_string(dy2) + ")" + (earlierMove == 1 ? "=" : "!") + (fileAxis ? "X" : "Y") +
         std::to_string(kingClass);
}

bool BigramAttack::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  return bigramIndex(state, move, context, earlierMove_, fileAxis_) == number_;
}

BigramAttackGroup::BigramAttackGroup(std::uint8_t earlierMove, bool fileAxis)
    : Group(makeName(earlierMove, fileAxis)), earlierMove_(earlierMove), fileAxis_(fileAxis) {
  int number = 0;
  // The loops nest in the same order as the packing in bigramIndex, so each feature's number
  // equals the index its move pattern produces.
  for (int dx1 = -2; dx1 <= 2; ++dx1)
    for (int dy1 = -2; dy1 <= 2; ++dy1)
      for (int dx2 = -2; dx2 <= 2; ++dx2)
        for (int dy2 = -2; dy2 <= 2; ++dy2)
          for (int c = 0; c < 5; ++c) {
            push_back(new BigramAttack(number, dx1, dy1, dx2, dy2, c, earlierMove, fileAxis));
            ++number;
          }
}

std::string BigramAttackGroup::makeName(std::uint8_t earlierMove, bool fileAxis) {
  return std::string("BigramA") + (earlierMove == 1 ? "=" : "!") + (fileAxis ? "X" : "Y");
}

void BigramAttackGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                             const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int BigramAttackGroup::findMatch(const state::NumEffectState& state, Move move,
                                 const MoveRatingContext& context) const {
  return bigramIndex(state, move, context, earlierMove_, fileAxis_);
}

}  // namespace zuk::rating

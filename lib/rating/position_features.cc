/*
 * Places each move on four scales: the folded destination file, the destination rank seen from the
 * mover, and the file distance and rank difference of destination and origin from a king. The
 * single features test one value each in match, while the groups turn the same values straight
 * into an index. buildPositionGroup and the king-group constructors must push features in exactly
 * the order that index arithmetic assumes, with the progress class innermost.
 */
#include "rating/position_features.h"

#include "rating/count_effect2.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

#include <cstdlib>

namespace zuk::rating {

namespace {

constexpr int BANDS = MoveRatingContext::PROGRESS_CLASSES;
// Equals the range of positionPieceSlot and the count buildPositionGroup pushes per value: one
// slot per type up to KING, two (board, drop) for each type after it.
constexpr int SLOTS = 21;

// Files 6..9 fold onto 4..1, so file 7 becomes 3 and values run 1..5.
int foldedFile(Position to) { return to.x() <= 5 ? to.x() : 10 - to.x(); }
// White's ranks are mirrored: White's rank 3 becomes 7, so rank 1 is always the mover's far side.
int rankFromMover(Player mover, Position to) { return mover == BLACK ? to.y() : 10 - to.y(); }

// The king the group measures from: the mover's opponent's for the attack groups, the mover's
// own otherwise; a square off the board (the piece stand) when that king is missing.
Position measuredKing(const state::NumEffectState& state, Move move, bool attack) {
  return state.kingSquareOf(attack ? alt(move.player()) : move.player());
}

int fileDistance(Position square, Position king) { return std::abs(square.x() - king.x()); }
// A drop gets 9, which no board distance (0..8) can take.
int originFileDistance(Move move, Position king) { return move.isDrop() ? 9 : fileDistance(move.from(), king); }

int rankDifference(Player mover, Position square, Position king) {
  const int difference = square.y() - king.y();
  // The sign is flipped for White so negative means toward the far side for either mover: Black on
  // rank 3 with the king on rank 5 gives -2.
  return mover == BLACK ? difference : -difference;
}
int originRankDifference(Move move, Position king) {
  // As with files, 9 marks a drop; board differences stay within -8..8.
  return move.isDrop() ? 9 : rankDifference(move.player(), move.from(), king);
}

// The position groups' values 1..count, each with its 21 slots of eight copies.
template <class F>
void buildPositionGroup(Group& group, int count) {
  for (int value = 1; value <= count; ++value) {
    for (int t = PPAWN; t <= ROOK; ++t) {
      for (const bool drop : {false, true}) {
        // Types up to KING get only board-move copies, which keeps the push order aligned with
        // positionPieceSlot.
        if (drop && t <= KING) continue;
        for (int band = 0; band < BANDS; ++band) group.push_back(new F(static_cast<Ptype>(t), drop, value));
      }
    }
  }
}

std::string signedText(int v) { return std::to_string(v); }

}  // namespace

int positionPieceSlot(Ptype ptype, bool drop) {
  // Each type after KING takes two adjacent slots, its board move and then its drop.
  return ptype <= KING ? ptype - PPAWN : 2 * ptype - 11 + (drop ? 1 : 0);
}

PositionX::PositionX(Ptype ptype, bool drop, int x)
    : Feature(name(x) + csaCode(ptype) + (drop ? "d" : "m")), DropPtype(ptype, drop), x_(x) {}

std::string PositionX::name(int x) { return "PX" + std::to_string(x) + "-"; }

bool PositionX::match(const state::NumEffectState&, Move move, const MoveRatingContext&) const {
  return matchDropPtype(move) && foldedFile(move.to()) == x_;
}

PositionY::PositionY(Ptype ptype, bool drop, int y)
    : Feature(name(y) + csaCode(ptype) + (drop ? "d" : "m")), DropPtype(ptype, drop), y_(y) {}

std::string PositionY::name(int y) { return "PY" + std::to_string(y) + "-"; }

bool PositionY::match(const state::NumEffectState&, Move move, const MoveRatingContext&) const {
  return matchDropPtype(move) && rankFromMover(move.player(), move.to()) == y_;
}

RelativeKingX::RelativeKingX(int x, int oldX, Ptype ptype, bool attack)
    : Feature(name(x, oldX, attack, ptype)), x_(x), oldX_(oldX), ptype_(ptype), attack_(attack) {}

std::string RelativeKingX::name(int x, int oldX, bool, Ptype ptype) {
  return "X" + (oldX == 9 ? std::string("d") : signedText(oldX) + "->") + signedText(x) + csaCode(ptype);
}

bool RelativeKingX::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  const Position king = measuredKing(state, move, attack_);
  // A missing king or another piece type rules the feature out before any distance is computed.
  if (king.isPieceStand() || move.ptype() != ptype_) return false;
  return fileDistance(move.to(), king) == x_ && originFileDistance(move, king) == oldX_;
}

RelativeKingY::RelativeKingY(int y, int oldY, Ptype ptype, bool attack)
    : Feature(name(y, oldY, attack, ptype)), y_(y), oldY_(oldY), ptype_(ptype), attack_(attack) {}

std::string RelativeKingY::name(int y, int oldY, bool, Ptype ptype) {
  return "Y" + (oldY == 9 ? std::string("d") : signedText(oldY) + "->") + signedText(y) + csaCode(ptype);
}

bool RelativeKingY::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  const Position king = measuredKing(state, move, attack_);
  if (king.isPieceStand() || move.ptype() != ptype_) return false;
  return rankDifference(move.player(), move.to(), king) == y_ && originRankDifference(move, king) == oldY_;
}

PositionXGroup::PositionXGroup() : Group("PositionX") { buildPositionGroup<PositionX>(*this, 5); }

void PositionXGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                          const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int PositionXGroup::findMatch(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  // File 7 folds to 3, so the move's slot block starts at (3 - 1) * 21 = 42; slot and class are
  // then added as in the constructor's order.
  return ((foldedFile(move.to()) - 1) * SLOTS + positionPieceSlot(move.ptype(), move.isDrop())) * BANDS +
         context.progressClass();
}

PositionYGroup::PositionYGroup() : Group("PositionY") { buildPositionGroup<PositionY>(*this, 9); }

void PositionYGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                          const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int PositionYGroup::findMatch(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  return ((rankFromMover(move.player(), move.to()) - 1) * SLOTS + positionPieceSlot(move.ptype(), move.isDrop())) *
             BANDS +
         context.progressClass();
}

RelativeKingXGroup::RelativeKingXGroup(bool attack) : Group(attack ? "KingRelAX" : "KingRelDX"), attack_(attack) {
  // oldX runs to 9 for drops, giving the factor 10 in findMatch; the types PPAWN..ROOK give the
  // factor 14.
  for (int x = 0; x <= 8; ++x)
    for (int oldX = 0; oldX <= 9; ++oldX)
      for (int t = PPAWN; t <= ROOK; ++t)
        for (int band = 0; band < BANDS; ++band) push_back(new RelativeKingX(x, oldX, static_cast<Ptype>(t), attack));
}

void RelativeKingXGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                              const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int RelativeKingXGroup::findMatch(const state::NumEffectState& state, Move move,
                                  const MoveRatingContext& context) const {
  const Position king = measuredKing(state, move, attack_);
  // Without the king there is nothing to measure from: no feature of the group.
  if (king.isPieceStand()) return -1;
  // A drop (oldX 9) two files from the king, PPAWN, class 0: ((2*10 + 9)*14 + 0)*8 = 3248.
  return ((fileDistance(move.to(), king) * 10 + originFileDistance(move, king)) * 14 + move.ptype() - PPAWN) * BANDS +
         context.progressClass();
}

RelativeKingYGroup::RelativeKingYGroup(bool attack) : Group(attack ? "KingRelAY" : "KingRelDY"), attack_(attack) {
  // oldY spans -8..9, eighteen values, the factor 18 in findMatch.
  for (int y = -8; y <= 8; ++y)
    for (int oldY = -8; oldY <= 9; ++oldY)
      for (int t = PPAWN; t <= ROOK; ++t)
        for (int band = 0; band < BANDS; ++band) push_back(new RelativeKingY(y, oldY, static_cast<Ptype>(t), attack));
}

void RelativeKingYGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                              const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int RelativeKingYGroup::findMatch(const state::NumEffectState& state, Move move,
                                  const MoveRatingContext& context) const {
  const Position king = measuredKing(state, move, attack_);
  if (king.isPieceStand()) return -1;
  const int destination = rankDifference(move.player(), move.to(), king);
  const int origin = originRankDifference(move, king);
  // Both differences are shifted by 8 to start at 0: destination -1, a drop, PPAWN, class 5 gives
  // ((7*18 + 17)*14 + 0)*8 + 5 = 16021.
  return (((destination + 8) * 18 + origin + 8) * 14 + move.ptype() - PPAWN) * BANDS + context.progressClass();
}

}  // namespace zuk::rating

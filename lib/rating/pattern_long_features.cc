/*
 * Rates a move by what lies along a straight line through its destination. The find functions walk
 * the board as it is before the move and report the piece, empty run or edge that ends the line.
 * Each feature tests one combination of those results, and each group computes the index of the
 * one matching feature by arithmetic that must follow its push order. PatternLong and PatternBlock
 * add the count class of the end square, taken through the context's cache, and a promotion flag,
 * in runs of 58 per count class; PatternLong2 records only the first piece. A move a group does
 * not cover gets -1.
 */
#include "rating/pattern_long_features.h"

#include "core/board_table.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

namespace {

// Block sizes: 523 = 9 count classes x 58 + 1 edge feature, and 29 = 14 target types x 2 owners +
// 1 edge. 58 = 14 types x 4 (promotable, owner) pairs + 2 empty runs, and 522 = 9 x 58 for each
// moving type of a block group.
constexpr int LONG_BLOCK = 523;
constexpr int LONG2_BLOCK = 29;
constexpr int COUNT_CLASS_FEATURES = 58;
constexpr int BLOCK_TYPE_FEATURES = 522;
// This order gives each kind its slot in movingKindSlot and fixes the order in which the group
// constructors push their blocks.
constexpr Ptype MOVING_KINDS[5] = {ROOK, PROOK, BISHOP, PBISHOP, LANCE};

// Position of the moving kind in a long group's blocks, -1 when the group has no block for it.
int movingKindSlot(Ptype moving, int index) {
  switch (moving) {
    case ROOK: return 0;
    case PROOK: return 1;
    case BISHOP: return 2;
    case PBISHOP: return 3;
    // The lance has a block only in group 0, whose line is U, straight ahead of the mover.
    case LANCE: return index == 0 ? 4 : -1;
    default: return -1;
  }
}

int movingKindCount(int index) { return index == 0 ? 5 : 4; }

// Offset among a count class's 58: target types with (promotable, owner) pairs, then the empty
// run promotable and not.
int targetOffset(Piece piece, bool promotable, Player mover) {
  if (piece.isEmptyCell()) return 56 + (promotable ? 0 : 1);
  // Mirrors the push order of forEachCountClassTarget: an opponent piece with type - 2 = 5 gives
  // 20 + 0 + 1 = 21 when promotable and 23 when not.
  return 4 * piece.ptype() - 8 + (promotable ? 0 : 2) + (piece.owner() == mover ? 0 : 1);
}

// The promotion flag of PatternLong: the end square in the mover's zone, or a board move into
// it.
bool longPromotable(Move move, Position end) {
  const Player mover = move.player();
  // The origin is never looked at, only the end square and, for board moves, the destination.
  return end.isPromotionZone(mover) || (!move.isDrop() && move.to().isPromotionZone(mover));
}

// The promotion flag of PatternBlock: the end square in the zone of the opponent of its piece's
// owner (of the mover's opponent for an empty run).
bool blockPromotable(Move move, const LineEnd& end) {
  const Player owner = end.piece.isEmptyCell() ? move.player() : end.piece.owner();
  return end.square.isPromotionZone(alt(owner));
}

// The tail PatternLong and PatternBlock share: target code, owner mark, promotion mark, counts.
std::string lineTail(int attack, int defense, Ptype target, bool promotable, bool sameOwner) {
  return csaCode(target) + (sameOwner ? "=" : "!") + (promotable ? "p" : "-") + CountEffect2::name(attack, defense);
}

template <class Add>
void forEachCountClassTarget(Add&& add) {
  for (int attack = 0; attack <= 2; ++attack) {
    for (int defense = 0; defense <= 2; ++defense) {
      for (int t = PPAWN; t <= ROOK; ++t) {
        // Per type the four calls run (promotable, same), (promotable, other), (not, same), (not,
        // other), which targetOffset maps to +0, +1, +2, +3.
        add(attack, defense, static_cast<Ptype>(t), true, true);
        add(attack, defense, static_cast<Ptype>(t), true, false);
        add(attack, defense, static_cast<Ptype>(t), false, true);
        add(attack, defense, static_cast<Ptype>(t), false, false);
      }
      // An empty run has no owner, so sameOwner is fixed at true and only the promotion flag
      // varies, at offsets 56 and 57.
      add(attack, defense, PTYPE_EMPTY, true, true);
      add(attack, defense, PTYPE_EMPTY, false, true);
    }
  }
}

}  // namespace

Direction longPatternDirection(Ptype moving, int index) {
  constexpr Direction ROOK_LINES[4] = {U, L, D, R};
  constexpr Direction BISHOP_LINES[4] = {UL, DL, DR, UR};
  return unpromote(moving) == BISHOP ? BISHOP_LINES[index] : ROOK_LINES[index];
}

LineEnd findLineEnd(const state::NumEffectState& state, Move move, Direction direction) {
  const Offset step = DirectionOffsetTable::offset(move.player(), direction);
  Position start = move.to();
  for (;;) {
    Position last = start;
    Position square = start + step;
    while (state.boardWord(square).isEmptyCell()) {
      last = square;
      square += step;
    }
    const Piece piece = state.boardWord(square);
    // At the edge, a leg with no empty square after its start reports the edge at the start;
    // otherwise it reports an empty run ending on its last square.
    if (piece.isEdge()) return last == start ? LineEnd{PIECE_EDGE, start} : LineEnd{PIECE_EMPTY, last};
    // A drop has no origin, and any other piece ends the line.
    if (move.isDrop() || square != move.from()) return LineEnd{piece, square};
    // The moving piece leaves its origin: the line goes on behind it.
    start = square;
  }
}

LineEnd findPlainLineEnd(const state::NumEffectState& state, Move move, Direction direction) {
  const Offset step = DirectionOffsetTable::offset(move.player(), direction);
  Position square = move.to() + step;
  while (state.boardWord(square).isEmptyCell()) square += step;
  // The board is read before the move, so a line pointing back toward a board move's origin ends
  // on the moving piece itself.
  return LineEnd{state.boardWord(square), square};
}

LineEnd findBlockedLineEnd(const state::NumEffectState& state, Move move, Ptype attackerKind) {
  // The LANCE test below excludes an attacker in the lance mask whose type is no longer LANCE.
  const PieceMask kind = attackerKind == LANCE ? LANCE_NUMBERS : attackerKind == BISHOP ? BISHOP_NUMBERS : ROOK_NUMBERS;
  const PieceMask attackers = state.attackersOf(alt(move.player()), move.to()) & kind;
  // With no attacker of the kind the result is the edge at square 0, which PatternBlock::match
  // rejects and the group maps to -1.
  if (attackers.none()) return LineEnd{PIECE_EDGE, Position::STAND()};
  const Piece attacker = state.pieceWord(attackers.lowestNumber());
  if (attackerKind == LANCE && attacker.ptype() != LANCE) return LineEnd{PIECE_EDGE, Position::STAND()};
  // This is the unit step from the attacker toward the destination, so the walk continues past the
  // destination on the side away from the attacker.
  const Offset step = BoardTable::shortOffsetNotKnight(attacker.square(), move.to());
  const Position start = move.to();
  Position last = start;
  Position square = start + step;
  while (state.boardWord(square).isEmptyCell()) {
    last = square;
    square += step;
  }
  const Piece piece = state.boardWord(square);
  if (!piece.isEdge()) return LineEnd{piece, square};
  return last == start ? LineEnd{PIECE_EDGE, start} : LineEnd{PIECE_EMPTY, last};
}

PatternLong::PatternLong(Direction direction, Ptype ptype, int attack, int defense, Ptype target, bool promotable,
                         bool sameOwner)
    : Feature(std::string(directionName(direction)) + "-" + csaCode(ptype) + "-" +
              lineTail(attack, defense, target, promotable, sameOwner)),
      CountEffect2(attack, defense),
      direction_(direction),
      ptype_(ptype),
      target_(target),
      promotable_(promotable),
      sameOwner_(sameOwner) {}

bool PatternLong::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  if (move.ptype() != ptype_) return false;
  const LineEnd end = findLineEnd(state, move, direction_);
  if (end.piece.ptype() != target_) return false;
  // An edge matches whatever the counts, promotion flag and owner are, because each kind has a
  // single edge feature.
  if (end.piece.isEdge()) return true;
  if (longPromotable(move, end.square) != promotable_ || !matchCounts(state, end.square, context)) return false;
  return end.piece.isEmptyCell() || (end.piece.owner() == move.player()) == sameOwner_;
}

PatternLong2::PatternLong2(Direction direction, Ptype ptype, Ptype target, bool sameOwner)
    : Feature(std::string(directionName(direction)) + "-" + csaCode(ptype) + "--" + csaCode(target) +
              (sameOwner ? "=" : "!")),
      direction_(direction),
      ptype_(ptype),
      target_(target),
      sameOwner_(sameOwner) {}

bool PatternLong2::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  if (move.ptype() != ptype_) return false;
  const LineEnd end = findPlainLineEnd(state, move, direction_);
  if (end.piece.ptype() != target_) return false;
  // findPlainLineEnd never returns an empty end, so any end that is not the edge is a piece with
  // an owner.
  return end.piece.isEdge() || (end.piece.owner() == move.player()) == sameOwner_;
}

PatternBlock::PatternBlock(Ptype ptype, Ptype attacker, int attack, int defense, Ptype target, bool promotable,
                           bool sameOwner)
    : Feature(csaCode(ptype) + lineTail(attack, defense, target, promotable, sameOwner)),
      CountEffect2(attack, defense),
      ptype_(ptype),
      attacker_(attacker),
      target_(target),
      promotable_(promotable),
      sameOwner_(sameOwner) {}

bool PatternBlock::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  if (move.ptype() != ptype_) return false;
  const LineEnd end = findBlockedLineEnd(state, move, attacker_);
  // The edge never matches here: either there is no attacker of the kind, or the board ends right
  // behind the destination.
  if (end.piece.isEdge() || end.piece.ptype() != target_ || !matchCounts(state, end.square, context)) return false;
  if (end.piece.isPiece() && (end.piece.owner() == move.player()) != sameOwner_) return false;
  return blockPromotable(move, end) == promotable_;
}

PatternLongGroup::PatternLongGroup(int index) : Group("PatLong" + std::to_string(index)), index_(index) {
  for (int k = 0; k < movingKindCount(index); ++k) {
    const Ptype moving = MOVING_KINDS[k];
    const Direction direction = longPatternDirection(moving, index);
    forEachCountClassTarget([&](int attack, int defense, Ptype target, bool promotable, bool same) {
      push_back(new PatternLong(direction, moving, attack, defense, target, promotable, same));
    });
    // The edge feature closes each kind's block of 523 at its last index, where findMatch sends
    // every edge end.
    push_back(new PatternLong(direction, moving, 0, 0, PTYPE_EDGE, true, true));
  }
}

void PatternLongGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                            const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int PatternLongGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  const int slot = movingKindSlot(move.ptype(), index_);
  // The group has no block for this moving type: the lance outside group 0, or any type not in
  // MOVING_KINDS.
  if (slot < 0) return -1;
  const int blockStart = slot * LONG_BLOCK;
  const LineEnd end = findLineEnd(state, move, longPatternDirection(move.ptype(), index_));
  if (end.piece.isEdge()) return blockStart + LONG_BLOCK - 1;
  // Example: a bishop (slot 2) whose line ends in count class 3 on a promotable opponent piece
  // with type - 2 = 5 gives 1046 + 174 + 21 = 1241.
  return blockStart + COUNT_CLASS_FEATURES * CountEffect2::cachedCountClass(state, end.square, context) +
         targetOffset(end.piece, longPromotable(move, end.square), move.player());
}

PatternLongGroup2::PatternLongGroup2(int index) : Group("PatLong2" + std::to_string(index)), index_(index) {
  for (int k = 0; k < movingKindCount(index); ++k) {
    const Ptype moving = MOVING_KINDS[k];
    const Direction direction = longPatternDirection(moving, index);
    for (int t = PPAWN; t <= ROOK; ++t)
      for (const bool same : {true, false}) push_back(new PatternLong2(direction, moving, static_cast<Ptype>(t), same));
    push_back(new PatternLong2(direction, moving, PTYPE_EDGE, true));
  }
}

void PatternLongGroup2::show(std::ostream& os, int nameWidth, FeatureRange range,
                             const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int PatternLongGroup2::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  const int slot = movingKindSlot(move.ptype(), index_);
  if (slot < 0) return -1;
  const int blockStart = slot * LONG2_BLOCK;
  const LineEnd end = findPlainLineEnd(state, move, longPatternDirection(move.ptype(), index_));
  if (end.piece.isEdge()) return blockStart + LONG2_BLOCK - 1;
  return blockStart + 2 * end.piece.ptype() - 4 + (end.piece.owner() == move.player() ? 0 : 1);
}

PatternBlockGroup::PatternBlockGroup(Ptype attackerKind)
    : Group("PatternBlock" + csaCode(attackerKind)), attacker_(attackerKind) {
  for (int p = PPAWN; p <= ROOK; ++p) {
    forEachCountClassTarget([&](int attack, int defense, Ptype target, bool promotable, bool same) {
      // Each moving type from PPAWN to ROOK gets a run of 522 with no edge feature.
      push_back(new PatternBlock(static_cast<Ptype>(p), attackerKind, attack, defense, target, promotable, same));
    });
  }
}

void PatternBlockGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                             const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int PatternBlockGroup::findMatch(const state::NumEffectState& state, Move move,
                                 const MoveRatingContext& context) const {
  const LineEnd end = findBlockedLineEnd(state, move, attacker_);
  // An end with no feature returns -1: no attacker of the kind, or the board ending right behind
  // the destination.
  if (end.piece.isEdge()) return -1;
  // Example: moving type - 2 = 1, count class 2 and a promotable empty run give 522 + 116 + 56 =
  // 694.
  return BLOCK_TYPE_FEATURES * (move.ptype() - PPAWN) +
         COUNT_CLASS_FEATURES * CountEffect2::cachedCountClass(state, end.square, context) +
         targetOffset(end.piece, blockPromotable(move, end), move.player());
}

}  // namespace zuk::rating

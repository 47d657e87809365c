/*
 * Rates moves by how they touch the 3x3 block around a king. reachedKingBlockSquare, driven by
 * King8AttackTable, finds the block square a piece reaches from a given square. AttackKing8 looks
 * at the square a move newly reaches near the opponent king and classes it by effect counts,
 * moving type and what stands there. DefenseKing8 classes moves that defend the mover's own block
 * by type, drop or board move, and the number of attacked king neighbours. Each group computes its
 * index arithmetically, in the order its constructor pushes features, with BANDS progress copies.
 */
#include "rating/king8_features.h"

#include "core/board_table.h"
#include "eval/king8_attack_table.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

#include <cstdlib>

namespace zuk::rating {

namespace {

constexpr int BANDS = MoveRatingContext::PROGRESS_CLASSES;
// Slots 0 to 27 give one slot per piece type and owner (own even, opponent odd) for the 14 types;
// slot 28 is the empty square.
constexpr int TARGET_SLOTS = 29;
constexpr int EMPTY_TARGET_SLOT = 28;

// The square AttackKing8 examines, or the piece stand when the move has none: the reached block
// square, unless it is the origin or the moving piece already attacks it from there.
Position examinedSquare(const state::NumEffectState& state, Move move, Position king) {
  const Position q = reachedKingBlockSquare(state, move.ptypeO(), move.to(), king);
  if (q.isPieceStand()) return q;
  if (!move.isDrop()) {
    // A piece leaving the examined square, or already attacking it from where it stands, brings no
    // new attack, so the move examines nothing.
    if (q == move.from()) return Position::STAND();
    if (state.hasEffectByNumber(state.boardWord(move.from()).number(), q)) return Position::STAND();
  }
  return q;
}

int targetSlot(Piece target, Player mover) {
  if (target.isEmptyCell()) return EMPTY_TARGET_SLOT;
  // Example: an opponent piece of type PPAWN + 2 takes slot 2 × 2 + 1 = 5.
  return 2 * (target.ptype() - PPAWN) + (target.owner() == mover ? 0 : 1);
}

// The lowest-numbered opponent piece of the kind attacking the square reaches the king's block
// from where it stands (as a piece of the unpromoted kind).
bool lineAimsAtBlock(const state::NumEffectState& state, Player opponent, Position square, Position king,
                     PieceMask kind, Ptype asType) {
  // Only the lowest-numbered attacker of the kind is looked at. It is tested as the unpromoted
  // type in the opponent's colour.
  const PieceMask attackers = state.attackersOf(opponent, square) & kind;
  if (attackers.none()) return false;
  const Piece attacker = state.pieceWord(attackers.lowestNumber());
  return !reachedKingBlockSquare(state, newPtypeO(opponent, asType), attacker.square(), king).isPieceStand();
}

// DefenseKing8's tests in their order, after the type and kind of the move.
bool defendsKingBlock(const state::NumEffectState& state, Move move, Position king) {
  // A board move of the king itself counts as defence before any other test.
  if (!move.isDrop() && move.ptype() == KING) return true;
  if (isNeighbour(move.to(), king)) return true;
  if (!move.isDrop() && isNeighbour(move.from(), king)) return true;
  // Reaching the block from the destination counts. So does moving onto a square whose
  // lowest-numbered opponent bishop-kind or rook-kind attacker reaches the block.
  if (!reachedKingBlockSquare(state, move.ptypeO(), move.to(), king).isPieceStand()) return true;
  const Player opponent = alt(state.turn());
  if (lineAimsAtBlock(state, opponent, move.to(), king, BISHOP_NUMBERS, BISHOP)) return true;
  if (lineAimsAtBlock(state, opponent, move.to(), king, ROOK_NUMBERS, ROOK)) return true;
  const PieceMask lances = state.attackersOf(opponent, move.to()) & LANCE_NUMBERS;
  // Only the lowest-numbered lance is looked at, and a promoted one ends the test.
  if (lances.none() || state.pieceWord(lances.lowestNumber()).ptype() != LANCE) return false;
  return lineAimsAtBlock(state, opponent, move.to(), king, LANCE_NUMBERS, LANCE);
}

}  // namespace

bool isNeighbour(Position a, Position b) {
  // The squares must differ and be at most one step apart in each direction. For example, (5,5)
  // and (6,4) are neighbours, while (5,5) and (5,7) are not.
  return a != b && std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
}

Position reachedKingBlockSquare(const state::NumEffectState& state, PtypeO piece, Position from, Position king) {
  const King8AttackTable::Entry& entry = King8AttackTable::entry(piece, king, from);
  // When the table says the piece attacks the neighbourhood from where it stands, its own square
  // is returned.
  if (entry.attacksNeighbourhood) return from;
  // A zero line offset means no block square is reachable along a line.
  if (entry.lineOffset == 0) return Position::STAND();
  // The block square lies within one square of the king, so the sum is a square of the board
  // or of the ring of cells just around it, which isOnBoard tells apart.
  const Position target = from + Offset::makeDirect(entry.lineOffset);
  if (!target.isOnBoard()) return Position::STAND();
  const Offset step = BoardTable::shortOffsetNotKnight(from, target);
  // Every square strictly between the piece and the target must be empty; the target itself may
  // hold any piece.
  for (Position square = from + step; square != target; square += step)
    if (!state.boardWord(square).isEmptyCell()) return Position::STAND();
  return target;
}

AttackKing8::AttackKing8(int attack, int defense, Ptype ptype, Ptype target, bool sameOwner)
    : Feature(name(ptype, target, sameOwner) + CountEffect2::name(attack, defense)),
      CountEffect2(attack, defense),
      ptype_(ptype),
      target_(target),
      sameOwner_(sameOwner) {}

std::string AttackKing8::name(Ptype ptype, Ptype target, bool sameOwner) {
  return csaCode(ptype) + "-" + csaCode(target) + (sameOwner ? "=" : "!");
}

bool AttackKing8::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  if (move.ptype() != ptype_) return false;
  const Position king = state.kingSquareOf(alt(state.turn()));
  // Without the opponent king there is nothing to attack.
  if (king.isPieceStand()) return false;
  const Position q = examinedSquare(state, move, king);
  if (q.isPieceStand()) return false;
  const Piece target = state.boardWord(q);
  if (target.ptype() != target_ || !matchCounts(state, q, context)) return false;
  // An empty square matches whatever sameOwner says. The constructor makes empty-target features
  // only with true.
  return target.isEmptyCell() || (target.owner() == state.turn()) == sameOwner_;
}

DefenseKing8::DefenseKing8(Ptype ptype, bool drop, int danger)
    : Feature(name(ptype, drop, danger)), ptype_(ptype), drop_(drop), danger_(danger) {}

std::string DefenseKing8::name(Ptype ptype, bool drop, int danger) {
  return csaCode(ptype) + "-" + (drop ? "d" : "m") + std::to_string(danger);
}

bool DefenseKing8::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  if (move.ptype() != ptype_ || move.isDrop() != drop_) return false;
  const Position king = state.kingSquareOf(state.turn());
  if (king.isPieceStand()) return false;
  // danger must equal the count of attacked neighbours of the mover's king. findMatch reads the
  // same figure from the context instead of counting again.
  if (MoveRatingContext::countAttackedKingNeighbours(state, state.turn()) != danger_) return false;
  return defendsKingBlock(state, move, king);
}

// For each count pair and moving type, the constructor pushes 14 target types × (own, opponent) ×
// BANDS features, then BANDS empty-target ones. That is TARGET_SLOTS × BANDS per type, the layout
// findMatch's arithmetic reproduces.
AttackKing8Group::AttackKing8Group() : Group("AttackKing8") {
  for (int attack = 0; attack <= 2; ++attack) {
    for (int defense = 0; defense <= 2; ++defense) {
      for (int p = PPAWN; p <= ROOK; ++p) {
        const Ptype moved = static_cast<Ptype>(p);
        for (int t = PPAWN; t <= ROOK; ++t) {
          for (const bool same : {true, false})
            for (int band = 0; band < BANDS; ++band)
              push_back(new AttackKing8(attack, defense, moved, static_cast<Ptype>(t), same));
        }
        for (int band = 0; band < BANDS; ++band) push_back(new AttackKing8(attack, defense, moved, PTYPE_EMPTY, true));
      }
    }
  }
}

void AttackKing8Group::show(std::ostream& os, int nameWidth, FeatureRange range,
                            const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int AttackKing8Group::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  const Position king = state.kingSquareOf(alt(state.turn()));
  // Without the opponent king there is no block to reach.
  if (king.isPieceStand()) return -1;
  const Position q = examinedSquare(state, move, king);
  if (q.isPieceStand()) return -1;
  // Example: count class 1, moving type PPAWN, an empty target and progress class 2 give ((1 × 14
  // + 0) × 29 + 28) × 8 + 2 = 3474.
  const int countClass = CountEffect2::cachedCountClass(state, q, context);
  return ((countClass * 14 + move.ptype() - PPAWN) * TARGET_SLOTS + targetSlot(state.boardWord(q), state.turn())) *
             BANDS +
         context.progressClass();
}

DefenseKing8Group::DefenseKing8Group() : Group("DefenseKing8") {
  for (int danger = 0; danger <= 4; ++danger)
    for (int p = PPAWN; p <= ROOK; ++p)
      for (const bool drop : {true, false})
        for (int band = 0; band < BANDS; ++band) push_back(new DefenseKing8(static_cast<Ptype>(p), drop, danger));
}

void DefenseKing8Group::show(std::ostream& os, int nameWidth, FeatureRange range,
                             const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int DefenseKing8Group::findMatch(const state::NumEffectState& state, Move move,
                                 const MoveRatingContext& context) const {
  const Position king = state.kingSquareOf(state.turn());
  // Without the own king there is no block to defend.
  if (king.isPieceStand() || !defendsKingBlock(state, move, king)) return -1;
  // The layout follows the constructor: danger, then type, then drop before board move, then band.
  // The constructor provides features only for danger values 0 to 4.
  return ((context.attackedKingNeighbours * 14 + move.ptype() - PPAWN) * 2 + (move.isDrop() ? 0 : 1)) * BANDS +
         context.progressClass();
}

}  // namespace zuk::rating

#include "rating/threatmate_features.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "rating/move_rating_context.h"
#include "rating/piece_reach.h"
#include "state/apply_move.h"

#include <cstdlib>

namespace zuk::rating {

namespace {

// The moved piece on its destination bears on the block around the opponent king: it covers the
// block, or the first piece on its line toward the block attacks the line's entry square, or
// that piece is the only one between the destination and the king on a line through the king
// (the opponent king's line end in the line's direction), so that moving it away opens the line.
bool movedPieceBearsOnKing(const state::NumEffectState& state, Move move, Position king) {
  const KingBlockReach reach = kingBlockReach(state, move.ptypeO(), move.to(), king);
  if (reach.covers) return true;
  if (reach.blocker.isPieceStand()) return false;
  if (state.hasEffectByNumber(state.boardWord(reach.blocker).number(), reach.target)) return true;
  const Direction towardKing = BoardTable::shortDirection(BoardTable::shortOffsetNotKnight(move.to(), reach.target));
  return state.kingLineEnd(alt(move.player()), towardKing) == reach.blocker;
}

PieceMask unpromotedKnightsAttacking(const state::NumEffectState& state, Player p, Position square) {
  return (state.attackersOf(p, square) & KNIGHT_NUMBERS) - state.promotedMask();
}

}  // namespace

bool threatmateKnightTest(const state::NumEffectState& state, Move move, Position opponentKing) {
  const Player mover = move.player();
  const Player opponent = alt(mover);
  PieceMask captured;
  if (move.isCapture()) captured.set(state.boardWord(move.to()).number());
  const bool capturedKnight = move.isCapture() && unpromote(move.capturePtype()) == KNIGHT;
  const bool knightInHand = state.hasPieceOnStand(mover, KNIGHT);
  const int sign = mover == BLACK ? 1 : -1;
  for (const Offset jump : {Offset(sign, 2 * sign), Offset(-sign, 2 * sign)}) {
    const Position square = opponentKing + jump;
    if (!square.isOnBoard()) continue;
    if ((state.attackersOf(opponent, square) - captured).any()) continue;
    const Piece standing = state.boardWord(square);
    if (standing.isEmptyCell() && (capturedKnight || knightInHand)) return true;
    if (standing.canMoveOn(mover) && unpromotedKnightsAttacking(state, mover, square).any()) return true;
  }
  return false;
}

bool threatmatePreTest(const state::NumEffectState& state, Move move) {
  const Player mover = move.player();
  const Player opponent = alt(mover);
  const Position king = state.kingSquareOf(opponent);
  if (king.isPieceStand()) return false;
  const Position to = move.to();
  const Position from = move.from();
  if (!move.isPass()) {
    if (movedPieceBearsOnKing(state, move, king)) return true;
    if (isKingNeighbour(to, king)) return true;
    // The move blocks a line of the opponent, or opens one of the mover.
    if (hasLongLineOf(state, opponent, to)) return true;
    if (!move.isDrop() && hasLongLineOf(state, mover, from)) return true;
  }
  const state::King8Info info(state.king8Info(opponent));
  if (move.isCapture()) {
    // The captured piece may have been a guard of the king's neighbourhood.
    if (coversKingBlockOrBlockerDoes(state, move.capturePtypeO(), to, king)) return true;
    if (info.unguardedEmptyTargets() != 0) return true;
    if (info.liberties() == 0 && threatmateKnightTest(state, move, king)) return true;
  }
  const Position ownKing = state.kingSquareOf(mover);
  if (ownKing.isOnBoard() && state.hasEffectAt(opponent, ownKing))
    return info.unguardedEmptyTargets() != 0 || info.unguardedTargets() != 0 || info.liberties() == 0;
  if (info.liberties() != 0) return false;
  // A king without a free neighbour: knight checks are what is left to prepare.
  if (move.ptype() == KNIGHT && to.y() == king.y() + 4 * (mover == BLACK ? 1 : -1)) {
    const int dx = std::abs(to.x() - king.x());
    if (dx == 0 || dx == 2) return true;
  }
  if (move.isDrop()) return false;
  if (state.hasPieceOnStand(mover, KNIGHT) && PtypeTable::effect(newPtypeO(mover, KNIGHT), from, king).hasEffect())
    return true;
  return unpromotedKnightsAttacking(state, mover, from).any();
}

bool isThreatmate(state::NumEffectState& state, Move move) {
  if (!threatmatePreTest(state, move)) return false;
  bool result = false;
  if (move.player() == BLACK)
    state::makeUnmakeMove<BLACK>(state, move, ThreatmateCallback<BLACK>{&state, &result});
  else
    state::makeUnmakeMove<WHITE>(state, move, ThreatmateCallback<WHITE>{&state, &result});
  return result;
}

bool Threatmate::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  // The move is made and undone on the caller's position, which is therefore never a const
  // object (see the header).
  return isThreatmate(const_cast<state::NumEffectState&>(state), move);
}

ThreatmateGroup::ThreatmateGroup() : Group("Threatmate") {
  for (int band = 0; band < MoveRatingContext::PROGRESS_CLASSES; ++band) push_back(new Threatmate);
}

void ThreatmateGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                           const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int ThreatmateGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  return front().match(state, move, context) ? context.progressClass() : -1;
}

}  // namespace zuk::rating

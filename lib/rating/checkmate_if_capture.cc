/*
 * Decides whether every opponent capture on a move's destination leads to a checkmate that a
 * fixed-depth search proves. checkmateIfCapturePreTest is a cheap filter on the position before
 * the move. Only when it passes does checkmateIfCapture make the move, search each opponent
 * capture onto the destination, and undo the move. The knight helpers cover positions where a
 * capture clears the last guard of a square from which a knight could check.
 */
#include "rating/checkmate_if_capture.h"

#include "checkmate/fixed_depth_searcher.h"
#include "move_generation/move_to.h"
#include "rating/move_rating_context.h"
#include "rating/piece_reach.h"
#include "state/apply_move.h"

#include <array>

namespace zuk::rating {

namespace {

// The two squares from which a knight of `mover` would check the king on `king`.
std::array<Position, 2> knightCheckSquares(Player mover, Position king) {
  const int sign = mover == BLACK ? 1 : -1;
  // These are the squares one file to either side and two ranks away, on the side from which the
  // mover's knights advance; the sign flips with the player.
  return {king + Offset(sign, 2 * sign), king + Offset(-sign, 2 * sign)};
}

bool unpromotedKnightAttacks(const state::NumEffectState& state, Player p, Position square) {
  // Promoted knights keep knight numbers but do not jump, so they are subtracted.
  return ((state.attackersOf(p, square) & KNIGHT_NUMBERS) - state.promotedMask()).any();
}

// Capturing the O piece `captured` on the destination removes the last guard of a knight check
// against a king without a free neighbour.
bool captureOpensKnightCheck(const state::NumEffectState& state, Player mover, Piece captured, Position king) {
  const Player opponent = alt(mover);
  PieceMask capturedMask;
  capturedMask.set(captured.number());
  const bool capturedKnight = unpromote(captured.ptype()) == KNIGHT;
  const bool knightInHand = state.hasPieceOnStand(mover, KNIGHT);
  for (const Position square : knightCheckSquares(mover, king)) {
    // Squares off the board, or guarded by any opponent piece other than the captured one, stay
    // covered after the capture and are skipped.
    if (!square.isOnBoard() || (state.attackersOf(opponent, square) - capturedMask).any()) continue;
    // An empty square and a captured knight: that knight goes into the mover's hand and can be
    // dropped there with check.
    if (state.boardWord(square).isEmptyCell() && capturedKnight) return true;
    // A square the captured piece guarded can then be reached by a knight from the hand (the
    // captured one or one already held) or by an unpromoted knight's jump.
    if (state.hasEffectByNumber(captured.number(), square) &&
        (capturedKnight || knightInHand || unpromotedKnightAttacks(state, mover, square)))
      return true;
  }
  return false;
}

// The O piece `attacker` is the only guard of a knight-check square: taking with it (or, when
// it stands there, a knight dropped onto its square after it leaves) lets a knight check come.
bool capturerGuardsKnightCheck(const state::NumEffectState& state, Player mover, Piece attacker, Position king) {
  const Player opponent = alt(mover);
  PieceMask attackerMask;
  attackerMask.set(attacker.number());
  const bool knightInHand = state.hasPieceOnStand(mover, KNIGHT);
  for (const Position square : knightCheckSquares(mover, king)) {
    if (!square.isOnBoard() || (state.attackersOf(opponent, square) - attackerMask).any()) continue;
    // The attacker stands on the check square itself, so once it leaves to capture, a knight from
    // the hand can be dropped there.
    if (square == attacker.square() && knightInHand) return true;
    if (!state.hasEffectByNumber(attacker.number(), square)) continue;
    const Piece standing = state.boardWord(square);
    // A square not holding a mover's piece that an unpromoted knight of the mover can jump to.
    if (!standing.isPlayerPiece(mover) && unpromotedKnightAttacks(state, mover, square)) return true;
    if (standing.isEmptyCell() && knightInHand) return true;
  }
  return false;
}

// Every O piece that can take on the destination leaves a hole near its king when it does.
bool everyCapturerLeavesAHole(const state::NumEffectState& state, Move move, Position king, state::King8Info info) {
  const Player mover = move.player();
  for (PieceMask attackers = state.attackersOf(alt(mover), move.to()); attackers.any();) {
    const Piece attacker = state.pieceWord(attackers.takeOneBit());
    const Position square = attacker.square();
    if (coversKingBlockOrBlockerDoes(state, attacker.ptypeO(), square, king)) continue;
    if (isKingNeighbour(square, king)) continue;
    if (hasLongLineOf(state, mover, square)) continue;
    // A capturer that none of the three skips covers passes only when the king has no liberties
    // and the capturer is the sole guard of a knight check; otherwise the whole test fails.
    if (info.liberties() != 0 || !capturerGuardsKnightCheck(state, mover, attacker, king)) return false;
  }
  return true;
}

template <Player O>
bool checkmateIfCaptureAfterMoveOf(state::NumEffectState& state, Position to, int depth) {
  constexpr Player M = alt(O);
  const Position moverKing = state.kingSquareOf(M);
  // It is O's turn here. If O attacks the mover's king after the move, false is returned without
  // searching.
  if (moverKing.isOnBoard() && state.hasEffectAt(O, moverKing)) return false;
  move_generation::MoveVector captures;
  {
    move_generation::MoveStore store(captures);
    move_generation::generateMovesToSquare<O>(state, to, store);
  }
  // With no opponent capture onto the square, there is nothing to answer with mate.
  if (captures.empty()) return false;
  // In check from another piece, or from two, only the king may answer by taking.
  bool kingCapturesOnly = false;
  const Position king = state.kingSquareOf(O);
  if (king.isOnBoard()) {
    const PieceMask checkers = state.attackersOf(M, king);
    kingCapturesOnly = checkers.any() && (checkers.hasMultipleBit() || !checkers.test(state.boardWord(to).number()));
  }
  checkmate::FixedDepthSearcher searcher(state);
  for (const Move capture : captures) {
    if (kingCapturesOnly && capture.ptype() != KING) continue;
    // A capture whose search gives a nonzero proof number is not shown mated within depth, so it
    // refutes the result. When every capture is skipped, the loop ends and true is returned.
    if (searcher.attackAfterMoveWithoutProofPiecesOfTurn(capture, depth).proof() != 0) return false;
  }
  return true;
}

}  // namespace

bool checkmateIfCapturePreTest(const state::NumEffectState& state, Move move) {
  const Player mover = move.player();
  const Player opponent = alt(mover);
  const Position king = state.kingSquareOf(opponent);
  if (king.isPieceStand()) return false;
  const Position to = move.to();
  // A destination the opponent does not attack cannot be captured, so there is nothing to test.
  if (!state.hasEffectAt(opponent, to)) return false;
  // Each true below marks a case worth the full search, not a proof; a destination next to the
  // king is always searched.
  if (isKingNeighbour(to, king)) return true;
  const Piece captured = state.boardWord(to);
  if (move.isCapture() && coversKingBlock(state, captured.ptypeO(), to, king)) return true;
  if (!move.isDrop()) {
    const Position from = move.from();
    if (hasLongLineOf(state, mover, from) || (isKingNeighbour(from, king) && state.hasEffectAt(mover, from)))
      return true;
  }
  const state::King8Info info(state.king8Info(opponent));
  const Position moverKing = state.kingSquareOf(mover);
  // When the mover's own king is attacked, any unguarded square around the opponent king, or no
  // liberties, is enough to search.
  if (moverKing.isOnBoard() && state.hasEffectAt(opponent, moverKing) &&
      (info.unguardedEmptyTargets() != 0 || info.unguardedTargets() != 0 || info.liberties() == 0))
    return true;
  if (move.isCapture()) {
    if (info.unguardedEmptyTargets() != 0) return true;
    if (info.liberties() == 0 && captureOpensKnightCheck(state, mover, captured, king)) return true;
  }
  // This is reached only after the destination was found guarded by the opponent, so at least one
  // capturer is examined.
  return everyCapturerLeavesAHole(state, move, king, info);
}

bool checkmateIfCaptureAfterMove(state::NumEffectState& state, Position to, int depth) {
  return state.turn() == BLACK ? checkmateIfCaptureAfterMoveOf<BLACK>(state, to, depth)
                               : checkmateIfCaptureAfterMoveOf<WHITE>(state, to, depth);
}

bool checkmateIfCapture(state::NumEffectState& state, Move move, int depth) {
  CheckmateIfCaptureCallback callback{&state, depth};
  // The result is filled through the callback during makeUnmakeMove and read once it returns.
  state::makeUnmakeMove(state, move, callback);
  return callback.result;
}

bool CheckmateIfCapture::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  if (!state.hasEffectAt(alt(move.player()), move.to())) return false;
  if (!checkmateIfCapturePreTest(state, move)) return false;
  // The move is made and undone on the caller's position (see the header).
  return checkmateIfCapture(const_cast<state::NumEffectState&>(state), move, 0);
}

CheckmateIfCaptureGroup::CheckmateIfCaptureGroup() : Group("CheckmateCap") {
  for (int band = 0; band < MoveRatingContext::PROGRESS_CLASSES; ++band) push_back(new CheckmateIfCapture);
}

void CheckmateIfCaptureGroup::show(std::ostream& os, int nameWidth, FeatureRange range,
                                   const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int CheckmateIfCaptureGroup::findMatch(const state::NumEffectState& state, Move move,
                                       const MoveRatingContext& context) const {
  // There is one feature per progress class; the first one's match decides, and the class picks
  // the copy.
  return front().match(state, move, context) ? context.progressClass() : -1;
}

}  // namespace zuk::rating

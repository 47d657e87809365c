#ifndef ZUK_STATE_APPLY_MOVE_H
#define ZUK_STATE_APPLY_MOVE_H

#include "core/basic_type.h"
#include "state/move_undo_record.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::state {

// Make, callback and undo: how every search examines a move. The move is made in place on the
// search's own NumEffectState, the caller's function runs on the new position (the opponent to
// move, every attack set, pin and King8Info exact, the change sets describing this move), and
// the move is taken back. The position is never copied, and the undo record lives on this
// function's stack.
//
// One function per moving player, kind of move and callback type: the callback's body is
// compiled into it, so nothing is called indirectly and nothing is allocated. The callback is
// any function object called as f(Position) with the destination (0 for a pass); it returns
// results through what it points to.
//
// The callback may make and undo further moves on the same position, nested to any depth, and
// change fields for a while (hand the move back by flipping the turn), as long as it leaves the
// position as it found it; after the undo the change sets read "everything changed".
//
// Nothing is checked: the move must be legal for P, the side to move. If the callback throws
// (the searches stop by throwing), nothing here catches it and the move stays made: the turn
// flipped, the pawn-file bits changed, the undo record lost. Whoever catches the exception
// must drop the position or restore it from a copy.

// Access to the pawn files for the wrappers below, which are no members of the position.
struct MakeUnmakeAccess {
  static void setPawnFile(NumEffectState& s, Player p, Position square) {
    s.pawnMask_[playerToIndex(p)] |= fileBit(square);
  }
  static void clearPawnFile(NumEffectState& s, Player p, Position square) {
    s.pawnMask_[playerToIndex(p)] &= ~fileBit(square);
  }
};

// A pawn that promotes: pawns carry the lowest numbers.
inline constexpr int LAST_PAWN_NUMBER = PAWN_NUMBER_RANGE.last();

// Drops a piece of the basic type from P's hand on the empty square, runs f(to), takes it back.
template <Player P, class F>
void makeUnmakeDrop(NumEffectState& state, Position to, Ptype ptype, F&& f) {
  DropUndoRecord record;
  state.applyDrop<P>(to, ptype, record);
  const bool pawn = ptype == PAWN;
  if (pawn) MakeUnmakeAccess::setPawnFile(state, P, to);
  state.changeTurn();
  f(to);
  state.changeTurn();
  if (pawn) MakeUnmakeAccess::clearPawnFile(state, P, to);
  state.revertDrop<P>(to, ptype, record);
}

// Moves P's piece to the empty square (promoting when promoteMask is Move::PROMOTION_BIT), runs
// f(to), takes the move back.
template <Player P, class F>
void makeUnmakeSimpleMove(NumEffectState& state, Position from, Position to, int promoteMask, F&& f) {
  SimpleMoveUndoRecord record;
  state.applySimpleMove<P>(from, to, promoteMask, record);
  const bool pawnPromotes = promoteMask != 0 && record.number <= LAST_PAWN_NUMBER;
  if (pawnPromotes) MakeUnmakeAccess::clearPawnFile(state, P, from);
  state.changeTurn();
  f(to);
  state.changeTurn();
  if (pawnPromotes) MakeUnmakeAccess::setPawnFile(state, P, from);
  state.revertSimpleMove<P>(from, to, record);
}

// Captures the piece `captured` standing on `to` with P's piece on `from`, runs f(to), takes the
// capture back.
template <Player P, class F>
void makeUnmakeCapture(NumEffectState& state, Position from, Position to, Piece captured, int promoteMask, F&& f) {
  CaptureUndoRecord record;
  state.applyCapture<P>(from, to, captured, promoteMask, record);
  state.changeTurn();
  const bool pawnCaptured = captured.ptype() == PAWN;
  if (pawnCaptured) MakeUnmakeAccess::clearPawnFile(state, alt(P), to);
  const bool pawnPromotes = promoteMask != 0 && record.moverNumber <= LAST_PAWN_NUMBER;
  if (pawnPromotes) MakeUnmakeAccess::clearPawnFile(state, P, from);
  f(to);
  if (pawnPromotes) MakeUnmakeAccess::setPawnFile(state, P, from);
  if (pawnCaptured) MakeUnmakeAccess::setPawnFile(state, alt(P), to);
  state.changeTurn();
  state.revertCapture<P>(from, to, captured, record);
}

// A move of P, its kind read from the move and the board. A pass flips the turn around f(0);
// during the call its change sets are empty, since a pass changes no attack.
template <Player P, class F>
void makeUnmakeMove(NumEffectState& state, Move move, F&& f) {
  if (move.isPass()) {
    PassUndoRecord record;
    state.applyPass(record);
    f(Position::STAND());
    state.revertPass(record);
    return;
  }
  const Position to = move.to();
  const Position from = move.from();
  if (from.isPieceStand()) {
    makeUnmakeDrop<P>(state, to, move.ptype(), f);
    return;
  }
  const Piece target = state.pieceAt(to);
  if (target.isEmptyCell())
    makeUnmakeSimpleMove<P>(state, from, to, move.promoteMask(), f);
  else
    makeUnmakeCapture<P>(state, from, to, target, move.promoteMask(), f);
}

// The dispatch for callers that know the player only at run time: the mover is in the top bits
// of the word (a pass holds the player alone).
template <class F>
void makeUnmakeMove(NumEffectState& state, Move move, F&& f) {
  if (move.player() == WHITE)
    makeUnmakeMove<WHITE>(state, move, f);
  else
    makeUnmakeMove<BLACK>(state, move, f);
}

}  // namespace zuk::state

#endif

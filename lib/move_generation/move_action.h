#ifndef ZUK_MOVE_GENERATION_MOVE_ACTION_H
#define ZUK_MOVE_GENERATION_MOVE_ACTION_H

#include "core/basic_type.h"
#include "core/ptype_table.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Append actions: what a per-piece generator does with each move it finds. The generators are
// written once, generic over the action, so that the plain list, the list of safe moves and the
// target-filtered list of the same piece always hold the same moves in the same order, less the
// moves the action refuses. An action is any object callable as action(Move).
//
// - MoveStore (move_list.h): appends every move.
// - SafeMoveFilter<P>: appends a move only when its destination is safe for the moving piece.
// - TargetFilter<P>: appends a move only when the moved piece does not attack a given square
//   from its destination.

// Appends a move of P only when the opponent does not attack its destination once the moving
// piece has left `vacated`, its own square: a long line of the opponent that runs through the
// vacated square on toward the destination counts. Every destination a piece can reach is next
// to its square, on an open line from it, or a knight jump away, which is exactly where the
// position's answer with one square ignored is exact. The test looks only at the destination, so
// a promoting move and its plain twin are accepted or refused together.
template <Player P>
class SafeMoveFilter {
 public:
  SafeMoveFilter(const state::NumEffectState& state, MoveStore& store, Position vacated)
      : state_(state), store_(store), vacated_(vacated) {}

  void operator()(Move move) {
    if (!state_.hasEffectIgnoringSquare<alt(P)>(move.to(), vacated_)) store_.push(move);
  }

  Position vacated() const { return vacated_; }

 private:
  const state::NumEffectState& state_;
  MoveStore& store_;
  Position vacated_;
};

// Appends a move of P only when the moved piece, with its type after the move and standing on
// the destination, would not attack `target`; the rest of the board is read as it stands before
// the move. Generators of moves that open a line onto the target use it to leave out the moves
// that attack the target directly, which another pass lists.
template <Player P>
class TargetFilter {
 public:
  TargetFilter(const state::NumEffectState& state, MoveStore& store, Position target)
      : state_(state), store_(store), target_(target) {}

  void operator()(Move move) {
    if (!attacksTarget(move.ptypeO(), move.to())) store_.push(move);
  }

  // Whether a piece of this kind standing on `from` reaches the target: a one-step reach always,
  // a reach along a line only when every cell between is empty.
  bool attacksTarget(PtypeO ptypeO, Position from) const {
    const EffectContent effect = PtypeTable::effect(ptypeO, Offset32(target_, from));
    if (!effect.hasEffect()) return false;
    if (effect.hasUnblockableEffect()) return true;
    const Offset step = effect.offset();
    for (Position p = from + step; p != target_; p += step)
      if (!state_.boardWord(p).isEmptyCell()) return false;
    return true;
  }

  Position target() const { return target_; }

 private:
  const state::NumEffectState& state_;
  MoveStore& store_;
  Position target_;
};

}  // namespace zuk::move_generation

#endif

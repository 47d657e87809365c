#ifndef ZUK_MOVE_GENERATION_DISCOVERED_ATTACK_H
#define ZUK_MOVE_GENERATION_DISCOVERED_ATTACK_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Discovered attacks: the moves of one own piece (the blocker) that stands on a line between a
// target square and an own long-range piece whose line reaches the blocker from the far side.
// Moving the blocker off that line lets the long-range piece attack the target. The generator
// of moves attacking a square finds such blockers while it scans the lines through the target
// and hands each one here with the class of its line in `excludedLines`.
//
// The moves are exactly the board moves of the blocker as the per-piece generators list them
// (same order, same promotion forms, pins kept the same way), less two kinds:
// - moves along an excluded line (a move along the line being opened keeps it closed);
// - moves after which the moved piece itself attacks the target from its destination, judged
//   with its type after the move and the board before it: those are direct attacks, which the
//   direct passes of the attack generator list. A promoting form refused this way is not
//   replaced by its plain twin.
// Sharing the per-piece generators keeps the two lists from drifting apart; the target filter
// is the append action they are run with.
//
// Line classes (bits of a LineMask): 0 the UL-DR diagonal, 1 the file, 2 the UR-DL diagonal,
// 3 the rank; the same numbers for both players.

// Whether a piece of kind `ptypeO` standing on `from` attacks `target`, the board read as it
// stands: one step or a knight jump always, a line only when every cell between is empty.
bool attacksTargetFrom(const state::NumEffectState& state, PtypeO ptypeO, Position from, Position target);

// What the family works with: the position, the end of the caller's move list (advanced by each
// append) and the target. Called with a move, it is the target filter: it appends the move
// unless the moved piece would attack the target from the destination.
struct DiscoveredAttackContext {
  const state::NumEffectState& state;
  Move*& out;
  Position target;

  void operator()(Move move) const {
    if (!attacksTargetFrom(state, move.ptypeO(), move.to(), target)) *out++ = move;
  }
};

// The dispatch by the blocker's type. A pinned knight gives nothing; every other type goes
// through its pin entry. `blocker` is one of P's pieces on the board; the caller leaves room for
// every move one piece can make.
template <Player P>
void generateDiscoveredAttacks(const state::NumEffectState& state, Piece blocker,
                               const DiscoveredAttackContext& context, LineMask excludedLines);

// Pin entry of type T (every type but KNIGHT; GOLD stands for the gold-like promoted pieces
// too): a blocker pinned against P's own king keeps only its pin line, that is every other line
// is added to `excludedLines`; then the mover of T runs.
template <Player P, Ptype T>
void generateDiscoveredAttacksWithPin(const state::NumEffectState& state, Piece blocker,
                                      const DiscoveredAttackContext& context, LineMask excludedLines);

// The mover of type T: every move of the blocker off the excluded lines, through the target
// filter, in the per-piece order:
//   PAWN    U, promoting only into the zone
//   LANCE   capture at the end of its line first, then back toward the lance; ranks 1-2
//           promoting only, rank 3 both, farther plain
//   KNIGHT  UUL, UUR (the mask is not read); from ranks 3-4 promoting only, rank 5 both,
//           farther plain
//   SILVER  UL, DR, UR, DL, U; both forms when the origin or destination is in the zone
//   GOLD    UL, UR, U, D, L, R, keeping the piece's own (possibly promoted) type
//   KING    UL, DR, U, D, UR, DL, L, R, onto the squares its King8Info lets it step to
//   BISHOP, ROOK: lines nearest first then the capture at the end, one form each (promoting
//           when the origin or destination is in the zone); PBISHOP lines then steps U D L R;
//           PROOK steps UL DR UR DL then lines
template <Player P, Ptype T>
void generateDiscoveredAttacks(const state::NumEffectState& state, Piece blocker,
                               const DiscoveredAttackContext& context, LineMask excludedLines);

}  // namespace zuk::move_generation

#endif

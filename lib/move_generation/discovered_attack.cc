/*
 * Lists discovered attacks by running the per-piece move generators over one blocker, with
 * DiscoveredAttackContext as their append action, so that each candidate move passes the target
 * filter built on attacksTargetFrom. The dispatch on the blocker's type sends it to its pin entry,
 * which narrows the allowed lines to the pin line when the blocker is pinned to its own king, and
 * then to the mover of its type. The templates are defined only in this file, so every player and
 * type pair is instantiated explicitly at the end.
 */
#include "move_generation/discovered_attack.h"

#include "core/ptype_table.h"
#include "move_generation/piece_on_board.h"

namespace zuk::move_generation {

bool attacksTargetFrom(const state::NumEffectState& state, PtypeO ptypeO, Position from, Position target) {
  // The table gives what the kind reaches at the displacement from `from` to `target`; an empty
  // entry means the target lies off every move of the kind, however the board stands.
  const EffectContent effect = PtypeTable::effect(ptypeO, Offset32(target, from));
  if (!effect.hasEffect()) return false;
  // A one-step move or a knight jump cannot be blocked, so no cell needs reading.
  if (effect.hasUnblockableEffect()) return true;
  const Offset step = effect.offset();
  // Reads only the cells strictly between: the loop stops before `target`, so whatever stands on
  // the target itself does not block. For example, a line four cells long reads the three cells
  // between.
  for (Position square = from + step; square != target; square += step)
    if (!state.boardWord(square).isEmptyCell()) return false;
  return true;
}

template <Player P, Ptype T>
void generateDiscoveredAttacks(const state::NumEffectState& state, Piece blocker,
                               const DiscoveredAttackContext& context, LineMask excludedLines) {
  // The context is the append action, so each move the restricted generator lists goes through the
  // target filter before it reaches the caller's list.
  generatePtypeMovesRestricted<P, T>(state, blocker, context, excludedLines);
}

template <Player P, Ptype T>
void generateDiscoveredAttacksWithPin(const state::NumEffectState& state, Piece blocker,
                                      const DiscoveredAttackContext& context, LineMask excludedLines) {
  // The line being opened is never the pin line: on it, one neighbour of the blocker is the own
  // long-range piece, which is neither P's king nor the piece that pins.
  if (isPinned<P>(state, blocker)) excludedLines = pinRestrictionMask<P>(state, blocker, excludedLines);
  // The mask is passed by value, so narrowing it for a pin leaves the caller's mask unchanged.
  generateDiscoveredAttacks<P, T>(state, blocker, context, excludedLines);
}

template <Player P>
void generateDiscoveredAttacks(const state::NumEffectState& state, Piece blocker,
                               const DiscoveredAttackContext& context, LineMask excludedLines) {
  switch (blocker.ptype()) {
    // Promoted pawn, lance, knight and silver fall through to GOLD because they move as a gold
    // does; the GOLD mover keeps the piece's own type in the moves it builds.
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER:
    case GOLD: generateDiscoveredAttacksWithPin<P, GOLD>(state, blocker, context, excludedLines); break;
    case PBISHOP: generateDiscoveredAttacksWithPin<P, PBISHOP>(state, blocker, context, excludedLines); break;
    case PROOK: generateDiscoveredAttacksWithPin<P, PROOK>(state, blocker, context, excludedLines); break;
    case KING: generateDiscoveredAttacksWithPin<P, KING>(state, blocker, context, excludedLines); break;
    case PAWN: generateDiscoveredAttacksWithPin<P, PAWN>(state, blocker, context, excludedLines); break;
    case LANCE: generateDiscoveredAttacksWithPin<P, LANCE>(state, blocker, context, excludedLines); break;
    case KNIGHT:
      // No knight jump stays on a line, so a pinned knight has no move at all.
      if (!isPinned<P>(state, blocker)) generateDiscoveredAttacks<P, KNIGHT>(state, blocker, context, excludedLines);
      break;
    case SILVER: generateDiscoveredAttacksWithPin<P, SILVER>(state, blocker, context, excludedLines); break;
    case BISHOP: generateDiscoveredAttacksWithPin<P, BISHOP>(state, blocker, context, excludedLines); break;
    case ROOK: generateDiscoveredAttacksWithPin<P, ROOK>(state, blocker, context, excludedLines); break;
    default: break;  // an empty or border cell
  }
}

// The templates are defined only in this file, so each combination named elsewhere must be emitted
// here or linking fails.
#define ZUK_INSTANTIATE_DISCOVERED_MOVER(P, T)                                                                       \
  template void generateDiscoveredAttacks<P, T>(const state::NumEffectState&, Piece, const DiscoveredAttackContext&, \
                                                LineMask);

#define ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, T)                                          \
  ZUK_INSTANTIATE_DISCOVERED_MOVER(P, T)                                                    \
  template void generateDiscoveredAttacksWithPin<P, T>(const state::NumEffectState&, Piece, \
                                                       const DiscoveredAttackContext&, LineMask);

// Per player this emits the dispatch, the knight mover alone (knights have no pin entry), and both
// the pin entry and the mover for every other type the dispatch reaches.
#define ZUK_INSTANTIATE_DISCOVERED(P)                                                                             \
  template void generateDiscoveredAttacks<P>(const state::NumEffectState&, Piece, const DiscoveredAttackContext&, \
                                             LineMask);                                                           \
  ZUK_INSTANTIATE_DISCOVERED_MOVER(P, KNIGHT)                                                                     \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, PAWN)                                                                   \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, LANCE)                                                                  \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, SILVER)                                                                 \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, GOLD)                                                                   \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, KING)                                                                   \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, BISHOP)                                                                 \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, ROOK)                                                                   \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, PBISHOP)                                                                \
  ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY(P, PROOK)

ZUK_INSTANTIATE_DISCOVERED(BLACK)
ZUK_INSTANTIATE_DISCOVERED(WHITE)

#undef ZUK_INSTANTIATE_DISCOVERED
#undef ZUK_INSTANTIATE_DISCOVERED_PIN_ENTRY
#undef ZUK_INSTANTIATE_DISCOVERED_MOVER

}  // namespace zuk::move_generation

#ifndef ZUK_MOVE_GENERATION_PIN_LINE_H
#define ZUK_MOVE_GENERATION_PIN_LINE_H

#include "core/basic_type.h"
#include "core/board_table.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Whether P's piece may move to `to` without leaving a pin against P's own king: always when
// the piece is not pinned, otherwise only when the move stays on the line through the piece and
// the king (either way along it). The attack and check generators test single moves this way
// instead of restricting a whole piece, because they reach each destination from the target's
// side. A knight jump lies on no line, so a pinned knight never passes.
template <Player P>
inline bool staysOnPinLine(const state::NumEffectState& state, Piece piece, Position to) {
  if (!state.pinMask(P).test(piece.number())) return true;
  const Position from = piece.square();
  const Direction toKing = BoardTable::shortDirection(state.kingSquareOf(P) - from);
  const Direction moving = BoardTable::shortDirection(to - from);
  return isBasicDirection(moving) && lineBitIndex(toKing) == lineBitIndex(moving);
}

// Lets the per-piece generators, which hand every move to an action, append at the bare end
// pointer that the attack and check generators pass around.
struct AppendAt {
  Move*& out;
  void operator()(Move move) const { *out++ = move; }
};

}  // namespace zuk::move_generation

#endif

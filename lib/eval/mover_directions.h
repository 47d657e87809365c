#ifndef ZUK_EVAL_MOVER_DIRECTIONS_H
#define ZUK_EVAL_MOVER_DIRECTIONS_H

#include "core/direction.h"
#include "core/player.h"
#include "core/position.h"

namespace zuk::eval {

// The evaluation's shape terms name squares around a piece by the one-square steps seen from a
// player: U toward that player's opponent, D toward its own side. Every such term takes its
// offsets from this one function, so that the gold behind a king, the squares ahead of an
// entering king and the squares around a threatened king cannot disagree on which way is up.
constexpr Offset moverStep(Player p, Direction d) { return blackOffset(d).rotate180If(p); }

}  // namespace zuk::eval

#endif

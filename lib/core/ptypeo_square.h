#ifndef ZUK_CORE_PTYPEO_SQUARE_H
#define ZUK_CORE_PTYPEO_SQUARE_H

#include "core/piece.h"
#include "core/position.h"
#include "core/ptype.h"

namespace zuk {

// One entry of the exchange lists: who attacks (PtypeO) and from where, 8 bytes so that the lists
// copy and sort as plain words.
struct PtypeOSquare {
  PtypeO ptypeO;
  Position square;

  static constexpr PtypeOSquare fromPiece(Piece p) { return PtypeOSquare{p.ptypeO(), p.square()}; }
  constexpr bool operator==(const PtypeOSquare&) const = default;
};

static_assert(sizeof(PtypeOSquare) == 8);

}  // namespace zuk

#endif

#ifndef ZUK_MOVE_GENERATION_DROP_H
#define ZUK_MOVE_GENERATION_DROP_H

#include "core/basic_type.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::move_generation {

// Drops are the widest part of a move list in the middle game (a handful of piece kinds on
// dozens of empty squares), so their generation is specialised on what the player holds:
// generateDrops<P> reads the seven hand counts once, picks the code path of that held set, and
// from then on each square costs one emptiness test and one store per drop, with the rank limits
// and the pawn-file rule built into the path instead of tested per square.
//
// Output order, the same for every held set (callers keep the first moves of a list, and the
// tests compare whole lists): files 9 down to 1 for both players; within a file from the
// player's last rank back toward its own camp (BLACK ranks 1..9, WHITE 9..1); within a square
// ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN. The list is pseudo-legal: a pawn drop that
// mates is listed, and so is any drop made while the own king is in check.
//
// Every generator here appends at `out`, the end of the caller's move list, and advances it;
// none tests the capacity (one call appends at most 531 drops).

// The drop word of type t for P onto square 0: the type's PtypeO in the top byte. Adding a
// square gives the drop.
template <Player P>
constexpr Move dropBase(Ptype t) {
  return Move::makeDirect(static_cast<int32_t>(static_cast<uint32_t>(newPtypeO(P, t)) << 24));
}

// Relative rank r (1 = P's last rank) as the board rank.
template <Player P>
constexpr int boardRankOf(int relativeRank) {
  return P == BLACK ? relativeRank : 10 - relativeRank;
}

// The drops of one fixed set of kinds onto the squares of one file (1..9): KNIGHT, LANCE and
// PAWN as chosen by the flags, and K unrestricted kinds (GOLD, SILVER, BISHOP, ROOK). With K = 1
// to 3 their bases come in m1..mK, in the order they are to be written; with K = 4 ROOK, BISHOP,
// GOLD and SILVER are built in. A member that writes PAWN does not look at the pawn files: it is
// called only for files without P's unpromoted pawn. Squares on which none of the kinds may go
// are not read.
namespace drop_detail {

// The drops of one square of the file, rank `Rank` as P counts it; see generateDropsOnFile.
template <Player P, bool Knight, bool Lance, bool Pawn, int K, int Rank>
[[gnu::always_inline]] inline void generateDropsOnSquare(const state::NumEffectState& state, Move*& out, int fileBase,
                                                         Move m1, Move m2, Move m3) {
  constexpr int firstRank = K > 0 ? 1 : (Lance || Pawn) ? 2 : 3;
  if constexpr (Rank >= firstRank) {
    const int square = fileBase + boardRankOf<P>(Rank);
    if (!state.boardWord(Position::makeDirect(square)).isEmptyCell()) return;
    Move* o = out;
    if constexpr (K == 4) {
      *o++ = Move::makeDirect(dropBase<P>(ROOK).intValue() + square);
      *o++ = Move::makeDirect(dropBase<P>(BISHOP).intValue() + square);
      *o++ = Move::makeDirect(dropBase<P>(GOLD).intValue() + square);
      *o++ = Move::makeDirect(dropBase<P>(SILVER).intValue() + square);
    } else {
      if constexpr (K >= 1) *o++ = Move::makeDirect(m1.intValue() + square);
      if constexpr (K >= 2) *o++ = Move::makeDirect(m2.intValue() + square);
      if constexpr (K >= 3) *o++ = Move::makeDirect(m3.intValue() + square);
    }
    if constexpr (Knight && Rank >= 3) *o++ = Move::makeDirect(dropBase<P>(KNIGHT).intValue() + square);
    if constexpr (Lance && Rank >= 2) *o++ = Move::makeDirect(dropBase<P>(LANCE).intValue() + square);
    if constexpr (Pawn && Rank >= 2) *o++ = Move::makeDirect(dropBase<P>(PAWN).intValue() + square);
    out = o;
  }
}

}  // namespace drop_detail

// The drops of one fixed set of kinds onto the squares of one file (1..9): KNIGHT, LANCE and
// PAWN as chosen by the flags, and K unrestricted kinds (GOLD, SILVER, BISHOP, ROOK). With K = 1
// to 3 their bases come in m1..mK, in the order they are to be written; with K = 4 ROOK, BISHOP,
// GOLD and SILVER are built in. A member that writes PAWN does not look at the pawn files: it is
// called only for files without P's unpromoted pawn. Squares on which none of the kinds may go
// are not read. The nine squares are written out, not looped over, so that the rank limits cost
// nothing.
template <Player P, bool Knight, bool Lance, bool Pawn, int K>
[[gnu::always_inline]] inline void generateDropsOnFile(const state::NumEffectState& state, Move*& out, int file,
                                                       Move m1 = Move(), Move m2 = Move(), Move m3 = Move()) {
  static_assert(K >= 0 && K <= 4);
  static_assert(K > 0 || Knight || Lance || Pawn, "a writer writes at least one kind");
  using drop_detail::generateDropsOnSquare;
  const int fileBase = file * 16 + 1;
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 1>(state, out, fileBase, m1, m2, m3);
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 2>(state, out, fileBase, m1, m2, m3);
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 3>(state, out, fileBase, m1, m2, m3);
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 4>(state, out, fileBase, m1, m2, m3);
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 5>(state, out, fileBase, m1, m2, m3);
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 6>(state, out, fileBase, m1, m2, m3);
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 7>(state, out, fileBase, m1, m2, m3);
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 8>(state, out, fileBase, m1, m2, m3);
  generateDropsOnSquare<P, Knight, Lance, Pawn, K, 9>(state, out, fileBase, m1, m2, m3);
}

// Every drop on the whole board for the held set {PAWN, the unrestricted kind of base m1}.
template <Player P>
inline void generatePawnAndPieceDrops(const state::NumEffectState& state, Move*& out, Move m1) {
  const uint32_t pawnFiles = state.pawnFileMask(P);
  for (int file = 9; file >= 1; --file) {
    if ((pawnFiles >> file) & 1)
      generateDropsOnFile<P, false, false, false, 1>(state, out, file, m1);
    else
      generateDropsOnFile<P, false, false, true, 1>(state, out, file, m1);
  }
}

// Every drop on the whole board for the held set {PAWN, KNIGHT}.
template <Player P>
inline void generatePawnAndKnightDrops(const state::NumEffectState& state, Move*& out) {
  const uint32_t pawnFiles = state.pawnFileMask(P);
  for (int file = 9; file >= 1; --file) {
    if ((pawnFiles >> file) & 1)
      generateDropsOnFile<P, true, false, false, 0>(state, out, file);
    else
      generateDropsOnFile<P, true, false, true, 0>(state, out, file);
  }
}

// Held sets as seven bits, one per hand kind, in the order the hand counts are tested.
enum HeldKindBit : unsigned {
  HELD_PAWN = 1u << 0,
  HELD_LANCE = 1u << 1,
  HELD_KNIGHT = 1u << 2,
  HELD_SILVER = 1u << 3,
  HELD_GOLD = 1u << 4,
  HELD_BISHOP = 1u << 5,
  HELD_ROOK = 1u << 6,
};
inline constexpr int HELD_SET_COUNT = 128;

// The held set of P in the position.
template <Player P>
unsigned heldKinds(const state::NumEffectState& state);

// The code path of one held set, whatever the hand actually holds: tests use it to run every
// path on any board.
template <Player P>
void generateDropsOfHeldSet(const state::NumEffectState& state, Move*& out, unsigned heldSet);

// Every drop of P in the position, in the order described above.
template <Player P>
void generateDrops(const state::NumEffectState& state, Move*& out);

}  // namespace zuk::move_generation

#endif

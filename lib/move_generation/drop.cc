/*
 * Picks, for each player and each of the 128 possible held sets, a drop generator specialised at
 * compile time, and calls the one that matches the hand. unrestrictedKindsOf turns a set into its
 * ordered kinds without rank limits, writeFile binds their drop bases as constants for the file
 * writer, and generateDropsForSet chooses between the plain per-file loop, two dedicated pawn
 * paths and a per-file pawn test. The per-set functions fill a table indexed by the set bits.
 */
#include "move_generation/drop.h"

#include <array>
#include <utility>

namespace zuk::move_generation {
namespace {

// The unrestricted kinds of a held set, in the order a square receives them.
struct UnrestrictedKinds {
  // Number of valid entries in `kinds`, from 0 to 4.
  int count = 0;
  Ptype kinds[4] = {};
};

// The order ROOK, BISHOP, GOLD, SILVER is the per-square output order; for example, a set with
// GOLD and ROOK gives count 2 and kinds {ROOK, GOLD}.
constexpr UnrestrictedKinds unrestrictedKindsOf(unsigned heldSet) {
  UnrestrictedKinds u;
  if (heldSet & HELD_ROOK) u.kinds[u.count++] = ROOK;
  if (heldSet & HELD_BISHOP) u.kinds[u.count++] = BISHOP;
  if (heldSet & HELD_GOLD) u.kinds[u.count++] = GOLD;
  if (heldSet & HELD_SILVER) u.kinds[u.count++] = SILVER;
  return u;
}

// The writer of one file for the set, without or with the pawn.
template <Player P, unsigned Set, bool Pawn>
[[gnu::always_inline]] inline void writeFile(const state::NumEffectState& state, Move*& out, int file) {
  constexpr UnrestrictedKinds u = unrestrictedKindsOf(Set);
  constexpr bool knight = (Set & HELD_KNIGHT) != 0;
  constexpr bool lance = (Set & HELD_LANCE) != 0;
  // The bases are constants of the path, so the writer's additions fold to immediates.
  constexpr Move m1 = u.count >= 1 ? dropBase<P>(u.kinds[0]) : Move();
  constexpr Move m2 = u.count >= 2 ? dropBase<P>(u.kinds[1]) : Move();
  constexpr Move m3 = u.count >= 3 ? dropBase<P>(u.kinds[2]) : Move();
  // A pawn-only set on a file that already holds P's pawn has nothing to drop there, and
  // generateDropsOnFile rejects a writer with no kinds at compile time; this guard skips that
  // call.
  if constexpr (u.count > 0 || knight || lance || Pawn)
    generateDropsOnFile<P, knight, lance, Pawn, u.count>(state, out, file, m1, m2, m3);
}

// The code path of one held set.
template <Player P, unsigned Set>
void generateDropsForSet(const state::NumEffectState& state, Move*& out) {
  constexpr UnrestrictedKinds u = unrestrictedKindsOf(Set);
  constexpr bool pawn = (Set & HELD_PAWN) != 0;
  constexpr bool knight = (Set & HELD_KNIGHT) != 0;
  constexpr bool lance = (Set & HELD_LANCE) != 0;
  if constexpr (Set == 0) {
    return;
  } else if constexpr (!pawn) {
    // With no pawn held, the pawn files do not matter, so every file gets the same writer.
    for (int file = 9; file >= 1; --file) writeFile<P, Set, false>(state, out, file);
  } else if constexpr (u.count == 1 && !knight && !lance) {
    // Pawn plus one unrestricted kind, and pawn plus knight, have whole-board writers of their
    // own.
    generatePawnAndPieceDrops<P>(state, out, dropBase<P>(u.kinds[0]));
  } else if constexpr (u.count == 0 && knight && !lance) {
    generatePawnAndKnightDrops<P>(state, out);
  } else {
    // A file that already holds P's unpromoted pawn gets the same set without the pawn.
    const uint32_t pawnFiles = state.pawnFileMask(P);
    for (int file = 9; file >= 1; --file) {
      // Bit `file` of the mask is set when that file holds P's unpromoted pawn.
      if ((pawnFiles >> file) & 1)
        writeFile<P, Set, false>(state, out, file);
      else
        writeFile<P, Set, true>(state, out, file);
    }
  }
}

using DropPath = void (*)(const state::NumEffectState&, Move*&);

// Entry i of the table is the path of set i, so the set bits index the table directly.
template <Player P, unsigned... Sets>
constexpr std::array<DropPath, HELD_SET_COUNT> makeDropPaths(std::integer_sequence<unsigned, Sets...>) {
  return {&generateDropsForSet<P, Sets>...};
}

template <Player P>
constexpr std::array<DropPath, HELD_SET_COUNT> DROP_PATHS =
    makeDropPaths<P>(std::make_integer_sequence<unsigned, HELD_SET_COUNT>());

}  // namespace

template <Player P>
unsigned heldKinds(const state::NumEffectState& state) {
  // Each bit only records a nonzero count: one drop of a kind per square is listed however many of
  // that kind are held.
  return (state.handCount(P, PAWN) != 0 ? HELD_PAWN : 0u) | (state.handCount(P, LANCE) != 0 ? HELD_LANCE : 0u) |
         (state.handCount(P, KNIGHT) != 0 ? HELD_KNIGHT : 0u) | (state.handCount(P, SILVER) != 0 ? HELD_SILVER : 0u) |
         (state.handCount(P, GOLD) != 0 ? HELD_GOLD : 0u) | (state.handCount(P, BISHOP) != 0 ? HELD_BISHOP : 0u) |
         (state.handCount(P, ROOK) != 0 ? HELD_ROOK : 0u);
}

template <Player P>
void generateDropsOfHeldSet(const state::NumEffectState& state, Move*& out, unsigned heldSet) {
  // Masking to seven bits keeps any unsigned value inside the table.
  DROP_PATHS<P>[heldSet & (HELD_SET_COUNT - 1)](state, out);
}

template <Player P>
void generateDrops(const state::NumEffectState& state, Move*& out) {
  // heldKinds sets only the seven kind bits, so no mask is needed here.
  DROP_PATHS<P>[heldKinds<P>(state)](state, out);
}

template unsigned heldKinds<BLACK>(const state::NumEffectState&);
template unsigned heldKinds<WHITE>(const state::NumEffectState&);
template void generateDropsOfHeldSet<BLACK>(const state::NumEffectState&, Move*&, unsigned);
template void generateDropsOfHeldSet<WHITE>(const state::NumEffectState&, Move*&, unsigned);
template void generateDrops<BLACK>(const state::NumEffectState&, Move*&);
template void generateDrops<WHITE>(const state::NumEffectState&, Move*&);

}  // namespace zuk::move_generation

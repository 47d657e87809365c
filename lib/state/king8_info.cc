#include "state/king8_info.h"

#include "core/assert.h"
#include "core/board_table.h"
#include "state/num_effect_state.h"

#include <bit>
#include <ostream>
#include <utility>

namespace zuk::state {
namespace {

constexpr std::uint64_t laneBit(int lane, int d) { return std::uint64_t{1} << (8 * lane + d); }

// Whether some defender in `defenders` (P's pieces but the king attacking the neighbour in
// direction D) may recapture there. A pinned piece may, only when it stands on the ray from the
// king through that neighbour: it then moves along its own pin line. The walk over pinned
// defenders runs only when every defender is pinned, which is rare.
template <Player P, int D>
bool isGuarded(const NumEffectState& state, Position king, PieceMask defenders, PieceMask pinned) {
  if (defenders.none()) return false;
  if ((defenders - pinned).any()) return true;
  for (PieceMask rest = defenders; rest.any();) {
    const Position square = state.pieceWord(rest.takeOneBit()).square();
    if (BoardTable::longDirection<P>(king, square) == shortToLong(static_cast<Direction>(D))) return true;
  }
  return false;
}

// The lane bits and liberty count unit that the neighbour in direction D adds.
template <Player P, int D>
std::uint64_t contribution(const NumEffectState& state, Position king, PieceMask defendersMask, PieceMask pinned) {
  constexpr Player Q = alt(P);
  const Position neighbour = king + blackOffset(static_cast<Direction>(D)).rotate180If(P);
  const Piece cell = state.boardWord(neighbour);
  if (cell.isEdge()) return 0;
  const EffectSet& attacks = state.effectSet(neighbour);
  const bool empty = cell.isEmptyCell();
  if (!attacks.hasEffect(Q)) {
    if (empty) return laneBit(1, D) | laneBit(2, D) | laneBit(4, D) | King8Info::LIBERTY_COUNT_UNIT;
    if (cell.owner() == P) return 0;
    return laneBit(1, D) | laneBit(2, D) | King8Info::LIBERTY_COUNT_UNIT;
  }
  if (!empty && cell.owner() == Q) return laneBit(2, D);
  const bool guarded = isGuarded<P, D>(state, king, attacks & defendersMask, pinned);
  if (empty) {
    const std::uint64_t lanes = laneBit(2, D) | laneBit(4, D) | laneBit(5, D);
    return guarded ? lanes : lanes | laneBit(0, D) | laneBit(3, D);
  }
  return guarded ? laneBit(5, D) : laneBit(5, D) | laneBit(3, D);
}

// The effect table marks a long line up to the king's square only, so the square just behind
// the king on a checking line shows no attack; yet the king cannot step back along the line.
template <Player P>
std::uint64_t removeLibertiesBehindKing(const NumEffectState& state, Position king, std::uint64_t info) {
  constexpr Player Q = alt(P);
  const std::uint32_t longBits = state.effectSet(king).longEffectBits() & state.onBoardMask(Q).getWord(1);
  for (std::uint32_t bits = longBits; bits != 0; bits &= bits - 1) {
    const int number = EffectSet::FIRST_LONG_NUMBER + std::countr_zero(bits);
    const Position checker = state.pieceWord(number).square();
    const Direction line = BoardTable::longDirection<P>(checker, king);
    ZUK_DEBUG_ASSERT(line != 0);
    const std::uint64_t liberty = laneBit(1, longToShort(line));
    if ((info & liberty) != 0) info -= liberty + King8Info::LIBERTY_COUNT_UNIT;
  }
  return info;
}

}  // namespace

template <Player P>
King8Info makeKing8Info(const NumEffectState& state, Position king, PieceMask pinned) {
  PieceMask defenders = state.onBoardMask(P);
  defenders.reset(Piece::kingNumber(P));
  // Each direction owns its own bit in every lane, so the sum is the union of the lane bits and
  // the count units add up to the liberty count.
  const std::uint64_t sum = [&]<int... D>(std::integer_sequence<int, D...>) {
    return (contribution<P, D>(state, king, defenders, pinned) + ...);
  }
  (std::make_integer_sequence<int, 8>{});
  return King8Info(removeLibertiesBehindKing<P>(state, king, sum));
}

template <Player P>
King8Info makeKing8Info(const NumEffectState& state, Position king) {
  return makeKing8Info<P>(state, king, state.pinMask(P) & state.onBoardMask(P));
}

template King8Info makeKing8Info<BLACK>(const NumEffectState&, Position, PieceMask);
template King8Info makeKing8Info<WHITE>(const NumEffectState&, Position, PieceMask);
template King8Info makeKing8Info<BLACK>(const NumEffectState&, Position);
template King8Info makeKing8Info<WHITE>(const NumEffectState&, Position);

King8Info makeKing8InfoAgainst(Player attacker, const NumEffectState& state) {
  if (attacker == WHITE) return makeKing8Info<BLACK>(state, state.kingSquareOf(BLACK));
  return makeKing8Info<WHITE>(state, state.kingSquareOf(WHITE));
}

King8Info makeKing8InfoAgainst(Player attacker, const NumEffectState& state, PieceMask pinned) {
  if (attacker == WHITE) return makeKing8Info<BLACK>(state, state.kingSquareOf(BLACK), pinned);
  return makeKing8Info<WHITE>(state, state.kingSquareOf(WHITE), pinned);
}

std::ostream& operator<<(std::ostream& os, King8Info info) {
  for (int byte = 3; byte >= 0; --byte) {
    const unsigned bits = info.lane(byte);
    for (int b = 7; b >= 0; --b) os << (((bits >> b) & 1) != 0 ? '1' : '0');
    if (byte != 0) os << ' ';
  }
  return os;
}

}  // namespace zuk::state

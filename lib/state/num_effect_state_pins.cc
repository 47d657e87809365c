// Pins, king lines and the King8Info refresh of NumEffectState.

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "state/king8_info.h"
#include "state/num_effect_state.h"

namespace zuk::state {

template <Player P>
PieceMask NumEffectState::computePins(Position king) {
  PieceMask pins;
  if (king.isPieceStand()) return pins;
  const PieceMask opponents = onBoardMask(alt(P));
  std::uint8_t* lineEnds = kingLineEnds_[playerToIndex(P)];
  // Line k is walked against absolute direction k, towards where an attack travelling in
  // direction k comes from; the piece that ends it is pinned (or, when it is the opponent's,
  // blocks a discovered check) exactly when a long line of the opponent travelling in direction
  // k stops on it.
  for (int k = 0; k < SHORT8_DIRECTION_SIZE; ++k) {
    const Offset walk = -blackOffset(static_cast<Direction>(k));
    Position square = king + walk;
    while (boardWord(square).isEmptyCell()) square += walk;
    lineEnds[k] = static_cast<std::uint8_t>(square.index());
    const Piece end = boardWord(square);
    if (end.isEdge()) continue;
    const int behind = effectedPiece(end.number(), static_cast<Direction>(k));
    if (behind != EffectedPieceTable::NONE && opponents.test(behind)) pins.set(end.number());
  }
  return pins;
}

template PieceMask NumEffectState::computePins<BLACK>(Position);
template PieceMask NumEffectState::computePins<WHITE>(Position);

PieceMask NumEffectState::computePins(Position king, Player p) {
  return p == BLACK ? computePins<BLACK>(king) : computePins<WHITE>(king);
}

void NumEffectState::recomputePins(Player p) { pinMask_[playerToIndex(p)] = computePins(kingSquareOf(p), p); }

namespace {

// P's piece first met walking from the king with `step`, when the attack set of its square shows
// the opponent's line that would run on through it to the king (`pinnedBy`).
template <class Test>
PieceMask firstPieceIfPinned(const NumEffectState& state, Player p, Position king, Offset step, Test&& pinnedBy) {
  Position square = king + step;
  while (state.boardWord(square).isEmptyCell()) square += step;
  const Piece first = state.boardWord(square);
  PieceMask result;
  if (first.isPlayerPiece(p) && pinnedBy(state.effectSet(square))) result.set(first.number());
  return result;
}

}  // namespace

PieceMask NumEffectState::pinnedPiecesByEffect(Position king, Player p) const {
  PieceMask result;
  if (king.isPieceStand()) return result;
  constexpr std::uint32_t LANCE_LONG_BITS = 0x0f;
  // An opponent lance can only come from straight ahead of the king.
  const Offset ahead = p == BLACK ? Offset::makeDirect(-1) : Offset::makeDirect(1);
  result |= firstPieceIfPinned(*this, p, king, ahead,
                               [](const EffectSet& e) { return (e.longEffectBits() & LANCE_LONG_BITS) != 0; });

  const Player opponent = alt(p);
  for (const int number : {38, 39, 36, 37}) {
    const Piece attacker = pieceWord(number);
    if (!onBoardMask(opponent).test(number)) continue;
    const PtypeO basic = newPtypeO(opponent, unpromote(attacker.ptype()));
    const EffectContent reach = PtypeTable::effect(basic, king, attacker.square());
    // A long-range piece next to the king has no cell in between to pin.
    if (!reach.hasBlockableEffect()) continue;
    result |=
        firstPieceIfPinned(*this, p, king, reach.offset(), [number](const EffectSet& e) { return e.test(number); });
  }
  return result;
}

template <Player P>
void NumEffectState::updateKing8Info() {
  const Position king = kingSquareOf(P);
  if (king.isPieceStand()) return;
  king8Infos_[playerToIndex(P)] = makeKing8Info<P>(*this, king).uint64Value();
}

template void NumEffectState::updateKing8Info<BLACK>();
template void NumEffectState::updateKing8Info<WHITE>();

}  // namespace zuk::state

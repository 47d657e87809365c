#include "state/num_effect_state.h"

#include <cstring>

namespace zuk::state {

NumEffectState::NumEffectState(const SimpleState& state) : SimpleState(state) {
  // effectTable_ starts cleared: every EffectSet 0, all three words of both changedEffects
  // sets initialised with word 0 all ones, masks and line ends 0, no effected pieces.
  onBoardMask_[0].clearAll();
  onBoardMask_[1].clearAll();
  promotedMask_.clearAll();
  pinMask_[0].clearAll();
  pinMask_[1].clearAll();
  std::memset(kingLineEnds_, 0, sizeof(kingLineEnds_));
  king8Infos_[0] = king8Infos_[1] = 0;

  effectTable_.init(*this);
  rebuildPieceMasks();
  // Pins and king lines need the finished effect table; the summaries need the pins.
  recomputePins(BLACK);
  recomputePins(WHITE);
  updateKing8Info<BLACK>();
  updateKing8Info<WHITE>();
}

NumEffectState::~NumEffectState() = default;

void NumEffectState::rebuildPieceMasks() {
  for (int p = 0; p < PLAYER_SIZE; ++p) {
    onBoardMask_[p].clearAll();
    effectTable_.effectedMask[p].clearAll();
    effectTable_.effectedChanged[p].clearAll();
  }
  promotedMask_.clearAll();
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = pieceWord(number);
    if (!piece.isOnBoard()) continue;
    onBoardMask_[playerToIndex(piece.owner())].set(number);
    if (piece.isPromoted()) promotedMask_.set(number);
    const EffectSet& attacks = effectSet(piece.square());
    for (const Player p : {BLACK, WHITE}) {
      if (!attacks.hasEffect(p)) continue;
      effectTable_.effectedMask[playerToIndex(p)].set(number);
      effectTable_.effectedChanged[playerToIndex(p)].set(number);
    }
  }
}

}  // namespace zuk::state

#include "eval/ml/piece_stand_combination.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt PieceStandCombination::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PieceStandCombination::evalWithUpdate(const NumEffectState&, Move, const bool[PLAYER_SIZE], OpenMidEndingEval&) {}

template void PieceStandCombination::evalWithUpdate<BLACK>(const NumEffectState&, Move, const bool[PLAYER_SIZE],
                                                           OpenMidEndingEval&);

template void PieceStandCombination::evalWithUpdate<WHITE>(const NumEffectState&, Move, const bool[PLAYER_SIZE],
                                                           OpenMidEndingEval&);

bool checkPossible(const NumEffectState&, Player) { return false; }

}  // namespace zuk::eval::ml

#include "eval/ml/piece_stand_turn_y.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

void PieceStandTurn::eval(const NumEffectState&, OpenMidEndingEval&) {}

template <Player P>
void PieceStandTurn::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PieceStandTurn::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PieceStandTurn::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

MultiInt PieceStandY::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PieceStandY::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PieceStandY::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PieceStandY::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

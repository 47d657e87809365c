#include "eval/ml/pawn_drop.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt PawnDrop::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PawnDrop::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PawnDrop::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PawnDrop::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

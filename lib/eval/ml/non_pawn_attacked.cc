#include "eval/ml/non_pawn_attacked.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

void NonPawnAttacked::eval(const NumEffectState&, OpenMidEndingEval&) {}

template <Player P>
void NonPawnAttacked::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void NonPawnAttacked::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void NonPawnAttacked::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

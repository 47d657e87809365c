#include "eval/ml/non_pawn_attacked_ptype.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

void NonPawnAttackedPtype::eval(const NumEffectState&, OpenMidEndingEval&) {}

template <Player P>
void NonPawnAttackedPtype::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void NonPawnAttackedPtype::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void NonPawnAttackedPtype::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

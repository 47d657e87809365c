#include "eval/ml/ptype_xy.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt Ptypex::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void Ptypex::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void Ptypex::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void Ptypex::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

MultiInt Ptypey::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void Ptypey::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void Ptypey::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void Ptypey::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

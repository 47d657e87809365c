#include "eval/ml/nosupport.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt Nosupport::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void Nosupport::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void Nosupport::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void Nosupport::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

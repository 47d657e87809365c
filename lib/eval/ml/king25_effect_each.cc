#include "eval/ml/king25_effect_each.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

void King25EffectEach::eval(const NumEffectState&, OpenMidEndingEval&) {}

template <Player P>
void King25EffectEach::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void King25EffectEach::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void King25EffectEach::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

#include "eval/ml/king3pieces.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt King3pieces::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void King3pieces::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void King3pieces::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void King3pieces::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

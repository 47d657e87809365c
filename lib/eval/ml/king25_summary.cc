#include "eval/ml/king25_summary.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

template <Player Attacker>
void king25AttackSummary(const NumEffectState&, OpenMidEndingEval&) {}
template void king25AttackSummary<BLACK>(const NumEffectState&, OpenMidEndingEval&);
template void king25AttackSummary<WHITE>(const NumEffectState&, OpenMidEndingEval&);

int King25EffectAttack::eval(const NumEffectState&, const OpenMidEndingEval&) { return 0; }

MultiInt King25EffectDefense::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt King25EffectCount::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

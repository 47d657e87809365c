#include "eval/ml/king25_attack_strength.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt King25Attack::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt King25AttackDefense::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

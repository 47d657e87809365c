#include "eval/ml/drop_forks.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt SilverFork::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt BishopRookFork::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

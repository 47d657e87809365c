#include "eval/ml/king25_rows.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt King25AttackedRows::eval(const NumEffectState&, const OpenMidEndingEval&, Player) { return {}; }

MultiInt King25SafeRows::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

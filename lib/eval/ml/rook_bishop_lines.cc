#include "eval/ml/rook_bishop_lines.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt RookEffect::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt BishopEffect::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

#include "eval/ml/knights_lances.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt KnightBlocked::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt KnightCheck::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt KnightHead::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt LanceEffectPiece::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

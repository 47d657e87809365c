#include "eval/ml/mobility.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt RookMobility::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt BishopMobility::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt LanceMobility::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

#include "eval/ml/golds_silvers.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt SilverRetreatBlocked::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt GoldRetreatBlocked::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt AllGolds::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt GoldSilverNearKing::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

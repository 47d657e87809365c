#include "eval/ml/king_mobility.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt KingMobility::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt KingMobilityWithHand::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

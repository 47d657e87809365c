#include "eval/ml/king_side_blocked.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt KingBothSidesBlocked::eval(const NumEffectState&, const OpenMidEndingEval&, Player) { return {}; }

MultiInt KingSideBlockedXY::eval(const NumEffectState&, const OpenMidEndingEval&, Player) { return {}; }

MultiInt KingSideBlockedX::eval(const NumEffectState&, const OpenMidEndingEval&, Player) { return {}; }

MultiInt KingSideBlockedPattern::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt KingInCorner::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void KingSideBlocked::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void KingSideBlocked::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void KingSideBlocked::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

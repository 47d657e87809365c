#include "eval/ml/piece_stand_value.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt PieceStandValue::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PieceStandValue::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PieceStandValue::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PieceStandValue::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

MultiInt NonPawnStandCount::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt PieceStandPresence::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

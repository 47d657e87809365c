#include "eval/ml/pawn_structure.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt PawnShortage::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt PawnAdvance::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PawnAdvance::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PawnAdvance::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PawnAdvance::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

MultiInt PawnPtypeo::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PawnPtypeo::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PawnPtypeo::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PawnPtypeo::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

MultiInt PtypeYPawnY::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PtypeYPawnY::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PtypeYPawnY::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PtypeYPawnY::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

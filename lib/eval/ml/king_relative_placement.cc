#include "eval/ml/king_relative_placement.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt KingTableValue::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void KingTableValue::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void KingTableValue::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void KingTableValue::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

MultiInt PtypeYy::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PtypeYy::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PtypeYy::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PtypeYy::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

#include "eval/ml/piece_pair.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

int PiecePair::eval(const NumEffectState&, const OpenMidEndingEval&) { return 0; }

template <Player P>
void PiecePair::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PiecePair::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PiecePair::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

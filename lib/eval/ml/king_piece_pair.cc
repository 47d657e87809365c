#include "eval/ml/king_piece_pair.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

void KingPiecePair::eval(const NumEffectState&, OpenMidEndingEval&) {}

template <Player P>
void KingPiecePair::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void KingPiecePair::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void KingPiecePair::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

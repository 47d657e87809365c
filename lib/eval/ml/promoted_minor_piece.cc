#include "eval/ml/promoted_minor_piece.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt PromotedMinorPiece::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

template <Player P>
void PromotedMinorPiece::evalWithUpdate(const NumEffectState&, Move, OpenMidEndingEval&) {}

template void PromotedMinorPiece::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PromotedMinorPiece::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

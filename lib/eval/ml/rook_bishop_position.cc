#include "eval/ml/rook_bishop_position.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt RookPawn::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt BishopHead::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt RookPromoteDefense::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt BishopStandCenterPiece::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

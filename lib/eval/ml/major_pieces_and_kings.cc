#include "eval/ml/major_pieces_and_kings.h"

#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt RookBishopKingRelative::eval(const NumEffectState&, const OpenMidEndingEval&, Player) { return {}; }

MultiInt AllMajors::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt BishopAndKing::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt BishopFacingBishop::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt RookPairRank::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt RookFacingRook::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

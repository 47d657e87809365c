#include "eval/ml/ptype_count_value.h"

#include "eval/ml/open_mid_ending_eval.h"

#include "core/ptype_table.h"

namespace zuk::eval::ml {

using state::NumEffectState;

MultiInt PtypeCountValue::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

namespace {

// Bit PtypeO + 16 of ptypeo_mask follows the count of that owner and type.
void refreshPresence(OpenMidEndingEval& eval, Player owner, Ptype type) {
  const std::uint32_t bit = std::uint32_t{1} << (newPtypeO(owner, type) + 16);
  if (eval.ptype_count[playerToIndex(owner)][type] > 0)
    eval.ptypeo_mask |= bit;
  else
    eval.ptypeo_mask &= ~bit;
}

}  // namespace

template <Player P>
void PtypeCountValue::evalWithUpdate(const NumEffectState&, Move move, OpenMidEndingEval& eval) {
  constexpr Player Q = alt(P);
  int* count = eval.ptype_count[playerToIndex(P)];
  int* boardCount = eval.ptype_board_count[playerToIndex(P)];
  const Ptype after = move.ptype();
  if (move.isDrop()) {
    ++boardCount[after];
    return;
  }
  if (move.isPromotion()) {
    const Ptype before = move.oldPtype();
    --count[before];
    --boardCount[before];
    ++count[after];
    ++boardCount[after];
    refreshPresence(eval, P, before);
    refreshPresence(eval, P, after);
  }
  if (move.isCapture()) {
    const Ptype captured = move.capturePtype();
    --eval.ptype_count[playerToIndex(Q)][captured];
    --eval.ptype_board_count[playerToIndex(Q)][captured];
    ++count[unpromote(captured)];
    refreshPresence(eval, Q, captured);
    refreshPresence(eval, P, unpromote(captured));
  }
}

template void PtypeCountValue::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PtypeCountValue::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

MultiInt OwnedPtypeSet::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

}  // namespace zuk::eval::ml

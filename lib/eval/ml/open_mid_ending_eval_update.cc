// The evaluation object after a move: each term is adjusted, recomputed or kept according to
// what the move can have changed, and the terms evaluated afresh on every move are summed into
// recalculated_stage_value again.
#include "eval/ml/drop_forks.h"
#include "eval/ml/golds_silvers.h"
#include "eval/ml/king25_attack_strength.h"
#include "eval/ml/king25_effect_each.h"
#include "eval/ml/king25_rows.h"
#include "eval/ml/king25_summary.h"
#include "eval/ml/king3pieces.h"
#include "eval/ml/king_mobility.h"
#include "eval/ml/king_piece_pair.h"
#include "eval/ml/king_relative_placement.h"
#include "eval/ml/king_side_blocked.h"
#include "eval/ml/knights_lances.h"
#include "eval/ml/major_pieces_and_kings.h"
#include "eval/ml/mobility.h"
#include "eval/ml/non_pawn_attacked.h"
#include "eval/ml/non_pawn_attacked_ptype.h"
#include "eval/ml/nosupport.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/pawn_drop.h"
#include "eval/ml/pawn_structure.h"
#include "eval/ml/piece_pair.h"
#include "eval/ml/piece_stand_combination.h"
#include "eval/ml/piece_stand_turn_y.h"
#include "eval/ml/piece_stand_value.h"
#include "eval/ml/pinned_piece.h"
#include "eval/ml/promoted_minor_piece.h"
#include "eval/ml/ptype_count_value.h"
#include "eval/ml/ptype_xy.h"
#include "eval/ml/rook_bishop_lines.h"
#include "eval/ml/rook_bishop_position.h"
#include "eval/ml/wrapping_arithmetic.h"
#include "state/effect_set.h"
#include "state/king_area_tables.h"
#include "state/square_set.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval::ml {

using state::EffectSet;
using state::NumEffectState;

namespace {

constexpr int BLACK_INDEX = 0;
constexpr int WHITE_INDEX = 1;

bool isMajor(Ptype basic) { return basic == BISHOP || basic == ROOK; }

// The basic type of a captured type, PTYPE_EMPTY when nothing was captured.
Ptype capturedBasic(Move move) { return move.isCapture() ? unpromote(move.capturePtype()) : PTYPE_EMPTY; }

// The long-line flags of the pieces of one kind in the changed-piece set.
bool longLinesChanged(PieceMask changed, PieceNumberRange range) {
  for (int i = range.first; i < range.limit; ++i)
    if ((changed.toU64() & EffectSet::longBit(i)) != 0) return true;
  return false;
}

// Adds `delta` to the near-king count of a gold or silver of `owner` on `square`, when the
// square is within two ranks and three files of the owner's king.
void countNearKing(int (&counts)[3], Position square, Position king, int delta) {
  const int dx = std::abs(square.x() - king.x());
  const int dy = std::abs(square.y() - king.y());
  if (dy <= 2 && dx <= 3) counts[std::max(dx, dy) - 1] += delta;
}

// Whether the summary of `king`'s area must be rebuilt: the move changed something inside the
// area, or an attacking piece there gained or lost the attacker's support.
bool kingAreaChanged(const OpenMidEndingEval& eval, const NumEffectState& state, const SquareSet& changed,
                     Player king) {
  const int k = playerToIndex(king);
  if (changed.intersects(Area5x5Table::area(state.kingSquareOf(king)))) return true;
  return (eval.king25_pieces[k] & state.effectedMask(alt(king))) != eval.king25_supported[k];
}

}  // namespace

void OpenMidEndingEval::update(const NumEffectState& state, Move move) {
  turn = alt(turn);
  if (move.isPass()) {
    cached_value = INVALID_CACHE;
    return;
  }
  // A position without both kings (after a king was taken, or set up so) is built afresh: its
  // king terms count 0, and the incremental steps would read the missing king's square.
  if (!bothKingsOnBoard(state)) {
    *this = OpenMidEndingEval(state);
    return;
  }
  if (move.player() == BLACK)
    updateAfter<BLACK>(state, move);
  else
    updateAfter<WHITE>(state, move);
}

template <Player P>
void OpenMidEndingEval::updateAfter(const NumEffectState& state, Move move) {
  updateCounters<P>(state, move);
  updateKingAreas(state, move);
  progress.update<P>(state, move);
  for (Player p : {BLACK, WHITE}) pin_mask[playerToIndex(p)] = state.pinMask(p) & state.onBoardMask(p);
  updateMaterial<P>(state, move);
  updateLongRangeTerms<P>(state, move);
  KingSideBlocked::evalWithUpdate<P>(state, move, *this);
  rebuildRecalculatedStageValue<P>(state, move);
  updateFamilies<P>(state, move);
  cached_value = INVALID_CACHE;
}

// Owners, near-king counts, pawn files and hands.
template <Player P>
void OpenMidEndingEval::updateCounters(const NumEffectState& state, Move move) {
  constexpr Player Q = alt(P);
  constexpr int pi = playerToIndex(P);
  constexpr int qi = playerToIndex(Q);
  constexpr int sign = P == BLACK ? 1 : -1;
  const Position to = move.to();
  const Position from = move.from();
  const Ptype captured = capturedBasic(move);
  if (captured != PTYPE_EMPTY) {
    if (captured == PAWN) {
      black_pawn_count += sign;
      if (move.capturePtype() == PAWN) pawn_y[qi][to.x() - 1] = 0;
    } else {
      ++non_pawn_stand_count[pi];
    }
    if (isMajor(captured)) black_major_count += sign;
    if (captured == GOLD) black_gold_count += sign;
    if (captured == GOLD || captured == SILVER)
      countNearKing(gold_silver_near_king_count[qi], to, state.kingSquareOf(Q), -1);
  }
  const Ptype moved = unpromote(move.ptype());
  if (moved == GOLD || moved == SILVER) {
    const Position king = state.kingSquareOf(P);
    if (!move.isDrop()) countNearKing(gold_silver_near_king_count[pi], from, king, -1);
    countNearKing(gold_silver_near_king_count[pi], to, king, +1);
  } else if (moved == KING) {
    countGoldSilverNearKings(state);
  }
  if (move.isDrop()) {
    if (move.ptype() == PAWN)
      pawn_y[pi][to.x() - 1] = to.y();
    else
      --non_pawn_stand_count[pi];
  } else {
    if (move.ptype() == PPAWN && move.isPromotion()) pawn_y[pi][from.x() - 1] = 0;
    if (move.ptype() == PAWN) pawn_y[pi][to.x() - 1] = to.y();
  }
}

void OpenMidEndingEval::updateKingAreas(const NumEffectState& state, Move move) {
  SquareSet changed = state.changedEffects(BLACK) | state.changedEffects(WHITE);
  if (!move.isDrop()) changed.set(move.from());
  changed.set(move.to());
  if (kingAreaChanged(*this, state, changed, WHITE)) {
    king25AttackSummary<BLACK>(state, *this);
    king25_attacked_rows[WHITE_INDEX] = King25AttackedRows::eval(state, *this, WHITE);
  }
  if (kingAreaChanged(*this, state, changed, BLACK)) {
    king25AttackSummary<WHITE>(state, *this);
    king25_attacked_rows[BLACK_INDEX] = King25AttackedRows::eval(state, *this, BLACK);
  }
}

// Material and the value of the hands.
template <Player P>
void OpenMidEndingEval::updateMaterial(const NumEffectState& state, Move move) {
  if (move.isDrop()) {
    PieceStandValue::evalWithUpdate<P>(state, move, *this);
    return;
  }
  if (move.isPromotion())
    material_value = wrappingAdd(material_value, wrappingSub(pieceValue(move.ptypeO()), pieceValue(move.oldPtypeO())));
  if (move.isCapture()) {
    const int gained = pieceValue(newPtypeO(P, unpromote(move.capturePtype())));
    const int lost = pieceValue(newPtypeO(alt(P), move.capturePtype()));
    material_value = wrappingAdd(material_value, wrappingSub(gained, lost));
    PieceStandValue::evalWithUpdate<P>(state, move, *this);
  }
}

// Terms along long lines, recomputed when a line of their kind changed or the king moved, and
// the blocked-knight term, recomputed on every move: a piece moving onto or off a knight's jump
// square changes it without changing any knight's effects.
template <Player P>
void OpenMidEndingEval::updateLongRangeTerms(const NumEffectState& state, Move move) {
  const PieceMask changed = state.changedPieces();
  const bool kingMoved = move.ptype() == KING;
  if (longLinesChanged(changed, ROOK_NUMBER_RANGE)) {
    rook_mobility = RookMobility::eval(state, *this);
    rook_effect = RookEffect::eval(state, *this);
  } else if (kingMoved) {
    rook_effect = RookEffect::eval(state, *this);
  }
  if (longLinesChanged(changed, BISHOP_NUMBER_RANGE)) {
    bishop_mobility = BishopMobility::eval(state, *this);
    bishop_effect = BishopEffect::eval(state, *this);
  } else if (kingMoved) {
    bishop_effect = BishopEffect::eval(state, *this);
  }
  if (longLinesChanged(changed, LANCE_NUMBER_RANGE) || kingMoved) {
    lance_mobility = LanceMobility::eval(state, *this);
    lance_effect_piece = LanceEffectPiece::eval(state, *this);
  }
  knight_blocked = KnightBlocked::eval(state, *this);
}

// The sum of the terms evaluated afresh on every move, with the king-area terms kept or
// recomputed on the way.
template <Player P>
void OpenMidEndingEval::rebuildRecalculatedStageValue(const NumEffectState& state, Move move) {
  MultiInt& sum = recalculated_stage_value;
  sum = SilverRetreatBlocked::eval(state, *this);
  sum += GoldRetreatBlocked::eval(state, *this);
  sum += AllGolds::eval(state, *this);
  sum += AllMajors::eval(state, *this);
  King25EffectEach::evalWithUpdate<P>(state, move, *this);
  king25_effect_attack_value = King25EffectAttack::eval(state, *this);
  sum += King25EffectDefense::eval(state, *this);
  sum += knight_blocked;
  sum += KingInCorner::eval(state, *this);
  sum += king_side_blocked[BLACK_INDEX];
  sum += king_side_blocked[WHITE_INDEX];
  sum += PawnShortage::eval(state, *this);
  sum += NonPawnStandCount::eval(state, *this);
  sum += PieceStandPresence::eval(state, *this);
  sum += PinnedPiece::eval(state, *this);
  sum += KingMobility::eval(state, *this);
  sum += KingMobilityWithHand::eval(state, *this);
  sum += GoldSilverNearKing::eval(state, *this);
  sum += King25EffectCount::eval(state, *this);
  if (isMajor(unpromote(move.ptype())) || isMajor(capturedBasic(move))) {
    rook_bishop_king_relative[BLACK_INDEX] = RookBishopKingRelative::evalFor<BLACK>(state);
    rook_bishop_king_relative[WHITE_INDEX] = RookBishopKingRelative::evalFor<WHITE>(state);
  } else if (move.ptype() == KING) {
    rook_bishop_king_relative[playerToIndex(P)] = RookBishopKingRelative::evalFor<P>(state);
  }
  sum += rook_bishop_king_relative[BLACK_INDEX];
  sum -= rook_bishop_king_relative[WHITE_INDEX];
  sum += KingSideBlockedPattern::eval(state, *this);
  sum += king25_attacked_rows[BLACK_INDEX];
  sum -= king25_attacked_rows[WHITE_INDEX];
  sum += King25SafeRows::eval(state, *this);
}

template <Player P>
void OpenMidEndingEval::updateFamilies(const NumEffectState& state, Move move) {
  KingTableValue::evalWithUpdate<P>(state, move, *this);
  PiecePair::evalWithUpdate<P>(state, move, *this);
  KingPiecePair::evalWithUpdate<P>(state, move, *this);
  const int pawnsInHand = state.handCount(P, PAWN);
  const bool pawnDropsChanged = move.ptype() == KING || (move.isDrop() && move.ptype() == PAWN && pawnsInHand == 0) ||
                                (capturedBasic(move) == PAWN && pawnsInHand == 1);
  if (pawnDropsChanged)
    pawn_drop = PawnDrop::eval(state, *this);
  else
    PawnDrop::evalWithUpdate<P>(state, move, *this);
  Ptypex::evalWithUpdate<P>(state, move, *this);
  Ptypey::evalWithUpdate<P>(state, move, *this);
  const bool checkPossibleNow[PLAYER_SIZE] = {checkPossible(state, BLACK), checkPossible(state, WHITE)};
  PieceStandCombination::evalWithUpdate<P>(state, move, checkPossibleNow, *this);
  std::copy(std::begin(checkPossibleNow), std::end(checkPossibleNow), std::begin(check_possible));
  PieceStandTurn::evalWithUpdate<P>(state, move, *this);
  rook_pawn = RookPawn::eval(state, *this);
  PieceStandY::evalWithUpdate<P>(state, move, *this);
  PawnAdvance::evalWithUpdate<P>(state, move, *this);
  knight_check = KnightCheck::eval(state, *this);
  PawnPtypeo::evalWithUpdate<P>(state, move, *this);
  PromotedMinorPiece::evalWithUpdate<P>(state, move, *this);
  // These three read the attacked-piece masks of the position before the move, still stored.
  Nosupport::evalWithUpdate<P>(state, move, *this);
  NonPawnAttacked::evalWithUpdate<P>(state, move, *this);
  NonPawnAttackedPtype::evalWithUpdate<P>(state, move, *this);
  refreshEffectedMasks(state);
  PtypeYy::evalWithUpdate<P>(state, move, *this);
  King3pieces::evalWithUpdate<P>(state, move, *this);
  bishop_head = BishopHead::eval(state, *this);
  knight_head = KnightHead::eval(state, *this);
  rook_promote_defense = RookPromoteDefense::eval(state, *this);
  PtypeCountValue::evalWithUpdate<P>(state, move, *this);
  PtypeYPawnY::evalWithUpdate<P>(state, move, *this);
  MultiInt& sum = recalculated_stage_value;
  sum += OwnedPtypeSet::eval(state, *this);
  bishop_and_king = BishopAndKing::eval(state, *this);
  sum += King25Attack::eval(state, *this);
  sum += King25AttackDefense::eval(state, *this);
  sum += BishopFacingBishop::eval(state, *this);
  sum += RookPairRank::eval(state, *this);
  sum += RookFacingRook::eval(state, *this);
  sum += SilverFork::eval(state, *this);
  sum += BishopRookFork::eval(state, *this);
  sum += BishopStandCenterPiece::eval(state, *this);
}

}  // namespace zuk::eval::ml

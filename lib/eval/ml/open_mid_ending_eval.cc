// The evaluation object: construction from a position, the blended score and the field dump.
#include "eval/ml/open_mid_ending_eval.h"

#include "core/piece_numbers.h"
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

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <type_traits>

namespace zuk::eval::ml {

using state::NumEffectState;

// The searches copy the object member-wise for every node.
static_assert(alignof(OpenMidEndingEval) == 16);
// A field with a user-defined copy, a destructor or a virtual member would fail this check at
// compile time.
static_assert(std::is_trivially_copyable_v<OpenMidEndingEval>);

namespace {

// Fixed indices for the per-player arrays, the same 0 for BLACK and 1 for WHITE that playerToIndex
// gives them.
constexpr int BLACK_INDEX = 0;
constexpr int WHITE_INDEX = 1;

// The six kinds of piece in hand that count in non_pawn_stand_count.
constexpr Ptype NON_PAWN_HAND_KINDS[] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE};

// Unpromoted pawns are not counted as attacked pieces; promoted ones are.
PieceMask withoutUnpromotedPawns(PieceMask mask, PieceMask promoted) { return mask - (PAWN_NUMBERS - promoted); }

}  // namespace

// The order matters: the counters, pin masks and material are filled before evaluateFamilies,
// whose families read them, and progress is built from the state before any of it.
OpenMidEndingEval::OpenMidEndingEval(const NumEffectState& state) : progress(state) {
  turn = state.turn();
  countPieces(state);
  for (Player p : {BLACK, WHITE}) pin_mask[playerToIndex(p)] = state.pinMask(p) & state.onBoardMask(p);
  material_value = materialValue(state);
  // Without both kings the families, which all read a king's square or area, count 0.
  if (bothKingsOnBoard(state)) evaluateFamilies(state);
  // Set only after the families ran, so no score cached during construction outlives it.
  cached_value = INVALID_CACHE;
}

// Construction steps 3 to 7: pawns, owners, near-king counts, type counts, hands.
void OpenMidEndingEval::countPieces(const NumEffectState& state) {
  // black_pawn_count counts every pawn BLACK owns, promoted or in hand. pawn_y records only
  // unpromoted pawns on the board: a BLACK pawn on file 7, rank 4 sets pawn_y[0][6] = 4.
  for (int i = PAWN_NUMBER_RANGE.first; i < PAWN_NUMBER_RANGE.limit; ++i) {
    const Piece pawn = state.pieceWord(i);
    if (pawn.owner() == BLACK) ++black_pawn_count;
    if (pawn.isOnBoard() && pawn.ptype() == PAWN)
      pawn_y[playerToIndex(pawn.owner())][pawn.square().x() - 1] = pawn.square().y();
  }
  // Bishops, rooks and golds are counted by owner wherever they are, like the pawns; each
  // comparison adds 1 or 0.
  for (PieceNumberRange range : {BISHOP_NUMBER_RANGE, ROOK_NUMBER_RANGE})
    for (int i = range.first; i < range.limit; ++i) black_major_count += state.pieceWord(i).owner() == BLACK;
  for (int i = GOLD_NUMBER_RANGE.first; i < GOLD_NUMBER_RANGE.limit; ++i)
    black_gold_count += state.pieceWord(i).owner() == BLACK;
  countGoldSilverNearKings(state);
  // Kings are skipped. ptype_count includes pieces in hand while ptype_board_count does not, and a
  // promoted piece counts under its promoted type.
  for (int i = 0; i < Piece::SIZE; ++i) {
    const Piece piece = state.pieceWord(i);
    if (piece.ptype() == KING) continue;
    const int owner = playerToIndex(piece.owner());
    ++ptype_count[owner][piece.ptype()];
    // One bit per PtypeO present, at ptypeO + 16, which must fall in 0..31 for the 32-bit shift.
    ptypeo_mask |= std::uint32_t{1} << (piece.ptypeO() + 16);
    if (piece.isOnBoard()) ++ptype_board_count[owner][piece.ptype()];
  }
  for (Player p : {BLACK, WHITE})
    for (Ptype kind : NON_PAWN_HAND_KINDS) non_pawn_stand_count[playerToIndex(p)] += state.handCount(p, kind);
}

// Golds and silvers (promoted silvers too) within two ranks and three files of their own king,
// by distance max(files, ranks).
void OpenMidEndingEval::countGoldSilverNearKings(const NumEffectState& state) {
  // Cleared first, so that a second call recounts rather than adds.
  for (auto& counts : gold_silver_near_king_count) std::fill(std::begin(counts), std::end(counts), 0);
  // One loop spans both ranges, which needs the silver numbers to lie just before the gold
  // numbers.
  for (int i = SILVER_NUMBER_RANGE.first; i < GOLD_NUMBER_RANGE.limit; ++i) {
    const Piece piece = state.pieceWord(i);
    if (!piece.isOnBoard()) continue;
    const Position king = state.kingSquareOf(piece.owner());
    const int dx = std::abs(piece.square().x() - king.x());
    const int dy = std::abs(piece.square().y() - king.y());
    // The index is the distance minus one. A piece two files and one rank from its king has dx =
    // 2, dy = 1 and goes to index 1; dx = 3 gives index 2, and any dy of 3 or more is not counted.
    if (dy <= 2 && dx <= 3) ++gold_silver_near_king_count[playerToIndex(piece.owner())][std::max(dx, dy) - 1];
  }
}

int OpenMidEndingEval::materialValue(const NumEffectState& state) {
  int sum = 0;
  // Each value already carries its owner's sign; the sum wraps in 32 bits.
  for (int i = 0; i < Piece::SIZE; ++i) sum = wrappingAdd(sum, pieceValue(state.pieceWord(i).ptypeO()));
  return sum;
}

void OpenMidEndingEval::refreshEffectedMasks(const NumEffectState& state) {
  for (Player p : {BLACK, WHITE}) {
    const int i = playerToIndex(p);
    effected_mask[i] = state.effectedMask(p);
    // PAWN_NUMBERS - promoted is the set of unpromoted pawns, so a promoted pawn stays in the
    // non-pawn mask while every other pawn is dropped.
    non_pawn_effected_mask[i] = withoutUnpromotedPawns(effected_mask[i], state.promotedMask());
  }
}

// Construction steps 10 to 36, in the order of the program.
void OpenMidEndingEval::evaluateFamilies(const NumEffectState& state) {
  // Later steps read fields that earlier ones wrote: knight_blocked and king_side_blocked are set
  // here and summed into recalculated_stage_value by evaluateRecalculatedTerms, which must
  // therefore run after them.
  piece_stand_value = PieceStandValue::eval(state, *this);
  piece_pair_value = PiecePair::eval(state, *this);
  KingPiecePair::eval(state, *this);
  rook_mobility = RookMobility::eval(state, *this);
  bishop_mobility = BishopMobility::eval(state, *this);
  lance_mobility = LanceMobility::eval(state, *this);
  knight_blocked = KnightBlocked::eval(state, *this);
  rook_effect = RookEffect::eval(state, *this);
  bishop_effect = BishopEffect::eval(state, *this);
  King25EffectEach::eval(state, *this);
  king25AttackSummary<BLACK>(state, *this);
  king25AttackSummary<WHITE>(state, *this);
  king25_effect_attack_value = King25EffectAttack::eval(state, *this);
  for (Player king : {BLACK, WHITE})
    king_side_blocked[playerToIndex(king)] = KingBothSidesBlocked::eval(state, *this, king);
  evaluateRecalculatedTerms(state);
  king_table_value = KingTableValue::eval(state, *this);
  pawn_drop = PawnDrop::eval(state, *this);
  ptypex = Ptypex::eval(state, *this);
  ptypey = Ptypey::eval(state, *this);
  for (Player king : {BLACK, WHITE}) check_possible[playerToIndex(king)] = checkPossible(state, king);
  piece_stand_combination = PieceStandCombination::eval(state, *this);
  PieceStandTurn::eval(state, *this);
  rook_pawn = RookPawn::eval(state, *this);
  piece_stand_y = PieceStandY::eval(state, *this);
  pawn_advance = PawnAdvance::eval(state, *this);
  knight_check = KnightCheck::eval(state, *this);
  pawn_ptypeo = PawnPtypeo::eval(state, *this);
  promoted_minor_piece = PromotedMinorPiece::eval(state, *this);
  // Stored just before the families that use the masks, and kept for the next update, which
  // compares this position's masks with those after the move.
  refreshEffectedMasks(state);
  nosupport = Nosupport::eval(state, *this);
  NonPawnAttacked::eval(state, *this);
  NonPawnAttackedPtype::eval(state, *this);
  knight_head = KnightHead::eval(state, *this);
  ptype_yy = PtypeYy::eval(state, *this);
  king3pieces = King3pieces::eval(state, *this);
  bishop_head = BishopHead::eval(state, *this);
  rook_promote_defense = RookPromoteDefense::eval(state, *this);
  ptype_count_value = PtypeCountValue::eval(state, *this);
  lance_effect_piece = LanceEffectPiece::eval(state, *this);
  ptype_y_pawn_y = PtypeYPawnY::eval(state, *this);
  bishop_and_king = BishopAndKing::eval(state, *this);
  // Adds to the value that evaluateRecalculatedTerms started; moving these lines before that call
  // would lose them, since it assigns the sum afresh.
  MultiInt& sum = recalculated_stage_value;
  sum += King25Attack::eval(state, *this);
  sum += BishopFacingBishop::eval(state, *this);
  sum += RookPairRank::eval(state, *this);
  sum += RookFacingRook::eval(state, *this);
  sum += King25AttackDefense::eval(state, *this);
  sum += SilverFork::eval(state, *this);
  sum += BishopRookFork::eval(state, *this);
}

// Construction steps 18 to 28: the kept king terms and the first terms of
// recalculated_stage_value.
void OpenMidEndingEval::evaluateRecalculatedTerms(const NumEffectState& state) {
  MultiInt& sum = recalculated_stage_value;
  // Assigns rather than adds, which resets the sum before its terms accumulate.
  sum = King25EffectCount::eval(state, *this);
  rook_bishop_king_relative[BLACK_INDEX] = RookBishopKingRelative::evalFor<BLACK>(state);
  rook_bishop_king_relative[WHITE_INDEX] = RookBishopKingRelative::evalFor<WHITE>(state);
  // These per-player values are kept as computed and WHITE's is subtracted here, while both
  // entries of king_side_blocked are added below.
  sum += rook_bishop_king_relative[BLACK_INDEX];
  sum -= rook_bishop_king_relative[WHITE_INDEX];
  sum += KingSideBlockedPattern::eval(state, *this);
  for (Player king : {BLACK, WHITE}) {
    king_side_blocked[playerToIndex(king)] += KingSideBlockedXY::eval(state, *this, king);
    king_side_blocked[playerToIndex(king)] += KingSideBlockedX::eval(state, *this, king);
  }
  // knight_blocked, king_side_blocked, rook_bishop_king_relative and king25_attacked_rows are
  // absent from stageSum's list and reach the score only through this sum.
  sum += knight_blocked;
  sum += SilverRetreatBlocked::eval(state, *this);
  sum += GoldRetreatBlocked::eval(state, *this);
  sum += AllGolds::eval(state, *this);
  sum += AllMajors::eval(state, *this);
  sum += King25EffectDefense::eval(state, *this);
  sum += KingInCorner::eval(state, *this);
  sum += king_side_blocked[BLACK_INDEX];
  sum += king_side_blocked[WHITE_INDEX];
  sum += PawnShortage::eval(state, *this);
  sum += NonPawnStandCount::eval(state, *this);
  sum += PinnedPiece::eval(state, *this);
  sum += KingMobility::eval(state, *this);
  sum += KingMobilityWithHand::eval(state, *this);
  sum += GoldSilverNearKing::eval(state, *this);
  sum += OwnedPtypeSet::eval(state, *this);
  sum += PieceStandPresence::eval(state, *this);
  king25_attacked_rows[BLACK_INDEX] = King25AttackedRows::eval(state, *this, BLACK);
  king25_attacked_rows[WHITE_INDEX] = King25AttackedRows::eval(state, *this, WHITE);
  sum += king25_attacked_rows[BLACK_INDEX];
  sum -= king25_attacked_rows[WHITE_INDEX];
  sum += King25SafeRows::eval(state, *this);
  sum += BishopStandCenterPiece::eval(state, *this);
}

int OpenMidEndingEval::integerTerms() const {
  // blend weighs these integer terms by h; all additions wrap in 32 bits.
  int sum = wrappingAdd(material_value, king25_effect_attack_value);
  sum = wrappingAdd(sum, piece_pair_value);
  sum = wrappingAdd(sum, king_piece_pair_value[BLACK_INDEX]);
  return wrappingAdd(sum, king_piece_pair_value[WHITE_INDEX]);
}

MultiInt OpenMidEndingEval::stageSum() const {
  // t picks the side-to-move entries of piece_stand_turn, non_pawn_attacked and
  // non_pawn_attacked_ptype; the other entries do not enter the score.
  const int t = playerToIndex(turn);
  MultiInt sum = king_table_value;
  for (const MultiInt* term : {&piece_stand_value,
                               &king25_effect_each[BLACK_INDEX],
                               &king25_effect_each[WHITE_INDEX],
                               &ptypex,
                               &ptypey,
                               &rook_mobility,
                               &bishop_mobility,
                               &lance_mobility,
                               &rook_effect,
                               &bishop_effect,
                               &piece_stand_combination,
                               &piece_stand_turn[t],
                               &rook_pawn,
                               &pawn_drop,
                               &piece_stand_y,
                               &knight_check,
                               &pawn_advance,
                               &pawn_ptypeo,
                               &promoted_minor_piece,
                               &nosupport,
                               &non_pawn_attacked[t],
                               &non_pawn_attacked_ptype[t],
                               &ptype_yy,
                               &king3pieces,
                               &bishop_head,
                               &knight_head,
                               &rook_promote_defense,
                               &ptype_count_value,
                               &lance_effect_piece,
                               &ptype_y_pawn_y,
                               &bishop_and_king,
                               &recalculated_stage_value})
    sum += *term;
  return sum;
}

int OpenMidEndingEval::blend(int maxProgress, int rawProgress, int integerTerms, const MultiInt& stages) {
  const int h = maxProgress / 2;
  const int q = h / 2;
  // With M = 16, h = 8 and q = 4. Raw 6 gives p = 3 < q and value = 8·I + 6·s1 + 2·s0. Raw 12
  // gives p = 6 and value = 8·I + 4·s1 + 4·s2. The lane weights total 2q or 2(h - q), which is h
  // when h is even. Clamping raw to M - 2 keeps at least weight 2 on the middle lane at the end.
  const int p = std::max(std::min(rawProgress, maxProgress - 2), 0) / 2;
  int value = wrappingMul(h, integerTerms);
  if (p < q) {
    value = wrappingAdd(value, wrappingMul(2 * p, stages[1]));
    value = wrappingAdd(value, wrappingMul(2 * (q - p), stages[0]));
  } else {
    value = wrappingAdd(value, wrappingMul(2 * (h - p), stages[1]));
    value = wrappingAdd(value, wrappingMul(2 * (p - q), stages[2]));
  }
  // Clearing bit 0 makes every score even, so a computed score can never equal the odd
  // INVALID_CACHE.
  return value & ~1;
}

int OpenMidEndingEval::value() const {
  if (cached_value != INVALID_CACHE) return cached_value;
  // cached_value is mutable, so the const value() can fill it.
  cached_value = blend(NewProgress::maxProgress(), progress.rawValue(), integerTerms(), stageSum());
  return cached_value;
}

int OpenMidEndingEval::estimateAfterMove(const NumEffectState&, Move move) const {
  if (move.isPass()) return value();
  // Only the material moves. A promotion swaps the old type's value for the new one. A capture
  // drops the captured piece's value and adds its unpromoted type as the mover's piece, so
  // capturing a promoted rook gains a rook for the mover.
  int material = material_value;
  if (move.isPromotion())
    material = wrappingAdd(material, wrappingSub(pieceValue(move.ptypeO()), pieceValue(move.oldPtypeO())));
  if (move.isCapture()) {
    const int gained = pieceValue(newPtypeO(move.player(), unpromote(move.capturePtype())));
    material = wrappingAdd(material, wrappingSub(gained, pieceValue(move.capturePtypeO())));
  }
  // Unlike blend, this uses progress() directly, skips the middle lane and leaves out the integer
  // terms other than material; the opening and ending weights h - p and p total h.
  const int h = NewProgress::maxProgress() / 2;
  const int p = progress.progress();
  const MultiInt stages = stageSum();
  int estimate = wrappingMul(h - p, stages[0]);
  estimate = wrappingAdd(estimate, wrappingMul(p, stages[2]));
  estimate = wrappingAdd(estimate, wrappingMul(h, material));
  return estimate & ~1;
}

void OpenMidEndingEval::printFeatures() const {
  const int t = playerToIndex(turn);
  // Opening lane only. The two king25_effect_each entries share one line, and t selects the
  // side-to-move entries as stageSum does.
  const std::pair<const char*, int> lines[] = {
      {"king_table_value[0]", king_table_value[0]},
      {"piece_stand_value[0]", piece_stand_value[0]},
      {"king25_effect_each[BLACK][0] + king25_effect_each[WHITE][0]",
       wrappingAdd(king25_effect_each[BLACK_INDEX][0], king25_effect_each[WHITE_INDEX][0])},
      {"ptypex[0]", ptypex[0]},
      {"ptypey[0]", ptypey[0]},
      {"rook_mobility[0]", rook_mobility[0]},
      {"bishop_mobility[0]", bishop_mobility[0]},
      {"lance_mobility[0]", lance_mobility[0]},
      {"rook_effect[0]", rook_effect[0]},
      {"bishop_effect[0]", bishop_effect[0]},
      {"piece_stand_combination[0]", piece_stand_combination[0]},
      {"piece_stand_turn[turn][0]", piece_stand_turn[t][0]},
      {"rook_pawn[0]", rook_pawn[0]},
      {"pawn_drop[0]", pawn_drop[0]},
      {"piece_stand_y[0]", piece_stand_y[0]},
      {"knight_check[0]", knight_check[0]},
      {"pawn_advance[0]", pawn_advance[0]},
      {"pawn_ptypeo[0]", pawn_ptypeo[0]},
      {"promoted_minor_piece[0]", promoted_minor_piece[0]},
      {"nosupport[0]", nosupport[0]},
      {"non_pawn_attacked[turn][0]", non_pawn_attacked[t][0]},
      {"non_pawn_attacked_ptype[turn][0]", non_pawn_attacked_ptype[t][0]},
      {"ptype_yy[0]", ptype_yy[0]},
      {"king3pieces[0]", king3pieces[0]},
      {"bishop_head[0]", bishop_head[0]},
      {"knight_head[0]", knight_head[0]},
      {"rook_promote_defense[0]", rook_promote_defense[0]},
      {"ptype_count_value[0]", ptype_count_value[0]},
      {"lance_effect_piece[0]", lance_effect_piece[0]},
      {"ptype_y_pawn_y[0]", ptype_y_pawn_y[0]},
      {"bishop_and_king[0]", bishop_and_king[0]},
      {"recalculated_stage_value[0]", recalculated_stage_value[0]},
  };
  // Each line is two spaces, the label, a space and the value.
  for (const auto& [label, value] : lines) std::cerr << "  " << label << " " << value << "\n";
}

}  // namespace zuk::eval::ml

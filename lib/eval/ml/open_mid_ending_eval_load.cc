// Loading the weight file: the receiver of each block.
#include "eval/ml/open_mid_ending_eval.h"

#include "core/library_config.h"
#include "eval/ml/drop_forks.h"
#include "eval/ml/golds_silvers.h"
#include "eval/ml/king25_attack_strength.h"
#include "eval/ml/king25_effect_each.h"
#include "eval/ml/king25_effect_tables.h"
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
#include "eval/ml/new_progress.h"
#include "eval/ml/non_pawn_attacked.h"
#include "eval/ml/non_pawn_attacked_ptype.h"
#include "eval/ml/nosupport.h"
#include "eval/ml/open_mid_ending_eval_blocks.h"
#include "eval/ml/pawn_drop.h"
#include "eval/ml/pawn_structure.h"
#include "eval/ml/piece_eval.h"
#include "eval/ml/piece_pair.h"
#include "eval/ml/piece_stand_combination.h"
#include "eval/ml/piece_stand_turn_y.h"
#include "eval/ml/piece_stand_value.h"
#include "eval/ml/pinned_piece.h"
#include "eval/ml/progress_file_format.h"
#include "eval/ml/promoted_minor_piece.h"
#include "eval/ml/ptype_count_value.h"
#include "eval/ml/ptype_xy.h"
#include "eval/ml/rook_bishop_lines.h"
#include "eval/ml/rook_bishop_position.h"
#include "eval/ml/weight_file_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace zuk::eval::ml {
namespace {

// Ties the integer count the class declares to the count the file format defines, so the two
// cannot drift apart silently.
static_assert(OpenMidEndingEval::FILE_INTEGERS == WEIGHT_FILE_INTEGERS);

// Set only after a complete successful read. While it is set, load returns true at once without
// reading, whatever path it is given.
std::atomic<bool> weightsLoadedFlag{false};
// What the last load of the weight file found wrong; empty after a success.
std::string lastWeightFailure;
// Holds a copy of the piece-pair block for as long as the program runs. It is filled by the
// receiver and returned by piecePairWeights().
Weights piecePairWeightVector;

// Positions of the two pair blocks among the single-stage blocks of the file.
constexpr int PIECE_PAIR_POSITION = 2;
constexpr int KING_PIECE_PAIR_POSITION = 5;
// Places within each stage pass, counted from 1 as placeInPass does, of the two king-area defence
// tables. These tables are recognised by their place, not by their name.
constexpr int KING25_EFFECT_DEFENSE_IN_PASS = 16;
constexpr int KING25_EFFECT_DEFENSE_Y_IN_PASS = 17;

// The table must have room for dimension() entries. No bound is checked.
void copyInts(const Weights& weights, std::int32_t* table) {
  for (std::size_t i = 0; i < weights.dimension(); ++i) table[i] = weights[i];
}

// Writes only the given lane of each entry and leaves the other lanes untouched. The three
// per-stage blocks of a table therefore fill its three lanes one at a time.
void copyLane(const Weights& weights, int lane, MultiInt* table) {
  for (std::size_t i = 0; i < weights.dimension(); ++i) table[i][lane] = weights[i];
}

// Where in its stage pass a per-stage block stands (1..25).
int placeInPass(const WeightBlock& block) {
  // With a pass of 25 blocks, the first pass block maps to 1, the one 16 blocks later to 17, and
  // the first block of the next pass back to 1. Stage passes therefore share place numbers.
  return (block.position - FIRST_STAGE_PASS_POSITION) % STAGE_PASS_BLOCK_COUNT + 1;
}

// The per-stage blocks of the stage passes, by name.
void receiveStageLaneBlock(const WeightBlock& block, const Weights& weights) {
  // Maps a block name to the set-up that takes one stage's weights and the stage number.
  struct Receiver {
    const char* name;
    void (*setUp)(const Weights&, int);
  };
  static constexpr Receiver RECEIVERS[] = {
      {"KingSideBlockedX", KingSideBlockedX::setUp},
      {"KingSideBlockedXY", KingSideBlockedXY::setUp},
      {"KingInCorner", KingInCorner::setUp},
      {"RookMobility", RookMobility::setUp},
      {"BishopMobility", BishopMobility::setUp},
      {"LanceMobility", LanceMobility::setUp},
      {"RookEffectKingOffset", RookEffect::setUpKingOffset},
      {"BishopEffectKingOffset", BishopEffect::setUpKingOffset},
      {"AllMajors", AllMajors::setUp},
  };
  // Names are compared with strcmp, and the loop does not stop at a match. A name with no entry is
  // ignored.
  for (const Receiver& receiver : RECEIVERS)
    if (std::strcmp(block.name, receiver.name) == 0) receiver.setUp(weights, block.stage);
}

// The stage-major blocks, by the name of the table that receives them.
void receiveStageMajorBlock(const WeightBlock& block, const Weights& weights) {
  // Here each set-up receives the whole block, with all three stages in one vector.
  struct Receiver {
    const char* name;
    void (*setUp)(const Weights&);
  };
  static constexpr Receiver RECEIVERS[] = {
      {"King25EffectEach", King25EffectEach::setUp},
      {"King25EffectEachXY", King25EffectEach::setUpXY},
      {"King25EffectCount", King25EffectCount::setUp},
      {"King25EffectCountY", King25EffectCount::setUpY},
      {"King3pieces", King3pieces::setUp},
      {"King3piecesXY", King3pieces::setUpXY},
      {"PawnDropX", PawnDropX::setUp},
      {"PawnDropStand", PawnDropStand::setUp},
      {"PawnDropStandX", PawnDropStandX::setUp},
      {"PawnDropStandY", PawnDropStandY::setUp},
      {"PawnDropFile", PawnDropFile::setUp},
      {"PawnDropFileX", PawnDropFileX::setUp},
      {"PawnPtypeo", PawnPtypeo::setUp},
      {"PawnPtypeoY", PawnPtypeo::setUpY},
      {"PtypeYPawnY", PtypeYPawnY::setUp},
      {"KnightHead", KnightHead::setUp},
      {"KnightHeadPtype", KnightHead::setUpPtype},
      {"KnightCheckY", KnightCheck::setUpY},
      {"LanceEffectPiece", LanceEffectPiece::setUp},
      {"SilverHead", SilverHead::setUp},
      {"GoldSideBlocked", GoldSideBlocked::setUp},
      {"GoldKnightSquareOpen", GoldKnightSquareOpen::setUp},
      {"GoldSilverNearKing", GoldSilverNearKing::setUp},
      {"GoldSilverNearKingCombination", GoldSilverNearKing::setUpCombination},
      {"RookPawn", RookPawn::setUp},
      {"RookPawnX", RookPawnX::setUp},
      {"BishopStandCenterPiece", BishopStandCenterPiece::setUp},
      {"BishopHead", BishopHead::setUp},
      {"BishopHeadBase", BishopHead::setUpBase},
      {"BishopHeadKingRelative", BishopHead::setUpKingRelative},
      {"RookPromoteDefense", RookPromoteDefense::setUp},
      {"RookPromoteDefenseByRook", RookPromoteDefense::setUpByRook},
      {"RookFacingRook", RookFacingRook::setUp},
      {"BishopFacingBishop", BishopFacingBishop::setUp},
      {"RookPairRank", RookPairRank::setUp},
      {"BishopAndKingOwn", BishopAndKing::setUpOwn},
      {"BishopAndKingOpponent", BishopAndKing::setUpOpponent},
      {"BishopAndKingAll", BishopAndKing::setUpAll},
      {"RookBishopKingRelative", RookBishopKingRelative::setUp},
      {"King25AttackedRows", King25AttackedRows::setUp},
      {"King25AttackedRowsX", King25AttackedRows::setUpX},
      {"King25AttackedRowsY", King25AttackedRows::setUpY},
      {"King25SafeRows", King25SafeRows::setUp},
      {"King25SafeRowsX", King25SafeRows::setUpX},
      {"King25SafeRowsY", King25SafeRows::setUpY},
      {"King25Attack", King25Attack::setUp},
      {"King25AttackY", King25Attack::setUpY},
      {"King25AttackDefense", King25AttackDefense::setUp},
      {"King25AttackDefenseY", King25AttackDefense::setUpY},
      {"KingBothSidesBlockedX", KingBothSidesBlocked::setUpX},
      {"KingBothSidesBlockedXY", KingBothSidesBlocked::setUpXY},
      {"KingSideBlockedPatternX", KingSideBlockedPattern::setUpX},
      {"KingSideBlockedPattern", KingSideBlockedPattern::setUp},
      {"KingMobility", KingMobility::setUp},
      {"KingMobilityWithHand", KingMobilityWithHand::setUp},
      {"KingMobilityWithRook", KingMobilityWithHand::setUpRook},
      {"KingMobilityWithBishop", KingMobilityWithHand::setUpBishop},
      {"RookEffectBase", RookEffect::setUpBase},
      {"BishopEffectBase", BishopEffect::setUpBase},
      {"RookEffect", RookEffect::setUp},
      {"BishopEffect", BishopEffect::setUp},
      {"BishopMobilityDiagonal", BishopMobility::setUpDiagonal},
      {"RookMobilitySum", RookMobility::setUpSum},
      {"RookMobilityX", RookMobility::setUpX},
      {"RookMobilityY", RookMobility::setUpY},
      {"PinnedPiece", PinnedPiece::setUp},
      {"PinnedPieceDistance", PinnedPiece::setUpDistance},
      {"PinnedPiecePawnThreat", PinnedPiece::setUpPawnThreat},
      {"NonPawnAttackedBase", NonPawnAttacked::setUpBase},
      {"NonPawnAttacked", NonPawnAttacked::setUp},
      {"NonPawnAttackedPtype", NonPawnAttackedPtype::setUp},
      {"SilverFork", SilverFork::setUp},
      {"BishopRookFork", BishopRookFork::setUp},
      {"PieceStandTurn", PieceStandTurn::setUp},
      {"PieceStandY", PieceStandY::setUp},
      {"PtypeCountValue", PtypeCountValue::setUp},
      {"PtypeCountValueOwnKing", PtypeCountValue::setUpOwnKing},
      {"PtypeCountValueOpponentKing", PtypeCountValue::setUpOpponentKing},
      {"OwnedPtypeSet", OwnedPtypeSet::setUp},
      {"PieceStandPresence", PieceStandPresence::setUp},
      {"PieceStandCombination", PieceStandCombination::setUp},
      {"PieceStandCombinationCheckPossible", PieceStandCombination::setUpCheckPossible},
      {"PromotedMinorPiece", PromotedMinorPiece::setUp},
      {"PromotedMinorPieceY", PromotedMinorPiece::setUpY},
      {"Nosupport", Nosupport::setUp},
      {"PtypeYy", PtypeYy::setUp},
  };
  for (const Receiver& receiver : RECEIVERS)
    if (std::strcmp(block.name, receiver.name) == 0) receiver.setUp(weights);
}

// Dispatches first on the block's layout, then on its position or name. A layout outside the three
// cases does nothing.
void receiveBlock(const WeightBlock& block, const Weights& weights) {
  switch (block.layout) {
    case BlockLayout::SingleStage:
      switch (block.position) {
        case 1: PieceEval::setUp(weights); return;
        case PIECE_PAIR_POSITION:
          // The order matters here. init runs first, then the weights are copied into the vector
          // that outlives this call, and only then do setUp and compile read that vector.
          PiecePair::init();
          piecePairWeightVector.resize(weights.dimension());
          for (std::size_t i = 0; i < weights.dimension(); ++i) piecePairWeightVector.setValue(i, weights[i]);
          PiecePair::setUp(piecePairWeightVector);
          PiecePair::compile(piecePairWeightVector);
          return;
        case 3: copyInts(weights, King25EffectTables::attack); return;
        case 4: copyInts(weights, King25EffectTables::attackY); return;
        case KING_PIECE_PAIR_POSITION: KingPiecePair::setUp(weights); return;
        // Other single-stage positions are ignored.
        default: return;
      }
    case BlockLayout::StageLane:
      // Tested before the cutoff on the next line because the king-table blocks stand at positions
      // after the last stage pass. The cutoff would otherwise return before they were seen.
      if (std::strcmp(block.name, "KingTableValue") == 0) KingTableValue::setUp(weights, block.stage);
      // Blocks at or past the end of the stage passes stop here. Only the king-table name above
      // can reach them.
      if (block.position >= FIRST_STAGE_PASS_POSITION + STAGE_COUNT * STAGE_PASS_BLOCK_COUNT) return;
      if (placeInPass(block) == KING25_EFFECT_DEFENSE_IN_PASS)
        copyLane(weights, block.stage, King25EffectTables::defense);
      if (placeInPass(block) == KING25_EFFECT_DEFENSE_Y_IN_PASS)
        copyLane(weights, block.stage, King25EffectTables::defenseY);
      if (std::strcmp(block.name, "King25EffectEachBase") == 0) King25EffectEach::setUpBase(weights, block.stage);
      if (std::strcmp(block.name, "PawnDrop") == 0) PawnDrop::setUp(weights, block.stage);
      if (std::strcmp(block.name, "PawnDropY") == 0) PawnDropY::setUp(weights, block.stage);
      if (std::strcmp(block.name, "PawnAdvance") == 0) PawnAdvance::setUp(weights, block.stage);
      if (std::strcmp(block.name, "PawnShortage") == 0) PawnShortage::setUp(weights, block.stage);
      if (std::strcmp(block.name, "KnightBlocked") == 0) KnightBlocked::setUp(weights, block.stage);
      if (std::strcmp(block.name, "KnightCheck") == 0) KnightCheck::setUp(weights, block.stage);
      if (std::strcmp(block.name, "SilverRetreatBlocked") == 0) SilverRetreatBlocked::setUp(weights, block.stage);
      if (std::strcmp(block.name, "GoldRetreatBlocked") == 0) GoldRetreatBlocked::setUp(weights, block.stage);
      if (std::strcmp(block.name, "AllGolds") == 0) AllGolds::setUp(weights, block.stage);
      if (std::strcmp(block.name, "PieceStandValue") == 0) PieceStandValue::setUp(weights, block.stage);
      if (std::strcmp(block.name, "NonPawnStandCount") == 0) NonPawnStandCount::setUp(weights, block.stage);
      if (std::strcmp(block.name, "Ptypex") == 0) Ptypex::setUp(weights, block.stage);
      if (std::strcmp(block.name, "Ptypey") == 0) Ptypey::setUp(weights, block.stage);
      // Runs after the name tests above. A name that appeared both here and in the table would be
      // set up twice.
      receiveStageLaneBlock(block, weights);
      return;
    case BlockLayout::StageMajor: receiveStageMajorBlock(block, weights); return;
  }
}

}  // namespace

// Exposes the same receiver that the file reader uses, so drawn blocks take the same path into the
// tables.
void receiveWeightBlock(const WeightBlock& block, const Weights& weights) { receiveBlock(block, weights); }

// The path is the library's data directory, a slash and the fixed weight file name.
bool OpenMidEndingEval::setUp() { return load(LibraryConfig::dataDirectory() + "/" + WEIGHT_FILE_NAME); }

// readWeightFile calls receiveBlock for each block it reads and returns an empty string on
// success. The failure text is stored on every real read, which clears it after a success; the
// early return leaves the stored text unchanged.
bool OpenMidEndingEval::load(const std::string& path) {
  if (weightsLoadedFlag.load()) return true;
  const std::string failure = readWeightFile(path, receiveBlock);
  lastWeightFailure = failure;
  if (!failure.empty()) {
    std::cerr << "Failed to load OpenMidEndingEval data " << FILE_INTEGERS << "\n" << failure << std::endl;
    return false;
  }
  weightsLoadedFlag.store(true);
  return true;
}

bool OpenMidEndingEval::weightsLoaded() { return weightsLoadedFlag.load(); }

// Requires the weights, the progress data and a scale that fits, all at once.
bool OpenMidEndingEval::initialized() { return weightsLoaded() && NewProgress::initialized() && scaleFits(); }

// Reports a fit while either part is missing, so it only objects once both are loaded.
bool OpenMidEndingEval::scaleFits() {
  if (!weightsLoaded() || !NewProgress::initialized()) return true;
  struct Kind {
    Ptype type;
    int count;
  };
  // The counts add up to 38; kings are not included.
  static constexpr Kind PIECES[] = {{PAWN, 18}, {LANCE, 4},  {KNIGHT, 4}, {SILVER, 4},
                                    {GOLD, 4},  {BISHOP, 2}, {ROOK, 2}};
  std::int64_t material = 0;
  for (const Kind& kind : PIECES) {
    const std::int64_t plain = std::abs(pieceValue(newPtypeO(BLACK, kind.type)));
    // Each kind is counted at the larger absolute value of its plain or promoted form. Gold is
    // counted at its plain value only.
    const std::int64_t promoted = kind.type != GOLD ? std::abs(pieceValue(newPtypeO(BLACK, promote(kind.type)))) : 0;
    material += kind.count * std::max(plain, promoted);
  }
  // The product is taken in 64 bits so that it cannot itself overflow. For example, with a
  // progress maximum of 1000 the material may be at most 4294967.
  return material * (NewProgress::maxProgress() / 2) <= INT32_MAX;
}

// The weight failure text is cleared first. An early return from load, when the weights are
// already loaded, then cannot report a failure left over from an earlier attempt.
std::string OpenMidEndingEval::setUpWithProgress() {
  const std::string data = LibraryConfig::dataDirectory() + "/";
  const std::string weightPath = data + WEIGHT_FILE_NAME;
  const std::string progressPath = data + PROGRESS_FILE_NAME;
  lastWeightFailure.clear();
  const bool weights = load(weightPath);
  // Both loads are attempted even when the first one fails, so one call can report both failures.
  const bool progress = NewProgress::load(progressPath);
  std::error_code error;
  // The error_code form of exists returns false on error instead of throwing. When neither file
  // exists, no failure is reported at all.
  const bool present = std::filesystem::exists(weightPath, error) || std::filesystem::exists(progressPath, error);
  if (!present) return "";
  std::string failure;
  if (!weights) failure = lastWeightFailure;
  // The two failure texts are joined with "; " when both are present.
  if (!progress) failure += (failure.empty() ? "" : "; ") + NewProgress::lastFailure();
  // These checks run only when both loads succeeded, where the failure text is still empty. Scale
  // is checked before pawn value, and only one of the two is reported.
  if (weights && progress && !scaleFits())
    failure = progressPath + ": the progress maximum " + std::to_string(NewProgress::maxProgress()) +
              " is too large for the piece values of " + weightPath +
              " (half of it times the material of all pieces leaves the 32-bit range)";
  else if (weights && progress && !pawnIsWorthSomething())
    failure = weightPath + ": a pawn is worth " +
              std::to_string(pieceValue(newPtypeO(BLACK, PAWN)) - pieceValue(newPtypeO(WHITE, PAWN))) +
              " more to BLACK than to WHITE at the progress maximum " + std::to_string(NewProgress::maxProgress()) +
              ": the searches need a positive pawn value";
  return failure;
}

bool OpenMidEndingEval::pawnIsWorthSomething() {
  // The searches measure their values in pawns: the scale is the pawn's capture value times half
  // the progress maximum, with bit 0 cleared as every blended score has it.
  const std::int64_t difference =
      static_cast<std::int64_t>(pieceValue(newPtypeO(BLACK, PAWN))) - pieceValue(newPtypeO(WHITE, PAWN));
  // The scale is computed as a 64-bit product. For example, a difference of 200 with a maximum of
  // 1000 gives 100000, which is accepted. A difference of 1 with a maximum of 2 gives 1, which
  // clears to 0 and is rejected. Any maximum below 2 gives 0 and is rejected too.
  return ((difference * (NewProgress::maxProgress() / 2)) & ~std::int64_t{1}) > 0;
}

// Clears only the flag; the tables keep their values until the next load refills them.
void OpenMidEndingEval::resetForTesting() { weightsLoadedFlag.store(false); }

// Empty until a piece-pair block has been received.
const Weights& OpenMidEndingEval::piecePairWeights() { return piecePairWeightVector; }

}  // namespace zuk::eval::ml

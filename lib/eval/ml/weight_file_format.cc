/*
 * Builds, at compile time, the list of all 169 blocks of the weight file and gives read access to
 * it. The five leading blocks are single-stage; the 25 stage-pass blocks follow once per lane, all
 * of lane 0 first; then come three KingTableValue blocks, one per lane, and last the stage-major
 * blocks. Each block is given its position, layout, stage, integer count and running offset.
 * Static asserts tie the list lengths and the summed sizes to the header's constants, so a list
 * that no longer fits the file fails to compile.
 */
#include "eval/ml/weight_file_format.h"

#include "core/assert.h"

namespace zuk::eval::ml {
namespace {

// One table's name and entry count as the lists below give them. secondEntries is set only for a
// stage-major block that holds two tables, which in these lists is King25EffectEach alone.
struct BlockSize {
  const char* name;
  int entries;
  int secondEntries = 0;
};

// The five blocks before the stage passes, single-stage.
constexpr BlockSize LEADING_BLOCKS[] = {
    {"PieceEval", 16},          {"PiecePair", 13296}, {"King25EffectAttack", 2176}, {"King25EffectAttackY", 19584},
    {"KingPiecePair", 1488375},
};

// One stage pass; the file holds it three times, for lanes 0, 1 and 2.
constexpr BlockSize STAGE_PASS_BLOCKS[] = {
    {"PieceStandValue", 40},
    {"King25EffectEachBase", 360},
    {"PawnDrop", 18},
    {"PawnShortage", 1},
    {"GoldRetreatBlocked", 9},
    {"SilverRetreatBlocked", 9},
    {"KnightBlocked", 9},
    {"AllMajors", 1},
    {"KingSideBlockedX", 10},
    {"KingSideBlockedXY", 90},
    {"AllGolds", 1},
    {"Ptypex", 80},
    {"Ptypey", 144},
    {"KingInCorner", 4},
    {"NonPawnStandCount", 21},
    {"King25EffectDefense", 2176},
    {"King25EffectDefenseY", 19584},
    {"RookMobility", 36},
    {"BishopMobility", 36},
    {"LanceMobility", 9},
    {"RookEffectKingOffset", 1224},
    {"BishopEffectKingOffset", 1224},
    {"PawnAdvance", 9},
    {"PawnDropY", 162},
    {"KnightCheck", 1},
};

// Three StageLane blocks of this size sit between the third stage pass and the stage-major blocks.
// They are kept out of STAGE_PASS_BLOCKS, so that list stays at 25 entries.
constexpr int KING_TABLE_VALUE_ENTRIES = 4284;

// The 86 stage-major blocks that close the file.
constexpr BlockSize STAGE_MAJOR_BLOCKS[] = {
    {"PieceStandTurn", 44},
    {"King25EffectEach", 3000, 3240},
    {"RookPawn", 180},
    {"RookEffectBase", 32},
    {"BishopEffectBase", 32},
    {"PieceStandY", 720},
    {"RookEffect", 39168},
    {"BishopEffect", 39168},
    {"RookPawnX", 3240},
    {"PawnPtypeo", 1024},
    {"PromotedMinorPiece", 9},
    {"Nosupport", 4284},
    {"NonPawnAttackedBase", 64},
    {"PtypeYy", 2592},
    {"PawnPtypeoY", 9216},
    {"PawnDropX", 90},
    {"King3pieces", 3072},
    {"King3piecesXY", 43008},
    {"King25EffectEachXY", 27000},
    {"BishopHeadBase", 32},
    {"BishopHeadKingRelative", 4896},
    {"KnightCheckY", 9},
    {"KnightHead", 9},
    {"RookPromoteDefense", 256},
    {"PawnDropStand", 18},
    {"PawnDropStandX", 90},
    {"PawnDropStandY", 162},
    {"KnightHeadPtype", 144},
    {"KingBothSidesBlockedX", 5},
    {"KingBothSidesBlockedXY", 45},
    {"RookBishopKingRelative", 374544},
    {"PromotedMinorPieceY", 162},
    {"King25EffectCount", 289},
    {"King25EffectCountY", 2601},
    {"NonPawnAttacked", 19584},
    {"NonPawnAttackedPtype", 1024},
    {"PtypeCountValue", 160},
    {"KingSideBlockedPatternX", 80},
    {"KingSideBlockedPattern", 720},
    {"PtypeCountValueOwnKing", 2240},
    {"PtypeCountValueOpponentKing", 2240},
    {"LanceEffectPiece", 9792},
    {"KingMobilityWithHand", 3240},
    {"KingMobility", 2925},
    {"PtypeYPawnY", 1440},
    {"GoldSilverNearKing", 1215},
    {"OwnedPtypeSet", 8192},
    {"PieceStandPresence", 16384},
    {"King25AttackedRows", 8192},
    {"King25AttackedRowsX", 40960},
    {"King25AttackedRowsY", 73728},
    {"GoldSilverNearKingCombination", 9720},
    {"KingMobilityWithRook", 3240},
    {"KingMobilityWithBishop", 3240},
    {"BishopAndKingOwn", 9},
    {"BishopAndKingOpponent", 9},
    {"BishopAndKingAll", 9},
    {"King25Attack", 2400},
    {"SilverHead", 153},
    {"GoldKnightSquareOpen", 153},
    {"RookMobilitySum", 34},
    {"RookMobilityX", 180},
    {"RookMobilityY", 324},
    {"PinnedPiece", 80},
    {"PinnedPieceDistance", 560},
    {"BishopMobilityDiagonal", 18},
    {"BishopFacingBishop", 64},
    {"PieceStandCombination", 5625},
    {"PieceStandCombinationCheckPossible", 5625},
    {"King25AttackY", 21600},
    {"RookPairRank", 800},
    {"RookFacingRook", 128},
    {"PinnedPiecePawnThreat", 48},
    {"King25SafeRows", 4096},
    {"King25SafeRowsX", 20480},
    {"King25SafeRowsY", 36864},
    {"King25AttackDefense", 100},
    {"GoldSideBlocked", 14},
    {"King25AttackDefenseY", 900},
    {"RookPromoteDefenseByRook", 144},
    {"BishopHead", 160},
    {"PawnDropFileX", 10},
    {"PawnDropFile", 36},
    {"SilverFork", 5},
    {"BishopRookFork", 512},
    {"BishopStandCenterPiece", 32},
};

// The stage-pass list must match the header's count, because the loader and the header's position
// constants rely on it.
static_assert(std::size(STAGE_PASS_BLOCKS) == STAGE_PASS_BLOCK_COUNT);
// 5 leading + 3 x 25 stage-pass + 3 KingTableValue + 86 stage-major = 169 blocks.
static_assert(std::size(LEADING_BLOCKS) + STAGE_COUNT * STAGE_PASS_BLOCK_COUNT + STAGE_COUNT +
                  std::size(STAGE_MAJOR_BLOCKS) ==
              WEIGHT_FILE_BLOCK_COUNT);

// Offsets are a running sum from 0, so every block starts where the one before it ends and the
// blocks leave no gap.
constexpr WeightFileBlocks buildBlocks() {
  WeightFileBlocks blocks{};
  int count = 0;
  int offset = 0;
  auto add = [&](const char* name, BlockLayout layout, int stage, int entries, int secondEntries) {
    // A stage-major block takes all three lanes of both of its tables, for example
    // King25EffectEach takes 3 x (3000 + 3240) = 18720 integers. Every other block takes just its
    // entries.
    const int integers = layout == BlockLayout::StageMajor ? STAGE_COUNT * (entries + secondEntries) : entries;
    // Positions count from 1, so the first block has position 1 and offset 0.
    blocks[count] = WeightBlock{count + 1, name, layout, stage, entries, secondEntries, integers, offset};
    ++count;
    offset += integers;
  };
  for (const BlockSize& b : LEADING_BLOCKS) add(b.name, BlockLayout::SingleStage, 0, b.entries, 0);
  // The stage loop is the outer one, so positions 6..30 hold lane 0, positions 31..55 lane 1 and
  // positions 56..80 lane 2; this matches FIRST_STAGE_PASS_POSITION.
  for (int stage = 0; stage < STAGE_COUNT; ++stage)
    for (const BlockSize& b : STAGE_PASS_BLOCKS) add(b.name, BlockLayout::StageLane, stage, b.entries, 0);
  // These are positions 81..83; the stage-major blocks then take positions 84..169.
  for (int stage = 0; stage < STAGE_COUNT; ++stage)
    add("KingTableValue", BlockLayout::StageLane, stage, KING_TABLE_VALUE_ENTRIES, 0);
  for (const BlockSize& b : STAGE_MAJOR_BLOCKS) add(b.name, BlockLayout::StageMajor, 0, b.entries, b.secondEntries);
  return blocks;
}

// Built once during compilation; the accessors below hand out only this table.
constexpr WeightFileBlocks BLOCKS = buildBlocks();

// Offsets are cumulative, so the last block's end equals the sum of all block sizes.
static_assert(BLOCKS.back().offset + BLOCKS.back().integers == WEIGHT_FILE_INTEGERS,
              "the blocks must add up to the length of the file");

}  // namespace

const WeightFileBlocks& weightFileBlocks() { return BLOCKS; }

// position is 1-based, so element position - 1; a value outside 1..169 trips the assertion.
const WeightBlock& weightFileBlock(int position) {
  ZUK_ASSERT(position >= 1 && position <= WEIGHT_FILE_BLOCK_COUNT);
  return BLOCKS[position - 1];
}

}  // namespace zuk::eval::ml

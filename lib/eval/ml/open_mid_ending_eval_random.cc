// Filling the learned tables with reproducible pseudo-random weights instead of reading the file.
//
// The draws follow a block list of their own, close to the file's but not the same: it fills
// three tables the file has no block for and leaves out the pair families and the file's later
// blocks. Every block the file also has goes through the loader's own receiver, so a table is
// filled the same way whether its integers were read or drawn.
#include "eval/ml/open_mid_ending_eval.h"

#include "core/assert.h"
#include "core/random.h"
#include "eval/ml/king_relative_placement.h"
#include "eval/ml/open_mid_ending_eval_blocks.h"
#include "eval/ml/pinned_piece.h"
#include "eval/ml/weight_file_format.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zuk::eval::ml {
namespace {

// A block of three stages, drawn stage-major: one of the file's, or one only drawn here, which
// then names its own set-up.
struct DrawnBlock {
  const char* name;
  int integers;
  void (*ownSetUp)(const Weights&) = nullptr;
};

constexpr DrawnBlock STAGE_MAJOR_DRAWS[] = {
    {"PieceStandCombination", 16875},
    {"PieceStandTurn", 132},
    {"King25EffectEach", 18720},
    {"RookPawn", 540},
    {"RookEffectBase", 96},
    {"BishopEffectBase", 96},
    {"PieceStandY", 2160},
    {"RookEffect", 117504},
    {"BishopEffect", 117504},
    {"RookPawnX", 9720},
    {"PawnPtypeo", 3072},
    {"PieceStandCombinationCheckPossible", 16875},
    {"PromotedMinorPiece", 27},
    {"Nosupport", 12852},
    {"NonPawnAttackedBase", 192},
    {"PtypeYy", 7776},
    {"PawnPtypeoY", 27648},
    {"PawnDropX", 270},
    {"King3pieces", 9216},
    {"King3piecesXY", 129024},
    {"King25EffectEachXY", 81000},
    {"BishopHeadBase", 96},
    {"BishopHeadKingRelative", 14688},
    {"KnightCheckY", 27},
    {"KnightHead", 27},
    {"RookPromoteDefense", 768},
    {"PawnDropStand", 54},
    {"PawnDropStandX", 270},
    {"PawnDropStandY", 486},
    {"KingRelativeExtra", 3 * KingRelativeExtra::DIMENSION, KingRelativeExtra::setUp},
    {"KingRelativeExtraY", 3 * KingRelativeExtraY::DIMENSION, KingRelativeExtraY::setUp},
    {"KnightHeadPtype", 432},
    {"KingBothSidesBlockedX", 15},
    {"KingBothSidesBlockedXY", 135},
    {"RookBishopKingRelative", 1123632},
    {"PromotedMinorPieceY", 486},
    {"King25EffectCount", 867},
    {"King25EffectCountY", 7803},
    {"NonPawnAttacked", 58752},
    {"NonPawnAttackedPtype", 3072},
    {"PtypeCountValue", 480},
    {"KingSideBlockedPatternX", 240},
    {"KingSideBlockedPattern", 2160},
    {"PtypeCountValueOwnKing", 6720},
    {"PtypeCountValueOpponentKing", 6720},
    {"LanceEffectPiece", 29376},
    {"KingMobilityWithHand", 9720},
    {"KingMobility", 8775},
};

// The per-stage table of piece types by their offset from their king: types 2..15.
constexpr int PIECE_KING_RELATIVE_WEIGHTS = 14 * 153;

// Each weight is one draw r, kept as (r & 1023) - 512.
void drawWeights(Weights& weights) {
  std::vector<std::uint32_t> draws(weights.dimension());
  drawWithFixedSeed(draws.data(), draws.size());
  for (std::size_t i = 0; i < draws.size(); ++i)
    weights.setValue(i, static_cast<std::int16_t>(static_cast<int>(draws[i] & 1023) - 512));
}

void drawFileBlock(const WeightBlock& block) {
  Weights weights(static_cast<std::size_t>(block.integers));
  drawWeights(weights);
  receiveWeightBlock(block, weights);
}

const WeightBlock& stageMajorFileBlock(std::string_view name) {
  for (const WeightBlock& block : weightFileBlocks())
    if (block.layout == BlockLayout::StageMajor && name == block.name) return block;
  ZUK_ASSERT(!"every drawn stage-major block but the two extra tables is a block of the file");
  return weightFileBlocks().front();
}

}  // namespace

void OpenMidEndingEval::setRandom() {
  constexpr int KING25_EFFECT_ATTACK_POSITION = 3;
  constexpr int KING25_EFFECT_ATTACK_Y_POSITION = 4;
  constexpr int KING_TABLE_VALUE_POSITION = FIRST_STAGE_PASS_POSITION + STAGE_COUNT * STAGE_PASS_BLOCK_COUNT;
  drawFileBlock(weightFileBlock(KING25_EFFECT_ATTACK_POSITION));
  drawFileBlock(weightFileBlock(KING25_EFFECT_ATTACK_Y_POSITION));
  // The stage passes, with the piece-to-own-king table after each pass's first block.
  for (int stage = 0; stage < STAGE_COUNT; ++stage) {
    const int first = FIRST_STAGE_PASS_POSITION + stage * STAGE_PASS_BLOCK_COUNT;
    drawFileBlock(weightFileBlock(first));
    Weights pieceKingRelative(PIECE_KING_RELATIVE_WEIGHTS);
    drawWeights(pieceKingRelative);
    PieceKingRelative::setUp(pieceKingRelative, stage);
    for (int position = first + 1; position < first + STAGE_PASS_BLOCK_COUNT; ++position)
      drawFileBlock(weightFileBlock(position));
  }
  for (int stage = 0; stage < STAGE_COUNT; ++stage) drawFileBlock(weightFileBlock(KING_TABLE_VALUE_POSITION + stage));
  for (const DrawnBlock& drawn : STAGE_MAJOR_DRAWS) {
    if (drawn.ownSetUp) {
      Weights weights(static_cast<std::size_t>(drawn.integers));
      drawWeights(weights);
      drawn.ownSetUp(weights);
      continue;
    }
    const WeightBlock& block = stageMajorFileBlock(drawn.name);
    ZUK_ASSERT(block.integers == drawn.integers);
    drawFileBlock(block);
  }
}

}  // namespace zuk::eval::ml

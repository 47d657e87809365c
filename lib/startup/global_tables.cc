// The start-up unit: the one translation unit, above every library layer, that owns the
// storage of every precomputed table and builds them, in a fixed order, before main. The storage is zero-initialised static data, so a table read
// before its step (which the order below never does) reads as all zeros.
#include "core/global_tables.h"

#include "checkmate/path_encoding.h"
#include "checkmate/proof_number_table.h"
#include "core/add_effect_table.h"
#include "core/assert.h"
#include "core/board_table.h"
#include "core/centering_3x3_table.h"
#include "core/centering_5x3_table.h"
#include "core/hash_random_table.h"
#include "core/immediate_checkmate_table.h"
#include "core/non_adjacent_neighbour_table.h"
#include "core/pool_allocator_check.h"
#include "core/ptype_eval_table.h"
#include "core/ptype_table.h"
#include "core/random.h"
#include "eval/king8_attack_table.h"
#include "eval/king_area_attack_weight_table.h"
#include "eval/king_relative_tables.h"
#include "eval/piece_pair_tables.h"
#include "eval/ptype_progress_table.h"
#include "state/king_area_tables.h"

#include <chrono>

namespace zuk {

// ---- Storage of the tables, in the order of their construction. ----

int DirectionOffsetTable::offsets_[DIRECTION_SIZE];

int PieceNumberPtypeTable::ptypes_[PieceNumberPtypeTable::SIZE];

int BoardTable::longDirections_[Offset32::SIZE];
std::int8_t BoardTable::unitSteps_[BoardTable::OFFSET_SIZE];
std::uint8_t BoardTable::shortDirections_[BoardTable::OFFSET_SIZE];
int BoardTable::shortOffsets_[Offset32::SIZE];
int BoardTable::shortOffsetsNotKnight_[Offset32::SIZE];

std::uint32_t PtypeTable::maskBits_[PTYPE_SIZE];
int PtypeTable::maskIndex_[PTYPE_SIZE];
const char* PtypeTable::names_[PTYPE_SIZE];
const char* PtypeTable::csaNames_[PTYPE_SIZE];
bool PtypeTable::betterToPromote_[PTYPE_SIZE];
int PtypeTable::moveMasks_[PTYPE_SIZE];
int PtypeTable::indexMins_[PTYPE_SIZE];
int PtypeTable::indexLimits_[PTYPE_SIZE];
int PtypeTable::standLimits_[PLAYER_SIZE][PTYPE_SIZE];
int PtypeTable::effectTable_[PTYPEO_SIZE][Offset32::SIZE];

int PtypeEvalTable::value_[PTYPEO_SIZE];
int PtypeEvalTable::promoteValue_[PTYPEO_SIZE];
int PtypeEvalTable::captureValue_[PTYPEO_SIZE];

HashRandomEntry HashRandomTable::entries_[HashRandomTable::SQUARE_COUNT][HashRandomTable::PTYPEO_COUNT];

AddEffectTable::SquareList AddEffectTable::nearSquares_[PTYPE_SIZE][Position::SIZE];
AddEffectTable::OffsetList8 AddEffectTable::lineNeighbourOffsets_[PTYPE_SIZE][Position::SIZE];
AddEffectTable::OneHitList AddEffectTable::oneHitSquares_[PTYPE_SIZE][Position::SIZE];
AddEffectTable::TwoHitList AddEffectTable::twoHitSquares_[PTYPE_SIZE][Position::SIZE];
AddEffectTable::OffsetList32 AddEffectTable::moveAddSquares_[PTYPE_SIZE][Offset32::SIZE];
AddEffectTable::LineMoveList AddEffectTable::moveAddLineSquares_[PTYPE_SIZE][Offset32::SIZE];
AddEffectTable::LineEntry AddEffectTable::lineToNeighbour_[PTYPE_SIZE][Offset32::SIZE];

std::uint64_t checkmate::PathEncodingTable::codes_[checkmate::PathEncodingTable::ROWS]
                                                  [checkmate::PathEncodingTable::SQUARES]
                                                  [checkmate::PathEncodingTable::PTYPES];

int PtypeProgressTable::weights_[PTYPE_SIZE];
int PtypeProgressTable::values_[PTYPEO_SIZE][Position::SIZE];

int Centering3x3Table::centres_[Position::SIZE];

int Centering5x3Table::centres_[Position::SIZE];

King8AttackTable::Entry King8AttackTable::entries_[PTYPEO_SIZE][Offset32::SIZE];

int NonAdjacentNeighbourTable::neighbourOffsets_[8];
NonAdjacentNeighbourTable::IndexList NonAdjacentNeighbourTable::neighbourLists_[8];
NonAdjacentNeighbourTable::IndexList NonAdjacentNeighbourTable::patternLists_[256];

SquareSet Area5x5Table::areas_[Position::SIZE];

SquareSet Area3x3Table::areas_[Position::SIZE];

SquareSet Area5x3InnerTable::areas_[Position::SIZE];

std::uint8_t ImmediateCheckmateTable::dropCheckmateDirections_[256][PTYPE_SIZE];
std::uint8_t ImmediateCheckmateTable::dropCheckmatePtypes_[65536];
std::uint8_t ImmediateCheckmateTable::uncoveredAlignedNeighbours_[PTYPE_SIZE][SHORT8_DIRECTION_SIZE];
std::uint16_t ImmediateCheckmateTable::uncoveredNeighbours_[PTYPE_SIZE][SHORT8_DIRECTION_SIZE];

checkmate::ProofNumberTable::CheckLiberty
    checkmate::ProofNumberTable::checkLiberties_[256][PTYPE_SIZE][checkmate::ProofNumberTable::PLACES];
std::uint8_t checkmate::ProofNumberTable::dropReduction_[65536][8];
std::uint8_t checkmate::ProofNumberTable::majorMoveLiberties_[256][256];
std::uint8_t checkmate::ProofNumberTable::moveLiberties_[256][256];
std::uint8_t checkmate::ProofNumberTable::moveLibertiesNoGoldHead_[256][256];

std::uint64_t King8InfoMaskTable::masks_[PLAYER_SIZE][Position::SIZE];

std::int8_t eval::PiecePairRawTable::squareIndex_[Position::SIZE];
std::int8_t eval::PiecePairRawTable::table_[eval::PIECE_PAIR_FILE_BYTES];

std::int16_t eval::PiecePairTable::table_[eval::PIECE_PAIR_FILE_BYTES];

int eval::KingRelativeAttackTable::table_[2 * Position::SIZE][Position::SIZE][PTYPE_SIZE];

int eval::KingRelativeDefenseTable::table_[2 * Position::SIZE][Position::SIZE][PTYPE_SIZE];

int eval::KingAreaAttackWeightTable::handWeight_[PTYPE_SIZE];
int eval::KingAreaAttackWeightTable::shortAttack_[PTYPEO_SIZE][Offset32::SIZE];
eval::LineRange eval::KingAreaAttackWeightTable::lineRange_[PTYPEO_SIZE][Offset32::SIZE][4];
eval::LineRange eval::KingAreaAttackWeightTable::kingLineRange_[8][Offset32::SIZE];
int eval::KingAreaAttackWeightTable::areaWeight_[PLAYER_SIZE][Position::SIZE][AREA_SIZE];
int eval::KingAreaAttackWeightTable::evalAreaWeight_[PLAYER_SIZE][Position::SIZE][AREA_SIZE];

// ---- The record of the start-up sequence. ----

namespace {

constexpr int STEP_COUNT = 25;

GlobalTableStep recordedSteps[STEP_COUNT];
int recordedStepCount = 0;
bool tablesReady = false;
std::int64_t setUpNanoseconds = 0;

std::int64_t nanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

template <class Build>
void buildStep(int number, const char* name, Build build) {
  ZUK_ASSERT(recordedStepCount == number);
  GlobalTableStep& step = recordedSteps[recordedStepCount++];
  step.number = number;
  step.name = name;
  step.built = true;
  step.fixedSeedDrawsBefore = fixedSeedDrawCount();
  const auto start = std::chrono::steady_clock::now();
  build();
  step.nanoseconds = nanosecondsSince(start);
  step.fixedSeedDrawsAfter = fixedSeedDrawCount();
}

}  // namespace

std::span<const GlobalTableStep> globalTableSteps() {
  return tablesReady ? std::span<const GlobalTableStep>(recordedSteps, recordedStepCount)
                     : std::span<const GlobalTableStep>();
}

bool globalTablesReady() { return tablesReady; }

std::int64_t globalTablesSetUpNanoseconds() { return setUpNanoseconds; }

// The order is binding wherever a table reads another during its construction:
//   BoardTable, PtypeTable       before AddEffectTable, King8AttackTable, ImmediateCheckmateTable
//                                (and the proof-number and king-area weight tables);
//   DirectionOffsetTable         before King8AttackTable and King8InfoMaskTable;
//   Centering5x3Table            before Area5x3InnerTable (and the king-area weight table);
//   PtypeEvalTable               before the king-relative value tables;
//   HashRandomTable              before the path-encoding table: both draw from the fixed-seed
//                                generator, and the hash table must get its first draws.
// The other positions carry no dependency but stay fixed all the same.
void setUpGlobalTables() {
  ZUK_ASSERT(!tablesReady);
  const auto start = std::chrono::steady_clock::now();

  buildStep(0, "PoolAllocatorCheck", [] { PoolAllocatorCheck check(ZUK_POOL_ALLOCATOR); });
  buildStep(1, "DirectionOffsetTable", DirectionOffsetTable::init);
  buildStep(2, "PieceNumberPtypeTable", PieceNumberPtypeTable::init);
  buildStep(3, "BoardTable", BoardTable::init);
  buildStep(4, "PtypeTable", PtypeTable::init);
  buildStep(5, "PtypeEvalTable", PtypeEvalTable::init);
  buildStep(6, "HashRandomTable", HashRandomTable::init);
  buildStep(7, "AddEffectTable", AddEffectTable::init);
  buildStep(8, "PathEncodingTable", checkmate::PathEncodingTable::init);
  buildStep(9, "PtypeProgressTable", PtypeProgressTable::init);
  buildStep(10, "Centering3x3Table", Centering3x3Table::init);
  buildStep(11, "Centering5x3Table", Centering5x3Table::init);
  buildStep(12, "King8AttackTable", King8AttackTable::init);
  buildStep(13, "NonAdjacentNeighbourTable", NonAdjacentNeighbourTable::init);
  buildStep(14, "Area5x5Table", Area5x5Table::init);
  buildStep(15, "Area3x3Table", Area3x3Table::init);
  buildStep(16, "Area5x3InnerTable", Area5x3InnerTable::init);
  buildStep(17, "ImmediateCheckmateTable", ImmediateCheckmateTable::init);
  buildStep(18, "ProofNumberTable", checkmate::ProofNumberTable::init);
  buildStep(19, "King8InfoMaskTable", King8InfoMaskTable::init);
  buildStep(20, "PiecePairRawTable", eval::PiecePairRawTable::init);
  buildStep(21, "PiecePairTable", eval::PiecePairTable::init);
  buildStep(22, "KingRelativeAttackTable", eval::KingRelativeAttackTable::init);
  buildStep(23, "KingRelativeDefenseTable", eval::KingRelativeDefenseTable::init);
  buildStep(24, "KingAreaAttackWeightTable", eval::KingAreaAttackWeightTable::init);

  setUpNanoseconds = nanosecondsSince(start);
  tablesReady = true;
}

namespace {

// Runs before main: the library is linked whole, so this unit's initialiser is always kept.
// It is defined after all the storage above, which it must not precede.
const bool globalTablesSetUp = (setUpGlobalTables(), true);

}  // namespace

}  // namespace zuk

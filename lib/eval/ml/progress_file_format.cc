/*
 * Lays out the progress file as a compile-time table. It gives each table's name and entry count
 * in file order, its 1-based place and its offset, taken from the running sum of the counts before
 * it, and it serves lookups by place.
 */
#include "eval/ml/progress_file_format.h"

#include "core/assert.h"

namespace zuk::eval::ml {
namespace {

struct TableSize {
  const char* name;
  int entries;
};

constexpr TableSize TABLES[] = {
    {"ProgressAttackRelative", 25},     {"ProgressAttackRelativeX", 225}, {"ProgressAttackRelativeY", 225},
    {"ProgressDefenseRelative", 25},    {"ProgressAttackCount", 225},     {"ProgressDefenseCount", 225},
    {"ProgressAttackCountY", 2025},     {"ProgressAttackCountX", 2025},   {"ProgressStand", 40},
    {"ProgressAttackMaterial", 1125},   {"ProgressEffectBalance", 75},    {"ProgressAttackMaterialX", 5625},
    {"ProgressAttackMaterialY", 10125}, {"ProgressKingRelative", 4284},   {"maxProgress", 1},
};

static_assert(std::size(TABLES) == PROGRESS_FILE_TABLE_COUNT);

constexpr ProgressFileTables buildTables() {
  ProgressFileTables tables{};
  int offset = 0;
  for (int i = 0; i < PROGRESS_FILE_TABLE_COUNT; ++i) {
    // E.g. the first three tables start at offsets 0, 25 and 250.
    tables[i] = ProgressFileTable{i + 1, TABLES[i].name, TABLES[i].entries, offset};
    offset += TABLES[i].entries;
  }
  return tables;
}

constexpr ProgressFileTables PROGRESS_TABLES = buildTables();

// maxProgress has one entry, so this also checks that all the entry counts add up to
// PROGRESS_FILE_INTEGERS, 26275.
static_assert(PROGRESS_TABLES.back().offset == MAX_PROGRESS_OFFSET, "the tables must add up to the length of the file");

}  // namespace

const ProgressFileTables& progressFileTables() { return PROGRESS_TABLES; }

const ProgressFileTable& progressFileTable(int order) {
  ZUK_ASSERT(order >= 1 && order <= PROGRESS_FILE_TABLE_COUNT);
  return PROGRESS_TABLES[order - 1];
}

}  // namespace zuk::eval::ml

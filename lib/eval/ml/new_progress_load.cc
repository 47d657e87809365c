// Loading the progress file and deriving the per-king-square effect tables.
#include "eval/ml/new_progress.h"

#include "core/centering_5x3_table.h"
#include "core/library_config.h"
#include "eval/ml/integer_file_reader.h"
#include "eval/ml/progress_file_format.h"
#include "eval/ml/wrapping_arithmetic.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

namespace zuk::eval::ml {

// The one set of weights every NewProgress reads; load replaces it as a whole by copying in the
// tables of each attempt.
NewProgressTables NewProgress::tables_;

namespace {

// Ties the header's integer count, which the failure message prints, to the file format's count,
// so the two cannot drift apart without a build error.
static_assert(NewProgress::FILE_INTEGERS == PROGRESS_FILE_INTEGERS);

// Set only after a complete, checked load; initialized and the early return in load read it.
std::atomic<bool> progressLoaded{false};

// Created on first use; holds the report that lastFailure returns, empty after a success.
std::string& lastFailureText() {
  static std::string text;
  return text;
}

// The destinations of the file's fifteen tables, in file order.
std::array<std::int32_t*, PROGRESS_FILE_TABLE_COUNT> destinations(NewProgressTables& t) {
  // maxProgress is a single integer, passed as a one-entry table by its address; load indexes this
  // array with each format table's order minus one, so the list must follow the file's table
  // order.
  return {t.attackRelative, t.attackRelativeX, t.attackRelativeY, t.defenseRelative, t.attackCount,
          t.defenseCount,   t.attackCountY,    t.attackCountX,    t.stand,           t.attackMaterial,
          t.effectBalance,  t.attackMaterialX, t.attackMaterialY, t.kingRelative,    &t.maxProgress};
}

void deriveEffectTables(NewProgressTables& t) {
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      // Example: x = 5, y = 9 gives k = 44, whose entries start at 150 * 44 = 6600.
      const int k = 9 * (x - 1) + (y - 1);
      const Position centre = Centering5x3Table::centre(Position(x, y));
      // The folded file maps files 6-9 onto 4-1, so x = 7 reads the entries of xf = 3; sdx below
      // mirrors dx the same way, so both halves of the board read the same weights.
      const int xf = x <= 5 ? x : 10 - x;
      for (int i = 0; i < 5; ++i)
        for (int l = 0; l < 3; ++l) {
          // j runs 0-14 over the 5 x 3 area around the centre, i the file offset and l the rank
          // offset within it.
          const int j = 3 * i + l;
          const int dx = x - (centre.x() - 2 + i);
          const int dy = y - (centre.y() - 1 + l);
          // f depends only on |dx| and dy: dx = -2, dy = 1 gives 5 * 2 + 3 = 13.
          const int f = 5 * std::abs(dx) + (dy + 2);
          const int sdx = x <= 5 ? dx : -dx;
          // h keeps the sign of the mirrored file offset: sdx = -2, dy = 1 gives -10 + 1 + 22 =
          // 13.
          const int h = 5 * sdx + dy + 22;
          std::int32_t* attack = t.attackTable + 150 * k + 10 * j;
          std::int32_t* defense = t.defenseTable + 150 * k + 10 * j;
          attack[0] = wrappingAdd(wrappingAdd(t.attackRelative[f], t.attackRelativeY[9 * f + y - 1]),
                                  t.attackRelativeX[5 * h + xf - 1]);
          defense[0] = t.defenseRelative[f];
          // c is the clamped effect count, 0 to 8; each count selects its own block of 25 (or 225)
          // entries in the count tables.
          for (int c = 0; c <= 8; ++c) {
            attack[1 + c] =
                wrappingAdd(wrappingAdd(t.attackCount[25 * c + f], t.attackCountY[9 * (25 * c + f) + y - 1]),
                            t.attackCountX[225 * c + 45 * (dy + 2) + 5 * (sdx + 4) + xf - 1]);
            defense[1 + c] = t.defenseCount[25 * c + f];
          }
        }
    }
}

}  // namespace

bool NewProgress::setUp() { return load(LibraryConfig::dataDirectory() + "/" + PROGRESS_FILE_NAME); }

bool NewProgress::initialized() { return progressLoaded.load(); }

const std::string& NewProgress::lastFailure() { return lastFailureText(); }

bool NewProgress::load(const std::string& path) {
  // A loaded set is final: later calls keep it, whatever path they name.
  if (progressLoaded.load()) return true;

  // Every attempt starts from zeroed tables, so a failed or repeated load never mixes in the
  // values of an earlier one (the material table is added into another below).
  auto fresh = std::make_unique<NewProgressTables>();
  IntegerFileReader reader(path, PROGRESS_FILE_MAX_BYTES);
  const auto targets = destinations(*fresh);
  for (const ProgressFileTable& table : progressFileTables())
    for (int i = 0; i < table.entries; ++i) targets[table.order - 1][i] = reader.next();
  // More integers than the format holds count as a failure here.
  reader.expectEnd();
  deriveEffectTables(*fresh);
  // Each of the 1125 material entries is added into its five folded-file entries: m = 2, xf = 3
  // adds attackMaterial[2] into attackMaterialX[12].
  for (int m = 0; m < 1125; ++m)
    for (int xf = 1; xf <= 5; ++xf) {
      std::int32_t& entry = fresh->attackMaterialX[5 * m + xf - 1];
      entry = wrappingAdd(entry, fresh->attackMaterial[m]);
    }

  std::string failure = reader.failureText();
  // The searches divide by half the maximum, and a maximum below 2 makes every score 0.
  if (failure.empty() && fresh->maxProgress < 2)
    failure = path + ": the progress maximum " + std::to_string(fresh->maxProgress) + " is below 2";
  // The shared tables are replaced whether or not this attempt succeeded; only the flag records
  // success.
  tables_ = *fresh;
  lastFailureText() = failure;
  if (!failure.empty()) {
    std::cerr << "Failed to load NewProgress data " << FILE_INTEGERS << "\n" << failure << std::endl;
    return false;
  }
  progressLoaded.store(true);
  return true;
}

void NewProgress::resetForTesting() {
  progressLoaded.store(false);
  // Zeroes every table, the derived ones included, so nothing of the previous file remains.
  std::memset(&tables_, 0, sizeof(tables_));
}

}  // namespace zuk::eval::ml

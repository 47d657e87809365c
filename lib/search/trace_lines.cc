#include "search/trace_lines.h"

#include "core/assert.h"
#include "core/ptype_eval_table.h"
#include "record/csa.h"

#include <iomanip>
#include <ostream>

namespace zuk::search {
namespace {

// The classic evaluation works on 16 times the piece table's scale.
constexpr int CLASSIC_SCALE = 16;

void writeLeftOut(std::ostream& os, std::optional<std::size_t> leftOut) {
  if (leftOut) os << "[" << *leftOut << "] ";
}

void writeScaled(std::ostream& os, int value, int pawnUnit) {
  os << std::setw(5) << std::setfill(' ') << scaledTraceValue(value, pawnUnit);
}

}  // namespace

int classicPawnUnit() { return PtypeEvalTable::captureValue(newPtypeO(WHITE, PAWN)) * CLASSIC_SCALE; }

int learnedPawnUnit(int blackPawnValue, int whitePawnValue, int progressMax) {
  return ((blackPawnValue - whitePawnValue) * (progressMax / 2)) & ~1;
}

int scaledTraceValue(int value, int pawnUnit) {
  ZUK_ASSERT(pawnUnit > 0);
  return static_cast<int>(200.0 * value / pawnUnit);
}

void writeRootMoveLine(std::ostream& os, int value, int pawnUnit, Move move, std::optional<std::size_t> leftOut) {
  writeLeftOut(os, leftOut);
  os << " <";
  writeScaled(os, value, pawnUnit);
  os << " " << record::csa::moveToStr(move) << "\n";
}

void writePVLine(std::ostream& os, int value, int pawnUnit, char mark, const Move* first, const Move* last,
                 std::optional<std::size_t> leftOut) {
  writeLeftOut(os, leftOut);
  os << mark << " ";
  writeScaled(os, value, pawnUnit);
  os << " ";
  for (const Move* m = first; m != last; ++m) os << record::csa::moveToStr(*m);
  os << "\n" << std::flush;
}

}  // namespace zuk::search

/*
 * Formats the alpha-beta trace lines, scaling each value by the pawn unit of the evaluation in
 * use, so both evaluations print in hundredths of a pawn.
 */
#include "search/trace_lines.h"

#include "core/assert.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "record/csa.h"
#include "search/shown_score.h"

#include <iomanip>
#include <ostream>

namespace zuk::search {
namespace {

void writeLeftOut(std::ostream& os, std::optional<std::size_t> leftOut) {
  if (leftOut) os << "[" << *leftOut << "] ";
}

void writeScaled(std::ostream& os, int value, int pawnUnit) {
  os << std::setw(5) << std::setfill(' ') << scaledTraceValue(value, pawnUnit);
}

}  // namespace

template <>
int pawnUnit<eval::ProgressEval>() {
  // The unit is read at call time, so it follows tables filled after start-up.
  return eval::ProgressEval::captureValue(newPtypeO(WHITE, PAWN));
}

template <>
int pawnUnit<eval::ml::OpenMidEndingEval>() {
  using eval::ml::OpenMidEndingEval;
  return learnedPawnUnit(OpenMidEndingEval::pieceValue(newPtypeO(BLACK, PAWN)),
                         OpenMidEndingEval::pieceValue(newPtypeO(WHITE, PAWN)), eval::ml::NewProgress::maxProgress());
}

int classicPawnUnit() { return pawnUnit<eval::ProgressEval>(); }

int learnedPawnUnit(int blackPawnValue, int whitePawnValue, int progressMax) {
  // With pawn values 100 and -100 and a progress maximum of 16: 200 × 8 gives 1600, which is
  // already even.
  return ((blackPawnValue - whitePawnValue) * (progressMax / 2)) & ~1;
}

int scaledTraceValue(int value, int pawnUnit) {
  ZUK_ASSERT(pawnUnit > 0);
  // The product is taken in double, so 200 × value cannot overflow int; a value of 1600 at unit
  // 1600 gives 200.
  return heldCentipawns(200.0 * value / pawnUnit);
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
  // The flush sends each principal-variation line out at once, which root move lines do not do.
  os << "\n" << std::flush;
}

}  // namespace zuk::search

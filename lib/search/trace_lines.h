#ifndef ZUK_SEARCH_TRACE_LINES_H
#define ZUK_SEARCH_TRACE_LINES_H

#include "core/basic_type.h"

#include <cstddef>
#include <iosfwd>
#include <optional>

namespace zuk::eval {
struct ProgressEval;
}
namespace zuk::eval::ml {
class OpenMidEndingEval;
}

namespace zuk::search {

// The trace lines an alpha-beta tree writes at a verbose table: one per root move with its value,
// and one with a principal variation behind a mark of the caller's choosing. Values are shown in
// hundredths of a pawn of the evaluation in use (200 × value / D, D the value of capturing a
// pawn), so the lines of both evaluations read alike. When the root search leaves some moves out,
// every line starts with their number in brackets.
//
// The tree's own members (logRootMove, logPV) pass their ignore list's size and pawnUnit<Eval>().

// The pawn unit D of the evaluation a tree runs on, read from that evaluation's own tables, so
// that it follows the values in use: for the classic evaluation its capture value of a pawn, for
// the learned one learnedPawnUnit of its pawn values and progress maximum. Both are 0 until the
// evaluation is set up; a search runs only after that.
template <class Eval>
int pawnUnit();
template <>
int pawnUnit<eval::ProgressEval>();
template <>
int pawnUnit<eval::ml::OpenMidEndingEval>();

// The classic evaluation's pawn unit: pawnUnit<eval::ProgressEval>().
int classicPawnUnit();
// The learned pawn unit from pawn values and a progress maximum: the difference of BLACK's and
// WHITE's pawn value times half the maximum (integer division), lowest bit cleared.
int learnedPawnUnit(int blackPawnValue, int whitePawnValue, int progressMax);

// 200 × value / pawnUnit, truncated toward zero and held within the int range; pawnUnit must be
// positive.
int scaledTraceValue(int value, int pawnUnit);

// "[n] " when moves are left out, then " <", the scaled value in 5 columns, " ", the move's CSA
// text and a line end.
void writeRootMoveLine(std::ostream& os, int value, int pawnUnit, Move move, std::optional<std::size_t> leftOut);
// "[n] " when moves are left out, the mark, " ", the scaled value in 5 columns, " ", the moves'
// CSA texts without separators, a line end; then a flush.
void writePVLine(std::ostream& os, int value, int pawnUnit, char mark, const Move* first, const Move* last,
                 std::optional<std::size_t> leftOut);

}  // namespace zuk::search

#endif

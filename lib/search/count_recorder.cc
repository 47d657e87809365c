/*
 * Writes a search's node counters as report lines on a stream, and reports a table move that does
 * not belong to its position; the counters are read as they stand, so a report follows whatever
 * the search last counted.
 */
#include "search/count_recorder.h"

#include "state/num_effect_state.h"

#include <iostream>

namespace zuk::search {

CountRecorder::~CountRecorder() = default;

void CountRecorder::report(Move, double seconds, bool verbose) const {
  if (verbose) reportCount(std::cerr, seconds);
}

void CountRecorder::reportCount(std::ostream& os, double seconds) const {
  // The total is taken as a double so that the rate and the shares are fractional: 3000 nodes with
  // 1500 quiescence nodes give 50.
  const double total = static_cast<double>(totalNodeCount());
  const double rate = seconds > 0 ? total / seconds : 0.0;
  const double quiescence = total > 0 ? static_cast<double>(quiescenceNodeCount) * 100 / total : 0.0;
  const double checkmate = total > 0 ? static_cast<double>(checkmateNodeCount) * 100 / total : 0.0;
  os << "#total : " << total << " in " << seconds << " sec., " << rate << " nodes/sec."
     << " (quiesce " << quiescence << "%,"
     << " checkmate " << checkmate << "%)\n";
}

void CountRecorder::reportNodeCount(std::ostream& os) const {
  os << "#normal : " << nodeCount << ", "
     << "#quiescence: " << quiescenceNodeCount << ", "
     << "#checkmate : " << checkmateNodeCount << "\n";
}

void reportInvalidMoveInTable(const state::NumEffectState& position, const rating::MoveLogProb& move, int limit) {
  std::cerr << "?? invalid move in table ";
  // The position goes out through its SimpleState base, so the board is written with that type's
  // printing.
  move.move.print(std::cerr) << " " << move.logProb << " limit " << limit << "\n"
                             << static_cast<const state::SimpleState&>(position);
}

}  // namespace zuk::search

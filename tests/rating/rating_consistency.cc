#include "rating/rating_consistency.h"

#include "rating/rating_corpus.h"
#include "record/usi.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace zuk::test {
namespace {

// Feature tests per group and run: every feature is swept for about a hundred spread-out moves of
// the largest groups (tens of thousands of features) and for every move of the small ones, while
// the whole check stays short also in the sanitizer build.
constexpr long FULL_SWEEP_BUDGET = 4'000'000;
// A group that fails keeps reporting only this many moves.
constexpr int MAX_REPORTS = 5;

std::string where(const CorpusPosition& entry, Move move) {
  return entry.label + ": " + record::usi::moveToStr(move) + "\n" + textOf(entry.position);
}

}  // namespace

rating::MoveRatingContext corpusContext(const CorpusPosition& entry, const state::NumEffectState& state) {
  rating::MoveRatingContext context;
  for (const Move move : entry.history) context.history.push(move);
  const Player turn = state.turn();
  context.make(state, state.pinnedPieces(turn), state.pinnedPieces(alt(turn)), entry.progress);
  return context;
}

ConsistencySummary checkGroupConsistency(const rating::Group& group, const ConsistencyOptions& options) {
  ConsistencySummary summary;
  const int size = static_cast<int>(group.size());
  long totalMoves = 0;
  for (const CorpusPosition& entry : ratingCorpus()) totalMoves += static_cast<long>(corpusMoves(entry).size());
  const long sweeps = std::max(1L, FULL_SWEEP_BUDGET / std::max(1, size));
  const long stride = std::max(1L, (totalMoves + sweeps - 1) / sweeps);

  int reports = 0;
  std::ostringstream faults;
  const auto report = [&](const CorpusPosition& entry, Move move, const std::string& what) {
    faults << group.name() << " " << what << " at " << where(entry, move) << "\n";
    ++reports;
  };
  long ordinal = 0;
  for (const CorpusPosition& entry : ratingCorpus()) {
    if (reports >= MAX_REPORTS) break;
    // Not const: the mate-threat features make and undo moves on the position they rate.
    state::NumEffectState state(entry.position);
    rating::MoveRatingContext context = corpusContext(entry, state);
    for (const Move move : corpusMoves(entry)) {
      if (reports >= MAX_REPORTS) break;
      int index = group.findMatch(state, move, context);
      if (index < 0 && options.anyNegativeMeansNone) index = -1;
      ++summary.moves;
      if (index >= 0) ++summary.selected;
      const bool inRange = index == -1 || (index >= 0 && index < size);
      if (!inRange) {
        report(entry, move, "gives index " + std::to_string(index) + " of " + std::to_string(size));
        continue;
      }
      if (index >= 0 && !group[index].match(state, move, context)) {
        report(entry, move,
               "selects " + std::to_string(index) + " \"" + group[index].name() + "\", which does not hold");
        continue;
      }
      if (ordinal++ % stride != 0) continue;
      const int runFirst = index < 0 ? -1 : index - index % options.bandCopies;
      const int runLast = index < 0 ? -1 : runFirst + options.bandCopies;
      for (int other = 0; other < size; ++other) {
        if (other >= runFirst && other < runLast) continue;
        if (options.mayAlsoHold && index >= 0 && options.mayAlsoHold(index, other)) continue;
        if (group[other].match(state, move, context)) {
          report(entry, move,
                 "selects " + std::to_string(index) + (index >= 0 ? " \"" + group[index].name() + "\"" : "") +
                     " but feature " + std::to_string(other) + " \"" + group[other].name() + "\" holds too");
          break;
        }
      }
    }
  }
  if (reports > 0) ADD_FAILURE() << faults.str();
  return summary;
}

}  // namespace zuk::test

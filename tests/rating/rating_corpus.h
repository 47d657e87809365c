#ifndef ZUK_TESTS_RATING_RATING_CORPUS_H
#define ZUK_TESTS_RATING_RATING_CORPUS_H

#include "core/basic_type.h"
#include "state/simple_state.h"

#include <string>
#include <vector>

namespace zuk::test {

// One position of the rating corpus: a start position, the moves played from it (the history
// a rating context is given) and the position they lead to.
struct CorpusPosition {
  std::string label;
  state::SimpleState start;
  std::vector<Move> history;
  state::SimpleState position;
  // A progress (0..15) for the context, so that the corpus meets every progress class.
  int progress = 0;
};

// The positions over which the rating groups are checked move by move: the initial position,
// middle games reached by seeded random play, positions in check, with pins on both sides,
// with promoted pieces, with kings on the edge files, with pieces on the first and last ranks,
// with two lances on one line, with pieces hidden behind an opponent attacker, and without one
// or the other king. Every fixture is written for BLACK to move and is also present turned
// round, for WHITE to move. Built once.
const std::vector<CorpusPosition>& ratingCorpus();

// The legal moves of the corpus position, from the brute-force reference enumerator.
std::vector<Move> corpusMoves(const CorpusPosition& entry);

}  // namespace zuk::test

#endif

#ifndef DRAVIK_TOOLS_MATCH_SUMMARY_H
#define DRAVIK_TOOLS_MATCH_SUMMARY_H

#include "match/referee.h"

#include <iosfwd>
#include <string>

namespace match {

// One engine's account over the match: its results and its faults (each a game it lost by
// them), its largest think time against the allowance it had then, and its mean search figures.
struct EngineTally {
  std::string name;
  int wins = 0;
  int draws = 0;
  int losses = 0;
  int illegalAnswers = 0;
  int crashes = 0;
  // Late answers and silence (the engine cut off) together; silence alone in noAnswers.
  int timeLosses = 0;
  int noAnswers = 0;
  ThinkFigures think;
};

// The score of the first engine (a win 1, a draw 1/2) with the half-width of its 95 % interval
// (normal approximation over the games' own spread).
struct Score {
  double mean = 0;
  double halfWidth = 0;
};

class MatchSummary {
 public:
  // engineOfBlack: the engine (0 or 1) that played black in this game.
  void add(const GameResult& result, int engineOfBlack);

  int games() const { return games_; }
  int endingCount(Ending ending) const { return endings_[static_cast<int>(ending)]; }
  const EngineTally& engine(int index) const { return engines_[index]; }
  Score score() const;

  void print(std::ostream& os) const;

 private:
  int games_ = 0;
  int endings_[ENDING_COUNT] = {};
  EngineTally engines_[2];
};

}  // namespace match

#endif

/*
 * Collects finished games into two per-engine tallies and a count per ending, and reports the
 * first engine's score with a 95 % interval and each engine's results, faults and think figures.
 * add maps a game's black and white sides onto engine slots 0 and 1 through engineOfBlack, so each
 * engine keeps its slot while the colours swap from game to game. score reads only slot 0, and
 * print calls score and then walks both tallies.
 */
#include "match/summary.h"

#include <cmath>
#include <iomanip>
#include <ostream>

namespace match {

using namespace zuk;

void MatchSummary::add(const GameResult& result, int engineOfBlack) {
  ++games_;
  ++endings_[static_cast<int>(result.ending)];
  for (Player side : {BLACK, WHITE}) {
    const SideFigures& figures = result.sides[playerToIndex(side)];
    // BLACK goes to engineOfBlack and WHITE to the other slot: with engineOfBlack 1, black's
    // figures land in engine 1 and white's in engine 0.
    EngineTally& tally = engines_[side == BLACK ? engineOfBlack : 1 - engineOfBlack];
    // Overwritten every game, so the name from the latest game added is the one kept.
    tally.name = figures.name;
    if (!result.winner) {
      ++tally.draws;
    } else if (*result.winner == side) {
      ++tally.wins;
    } else {
      ++tally.losses;
      // Each bool adds 0 or 1, and only on the losing side, so a fault is counted once per game it
      // lost. A NO_ANSWER loss counts in timeLosses as well as in noAnswers, because isTimeLoss
      // covers late answers and silence alike.
      tally.illegalAnswers += isIllegalAnswer(result.ending);
      tally.crashes += result.ending == Ending::CRASH;
      tally.timeLosses += isTimeLoss(result.ending);
      tally.noAnswers += result.ending == Ending::NO_ANSWER;
    }
    tally.think.merge(figures.think);
  }
}

Score MatchSummary::score() const {
  // With no games, both the mean and the half-width are 0.
  if (games_ == 0) return {};
  const EngineTally& first = engines_[0];
  const double n = games_;
  // Example: 10 games with 5 wins, 2 draws and 3 losses give a mean of (5 + 1) / 10 = 0.6.
  const double mean = (first.wins + 0.5 * first.draws) / n;
  // Variance of the per-game scores (1, 0.5, 0) about the mean: for the example, (5·0.16 + 2·0.01
  // + 3·0.36) / 10 = 0.19.
  const double spread =
      (first.wins * (1 - mean) * (1 - mean) + first.draws * (0.5 - mean) * (0.5 - mean) + first.losses * mean * mean) /
      n;
  // 1.96 times the standard error sqrt(variance / n): for the example, 1.96·sqrt(0.019) ≈ 0.270.
  return {mean, 1.96 * std::sqrt(spread / n)};
}

void MatchSummary::print(std::ostream& os) const {
  const Score s = score();
  os << "games " << games_ << "\n";
  // std::fixed and the precision stay set on the stream, so each later floating-point figure sets
  // the precision it needs first.
  os << std::fixed << std::setprecision(3) << "score of engine 1: " << s.mean << " +- " << s.halfWidth << " (95 %)\n";
  os << "endings:";
  for (int i = 0; i < ENDING_COUNT; ++i)
    if (endings_[i]) os << " " << endingName(static_cast<Ending>(i)) << " " << endings_[i] << ",";
  os << "\n";
  for (int i = 0; i < 2; ++i) {
    const EngineTally& t = engines_[i];
    const ThinkFigures& f = t.think;
    os << "engine " << i + 1 << " (" << t.name << "): wins " << t.wins << ", draws " << t.draws << ", losses "
       << t.losses << "; illegal answers " << t.illegalAnswers << ", crashes " << t.crashes << ", time losses "
       << t.timeLosses << " (no answer " << t.noAnswers << "); searches " << f.searches << ", answers " << f.bestmoves
       << (f.searches == f.bestmoves ? " (equal)" : " (UNEQUAL)") << "; mean think ";
    if (f.answers)
      os << f.thinkMsSum / f.answers << " ms";
    else
      os << "-";
    os << ", largest think " << f.largestThinkMs << " ms of " << f.largestThinkAllowanceMs
       << " ms allowed; mean depth ";
    if (f.depthCount)
      os << std::setprecision(1) << double(f.depthSum) / f.depthCount;
    else
      os << "-";
    os << ", mean nps ";
    if (f.npsCount)
      os << std::setprecision(0) << f.npsSum / f.npsCount;
    else
      os << "-";
    // KiB to MiB, truncated; 0 when the peak is not known.
    os << ", peak memory " << f.peakMemoryKb / 1024 << " MiB";
    const int pondered = f.ponderHits + f.ponderMisses;
    // The ponder part is printed only for an engine that gave pondered answers.
    if (pondered) {
      os << "; ponder hits " << f.ponderHits << " of " << pondered << " (" << std::setprecision(0)
         << 100.0 * f.ponderHits / pondered << " %), mean answer after the opponent's move: on hits ";
      if (f.ponderHits)
        os << f.hitThinkMs / f.ponderHits << " ms";
      else
        os << "-";
      os << ", on misses ";
      if (f.ponderMisses)
        os << f.missThinkMs / f.ponderMisses << " ms";
      else
        os << "-";
    }
    os << "\n";
  }
}

}  // namespace match

#include "search/shown_score.h"

#include "move_generation/all_moves.h"
#include "search/simple_hash_record.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zuk::search {

int heldCentipawns(double centipawns) {
  constexpr double MOST = std::numeric_limits<int>::max();
  if (std::isnan(centipawns)) return 0;
  return static_cast<int>(std::clamp(centipawns, -MOST, MOST));
}

bool isProvenMate(int value) { return value >= CHECKMATE_VALUE_BLACK || value <= -CHECKMATE_VALUE_BLACK; }

ShownScore shownScore(int value, int pawnCapture, int matePlies) {
  const int centipawns = heldCentipawns(200.0 * value / pawnCapture);
  if (!isProvenMate(value)) return ShownScore{centipawns, 0};
  const bool viewerMates = (value > 0) == (pawnCapture > 0);
  const bool lengthAgrees = matePlies > 0 && (matePlies % 2 == 1) == viewerMates;
  const int plies = lengthAgrees ? matePlies : ShownScore::UNKNOWN_LENGTH;
  return ShownScore{centipawns, viewerMates ? plies : -plies};
}

int pliesToNoLegalMove(const state::NumEffectState& root, const Move* first, const Move* last) {
  state::NumEffectState position(root);
  move_generation::MoveVector legal;
  for (const Move* m = first; m != last; ++m) {
    legal.clear();
    move_generation::generateLegalMoves(position, legal);
    if (m->isPass() || std::find(legal.begin(), legal.end(), *m) == legal.end()) return 0;
    position.makeMove(*m);
  }
  legal.clear();
  move_generation::generateLegalMoves(position, legal);
  return legal.empty() ? static_cast<int>(last - first) : 0;
}

}  // namespace zuk::search

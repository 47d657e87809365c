#include "search/shown_score.h"

#include "move_generation/all_moves.h"
#include "search/simple_hash_record.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace zuk::search {
namespace {

// The value from the scale's side: positive when that side wins.
std::int64_t viewersValue(int value, const ShownScale& scale) {
  return scale.pawnCapture > 0 ? std::int64_t{value} : -std::int64_t{value};
}

// Learned data of zeros value a king at nothing: then only the search's own values are mates.
bool pastKingCapture(int value, const ShownScale& scale) {
  return scale.kingCapture != 0 && std::abs(std::int64_t{value}) > std::abs(std::int64_t{scale.kingCapture});
}

bool decidedByHistory(int value) { return std::abs(value) > CHECKMATE_VALUE_BLACK; }

}  // namespace

int heldCentipawns(double centipawns) {
  constexpr double MOST = std::numeric_limits<int>::max();
  if (std::isnan(centipawns)) return 0;
  return static_cast<int>(std::clamp(centipawns, -MOST, MOST));
}

bool isDecisive(int value, const ShownScale& scale) {
  return std::abs(value) >= CHECKMATE_VALUE_BLACK || pastKingCapture(value, scale);
}

ShownScore shownScore(int value, const ShownScale& scale, int matePlies) {
  const int centipawns = heldCentipawns(200.0 * value / scale.pawnCapture);
  if (!isDecisive(value, scale)) return ShownScore{centipawns, 0};
  const bool viewerWins = viewersValue(value, scale) > 0;
  const bool lengthAgrees = matePlies > 0 && (matePlies % 2 == 1) == viewerWins;
  if (decidedByHistory(value) && !lengthAgrees) {
    // No mate: the win or loss as far as the evaluation's scale reaches. Data that value the king
    // at nothing (or at less than a hundredth of a pawn) give that scale no reach: the value's
    // own hundredths of a pawn then stand for it, beyond every evaluation as the value is, with
    // the winner's sign.
    const int most = heldCentipawns(200.0 * std::abs(static_cast<double>(scale.kingCapture)) /
                                    std::abs(static_cast<double>(scale.pawnCapture)));
    if (most == 0) return ShownScore{centipawns, 0};
    return ShownScore{viewerWins ? most : -most, 0};
  }
  const int plies = lengthAgrees ? matePlies : ShownScore::UNKNOWN_LENGTH;
  return ShownScore{centipawns, viewerWins ? plies : -plies};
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

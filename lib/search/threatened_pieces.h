#ifndef ZUK_SEARCH_THREATENED_PIECES_H
#define ZUK_SEARCH_THREATENED_PIECES_H

#include "core/basic_type.h"
#include "core/direction.h"
#include "core/piece_vector.h"
#include "core/ptype_eval_table.h"
#include "core/ptype_table.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/wrapping_arithmetic.h"
#include "eval/progress_eval.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <limits>

namespace zuk::search {

// The pieces a piece threatens, in the order worth capturing them. A quiescence node asks this
// for the piece the opponent just moved, so the walk is a handful of direction steps and two
// tiny lists sorted in place; nothing is allocated.
//
// Which piece values weigh the threats is a template parameter: each evaluation compares pieces
// on its own scale, and the searches must agree with their evaluation about when a defended
// piece is still worth attacking. A value source is any type with a static
// `captureValue(PtypeO)` (its sign is ignored). The order of the output is always the classic
// one of PieceVector::sortByValue; the source only decides which defended pieces count and how
// many of them go ahead of the undefended ones.

// The classic capture values of the piece-value table.
struct OtherEval {
  static int captureValue(PtypeO p) { return PtypeEvalTable::captureValue(p); }
};

// The classic evaluation's capture values (the table's values on its sixteen-fold scale, low
// six bits cleared), read from the evaluation's own table, which its set-up fills: the searches
// on the classic evaluation weigh threats exactly as that evaluation values captures. The
// evaluation class itself serves as well; this name is kept for the callers that use it.
using ProgressCaptureValues = eval::ProgressEval;

// The learned evaluation's capture values, from a table type that offers the learned
// `pieceValue(PtypeO)` and the progress maximum `maxProgress()`: the swing of the capture at
// half the progress range, bit 0 cleared. Both come from data files, so the arithmetic wraps
// as the evaluation's own does instead of overflowing.
template <class LearnedValues>
struct LearnedCaptureValues {
  static int captureValue(PtypeO p) {
    const std::int32_t swing =
        eval::ml::wrappingSub(LearnedValues::pieceValue(captured(p)), LearnedValues::pieceValue(p));
    return eval::ml::wrappingMul(swing, LearnedValues::maxProgress() / 2) & ~1;
  }
};

// The learned evaluation's piece values and the progress measure's maximum, as loaded.
struct LearnedEvalValues {
  static int pieceValue(PtypeO p) { return eval::ml::OpenMidEndingEval::pieceValue(p); }
  static int maxProgress() { return eval::ml::NewProgress::maxProgress(); }
};

// Where an evaluation's threat values come from: the evaluation itself, or for the learned
// one its piece values on the progress scale.
template <class Eval>
struct ThreatValueSource {
  using type = Eval;
};
template <>
struct ThreatValueSource<eval::ml::OpenMidEndingEval> {
  using type = LearnedCaptureValues<LearnedEvalValues>;
};

// The absolute capture value. The one value without a positive counterpart, the most negative
// integer, reads as the largest, so that no data file can make the comparisons overflow.
template <class Eval>
int threatValue(PtypeO p) {
  const int value = ThreatValueSource<Eval>::type::captureValue(p);
  if (value == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();
  return value < 0 ? -value : value;
}

// What one walk of listThreatenedPieces gathers.
struct ThreatCollection {
  const state::NumEffectState& state;
  Player target;
  int attackerValue;
  PieceVector defended;
  PieceVector undefended;
};

// Sorts the targets that `attacker` (of type `ptype`, standing on `square`) reaches directly
// into the record: undefended ones always, defended ones only when worth more than the
// attacker. The square itself is never looked at.
template <Player P, class Eval>
void collectThreatenedPieces(const state::NumEffectState& state, Position square, Ptype ptype,
                             ThreatCollection& record) {
  const int moves = PtypeTable::moveMask(ptype);
  for (int d = DIRECTION_MIN; d <= DIRECTION_MAX; ++d) {
    if ((moves & (1 << d)) == 0) continue;
    const Direction direction = static_cast<Direction>(d);
    const Offset step = P == BLACK ? blackOffset(direction) : -blackOffset(direction);
    Position target = square + step;
    if (isLong(direction)) {
      while (state.boardWord(target).isEmptyCell()) target += step;
    }
    const Piece piece = state.boardWord(target);
    if (!piece.isPlayerPiece(alt(P))) continue;
    if (state.hasEffectAt(alt(P), target)) {
      if (threatValue<Eval>(piece.ptypeO()) > record.attackerValue) record.defended.push_back(piece);
    } else {
      record.undefended.push_back(piece);
    }
  }
}

// Appends to `out` the opponent pieces that a piece `attacker` standing on `square` attacks
// and that are worth attacking: undefended ones, or defended ones worth more than the
// attacker. A defended piece goes ahead of the undefended ones only while its value less the
// attacker's (lost to the recapture) beats the best undefended piece.
template <class Eval>
void listThreatenedPieces(const state::NumEffectState& state, Position square, PtypeO attacker, PieceVector& out) {
  const Player owner = getOwner(attacker);
  ThreatCollection record{state, alt(owner), threatValue<Eval>(attacker), {}, {}};
  if (owner == BLACK)
    collectThreatenedPieces<BLACK, Eval>(state, square, getPtype(attacker), record);
  else
    collectThreatenedPieces<WHITE, Eval>(state, square, getPtype(attacker), record);
  record.defended.sortByValue();
  record.undefended.sortByValue();
  std::size_t nextDefended = 0;
  if (!record.undefended.empty()) {
    const int bestUndefended = threatValue<Eval>(record.undefended[0].ptypeO());
    while (nextDefended < record.defended.size() &&
           threatValue<Eval>(record.defended[nextDefended].ptypeO()) - record.attackerValue > bestUndefended) {
      out.push_back(record.defended[nextDefended++]);
    }
  }
  for (const Piece piece : record.undefended) out.push_back(piece);
  for (; nextDefended < record.defended.size(); ++nextDefended) out.push_back(record.defended[nextDefended]);
}

}  // namespace zuk::search

#endif

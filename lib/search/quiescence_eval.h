#ifndef ZUK_SEARCH_QUIESCENCE_EVAL_H
#define ZUK_SEARCH_QUIESCENCE_EVAL_H

#include "core/assert.h"
#include "core/basic_type.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "search/move_generator.h"
#include "search/threatened_pieces.h"
#include "state/num_effect_state.h"

namespace zuk::search {

// What the quiescence search asks of an evaluation, one specialisation per evaluation. The
// search is written once over these operations; the two evaluations differ in how they scale
// material and measure the game's stage, and in what a pass does to them (the classic one
// ignores it, the learned one keeps the side to move and flips it).
//
//   value(e)            BLACK's view, cached in e until the next update
//   update(e, s, m)     e follows move m, s being the position after it
//   captureValue(t)     what taking a piece of kind and owner t is worth, BLACK's view
//   seeScale()          evaluation units per unit of the exchange evaluation
//   pins(e, p)          p's pieces pinned against p's king, as of the last update
//   progress16(e)       the game's stage, 0..15
//   ready()             the data the evaluation needs is loaded
template <class Eval>
struct QuiescenceEval;

template <>
struct QuiescenceEval<eval::ProgressEval> {
  using Eval = eval::ProgressEval;
  static int value(Eval& e) { return e.value(); }
  static void update(Eval& e, const state::NumEffectState& s, Move m) { e.update(s, m); }
  static int captureValue(PtypeO t) { return Eval::captureValue(t); }
  static int seeScale() { return Eval::seeScale(); }
  static PieceMask pins(const Eval& e, Player p) { return e.pins(p); }
  static int progress16(const Eval& e) { return e.progress16(); }
  static bool ready() { return Eval::initialized(); }
};

template <>
struct QuiescenceEval<eval::ml::OpenMidEndingEval> {
  using Eval = eval::ml::OpenMidEndingEval;
  static int value(const Eval& e) { return e.value(); }
  static void update(Eval& e, const state::NumEffectState& s, Move m) { e.update(s, m); }
  // The swing of the capture on the progress scale, bit 0 cleared: the gain the threat lists
  // of the same evaluation use.
  static int captureValue(PtypeO t) { return ThreatValueSource<Eval>::type::captureValue(t); }
  static int seeScale() {
    // A successful load never leaves a maximum below 2; a search without one cannot start.
    ZUK_DEBUG_ASSERT(eval::ml::NewProgress::maxProgress() >= 2);
    return eval::ml::NewProgress::maxProgress() / 2;
  }
  static PieceMask pins(const Eval& e, Player p) { return e.pin_mask[playerToIndex(p)]; }
  static int progress16(const Eval& e) {
    return learnedRatingProgress(e.progress.rawValue(), eval::ml::NewProgress::maxProgress());
  }
  static bool ready() { return Eval::initialized(); }
};

}  // namespace zuk::search

#endif

#ifndef ZUK_SEARCH_QUIESCENCE_SEARCH_H
#define ZUK_SEARCH_QUIESCENCE_SEARCH_H

#include "core/basic_type.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "move_generation/move_list.h"
#include "search/quiescence_eval.h"
#include "search/search_state2.h"
#include "state/num_effect_state.h"

namespace zuk::search {

class SimpleHashTable;

// The selective search at the horizon of the alpha-beta tree: from a position it tries only
// forcing moves (evasions, captures, threats) to a small depth, so that no position is valued in
// the middle of an exchange. It is written once over the evaluation (`Eval`, through the
// operations of QuiescenceEval<Eval>) and once over the side to move (the member templates on
// P), so the classic and the learned evaluation run the same rules, and BLACK and WHITE differ
// only in the direction of comparisons.
//
// A searcher is a small object on a caller's search state and table. It makes and unmakes moves
// on the state's working position and leaves it as it found it; what outlives a call is the
// table's records, the killers and the node count. Values are BLACK's view whichever side is to
// move; a window (alpha, beta) is given in the side to move's orientation.
//
// The member templates are defined in quiescence_search_impl.h and instantiated once per
// evaluation in their own files: users see declarations only, so no test or searcher compiles
// the search again.
template <class Eval>
class QuiescenceSearch {
 public:
  using EvalOps = QuiescenceEval<Eval>;
  using MoveVector = move_generation::MoveVector;
  static constexpr int DEFAULT_DEPTH_LIMIT = 8;

  // The state must hold the position to search; the searcher keeps references to both.
  QuiescenceSearch(SearchState2Core& state, SimpleHashTable& table);

  // The working position, and the state and table the search runs on.
  const state::NumEffectState& state() const { return state_.state; }
  SearchState2Core& searchState() const { return state_; }
  SimpleHashTable& table() const { return table_; }
  // Plies made since the searcher was built (the quiescence ply of the current node), and what
  // is left of the nominal depth.
  int depth() const { return state_.pathKey.depth() - rootDepth_; }
  int remainingDepth() const { return depthLimit_ - depth(); }
  int rootDepth() const { return rootDepth_; }
  int depthLimit() const { return depthLimit_; }
  // The alpha-beta tree's hand-off searches to 4 plies.
  void setDepthLimit(int limit) { depthLimit_ = limit; }
  // Nodes entered since construction (take-back values included).
  int nodeCount() const { return nodeCount_; }
  int drawValue() const { return drawValue_; }

  // Take-back value
  //
  // What the position is worth to P, the side to move, once the exchange that `lastMove` (the
  // move that led here; a pass for none) started has run out: P stands on the static value or
  // takes back on the last move's square (answers the check, when in check), cheapest piece
  // first. A take-back that wins material next to a king is made and answered the same way;
  // any other is valued by its exchange gain. The first take-back that does not lose decides.
  template <Player P>
  int takeBackValue(int alpha, int beta, Eval& eval, Move lastMove);
  // Walks the take-backs in order, folding the first one that does not lose into `result`.
  template <Player P>
  void examineTakeBacks(const MoveVector& moves, int& result, const int& alpha, int beta, Eval& eval);
  // The static value, corrected near the searcher's start by what the piece that just moved
  // (`movedPiece`, on its destination) now threatens. The owner of that piece gives the signs.
  int valueWithLastMoveThreat(Eval& eval, Piece movedPiece);

 private:
  int drawValue_ = 0;
  SearchState2Core& state_;
  SimpleHashTable& table_;
  int rootDepth_;
  int depthLimit_ = DEFAULT_DEPTH_LIMIT;
  int nodeCount_ = 0;
};

// One take-back of a player Q, made with the make-and-unmake templates: on the position after
// `move` it brings the copy `eval` up to date and stores the opponent's take-back value, with
// the window handed over as the opponent sees it (alpha = Q's beta, beta = Q's alpha).
template <class Eval>
struct TakeBackValueCallback {
  int* result;
  int alpha;
  int beta;
  Move move;
  QuiescenceSearch<Eval>* searcher;
  Eval* eval;

  void operator()(Position) const;
};

// Whether a piece of kind `piece` standing on `square` bears on the 3x3 block around `king`:
// one of its steps lands in the block, or one of its lines reaches the block over empty
// squares (the block square itself may be occupied). The board is read as it stands. No king
// (square 0), no block.
bool bearsOnKingBlock(const state::NumEffectState& state, PtypeO piece, Position square, Position king);

extern template class QuiescenceSearch<eval::ProgressEval>;
extern template class QuiescenceSearch<eval::ml::OpenMidEndingEval>;
extern template struct TakeBackValueCallback<eval::ProgressEval>;
extern template struct TakeBackValueCallback<eval::ml::OpenMidEndingEval>;

}  // namespace zuk::search

#endif

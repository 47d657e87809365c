#ifndef ZUK_SEARCH_QUIESCENCE_SEARCH_H
#define ZUK_SEARCH_QUIESCENCE_SEARCH_H

#include "core/basic_type.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "move_generation/move_list.h"
#include "search/quiescence_eval.h"
#include "search/quiescence_record.h"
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

  // Static value with threats
  //
  // The static value for P, the side to move, lowered by what the opponent threatens: P
  // passes, the opponent's captures of P's attacked pieces (most valuable kinds first) and its
  // quiet promotions are valued, the best threat kept in t1 and the second in t2 (both start
  // at the static value; a caller passes them in as (0, MOVE_INVALID)), and the result is the
  // worse for P of the value moved by a sixth of t1's loss and by t2's loss (half of it below
  // the searcher's start). When `alpha` already covers the static value nothing is looked at.
  template <Player P>
  int staticValueWithThreats(Eval& eval, int alpha, ThreatRecord& t1, ThreatRecord& t2);
  // The same for the side to move with the full window, the threats thrown away.
  int staticValueWithThreats(Eval& eval);
  // The threat routines, P being the threatening side, to move after the defender's pass. Each
  // values one group (the captures of one piece, sorted cheapest first; or the promotions of
  // one kind), keeps the two best threats and answers true when they already decide the node
  // (t1 beyond threshold1 or t2 beyond threshold2 for P). A new best capture threat near the
  // start, or against a rook or bishop, is followed up: can the piece run away?
  template <Player P>
  bool evaluateCaptureThreat(const MoveVector& moves, ThreatRecord& t2, ThreatRecord& t1, int threshold1,
                             int threshold2, Eval& eval);
  template <Player P>
  bool evaluatePromotionThreats(const MoveVector& moves, ThreatRecord& t2, ThreatRecord& t1, int threshold1,
                                int threshold2, Eval& eval);
  // P's value after the defender moved a threatened rook or bishop away (`lastMove`): P's
  // take-back value, or P occupying the square the piece left with its cheapest legal mover,
  // valued by the evaluation plus the piece's capture value when it is then trapped.
  template <Player P>
  int takeBackAfterMove(int alpha, int beta, Eval& eval, Move lastMove);

 private:
  // What one threat move of P is worth: the defender's take-back value after it when it gains
  // material next to a king, else the static value moved by its exchange gain.
  template <Player P>
  int threatMoveValue(Move move, const ThreatRecord& t1, const ThreatRecord& t2, int threshold1, int threshold2,
                      Eval& eval);
  // The walk over P's threatened pieces and the opponent's promotions, the opponent to move.
  template <Player P>
  void examineThreatsAgainst(ThreatRecord& t1, ThreatRecord& t2, int threshold1, int threshold2, Eval& eval);
  // Makes a move of P with the callback, the path key advanced around it.
  template <Player P, class Callback>
  void makeWithPathKey(Move move, Callback& callback);
  // The defender D's pass, taken back for a follow-up and put in place again.
  template <Player D>
  void liftPass();
  template <Player D>
  void restorePass();

  int drawValue_ = 0;
  SearchState2Core& state_;
  SimpleHashTable& table_;
  int rootDepth_;
  int depthLimit_ = DEFAULT_DEPTH_LIMIT;
  int nodeCount_ = 0;
};

// One move of a player Q made with the make-and-unmake templates, and answered on the position
// after it: the copy `eval` is brought up to date and the opponent's value stored in `result`,
// the window handed over as the opponent sees it (alpha = Q's beta, beta = Q's alpha).
template <class Eval>
struct ReplyCallbackFields {
  int* result;
  int alpha;
  int beta;
  Move move;
  QuiescenceSearch<Eval>* searcher;
  Eval* eval;
};
// The answer is the opponent's take-back value.
template <class Eval>
struct TakeBackValueCallback : ReplyCallbackFields<Eval> {
  void operator()(Position) const;
};
// The answer is the opponent's takeBackAfterMove: the move was a threatened rook or bishop
// running away.
template <class Eval>
struct TakeBackAfterMoveCallback : ReplyCallbackFields<Eval> {
  void operator()(Position) const;
};

// One candidate of takeBackAfterMove: after the move, when the mover's king is left attacked
// only `illegal` is set; otherwise the copy follows the move and `escapeFound` tells whether
// the opponent's `watched` piece still has a safe escape.
template <class Eval>
struct SafeEscapeCallback {
  state::NumEffectState* state;
  Eval* eval;
  Piece watched;
  bool escapeFound = false;
  bool illegal = false;
  Move move;

  void operator()(Position);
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
extern template struct TakeBackAfterMoveCallback<eval::ProgressEval>;
extern template struct TakeBackAfterMoveCallback<eval::ml::OpenMidEndingEval>;
extern template struct SafeEscapeCallback<eval::ProgressEval>;
extern template struct SafeEscapeCallback<eval::ml::OpenMidEndingEval>;

}  // namespace zuk::search

#endif

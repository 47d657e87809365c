#ifndef ZUK_SEARCH_QUIESCENCE_SEARCH_H
#define ZUK_SEARCH_QUIESCENCE_SEARCH_H

#include "core/basic_type.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "move_generation/move_list.h"
#include "search/quiescence_eval.h"
#include "search/quiescence_record.h"
#include "search/quiescence_trace.h"
#include "search/search_state2.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

namespace zuk::search {

class SimpleHashTable;
struct SimpleHashRecord;

// What an examiner filters out before it looks at a move: nothing, the quiet moves other than a
// rook's or bishop's once no depth is left (the checks near the king), or the moves onto one
// square (none when that square is 0).
enum class MoveFilter { NONE, HORIZON, EXCLUDED_SQUARE };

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
// the search again. `Trace` is told of the steps every node runs (quiescence_trace.h); the
// engine's searchers keep the default, which compiles to nothing.
template <class Eval, class Trace = NoStageTrace>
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
  void setDepthLimit(int limit) { depthLimit_ = limit < MAX_DEPTH_LIMIT ? limit : MAX_DEPTH_LIMIT; }
  // Called every POLL_INTERVAL nodes with the context: a search on a clock (the alpha-beta tree's
  // poll) throws from it to end the whole search, so that a long quiescence search, on a machine
  // that gives the process little of a processor, does not run on past the time limit. Null:
  // never polled.
  using StopPoll = void (*)(void* context);
  static constexpr int POLL_INTERVAL = 16;
  void setStopPoll(StopPoll poll, void* context) {
    stopPoll_ = poll;
    stopContext_ = context;
  }
  // Nodes entered since construction (take-back values included).
  int nodeCount() const { return nodeCount_; }
  int drawValue() const { return drawValue_; }
  Trace& trace() { return trace_; }

  // Entries
  //
  // The nominal depth is held to 125 plies at most, so that a table depth never reads as
  // proven (126, 127) or wraps.
  static constexpr int MAX_DEPTH_LIMIT = 125;
  // P must be the side to move; `lastMove` the move that led to the position (the opponent's
  // pass for none); `eval` describes the position already.
  template <Player P>
  int search(Eval& eval, Move lastMove, int depth);
  template <Player P>
  int search(int alpha, int beta, Eval& eval, Move lastMove, int depth);
  // A depth-4 search on the window widened by half a pawn; a result inside the widened window
  // is searched again at depth 8 on the window itself. A null window goes to depth 8 at once.
  template <Player P>
  int searchWithMargin(int alpha, int beta, Eval& eval, Move lastMove);
  // Full-window searches at depths 2, 4, ... up to maxDepth; the last value. 0 below depth 2.
  template <Player P>
  int searchIteratively(Eval& eval, Move lastMove, int maxDepth);
  // The same with the side to move given at run time.
  int search(Player p, Eval& eval, Move lastMove, int depth);
  int search(Player p, int alpha, int beta, Eval& eval, Move lastMove, int depth);
  int searchWithMargin(Player p, int alpha, int beta, Eval& eval, Move lastMove);
  int searchIteratively(Player p, Eval& eval, Move lastMove, int maxDepth);

  // The node entry: counts the node, answers a capturable king at once, finds (or for a node
  // under a mate threat creates) the position's record, hands the parent's threat states down
  // and runs the body. `pendingUpdate` 1: `eval` must still follow `lastMove`.
  template <Player P>
  int searchNode(int alpha, int beta, Eval& eval, Move lastMove, int additionalDepth, int pendingUpdate);
  // The node body: evasions in check, P's own mate, the depth gate, the stand pat, the move
  // stages and a late mate search. `record` is the node's record when it has one.
  template <Player P>
  int searchWithoutRecord(SimpleHashRecord* record, int alpha, int beta, Eval& eval, Move lastMove, int additionalDepth,
                          int& pendingUpdate);
  // The body with a record: stored bounds and mates first, the threat search with budgets kept
  // in the record, the static value stored for later visits, the record's stages, the late mate
  // search after a chain of checks, the upper bound written back.
  template <Player P>
  int searchWithRecord(SimpleHashRecord* record, int alpha, int beta, Eval& eval, Move lastMove, int additionalDepth,
                       int& pendingUpdate);
  // Plays the moves one by one, searches the opponent's reply node and folds its value into
  // `best` and `alpha` (fail-soft); true on a cut, after the killers are updated.
  template <Player P>
  bool examineMoves(int& best, const MoveVector& moves, int& alpha, int beta, Eval& eval, int additionalDepth,
                    MoveFilter filter = MoveFilter::NONE, Position excluded = Position::STAND());
  // The same for a node with a record: while the record names a best move each move is probed
  // with a null window first; a move that raises alpha goes to the front of the record's moves
  // with the lower bound (when the node's depth reaches the stored one); a win ends the node.
  template <Player P>
  bool examineMovesWithRecord(SimpleHashRecord* record, int& best, const MoveVector& moves, int& alpha, int beta,
                              Eval& eval, int additionalDepth, MoveFilter filter = MoveFilter::NONE,
                              Position excluded = Position::STAND());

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
  // The examiners' common loop (no record: `record` null), and one move made and its reply
  // node searched on the window (alpha, beta).
  template <Player P>
  bool examineWith(SimpleHashRecord* record, int& best, const MoveVector& moves, int& alpha, int beta, Eval& eval,
                   int additionalDepth, MoveFilter filter, Position excluded);
  template <Player P>
  int searchChild(Move m, const hash::HashKey& key, int alpha, int beta, Eval& eval, int additionalDepth);
  // The node body's parts: the evasions, the stand value of a node with depth left, the move
  // stages, the late mate search and the value of a quiet node.
  template <Player P>
  int searchInCheck(SimpleHashRecord* record, int best, int alpha, int beta, Eval& eval, Move lastMove,
                    int additionalDepth);
  template <Player P>
  int mainStandValue(int alpha0, int beta, Eval& eval, Move lastMove);
  template <Player P>
  bool examineStages(int& best, int& alpha, int alpha0, int beta, Eval& eval, Move lastMove, int additionalDepth);
  // The stages after the depth tests: attacks, drops, promotions, escapes and quiet moves; with
  // `kingMovesOnly` (far below alpha on a null window) only the last, the king moves.
  template <Player P>
  bool examineQuietStages(SimpleHashRecord* record, int& best, int& alpha, int beta, Eval& eval, Move lastMove,
                          int additionalDepth, Piece spared, bool kingMovesOnly);
  template <Player P>
  bool examineRecordStages(SimpleHashRecord* record, int& best, int& alpha, int beta, Eval& eval, Move lastMove,
                           int additionalDepth);
  template <Player P>
  int recordStandValue(SimpleHashRecord* record, int alpha, int beta, Eval& eval, Move lastMove);
  template <Player P>
  int recordLateMate(SimpleHashRecord* record, int best, int startNodes, Eval& eval, Move lastMove);

 public:
  // The killers and the recaptures into the record's moves: the best move stays first, then
  // `moves` and the old further moves, without repeats, at most four.
  static void mergeMoves(QuiescenceRecord& record, const MoveVector& moves);

 private:
  template <Player P>
  int lateMateSearch(int best, int startNodes, Eval& eval, Move lastMove);
  template <Player P>
  int quietValue(int alpha, int beta, Eval& eval, Move lastMove);
  // Helpers of both bodies: whether the last move was O's dragon taking a gold or silver next
  // to P's king; the search for O's mate threat (with the pass, on the record's budget, and once
  // per record the fixed-depth test when asked); storing a found threat and its value; the
  // null-window quick fail-high; the null-window margin below which only king moves are tried.
  template <Player P>
  bool dragonRaid(Move lastMove) const;
  template <Player P>
  bool findThreatmate(QuiescenceRecord& record, int budget, bool fixedDepthOnce, Move& threat);
  template <Player P>
  int storeThreatmate(QuiescenceRecord& record, Eval& eval, Move threat);
  template <Player P>
  bool quickFailHigh(Eval& eval, int alpha, int beta, int& estimate);
  template <Player P>
  bool farBelowAlpha(Eval& eval, int alpha, int remaining);
  // The static value made worse for P by the mate-threat shift.
  template <Player P>
  int threatenedValue(Eval& eval);
  // The key of the current position, and the node's record slot and its parent's record.
  const hash::HashKey& currentKey() const { return state_.repetitionCounter.hashHistory().back(); }
  SimpleHashRecord* parentRecord() const;
  SimpleHashRecord* allocateIntoSlot(int limit);
  // A node entered: counted, and the poll called at every POLL_INTERVAL-th.
  void enterNode() {
    ++nodeCount_;
    if (stopPoll_ != nullptr && nodeCount_ % POLL_INTERVAL == 0) stopPoll_(stopContext_);
  }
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
  StopPoll stopPoll_ = nullptr;
  void* stopContext_ = nullptr;
  [[no_unique_address]] Trace trace_;
};

// One move of a player Q made with the make-and-unmake templates, and answered on the position
// after it: the copy `eval` is brought up to date and the opponent's value stored in `result`,
// the window handed over as the opponent sees it (alpha = Q's beta, beta = Q's alpha).
template <class Eval, class Trace = NoStageTrace>
struct ReplyCallbackFields {
  int* result;
  int alpha;
  int beta;
  Move move;
  QuiescenceSearch<Eval, Trace>* searcher;
  Eval* eval;
};
// The answer is the opponent's take-back value.
template <class Eval, class Trace = NoStageTrace>
struct TakeBackValueCallback : ReplyCallbackFields<Eval, Trace> {
  void operator()(Position) const;
};
// The answer is the opponent's takeBackAfterMove: the move was a threatened rook or bishop
// running away.
template <class Eval, class Trace = NoStageTrace>
struct TakeBackAfterMoveCallback : ReplyCallbackFields<Eval, Trace> {
  void operator()(Position) const;
};

// One move of an examiner: on the position after `move` the new key is recorded on the
// repetition counter and the opponent's node searched with the window handed over, the copy
// `eval` still to be updated by the child.
template <class Eval, class Trace = NoStageTrace>
struct QuiescenceSearchCallback {
  const hash::HashKey* key;
  int* result;
  int alpha;
  int beta;
  Move move;
  QuiescenceSearch<Eval, Trace>* searcher;
  Eval* eval;
  int additionalDepth;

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
extern template struct QuiescenceSearchCallback<eval::ProgressEval>;
extern template struct QuiescenceSearchCallback<eval::ml::OpenMidEndingEval>;

}  // namespace zuk::search

#endif

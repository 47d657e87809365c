#ifndef ZUK_SEARCH_ALPHA_BETA3_H
#define ZUK_SEARCH_ALPHA_BETA3_H

#include "core/basic_type.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "move_generation/move_list.h"
#include "search/killer_tables.h"
#include "search/running_average.h"
#include "search/search_timer.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zuk::checkmate {
class DualDfpn;
}
namespace zuk::game_playing {
struct MoveWithComment;
class MoveStack;
}  // namespace zuk::game_playing
namespace zuk::rating {
class FeatureSet;
class RatedMoveVector;
}  // namespace zuk::rating

namespace zuk::search {

class CountRecorder;
class SimpleHashTable;

// The small alpha-beta searcher on the learned evaluation.
//
// Where AlphaBeta2 carries a search state with a table record per node, this searcher keeps its
// whole path in one process-wide stack of 64 node records, indexed by the ply, each with its own
// copy of the evaluation, bounds and move list: moving to a child copies the parent's evaluation
// and updates it by the move, and nothing is allocated per node. Move ordering comes from a
// staged generator inside each record (escapes, null move, a recapture, winning captures,
// killers, captures by value, then all moves rated or sorted by a capture key), best moves are
// remembered by position in a process-wide map, and the horizon is a short leaf search that
// estimates captures by their exchange value rather than searching them.
//
// The process-wide objects make the searcher cheap to build, and allow one search at a time: a
// search holds a process-wide mutex from start to end, so a second search waits for the first.
//
// Values are from BLACK's side and even, bounds are odd (a side that reaches v moves its bound to
// v + 1 for BLACK, v - 1 for WHITE), limits count 100 per nominal ply. The searcher stops by
// throwing NoMoreTime from its evaluation: the time test reads the clock every TIME_TEST_PERIOD
// evaluations and when the timer thread raises the timer's testNow (the standard time reached),
// and ends the search 0.3 seconds before the standard time; a stop request ends it at the next
// evaluation. The first iteration (limit 0) always finishes, so that a search stopped at once
// still answers a move. The move being searched stays made; the driver puts the root position
// back.
class AlphaBeta3 : public SearchTimer {
 public:
  // Records of the node stack and plies of the killer table. A node at the last record gets no
  // moves and answers its static value, so no sequence of checks runs past the stack.
  static constexpr int MAX_PLY = 64;
  static constexpr int LAST_PLY = MAX_PLY - 1;
  static constexpr int TIME_TEST_PERIOD = static_cast<int>(CLOCK_INTERVAL);
  static constexpr double TIME_TEST_MARGIN_SECONDS = 0.3;
  static constexpr int MOVE_COST = 100;
  // Best-move memory entries are read and written at this limit and above.
  static constexpr int MEMORY_LIMIT = 400;
  static constexpr int WIN_VALUE = 250000000;
  static constexpr int MATE_VALUE = 249999998;
  static constexpr int FULL_WINDOW = 249999997;
  // In check without an evasion at the horizon: -IN_CHECK_LOSS + 2 * ply for BLACK.
  static constexpr int IN_CHECK_LOSS = 125000000;

  struct NodeRecord {
    explicit NodeRecord(const eval::ml::OpenMidEndingEval& initial) : eval(initial) {}

    // The variation becomes m followed by the child's.
    void updatePV(Move m, const NodeRecord& child);

    // The move that led here; at the root a pass of the player not to move.
    Move move = MOVE_INVALID;
    hash::HashKey key;
    int limit = 0;
    int extension = 0;
    // The bound the side to move must pass, and the one beyond which the node is cut.
    int alpha = 0;
    int beta = 0;
    // 0 on the principal line, +1 expected to fail high, -1 expected to fail low.
    int nodeType = 0;
    eval::ml::OpenMidEndingEval eval;
    int value = 0;
    // Moves taken from the node's lists so far, skipped and pruned ones included.
    int moveIndex = 0;
    bool inCheck = false;
    FixedVector<Move, MAX_PLY> pv;
    move_generation::MoveVector moves;
    // The staged generator: phase 0..7 and the next place in `moves`.
    int phase = 0;
    int listIndex = 0;
  };

  // What the best-move memory keeps for a position.
  enum BestMoveKind { EXACT = 0, FAILED_LOW = 1, FAILED_HIGH = 2 };
  struct BestMoveEntry {
    Move move = MOVE_INVALID;
    int value = 0;
    int limit = 0;
    int kind = EXACT;
  };
  // Buckets by word 1 of the key; all five words are compared.
  struct KeyWord1 {
    std::size_t operator()(const hash::HashKey& key) const { return key[1]; }
  };
  using BestMoveMemory = std::unordered_map<hash::HashKey, BestMoveEntry, KeyWord1>;

  // The objects every AlphaBeta3 shares, built at start-up (the node stack by the first
  // searcher) and emptied by each iterative deepening.
  struct Shared {
    Shared();
    void resetForSearch();

    BestMoveMemory bestMoveMemory;
    int bestMoveHits = 0;
    int bestMoveMisses = 0;
    RunningAverage movesPerNodeMean;
    RunningAverage cutMoveIndexMean;
    RunningAverage improvingMoveIndexMean;
    BigramKillerTable bigramKillers;
    KillerMoveTable killers;
    std::uint64_t evaluationCount = 0;
    int plyNodeCounts[MAX_PLY] = {};
    int plyNodeTotal = 0;
    int maxNodePly = 0;
    // Held for a whole search.
    std::mutex searchMutex;
  };
  static Shared& shared();
  // The node stack, built by the first construction (null before).
  static NodeRecord* nodeStack();

  // The player's searcher: rates with the standard feature set. The checkmate searcher is
  // accepted and not used; table and recorder are the player's, not owned, and must not be null.
  AlphaBeta3(const state::NumEffectState& position, checkmate::DualDfpn* checkmateSearcher, SimpleHashTable* table,
             CountRecorder* recorder);
  // The same with the rating model handed in.
  AlphaBeta3(const state::NumEffectState& position, SimpleHashTable* table, CountRecorder* recorder,
             const rating::FeatureSet& model);
  ~AlphaBeta3() override;
  AlphaBeta3(const AlphaBeta3&) = delete;
  AlphaBeta3& operator=(const AlphaBeta3&) = delete;

  // Every move is reasonable to this searcher; root moves to skip and the game's history are
  // accepted and change nothing.
  bool isReasonableMove(Move move, int) const { return true; }
  void setRootMovesToSkip(const std::vector<Move>&) {}
  void setHistory(const game_playing::MoveStack&) {}

  // The search: root limits 0, 100, 200, ... up to maxLimit while the standard time allows
  // another iteration; the best move of the last completed iteration, MOVE_INVALID when none
  // completed or the position has no legal move. Time limits are milliseconds
  // from now, SearchTimerCommon::NOT_SET for none. Ends on NoMoreTime and NoMoreMemory; other
  // exceptions (TableFull from the table store) leave it.
  Move iterativeDeepening(int maxLimit, std::int64_t standardMilliseconds = SearchTimerCommon::NOT_SET,
                          std::int64_t maxMilliseconds = SearchTimerCommon::NOT_SET);
  // The players' form: step, initial limit, node limit and result are ignored (the caller puts
  // the move in the result).
  Move iterativeDeepening(int maxLimit, int deepeningStep, int initialLimit, std::uint64_t nodeLimit,
                          const std::pair<std::int64_t, std::int64_t>& timeLimits,
                          game_playing::MoveWithComment& result);
  // One iteration at the root limit, under the search mutex.
  Move searchRoot(int limit);

  // The static value of the current node, with the periodic time test.
  int evaluate();

  // The node search (P to move at the current ply) and the search of one of P's moves from it.
  template <Player P>
  int searchMove(Move move, int cost);
  template <Player P>
  void searchAfterMove();
  template <Player P>
  void searchNode();
  // The leaf search at the current node, and one of P's leaf moves from it.
  template <Player P>
  void quiesce();
  template <Player P>
  int quiesceMove(Move move);
  template <Player P>
  void quiesceAfterMove();
  // The next move of the current node's staged generator; MOVE_INVALID once used up.
  template <Player P>
  Move generateMoves();

  const state::NumEffectState& position() const { return state_; }
  int currentPly() const { return ply_; }
  NodeRecord& node(int ply) { return stack_[ply]; }

  // Test seams. A node set up at `ply` for the working position as it stands, as the move search
  // leaves it: key and evaluation of the position, the check flag, empty lists and variation.
  NodeRecord& setUpNodeForTesting(int ply, Move move, int limit, int alpha, int beta, int nodeType);
  // Called at the entry of every node of the node search, leaf hand-offs included.
  using NodeObserver = void (*)(void* context, int ply, const NodeRecord& node);
  void setNodeObserver(NodeObserver observer, void* context) {
    observer_ = observer;
    observerContext_ = context;
  }

 private:
  template <Player P>
  friend struct AlphaBeta3SearchCallback;
  template <Player P>
  friend struct AlphaBeta3QuiesceCallback;

  static NodeRecord* buildNodeStack();
  void refreshGains();
  Move searchRootUnlocked(int limit);
  template <Player P>
  Move searchRootMoves(int limit);
  void setUpRootRecord(int limit);
  void storeRootResult(int limit, Move best, int value);
  void reportIterations(Move best, double elapsed, double iterationStart) const;
  bool nextIterationWouldOverrun(double iterationStart, std::int64_t start);
  void restoreRoot();
  void timeTest();
  void countNode(int ply);

  // Every move of the side to move, rated by the model, best first.
  void rateAllMoves(rating::RatedMoveVector& out) const;
  template <Player P>
  void generateBestCaptures(NodeRecord& node);
  template <Player P>
  void generateCapturesByValue(NodeRecord& node);
  template <Player P>
  void generateRatedMoves(const NodeRecord& previous, NodeRecord& node);
  template <Player P>
  bool enterPhase(NodeRecord& node, int phase);
  template <Player P>
  bool isFutileNode(const NodeRecord& previous, const NodeRecord& node) const;

  template <Player P>
  void leafFromStaticValue(NodeRecord& node, bool atHorizon);
  template <Player P>
  void quiesceEvasions(NodeRecord& node, bool keepPV);
  template <Player P>
  bool quiesceCaptures(NodeRecord& node, int staticValue);
  template <Player P>
  void estimateCaptures(NodeRecord& node, int staticValue);

  template <Player P>
  bool searchNodeMove(NodeRecord& node, Move move, bool open, int& best, Move& bestMove, int& raised);
  template <Player P>
  bool isFutile(const NodeRecord& node, Move move, int best, bool shallow, bool middle);
  template <Player P>
  void searchChildWindows(NodeRecord& child, const NodeRecord& parent);
  template <Player P>
  void deepenInternally(NodeRecord& child, int limit, int alpha);

  state::NumEffectState state_;
  state::NumEffectState rootState_;
  int ply_ = 0;
  // While set (the first iteration, a few hundred evaluations at most) the time test waits: the
  // search always finishes it, so that it has a move to answer however soon it is stopped.
  bool firstIteration_ = false;
  SimpleHashTable* table_;
  CountRecorder* recorder_;
  const rating::FeatureSet* model_;
  NodeRecord* stack_;
  Shared* shared_;
  // Capture gains on the evaluation's scale, by side (index of the player): of the leaf search's
  // victim kinds, and of each captured type for the futility test.
  int victimGains_[2][7] = {};
  int captureGains_[2][PTYPE_SIZE] = {};
  int halfMaxProgress_ = 0;
  NodeObserver observer_ = nullptr;
  void* observerContext_ = nullptr;
};

// Value arithmetic of the searcher, written once for both players.
namespace alpha_beta3 {
// a is better than b for P.
template <Player P>
constexpr bool better(int a, int b) {
  return P == BLACK ? a > b : a < b;
}
// k in P's favour.
template <Player P>
constexpr int favour(int k) {
  return P == BLACK ? k : -k;
}
// P mated at this ply: the lowest value of a node search.
template <Player P>
constexpr int lowestValue(int ply) {
  return favour<P>(2 * ply - AlphaBeta3::MATE_VALUE);
}
// P mates in one from this ply: the opponent is mated at the next, so a nearer mate is worth
// more and a search never prefers keeping a mate in hand to giving it.
template <Player P>
constexpr int mateInOneValue(int ply) {
  return lowestValue<alt(P)>(ply + 1);
}
// The leaf search's value of P in check without an evasion.
template <Player P>
constexpr int inCheckLoss(int ply) {
  return favour<P>(2 * ply - AlphaBeta3::IN_CHECK_LOSS);
}
// P's king is on the board and attacked.
template <Player P>
bool kingAttacked(const state::NumEffectState& state) {
  const Piece king = state.kingPiece(P);
  return king.isOnBoard() && state.hasEffectAt(alt(P), king.square());
}
}  // namespace alpha_beta3

// What the move-application templates run on the position after P's move: the node search goes
// on for the opponent.
template <Player P>
struct AlphaBeta3SearchCallback {
  AlphaBeta3* searcher;
  void operator()(Position) const { searcher->searchAfterMove<P>(); }
};

// The same for a leaf move of P: the leaf step with the opponent to move.
template <Player P>
struct AlphaBeta3QuiesceCallback {
  AlphaBeta3* searcher;
  void operator()(Position) const { searcher->quiesceAfterMove<alt(P)>(); }
};

}  // namespace zuk::search

#endif

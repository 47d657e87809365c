#ifndef ZUK_SEARCH_ALPHA_BETA2_TREE_H
#define ZUK_SEARCH_ALPHA_BETA2_TREE_H

#include "core/basic_type.h"
#include "core/fixed_vector.h"
#include "core/move_log_prob.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "move_generation/move_list.h"
#include "search/count_recorder.h"
#include "search/running_average.h"
#include "search/search_state2.h"
#include "search/search_timer.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

namespace zuk::checkmate {
class DualDfpn;
}

namespace zuk::search {

struct AlphaBeta2NodeProgress;
class MoveGenerator;
class SimpleHashTable;
struct SimpleHashRecord;

// A principal variation recorded at the root, with the root limit and value it was found at.
struct RootPV {
  FixedVector<Move, SearchState2Core::PLY_ENTRIES> moves;
  int limit = 0;
  int value = 0;
};

// What the root searches of one search have found so far: the value of each completed root
// search, the lines recorded at the root, and the best move of the last completed iteration
// with its value. Copies of a tree share one record, so a copy's results are seen by its source.
struct AlphaBeta2SharedRoot {
  std::vector<int> rootValues;
  std::vector<RootPV> rootPVs;
  Move lastBestMove = MOVE_INVALID;
  int lastBestValue = 0;
};

// The main alpha-beta searcher below the root, over one of the two evaluations: everything one
// search of one position needs on its thread. It is a search state (working position, path,
// records, killers), a search timer (the limits it shares with its player), the evaluator of the
// working position, and per-ply bookkeeping in fixed arrays of 64 entries, so that a node
// allocates nothing: the move picker's stage and killer list, and a pool with one staged move
// generator per ply, made on first use and kept for the life of the tree (a generator is large,
// and every later node and iteration at that ply sets the same one up again).
//
// A search stops only by throwing: the timer's NoMoreTime or NoMoreMemory from the stop test, or
// BetaCut when stopTree is set. The working state keeps whatever the throw left; the root
// rebuilds it from the root position before it searches again.
//
// The fields are public for the same reason as the search state's: the node search, the root
// search and the iterative deepening built on this class are their only users and keep them in
// step node by node. The node type of each ply is the search state's nodeMarks (0 on the
// principal variation, 1 expected to fail high, -1 expected to fail low).
//
// One thread searches a tree. Only the timer's shared record is touched by others (the player
// sets limits under its lock and may raise the stop flag); stopTree, the next test mark and the
// record's stable flag are written by the searching thread alone.
template <class Eval>
class AlphaBeta2Tree : public SearchState2, public SearchTimer {
 public:
  // Unwinds the search when stopTree is set; carries nothing.
  struct BetaCut {};

  // The stages of the move picker of one node, in the order they offer moves.
  enum PickerStage {
    PICK_TABLE_MOVE = 0,
    PICK_TACTICAL = 1,
    PICK_KILLERS = 2,
    PICK_PASS = 3,
    PICK_LATE = 4,
    PICK_END = 5,
  };
  // Below this limit a node gets no move from the picker.
  static constexpr int MIN_PICKER_LIMIT = 300;
  static constexpr int KILLER_COST = 300;
  // The pass costs PASS_COST below PASS_COST_RAISE_LIMIT, KILLER_COST from there on.
  static constexpr int PASS_COST = 200;
  static constexpr int PASS_COST_RAISE_LIMIT = 800;
  static constexpr int KILLER_SLOTS = 4;
  // The depth of the quiescence search at the horizon.
  static constexpr int QUIESCENCE_DEPTH = 4;
  using KillerList = FixedVector<Move, KILLER_SLOTS>;

  // A new search of the root position: a timer without limits, nothing counted, no generator
  // made, a fresh shared root record. The checkmate searcher, the table and the recorder belong
  // to the player and outlive the tree.
  AlphaBeta2Tree(const state::NumEffectState& root, checkmate::DualDfpn& checkmateSearcher, SimpleHashTable* table,
                 CountRecorder& recorder);
  // A second searcher on the same search: it shares the timer, the killer tables, the root
  // record, the table, the recorder and the checkmate searcher, and copies the working state; it
  // counts its own nodes, makes its own generators and keeps its own statistics, and starts with
  // empty principal variations.
  AlphaBeta2Tree(const AlphaBeta2Tree& source);
  AlphaBeta2Tree& operator=(const AlphaBeta2Tree&) = delete;
  ~AlphaBeta2Tree() override;

  // The stop test of every node: the timer's poll on the recorder's node total (a flag test and
  // a comparison until the next test mark), then stopTree.
  void testStop() {
    pollStop(recorder.totalNodeCount());
    if (stopTree) throw BetaCut();
  }
  // Whether the timer's stop flag is raised.
  bool stopping() const { return common->stopFlag.load(std::memory_order_acquire); }

  // The next move of the current node with its cost, for P to move: the table move, the
  // generator's tactical phases, the killers (cost KILLER_COST), the pass, the generator's late
  // phases, then (MOVE_INVALID, 0) for good. The node search sets the ply's pickerStage to 0 and
  // pushes the node's record first. Killers and the pass are compared with nothing, so a killer
  // equal to another move of the node comes twice. A table move that fits the limit but not the
  // position is reported and throws hash::HashCollision.
  template <Player P>
  rating::MoveLogProb pickNextMove();
  // The generator of the current ply, made when the ply has none yet.
  MoveGenerator& moveGenerator();
  // How many plies have a generator slot, and the generator at a ply (null when none was made).
  int generatorSlots() const { return generatorSlots_; }
  const MoveGenerator* generatorAt(int ply) const { return moveGenerators_[static_cast<std::size_t>(ply)].get(); }

  // Thresholds a margin worse for p than v, the margin counted in captured pawns of the
  // evaluation: 2 pawns for a value within two pawns of 0, 10 beyond the king's capture value,
  // otherwise 3 (valueDropThreshold); and the bound of the first root move, whose margin grows
  // with the root's progress stage 0..15 from 3 to 7 pawns (firstMoveBound). The margin is
  // halved (toward zero) and one point more is taken off, so that the result is a window bound,
  // never an even search value.
  static int valueDropThreshold(Player p, int v);
  static int firstMoveBound(Player p, int v, int progress);
  // The checkmate searcher's node total as the recorder's checkmate count; returns it.
  std::uint32_t updateCheckmateCount();

  // The node search below the root: the value of the working position with P to move for the
  // window (alpha, beta), both odd, on BLACK's scale; record is the position's record, also on
  // top of recordStack. Table bounds, mate tries, the pass test, the moves the picker offers, and
  // the quiescence search when no move is left to search; the bounds found go into the record.
  template <Player P>
  int searchNode(SimpleHashRecord& record, int alpha, int beta);
  // The value of P's move for the window, with the rules that value a move without searching it
  // (dominated, pawn-drop mate, repetition, recurring board with another hand, a move into
  // attack after two captured checks); otherwise the move is made, the child searched with the
  // limit lowered by the move's cost and the move unmade. fullWindow: a principal-variation move.
  // An exception leaves the move made; the root rebuilds the working state.
  template <Player P>
  int searchMove(rating::MoveLogProb move, int alpha, int beta, bool fullWindow);
  // The child search with P's move made: an illegal move's value, or the child's value from its
  // record (a temporary one when the table keeps none), by scout or full window, internal
  // deepening and re-search.
  template <Player P>
  int searchAfterMove(rating::MoveLogProb move, int alpha, int beta, bool fullWindow);

  // Mate tries with budgets of proof-number nodes. What a record has already been granted is
  // kept in it, so a later visit asks only with the increase. The budgets before that grant:
  // passBudget for the pass test, checkmateBudget before the moves (at full-window nodes),
  // checkmateAfterMovesBudget after them (nodes spent under the node, best value found).
  int passBudget(bool fullWindow) const;
  template <Player P>
  int checkmateBudget(const SimpleHashRecord& record) const;
  template <Player P>
  int checkmateAfterMovesBudget(const SimpleHashRecord& record, std::uint64_t nodes, int best) const;
  // P passes and the opponent's mate is sought; found, P's threat state becomes THREATMATE with
  // the mating move. Only when the last move may bear on P's king.
  template <Player P>
  void tryPass(SimpleHashRecord& record, bool fullWindow);
  // A mate by P; true with the mating move in best.
  template <Player P>
  bool tryCheckmate(SimpleHashRecord& record, Move& best);
  template <Player P>
  bool tryCheckmateAfterMoves(SimpleHashRecord& record, Move& best, std::uint64_t nodes, int bestValue);
  // The quiescence value of the working position with P to move, for the window (alpha, beta)
  // on BLACK's scale; its nodes go to nodeCount and to the recorder.
  template <Player P>
  int quiesce(int alpha, int beta);

  // Test seam: when set, quiesce answers with this instead of the quiescence search, after the
  // stop test; the double counts its own nodes.
  using LeafSearch = int (*)(AlphaBeta2Tree& tree, Player turn, int alpha, int beta);
  LeafSearch leafSearchForTesting = nullptr;

  // Trace lines on the error stream (logPV: on os) with the number of skipped root moves in
  // front when the root skips some: a root move's value, and the root's principal variation
  // behind a mark.
  void logRootMove(int value, Move move) const;
  void logPV(std::ostream& os, int value, char mark) const;
  // Neither in check nor, for p, under a mate threat the record knows of: killers and the pass
  // are tried only then.
  static bool noCheckNoThreatmate(const SimpleHashRecord& record, Player p);

  // The value of a move that ends in a draw by repetition; 0.
  int drawValue = 0;
  CountRecorder& recorder;
  SimpleHashTable* table;
  // Raised by nothing in the engine; set, it ends the search at the next stop test.
  bool stopTree = false;

  // The evaluator of the working position: copied before a move, updated, restored after it.
  Eval eval;
  // Passes of BLACK (0) and WHITE (1) on the current path.
  int passCount[2] = {0, 0};
  std::array<int, PLY_ENTRIES> pickerStage{};
  // The killers gathered for the node of each ply and not yet offered, taken from the back.
  std::array<KillerList, PLY_ENTRIES> killerMoves{};
  // Root moves the root search leaves out, owned by the caller; null for none.
  const move_generation::MoveVector* rootMovesToSkip = nullptr;
  int multiPVWidth = 0;

  // Nodes of this searcher: one per move searched plus the nodes of its quiescence searches.
  std::uint64_t nodeCount = 0;
  // Per node searched: moves tried, the number of the move that cut, raises of the bound, the
  // number of the last raising move; per move: re-searches after a fail-high and their cost cut.
  RunningAverage mpnStat, cutStat, alphaStat, lastStat, extStat, extLimitStat;
  std::shared_ptr<AlphaBeta2SharedRoot> sharedRoot;

 private:
  template <Player P>
  int searchMoves(SimpleHashRecord& record, int alpha, int beta, bool fullWindow, rating::MoveLogProb first,
                  std::uint64_t entryNodes);
  template <Player P>
  int cutOff(SimpleHashRecord& record, int alpha, int beta, const AlphaBeta2NodeProgress& progress, Move move);
  template <Player P>
  int finishNode(SimpleHashRecord& record, int alpha, int beta, const AlphaBeta2NodeProgress& progress,
                 std::uint64_t entryNodes);
  template <Player P>
  int storeMate(SimpleHashRecord& record, Move mate);
  void setBothBounds(SimpleHashRecord& record, int value) const;
  template <Player P>
  int storeBounds(SimpleHashRecord& record, int alpha, int beta, const AlphaBeta2NodeProgress& progress);
  template <Player P>
  int handOff(SimpleHashRecord& record, int qAlpha, int qBeta, int alpha, int beta);
  template <Player P>
  bool tableAnswers(const SimpleHashRecord& record, int& alpha, int& beta, int& value) const;
  template <Player P>
  bool provesMateEarly(SimpleHashRecord& record);
  template <Player P>
  bool kingAttacked() const;
  template <Player P>
  bool valuedWithoutSearch(Move m, int moverBound, const hash::HashKey& key, int& value);
  template <Player P>
  bool handDecides(const hash::HashKey& key, int& value) const;
  template <Player P>
  bool movesIntoCapture(Move m) const;
  template <Player P>
  int searchChild(SimpleHashRecord& record, int cost, int alpha, int beta, bool fullWindow, bool& researched);
  template <Player P>
  int searchChildAt(SimpleHashRecord& record, int cost, int alpha, int beta);
  template <Player P>
  void deepen(SimpleHashRecord& record, int cost, int alpha, int beta);
  template <Player P>
  int researchCostOf(const SimpleHashRecord& record, int cost, int alpha, int beta, bool fullWindow) const;
  bool belowRecordLimit() const;
  template <Player P>
  bool passRelevant(Move last) const;
  std::int64_t nodesBeforeHardLimit() const;
  template <Player P>
  bool askCheckmate(int budget, Move& best);
  SimpleHashRecord* parentRecord() const {
    return recordStack.size() >= 2 ? recordStack[recordStack.size() - 2] : nullptr;
  }
  const hash::HashKey& currentKey() const { return repetitionCounter.hashHistory().back(); }

  template <Player P>
  rating::MoveLogProb pickTableMove(MoveGenerator& generator, SimpleHashRecord& record, int ply);
  template <Player P>
  void gatherKillers(const SimpleHashRecord& record, int ply);

  std::array<std::unique_ptr<MoveGenerator>, PLY_ENTRIES> moveGenerators_;
  int generatorSlots_ = 0;
};

// A new staged move generator; on a failed allocation "panic. allocation of MoveGenerator failed"
// on the error stream and container::TableFull, which ends the search as a full table does.
std::unique_ptr<MoveGenerator> allocateMoveGenerator();
// Test seam: while set, allocateMoveGenerator fails as on exhausted memory.
void failMoveGeneratorAllocationForTesting(bool fail);

extern template class AlphaBeta2Tree<eval::ProgressEval>;
extern template class AlphaBeta2Tree<eval::ml::OpenMidEndingEval>;
extern template rating::MoveLogProb AlphaBeta2Tree<eval::ProgressEval>::pickNextMove<BLACK>();
extern template rating::MoveLogProb AlphaBeta2Tree<eval::ProgressEval>::pickNextMove<WHITE>();
extern template rating::MoveLogProb AlphaBeta2Tree<eval::ml::OpenMidEndingEval>::pickNextMove<BLACK>();
extern template rating::MoveLogProb AlphaBeta2Tree<eval::ml::OpenMidEndingEval>::pickNextMove<WHITE>();

}  // namespace zuk::search

#endif

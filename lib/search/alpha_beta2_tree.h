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

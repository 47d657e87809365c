/*
 * Process-wide setup and bookkeeping of AlphaBeta3. The node stack is built once, under the search
 * mutex, by the first constructor and published through an atomic pointer. The shared objects are
 * counted per ply and reset per search. Each searcher turns the learned piece values into
 * capture-gain tables. Evaluation reads the current ply's record and runs the time test, which
 * ends a search by throwing NoMoreTime.
 */
#include "search/alpha_beta3.h"

#include "core/no_more_time.h"
#include "eval/ml/new_progress.h"
#include "rating/standard_feature_set.h"
#include "state/simple_state.h"

#include <atomic>
#include <memory>

namespace zuk::search {
namespace {

// The records stay until the process ends; a failed build leaves none and the next
// constructor tries again. They are built under the search mutex, which no search holds yet.
std::unique_ptr<std::vector<AlphaBeta3::NodeRecord>> nodeRecords;
// Set with release only after all MAX_PLY records exist, so a non-null acquire load sees a
// complete stack without taking the lock.
std::atomic<AlphaBeta3::NodeRecord*> publishedStack{nullptr};

// The victim kinds of the leaf search, most valuable first.
constexpr Ptype VICTIMS[7] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};

}  // namespace

// 193 is the best-move map's initial bucket count.
AlphaBeta3::Shared::Shared() : bestMoveMemory(193) {}

// Means, counters and per-ply counts restart, and the bigram killers and best-move memory are
// emptied; `killers` keeps its contents.
void AlphaBeta3::Shared::resetForSearch() {
  movesPerNodeMean = RunningAverage();
  cutMoveIndexMean = RunningAverage();
  improvingMoveIndexMean = RunningAverage();
  bigramKillers.clear();
  bestMoveMemory.clear();
  bestMoveHits = bestMoveMisses = 0;
  evaluationCount = 0;
  plyNodeTotal = maxNodePly = 0;
  for (int& count : plyNodeCounts) count = 0;
}

AlphaBeta3::Shared& AlphaBeta3::shared() {
  static Shared objects;
  return objects;
}

AlphaBeta3::NodeRecord* AlphaBeta3::nodeStack() { return publishedStack.load(std::memory_order_acquire); }

AlphaBeta3::NodeRecord* AlphaBeta3::buildNodeStack() {
  // Checked once without the lock and again under it, so constructors racing here build the stack
  // only once.
  if (NodeRecord* stack = nodeStack()) return stack;
  std::lock_guard<std::mutex> guard(shared().searchMutex);
  if (NodeRecord* stack = nodeStack()) return stack;
  // Every record starts as a copy of the initial position's evaluation; the search overwrites it
  // per node.
  const state::NumEffectState initial{state::SimpleState(state::HIRATE)};
  const eval::ml::OpenMidEndingEval initialEval(initial);
  auto records = std::make_unique<std::vector<NodeRecord>>();
  records->reserve(MAX_PLY);
  for (int i = 0; i < MAX_PLY; ++i) records->emplace_back(initialEval);
  nodeRecords = std::move(records);
  publishedStack.store(nodeRecords->data(), std::memory_order_release);
  return nodeRecords->data();
}

// The checkmate searcher is dropped; this delegates with the standard feature set.
AlphaBeta3::AlphaBeta3(const state::NumEffectState& position, checkmate::DualDfpn*, SimpleHashTable* table,
                       CountRecorder* recorder)
    : AlphaBeta3(position, table, recorder, rating::StandardFeatureSet::instance()) {}

AlphaBeta3::AlphaBeta3(const state::NumEffectState& position, SimpleHashTable* table, CountRecorder* recorder,
                       const rating::FeatureSet& model)
    : state_(position),
      rootState_(position),
      table_(table),
      recorder_(recorder),
      model_(&model),
      stack_(buildNodeStack()),
      shared_(&shared()) {
  refreshGains();
}

AlphaBeta3::~AlphaBeta3() = default;

void AlphaBeta3::NodeRecord::updatePV(Move m, const NodeRecord& child) {
  pv.clear();
  pv.pushBack(m);
  for (const Move next : child.pv) {
    // The copied variation is cut off at MAX_PLY moves.
    if (pv.size() == pv.capacity()) break;
    pv.pushBack(next);
  }
}

// The piece values are learned data: read them again for every search.
void AlphaBeta3::refreshGains() {
  halfMaxProgress_ = eval::ml::NewProgress::maxProgress() / 2;
  for (const Player side : {BLACK, WHITE}) {
    const int s = playerToIndex(side);
    for (int v = 0; v < 7; ++v) {
      const Ptype victim = VICTIMS[v];
      // Gold has no promoted form, so it stands as itself; every other victim is taken in its
      // promoted form.
      const Ptype standing = victim == GOLD ? GOLD : promote(victim);
      const int both = eval::ml::OpenMidEndingEval::pieceValue(newPtypeO(side, victim)) -
                       eval::ml::OpenMidEndingEval::pieceValue(newPtypeO(alt(side), standing));
      // The gain is the difference between the owner's unpromoted value and the opponent's value
      // for the piece as it stood, scaled by half the maximum progress. Clearing bit 0 keeps gains
      // even, like the searcher's values.
      victimGains_[s][v] = (both * halfMaxProgress_) & ~1;
    }
    for (int t = PTYPE_PIECE_MIN; t < PTYPE_SIZE; ++t) {
      const Ptype captured = static_cast<Ptype>(t);
      // The king's entry stays 0.
      if (captured == KING) continue;
      const int both = eval::ml::OpenMidEndingEval::pieceValue(newPtypeO(side, unpromote(captured))) -
                       eval::ml::OpenMidEndingEval::pieceValue(newPtypeO(alt(side), captured));
      captureGains_[s][t] = (both * halfMaxProgress_) & ~1;
    }
  }
}

int AlphaBeta3::evaluate() {
  const SearchTimerCommon& c = *common;
  // The cheap relaxed loads decide whether to test. The test runs every TIME_TEST_PERIOD
  // evaluations, or at once on a stop request or a raised testNow.
  if (++shared_->evaluationCount % TIME_TEST_PERIOD == 0 || c.stopFlag.load(std::memory_order_relaxed) ||
      c.testNow.load(std::memory_order_relaxed)) [[unlikely]]
    timeTest();
  return stack_[ply_].eval.value();
}

// Only the standard time counts here; a stop request ends the search as a time-out does.
void AlphaBeta3::timeTest() {
  // During the first iteration even a stop request is ignored.
  if (firstIteration_) return;
  SearchTimerCommon& c = *common;
  if (c.stopFlag.load(std::memory_order_acquire)) throw misc::NoMoreTime("time limit over");
  // testNow is cleared first, so the timer thread's next raise triggers another test.
  c.testNow.exchange(false, std::memory_order_acquire);
  const std::int64_t standard = c.standardTime.load(std::memory_order_acquire);
  const std::int64_t start = c.startTime.load(std::memory_order_acquire);
  const std::int64_t now = searchClockNow();
  // Example: standard time 5000 ms with 4800 ms elapsed leaves 0.2 s, which is below the 0.3 s
  // margin, so it throws.
  const double remaining = static_cast<double>(standard) / 1000.0 - static_cast<double>(now - start) / 1000.0;
  if (remaining < TIME_TEST_MARGIN_SECONDS) throw misc::NoMoreTime("time limit over");
}

void AlphaBeta3::countNode(int ply) {
  Shared& s = *shared_;
  if (ply > s.maxNodePly) s.maxNodePly = ply;
  // ply must be below MAX_PLY; the counts are indexed without a check.
  ++s.plyNodeCounts[ply];
  ++s.plyNodeTotal;
}

AlphaBeta3::NodeRecord& AlphaBeta3::setUpNodeForTesting(int ply, Move move, int limit, int alpha, int beta,
                                                        int nodeType) {
  // The gains are read again, so a test node sees the current piece values.
  refreshGains();
  ply_ = ply;
  NodeRecord& node = stack_[ply];
  node.move = move;
  // Key and evaluation are computed from the working position rather than carried over from a
  // parent record.
  node.key = hash::HashKey::fromState(state_);
  node.eval = eval::ml::OpenMidEndingEval(state_);
  node.limit = limit;
  node.extension = 0;
  node.alpha = alpha;
  node.beta = beta;
  node.nodeType = nodeType;
  node.moveIndex = 0;
  node.inCheck =
      state_.turn() == BLACK ? alpha_beta3::kingAttacked<BLACK>(state_) : alpha_beta3::kingAttacked<WHITE>(state_);
  node.pv.clear();
  node.moves.clear();
  node.phase = 0;
  node.listIndex = 0;
  return node;
}

}  // namespace zuk::search

// Fixtures of the AlphaBeta3 tests: the learned evaluation reduced to material (the library's
// piece values at the progress maximum 32, so a pawn is worth 16 x 128 = 2048 and nothing else
// counts), the rating model of the generated data (every move rated alike), and a searcher over
// a position given as SFEN with its own table and node counters.
#pragma once

#include "rating/standard_set_fixture.h"
#include "record/usi.h"
#include "search/alpha_beta3.h"
#include "search/count_recorder.h"
#include "search/simple_hash_table.h"
#include "support/flip.h"
#include "support/learned_piece_values.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zuk::search::alpha_beta3_test {

using state::NumEffectState;
using state::SimpleState;

inline constexpr int PAWN = 2048;

inline Move move(const std::string& usi, const SimpleState& position) { return record::usi::strToMove(usi, position); }
inline std::string text(Move m) { return record::usi::moveToStr(m); }

class AlphaBeta3Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = new test::TemporaryDirectory;
    test::setLearnedPieceValues(*directory_, test::classicPieceWeights(), 32);
  }
  static void TearDownTestSuite() {
    test::clearLearnedPieceValues();
    delete directory_;
    directory_ = nullptr;
  }

  // A new searcher on the position; the earlier one goes.
  AlphaBeta3& searcherOn(const SimpleState& position, int verbosity = 0) {
    searcher_.reset();
    table_ = std::make_unique<SimpleHashTable>(100000, 0, verbosity);
    searcher_ =
        std::make_unique<AlphaBeta3>(NumEffectState(position), table_.get(), &recorder_, test::neutralStandardSet());
    return *searcher_;
  }
  AlphaBeta3& searcherOn(const std::string& sfen, int verbosity = 0) {
    return searcherOn(test::stateFromSfen(sfen), verbosity);
  }

  static Move move(const std::string& usi, const SimpleState& position) {
    return record::usi::strToMove(usi, position);
  }
  static std::string text(Move m) { return record::usi::moveToStr(m); }

  std::unique_ptr<SimpleHashTable> table_;
  CountRecorder recorder_;
  std::unique_ptr<AlphaBeta3> searcher_;

 private:
  static inline test::TemporaryDirectory* directory_ = nullptr;
};

// A fixture written for BLACK to move, and the same turned round for WHITE: values negate and
// moves turn round with it.
struct Side {
  bool turned;
  SimpleState position(const std::string& sfen) const {
    const SimpleState s = test::stateFromSfen(sfen);
    return turned ? test::flipped(s) : s;
  }
  int value(int blackValue) const { return turned ? -blackValue : blackValue; }
  Player mover() const { return turned ? WHITE : BLACK; }
  std::string name() const { return turned ? "WHITE" : "BLACK"; }
};
inline const Side BOTH_SIDES[] = {{false}, {true}};

// The searcher's operations for the side to move, chosen at run time.
inline void quiesceFor(AlphaBeta3& s, Player p) { p == BLACK ? s.quiesce<BLACK>() : s.quiesce<WHITE>(); }
inline int quiesceMoveFor(AlphaBeta3& s, Player p, Move m) {
  return p == BLACK ? s.quiesceMove<BLACK>(m) : s.quiesceMove<WHITE>(m);
}
inline void searchNodeFor(AlphaBeta3& s, Player p) { p == BLACK ? s.searchNode<BLACK>() : s.searchNode<WHITE>(); }
inline Move generateFor(AlphaBeta3& s, Player p) {
  return p == BLACK ? s.generateMoves<BLACK>() : s.generateMoves<WHITE>();
}

// The nodes the node search entered: ply, move, limit, bounds and type on entry, and the number
// of moves the parent had taken before this one.
struct Visit {
  int ply;
  Move move;
  int limit;
  int alpha;
  int beta;
  int nodeType;
  int parentMoveIndex;
};
class VisitLog {
 public:
  void attach(AlphaBeta3& searcher) {
    searcher_ = &searcher;
    searcher.setNodeObserver(&VisitLog::record, this);
  }
  const std::vector<Visit>& visits() const { return visits_; }
  std::vector<Visit> atPly(int ply) const {
    std::vector<Visit> out;
    for (const Visit& v : visits_)
      if (v.ply == ply) out.push_back(v);
    return out;
  }

 private:
  static void record(void* context, int ply, const AlphaBeta3::NodeRecord& node) {
    VisitLog& log = *static_cast<VisitLog*>(context);
    const int parentIndex = ply > 0 ? log.searcher_->node(ply - 1).moveIndex : -1;
    log.visits_.push_back({ply, node.move, node.limit, node.alpha, node.beta, node.nodeType, parentIndex});
  }
  AlphaBeta3* searcher_ = nullptr;
  std::vector<Visit> visits_;
};

}  // namespace zuk::search::alpha_beta3_test

// Fixtures of the quiescence search tests: the search state, table, searcher and evaluation of
// one position, the check that a call left the state as it found it, and the evaluations' data
// put in place in a temporary directory.

#pragma once

#include "search/quiescence_search.h"
#include "search/simple_hash_table.h"

#include "eval/piece_pair_fixture.h"
#include "record/usi.h"
#include "support/flip.h"
#include "support/learned_piece_values.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zuk::search::quiescence_search_fixture {

using state::NumEffectState;
using state::SimpleState;

// What a quiescence call must leave as it found it: the position (board, attacks, hands, side
// to move), the move path, the record stack (but its top entry, the searched node's own slot),
// the repetition counter and the path key. Only the evaluation's cache, the records, the
// killers and the node count may change.
class StateSnapshot {
 public:
  explicit StateSnapshot(const SearchState2Core& s)
      : position_(s.state),
        path_(s.path),
        records_(s.recordStack.begin(), s.recordStack.end()),
        repetitions_(s.repetitionCounter),
        pathKey_(s.pathKey) {}

  void expectUnchanged(const SearchState2Core& s, const std::string& context) const {
    EXPECT_TRUE(s.state == position_) << context << ": position changed";
    EXPECT_EQ(s.state.turn(), position_.turn()) << context;
    EXPECT_TRUE(s.path == path_) << context << ": path changed";
    // The top entry is the searched node's own slot, which receives the node's record.
    std::vector<SimpleHashRecord*> records(s.recordStack.begin(), s.recordStack.end());
    ASSERT_EQ(records.size(), records_.size()) << context;
    records.pop_back();
    EXPECT_EQ(records, std::vector<SimpleHashRecord*>(records_.begin(), records_.end() - 1)) << context;
    EXPECT_TRUE(s.repetitionCounter == repetitions_) << context << ": repetition counter changed";
    EXPECT_TRUE(s.pathKey == pathKey_) << context << ": path key changed";
  }

 private:
  NumEffectState position_;
  game_playing::MoveStack path_;
  std::vector<SimpleHashRecord*> records_;
  game_playing::RepetitionCounter repetitions_;
  checkmate::PathEncoding pathKey_;
};

// One position ready to search: its search state (no checkmate searcher unless given), a small
// table, the searcher built on them and a fresh evaluation. `pliesBelowStart` moves the searcher's
// start that many plies above the position, as if it had made them (only the path key knows).
template <class Eval>
struct SearchBench {
  explicit SearchBench(const NumEffectState& position, int pliesBelowStart = 0, std::uint32_t tableCapacity = 1000,
                       checkmate::DualDfpn* checkmate = nullptr)
      : state(position, checkmate), table(tableCapacity), searcher(state, table), eval(state.state) {
    for (int i = 0; i < pliesBelowStart; ++i) state.pathKey.pushMove(Move::makePass(BLACK));
  }

  SearchState2Core state;
  SimpleHashTable table;
  QuiescenceSearch<Eval> searcher;
  Eval eval;
};

// The position after `moves` (BLACK's text, applied on the original and turned when asked).
inline NumEffectState after(const std::string& sfen, const std::vector<std::string>& moves, bool turned) {
  NumEffectState original(test::stateFromSfen(sfen));
  NumEffectState result(turned ? test::flipped(original) : SimpleState(original));
  for (const std::string& text : moves) {
    const Move m = record::usi::strToMove(text, original);
    original.makeMove(m);
    result.makeMove(turned ? test::flipped(m) : m);
  }
  return result;
}

// The fixture of the quiescence tests: the classic evaluation set up on a pair file of zeros and
// the learned one reduced to piece values (given per test class) and a progress maximum.
class QuiescenceEvalFixture : public eval::test::PiecePairFixture {
 protected:
  void setUpEvaluations(const std::map<Ptype, int>& learnedWeights, int maxProgress) {
    eval::ProgressEval::resetForTesting();
    ASSERT_TRUE(eval::ProgressEval::setUp(zeroFile()));
    test::setLearnedPieceValues(learnedDirectory_, learnedWeights, maxProgress);
  }
  void TearDown() override {
    eval::ProgressEval::resetForTesting();
    test::clearLearnedPieceValues();
    eval::test::PiecePairFixture::TearDown();
  }
  test::TemporaryDirectory learnedDirectory_;
};

}  // namespace zuk::search::quiescence_search_fixture

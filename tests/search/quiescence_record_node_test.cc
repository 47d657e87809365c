// The node body with a record, on its mates and its moves: the budget of the late mate search
// after a chain of checks that answered mate threats, the depth a distant mate is stored with,
// the bishop dropped back after an exchange of bishops and the square the stored best move spares.
#include "search/quiescence_search_fixture.h"

#include "checkmate/dual_dfpn.h"
#include "search/quiescence_values.h"
#include "search/simple_hash_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using namespace quiescence_search_fixture;
using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;

class QuiescenceRecordNode : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations(test::classicPieceWeights(), 256); }
};

// A position reached by moves made on the search state (as the searches make them), with the
// searcher built after the first `searcherAfter` of them: the node's quiescence ply is the number
// of moves made after that. The moves are BLACK's text; turned, the fixture and the moves are
// turned round.
template <class Eval>
struct MoveMadeNode {
  MoveMadeNode(const std::string& sfen, const std::vector<std::string>& moves, bool turned, std::size_t searcherAfter,
               checkmate::DualDfpn* dfpn, std::uint32_t tableCapacity = 1000)
      : state(after(sfen, {}, turned), dfpn), table(tableCapacity) {
    NumEffectState original(test::stateFromSfen(sfen));
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (i == searcherAfter) searcher.emplace(state, table);
      const Move m = record::usi::strToMove(moves[i], original);
      original.makeMove(m);
      last = turned ? test::flipped(m) : m;
      state.pushPath(last);
      state.state.makeMove(last);
      state.repetitionCounter.push(state.state);
    }
    if (!searcher) searcher.emplace(state, table);
    if (moves.empty()) last = Move::makePass(alt(state.state.turn()));
  }

  SearchState2Core state;
  SimpleHashTable table;
  std::optional<QuiescenceSearch<Eval>> searcher;
  Move last = MOVE_INVALID;
};

// The late mate search after a chain of checks. The node's side P stands well; the records 2
// and 4 plies up (positions where P was to move) may mark the opponent's check after P's mate
// threat. The chain is the run of such marks from 2 plies up; each link adds 50 nodes to the
// budget at quiescence ply 1, and 125 more when the opponent's reply to P's move from that
// position captured. At any other ply a chain is worth 50. The budget reaches the checkmate
// searcher through the record: it is raised to the budget, and the search granted the rest.
// Without a chain no late mate search runs and the record's count stays as it was.
struct ChainRow {
  const char* name;
  std::vector<std::string> moves;  // P, O, P, O from the position 4 plies up
  std::size_t searcherAfter;       // 3: the node is at ply 1
  ThreatmateState twoUp, fourUp;   // the opponent's mark in those records; NO_THREATMATE: none
  bool twoUpMissing;               // no record 2 plies up
  int spent;                       // the node's record had counted that much before
  int expected;
};

template <class Eval>
void runChainBudget(const ChainRow& row, bool turned, checkmate::DualDfpn& dfpn) {
  const std::string context = std::string(row.name) + (turned ? " (WHITE)" : "");
  // BLACK's pawns on 6f and 7f, which WHITE's gold may take one after the other.
  const char* sfen = "4k4/9/9/9/3g5/2PP5/9/9/4K4 b - 1";
  MoveMadeNode<Eval> node(sfen, row.moves, turned, row.searcherAfter, &dfpn);
  QuiescenceSearch<Eval>& searcher = *node.searcher;
  const Player p = node.state.state.turn();
  const Player o = alt(p);
  ASSERT_EQ(p, turned ? WHITE : BLACK) << context;
  SimpleHashRecord own, twoUp, fourUp;
  own.qrecord.checkmate_read = row.spent;
  twoUp.qrecord.threatmate.setStatus(o, row.twoUp);
  fourUp.qrecord.threatmate.setStatus(o, row.fourUp);
  auto& stack = node.state.recordStack;
  ASSERT_EQ(stack.size(), 5u) << context;
  stack[4] = &own;
  stack[2] = row.twoUpMissing ? nullptr : &twoUp;
  stack[0] = &fourUp;
  // One ply of depth left: the node's own search stays small.
  searcher.setDepthLimit(searcher.depth() + 1);
  Eval eval(node.state.state);
  const StateSnapshot snapshot(node.state);
  const int full = p == BLACK ? quiescence_values::WINDOW_BOUND : -quiescence_values::WINDOW_BOUND;
  int pending = 0;
  const int value = p == BLACK ? searcher.template searchWithRecord<BLACK>(&own, -full, full, eval, node.last, 0, pending)
                               : searcher.template searchWithRecord<WHITE>(&own, -full, full, eval, node.last, 0, pending);
  snapshot.expectUnchanged(node.state, context);
  EXPECT_GT(value, -quiescence_values::WINDOW_BOUND) << context;
  EXPECT_LT(value, quiescence_values::WINDOW_BOUND) << context;
  // Half the node's own nodes would raise a budget: the rows keep below that.
  ASSERT_LE(searcher.nodeCount(), 100) << context;
  EXPECT_EQ(own.qrecord.checkmate_read, row.expected) << context;
  EXPECT_NE(own.qrecord.lower_depth, 127) << context << ": no mate to find";
}

TEST_F(QuiescenceRecordNode, LateMateBudgetAfterAChainOfChecks) {
  const std::vector<std::string> quiet = {"5i5h", "5a4a", "5h4h", "4a5a"};
  const std::vector<std::string> lastTakes = {"5i5h", "5a4a", "5h4h", "6e6f"};
  const std::vector<std::string> firstTakes = {"5i5h", "6e6f", "5h4h", "5a4a"};
  const std::vector<std::string> bothTake = {"5i5h", "6e6f", "5h4h", "6f7f"};
  constexpr ThreatmateState LINK = CHECK_AFTER_THREATMATE;
  constexpr ThreatmateState NONE = NO_THREATMATE;
  const ChainRow rows[] = {
      {"no chain", bothTake, 3, NONE, NONE, false, 0, 0},
      {"another mark 2 plies up", bothTake, 3, THREATMATE, LINK, false, 0, 0},
      {"no record 2 plies up", bothTake, 3, NONE, LINK, true, 0, 0},
      {"one link, quiet reply", quiet, 3, LINK, NONE, false, 0, 50},
      {"one link, the reply took", lastTakes, 3, LINK, NONE, false, 0, 175},
      {"one link; the reply 3 plies up took, outside the chain", firstTakes, 3, LINK, NONE, false, 0, 50},
      {"two links, the reply 3 plies up took", firstTakes, 3, LINK, LINK, false, 0, 225},
      {"two links, both replies took", bothTake, 3, LINK, LINK, false, 0, 350},
      {"two links, both took, 100 counted before", bothTake, 3, LINK, LINK, false, 100, 350},
      {"two links, both took, more counted before", bothTake, 3, LINK, LINK, false, 400, 400},
      {"ply 2: a chain is worth 50", bothTake, 2, LINK, LINK, false, 0, 50},
      {"ply 3: a chain is worth 50", bothTake, 1, LINK, LINK, false, 0, 50},
      {"ply 2, 30 counted before", bothTake, 2, LINK, LINK, false, 30, 50},
  };
  // One checkmate searcher for all rows, as one search has: what it learns finds no mate here.
  checkmate::DualDfpn dfpn;
  for (const ChainRow& row : rows) {
    for (bool turned : {false, true}) {
      runChainBudget<ProgressEval>(row, turned, dfpn);
      runChainBudget<OpenMidEndingEval>(row, turned, dfpn);
    }
  }
}

// A win that the moved piece does not bring about by a step next to the king (a rook dropped
// four squares from the king, mate since the king's neighbours are its own lance and pawn) is
// stored with depth 8 over a stored depth of 8 or less, whatever the node's remaining depth,
// and leaves a deeper bound alone. The examiner ends the node either way.
template <class Eval>
void runDistantMate(int storedDepth, int depthLimit, bool turned) {
  const std::string context = "stored " + std::to_string(storedDepth) + ", limit " + std::to_string(depthLimit) +
                              (turned ? " (WHITE)" : "");
  const char* sfen = "7lk/7p1/9/9/9/9/9/9/4K4 b R 1";
  SearchBench<Eval> bench(after(sfen, {}, turned));
  bench.searcher.setDepthLimit(depthLimit);
  const Player p = bench.state.state.turn();
  const int sign = p == BLACK ? 1 : -1;
  const Move plain = record::usi::strToMove("R*1e", test::stateFromSfen(sfen));
  const Move drop = turned ? test::flipped(plain) : plain;
  SimpleHashRecord record;
  record.qrecord.lower_bound = 1234;
  record.qrecord.lower_depth = static_cast<std::int8_t>(storedDepth);
  move_generation::MoveVector moves;
  moves.push_back(drop);
  int best = -sign * CHECKMATE_VALUE_BLACK;
  int alpha = -sign * quiescence_values::WINDOW_BOUND;
  const int beta = -alpha;
  const StateSnapshot snapshot(bench.state);
  const bool cut =
      p == BLACK
          ? bench.searcher.template examineMovesWithRecord<BLACK>(&record, best, moves, alpha, beta, bench.eval, 0)
          : bench.searcher.template examineMovesWithRecord<WHITE>(&record, best, moves, alpha, beta, bench.eval, 0);
  snapshot.expectUnchanged(bench.state, context);
  EXPECT_TRUE(cut) << context;
  EXPECT_EQ(best, sign * CHECKMATE_VALUE_BLACK) << context;
  const QuiescenceRecord& q = record.qrecord;
  if (storedDepth <= 8) {
    EXPECT_EQ(q.lower_depth, 8) << context;
    EXPECT_EQ(q.lower_bound, best) << context;
    EXPECT_EQ(q.best_moves[0], drop) << context;
  } else {
    EXPECT_EQ(q.lower_depth, storedDepth) << context;
    EXPECT_EQ(q.lower_bound, 1234) << context;
    EXPECT_EQ(q.best_moves[0], MOVE_INVALID) << context;
  }
}

TEST_F(QuiescenceRecordNode, DistantMateStoredAtDepthEight) {
  for (int stored : {static_cast<int>(QuiescenceRecord::NO_DEPTH), 5, 8, 9, 126}) {
    for (int limit : {8, 2}) {
      for (bool turned : {false, true}) {
        runDistantMate<ProgressEval>(stored, limit, turned);
        runDistantMate<OpenMidEndingEval>(stored, limit, turned);
      }
    }
  }
}

// After P's bishop took the opponent's bishop and was taken back, P may drop its bishop on the
// square its own left from, unless an opponent piece (here a knight) attacks that square. No
// other stage drops a bishop there in this fixture, so the drop was tried exactly when the
// position after it got a record; that position's key is made from its written-out text.
TEST_F(QuiescenceRecordNode, BishopDroppedBackAfterAnExchangeOfBishops) {
  struct Row {
    const char* name;
    const char* sfen;
    const char* afterDrop;  // the position after the bishop's drop on 7g, WHITE to move
    bool dropped;
  } const rows[] = {
      {"square free", "4k4/9/6s2/5b3/9/9/2B6/9/4K4 b - 1", "4k4/9/9/5s3/9/9/2B6/9/4K4 w b 1", true},
      {"square under the knight", "4k4/9/6s2/5b3/1n7/9/2B6/9/4K4 b - 1", "4k4/9/9/5s3/1n7/9/2B6/9/4K4 w b 1",
       false},
  };
  for (const Row& row : rows) {
    for (bool turned : {false, true}) {
      const std::string context = std::string(row.name) + (turned ? " (WHITE)" : "");
      // The searcher starts before the exchange: the node is at ply 2 with 2 plies left.
      MoveMadeNode<ProgressEval> node(row.sfen, {"7g4d", "3c4d"}, turned, 0, nullptr, 100000);
      node.table.setMinimumRecordLimit(-16);  // a record for every node
      node.searcher->setDepthLimit(4);
      ProgressEval eval(node.state.state);
      const StateSnapshot snapshot(node.state);
      const int full = quiescence_values::WINDOW_BOUND;
      if (turned)
        node.searcher->searchNode<WHITE>(full, -full, eval, node.last, 0, 0);
      else
        node.searcher->searchNode<BLACK>(-full, full, eval, node.last, 0, 0);
      snapshot.expectUnchanged(node.state, context);
      const SimpleState written = test::stateFromSfen(row.afterDrop);
      const hash::HashKey key = hash::HashKey::fromState(turned ? test::flipped(written) : written);
      EXPECT_EQ(node.table.find(key) != nullptr, row.dropped) << context;
    }
  }
}

// The stored best move takes the gold on 5e; the capture stages then spare that square, so the
// silver's capture of the same gold is not tried again. Without a stored move both captures are
// tried. A capture was tried exactly when the position after it got a record (keys made from
// the positions written out).
TEST_F(QuiescenceRecordNode, StoredCaptureSparesItsSquare) {
  const char* sfen = "4k4/9/9/9/4g4/4PS3/9/9/4K4 b - 1";
  const char* pawnTook = "4k4/9/9/9/4P4/5S3/9/9/4K4 w G 1";
  const char* silverTook = "4k4/9/9/9/4S4/4P4/9/9/4K4 w G 1";
  for (bool stored : {true, false}) {
    for (bool turned : {false, true}) {
      const std::string context = std::string(stored ? "stored pawn capture" : "no stored move") +
                                  (turned ? " (WHITE)" : "");
      MoveMadeNode<ProgressEval> node(sfen, {}, turned, 0, nullptr, 100000);
      node.table.setMinimumRecordLimit(-16);  // a record for every node
      node.searcher->setDepthLimit(2);
      if (stored) {
        SimpleHashRecord* record = node.table.allocate(node.state.repetitionCounter.hashHistory().back(), 0);
        ASSERT_NE(record, nullptr);
        const Move take = record::usi::strToMove("5f5e", test::stateFromSfen(sfen));
        record->qrecord.best_moves[0] = turned ? test::flipped(take) : take;
      }
      ProgressEval eval(node.state.state);
      const StateSnapshot snapshot(node.state);
      const int full = quiescence_values::WINDOW_BOUND;
      if (turned)
        node.searcher->searchNode<WHITE>(full, -full, eval, node.last, 0, 0);
      else
        node.searcher->searchNode<BLACK>(-full, full, eval, node.last, 0, 0);
      snapshot.expectUnchanged(node.state, context);
      auto tried = [&](const char* written) {
        const SimpleState position = test::stateFromSfen(written);
        return node.table.find(hash::HashKey::fromState(turned ? test::flipped(position) : position)) != nullptr;
      };
      EXPECT_TRUE(tried(pawnTook)) << context;
      EXPECT_EQ(tried(silverTook), !stored) << context;
    }
  }
}

}  // namespace
}  // namespace zuk::search

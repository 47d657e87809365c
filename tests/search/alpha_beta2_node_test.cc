// The node search and the search of one move of the alpha-beta tree: table bounds, the mate
// tests, the values of mated and declared-win nodes, killers, the rules that value a move without
// searching it, re-searches, internal deepening and the state a move leaves behind. The
// quiescence search at the horizon is replaced by a scripted leaf through the tree's seam; the
// hand-off itself is tested against the real quiescence search.
#include "search/alpha_beta2_tree.h"

#include "checkmate/dual_dfpn.h"
#include "record/usi.h"
#include "search/move_generator_fixture.h"
#include "search/simple_hash_record.h"
#include "search/simple_hash_table.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using eval::ProgressEval;
using rating::MoveLogProb;

constexpr int FULL = 249999997;
constexpr int MATE = CHECKMATE_VALUE_BLACK;

// What the scripted leaf saw of each call.
struct LeafCall {
  int ply;
  Player turn;
  int alpha;
  int beta;
  int limit;
  Move lastMove;
};
std::vector<LeafCall> leafCalls;
std::function<int(const LeafCall&)> leafValue;

template <class Eval>
int scriptedLeaf(AlphaBeta2Tree<Eval>& tree, Player turn, int alpha, int beta) {
  leafCalls.push_back({tree.curDepth(), turn, alpha, beta, tree.curLimit, tree.path.lastMove()});
  return leafValue(leafCalls.back());
}

struct Parts {
  checkmate::DualDfpn dfpn;
  SimpleHashTable table{10000};
  CountRecorder recorder;
};

// A tree on a position (rest of the pieces to restTo's hand) at a node `ply` passes below the
// root, every move rated 300, and the scripted leaf at the horizon (answering `leaf` unless a
// test scripts it otherwise).
struct Searcher {
  test::ScriptedModel model{{}, 300};
  test::ModelScope scope{model};
  Parts parts;
  std::unique_ptr<AlphaBeta2Tree<ProgressEval>> tree;
  std::vector<SimpleHashRecord> records = std::vector<SimpleHashRecord>(SearchState2Core::PLY_ENTRIES);

  Searcher(const state::SimpleState& position, int limit, int ply = 0, int leaf = 0) {
    tree = std::make_unique<AlphaBeta2Tree<ProgressEval>>(state::NumEffectState(position), parts.dfpn, &parts.table,
                                                          parts.recorder);
    tree->recordStack.back() = &records[0];
    for (int i = 1; i <= ply; ++i) {
      tree->pushPath(Move::makePass(i % 2 == 1 ? alt(position.turn()) : position.turn()));
      tree->recordStack.back() = &records[static_cast<std::size_t>(i)];
    }
    tree->rootLimit = tree->curLimit = limit;
    tree->leafSearchForTesting = &scriptedLeaf<ProgressEval>;
    leafCalls.clear();
    leafValue = [leaf](const LeafCall&) { return leaf; };
  }
  Searcher(const std::string& sfen, Player restTo, int limit, int ply = 0, int leaf = 0)
      : Searcher(zuk::test::stateFromSfen(sfen, restTo), limit, ply, leaf) {}
  ~Searcher() { leafValue = nullptr; }

  SimpleHashRecord& node() { return *tree->recordStack.back(); }
  int search(int alpha, int beta) {
    return tree->state.turn() == BLACK ? tree->searchNode<BLACK>(node(), alpha, beta)
                                       : tree->searchNode<WHITE>(node(), alpha, beta);
  }
  int searchMove(const std::string& usi, int cost, int alpha, int beta, bool fullWindow) {
    const MoveLogProb m(record::usi::strToMove(usi, tree->state), cost);
    return tree->state.turn() == BLACK ? tree->searchMove<BLACK>(m, alpha, beta, fullWindow)
                                       : tree->searchMove<WHITE>(m, alpha, beta, fullWindow);
  }
};

const char* const OPENING = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

state::SimpleState oriented(const std::string& sfen, Player restTo, bool mirrored) {
  const state::SimpleState s = zuk::test::stateFromSfen(sfen, restTo);
  return mirrored ? zuk::test::flipped(s) : s;
}

TEST(AlphaBeta2NodeTest, TableBoundsAnswerOrNarrowTheWindow) {
  struct Case {
    int alpha, beta;
    bool lower;  // which bound the record holds
    int value;
    int limitBelowCurrent;  // the bound's limit: the current limit minus this
    bool fixedLimit;        // or limit 10000 / 9000 when set (limitBelowCurrent is then the limit)
    int expected;           // LEAF: the scripted leaf answered
  };
  constexpr int LEAF = 1000;
  constexpr int LIMIT = 200;
  const Case cases[] = {
      {-FULL, FULL, true, MATE, 10000, true, MATE},
      {-FULL, FULL, true, MATE, 9000, true, LEAF},
      {-FULL, FULL, false, -MATE, 10000, true, -MATE},
      {-FULL, FULL, true, 300, 0, false, LEAF},
      {101, 101, true, 300, 0, false, 300},
      {101, 101, true, 300, 1, false, LEAF},
      {101, 101, false, 50, 0, false, 50},
      {101, 101, false, 50, 1, false, LEAF},
  };
  for (const bool mirrored : {false, true}) {
    const int m = mirrored ? -1 : 1;
    for (const Case& c : cases) {
      Searcher s(oriented(OPENING, BLACK, mirrored), LIMIT, 0, m * LEAF);
      const int limit = c.fixedLimit ? c.limitBelowCurrent : LIMIT - c.limitBelowCurrent;
      if (c.lower) {
        s.node().lower_bound = m * c.value;
        s.node().lower_limit = static_cast<std::int16_t>(limit);
      } else {
        s.node().upper_bound = m * c.value;
        s.node().upper_limit = static_cast<std::int16_t>(limit);
      }
      const int alpha = mirrored ? -c.beta : c.alpha;
      const int beta = mirrored ? -c.alpha : c.beta;
      EXPECT_EQ(s.search(alpha, beta), m * c.expected) << mirrored << " " << c.alpha << " " << c.value << " " << limit;
      EXPECT_EQ(leafCalls.size(), c.expected == LEAF ? 1u : 0u);
    }
  }
}

TEST(AlphaBeta2NodeTest, HorizonValueIsStoredAsExactLowerOrUpperBound) {
  struct Case {
    int leaf;
    bool lower, upper;
  };
  const Case cases[] = {{500, true, true}, {2000, true, false}, {-2000, false, true}};
  for (const bool mirrored : {false, true}) {
    const int m = mirrored ? -1 : 1;
    for (const Case& c : cases) {
      Searcher s(oriented(OPENING, BLACK, mirrored), 299, 1, m * c.leaf);
      s.node().best_move = MoveLogProb(record::usi::strToMove(mirrored ? "3c3d" : "7g7f", s.tree->state), 100);
      EXPECT_EQ(s.search(-1001, 1001), m * c.leaf);
      ASSERT_EQ(leafCalls.size(), 1u);
      EXPECT_EQ(leafCalls[0].alpha, -1001) << "the window goes on as it came, on BLACK's scale";
      EXPECT_EQ(leafCalls[0].beta, 1001);
      const SimpleHashRecord& r = s.node();
      EXPECT_EQ(r.lower_limit, c.lower ? 299 : -1) << c.leaf;
      EXPECT_EQ(r.upper_limit, c.upper ? 299 : -1) << c.leaf;
      if (c.lower) EXPECT_EQ(r.lower_bound, m * c.leaf);
      if (c.upper) EXPECT_EQ(r.upper_bound, m * c.leaf);
      EXPECT_EQ(r.best_move.move.isNormal(), !(c.lower && c.upper)) << "an exact value clears the move";
    }
  }
}

TEST(AlphaBeta2NodeTest, MateInOneIsFoundByTheTwoPlyTestOnce) {
  for (const bool mirrored : {false, true}) {
    Searcher s(oriented("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", WHITE, mirrored), 1000, 1);
    const Move mate = record::usi::strToMove(mirrored ? "G*5h" : "G*5b", s.tree->state);
    const int m = mirrored ? -1 : 1;
    EXPECT_EQ(s.search(-FULL, FULL), m * MATE);
    EXPECT_EQ(s.node().best_move, MoveLogProb(mate, 100));
    EXPECT_EQ(s.node().lower_bound, m * MATE);
    EXPECT_EQ(s.node().upper_limit, 10000);
    EXPECT_EQ(s.node().qrecord.checkmate_read, 1);
    EXPECT_TRUE(leafCalls.empty());
    // A second visit with the proof taken away: the two-ply test is not repeated.
    s.node().lower_limit = s.node().upper_limit = -1;
    s.node().best_move = MoveLogProb();
    s.tree->curLimit = 200;
    EXPECT_EQ(s.search(-FULL, FULL), 0);
    EXPECT_EQ(leafCalls.size(), 1u);
  }
}

TEST(AlphaBeta2NodeTest, MatedAndDeclaredWinValuesByPly) {
  struct Case {
    const char* sfen;
    Player restTo;
    int ply;
    int leaf;      // for every child of the node's moves
    int expected;  // minus E
    int limit;     // of the stored bounds
  };
  // BLACK's king in the promotion zone with 11 pieces there and 29 points.
  const char* const entering = "9/1S2K2S1/RRBBGGGGS/9/9/9/9/9/4k4 b SN 1";
  const Case cases[] = {
      {OPENING, BLACK, 3, -WIN_VALUE_BLACK, -187500000 - 4096 * 13, 300},
      {OPENING, BLACK, 20, -WIN_VALUE_BLACK, -187500000 - 4096, 300},
      {entering, WHITE, 2, 0, 187500000 + 4096 * 14, 10000},
  };
  for (const bool mirrored : {false, true}) {
    const int m = mirrored ? -1 : 1;
    for (const Case& c : cases) {
      Searcher s(oriented(c.sfen, c.restTo, mirrored), 300, c.ply, m * c.leaf);
      const int e = s.tree->eval.value();
      EXPECT_EQ(s.search(-FULL, FULL), e + m * c.expected) << c.sfen << " ply " << c.ply;
      EXPECT_GT(leafCalls.size(), 1u);
      EXPECT_EQ(s.node().lower_bound, e + m * c.expected);
      EXPECT_EQ(s.node().upper_bound, e + m * c.expected);
      EXPECT_EQ(s.node().lower_limit, c.limit);
      EXPECT_EQ(s.node().upper_limit, c.limit);
      EXPECT_FALSE(s.node().best_move.move.isNormal());
    }
    // At an odd ply no win is declared.
    Searcher odd(oriented(entering, WHITE, mirrored), 300, 3, 0);
    EXPECT_EQ(odd.search(-FULL, FULL), 0);
  }
}

TEST(AlphaBeta2NodeTest, OnlyALateStageMoveThatCutsBecomesAKiller) {
  // After 7g7f 3c3d; 2g2f is offered as the table move.
  const std::string after = "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1";
  struct Case {
    const char* cutter;  // the child that fails high; none: every child fails low
    bool killer;
  };
  const Case cases[] = {{"5i4h", true}, {"8h2b+", true}, {"2g2f", false}, {"pass", false}, {"", false}};
  for (const Case& c : cases) {
    Searcher s(after, BLACK, 300);
    s.node().best_move = MoveLogProb(record::usi::strToMove("2g2f", s.tree->state), 100);
    game_playing::MoveStack history;
    history.push(record::usi::strToMove("3c3d", zuk::test::stateFromSfen(OPENING, BLACK)));
    s.tree->setHistory(history);
    const std::string cutter = c.cutter;
    const Move target = cutter == "pass" ? Move::makePass(BLACK)
                        : cutter.empty() ? MOVE_INVALID
                                         : record::usi::strToMove(cutter, s.tree->state);
    leafValue = [target](const LeafCall& call) { return call.lastMove == target ? 5000 : -5000; };
    EXPECT_EQ(s.search(1, 1), target.isNormal() || target.isPass() ? 5000 : -5000) << c.cutter;
    move_generation::MoveVector bigram, ply;
    s.tree->appendBigramKillers(bigram);
    s.tree->appendPlyKillers(ply);
    EXPECT_EQ(ply.size(), c.killer ? 1u : 0u) << c.cutter;
    EXPECT_EQ(bigram.size(), c.killer ? 1u : 0u) << c.cutter;
    if (c.killer) EXPECT_EQ(ply[0], target);
  }
}

}  // namespace
}  // namespace zuk::search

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

constexpr int NODE_FULL = 249999997;
constexpr int NODE_MATE = CHECKMATE_VALUE_BLACK;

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
  move_generator_fixture::ScriptedModel model{{}, 300};
  move_generator_fixture::ModelScope scope{model};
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
      {-NODE_FULL, NODE_FULL, true, NODE_MATE, 10000, true, NODE_MATE},
      {-NODE_FULL, NODE_FULL, true, NODE_MATE, 9000, true, LEAF},
      {-NODE_FULL, NODE_FULL, false, -NODE_MATE, 10000, true, -NODE_MATE},
      {-NODE_FULL, NODE_FULL, true, 300, 0, false, LEAF},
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
      if (c.lower) {
        EXPECT_EQ(r.lower_bound, m * c.leaf);
      }
      if (c.upper) {
        EXPECT_EQ(r.upper_bound, m * c.leaf);
      }
      EXPECT_EQ(r.best_move.move.isNormal(), !(c.lower && c.upper)) << "an exact value clears the move";
    }
  }
}

TEST(AlphaBeta2NodeTest, MateInOneIsFoundByTheTwoPlyTestOnce) {
  for (const bool mirrored : {false, true}) {
    Searcher s(oriented("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", WHITE, mirrored), 1000, 1);
    const Move mate = record::usi::strToMove(mirrored ? "G*5h" : "G*5b", s.tree->state);
    const int m = mirrored ? -1 : 1;
    EXPECT_EQ(s.search(-NODE_FULL, NODE_FULL), m * NODE_MATE);
    EXPECT_EQ(s.node().best_move, MoveLogProb(mate, 100));
    EXPECT_EQ(s.node().lower_bound, m * NODE_MATE);
    EXPECT_EQ(s.node().upper_limit, 10000);
    EXPECT_EQ(s.node().qrecord.checkmate_read, 1);
    EXPECT_TRUE(leafCalls.empty());
    // A second visit with the proof taken away: the two-ply test is not repeated.
    s.node().lower_limit = s.node().upper_limit = -1;
    s.node().best_move = MoveLogProb();
    s.tree->curLimit = 200;
    EXPECT_EQ(s.search(-NODE_FULL, NODE_FULL), 0);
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
      EXPECT_EQ(s.search(-NODE_FULL, NODE_FULL), e + m * c.expected) << c.sfen << " ply " << c.ply;
      EXPECT_GT(leafCalls.size(), 1u);
      EXPECT_EQ(s.node().lower_bound, e + m * c.expected);
      EXPECT_EQ(s.node().upper_bound, e + m * c.expected);
      EXPECT_EQ(s.node().lower_limit, c.limit);
      EXPECT_EQ(s.node().upper_limit, c.limit);
      EXPECT_FALSE(s.node().best_move.move.isNormal());
    }
    // At an odd ply no win is declared, nor after a cut-off.
    Searcher odd(oriented(entering, WHITE, mirrored), 300, 3, 0);
    EXPECT_EQ(odd.search(-NODE_FULL, NODE_FULL), 0);
    Searcher cut(oriented(entering, WHITE, mirrored), 300, 2, m * 5000);
    EXPECT_EQ(cut.search(m * 1, m * 1), m * 5000);
    EXPECT_EQ(leafCalls.size(), 1u);
  }
}

// A node takes its threat states over from its parent's: index 2 × parent's state + in check.
TEST(AlphaBeta2NodeTest, ThreatStatesComeFromTheParent) {
  const int transition[] = {0, 0, 4, 3, 4, 3, 2, 0, 0, 0};
  for (const bool mirrored : {false, true}) {
    for (const bool inCheck : {false, true}) {
      for (int parentState = 0; parentState <= 4; ++parentState) {
        const char* const sfen = inCheck ? "4k4/9/9/9/9/9/9/4r4/4K4 b - 1" : "4k4/9/9/9/9/9/9/9/4K4 b - 1";
        Searcher s(oriented(sfen, WHITE, mirrored), 200, 1);
        const Player turn = s.tree->state.turn();
        for (const Player p : {BLACK, WHITE})
          s.records[0].qrecord.threatmate.setStatus(p, static_cast<ThreatmateState>(parentState));
        s.search(-NODE_FULL, NODE_FULL);
        const auto expected = static_cast<ThreatmateState>(transition[2 * parentState + (inCheck ? 1 : 0)]);
        const std::string what =
            std::to_string(parentState) + (inCheck ? " in check" : "") + (mirrored ? " mirrored" : "");
        EXPECT_EQ(s.node().qrecord.threatmate.statusOf(turn), expected) << what;
        EXPECT_EQ(s.node().qrecord.threatmate.statusOf(alt(turn)), expected) << what;
      }
    }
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
    if (c.killer) {
      EXPECT_EQ(ply[0], target);
    }
  }
}

// After 7g7f 3c3d with a pawn and a knight of each player taken off into its hand.
const char* const HANDS = "l1sgkgsnl/1r5b1/pppppp1p1/6p2/9/2P6/1P1PPPPPP/1B5R1/LNSGKGS1L b PNpn 1";

// The working state a move must leave as it found it.
struct SavedState {
  state::NumEffectState position;
  int pathSize;
  std::size_t records;
  SimpleHashRecord* top;
  game_playing::RepetitionCounter repetitions;
  std::uint64_t pathCode;
  int pathDepth;
  int passes[2];
  int limit;
  int evalValue;

  explicit SavedState(AlphaBeta2Tree<ProgressEval>& t)
      : position(t.state),
        pathSize(t.path.size()),
        records(t.recordStack.size()),
        top(t.recordStack.back()),
        repetitions(t.repetitionCounter),
        pathCode(t.pathKey.code()),
        pathDepth(t.pathKey.depth()),
        passes{t.passCount[0], t.passCount[1]},
        limit(t.curLimit),
        evalValue(t.eval.value()) {}
  void expectSame(AlphaBeta2Tree<ProgressEval>& t, const std::string& what) const {
    EXPECT_TRUE(position == t.state) << what;
    EXPECT_EQ(pathSize, t.path.size()) << what;
    EXPECT_EQ(records, t.recordStack.size()) << what;
    EXPECT_EQ(top, t.recordStack.back()) << what;
    EXPECT_TRUE(repetitions == t.repetitionCounter) << what;
    EXPECT_EQ(pathCode, t.pathKey.code()) << what;
    EXPECT_EQ(pathDepth, t.pathKey.depth()) << what;
    EXPECT_EQ(passes[0], t.passCount[0]) << what;
    EXPECT_EQ(passes[1], t.passCount[1]) << what;
    EXPECT_EQ(limit, t.curLimit) << what;
    EXPECT_EQ(evalValue, t.eval.value()) << what;
  }
};

TEST(AlphaBeta2MoveTest, AMoveLeavesTheWorkingStateAsItFoundIt) {
  for (const char* move : {"7f7e", "8h2b+", "P*9e", "N*5e", "pass"}) {
    Searcher s(HANDS, BLACK, 700, 1, 0);
    const SavedState saved(*s.tree);
    const std::string text = move;
    const MoveLogProb m(text == "pass" ? Move::makePass(BLACK) : record::usi::strToMove(text, s.tree->state), 300);
    EXPECT_EQ(s.tree->searchMove<BLACK>(m, -NODE_FULL, NODE_FULL, true), 0) << move;
    saved.expectSame(*s.tree, move);
    EXPECT_GT(leafCalls.size(), 1u) << "the child had moves of its own";
    EXPECT_EQ(s.parts.recorder.nodeCount, s.tree->nodeCount) << "one count per move made, in both";
  }
}

TEST(AlphaBeta2MoveTest, AMoveIntoCheckIsValuedWithoutTouchingTheEvaluator) {
  for (const bool mirrored : {false, true}) {
    Searcher s(oriented("4k4/9/9/9/4r4/9/9/4G4/4K4 b - 1", WHITE, mirrored), 700, 1);
    const SavedState saved(*s.tree);
    const int value = s.searchMove(mirrored ? "5b6b" : "5h4h", 100, -NODE_FULL, NODE_FULL, true);
    EXPECT_EQ(value, mirrored ? NODE_MATE : -NODE_MATE);
    saved.expectSame(*s.tree, "illegal");
    EXPECT_EQ(s.tree->nodeCount, 0u) << "the child was never entered";
    EXPECT_EQ(s.parts.recorder.nodeCount, 1u);
    EXPECT_TRUE(leafCalls.empty());
  }
}

TEST(AlphaBeta2MoveTest, PawnDropMateIsALossWithoutSearch) {
  for (const bool mirrored : {false, true}) {
    Searcher s(oriented("3lkl3/9/4G4/9/9/9/9/9/4K4 b P 1", WHITE, mirrored), 700, 1);
    EXPECT_EQ(s.searchMove(mirrored ? "P*5h" : "P*5b", 100, -NODE_FULL, NODE_FULL, true),
              mirrored ? WIN_VALUE_BLACK : -WIN_VALUE_BLACK);
    EXPECT_EQ(s.parts.recorder.nodeCount, 0u);
  }
}

// The repetition history of a move from the current position S (BLACK to move): the position K
// the move leads to, two others, then S; BLACK moved into K and B, WHITE into A and S.
TEST(AlphaBeta2MoveTest, RepetitionVerdictsByTheChecksOnTheWay) {
  struct Case {
    bool blackChecksK, blackChecksB, whiteChecksA, whiteChecksS;
    bool pass;
    int whitePassesBefore;
    int expected;  // DRAW: the draw value; SEARCHED: the leaf's value
  };
  constexpr int DRAW = 1234;
  constexpr int SEARCHED = 26;
  const Case cases[] = {
      {false, false, false, false, false, 0, DRAW},         {true, true, false, false, false, 0, -WIN_VALUE_BLACK},
      {false, true, false, false, false, 0, DRAW},          {false, false, true, true, false, 0, WIN_VALUE_BLACK},
      {true, true, true, true, false, 0, -WIN_VALUE_BLACK}, {false, false, false, false, true, 0, DRAW},
      {false, false, false, false, true, 1, SEARCHED},
  };
  for (const Case& c : cases) {
    Searcher s(HANDS, BLACK, 300, 1, SEARCHED);
    s.tree->drawValue = DRAW;
    const Move m = c.pass ? Move::makePass(BLACK) : record::usi::strToMove("2g2f", s.tree->state);
    const hash::HashKey current = hash::HashKey::fromState(s.tree->state);
    s.tree->repetitionCounter.clear();
    s.tree->repetitionCounter.pushKey(current.newHashWithMove(m), c.blackChecksK);
    s.tree->repetitionCounter.pushKey(hash::HashKey(hash::BoardKey(100, 1, 1, 1), 0), c.whiteChecksA);
    s.tree->repetitionCounter.pushKey(hash::HashKey(hash::BoardKey(201, 1, 1, 1), 0), c.blackChecksB);
    s.tree->repetitionCounter.pushKey(current, c.whiteChecksS);
    s.tree->passCount[1] = c.whitePassesBefore;
    EXPECT_EQ(s.tree->searchMove<BLACK>(MoveLogProb(m, 300), -NODE_FULL, NODE_FULL, true), c.expected)
        << c.blackChecksK << c.blackChecksB << c.whiteChecksA << c.whiteChecksS << " pass " << c.pass;
    EXPECT_EQ(s.tree->passCount[0], 0) << "a pass valued at once leaves no count";
  }
}

// The same board four plies back with another hand of the mover.
TEST(AlphaBeta2MoveTest, AHandThatShrankLosesAndOneThatGrewWins) {
  struct Case {
    int pawnsThen;  // the mover's pawns in hand four plies back, against now
    int knightsThen;
    int expected;  // for the mover: -1 loss, 1 win, 0 searched
  };
  const Case cases[] = {{1, 0, -1}, {-1, 0, 1}, {-1, 1, 0}, {1, -1, 0}, {1, 1, -1}};
  constexpr int SEARCHED = 26;
  for (const bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      Searcher s(oriented(HANDS, BLACK, mirrored), 300, 1, mirrored ? -SEARCHED : SEARCHED);
      const Player mover = mirrored ? WHITE : BLACK;
      const Move m = record::usi::strToMove(mirrored ? "8c8d" : "2g2f", s.tree->state);
      const hash::HashKey current = hash::HashKey::fromState(s.tree->state);
      hash::HashKey earlier = current.newHashWithMove(m);
      // Only BLACK's hand is in the key: WHITE's hand then is the other way round.
      const int direction = mover == BLACK ? 1 : -1;
      PieceStand stand = earlier.blackStand();
      for (const auto& [kind, count] : {std::pair{PAWN, c.pawnsThen}, std::pair{KNIGHT, c.knightsThen}}) {
        if (count * direction > 0) stand.add(kind);
        if (count * direction < 0) stand.sub(kind);
      }
      earlier.setBlackStand(stand);
      s.tree->repetitionCounter.clear();
      s.tree->repetitionCounter.pushKey(earlier, false);
      s.tree->repetitionCounter.pushKey(hash::HashKey(hash::BoardKey(100, 1, 1, 1), 0), false);
      s.tree->repetitionCounter.pushKey(hash::HashKey(hash::BoardKey(201, 1, 1, 1), 0), false);
      s.tree->repetitionCounter.pushKey(current, false);
      const int value = mover == BLACK ? s.tree->searchMove<BLACK>(MoveLogProb(m, 300), -NODE_FULL, NODE_FULL, true)
                                       : s.tree->searchMove<WHITE>(MoveLogProb(m, 300), -NODE_FULL, NODE_FULL, true);
      const int expected = c.expected == 0 ? direction * SEARCHED : c.expected * direction * WIN_VALUE_BLACK;
      EXPECT_EQ(value, expected) << mirrored << " " << c.pawnsThen << " " << c.knightsThen;
    }
  }
}

// After checks by BLACK's pieces that WHITE took at once: a quiet move onto a square WHITE's
// silver attacks, covered by the moving gold alone, loses without search; with a rook behind
// the gold, after a single captured check, or by a capture it is searched.
TEST(AlphaBeta2MoveTest, AMoveIntoAttackAfterTwoCapturedChecksLoses) {
  struct Case {
    const char* sfen;
    int capturedChecks;
    const char* move;
    bool loses;
  };
  const char* const alone = "4k4/9/9/4s4/9/4G4/9/9/4K4 b - 1";
  const char* const backed = "4k4/9/9/4s4/9/4G4/9/4R4/3K5 b - 1";
  const char* const capture = "4k4/9/9/4s4/4p4/4G4/9/9/4K4 b - 1";
  const Case cases[] = {
      {alone, 2, "5f5e", true},  {backed, 2, "5f5e", false},  {alone, 1, "5f5e", false},
      {alone, 3, "5f5e", false}, {capture, 2, "5f5e", false},
  };
  constexpr int SEARCHED = 26;
  for (const bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      const int plies = 2 * c.capturedChecks;
      Searcher s(oriented(c.sfen, WHITE, mirrored), 300, 0, mirrored ? -SEARCHED : SEARCHED);
      const Player mover = mirrored ? WHITE : BLACK;
      // Each pair: a gold checks from 4c to 4b without capturing and the king takes it there.
      const auto square = [mirrored](int x, int y) { return mirrored ? Position(10 - x, 10 - y) : Position(x, y); };
      for (int i = 0; i < plies; ++i) {
        const Move m = i % 2 == 0 ? Move(square(4, 3), square(4, 2), GOLD, PTYPE_EMPTY, false, mover)
                                  : Move(square(5, 1), square(4, 2), KING, GOLD, false, alt(mover));
        s.tree->pushPath(m);
        s.tree->recordStack.back() = &s.records[static_cast<std::size_t>(i + 1)];
        s.records[static_cast<std::size_t>(i + 1)].qrecord.in_check = i % 2 == 0 ? 1 : 0;
      }
      const std::string text = mirrored ? "5d5e" : c.move;
      const int value = s.searchMove(text, 300, -NODE_FULL, NODE_FULL, true);
      const int sign = mirrored ? -1 : 1;
      EXPECT_EQ(value, c.loses ? -sign * WIN_VALUE_BLACK : sign * SEARCHED)
          << c.sfen << " " << c.capturedChecks << (mirrored ? " mirrored" : "");
    }
  }
}

// After 2h3h 4a4b below the root, taking the rook back to 2h leaves a position that the root
// dominates: a loss for the mover without search, unless the window is a losing one, where the
// test is strict.
TEST(AlphaBeta2MoveTest, AMoveIntoADominatedPositionLoses) {
  constexpr int SEARCHED = 26;
  for (const auto& [alpha, expected] : {std::pair{1, -WIN_VALUE_BLACK}, std::pair{-1, SEARCHED}}) {
    Searcher s(OPENING, BLACK, 300, 0, SEARCHED);
    for (const char* text : {"2h3h", "4a4b"}) {
      const Move m = record::usi::strToMove(text, s.tree->state);
      s.tree->pushPath(m);
      s.tree->state.makeMove(m);
      s.tree->repetitionCounter.push(s.tree->state);
      s.tree->recordStack.back() = &s.records[static_cast<std::size_t>(s.tree->curDepth())];
    }
    EXPECT_EQ(s.searchMove("3h2h", 300, alpha, 1001, true), expected) << alpha;
  }
}

TEST(AlphaBeta2MoveTest, FailHighIsSearchedAgainAtTheCostTheRulesGive) {
  struct Case {
    int alpha, beta;
    bool fullWindow;
    int cost;
    bool parentInCheck;
    int cut;  // the cost taken off by the re-search; -1: none
    // The mover's threat state in the node's record, which the child takes over (1 and 2 become
    // 4 there without a check, 3 becomes 2).
    ThreatmateState moverThreat = NO_THREATMATE;
  };
  const Case cases[] = {
      {-1001, 1001, false, 250, false, 150},
      {-1001, 1001, false, 90, false, 0},
      {1, 1, false, 120, false, -1},
      {1, 1, false, 160, true, 10},
      {1, 1, false, 160, false, -1},
      {1, 1, false, 150, true, -1},
      {-1001, 1001, true, 100, false, -1},
      {-1001, 1001, true, 101, false, 1},
      {1, 1, false, 120, false, 20, THREATMATE},
      {1, 1, false, 120, false, 20, MAYBE_THREATMATE},
      {1, 1, false, 120, false, -1, CHECK_AFTER_THREATMATE},
      {1, 1, false, 100, false, -1, THREATMATE},
  };
  for (const bool mirrored : {false, true}) {
    const int m = mirrored ? -1 : 1;
    for (const Case& c : cases) {
      Searcher s(oriented(HANDS, BLACK, mirrored), c.cost + 100, 1, m * 100000);
      s.records[0].qrecord.in_check = c.parentInCheck ? 1 : 0;
      s.node().qrecord.in_check = c.parentInCheck ? 1 : 0;
      s.node().qrecord.threatmate.setStatus(mirrored ? WHITE : BLACK, c.moverThreat);
      const int alpha = mirrored ? -c.beta : c.alpha;
      const int beta = mirrored ? -c.alpha : c.beta;
      EXPECT_EQ(s.searchMove(mirrored ? "8c8d" : "2g2f", c.cost, alpha, beta, c.fullWindow), m * 100000);
      const std::string what = std::to_string(c.cost) + (c.fullWindow ? " full" : " scout") +
                               (mirrored ? " mirrored" : "") + " threat " + std::to_string(c.moverThreat);
      EXPECT_EQ(s.tree->extStat.numElements(), 1) << what;
      EXPECT_EQ(s.tree->extStat.average(), c.cut >= 0 ? 1.0 : 0.0) << what;
      EXPECT_EQ(s.tree->extLimitStat.numElements(), c.cut >= 0 ? 1 : 0) << what;
      if (c.cut >= 0) {
        EXPECT_EQ(s.tree->extLimitStat.average(), c.cut) << what;
      }
      EXPECT_EQ(leafCalls.size(), c.cut >= 0 ? 2u : 1u) << what;
      if (c.cut >= 0) {
        EXPECT_EQ(leafCalls.back().limit, 100 + c.cut) << what;
      }
    }
  }
}

TEST(AlphaBeta2MoveTest, APrincipalMoveWithoutAStoredMoveIsDeepenedFirst) {
  // WHITE has nothing at all: its node passes once and then hands over, at every limit.
  Searcher s("9/9/9/9/9/9/9/9/4K4 b - 1", BLACK, 1000, 1);
  s.searchMove("5i5h", 100, -NODE_FULL, NODE_FULL, true);
  std::vector<int> childLimits;
  for (const LeafCall& call : leafCalls)
    if (call.ply == 2) childLimits.push_back(call.limit);
  EXPECT_EQ(childLimits, (std::vector<int>{199, 399, 599, 900}));
}

TEST(AlphaBeta2MoveTest, AChildWithoutATableRecordIsSearchedOnATemporaryOne) {
  Searcher s(HANDS, BLACK, 100, 1, 40);
  s.parts.table.setMinimumRecordLimit(10000);
  const SavedState saved(*s.tree);
  EXPECT_EQ(s.searchMove("2g2f", 100, -NODE_FULL, NODE_FULL, true), 40);
  EXPECT_EQ(leafCalls.size(), 1u);
  EXPECT_EQ(s.parts.table.size(), 0u);
  saved.expectSame(*s.tree, "temporary");
}

// Nodes on the last plies the per-ply arrays hold, and a side without a king or any piece, are
// searched to the end, with the quiescence search at the horizon.
TEST(AlphaBeta2NodeTest, DeepPathsAndAMissingKingAreSearchedCleanly) {
  struct Case {
    const char* sfen;
    int ply;
  };
  const Case cases[] = {{"4k4/9/3gs4/9/9/9/1B7/6p2/4K4 b - 1", 61},
                        {"4k4/9/3gs4/9/9/9/1B7/6p2/4K4 b - 1", 62},
                        {"4k4/9/3gs4/9/9/9/1B7/6p2/4K4 b - 1", 63},
                        {"4k4/9/9/9/9/9/9/9/9 b - 1", 1},
                        {"9/9/9/9/9/9/9/9/4K4 b - 1", 1}};
  for (const Case& c : cases) {
    Searcher s(c.sfen, c.sfen[0] == '9' ? BLACK : WHITE, 700, c.ply);
    s.tree->leafSearchForTesting = nullptr;
    const SavedState saved(*s.tree);
    const int value = s.search(-NODE_FULL, NODE_FULL);
    EXPECT_GT(value, -WIN_VALUE_BLACK) << c.sfen << " " << c.ply;
    EXPECT_LT(value, WIN_VALUE_BLACK) << c.sfen << " " << c.ply;
    saved.expectSame(*s.tree, c.sfen);
    EXPECT_GT(s.parts.recorder.quiescenceNodeCount, 0u);
  }
}

// A quiet node whose single move (here the pass: BLACK has nothing) does not cut answers the
// quiescence value for the window above that move's value, which may be below it.
TEST(AlphaBeta2NodeTest, ASingleMoveThatDoesNotCutHandsOverAboveItsValue) {
  for (const bool mirrored : {false, true}) {
    const int m = mirrored ? -1 : 1;
    Searcher s(oriented("4k4/9/9/9/9/9/9/9/9 b - 1", WHITE, mirrored), 300, 1);
    leafValue = [m](const LeafCall& call) { return call.ply == 2 ? m * 5000 : m * 1000; };
    EXPECT_EQ(s.search(-NODE_FULL, NODE_FULL), m * 1000);
    // The pass's child (searched again at cost 100 after failing high), then the node itself.
    ASSERT_EQ(leafCalls.size(), 3u);
    EXPECT_TRUE(leafCalls[0].lastMove.isPass());
    const LeafCall& own = leafCalls.back();
    EXPECT_EQ(own.ply, 1);
    EXPECT_EQ(mirrored ? own.beta : own.alpha, m * 5001);
    EXPECT_EQ(mirrored ? own.alpha : own.beta, m * NODE_FULL);
  }
}

}  // namespace
}  // namespace zuk::search

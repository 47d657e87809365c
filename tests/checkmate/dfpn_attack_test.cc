/*
 * Tests the df-pn attack node on small positions. Each test writes records for the node's checks
 * (and sometimes for the node itself) into a fresh table, then runs the node once. It then reads
 * the returned proof/disproof pair, the frame, the table, and the moves and thresholds recorded by
 * the scripted defence hook. load must come first, since every other helper indexes checks_ or
 * hashes from key_. Every test body runs once with BLACK attacking and once on the turned board,
 * and TearDown unbinds the hooks from the shared Dfpn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using hash::HashKey;
using state::NumEffectState;

using DefenseScript = test::ScriptedNode;

using test::stand;

// An attack node on a fixture (BLACK to move, or turned round for WHITE) whose checks' children
// are records written into the table beforehand, and whose defence nodes are the script.
class DfpnAttackTest : public ::testing::Test {
 protected:
  // Every test shares this one Dfpn, so load rebinds its table and hook each time and TearDown
  // clears them; a stale pointer would reach the next test.
  static Dfpn& dfpn() { return test::sharedDfpn(); }

  // The order matters. The key and attacker come from the loaded state, the table is built for
  // that attacker before it is bound, and the checks are generated last. The tests rely on checks_
  // indices matching the node's own move order, because storeNode sets solved_children bits by
  // index.
  void load(const std::string& sfen, bool turned) {
    const state::SimpleState base = test::stateFromSfen(sfen);
    state_ = NumEffectState(turned ? test::flipped(base) : base);
    key_ = HashKey::fromState(state_);
    attacker_ = state_.turn();
    table_ = std::make_unique<DfpnTable>(attacker_);
    dfpn().setTable(table_.get());
    script_ = DefenseScript();
    // The script is replaced before it is installed, so its recorded moves and thresholds start
    // empty on every load.
    dfpn().setDefenseScriptForTesting(&DefenseScript::run, &script_);
    checks_.clear();
    // The generator's flag output is not read by any test.
    bool flag = false;
    if (attacker_ == BLACK)
      Dfpn::generateCheck<BLACK>(state_, checks_, flag);
    else
      Dfpn::generateCheck<WHITE>(state_, checks_, flag);
  }
  void TearDown() override {
    dfpn().setDefenseScriptForTesting(nullptr, nullptr);
    dfpn().setTable(nullptr);
  }

  // Returns -1 when m is not among the generated checks; callers assert on this before using the
  // index.
  int indexOf(Move m) const {
    for (std::size_t i = 0; i < checks_.size(); ++i)
      if (checks_[i] == m) return static_cast<int>(i);
    return -1;
  }
  // A move written for BLACK is flipped on the turned board, so one move literal serves both runs.
  Move mine(Move black) const { return attacker_ == BLACK ? black : test::flipped(black); }

  // The record is keyed by the position after checks_[i] with an empty white stand. node_count
  // defaults to 1; tests pass 0 for a child that was never searched.
  void storeChild(int i, ProofDisproof pd, std::uint32_t nodeCount = 1, PieceStand pieces = PieceStand()) {
    const HashKey child = key_.newHashWithMove(checks_[i]);
    DfpnRecord record(child.blackStand(), PieceStand());
    record.proof_disproof = pd;
    record.node_count = nodeCount;
    record.proof_disproof_pieces = pieces;
    table_->store(child, record);
  }
  // The node's own record: the children outside `live` (below 64) marked refuted.
  void storeNode(const std::vector<int>& live, std::uint32_t minSolved = PROOF_NUMBER_INFINITY,
                 PieceStand candidate = PieceStand()) {
    // The record carries WHITE's hand from the state, so later probes made with that hand find it.
    // (2, 2) marks it open. Mask bits exist only for indices 0..63, so checks beyond that are
    // never marked.
    DfpnRecord record(key_.blackStand(), PieceStand::fromState(WHITE, state_));
    record.proof_disproof = ProofDisproof(2, 2);
    for (int i = 0; i < std::min<int>(64, static_cast<int>(checks_.size())); ++i)
      if (std::find(live.begin(), live.end(), i) == live.end()) record.solved_children |= std::uint64_t{1} << i;
    record.min_solved_child = minSolved;
    record.pieces_candidate = candidate;
    table_->store(key_, record);
  }

  // Runs the full root query at path depth 7; the best move and the proof pieces are copied out
  // only when the caller asks for them.
  ProofDisproof root(std::uint32_t limit, Move* best = nullptr, PieceStand* pieces = nullptr) {
    Move m;
    PieceStand p;
    const ProofDisproof answer =
        dfpn().hasCheckmateMoveWithProofPieces(state_, key_, PathEncoding(attacker_, 7), limit, m, p, MOVE_INVALID);
    if (best != nullptr) *best = m;
    if (pieces != nullptr) *pieces = p;
    return answer;
  }
  // The node at depth 0 or 1 with the given thresholds, run directly; the children listed in
  // `entries` have path-table entries from an earlier visit (not on the path).
  const DfpnRecord& node(std::uint32_t limit, ProofDisproof threshold, int depth = 0,
                         const std::vector<int>& entries = {}) {
    // beginSearchForTesting runs first, so the path entries added after it survive into the run; a
    // distance of 3 marks a child seen on an earlier visit but not on the path.
    dfpn().beginSearchForTesting(state_, key_, PathEncoding(attacker_, 7), limit, MOVE_INVALID);
    DfpnPathTable& paths = dfpn().pathTable();
    for (int i : entries) {
      const HashKey child = key_.newHashWithMove(checks_[i]);
      paths.addEntry(paths.entries(child), child.blackStand())->distance = 3;
    }
    // For depth 1, frame 0 gets an entry under an arbitrary parent key, and frame 1 takes the
    // node's key, path and WHITE hand, so the node runs below the root.
    if (depth == 1) {
      const HashKey parent(hash::BoardKey(1, 2, 3, 4), 0);
      dfpn().tree().frames[0].path_entry = paths.addEntry(paths.entries(parent), parent.blackStand());
      DfpnFrame& frame = dfpn().tree().frames[1];
      frame.key = key_;
      frame.path = PathEncoding(attacker_, 8);
      frame.white_hand = PieceStand::fromState(WHITE, state_);
      frame.clearLists();
      dfpn().tree().depth = 1;
    }
    dfpn().tree().frames[depth].threshold = threshold;
    if (attacker_ == BLACK)
      dfpn().attack<BLACK>();
    else
      dfpn().attack<WHITE>();
    // Depth is reset so the next call starts at the root frame. The returned reference points into
    // the shared tree and is overwritten by the next run.
    dfpn().tree().depth = 0;
    return dfpn().tree().frames[depth].record;
  }

  NumEffectState state_;
  HashKey key_;
  Player attacker_ = BLACK;
  std::unique_ptr<DfpnTable> table_;
  DefenseScript script_;
  move_generation::MoveVector checks_;
};

// Runs body with turned set to false, then true, and tags any failure with the side that attacks.
void forBothPlayers(const std::function<void(bool)>& body) {
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "WHITE attacks" : "BLACK attacks");
    body(turned);
  }
}

// Two knight drops: the only checks, neither distant, both free of penalty.
constexpr const char* KNIGHT_DROPS = "4k4/9/9/9/9/9/9/9/4K4 b N 1";

// Child 0 has been searched (count 7) and child 1 has not (count 0). The script is called once, on
// child 1, with proof threshold 8. The root returns proof 5 and disproof 6 + 4 = 10.
TEST_F(DfpnAttackTest, ChildThresholdsComeFromTheSiblings) {
  forBothPlayers([&](bool turned) {
    load(KNIGHT_DROPS, turned);
    ASSERT_EQ(checks_.size(), 2u);
    storeChild(0, ProofDisproof(5, 6), 7);
    storeChild(1, ProofDisproof(3, 4), 0);  // unsearched: the average is 3
    // The node and its short try count 2; the child 1 more; then min(second, 50) + 3 reaches 8.
    EXPECT_EQ(root(8), ProofDisproof(5, 10));
    ASSERT_EQ(script_.thresholds.size(), 1u);
    EXPECT_EQ(script_.moves[0], checks_[1]);
    EXPECT_EQ(script_.thresholds[0], ProofDisproof(8, 67108858));
  });
}

// With limit 5 the budget is used up before any child runs. With limit 6 exactly one child runs,
// and the value returned is also the one the table holds for the node afterwards.
TEST_F(DfpnAttackTest, TheNodeBudgetEndsPassesAndSearches) {
  forBothPlayers([&](bool turned) {
    load(KNIGHT_DROPS, turned);
    storeChild(0, ProofDisproof(5, 6), 7);
    storeChild(1, ProofDisproof(3, 4), 0);
    EXPECT_EQ(root(5), ProofDisproof(3, 10));  // 3 + 2 reaches 5: no child searched
    EXPECT_TRUE(script_.thresholds.empty());
    table_->clear();
    storeChild(0, ProofDisproof(5, 6), 7);
    storeChild(1, ProofDisproof(3, 4), 0);
    script_.answer = ProofDisproof(3, 9);
    EXPECT_EQ(root(6), ProofDisproof(3, 10));  // after the child: (min(second 5, child 3), total)
    EXPECT_EQ(script_.thresholds.size(), 1u);
    EXPECT_EQ(table_->probe(key_, PieceStand::fromState(WHITE, state_)).proof_disproof, ProofDisproof(3, 10));
  });
}

// Rook drops on 5e, 5f and 5g each check from a distance. With path entries from an earlier visit,
// their disproofs count as the largest one, 5, plus one for each other drop: 5 + 1 + 1 = 7.
// Without entries they are summed: 2 + 5 + 3 = 10. In both runs the proof is the smallest, 50.
TEST_F(DfpnAttackTest, DistantDropsOfOneKindAddTheirLargestDisproofPlusOneEach) {
  forBothPlayers([&](bool turned) {
    load("4k4/9/9/9/9/9/9/9/4K4 b R 1", turned);
    std::vector<int> live;
    const std::uint32_t proofs[] = {50, 60, 70}, disproofs[] = {2, 5, 3};
    for (int k = 0; k < 3; ++k) {
      live.push_back(indexOf(mine(Move(Position(5, 5 + k), ROOK, BLACK))));
      ASSERT_GE(live.back(), 0);
      storeChild(live.back(), ProofDisproof(proofs[k], disproofs[k]));
    }
    storeNode(live);
    EXPECT_EQ(node(3, ProofDisproof(1000, 1000), 0, live).proof_disproof, ProofDisproof(50, 7));
    // Never visited, the same checks add their disproofs.
    EXPECT_EQ(node(3, ProofDisproof(1000, 1000)).proof_disproof, ProofDisproof(50, 10));
  });
}

// The disproofs 70 + 80 = 150 exceed the threshold of 120, which is lifted to 151. The child
// searched gets 151 minus the other child's 70, which is 81. In the second run the threshold of 80
// stays, and the sum 40 + 50 = 90 already reaches it, so the node returns (3, 90) without
// searching.
TEST_F(DfpnAttackTest, TheFirstPassRaisesALowDisproofThresholdAboveOneHundredOnly) {
  forBothPlayers([&](bool turned) {
    load(KNIGHT_DROPS, turned);
    storeChild(0, ProofDisproof(5, 70), 7);
    storeChild(1, ProofDisproof(3, 80), 7);
    node(8, ProofDisproof(1000, 120));
    EXPECT_EQ(dfpn().tree().frames[0].threshold, ProofDisproof(1000, 151));
    ASSERT_EQ(script_.thresholds.size(), 1u);
    EXPECT_EQ(script_.thresholds[0].disproof(), 151u - (150u - 80u));

    load(KNIGHT_DROPS, turned);
    storeChild(0, ProofDisproof(5, 40), 7);
    storeChild(1, ProofDisproof(3, 50), 7);
    EXPECT_EQ(node(100, ProofDisproof(1000, 80)).proof_disproof, ProofDisproof(3, 90));
    EXPECT_EQ(dfpn().tree().frames[0].threshold, ProofDisproof(1000, 80));
    EXPECT_TRUE(script_.thresholds.empty());
  });
}

// Both moves go from 6b to 6a, with the promoting move first and the plain one next in the list.
// In every case both of their bits are set in repeated_path_children. Below thresholds of (100,
// 200) the node returns (14, 3); with either threshold at that level it returns (7, 6).
TEST_F(DfpnAttackTest, APromotionPairIsConfluentAndItsSecondMoveSkippedUnderLowThresholds) {
  const Move promoting = Move(Position(6, 2), Position(6, 1), PROOK, PTYPE_EMPTY, true, BLACK);
  const Move plain = Move(Position(6, 2), Position(6, 1), ROOK, PTYPE_EMPTY, false, BLACK);
  struct Case {
    ProofDisproof threshold;
    ProofDisproof answer;
  };
  const Case cases[] = {
      // The king guards 6a: the promoting move costs 4, the plain one 3.
      {ProofDisproof(99, 199), ProofDisproof(14, 3)},
      {ProofDisproof(100, 199), ProofDisproof(7, 6)},
      {ProofDisproof(99, 200), ProofDisproof(7, 6)},
  };
  for (const Case& c : cases) {
    forBothPlayers([&](bool turned) {
      load("4k4/3R5/9/9/9/9/9/9/K8 b - 1", turned);
      const int first = indexOf(mine(promoting)), second = indexOf(mine(plain));
      ASSERT_GE(first, 0);
      ASSERT_EQ(second, first + 1);
      storeChild(first, ProofDisproof(10, 3));
      storeChild(second, ProofDisproof(4, 3));
      storeNode({first, second});
      const DfpnRecord& record = node(3, c.threshold);
      EXPECT_EQ(record.proof_disproof, c.answer);
      EXPECT_EQ(record.repeated_path_children, (std::uint64_t{3} << first));
    });
  }
}

// A check whose proof number equals the smallest of the refuted checks still leads the pass, so
// the node searches it instead of finishing with an open check.
TEST_F(DfpnAttackTest, ACheckTyingWithTheRefutedMinimumIsSearched) {
  // Check 0 is marked refuted with min_solved_child 20, and check 1's proof is also 20, so the
  // script must be called first on check 1.
  forBothPlayers([&](bool turned) {
    load(KNIGHT_DROPS, turned);
    storeChild(1, ProofDisproof(20, 5));
    storeNode({1}, 20);
    node(100, ProofDisproof(1000, 1000));
    ASSERT_FALSE(script_.moves.empty());
    EXPECT_EQ(script_.moves[0], checks_[1]);
  });
}

// Check 0's entry is on the path, and check 1's entry holds as a loop the line that reaches it
// from this node. The node must end open at (1, 1) and record its own path as a loop. It searches
// no child and adds only its own record to the table. Both child records read LoopDetection.
TEST_F(DfpnAttackTest, ANodeWhoseOpenChecksAllLoopIsStoredOpenWithItsPathAsALoop) {
  forBothPlayers([&](bool turned) {
    load(KNIGHT_DROPS, turned);
    dfpn().beginSearchForTesting(state_, key_, PathEncoding(attacker_, 7), 1000, MOVE_INVALID);
    // One child open on the path, the other reached before along this very line.
    DfpnPathTable& paths = dfpn().pathTable();
    const HashKey child0 = key_.newHashWithMove(checks_[0]), child1 = key_.newHashWithMove(checks_[1]);
    paths.addEntry(paths.entries(child0), child0.blackStand())->on_path = true;
    PathEncoding line1(attacker_, 7);
    line1.pushMove(checks_[1]);
    paths.addEntry(paths.entries(child1), child1.blackStand())->pushLoopPath(line1);
    if (attacker_ == BLACK)
      dfpn().attack<BLACK>();
    else
      dfpn().attack<WHITE>();
    const DfpnFrame& frame = dfpn().tree().frames[0];
    EXPECT_EQ(frame.record.proof_disproof, ProofDisproof(1, 1));
    EXPECT_TRUE(frame.path_entry->hasLoopPath(PathEncoding(attacker_, 7).code()));
    EXPECT_TRUE(script_.thresholds.empty());
    EXPECT_EQ(table_->size(), 1u);
    EXPECT_EQ(frame.child_records[0].proof_disproof, ProofDisproof::LoopDetection());
    EXPECT_EQ(frame.child_records[1].proof_disproof, ProofDisproof::LoopDetection());
  });
}

// The attacker holds a knight; the defender holds a gold and two pawns. The candidate of N1 G3 S1
// becomes N1, because the attacker holds knights. It becomes G1 and P2, the defender's counts.
// Silver drops out, because the defender holds none.
TEST_F(DfpnAttackTest, EveryCheckRefutedDisprovesTheNodeWithTheDefendersPieces) {
  forBothPlayers([&](bool turned) {
    load("4k4/9/9/9/9/9/9/9/4K4 b Ng2p 1", turned);
    storeNode({}, ProofDisproof::NoCheckmate().proof(), stand({{KNIGHT, 1}, {GOLD, 3}, {SILVER, 1}}));
    const DfpnRecord& record = node(1000, ProofDisproof(1000, 1000));
    EXPECT_EQ(record.proof_disproof, ProofDisproof::NoCheckmate());
    // Kinds the attacker holds keep the candidate's count; the others take the defender's.
    EXPECT_EQ(record.proof_disproof_pieces, stand({{KNIGHT, 1}, {GOLD, 1}, {PAWN, 2}}));
    EXPECT_EQ(record.solved_state, DfpnRecord::DISPROVEN);
    // No child was left open or unvisited: the node's distance drops to -1.
    EXPECT_EQ(dfpn().tree().frames[0].path_entry->distance, -1);
    EXPECT_EQ(table_->probe(key_, PieceStand::fromState(WHITE, state_)).proof_disproof, ProofDisproof::NoCheckmate());
  });
}

// A record with proof 0 ends the root after a single node. An open record with node count 40 is
// returned as is under limit 30. With limit 41, above the count, the node searches further.
TEST_F(DfpnAttackTest, ProbedAnswersEndTheNodeEarly) {
  forBothPlayers([&](bool turned) {
    load(KNIGHT_DROPS, turned);
    DfpnRecord solved(key_.blackStand(), PieceStand());
    solved.proof_disproof = ProofDisproof(0, 5);
    table_->store(key_, solved);
    EXPECT_EQ(root(1000), ProofDisproof(0, 5));
    EXPECT_EQ(dfpn().nodeCount(), 1u);

    DfpnRecord open(key_.blackStand(), PieceStand());
    open.proof_disproof = ProofDisproof(7, 9);
    open.node_count = 40;
    table_->store(key_, open);
    EXPECT_EQ(root(30), ProofDisproof(7, 9));  // a root limit of 50 or less, not above the count
    EXPECT_EQ(dfpn().nodeCount(), 1u);
    root(41);
    EXPECT_GT(dfpn().nodeCount(), 1u);
  });
}

// Here the only check is a pawn-drop mate, which the generator leaves out. The node answers
// PawnCheckmate with the defender's gold as its pieces, and it stores nothing.
TEST_F(DfpnAttackTest, PawnDropMatesNeverProveTheNode) {
  forBothPlayers([&](bool turned) {
    // The only check a pawn-drop mate: left out by the generator.
    load("7lk/7p1/8K/9/9/9/9/9/9 b Pg 1", turned);
    EXPECT_TRUE(checks_.empty());
    EXPECT_EQ(node(1000, ProofDisproof(1000, 1000)).proof_disproof, ProofDisproof::PawnCheckmate());
    EXPECT_EQ(dfpn().tree().frames[0].record.proof_disproof_pieces, stand({{GOLD, 1}}));
    EXPECT_EQ(table_->size(), 0u);

    // A pawn drop whose child is recorded NoEscape is refuted, not a proof.
    load("4k4/9/9/9/9/9/9/9/4K4 b P 1", turned);
    // A lone pawn drop whose child reads NoEscape still makes the root answer PawnCheckmate.
    ASSERT_EQ(checks_.size(), 1u);
    storeChild(0, ProofDisproof::NoEscape());
    EXPECT_EQ(root(1000), ProofDisproof::PawnCheckmate());
  });
}

// The node's pieces are the child's pieces plus a dropped piece: {N1} plus a gold gives {G1, N1}.
// When the child already needs a gold, the result stays at the attacker's single gold. A capture
// removes the captured pawn, so {P1, G1} gives {G1}, and a child with no pawn is left unchanged.
// The script is never called, and the node is stored PROVEN.
TEST_F(DfpnAttackTest, AMatingChildEndsTheNodeWithItsProofPieces) {
  struct Case {
    const char* name;
    const char* sfen;
    Move mate;
    PieceStand childPieces;
    PieceStand pieces;
  };
  const Move gold = Move(Position(5, 2), GOLD, BLACK);
  const Move capture = Move(Position(5, 9), Position(5, 5), ROOK, PAWN, false, BLACK);
  const Case cases[] = {
      {"a drop adds its piece", "4k4/9/9/9/9/9/9/9/4K4 b GN 1", gold, stand({{KNIGHT, 1}}),
       stand({{GOLD, 1}, {KNIGHT, 1}})},
      {"a drop whose child needs all the attacker holds of the kind", "4k4/9/9/9/9/9/9/9/4K4 b GN 1", gold,
       stand({{GOLD, 1}}), stand({{GOLD, 1}})},
      {"a capture gives its piece back", "4k4/9/9/9/4p4/9/9/9/4R3K b - 1", capture, stand({{PAWN, 1}, {GOLD, 1}}),
       stand({{GOLD, 1}})},
      {"a capture of a kind the child does not need", "4k4/9/9/9/4p4/9/9/9/4R3K b - 1", capture, stand({{GOLD, 1}}),
       stand({{GOLD, 1}})},
  };
  for (const Case& c : cases) {
    forBothPlayers([&](bool turned) {
      SCOPED_TRACE(c.name);
      load(c.sfen, turned);
      const int i = indexOf(mine(c.mate));
      ASSERT_GE(i, 0);
      storeChild(i, ProofDisproof::NoEscape(), 3, c.childPieces);
      Move best;
      PieceStand pieces;
      EXPECT_EQ(root(1000, &best, &pieces), ProofDisproof::NoEscape());
      EXPECT_EQ(best, mine(c.mate));
      EXPECT_EQ(pieces, c.pieces);
      EXPECT_TRUE(script_.thresholds.empty());
      EXPECT_EQ(table_->probe(key_, PieceStand::fromState(WHITE, state_)).solved_state, DfpnRecord::PROVEN);
    });
  }
}

// A list of 72 checks: those from index 64 on have no mask bits and take part in every pass with
// their own records.
constexpr const char* MANY_CHECKS = "B7B/9/2R3R2/9/4k4/9/4G4/9/4L4 b 3G4S4N3LP 1";

// The node's record marks checks 0..63 refuted, and every check from index 64 on reads its own
// record. If all of them are NoCheckmate the node is NoCheckmate. Opening check 66 at (9, 4) makes
// the node's value (9, 4).
TEST_F(DfpnAttackTest, ChecksBeyondTheMasksCountWithTheirRecords) {
  forBothPlayers([&](bool turned) {
    load(MANY_CHECKS, turned);
    ASSERT_GT(checks_.size(), 66u);
    storeNode({});
    for (std::size_t i = 64; i < checks_.size(); ++i) storeChild(static_cast<int>(i), ProofDisproof::NoCheckmate());
    const DfpnRecord& refuted = node(1000, ProofDisproof(1000, 1000), 1);
    EXPECT_EQ(refuted.proof_disproof, ProofDisproof::NoCheckmate());

    load(MANY_CHECKS, turned);
    storeNode({});
    for (std::size_t i = 64; i < checks_.size(); ++i) storeChild(static_cast<int>(i), ProofDisproof::NoCheckmate());
    storeChild(66, ProofDisproof(9, 4));
    EXPECT_EQ(node(3, ProofDisproof(1000, 1000), 1).proof_disproof, ProofDisproof(9, 4));
  });
}

// Disproof numbers of open checks that add up to 2^32 must not wrap to a disproof.
TEST_F(DfpnAttackTest, ASumOfLargeDisproofsSaturatesInsteadOfWrapping) {
  // Thirty-two open checks with disproof 0x8000000 (2^27) add up to 2^32. The expected disproof is
  // the saturated value, not a small wrapped one. The proof stays at least the children's 20.
  forBothPlayers([&](bool turned) {
    load(MANY_CHECKS, turned);
    std::vector<int> live;
    for (int i = 0; i < 32; ++i) live.push_back(i);
    for (int i : live) storeChild(i, ProofDisproof(20, 0x8000000));
    for (std::size_t i = 64; i < checks_.size(); ++i) storeChild(static_cast<int>(i), ProofDisproof::NoCheckmate());
    storeNode(live);
    const ProofDisproof answer = node(3, ProofDisproof(1000, 0xfffffff), 1).proof_disproof;
    EXPECT_EQ(answer.disproof(), 268435449u);
    EXPECT_GE(answer.proof(), 20u);
  });
}

// Each case runs at depth 1 with limit 1: with a gold in hand the node count reaches 2, and with
// only a silver it stays at 1.
TEST_F(DfpnAttackTest, TheShortTryBelowTheRootNeedsAGoldInHand) {
  struct Case {
    const char* sfen;
    std::uint32_t nodes;
  };
  const Case cases[] = {{"8k/9/9/9/9/9/9/9/4K4 b G 1", 2}, {"8k/9/9/9/9/9/9/9/4K4 b S 1", 1}};
  for (const Case& c : cases) {
    forBothPlayers([&](bool turned) {
      load(c.sfen, turned);
      node(1, ProofDisproof(1000, 1000), 1);
      EXPECT_EQ(dfpn().nodeCount(), c.nodes) << c.sfen;
    });
  }
}

}  // namespace
}  // namespace zuk::checkmate

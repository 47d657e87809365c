// The passes of the replay's defence node: what the first pass settles before any escape is
// replayed (shallow proofs, loops through an escape), and escapes beyond the 64 a record marks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using hash::HashKey;
using state::NumEffectState;
using state::SimpleState;

Dfpn& searcher() { return test::sharedDfpn(); }

// A replay defence node on the root frame (the defender to move and in check, or turned round),
// with the oracle's defender holding what the defender holds, and the table it reads prepared
// beforehand: its own record and its children's.
class ReplayDefenceNode {
 public:
  ReplayDefenceNode(const char* sfen, bool turned)
      : turned_(turned),
        state_(turned ? test::flipped(test::stateFromSfen(sfen)) : test::stateFromSfen(sfen)),
        key_(HashKey::fromState(state_)),
        white_(PieceStand::fromState(WHITE, state_)),
        table_(alt(state_.turn())) {
    if (attacker() == BLACK)
      Dfpn::generateEscape<BLACK>(state_, true, Position(), escapes_);
    else
      Dfpn::generateEscape<WHITE>(state_, true, Position(), escapes_);
    Dfpn& dfpn = searcher();
    dfpn.setTable(&table_);
    dfpn.beginSearchForTesting(state_, key_, PathEncoding(state_.turn()), 100000, MOVE_INVALID);
  }
  ~ReplayDefenceNode() { searcher().setTable(nullptr); }

  Player attacker() const { return alt(state_.turn()); }
  Move mine(Move black) const { return turned_ ? black.rotate180() : black; }
  int escapeCount() const { return static_cast<int>(escapes_.size()); }
  int indexOf(Move black) const {
    const Move m = mine(black);
    for (int i = 0; i < escapeCount(); ++i)
      if (escapes_[i] == m) return i;
    ADD_FAILURE() << "no escape " << m;
    return 0;
  }
  HashKey childKey(int i) const { return key_.newHashWithMove(escapes_[i]); }
  PathEncoding childPath(int i) const {
    PathEncoding path(state_.turn());
    path.pushMove(escapes_[i]);
    return path;
  }
  DfpnTable& table() { return table_; }
  const DfpnFrame& frame() const { return searcher().tree().frames[0]; }

  // The node's own record, open and already searched (so no shallow tries run).
  void storeSearchedNode() {
    DfpnRecord record(key_.blackStand(), white_);
    record.proof_disproof = ProofDisproof(2, 2);
    record.node_count = 1;
    table_.store(key_, record);
  }
  void storeChild(int i, ProofDisproof pd, PieceStand pieces = PieceStand()) {
    const HashKey child = childKey(i);
    DfpnRecord record(child.blackStand(), white_.nextStand(WHITE, escapes_[i]));
    record.proof_disproof = pd;
    record.solved_state = pd.isProven() ? DfpnRecord::PROVEN : DfpnRecord::UNSOLVED;
    record.proof_disproof_pieces = pieces;
    record.node_count = 1;
    table_.store(child, record);
  }

  ProofDisproof run(bool full) {
    Dfpn& dfpn = searcher();
    const DfpnOracle oracle{key_, white_};
    if (full)
      attacker() == BLACK ? dfpn.proofOracleDefense<BLACK>(oracle) : dfpn.proofOracleDefense<WHITE>(oracle);
    else
      attacker() == BLACK ? dfpn.proofOracleDefenseLight<BLACK>(oracle) : dfpn.proofOracleDefenseLight<WHITE>(oracle);
    return frame().record.proof_disproof;
  }

 private:
  bool turned_;
  NumEffectState state_;
  HashKey key_;
  PieceStand white_;
  DfpnTable table_;
  move_generation::MoveVector escapes_;
};

// The king boxed in the corner (the knight holds 2a), checked up the first rank, with silvers to
// interpose: a silver on 2a is taken by a mate in one, one farther off is not.
constexpr const char* BOXED_KING = "R7k/7pp/6N2/9/9/9/9/9/K8 w 3s 1";

// The first pass tries a mate in one after each escape of a position not searched yet; the
// escape it proves is marked then, before any replay. Here the first escape's replay fails at
// once (the table knows nothing): the light node stops there, the full node skips the other
// undefended interpositions, yet the silver on 2a is marked and never replayed.
TEST(DfpnOracleDefenseTest, TheShallowTryMarksItsProofsBeforeTheReplays) {
  for (const bool turned : {false, true}) {
    for (const bool full : {false, true}) {
      SCOPED_TRACE(std::string(turned ? "turned" : "") + (full ? " full" : " light"));
      ReplayDefenceNode node(BOXED_KING, turned);
      const int mated = node.indexOf(Move(Position(2, 1), SILVER, WHITE));
      ASSERT_NE(mated, 0);
      EXPECT_FALSE(node.run(full).isSolved());
      EXPECT_EQ(node.frame().record.solved_children, std::uint64_t{1} << mated);
      EXPECT_TRUE(node.frame().child_records[mated].proof_disproof.isProven());
      // The node, a try per escape, and the first escape's replay (its node and its own try).
      EXPECT_EQ(searcher().nodeCount(), 1u + node.escapeCount() + 2u);
    }
  }
}

// A record marks only its first 64 escapes. Escapes from index 64 on count as refuted exactly
// when their child records are proven: they are skipped then (and still give their numbers and
// pieces to the mate), replayed otherwise, and never set a bit of another escape.
TEST(DfpnOracleDefenseTest, EscapesBeyondTheSixtyFourthAreJudgedByTheirChildRecords) {
  // 68 escapes: seven kinds to drop on seven squares, tokins and silvers to move between, and
  // king moves; the last four are drops on 8e.
  constexpr const char* CROWDED = "K8/9/9/2+p1+p1+p2/R7k/1s1s1s3/9/9/9 w rbgsnlp 1";
  const std::uint64_t allMarked = ~std::uint64_t{0};
  enum Proven { ALL, FIRST_64, BEYOND_64 };
  for (const Proven proven : {ALL, FIRST_64, BEYOND_64}) {
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::to_string(proven) + (turned ? " turned" : ""));
      ReplayDefenceNode node(CROWDED, turned);
      const int count = node.escapeCount();
      ASSERT_GT(count, 64);
      node.storeSearchedNode();
      for (int i = 0; i < count; ++i) {
        const bool isProven = proven == ALL || (proven == FIRST_64) == (i < 64);
        if (!isProven)
          node.storeChild(i, ProofDisproof(3, 3));
        else if (i == count - 1)
          node.storeChild(i, ProofDisproof(0, 2), test::stand({{GOLD, 1}}));
        else
          node.storeChild(i, ProofDisproof(0, 9));
      }
      const ProofDisproof answer = node.run(true);
      const DfpnRecord& record = node.frame().record;
      switch (proven) {
        case ALL:
          EXPECT_EQ(answer, ProofDisproof::Checkmate());
          EXPECT_EQ(searcher().nodeCount(), 1u);
          EXPECT_EQ(record.solved_children, allMarked);
          EXPECT_EQ(record.min_solved_child, 2u);
          EXPECT_EQ(record.proof_disproof_pieces, test::stand({{GOLD, 1}}));
          break;
        case FIRST_64:
          EXPECT_FALSE(answer.isSolved());
          EXPECT_EQ(record.solved_children, allMarked);
          for (int i = 64; i < count; ++i)
            EXPECT_NE(node.frame().child_path_entries[i], nullptr) << "not replayed: " << i;
          break;
        case BEYOND_64:
          EXPECT_FALSE(answer.isSolved());
          EXPECT_EQ(record.solved_children, 0u);
          EXPECT_EQ(record.min_solved_child, 2u);
          break;
      }
    }
  }
}

// An open escape whose position is on the current path, or whose path after it is one of that
// position's recorded loop paths, ends the full node with (1, 1) before anything is replayed;
// the node's own path is recorded as a loop. A solved escape leads into no loop.
TEST(DfpnOracleDefenseTest, TheFullNodeStopsAtALoopThroughAnEscapeBeforeReplaying) {
  enum Entry { ON_PATH, LOOP_PATH, OTHER_LOOP_PATH, ON_PATH_BUT_PROVEN };
  struct Case {
    const char* what;
    Entry entry;
    bool loop;
  };
  const Case cases[] = {
      {"the escape's position on the path", ON_PATH, true},
      {"the path after the escape a recorded loop", LOOP_PATH, true},
      {"another loop path recorded there", OTHER_LOOP_PATH, false},
      {"the escape proven", ON_PATH_BUT_PROVEN, false},
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (turned ? " turned" : ""));
      ReplayDefenceNode node(BOXED_KING, turned);
      node.storeSearchedNode();
      const int last = node.escapeCount() - 1;
      if (c.entry == ON_PATH_BUT_PROVEN) node.storeChild(last, ProofDisproof(0, 5));
      const std::size_t tableSize = node.table().size();
      const HashKey child = node.childKey(last);
      DfpnPathEntry* entry = searcher().pathTable().addEntry(searcher().pathTable().entries(child), child.blackStand());
      if (c.entry == ON_PATH || c.entry == ON_PATH_BUT_PROVEN) entry->on_path = true;
      if (c.entry == LOOP_PATH) entry->pushLoopPath(node.childPath(last));
      if (c.entry == OTHER_LOOP_PATH) entry->pushLoopPath(node.childPath(0));
      const ProofDisproof answer = node.run(true);
      const DfpnFrame& frame = node.frame();
      ASSERT_NE(frame.path_entry, nullptr);
      EXPECT_EQ(frame.path_entry->hasLoopPath(frame.path.code()), c.loop);
      EXPECT_FALSE(frame.path_entry->on_path);
      if (c.loop) {
        EXPECT_EQ(answer, ProofDisproof(1, 1));
        EXPECT_EQ(searcher().nodeCount(), 1u);
        EXPECT_EQ(node.table().size(), tableSize);
      } else {
        EXPECT_GT(searcher().nodeCount(), 1u);
      }
    }
  }
}

}  // namespace
}  // namespace zuk::checkmate

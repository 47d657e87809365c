#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"
#include "mate_fixtures.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using hash::HashKey;
using state::NumEffectState;
using state::SimpleState;

Dfpn& searcherDfpnSimulation() { return test::sharedDfpn(); }

struct DfpnSimulationAnswer {
  ProofDisproof result;
  Move best;
  std::uint32_t nodes;
};

DfpnSimulationAnswer attackOfDfpnSimulation(const SimpleState& s, std::uint32_t limit, bool simulate) {
  Dfpn& dfpn = searcherDfpnSimulation();
  DfpnTable table(s.turn());
  dfpn.setTable(&table);
  dfpn.setSimulateProofs(simulate);
  const NumEffectState state(s);
  DfpnSimulationAnswer answer{ProofDisproof(), MOVE_INVALID, 0};
  answer.result =
      dfpn.hasCheckmateMove(state, HashKey::fromState(state), PathEncoding(s.turn()), limit, answer.best, MOVE_INVALID);
  answer.nodes = dfpn.nodeCount();
  dfpn.setTable(nullptr);
  dfpn.setSimulateProofs(true);
  return answer;
}

enum class DfpnSimulationVerdict { PROVEN, DISPROVEN, OPEN };
DfpnSimulationVerdict verdictOfDfpnSimulation(ProofDisproof pd) {
  if (pd.isProven()) return DfpnSimulationVerdict::PROVEN;
  if (pd.isDisproven() && !pd.isLoop()) return DfpnSimulationVerdict::DISPROVEN;
  return DfpnSimulationVerdict::OPEN;
}

std::string describeDfpnSimulation(const SimpleState& s, const DfpnSimulationAnswer& on,
                                   const DfpnSimulationAnswer& off) {
  std::ostringstream os;
  os << s << "on " << on.result << " " << on.best << " nodes " << on.nodes << "; off " << off.result << " " << off.best
     << " nodes " << off.nodes;
  return os.str();
}

// The simulations only add proofs by replaying proofs that hold: with them on or off a search
// settles on the same verdict, and a proof's first move mates by the reference.
void compareOnAndOff(const SimpleState& s, std::uint32_t limit, int& changed, int mateLength) {
  const DfpnSimulationAnswer on = attackOfDfpnSimulation(s, limit, true);
  const DfpnSimulationAnswer off = attackOfDfpnSimulation(s, limit, false);
  const DfpnSimulationVerdict von = verdictOfDfpnSimulation(on.result), voff = verdictOfDfpnSimulation(off.result);
  if (von != DfpnSimulationVerdict::OPEN && voff != DfpnSimulationVerdict::OPEN) {
    ASSERT_EQ(von, voff) << describeDfpnSimulation(s, on, off);
  }
  if (von == DfpnSimulationVerdict::PROVEN) {
    // The search need not find the shortest mate.
    if (mateLength > 0 && mateLength <= 5) {
      ASSERT_TRUE(test::referenceMoveMatesWithin(s, on.best, mateLength + 4)) << describeDfpnSimulation(s, on, off);
    }
    const std::vector<Move> checks = test::referenceChecks(s);
    ASSERT_NE(std::find(checks.begin(), checks.end(), on.best), checks.end()) << describeDfpnSimulation(s, on, off);
  }
  if (on.nodes != off.nodes) ++changed;
}

TEST(DfpnSimulationTest, TheFixturesGetTheSameVerdictsWithAndWithoutSimulations) {
  int changed = 0;
  for (const test::MateFixture& f : test::MATE_FIXTURES) {
    for (const bool turned : {false, true}) {
      const SimpleState base = test::stateFromSfen(f.sfen);
      compareOnAndOff(turned ? test::flipped(base) : base, 20000, changed, f.mateLength);
    }
  }
  RecordProperty("searches whose node count changed", changed);
}

TEST(DfpnSimulationTest, SeededEndgamesGetTheSameSettledVerdictsAndTheSimulationsTakePart) {
  std::mt19937 rng(2602);
  int changed = 0;
  test::EndgameOptions options;
  options.maxHandPieces = 8;
  options.maxExtraPieces = 5;
  for (int i = 0; i < 400; ++i) {
    const SimpleState s = test::randomEndgame(rng, options);
    if (test::isKingAttacked(s, s.turn())) continue;
    compareOnAndOff(s, 2000, changed, 0);
    compareOnAndOff(test::flipped(s), 2000, changed, 0);
  }
  // The simulations are reached: some searches spend a different number of nodes.
  EXPECT_GT(changed, 0);
}

// Interpositions on 5c against a rook check up the file, with every child position proven in the
// table: an escape the simulation replays comes back proven (or as the table has it), one it
// leaves alone keeps its fresh record.
class SameSquareFixture {
 public:
  explicit SameSquareFixture(bool turned)
      : turned_(turned),
        state_(turned ? test::flipped(test::stateFromSfen("4k4/5s3/9/9/9/9/9/4R4/K8 w gsp 1"))
                      : test::stateFromSfen("4k4/5s3/9/9/9/9/9/4R4/K8 w gsp 1")),
        table_(alt(state_.turn())) {
    Dfpn& dfpn = searcherDfpnSimulation();
    dfpn.setTable(&table_);
    const HashKey key = HashKey::fromState(state_);
    dfpn.beginSearchForTesting(state_, key, PathEncoding(state_.turn()), 100000, MOVE_INVALID);
    DfpnFrame& frame = dfpn.tree().frames[0];
    frame.record = DfpnRecord();
    frame.path_entry = &own_;
    own_.on_path = true;
    own_.distance = 0;
    if (attacker() == BLACK)
      Dfpn::generateEscape<BLACK>(state_, true, Position(), frame.moves);
    else
      Dfpn::generateEscape<WHITE>(state_, true, Position(), frame.moves);
    for (int i = 0; i < static_cast<int>(frame.moves.size()); ++i) {
      frame.child_records.pushBack(DfpnRecord());
      frame.child_path_entries.pushBack(nullptr);
      frame.child_cost.pushBack(0);
      frame.child_keys[i] = key.newHashWithMove(frame.moves[i]);
      store(i, ProofDisproof(0, 5));
    }
  }
  ~SameSquareFixture() { searcherDfpnSimulation().setTable(nullptr); }

  Player attacker() const { return alt(state_.turn()); }
  DfpnFrame& frame() { return searcherDfpnSimulation().tree().frames[0]; }
  Move mine(Move black) const { return turned_ ? black.rotate180() : black; }
  int indexOf(Move black) {
    const Move m = mine(black);
    for (int i = 0; i < static_cast<int>(frame().moves.size()); ++i)
      if (frame().moves[i] == m) return i;
    ADD_FAILURE() << "no escape " << m;
    return 0;
  }
  void store(int i, ProofDisproof pd) {
    const HashKey child = frame().child_keys[i];
    DfpnRecord record(child.blackStand(), PieceStand());
    record.proof_disproof = pd;
    record.node_count = 1;
    table_.store(child, record);
  }
  void mark(int i) { frame().record.solved_children |= std::uint64_t{1} << i; }
  // Replays on 5c with the proof of escape a, the oracle's defender holding `hand`.
  void simulate(int a, PieceStand hand) {
    mark(a);
    const Move m = frame().moves[a];
    DfpnOracle oracle{frame().key.newHashWithMove(m), PieceStand()};
    if (attacker() == BLACK) {
      oracle.white_hand = hand;
      searcherDfpnSimulation().simulateSameSquareEscapes<BLACK>(a, oracle);
    } else {
      oracle.key = HashKey(oracle.key.boardKey(), hand.getFlags());
      searcherDfpnSimulation().simulateSameSquareEscapes<WHITE>(a, oracle);
    }
  }
  bool replayed(int i) { return frame().child_records[i].proof_disproof != ProofDisproof(1, 1); }
  bool marked(int i) const {
    return ((searcherDfpnSimulation().tree().frames[0].record.solved_children >> i) & 1) != 0;
  }

 private:
  bool turned_;
  NumEffectState state_;
  DfpnTable table_;
  DfpnPathEntry own_;
};

TEST(DfpnSimulationTest, SameSquareEscapesAreReplayedWhenTheOracleAllows) {
  const Position c5(5, 3);
  const Move gold(c5, GOLD, WHITE), silver(c5, SILVER, WHITE), pawn(c5, PAWN, WHITE);
  const Move board(Position(4, 2), c5, SILVER, PTYPE_EMPTY, false, WHITE);
  const Move elsewhere(Position(5, 4), SILVER, WHITE),
      king(Position(5, 1), Position(6, 1), KING, PTYPE_EMPTY, false, WHITE);
  PieceStand silverAndPawn, silverOnly;
  silverAndPawn.add(SILVER);
  silverAndPawn.add(PAWN);
  silverOnly.add(SILVER);
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "");
    {  // drops the oracle's defender holds and board moves onto the square; nothing elsewhere
      SameSquareFixture f(turned);
      f.simulate(f.indexOf(gold), silverAndPawn);
      for (const Move m : {silver, pawn, board}) {
        EXPECT_TRUE(f.replayed(f.indexOf(m))) << m;
        EXPECT_TRUE(f.marked(f.indexOf(m))) << m;
      }
      for (const Move m : {elsewhere, king}) EXPECT_FALSE(f.replayed(f.indexOf(m))) << m;
      EXPECT_FALSE(f.replayed(f.indexOf(gold)));
      EXPECT_EQ(f.frame().record.min_solved_child, 5u);
    }
    {  // a kind the oracle's defender lacks is not replayed; a marked escape is skipped
      SameSquareFixture f(turned);
      f.mark(f.indexOf(board));
      f.simulate(f.indexOf(gold), silverOnly);
      EXPECT_TRUE(f.replayed(f.indexOf(silver)));
      EXPECT_FALSE(f.replayed(f.indexOf(pawn)));
      EXPECT_FALSE(f.replayed(f.indexOf(board)));
    }
    {  // a disproven replay: no mark
      SameSquareFixture f(turned);
      f.store(f.indexOf(silver), ProofDisproof(5, 0));
      f.simulate(f.indexOf(gold), silverAndPawn);
      EXPECT_TRUE(f.frame().child_records[f.indexOf(silver)].proof_disproof.isDisproven());
      EXPECT_FALSE(f.marked(f.indexOf(silver)));
    }
    {  // an open escape elsewhere leading onto the current path stops everything after it
      SameSquareFixture f(turned);
      DfpnPathEntry onPath;
      onPath.on_path = true;
      f.frame().child_path_entries[0] = &onPath;
      ASSERT_NE(f.frame().moves[0].to(), f.mine(gold).to());
      f.simulate(f.indexOf(gold), silverAndPawn);
      for (const Move m : {silver, pawn, board}) EXPECT_FALSE(f.replayed(f.indexOf(m))) << m;
    }
  }
}

// The recapture pattern, built by hand for both players. Frame 0: the defender's king is boxed in
// the corner behind its pawns (the knight holds 2a), checked up the first rank by a rook that has
// just come to 9a; it holds four silvers. Frame 1: a silver interposed on 6a. Frame 2: the rook
// has taken it. Interposing on 4a is an escape at frame 0 and again at frame 2. The position after
// it at frame 0 is proven in the table (the oracle); the one at frame 2 (a silver fewer to
// interpose: a mate in five, too long for the shallow tries) is not.
class RecaptureFixture {
 public:
  explicit RecaptureFixture(bool turned)
      : turned_(turned),
        grandparent_(oriented("R7k/7pp/6N2/9/9/9/9/9/K8 w 4s 1")),
        current_(oriented("3R4k/7pp/6N2/9/9/9/9/9/K8 w S3s 1")),
        table_(alt(grandparent_.turn())) {
    Dfpn& dfpn = searcherDfpnSimulation();
    dfpn.setTable(&table_);
    const SimpleState oracle = oriented("R4s2k/7pp/6N2/9/9/9/9/9/K8 b 3s 1");
    Move best;
    const ProofDisproof proof = dfpn.hasCheckmateMove(NumEffectState(oracle), HashKey::fromState(oracle),
                                                      PathEncoding(oracle.turn()), 100000, best, MOVE_INVALID);
    EXPECT_TRUE(proof.isProven()) << proof;

    const HashKey key = HashKey::fromState(grandparent_);
    dfpn.beginSearchForTesting(NumEffectState(grandparent_), key, PathEncoding(grandparent_.turn()), 300,
                               mine(Move(Position(9, 5), Position(9, 1), ROOK, PTYPE_EMPTY, false, BLACK)));
    DfpnFrame& root = frame(0);
    root.record = DfpnRecord();
    root.path_entry = &entries_[0];
    fillEscapes(NumEffectState(grandparent_), root);
    EXPECT_EQ(root.key.newHashWithMove(interposition()), HashKey::fromState(oracle));
    descend(1, mine(Move(Position(6, 1), SILVER, WHITE)));
    descend(2, mine(Move(Position(9, 1), Position(6, 1), ROOK, SILVER, false, BLACK)));
    EXPECT_EQ(frame(2).key, HashKey::fromState(current_));
    frame(1).path_entry = &entries_[1];
    frame(2).threshold = ProofDisproof(10, 10);
    dfpn.tree().state = NumEffectState(current_);
    dfpn.tree().depth = 2;
  }
  ~RecaptureFixture() {
    searcherDfpnSimulation().setTable(nullptr);
    searcherDfpnSimulation().setAttackScriptForTesting(nullptr, nullptr);
    searcherDfpnSimulation().setSimulateProofs(true);
    searcherDfpnSimulation().tree().depth = 0;
  }

  Player attacker() const { return alt(grandparent_.turn()); }
  Move mine(Move black) const { return turned_ ? black.rotate180() : black; }
  Move interposition() const { return mine(Move(Position(4, 1), SILVER, WHITE)); }
  DfpnFrame& frame(int depth) { return searcherDfpnSimulation().tree().frames[depth]; }
  static int indexOf(const DfpnFrame& f, Move m) {
    for (int i = 0; i < static_cast<int>(f.moves.size()); ++i)
      if (f.moves[i] == m) return i;
    ADD_FAILURE() << "no escape " << m;
    return 0;
  }
  // Frame 2 as its defence node's first pass leaves it, nothing solved.
  void fillCurrentEscapes() {
    DfpnFrame& f = frame(2);
    f.record = DfpnRecord();
    f.path_entry = &entries_[2];
    fillEscapes(searcherDfpnSimulation().tree().state, f);
  }
  // The interposition's position at frame 2, as the table knows it.
  bool provenInTable() const {
    const DfpnFrame& f = searcherDfpnSimulation().tree().frames[2];
    const HashKey child = f.key.newHashWithMove(interposition());
    const PieceStand white = f.white_hand.nextStand(WHITE, interposition());
    const DfpnRecord record =
        attacker() == BLACK ? table_.probe<BLACK>(child, white) : table_.probe<WHITE>(child, white);
    return record.proof_disproof.isProven();
  }

 private:
  SimpleState oriented(const char* sfen) const {
    const SimpleState s = test::stateFromSfen(sfen);
    return turned_ ? test::flipped(s) : s;
  }
  void fillEscapes(const NumEffectState& state, DfpnFrame& f) const {
    f.clearLists();
    if (attacker() == BLACK)
      Dfpn::generateEscape<BLACK>(state, true, Position(), f.moves);
    else
      Dfpn::generateEscape<WHITE>(state, true, Position(), f.moves);
    for (int i = 0; i < static_cast<int>(f.moves.size()); ++i) {
      f.child_records.pushBack(DfpnRecord());
      f.child_path_entries.pushBack(nullptr);
      f.child_cost.pushBack(0);
      f.child_keys[i] = f.key.newHashWithMove(f.moves[i]);
    }
  }
  void descend(int depth, Move m) {
    const DfpnFrame& parent = frame(depth - 1);
    DfpnFrame& f = frame(depth);
    f.clearLists();
    f.key = parent.key.newHashWithMove(m);
    f.path = parent.path;
    f.path.pushMove(m);
    f.white_hand = parent.white_hand.nextStand(WHITE, m);
    f.last_move = m;
    f.record = DfpnRecord();
  }

  bool turned_;
  SimpleState grandparent_;
  SimpleState current_;
  DfpnTable table_;
  DfpnPathEntry entries_[3];
};

// The oracle of simulateEscape is the other frame's position after its move j: the frame's key
// slot while j is open, the key worked out afresh once j is marked (a node leaves the slots of
// marked escapes as an earlier position left them).
TEST(DfpnSimulationTest, SimulateEscapeReplaysThePositionAfterTheOtherFramesMove) {
  struct Case {
    const char* what;
    bool marked;
    bool staleSlot;
    bool proven;
  };
  const Case cases[] = {
      {"marked, stale slot: the key is worked out", true, true, true},
      {"open, the slot holds the key", false, false, true},
      {"open, stale slot: the slot is what counts", false, true, false},
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (turned ? " turned" : ""));
      RecaptureFixture f(turned);
      f.fillCurrentEscapes();
      DfpnFrame& grandparent = f.frame(0);
      const int j = RecaptureFixture::indexOf(grandparent, f.interposition());
      const int i = RecaptureFixture::indexOf(f.frame(2), f.interposition());
      if (c.marked) grandparent.record.solved_children |= std::uint64_t{1} << j;
      if (c.staleSlot) {  // the key after another interposition, a board the table does not hold
        const Move other = f.mine(Move(Position(5, 1), SILVER, WHITE));
        grandparent.child_keys[j] = grandparent.key.newHashWithMove(other);
      }
      if (f.attacker() == BLACK)
        searcherDfpnSimulation().simulateEscape<BLACK>(i, grandparent, j);
      else
        searcherDfpnSimulation().simulateEscape<WHITE>(i, grandparent, j);
      EXPECT_EQ(f.frame(2).child_records[i].proof_disproof.isProven(), c.proven);
      EXPECT_EQ(f.provenInTable(), c.proven);
      EXPECT_EQ(f.frame(2).record.solved_children, 0u);
      EXPECT_EQ(searcherDfpnSimulation().tree().depth, 2);
    }
  }
}

// The defence node at frame 2, its attack children scripted to stay open: only the grandparent
// simulation of its first pass can prove the interposition on 4a. It runs when the check has just
// taken an interposed piece with the previous checker and the same escape two plies up is
// proven, marked or by its child record.
TEST(DfpnSimulationTest, TheDefenceNodeReplaysTheGrandparentsProofOfARepeatedInterposition) {
  enum Grandparent { MARKED, CHILD_PROVEN, OPEN };
  struct Case {
    const char* what;
    Grandparent grandparent;
    bool pattern;
    bool simulate;
    bool replayed;
  };
  const Case cases[] = {
      {"marked two plies up", MARKED, true, true, true},
      {"its child proven two plies up", CHILD_PROVEN, true, true, true},
      {"open two plies up", OPEN, true, true, false},
      {"no previous check from the capturing square", MARKED, false, true, false},
      {"simulations off", MARKED, true, false, false},
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (turned ? " turned" : ""));
      RecaptureFixture f(turned);
      DfpnFrame& grandparent = f.frame(0);
      const int j = RecaptureFixture::indexOf(grandparent, f.interposition());
      if (c.grandparent == MARKED) grandparent.record.solved_children |= std::uint64_t{1} << j;
      if (c.grandparent == CHILD_PROVEN) grandparent.child_records[j].proof_disproof = ProofDisproof(0, 3);
      if (!c.pattern) grandparent.last_move = MOVE_INVALID;
      test::ScriptedNode open;
      searcherDfpnSimulation().setAttackScriptForTesting(&test::ScriptedNode::run, &open);
      searcherDfpnSimulation().setSimulateProofs(c.simulate);
      if (f.attacker() == BLACK)
        searcherDfpnSimulation().defense<BLACK>();
      else
        searcherDfpnSimulation().defense<WHITE>();
      const DfpnFrame& node = f.frame(2);
      const int i = RecaptureFixture::indexOf(node, f.interposition());
      EXPECT_EQ(f.provenInTable(), c.replayed);
      EXPECT_EQ(((node.record.solved_children >> i) & 1) != 0, c.replayed);
    }
  }
}

}  // namespace
}  // namespace zuk::checkmate

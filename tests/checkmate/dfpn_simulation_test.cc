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

Dfpn& searcher() { return test::sharedDfpn(); }

struct Answer {
  ProofDisproof result;
  Move best;
  std::uint32_t nodes;
};

Answer attackOf(const SimpleState& s, std::uint32_t limit, bool simulate) {
  Dfpn& dfpn = searcher();
  DfpnTable table(s.turn());
  dfpn.setTable(&table);
  dfpn.setSimulateProofs(simulate);
  const NumEffectState state(s);
  Answer answer{ProofDisproof(), MOVE_INVALID, 0};
  answer.result =
      dfpn.hasCheckmateMove(state, HashKey::fromState(state), PathEncoding(s.turn()), limit, answer.best, MOVE_INVALID);
  answer.nodes = dfpn.nodeCount();
  dfpn.setTable(nullptr);
  dfpn.setSimulateProofs(true);
  return answer;
}

enum class Verdict { PROVEN, DISPROVEN, OPEN };
Verdict verdictOf(ProofDisproof pd) {
  if (pd.isProven()) return Verdict::PROVEN;
  if (pd.isDisproven() && !pd.isLoop()) return Verdict::DISPROVEN;
  return Verdict::OPEN;
}

std::string describe(const SimpleState& s, const Answer& on, const Answer& off) {
  std::ostringstream os;
  os << s << "on " << on.result << " " << on.best << " nodes " << on.nodes << "; off " << off.result << " " << off.best
     << " nodes " << off.nodes;
  return os.str();
}

// The simulations only add proofs by replaying proofs that hold: with them on or off a search
// settles on the same verdict, and a proof's first move mates by the reference.
void compareOnAndOff(const SimpleState& s, std::uint32_t limit, int& changed, int mateLength) {
  const Answer on = attackOf(s, limit, true);
  const Answer off = attackOf(s, limit, false);
  const Verdict von = verdictOf(on.result), voff = verdictOf(off.result);
  if (von != Verdict::OPEN && voff != Verdict::OPEN) {
    ASSERT_EQ(von, voff) << describe(s, on, off);
  }
  if (von == Verdict::PROVEN) {
    // The search need not find the shortest mate.
    if (mateLength > 0 && mateLength <= 5) {
      ASSERT_TRUE(test::referenceMoveMatesWithin(s, on.best, mateLength + 4)) << describe(s, on, off);
    }
    const std::vector<Move> checks = test::referenceChecks(s);
    ASSERT_NE(std::find(checks.begin(), checks.end(), on.best), checks.end()) << describe(s, on, off);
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
    Dfpn& dfpn = searcher();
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
  ~SameSquareFixture() { searcher().setTable(nullptr); }

  Player attacker() const { return alt(state_.turn()); }
  DfpnFrame& frame() { return searcher().tree().frames[0]; }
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
      searcher().simulateSameSquareEscapes<BLACK>(a, oracle);
    } else {
      oracle.key = HashKey(oracle.key.boardKey(), hand.getFlags());
      searcher().simulateSameSquareEscapes<WHITE>(a, oracle);
    }
  }
  bool replayed(int i) { return frame().child_records[i].proof_disproof != ProofDisproof(1, 1); }
  bool marked(int i) const { return ((searcher().tree().frames[0].record.solved_children >> i) & 1) != 0; }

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

}  // namespace
}  // namespace zuk::checkmate

/*
 * Tests the oracle replay of the dfpn checkmate search, which proves a position by following a
 * stored proof of a similar one instead of searching afresh. Helpers drive the shared searcher
 * three ways: a plain search that stores proofs, a replay root in full (tryProof) or light
 * (tryProofLight) form, and a replay defence node run straight on the root frame. Each helper
 * attaches its table before the call and detaches it after. Every case runs on the SFEN as given
 * and turned round, with oracle moves and squares rotated to match, so both sides attack.
 */
#include <gtest/gtest.h>

#include <string>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

namespace zuk::checkmate {
namespace {

using hash::HashKey;
using state::NumEffectState;
using state::SimpleState;

// One searcher is shared by all tests. nodeCount, tree and pathTable are read right after the call
// a case makes, before the next call changes them.
Dfpn& searcherDfpnOracle() { return test::sharedDfpn(); }

// The SFEN position, or its flipped form when turned; moves and squares meant for it are turned
// with rotate180.
SimpleState oriented(const char* sfen, bool turned) {
  const SimpleState s = test::stateFromSfen(sfen);
  return turned ? test::flipped(s) : s;
}

// Names the oracle's position by its hash key, whose blackStand carries Black's hand, together
// with White's hand, the same pair the table's records are built from.
DualDfpn::OracleEntry oracleOf(const SimpleState& s) {
  DualDfpn::OracleEntry entry;
  entry.key = HashKey::fromState(s);
  entry.white_hand = PieceStand::fromState(WHITE, s);
  return entry;
}

struct Replay {
  ProofDisproof result;
  Move best;
  std::uint32_t nodes;
};

// Runs one replay root on s, guided by the oracle's position. level is handed through to the root
// (see the oracle_level case below), and r.best receives the move the root picks.
Replay replay(DfpnTable& table, const SimpleState& s, const DualDfpn::OracleEntry& oracle, bool full,
              std::uint32_t level = 0) {
  Dfpn& dfpn = searcherDfpnOracle();
  dfpn.setTable(&table);
  const NumEffectState state(s);
  Replay r{ProofDisproof(), MOVE_INVALID, 0};
  const HashKey key = HashKey::fromState(state);
  const PathEncoding path(s.turn());
  r.result = full ? dfpn.tryProof(state, key, path, oracle, level, r.best, MOVE_INVALID)
                  : dfpn.tryProofLight(state, key, path, oracle, level, r.best, MOVE_INVALID);
  // Read before the table is detached: the node count of this call.
  r.nodes = dfpn.nodeCount();
  dfpn.setTable(nullptr);
  return r;
}

// The baseline: an ordinary search with a 100000 limit that stores what it proves in table. Tables
// filled this way serve later replays as oracles.
Replay search(DfpnTable& table, const SimpleState& s) {
  Dfpn& dfpn = searcherDfpnOracle();
  dfpn.setTable(&table);
  const NumEffectState state(s);
  Replay r{ProofDisproof(), MOVE_INVALID, 0};
  r.result =
      dfpn.hasCheckmateMove(state, HashKey::fromState(state), PathEncoding(s.turn()), 100000, r.best, MOVE_INVALID);
  r.nodes = dfpn.nodeCount();
  dfpn.setTable(nullptr);
  return r;
}

// Each mate X and X' = X with one more attacker's piece far from both kings: the proof of X,
// replayed, must prove X' with X's first move.
struct ReplayFixture {
  const char* proven;
  const char* similar;
};
// In each pair the added piece is a pawn on file 1: on rank 7 for BLACK's mates, on rank 1 for
// WHITE's.
constexpr ReplayFixture REPLAY_FIXTURES[] = {
    {"k8/+r8/1+P7/9/9/9/9/9/9 b R 1", "k8/+r8/1+P7/9/9/9/8P/9/9 b R 1"},
    {"k8/9/9/9/9/9/9/2K6/9 b RBL 1", "k8/9/9/9/9/9/8P/2K6/9 b RBL 1"},
    {"9/9/9/9/9/r8/1K7/3+p5/9 w rp 1", "8p/9/9/9/9/r8/1K7/3+p5/9 w rp 1"},
    {"9/k8/9/9/9/9/4+r4/2K6/4b4 w - 1", "8p/k8/9/9/9/9/4+r4/2K6/4b4 w - 1"},
    {"5k3/9/9/9/9/9/9/3+b1b3/5KN2 w gp 1", "p4k3/9/9/9/9/9/9/3+b1b3/5KN2 w gp 1"},
    {"9/9/9/9/2k6/9/9/3K5/9 w 2rb 1", "8p/9/9/9/2k6/9/9/3K5/9 w 2rb 1"},
    {"9/9/9/9/9/3g5/9/1K7/6k2 w rsn 1", "8p/9/9/9/9/3g5/9/1K7/6k2 w rsn 1"},
};

// For each pair, the similar position searched from an empty table sets the node count to beat. X
// is then proved into another table and replayed on the similar position with X as oracle. Both
// forms must prove it with X's first move in fewer nodes. Only the full form writes the proof into
// the table; the light form leaves the table size unchanged, stores no record for the similar
// position and leaves no board in the path table.
TEST(DfpnOracleTest, TheProofOfAPositionProvesASimilarOneCheaplyThroughBothRoots) {
  for (const ReplayFixture& f : REPLAY_FIXTURES) {
    for (const bool turned : {false, true}) {
      const SimpleState x = oriented(f.proven, turned);
      const SimpleState similar = oriented(f.similar, turned);
      // A separate table, so the baseline cannot borrow records of X.
      DfpnTable fresh(similar.turn());
      const Replay searched = search(fresh, similar);
      ASSERT_TRUE(searched.result.isProven()) << f.similar;
      for (const bool full : {false, true}) {
        SCOPED_TRACE(std::string(f.proven) + (turned ? " turned" : "") + (full ? " full" : " light"));
        DfpnTable table(x.turn());
        const Replay original = search(table, x);
        ASSERT_TRUE(original.result.isProven());
        const std::uint32_t sizeBefore = table.size();
        const HashKey similarKey = HashKey::fromState(similar);
        const PieceStand similarWhite = PieceStand::fromState(WHITE, similar);
        const Replay r = replay(table, similar, oracleOf(x), full);
        EXPECT_TRUE(r.result.isProven()) << r.result;
        EXPECT_EQ(r.best, original.best);
        EXPECT_LT(r.nodes, searched.nodes);
        // The probe is instantiated for the attacker, the side to move in both positions.
        const DfpnRecord stored = x.turn() == BLACK ? table.probe<BLACK>(similarKey, similarWhite)
                                                    : table.probe<WHITE>(similarKey, similarWhite);
        if (full) {
          EXPECT_TRUE(stored.proof_disproof.isProven());
          EXPECT_EQ(stored.best_move, original.best);
        } else {
          EXPECT_EQ(table.size(), sizeBefore);
          EXPECT_FALSE(stored.proof_disproof.isSolved());
          EXPECT_EQ(searcherDfpnOracle().pathTable().boardCount(), 0u);
        }
      }
    }
  }
}

// The oracle's move as the current board allows it: (position, oracle move, the oracle's attacker
// hand, fits, the move played).
TEST(DfpnOracleTest, TheOracleMoveIsAdaptedToTheCurrentBoard) {
  const Position h2(2, 8), d2(2, 4), h5(5, 8), a5(5, 1), e5(5, 5), c5(5, 3), c8(8, 3);
  const Position g7(7, 7), c3(3, 3), h8(8, 8);
  struct Case {
    const char* what;
    const char* sfen;
    Move oracle;
    PieceStand oracleHand;
    bool fits;
    Move played;
  };
  PieceStand gold;
  gold.add(GOLD);
  // adaptOracleMove rewrites the oracle's move for the current board, or reports that it does not
  // fit. The captured type is read from the destination, and a king on the destination refuses the
  // move. When the oracle's origin is empty, any rook that reaches the destination, from the same
  // line or another, is used. A promoting bishop move is played by a horse without promotion. A
  // drop needs the piece in the oracle's attacker hand, not just in the current one.
  const Case cases[] = {
      {"the captured type comes from the board", "4k4/9/7s1/9/9/9/9/7R1/4K4 b - 1",
       Move(h2, Position(2, 3), ROOK, GOLD, false, BLACK), PieceStand(), true,
       Move(h2, Position(2, 3), ROOK, SILVER, false, BLACK)},
      {"an emptied destination captures nothing", "4k4/9/9/9/9/9/9/7R1/4K4 b - 1",
       Move(h2, d2, ROOK, GOLD, false, BLACK), PieceStand(), true, Move(h2, d2, ROOK, PTYPE_EMPTY, false, BLACK)},
      {"a king on the destination", "4k4/9/9/9/9/9/9/4R4/8K b - 1", Move(h5, a5, ROOK, PTYPE_EMPTY, false, BLACK),
       PieceStand(), false, Move()},
      {"the rook on the oracle's line", "8k/9/1R7/9/9/9/9/4R4/K8 b - 1", Move(e5, c5, ROOK, PTYPE_EMPTY, false, BLACK),
       PieceStand(), true, Move(h5, c5, ROOK, PTYPE_EMPTY, false, BLACK)},
      {"the rook from another direction", "8k/9/1R7/9/9/9/9/9/K8 b - 1", Move(e5, c5, ROOK, PTYPE_EMPTY, false, BLACK),
       PieceStand(), true, Move(c8, c5, ROOK, PTYPE_EMPTY, false, BLACK)},
      {"no rook reaches the destination", "8k/9/9/1R7/9/9/9/9/K8 b - 1", Move(e5, c5, ROOK, PTYPE_EMPTY, false, BLACK),
       PieceStand(), false, Move()},
      {"a promoting bishop played by a horse", "4k4/9/9/9/9/9/9/1+B7/K8 b - 1",
       Move(g7, c3, PBISHOP, PTYPE_EMPTY, true, BLACK), PieceStand(), true,
       Move(h8, c3, PBISHOP, PTYPE_EMPTY, false, BLACK)},
      {"a drop the oracle cannot make", "4k4/9/9/9/9/9/9/9/K8 b G 1", Move(c5, GOLD, BLACK), PieceStand(), false,
       Move()},
      {"a drop the oracle can make", "4k4/9/9/9/9/9/9/9/K8 b G 1", Move(c5, GOLD, BLACK), gold, true,
       Move(c5, GOLD, BLACK)},
  };
  Dfpn& dfpn = searcherDfpnOracle();
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (turned ? " turned" : ""));
      const NumEffectState state(oriented(c.sfen, turned));
      // Sets the root frame to this position, so the adaptation is made against its board.
      dfpn.beginSearchForTesting(state, HashKey::fromState(state), PathEncoding(state.turn()), 1000, MOVE_INVALID);
      Move m = turned ? c.oracle.rotate180() : c.oracle;
      // The template argument is the mover: BLACK on the board as given, WHITE when turned. m is
      // changed in place and compared only when it fits.
      const bool fits =
          turned ? dfpn.adaptOracleMove<WHITE>(m, c.oracleHand) : dfpn.adaptOracleMove<BLACK>(m, c.oracleHand);
      EXPECT_EQ(fits, c.fits);
      if (c.fits) {
        EXPECT_EQ(m, turned ? c.played.rotate180() : c.played);
      }
    }
  }
}

// With no table the root answers (1, 1) and leaves best as it was. An oracle level above the
// caller's also answers (1, 1), with no nodes. A root already proven returns its stored proof with
// no nodes. An oracle with no record leaves the root unsolved.
TEST(DfpnOracleTest, TheRootsAnswerWithoutReplayingWhenThereIsNothingToReplay) {
  const ReplayFixture& f = REPLAY_FIXTURES[0];
  for (const bool turned : {false, true}) {
    const SimpleState x = oriented(f.proven, turned);
    const SimpleState similar = oriented(f.similar, turned);
    const HashKey key = HashKey::fromState(similar);
    const PieceStand white = PieceStand::fromState(WHITE, similar);
    for (const bool full : {false, true}) {
      SCOPED_TRACE(std::string(turned ? "turned" : "") + (full ? " full" : " light"));
      {  // no table: (1, 1), the best move untouched
        Dfpn& dfpn = searcherDfpnOracle();
        dfpn.setTable(nullptr);
        // A sentinel best move, checked afterwards to show that a root without a table leaves best
        // alone.
        Move best = Move(Position(1, 1), GOLD, BLACK);
        const NumEffectState state(similar);
        const ProofDisproof r =
            full ? dfpn.tryProof(state, key, PathEncoding(state.turn()), oracleOf(x), 0, best, MOVE_INVALID)
                 : dfpn.tryProofLight(state, key, PathEncoding(state.turn()), oracleOf(x), 0, best, MOVE_INVALID);
        EXPECT_EQ(r, ProofDisproof(1, 1));
        EXPECT_EQ(best, Move(Position(1, 1), GOLD, BLACK));
      }
      DfpnTable table(x.turn());
      const Replay original = search(table, x);
      ASSERT_TRUE(original.result.isProven());
      // A root record above the level: answered as it stands; at the level: replayed.
      DfpnRecord raised(key.blackStand(), white);
      // Only oracle_level is set on this record, so the level alone decides between refusing and
      // replaying.
      raised.oracle_level = 5;
      table.store(key, raised, -1);
      const Replay refused = replay(table, similar, oracleOf(x), full, 4);
      EXPECT_EQ(refused.result, ProofDisproof(1, 1));
      EXPECT_EQ(refused.nodes, 0u);
      const Replay accepted = replay(table, similar, oracleOf(x), full, 5);
      EXPECT_TRUE(accepted.result.isProven());
      // An oracle with no proven record: the probed record comes back.
      DfpnTable empty(x.turn());
      const Replay nothing = replay(empty, similar, oracleOf(x), full);
      EXPECT_FALSE(nothing.result.isSolved());
      // A root already proven: answered from the table.
      const Replay proven = search(empty, similar);
      ASSERT_TRUE(proven.result.isProven());
      const Replay again = replay(empty, similar, oracleOf(x), full);
      EXPECT_TRUE(again.result.isProven());
      EXPECT_EQ(again.best, proven.best);
      EXPECT_EQ(again.nodes, 0u);
    }
  }
}

// A defence node of the replay run directly on the root frame (the defender to move).
ProofDisproof runDefense(DfpnTable& table, const SimpleState& s, bool full, PieceStand* pieces = nullptr,
                         int repeatDepth = 0, const PieceStand* oracleDefenderHand = nullptr) {
  // Sets the root frame to s, with the defender to move, and runs the full or light replay defence
  // node with s itself as oracle, unless oracleDefenderHand overrides a hand. It returns the proof
  // numbers of the frame the node ran in; pieces, when given, receives that record's pieces.
  Dfpn& dfpn = searcherDfpnOracle();
  dfpn.setTable(&table);
  const NumEffectState state(s);
  const HashKey key = HashKey::fromState(state);
  dfpn.beginSearchForTesting(state, key, PathEncoding(state.turn()), 1000, MOVE_INVALID);
  DfpnSearchTree& tree = dfpn.tree();
  // frames[0] is copied to frames[repeatDepth] and the tree is deepened. The node then runs
  // repeatDepth plies down, with the root frame, which holds the same key, as its ancestor.
  if (repeatDepth > 0) {  // the same key repeatDepth plies up
    tree.frames[repeatDepth] = tree.frames[0];
    tree.frames[0].key = key;
    tree.depth = repeatDepth;
  }
  DfpnOracle oracle{key, PieceStand::fromState(WHITE, state)};
  const bool blackAttacks = state.turn() == WHITE;
  // The oracle's defender hand goes where that side's hand lives: White's in white_hand, Black's
  // in the key's stand, which is rebuilt from the board key and the hand's flags.
  if (oracleDefenderHand != nullptr) {
    if (blackAttacks)
      oracle.white_hand = *oracleDefenderHand;
    else
      oracle.key = HashKey(key.boardKey(), oracleDefenderHand->getFlags());
  }
  if (full)
    blackAttacks ? dfpn.proofOracleDefense<BLACK>(oracle) : dfpn.proofOracleDefense<WHITE>(oracle);
  else
    blackAttacks ? dfpn.proofOracleDefenseLight<BLACK>(oracle) : dfpn.proofOracleDefenseLight<WHITE>(oracle);
  // tree.depth equals repeatDepth when a repetition was staged, so the record is read from the
  // frame the node ran in. Resetting depth afterwards returns the tree to its root for the next
  // case.
  const DfpnRecord& record = tree.frames[tree.depth].record;
  if (pieces != nullptr) *pieces = record.proof_disproof_pieces;
  tree.depth = 0;
  dfpn.setTable(nullptr);
  return record.proof_disproof;
}

// The lance on file 1 checks from afar and the defender holds nothing, so the king is mated and
// the proof pieces are the attacker's whole hand. The gold on 1b gives a contact mate that needs
// no pieces. Without the lance the king is not in check. The repetition cases run in light form
// only: 4 or 6 plies up answer (1, 1) without counting a node, while 2 plies up is not a
// repetition.
TEST(DfpnOracleTest, ReplayDefenceNodesAnswerMatesNonChecksAndRepetitions) {
  PieceStand rookAndGold;
  rookAndGold.add(ROOK);
  rookAndGold.add(GOLD);
  struct Case {
    const char* what;
    const char* sfen;
    int repeatDepth;
    bool lightOnly;
    ProofDisproof answer;
    PieceStand pieces;
    bool counted;
  };
  const Case cases[] = {
      {"a distant mate needs the attacker's whole hand", "8k/6S2/7G1/9/9/9/9/9/4K3L w RG 1", 0, false,
       ProofDisproof::NoEscape(), rookAndGold, true},
      {"a contact mate needs no pieces", "8k/6S1G/7G1/9/9/9/9/9/4K4 w RG 1", 0, false, ProofDisproof::NoEscape(),
       PieceStand(), true},
      {"not in check", "8k/6S2/7G1/9/9/9/9/9/4K4 w RG 1", 0, false, ProofDisproof::NoCheckmate(), PieceStand(), true},
      {"the same position 4 plies up", "8k/6S2/7G1/9/9/9/9/9/4K4 w RG 1", 4, true, ProofDisproof(1, 1), PieceStand(),
       false},
      {"the same position 6 plies up", "8k/6S2/7G1/9/9/9/9/9/4K4 w RG 1", 6, true, ProofDisproof(1, 1), PieceStand(),
       false},
      {"2 plies up is no repetition", "8k/6S2/7G1/9/9/9/9/9/4K4 w RG 1", 2, true, ProofDisproof::NoCheckmate(),
       PieceStand(), true},
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      for (const bool full : {false, true}) {
        if (full && c.lightOnly) continue;
        SCOPED_TRACE(std::string(c.what) + (turned ? " turned" : "") + (full ? " full" : " light"));
        const SimpleState s = oriented(c.sfen, turned);
        DfpnTable table(alt(s.turn()));
        PieceStand pieces;
        EXPECT_EQ(runDefense(table, s, full, &pieces, c.repeatDepth), c.answer);
        EXPECT_EQ(pieces, c.pieces);
        // One node for each counted answer and none for a repetition; the table stays empty in
        // every case.
        EXPECT_EQ(searcherDfpnOracle().nodeCount(), c.counted ? 1u : 0u);
        EXPECT_EQ(table.size(), 0u);
      }
    }
  }
}

// The node is staged one frame past MAX_ATTACK_DEPTH, with only the parent's path entry and the
// node's key, path and White hand filled in. Both forms must throw DepthLimitReached and write
// throw -1 to stderr.
TEST(DfpnOracleTest, AReplayDeeperThanTheTreeAllowsIsAbandoned) {
  for (const bool turned : {false, true}) {
    for (const bool full : {false, true}) {
      SCOPED_TRACE(std::string(turned ? "turned" : "") + (full ? " full" : " light"));
      const SimpleState s = oriented("4k4/9/9/9/9/9/9/9/4K4 b G 1", turned);
      DfpnTable table(s.turn());
      Dfpn& dfpn = searcherDfpnOracle();
      dfpn.setTable(&table);
      const NumEffectState state(s);
      const HashKey key = HashKey::fromState(state);
      dfpn.beginSearchForTesting(state, key, PathEncoding(state.turn()), 1000, MOVE_INVALID);
      DfpnSearchTree& tree = dfpn.tree();
      const int deep = Dfpn::MAX_ATTACK_DEPTH + 1;
      DfpnPathEntry parent;
      tree.frames[deep - 1].path_entry = &parent;
      tree.frames[deep].key = key;
      tree.frames[deep].path = PathEncoding(state.turn());
      tree.frames[deep].white_hand = PieceStand::fromState(WHITE, state);
      tree.depth = deep;
      const DfpnOracle oracle{key, PieceStand::fromState(WHITE, state)};
      // Collects stderr while in scope, for the check below.
      test::StderrCapture captured;
      const bool black = state.turn() == BLACK;
      if (full)
        EXPECT_THROW(black ? dfpn.proofOracleAttack<BLACK>(oracle) : dfpn.proofOracleAttack<WHITE>(oracle),
                     Dfpn::DepthLimitReached);
      else
        EXPECT_THROW(black ? dfpn.proofOracleAttackLight<BLACK>(oracle) : dfpn.proofOracleAttackLight<WHITE>(oracle),
                     Dfpn::DepthLimitReached);
      EXPECT_EQ(captured.text(), "throw -1\n");
      // Even when it leaves by the exception, the full form takes its path entry off the path.
      if (full) {
        EXPECT_FALSE(tree.frames[deep].path_entry->on_path);
      }
      tree.depth = 0;
      dfpn.setTable(nullptr);
    }
  }
}

// A rook mate that the 2-ply try finds with no oracle record at all: two nodes, and only the full
// root stores a record. Next, the oracle's proof ends in a pawn drop mate. The replay on the
// similar position, which has a BLACK pawn added on 9g, generates just that drop, marks the child
// PawnCheckmate and proves nothing.
TEST(DfpnOracleTest, AShortMateIsProvenByTheTryAndAPawnDropMateIsNoProof) {
  for (const bool turned : {false, true}) {
    for (const bool full : {false, true}) {
      SCOPED_TRACE(std::string(turned ? "turned" : "") + (full ? " full" : " light"));
      {  // proven by the 2-ply try without any oracle record; only the full root stores it
        const SimpleState s = oriented("8R/6k2/9/5K3/9/9/9/9/9 b R 1", turned);
        DfpnTable table(s.turn());
        const Replay r = replay(table, s, oracleOf(s), full);
        EXPECT_TRUE(r.result.isProven());
        EXPECT_EQ(r.nodes, 2u);
        EXPECT_EQ(table.size(), full ? 1u : 0u);
      }
      {  // the oracle mates by a pawn drop: the replay plays it and refuses the mate
        const SimpleState oracle = oriented("7lk/7p1/8K/9/9/9/9/9/9 b P 1", turned);
        const SimpleState similar = oriented("7lk/7p1/8K/9/9/9/P8/9/9 b P 1", turned);
        DfpnTable table(oracle.turn());
        const HashKey oracleKey = HashKey::fromState(oracle);
        DfpnRecord proven(oracleKey.blackStand(), PieceStand::fromState(WHITE, oracle));
        proven.proof_disproof = ProofDisproof(0, 1);
        proven.solved_state = DfpnRecord::PROVEN;
        // Stored in the coordinates of the board the oracle position is on, so it is rotated when
        // turned.
        proven.best_move = turned ? Move(Position(1, 2), PAWN, BLACK).rotate180() : Move(Position(1, 2), PAWN, BLACK);
        table.store(oracleKey, proven);
        const Replay r = replay(table, similar, oracleOf(oracle), full);
        EXPECT_FALSE(r.result.isProven()) << r.result;
        const DfpnFrame& root = searcherDfpnOracle().tree().frames[0];
        ASSERT_EQ(root.moves.size(), 1u);
        EXPECT_EQ(root.moves[0], proven.best_move);
        EXPECT_EQ(root.child_records[0].proof_disproof, ProofDisproof::PawnCheckmate());
      }
    }
  }
}

// The king boxed in by a gold, checked up the file: every escape is a drop. The first escape's
// position is disproven in the table, so the node is disproven by it: the drop adds one piece
// of its kind to the disproof pieces (the defender held one), and only the full node stores it.
TEST(DfpnOracleTest, AnEscapeDisprovenInTheTableDisprovesTheReplayNode) {
  for (const bool turned : {false, true}) {
    for (const bool full : {false, true}) {
      SCOPED_TRACE(std::string(turned ? "turned" : "") + (full ? " full" : " light"));
      const SimpleState s = oriented("8k/6G2/9/9/9/9/9/9/K7R w gs 1", turned);
      const NumEffectState state(s);
      move_generation::MoveVector escapes;
      if (s.turn() == WHITE)
        Dfpn::generateEscape<BLACK>(state, true, Position(), escapes);
      else
        Dfpn::generateEscape<WHITE>(state, true, Position(), escapes);
      ASSERT_FALSE(escapes.empty());
      const Move first = escapes[0];
      ASSERT_TRUE(first.isDrop());
      DfpnTable table(alt(s.turn()));
      const HashKey child = HashKey::fromState(state).newHashWithMove(first);
      // The child record is keyed by the hash after the escape and by White's hand as nextStand
      // gives it after the escape; (7, 0) with DISPROVEN marks the child disproven.
      DfpnRecord disproven(child.blackStand(), PieceStand::fromState(WHITE, state).nextStand(WHITE, first));
      disproven.proof_disproof = ProofDisproof(7, 0);
      disproven.solved_state = DfpnRecord::DISPROVEN;
      disproven.node_count = 3;
      table.store(child, disproven);
      PieceStand pieces;
      const ProofDisproof answer = runDefense(table, s, full, &pieces);
      EXPECT_EQ(answer, ProofDisproof(7, 0));
      PieceStand expected;
      expected.add(first.ptype());
      EXPECT_EQ(pieces, expected);
      // The child's record is already stored. The full node adds its own record; the light node
      // stores nothing.
      EXPECT_EQ(table.size(), full ? 2u : 1u);
    }
  }
}

// The boxed king again: the oracle's defender lacks the kind of the first drop. The light node
// gives up there; the full node goes on and replays the defended drop of the other kind.
TEST(DfpnOracleTest, ADropTheOracleCannotFollowEndsOnlyTheLightNode) {
  for (const bool turned : {false, true}) {
    const SimpleState s = oriented("8k/6G2/9/9/9/9/9/9/K7R w gs 1", turned);
    const NumEffectState state(s);
    move_generation::MoveVector escapes;
    if (s.turn() == WHITE)
      Dfpn::generateEscape<BLACK>(state, true, Position(), escapes);
    else
      Dfpn::generateEscape<WHITE>(state, true, Position(), escapes);
    ASSERT_TRUE(escapes[0].isDrop());
    PieceStand oracleHand;
    // One piece of the other kind, so the oracle's defender cannot make the first drop but can
    // make the drops of the other kind.
    oracleHand.add(escapes[0].ptype() == GOLD ? SILVER : GOLD);
    // Indexed by full: [0] holds the light count, [1] the full count.
    std::uint32_t nodes[2] = {0, 0};
    for (const bool full : {false, true}) {
      SCOPED_TRACE(std::string(turned ? "turned" : "") + (full ? " full" : " light"));
      DfpnTable table(alt(s.turn()));
      EXPECT_FALSE(runDefense(table, s, full, nullptr, 0, &oracleHand).isSolved());
      nodes[full] = searcherDfpnOracle().nodeCount();
    }
    // The node itself and one try per escape; the full node replays more.
    EXPECT_EQ(nodes[0], 1u + escapes.size());
    EXPECT_GT(nodes[1], nodes[0]);
  }
}

// The same board earlier on the path with the attacker holding at least as much: the full replay
// node answers (1, 1) uncounted and remembers its path as a loop; an entry of exactly its own
// hand is its own entry, no loop.
TEST(DfpnOracleTest, TheFullReplayNodeStopsAtALoopThroughADominatingEntry) {
  // Runs on the board as given only. An earlier path entry for the same board, with one pawn more
  // or fewer in Black's hand, stands for a repetition. With BLACK attacking, an extra pawn in
  // Black's hand gives a loop; with WHITE attacking, one pawn fewer does. The opposite change
  // gives no loop.
  struct Case {
    const char* sfen;
    int extraBlackPawns;  // the other entry's BLACK hand: the node's plus (or minus) pawns
    bool loop;
  };
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b G 1", 1, true},    {"4k4/9/9/9/9/9/9/9/4K4 w gP 1", -1, true},
      {"4k4/9/9/9/9/9/9/9/4K4 b G 1", 0, false},   {"4k4/9/9/9/9/9/9/9/4K4 w gP 1", 0, false},
      {"4k4/9/9/9/9/9/9/9/4K4 b GP 1", -1, false}, {"4k4/9/9/9/9/9/9/9/4K4 w g 1", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sfen) + " " + std::to_string(c.extraBlackPawns));
    const SimpleState s = test::stateFromSfen(c.sfen);
    DfpnTable table(s.turn());
    Dfpn& dfpn = searcherDfpnOracle();
    dfpn.setTable(&table);
    const NumEffectState state(s);
    const HashKey key = HashKey::fromState(state);
    dfpn.beginSearchForTesting(state, key, PathEncoding(state.turn()), 1000, MOVE_INVALID);
    // Starts from the node's own Black hand; each minus case holds a pawn to remove.
    PieceStand hand = key.blackStand();
    if (c.extraBlackPawns > 0) hand.add(PAWN);
    if (c.extraBlackPawns < 0) hand.sub(PAWN);
    // The entry list for this board key. addEntry adds an entry for the altered hand, marked on
    // the path as an ancestor's entry would be.
    DfpnPathEntry*& head = dfpn.pathTable().entries(key);
    dfpn.pathTable().addEntry(head, hand)->on_path = true;
    const DfpnOracle oracle{key, PieceStand::fromState(WHITE, state)};
    if (s.turn() == BLACK)
      dfpn.proofOracleAttack<BLACK>(oracle);
    else
      dfpn.proofOracleAttack<WHITE>(oracle);
    const DfpnFrame& root = dfpn.tree().frames[0];
    ASSERT_NE(root.path_entry, nullptr);
    EXPECT_FALSE(root.path_entry->on_path);
    EXPECT_EQ(root.path_entry->hasLoopPath(root.path.code()), c.loop);
    // A loop ends the node with (1, 1) before any node is counted; otherwise two nodes are
    // counted.
    EXPECT_EQ(dfpn.nodeCount(), c.loop ? 0u : 2u);
    if (c.loop) {
      EXPECT_EQ(root.record.proof_disproof, ProofDisproof(1, 1));
    }
    dfpn.setTable(nullptr);
  }
}

// The recapture square is fixed at the first expansion of a record: one already in the record is
// kept whatever the last moves are now; a fresh record gets the defender king's square here (the
// root frame has no recapture pattern).
TEST(DfpnOracleTest, TheInterpositionSquareIsFixedOnce) {
  for (const bool turned : {false, true}) {
    for (const bool full : {false, true}) {
      for (const bool stored : {false, true}) {
        SCOPED_TRACE(std::string(turned ? "turned" : "") + (full ? " full" : " light") + (stored ? " stored" : ""));
        const SimpleState s = oriented("8k/6G2/9/9/9/9/9/9/K7R w gs 1", turned);
        const NumEffectState state(s);
        const HashKey key = HashKey::fromState(state);
        // 1e differs from the defender king's square, 1a, so the two outcomes can be told apart;
        // it is rotated when turned.
        const Position kept = turned ? Position(1, 5).rotate180() : Position(1, 5);
        DfpnTable table(alt(s.turn()));
        // A searched record, (2, 2) with one node, whose square is already set.
        if (stored) {
          DfpnRecord record(key.blackStand(), PieceStand::fromState(WHITE, state));
          record.proof_disproof = ProofDisproof(2, 2);
          record.node_count = 1;
          record.interposition_square = kept;
          table.store(key, record);
        }
        runDefense(table, s, full);
        const Position king = state.kingSquareOf(s.turn());
        EXPECT_EQ(searcherDfpnOracle().tree().frames[0].record.interposition_square, stored ? kept : king);
      }
    }
  }
}

}  // namespace
}  // namespace zuk::checkmate

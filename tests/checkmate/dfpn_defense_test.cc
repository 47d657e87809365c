/*
 * Tests the df-pn defence node on small positions where the side to move is in check. Each test
 * writes records for the escapes' children (and sometimes for the node itself) into a fresh table,
 * then runs the node once. It then reads the returned record, the frame, the table, and the
 * scripted attack hook. load comes first, since escapes_ and key_ feed every other helper. Each
 * body runs with BLACK attacking and again on the turned board, and TearDown unbinds the hooks
 * from the shared Dfpn.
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

using AttackScript = test::ScriptedNode;

using test::stand;

// A defence node on a fixture (WHITE to move and in check, or turned round) whose escapes'
// children are records written into the table beforehand, and whose attack nodes are the script.
class DfpnDefenseTest : public ::testing::Test {
 protected:
  static Dfpn& dfpn() { return test::sharedDfpn(); }

  // The attacker is the side not to move. fullWidth is passed straight to the escape generator,
  // with an empty Position as its square argument, so escapes_ indices match the list the node
  // builds under the same setting.
  void load(const std::string& sfen, bool turned, bool fullWidth = false) {
    const state::SimpleState base = test::stateFromSfen(sfen);
    state_ = NumEffectState(turned ? test::flipped(base) : base);
    key_ = HashKey::fromState(state_);
    attacker_ = alt(state_.turn());
    table_ = std::make_unique<DfpnTable>(attacker_);
    dfpn().setTable(table_.get());
    // The script is replaced before it is installed, so each load starts with no recorded attack
    // calls.
    script_ = AttackScript();
    dfpn().setAttackScriptForTesting(&AttackScript::run, &script_);
    escapes_.clear();
    if (attacker_ == BLACK)
      Dfpn::generateEscape<BLACK>(state_, fullWidth, Position(), escapes_);
    else
      Dfpn::generateEscape<WHITE>(state_, fullWidth, Position(), escapes_);
  }
  void TearDown() override {
    dfpn().setAttackScriptForTesting(nullptr, nullptr);
    dfpn().setTable(nullptr);
  }

  // Returns -1 when m is not generated; callers assert before using the index.
  int indexOf(Move m) const {
    for (std::size_t i = 0; i < escapes_.size(); ++i)
      if (escapes_[i] == m) return static_cast<int>(i);
    return -1;
  }
  // A move written for WHITE is flipped on the turned board, so one literal serves both runs.
  Move mine(Move white) const { return attacker_ == BLACK ? white : test::flipped(white); }
  HashKey childKey(int i) const { return key_.newHashWithMove(escapes_[i]); }

  // The record is keyed by the position after escapes_[i]. best is recorded as the reply, and a
  // nodeCount of 0 marks an escape that was never searched.
  void storeChild(int i, ProofDisproof pd, std::uint32_t nodeCount = 1, PieceStand pieces = PieceStand(),
                  Move best = MOVE_INVALID) {
    const HashKey child = childKey(i);
    DfpnRecord record(child.blackStand(), PieceStand());
    record.proof_disproof = pd;
    record.node_count = nodeCount;
    record.proof_disproof_pieces = pieces;
    record.best_move = best;
    table_->store(child, record);
  }
  // Gives every escape the same child record; tests then overwrite the few escapes they care
  // about.
  void storeAllChildren(ProofDisproof pd) {
    for (std::size_t i = 0; i < escapes_.size(); ++i) storeChild(static_cast<int>(i), pd);
  }
  // The node's own record: the escapes outside `live` (below 64) marked refuted.
  void storeNode(const std::vector<int>& live, std::uint8_t allEscapes, std::uint32_t minSolved = 0xfffffff,
                 std::uint64_t confluent = 0) {
    // Marks the escapes below 64 that are outside live as refuted. allEscapes goes into
    // all_escapes and confluent into repeated_path_children. The record is stored under WHITE's
    // hand, as stored() probes it.
    DfpnRecord record(key_.blackStand(), PieceStand::fromState(WHITE, state_));
    record.proof_disproof = ProofDisproof(2, 2);
    for (int i = 0; i < std::min<int>(64, static_cast<int>(escapes_.size())); ++i)
      if (std::find(live.begin(), live.end(), i) == live.end()) record.solved_children |= std::uint64_t{1} << i;
    record.min_solved_child = minSolved;
    record.all_escapes = allEscapes;
    record.repeated_path_children = confluent;
    table_->store(key_, record);
  }

  // The node at depth 0, run directly; the escapes listed in `entries` have path-table entries
  // from an earlier visit (not on the path).
  const DfpnRecord& node(std::uint32_t limit, ProofDisproof threshold, const std::vector<int>& entries = {}) {
    // The path starts at depth 7 for the side to move, and the tree and path table are reset
    // before the entries below are added.
    dfpn().beginSearchForTesting(state_, key_, PathEncoding(state_.turn(), 7), limit, MOVE_INVALID);
    DfpnPathTable& paths = dfpn().pathTable();
    for (int i : entries) {
      const HashKey child = childKey(i);
      // A distance of 3 gives the escape a path entry from an earlier visit that is not on the
      // current path.
      paths.addEntry(paths.entries(child), child.blackStand())->distance = 3;
    }
    dfpn().tree().frames[0].threshold = threshold;
    if (attacker_ == BLACK)
      dfpn().defense<BLACK>();
    else
      dfpn().defense<WHITE>();
    return dfpn().tree().frames[0].record;
  }
  // frame and stored both read what the last node call left behind: the root frame and the table
  // record under WHITE's hand.
  const DfpnFrame& frame() const { return dfpn().tree().frames[0]; }
  DfpnRecord stored() const { return table_->probe(key_, PieceStand::fromState(WHITE, state_)); }

  NumEffectState state_;
  HashKey key_;
  Player attacker_ = BLACK;
  std::unique_ptr<DfpnTable> table_;
  AttackScript script_;
  move_generation::MoveVector escapes_;
};

// Runs body on the fixture as written, then turned round, and tags failures with the attacking
// side.
void forBothPlayersDfpnDefense(const std::function<void(bool)>& body) {
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "WHITE attacks" : "BLACK attacks");
    body(turned);
  }
}

// Thresholds of 1000 sit well above every child value these tests store, so neither threshold
// stops a pass early.
const ProofDisproof WIDE(1000, 1000);

// With no escapes the node is PROVEN as NoEscape and stored nowhere. For a rook checking from afar
// its pieces are the attacker's hand, a knight and three pawns. For a double check or an adjacent
// check they are empty.
TEST_F(DfpnDefenseTest, NoEscapeIsNotStoredAndNeedsThePiecesThatCouldHaveInterposed) {
  struct Case {
    const char* name;
    const char* sfen;
    PieceStand pieces;
  };
  const Case cases[] = {
      {"a rook from afar: every kind the defender lacks", "k8/2G6/9/9/R8/9/9/9/4K4 w N3P 1",
       stand({{KNIGHT, 1}, {PAWN, 3}})},
      {"a double check: nothing", "k8/2G6/1N7/9/R8/9/9/9/4K4 w N3P 1", PieceStand()},
      {"an adjacent check: nothing", "k8/1G7/1P7/9/9/9/9/9/4K4 w N3P 1", PieceStand()},
  };
  for (const Case& c : cases) {
    forBothPlayersDfpnDefense([&](bool turned) {
      SCOPED_TRACE(c.name);
      load(c.sfen, turned);
      const DfpnRecord& record = node(1000, WIDE);
      EXPECT_EQ(record.proof_disproof, ProofDisproof::NoEscape());
      EXPECT_EQ(record.solved_state, DfpnRecord::PROVEN);
      EXPECT_EQ(record.proof_disproof_pieces, c.pieces);
      EXPECT_EQ(table_->size(), 0u);
    });
  }
}

// When every escape is mated, the first visit returns (1, 1) and stores all_escapes 1. The second
// visit proves Checkmate with all_escapes 2. A single hasEscapeMove call at the root makes both
// visits.
TEST_F(DfpnDefenseTest, AllEscapesRefutedOnTheNarrowListAsksForTheFullListFirst) {
  forBothPlayersDfpnDefense([&](bool turned) {
    load("4k4/4G4/9/9/9/9/9/9/4K4 w - 1", turned);
    storeAllChildren(ProofDisproof::Checkmate());
    EXPECT_EQ(node(1000, WIDE).proof_disproof, ProofDisproof(1, 1));
    EXPECT_EQ(stored().proof_disproof, ProofDisproof(1, 1));
    EXPECT_EQ(stored().all_escapes, 1);
    const DfpnRecord& again = node(1000, WIDE);
    EXPECT_EQ(again.proof_disproof, ProofDisproof::Checkmate());
    EXPECT_EQ(again.all_escapes, 2);
    EXPECT_EQ(stored().proof_disproof, ProofDisproof::Checkmate());
    // The root does both visits in one question.
    table_->clear();
    storeAllChildren(ProofDisproof::Checkmate());
    EXPECT_EQ(dfpn().hasEscapeMove(state_, key_, PathEncoding(state_.turn()), 1000, MOVE_INVALID),
              ProofDisproof::Checkmate());
  });
}

// The recorded capture square holds a piece whose capture answers no check: the narrow list is
// empty, and the full list is searched at once.
TEST_F(DfpnDefenseTest, AnEmptyNarrowListFallsBackOnTheFullList) {
  // The record names an interposition square, but capturing the piece there answers no check. The
  // node therefore uses all_escapes 2, and its frame holds every generated escape.
  forBothPlayersDfpnDefense([&](bool turned) {
    load("4k4/7s1/6P2/9/4R4/9/9/9/4K4 w - 1", turned, true);
    ASSERT_GT(escapes_.size(), 1u);
    storeAllChildren(ProofDisproof(5, 5));
    DfpnRecord record(key_.blackStand(), PieceStand());
    record.proof_disproof = ProofDisproof(2, 2);
    record.interposition_square = turned ? Position(7, 7) : Position(3, 3);
    table_->store(key_, record);
    const DfpnRecord& result = node(3, WIDE);
    EXPECT_EQ(result.all_escapes, 2);
    EXPECT_EQ(frame().moves.size(), escapes_.size());
  });
}

// One escape reads NoCheckmate, so the node is disproved and that escape becomes its best move.
// The pieces are the child's plus a dropped gold, so {S1} gives {S1, G1}, and they stay at one
// gold when the child already needs one. The king's capture of the gold takes it off the child's
// {G1, P1}, giving {P1}. No attack node is run.
TEST_F(DfpnDefenseTest, AnEscapeThatIsNotMatedDisprovesTheNodeWithItsPieces) {
  struct Case {
    const char* name;
    const char* sfen;
    Move escape;
    PieceStand childPieces;
    PieceStand pieces;
  };
  const Move goldDrop = Move(Position(5, 3), GOLD, WHITE);
  const Move kingTakes = Move(Position(5, 1), Position(5, 2), KING, GOLD, false, WHITE);
  const Case cases[] = {
      {"a drop adds its piece", "4k4/9/9/9/4R4/9/9/9/4K4 w g 1", goldDrop, stand({{SILVER, 1}}),
       stand({{SILVER, 1}, {GOLD, 1}})},
      {"a drop whose child needs all the defender holds of the kind", "4k4/9/9/9/4R4/9/9/9/4K4 w g 1", goldDrop,
       stand({{GOLD, 1}}), stand({{GOLD, 1}})},
      {"a capture gives its piece back", "4k4/4G4/9/9/9/9/9/9/4K4 w - 1", kingTakes, stand({{GOLD, 1}, {PAWN, 1}}),
       stand({{PAWN, 1}})},
      {"a capture of a kind the child does not need", "4k4/4G4/9/9/9/9/9/9/4K4 w - 1", kingTakes, stand({{PAWN, 1}}),
       stand({{PAWN, 1}})},
  };
  for (const Case& c : cases) {
    forBothPlayersDfpnDefense([&](bool turned) {
      SCOPED_TRACE(c.name);
      load(c.sfen, turned);
      storeAllChildren(ProofDisproof(5, 5));
      const int i = indexOf(mine(c.escape));
      ASSERT_GE(i, 0);
      storeChild(i, ProofDisproof::NoCheckmate(), 4, c.childPieces);
      const DfpnRecord& record = node(1000, WIDE);
      EXPECT_EQ(record.proof_disproof, ProofDisproof::NoCheckmate());
      EXPECT_EQ(record.best_move, mine(c.escape));
      EXPECT_EQ(record.proof_disproof_pieces, c.pieces);
      EXPECT_EQ(record.solved_state, DfpnRecord::DISPROVEN);
      EXPECT_EQ(stored().proof_disproof, ProofDisproof::NoCheckmate());
      EXPECT_TRUE(script_.moves.empty());
    });
  }
}

// Fourteen promoted pawns beside the file of a rook check, and every kind in hand: 78 escapes.
constexpr const char* MANY_ESCAPES = "4k4/3+p1+p3/3+p1+p3/3+p1+p3/3+p1+p3/3+p1+p3/3+p1+p3/3+p1+p3/4R3K w rbgsnlp 1";

// The node's record marks escapes 0..63 refuted, and escapes from index 64 on count through their
// own records. With all of them Checkmate the node is Checkmate. Opening escape 70 at (5, 7) makes
// the node's value (5, 7).
TEST_F(DfpnDefenseTest, EscapesBeyondTheMasksCountWithTheirRecords) {
  forBothPlayersDfpnDefense([&](bool turned) {
    load(MANY_ESCAPES, turned, true);
    ASSERT_GT(escapes_.size(), 70u);
    storeNode({}, 2, ProofDisproof::Checkmate().disproof());
    for (std::size_t i = 64; i < escapes_.size(); ++i) storeChild(static_cast<int>(i), ProofDisproof::Checkmate());
    EXPECT_EQ(node(1000, WIDE).proof_disproof, ProofDisproof::Checkmate());

    load(MANY_ESCAPES, turned, true);
    storeNode({}, 2, ProofDisproof::Checkmate().disproof());
    for (std::size_t i = 64; i < escapes_.size(); ++i) storeChild(static_cast<int>(i), ProofDisproof::Checkmate());
    storeChild(70, ProofDisproof(5, 7));
    EXPECT_EQ(node(3, WIDE).proof_disproof, ProofDisproof(5, 7));
  });
}

// Proof numbers of open escapes that add up to 2^32 must not wrap to a proof.
TEST_F(DfpnDefenseTest, ASumOfLargeProofsSaturatesInsteadOfWrapping) {
  // Thirty-two open escapes with proof 0x8000000 (2^27) add up to 2^32. The expected proof is the
  // saturated value, and the disproof is their minimum, 9.
  forBothPlayersDfpnDefense([&](bool turned) {
    load(MANY_ESCAPES, turned, true);
    std::vector<int> live;
    for (int i = 0; i < 32; ++i) live.push_back(i);
    storeNode(live, 2);
    for (int i : live) storeChild(i, ProofDisproof(0x8000000, 9));
    for (std::size_t i = 64; i < escapes_.size(); ++i) storeChild(static_cast<int>(i), ProofDisproof::Checkmate());
    const ProofDisproof answer = node(3, ProofDisproof(0xfffffff, 1000)).proof_disproof;
    EXPECT_EQ(answer, ProofDisproof(268435449, 9));
  });
}

// A silver check that the king can take or step away from: three escapes.
constexpr const char* SILVER_CHECK = "4k4/4S4/9/9/9/9/9/9/4K4 w - 1";

// The proofs 70 + 50 + 30 = 150 exceed the threshold of 120, which is lifted to 151. Escape 0 gets
// 151 minus the other 80, which is 71. In the second run 40 + 30 + 20 = 90 already reaches 80, so
// no child runs and the node returns (90, 5).
TEST_F(DfpnDefenseTest, TheFirstPassRaisesALowProofThresholdAboveOneHundredOnly) {
  forBothPlayersDfpnDefense([&](bool turned) {
    load(SILVER_CHECK, turned);
    ASSERT_EQ(escapes_.size(), 3u);
    storeChild(0, ProofDisproof(70, 5));
    storeChild(1, ProofDisproof(50, 6));
    storeChild(2, ProofDisproof(30, 7));
    node(200, ProofDisproof(120, 1000));
    EXPECT_EQ(frame().threshold, ProofDisproof(151, 1000));
    ASSERT_GE(script_.thresholds.size(), 1u);
    EXPECT_EQ(script_.moves[0], escapes_[0]);
    EXPECT_EQ(script_.thresholds[0].proof(), 151u - (150u - 70u));
    // The disproof threshold: at most second + average (1: no estimate was made).
    EXPECT_EQ(script_.thresholds[0].disproof(), 6u + 1u);

    load(SILVER_CHECK, turned);
    storeChild(0, ProofDisproof(40, 5));
    storeChild(1, ProofDisproof(30, 6));
    storeChild(2, ProofDisproof(20, 7));
    EXPECT_EQ(node(1000, ProofDisproof(80, 1000)).proof_disproof, ProofDisproof(90, 5));
    EXPECT_EQ(frame().threshold, ProofDisproof(80, 1000));
    EXPECT_TRUE(script_.thresholds.empty());

    // The disproofs are 5, 6 and 7. With a disproof threshold of 4 nothing runs; with 6 the first
    // escape gets 6.
    load(SILVER_CHECK, turned);
    storeChild(0, ProofDisproof(4, 5));
    storeChild(1, ProofDisproof(3, 6));
    storeChild(2, ProofDisproof(2, 7));
    node(12, ProofDisproof(1000, 4));
    EXPECT_EQ(script_.thresholds.size(), 0u);  // the smallest disproof already reaches 4
    node(12, ProofDisproof(1000, 6));
    ASSERT_GE(script_.thresholds.size(), 1u);
    EXPECT_EQ(script_.thresholds[0].disproof(), 6u);  // min(6, second 6 + 1)
  });
}

// An escape whose disproof number equals the smallest of the refuted escapes still leads the
// pass, so the node searches it instead of ending with an open escape.
TEST_F(DfpnDefenseTest, AnEscapeTyingWithTheRefutedMinimumIsSearched) {
  // Escapes 0 and 2 are marked refuted with minimum 5, and escape 1's disproof is also 5, so the
  // script must be called first on escape 1.
  forBothPlayersDfpnDefense([&](bool turned) {
    load(SILVER_CHECK, turned);
    storeChild(1, ProofDisproof(8, 5));
    storeNode({1}, 0, 5);
    node(100, WIDE);
    ASSERT_FALSE(script_.moves.empty());
    EXPECT_EQ(script_.moves[0], escapes_[1]);
  });
}

// The promoting and plain captures of the gold sit next to each other in the list. Only the first
// of the pair counts: the proof sums 10 over every escape but one, and the disproof is the first
// move's 3, not the second move's 2.
TEST_F(DfpnDefenseTest, OfAPromotionPairOnlyTheFirstCounts) {
  const Move promoting = Move(Position(4, 8), Position(5, 9), PSILVER, GOLD, true, WHITE);
  const Move plain = Move(Position(4, 8), Position(5, 9), SILVER, GOLD, false, WHITE);
  forBothPlayersDfpnDefense([&](bool turned) {
    load("K8/9/9/9/9/9/9/4ks3/4G4 w - 1", turned);
    const int first = indexOf(mine(promoting)), second = indexOf(mine(plain));
    ASSERT_GE(first, 0);
    ASSERT_EQ(second, first + 1);
    storeAllChildren(ProofDisproof(10, 9));
    storeChild(first, ProofDisproof(10, 3));
    storeChild(second, ProofDisproof(10, 2));
    const std::uint32_t counted = static_cast<std::uint32_t>(escapes_.size()) - 1;
    EXPECT_EQ(node(3, WIDE).proof_disproof, ProofDisproof(10 * counted, 3));
  });
}

// Undefended gold drops on 5c and 5d with path entries count only their largest proof, 30.
// Unvisited, they sum to 20 + 30 = 50.
TEST_F(DfpnDefenseTest, UndefendedDropsAndConfluentEscapesCountTheirLargestProofOnce) {
  const Move drop3 = Move(Position(5, 3), GOLD, WHITE), drop4 = Move(Position(5, 4), GOLD, WHITE);
  const Move drop2 = Move(Position(5, 2), GOLD, WHITE);
  forBothPlayersDfpnDefense([&](bool turned) {
    load("4k4/9/9/9/4R4/9/9/9/4K4 w g 1", turned);
    std::vector<int> all;
    for (std::size_t i = 0; i < escapes_.size(); ++i) all.push_back(static_cast<int>(i));
    storeAllChildren(ProofDisproof(5, 9));
    storeChild(indexOf(mine(drop3)), ProofDisproof(20, 9));
    storeChild(indexOf(mine(drop4)), ProofDisproof(30, 9));
    const std::uint32_t others = 5 * static_cast<std::uint32_t>(escapes_.size() - 2);
    // The drop on 5b is defended by the king: it is summed.
    ASSERT_GE(indexOf(mine(drop2)), 0);
    EXPECT_EQ(node(3, WIDE, all).proof_disproof.proof(), others + 30);
    EXPECT_EQ(node(3, WIDE).proof_disproof.proof(), others + 50);

    // Two confluent king moves.
    load("4k4/9/9/9/4R4/9/9/9/4K4 w - 1", turned);
    all.clear();
    for (std::size_t i = 0; i < escapes_.size(); ++i) all.push_back(static_cast<int>(i));
    storeAllChildren(ProofDisproof(5, 9));
    storeChild(0, ProofDisproof(40, 9));
    storeChild(1, ProofDisproof(60, 9));
    // King moves 0 and 1 are marked confluent. With entries their proofs 40 and 60 count once, as
    // 60; without entries they add up to 100.
    storeNode(all, 0, 0xfffffff, 0b11);
    const std::uint32_t rest = 5 * static_cast<std::uint32_t>(escapes_.size() - 2);
    EXPECT_EQ(node(3, WIDE, all).proof_disproof.proof(), rest + 60);
    storeNode(all, 0, 0xfffffff, 0b11);
    EXPECT_EQ(node(3, WIDE).proof_disproof.proof(), rest + 100);
  });
}

// Every escape is marked refuted and none is beyond 64, so nothing is left to count. The node is
// Checkmate and its path entry's distance is -1.
TEST_F(DfpnDefenseTest, APassWithNothingToCountSetsTheDistanceBelowZero) {
  forBothPlayersDfpnDefense([&](bool turned) {
    load("4k4/9/9/9/4R4/9/9/9/4K4 w - 1", turned);
    storeNode({}, 2, ProofDisproof::Checkmate().disproof());
    const DfpnRecord& record = node(1000, WIDE);
    EXPECT_EQ(record.proof_disproof, ProofDisproof::Checkmate());
    EXPECT_EQ(frame().path_entry->distance, -1);
  });
}

// A single live king move that has been searched (count 3) and has a recorded reply sets
// defense_flag to 1 on the node and in the table. Two live king moves leave it at 0 and sum their
// proofs, 5 + 7 = 12. A king move with count 0 leaves it at 0.
TEST_F(DfpnDefenseTest, SearchedKingMovesWithOneReplyTakeTheMaximum) {
  forBothPlayersDfpnDefense([&](bool turned) {
    load("4k4/9/9/9/4R4/9/9/9/4K4 w - 1", turned);
    const Move kingLeft = mine(Move(Position(5, 1), Position(4, 2), KING, PTYPE_EMPTY, false, WHITE));
    const Move kingRight = mine(Move(Position(5, 1), Position(6, 2), KING, PTYPE_EMPTY, false, WHITE));
    const Move reply = mine(Move(Position(5, 5), Position(4, 5), ROOK, PTYPE_EMPTY, false, BLACK));
    const Move otherReply = mine(Move(Position(5, 5), Position(6, 5), ROOK, PTYPE_EMPTY, false, BLACK));
    const int left = indexOf(kingLeft), right = indexOf(kingRight);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    storeNode({left}, 0);
    storeChild(left, ProofDisproof(5, 9), 3, PieceStand(), reply);
    EXPECT_EQ(node(3, WIDE).defense_flag, 1);
    EXPECT_EQ(stored().defense_flag, 1);

    load("4k4/9/9/9/4R4/9/9/9/4K4 w - 1", turned);
    storeNode({left, right}, 0);
    storeChild(left, ProofDisproof(5, 9), 3, PieceStand(), reply);
    storeChild(right, ProofDisproof(7, 9), 3, PieceStand(), otherReply);
    const DfpnRecord& two = node(3, WIDE);
    EXPECT_EQ(two.defense_flag, 0);
    EXPECT_EQ(two.proof_disproof, ProofDisproof(12, 9));

    // Never searched: no maximum.
    load("4k4/9/9/9/4R4/9/9/9/4K4 w - 1", turned);
    storeNode({left}, 0);
    storeChild(left, ProofDisproof(5, 9), 0, PieceStand(), reply);
    EXPECT_EQ(node(3, WIDE).defense_flag, 0);
  });
}

}  // namespace
}  // namespace zuk::checkmate

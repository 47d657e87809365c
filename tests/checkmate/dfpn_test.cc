/*
 * Tests for the Dfpn searcher: its three root entries, the DfpnPathTable, the node entry that
 * finds loops and keeps path distances, the depth limit, capturesInterposition and analyze. All
 * tests share one searcher from searcherDfpn, so each resets what it set, chiefly the table
 * pointer, depth and test scripts. Root turns an SFEN into the state, hash key and root path the
 * entries take; turned runs it on the flipped board. DfpnNodeEntryTest builds frames and path
 * entries by hand and stubs the node bodies, so only the entry's own work is measured.
 */
#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "record/csa.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

namespace zuk::checkmate {
namespace {

using hash::BoardKey;
using hash::HashKey;
using state::NumEffectState;
using state::SimpleState;

// One searcherDfpn for the whole program: it is large, and every root entry starts afresh anyway.
Dfpn& searcherDfpn() { return test::sharedDfpn(); }

// The root of a search built from an SFEN, flipped when turned is set. The members are declared in
// this order so that key and path are built from the finished state.
struct Root {
  explicit Root(const std::string& sfen, bool turned = false)
      : state(turned ? test::flipped(test::stateFromSfen(sfen)) : test::stateFromSfen(sfen)),
        key(HashKey::fromState(state)),
        path(state.turn(), 7) {}
  NumEffectState state;
  HashKey key;
  PathEncoding path;
};

// Sentinels no root would produce, so a root that writes to its outputs is noticed.
const Move SENTINEL_MOVE = Move(Position(5, 5), GOLD, BLACK);
const PieceStand SENTINEL_PIECES(0x3);

TEST(DfpnRootTest, WithoutATableTheRootsAnswerOneOneAndWriteNothing) {
  Dfpn& dfpn = searcherDfpn();
  // Without a table, every root returns (1, 1) at once and leaves best, pieces and the PV as they
  // were.
  dfpn.setTable(nullptr);
  const Root attack("4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
  Move best = SENTINEL_MOVE;
  PieceStand pieces = SENTINEL_PIECES;
  std::vector<Move> pv = {SENTINEL_MOVE};
  EXPECT_EQ(dfpn.hasCheckmateMoveWithProofPieces(attack.state, attack.key, attack.path, 1000, best, pieces,
                                                 MOVE_INVALID, &pv),
            ProofDisproof(1, 1));
  EXPECT_EQ(dfpn.hasCheckmateMove(attack.state, attack.key, attack.path, 1000, best, MOVE_INVALID),
            ProofDisproof(1, 1));
  EXPECT_EQ(best, SENTINEL_MOVE);
  EXPECT_EQ(pieces, SENTINEL_PIECES);
  EXPECT_EQ(pv, std::vector<Move>{SENTINEL_MOVE});
  const Root inCheck("4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1");
  EXPECT_EQ(dfpn.hasEscapeMove(inCheck.state, inCheck.key, inCheck.path, 1000, MOVE_INVALID), ProofDisproof(1, 1));
}

TEST(DfpnRootTest, AnswersGivenWithoutSearching) {
  Dfpn& dfpn = searcherDfpn();
  DfpnTable table(BLACK);
  struct Case {
    const char* name;
    const char* sfen;
    bool escapeRoot;
    bool withTable;
  };
  const Case cases[] = {
      {"escape root, side to move not in check, no table", "4k4/9/9/9/9/9/9/9/4K4 w - 1", true, false},
      {"escape root, side to move not in check, with a table", "4k4/9/9/9/9/9/9/9/4K4 w - 1", true, true},
      {"escape root, side to move without a king", "9/9/9/9/9/9/9/9/4K4 w - 1", true, true},
      {"attack root, defender without a king", "9/9/9/9/9/9/9/9/4K4 b G 1", false, true},
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      const Root root(c.sfen, turned);
      // The table's attacker is the side not to move for an escape root, and the side to move for
      // an attack root.
      table.setAttack(alt(root.state.turn()));
      if (!c.escapeRoot) table.setAttack(root.state.turn());
      dfpn.setTable(c.withTable ? &table : nullptr);
      Move best = SENTINEL_MOVE;
      const ProofDisproof answer =
          c.escapeRoot ? dfpn.hasEscapeMove(root.state, root.key, root.path, 1000, MOVE_INVALID)
                       : dfpn.hasCheckmateMove(root.state, root.key, root.path, 1000, best, MOVE_INVALID);
      EXPECT_EQ(answer, ProofDisproof::NoCheckmate()) << c.name << (turned ? " (turned)" : "");
      EXPECT_EQ(best, SENTINEL_MOVE) << c.name;
      // A distance of -1 means the root never entered the path table.
      EXPECT_EQ(dfpn.pathTableDistance(root.key), -1) << c.name;
    }
  }
  // The shared searcher outlives this local table, so its pointer is cleared.
  dfpn.setTable(nullptr);
}

// Frame 0 as the roots leave it; the path table holds the root at the root path's depth, and
// nothing of an earlier search.
TEST(DfpnRootTest, RootsSetUpFrameZeroAndStartFromAnEmptyPathTable) {
  Dfpn& dfpn = searcherDfpn();
  DfpnTable table;
  const Move last = Move(Position(5, 2), PAWN, WHITE);
  for (const bool turned : {false, true}) {
    const Root first("4k4/9/9/9/9/9/9/9/4K4 b 2s 1", turned);
    const Root second("3k5/9/9/9/9/9/9/9/4K4 b 2s 1", turned);
    const Root escape("4k4/4G4/4P4/9/9/9/9/9/4K4 w S 1", turned);
    table.setAttack(first.state.turn());
    dfpn.setTable(&table);
    Move best;
    const ProofDisproof answer =
        dfpn.hasCheckmateMove(first.state, first.key, first.path, 1000, best, turned ? test::flipped(last) : last);
    EXPECT_EQ(answer, ProofDisproof::NoCheckmate());
    const DfpnFrame& root = dfpn.tree().frames[0];
    EXPECT_EQ(root.threshold, ProofDisproof(0x4000000, 0x4000000));
    EXPECT_EQ(root.key, first.key);
    EXPECT_EQ(root.path, first.path);
    EXPECT_EQ(root.last_move, turned ? test::flipped(last) : last);
    EXPECT_EQ(root.white_hand, PieceStand::fromState(WHITE, first.state));
    // The SFEN gives WHITE two silvers; on the turned board they belong to BLACK, and WHITE holds
    // none.
    EXPECT_EQ(root.white_hand.get(SILVER), turned ? 0u : 2u);
    EXPECT_EQ(dfpn.tree().depth, 0);
    EXPECT_TRUE(dfpn.tree().state == first.state);
    EXPECT_EQ(dfpn.nodeCount(), 2u);  // the node and its short mate try
    EXPECT_EQ(dfpn.nodeLimit(), 1000u);
    // The root's entry takes the root path's depth of 7 as its distance.
    EXPECT_EQ(dfpn.pathTableDistance(first.key), 7);

    // A new root starts from an empty path table, so the first root's entry is gone.
    dfpn.hasCheckmateMove(second.state, second.key, second.path, 1000, best, MOVE_INVALID);
    EXPECT_EQ(dfpn.pathTableDistance(second.key), 7);
    EXPECT_EQ(dfpn.pathTableDistance(first.key), -1);

    // For the escape root, the table attacks for the side not to move. The answer is NoEscape
    // within 50 nodes.
    table.setAttack(alt(escape.state.turn()));
    EXPECT_EQ(dfpn.hasEscapeMove(escape.state, escape.key, escape.path, 50, MOVE_INVALID), ProofDisproof::NoEscape());
    EXPECT_EQ(dfpn.pathTableDistance(escape.key), 7);
    EXPECT_EQ(dfpn.pathTableDistance(second.key), -1);
    // The escape root rewrites frame 0 with the same threshold and its own WHITE hand.
    EXPECT_EQ(dfpn.tree().frames[0].threshold, ProofDisproof(0x4000000, 0x4000000));
    EXPECT_EQ(dfpn.tree().frames[0].white_hand, PieceStand::fromState(WHITE, escape.state));
  }
  dfpn.setTable(nullptr);
}

// Clearing forgets the last search (its path table, counts, table and poll verdict) and the
// escape check setting, as a new searcher has them; the caller's poll and settings stay.
TEST(DfpnRootTest, ClearForgetsTheLastSearchAndKeepsTheCallersSettings) {
  // Counts its calls and asks to stop at the first one, so every search stops at its first poll.
  struct Poll {
    int calls = 0;
    static bool stop(void* context) { return ++static_cast<Poll*>(context)->calls >= 1; }
  };
  Dfpn& dfpn = searcherDfpn();
  DfpnTable table;
  const Root root("k8/9/9/9/9/9/9/2K6/9 b RBL 1");  // a mate of seven plies: the search descends
  Poll poll;
  dfpn.setTable(&table);
  dfpn.setVerifyFullEscapes(false);
  dfpn.setSimulateProofs(false);
  dfpn.setStopPoll(&Poll::stop, &poll, 4);
  Move best;
  // The poll stops the search, so the mate is not proven.
  EXPECT_FALSE(dfpn.hasCheckmateMove(root.state, root.key, root.path, 100000, best, MOVE_INVALID).isProven());
  ASSERT_TRUE(dfpn.stoppedByPoll());
  ASSERT_GT(dfpn.nodeCount(), 0u);
  ASSERT_EQ(dfpn.pathTableDistance(root.key), 7);
  // The path table, counts, poll verdict and table pointer are reset, and verifyFullEscapes
  // returns to true. simulateProofs keeps the false set above, and the table keeps its records.
  dfpn.clear();
  EXPECT_EQ(dfpn.table(), nullptr);
  EXPECT_EQ(dfpn.nodeCount(), 0u);
  EXPECT_EQ(dfpn.nodeLimit(), 0u);
  EXPECT_FALSE(dfpn.stoppedByPoll());
  EXPECT_TRUE(dfpn.verifyFullEscapes());
  EXPECT_EQ(dfpn.pathTableDistance(root.key), -1);
  EXPECT_EQ(dfpn.pathTable().boardCount(), 0u);
  EXPECT_FALSE(dfpn.simulateProofs());
  EXPECT_GT(table.size(), 0u) << "the table is the owner's";
  // The poll stays set: the next search is stopped again.
  dfpn.setTable(&table);
  EXPECT_FALSE(dfpn.hasCheckmateMove(root.state, root.key, root.path, 100000, best, MOVE_INVALID).isProven());
  // One call per search: each search stops at its first poll.
  EXPECT_EQ(poll.calls, 2);
  // Restores the shared searcher's poll and proof simulation for the tests that follow.
  dfpn.setStopPoll(nullptr, nullptr, 0);
  dfpn.setSimulateProofs(true);
  dfpn.clear();
}

// Six hundred boards with two hands each give 1200 entries, enough to grow the buckets beyond 600.
TEST(DfpnPathTableTest, EntriesSurviveGrowthAndClearingEmptiesTheTable) {
  DfpnPathTable table;
  EXPECT_EQ(table.bucketCount(), 193u);
  std::vector<HashKey> keys;
  for (std::uint32_t i = 0; i < 600; ++i) {
    for (std::uint32_t hand = 0; hand < 2; ++hand) {
      // The third word of each board key is i, so a lookup can check the distance stored for it
      // through key[2].
      keys.emplace_back(BoardKey(i * 7, i * 13, i, 5), hand << 18);
      DfpnPathEntry* entry = table.addEntry(table.entries(keys.back()), keys.back().blackStand());
      entry->distance = static_cast<int>(i);
      entry->pushLoopPath(PathEncoding(BLACK, static_cast<int>(hand)));
    }
  }
  EXPECT_EQ(table.boardCount(), 600u);
  EXPECT_GT(table.bucketCount(), 600u);
  for (const HashKey& key : keys) {
    const DfpnPathEntry* entry = table.find(key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->black_hand, key.blackStand());
    EXPECT_EQ(static_cast<std::uint32_t>(entry->distance), key[2]);
    EXPECT_TRUE(entry->hasLoopPath(0));
    EXPECT_FALSE(entry->hasLoopPath(2));
  }
  // Board 1's words with a hand never added must find nothing.
  EXPECT_EQ(table.find(HashKey(BoardKey(7, 13, 1, 5), 1u << 24)), nullptr);
  const std::size_t buckets = table.bucketCount();
  table.clear();
  EXPECT_EQ(table.boardCount(), 0u);
  EXPECT_EQ(table.bucketCount(), buckets);
  for (const HashKey& key : keys) EXPECT_EQ(table.find(key), nullptr);
  // Every bucket is usable again: refilled, each board holds only what was added since.
  for (std::size_t k = 0; k < keys.size(); k += 3) table.addEntry(table.entries(keys[k]), keys[k].blackStand());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const DfpnPathEntry* entry = table.find(keys[k]);
    EXPECT_EQ(entry != nullptr, k % 3 == 0) << k;
    if (entry != nullptr) {
      EXPECT_FALSE(entry->hasLoopPath(0));
    }
  }
}

// Hand-built frames for the node entry: keys of one board with chosen BLACK hands.
class DfpnNodeEntryTest : public ::testing::Test {
 protected:
  // The four words differ from board to board; BLACK's hand goes in through its flags.
  static HashKey keyWith(PieceStand blackHand, std::uint32_t board = 11) {
    return HashKey(BoardKey(board * 2, board, board + 5, board + 9), blackHand.getFlags());
  }
  static PieceStand hand(unsigned golds, unsigned pawns = 0) {
    PieceStand stand;
    stand.add(GOLD, golds);
    stand.add(PAWN, pawns);
    return stand;
  }

  // The node bodies after the entry are stubbed: these tests are about the entry alone.
  void SetUp() override {
    dfpn_.pathTable().clear();
    dfpn_.tree().depth = 0;
    dfpn_.setAttackScriptForTesting([](Dfpn&, void*) {}, nullptr);
    dfpn_.setDefenseScriptForTesting([](Dfpn&, void*) {}, nullptr);
  }
  // Restores the real node bodies on the shared searcher for the tests that follow.
  void TearDown() override {
    dfpn_.setAttackScriptForTesting(nullptr, nullptr);
    dfpn_.setDefenseScriptForTesting(nullptr, nullptr);
  }

  // An entry of the path table as an earlier node left it.
  DfpnPathEntry* placeEntry(const HashKey& key, bool onPath, int distance) {
    // entries(key) gives the board's list, and the entry is added to it under BLACK's hand from
    // the key.
    DfpnPathEntry* entry = dfpn_.pathTable().addEntry(dfpn_.pathTable().entries(key), key.blackStand());
    entry->on_path = onPath;
    entry->distance = distance;
    return entry;
  }

  // The frame at depth, below a parent whose entry has the given distance.
  DfpnFrame& frameAt(int depth, const HashKey& key, int parentDistance) {
    dfpn_.tree().depth = depth;
    DfpnFrame& frame = dfpn_.tree().frames[depth];
    frame.key = key;
    frame.path = PathEncoding(BLACK, 40);
    frame.path.pushMove(Move(Position(5, 5), GOLD, BLACK));
    frame.record.proof_disproof = ProofDisproof(9, 9);
    if (depth > 0)
      dfpn_.tree().frames[depth - 1].path_entry = placeEntry(keyWith(PieceStand(), 99), true, parentDistance);
    return frame;
  }

  template <Player P>
  std::uint32_t countedAttack() {
    const std::uint32_t before = dfpn_.nodeCount();
    dfpn_.attack<P>();
    return dfpn_.nodeCount() - before;
  }

  Dfpn& dfpn_ = searcherDfpn();
};

// With BLACK attacking, a loop is a node where BLACK holds no more than on the path. With WHITE
// attacking, it is a node where BLACK holds no less. Incomparable hands, and entries off the path,
// are never loops.
TEST_F(DfpnNodeEntryTest, InferiorLoopsAreAnsweredAtOnce) {
  struct Case {
    const char* name;
    Player attacker;
    PieceStand onPathHand;  // BLACK's hand of the entry on the path
    PieceStand nodeHand;    // BLACK's hand of the node
    bool onPath;
    bool loop;
  };
  const Case cases[] = {
      {"BLACK attacks holding less than on the path", BLACK, hand(2, 1), hand(1, 1), true, true},
      {"BLACK attacks holding more than on the path", BLACK, hand(1, 1), hand(2, 1), true, false},
      {"BLACK attacks holding more of one kind, less of another", BLACK, hand(2, 0), hand(1, 1), true, false},
      {"WHITE attacks, BLACK holding more than on the path", WHITE, hand(1, 1), hand(2, 1), true, true},
      {"WHITE attacks, BLACK holding less than on the path", WHITE, hand(2, 1), hand(1, 1), true, false},
      {"an entry off the path never loops", BLACK, hand(2, 1), hand(1, 1), false, false},
      {"an entry off the path never loops (WHITE)", WHITE, hand(1, 1), hand(2, 1), false, false},
  };
  // The node's own entry may already exist, off the path, in front of the other or behind it.
  enum class Own { ABSENT, IN_FRONT, BEHIND };
  for (const Case& c : cases) {
    for (const Own own : {Own::ABSENT, Own::IN_FRONT, Own::BEHIND}) {
      SetUp();
      // The node's own entry is placed behind the on-path entry, in front of it, or not at all.
      DfpnPathEntry* earlier = own == Own::BEHIND ? placeEntry(keyWith(c.nodeHand), false, 40) : nullptr;
      placeEntry(keyWith(c.onPathHand), c.onPath, 3);
      if (own == Own::IN_FRONT) earlier = placeEntry(keyWith(c.nodeHand), false, 40);
      DfpnFrame& frame = frameAt(5, keyWith(c.nodeHand), 20);
      const std::uint32_t counted = c.attacker == BLACK ? countedAttack<BLACK>() : countedAttack<WHITE>();
      ASSERT_NE(frame.path_entry, nullptr) << c.name;
      EXPECT_EQ(frame.path_entry->black_hand, c.nodeHand) << c.name;
      EXPECT_EQ(frame.record.proof_disproof, ProofDisproof(1, 1)) << c.name;
      // In every case the entry resets the frame's record to the default.
      EXPECT_EQ(frame.record, DfpnRecord()) << c.name;
      EXPECT_FALSE(frame.path_entry->on_path) << c.name;
      // The distance becomes the parent's 20 plus one, even where the node's own entry held 40.
      EXPECT_EQ(frame.path_entry->distance, 21) << c.name;
      EXPECT_EQ(counted, c.loop ? 0u : 1u) << c.name;
      // A loop is recorded on the node's entry under the frame's path.
      EXPECT_EQ(frame.path_entry->hasLoopPath(frame.path.code()), c.loop) << c.name;
      if (c.loop) {
        EXPECT_EQ(frame.path_entry->loop_paths->path, frame.path) << c.name;
      } else {
        EXPECT_EQ(frame.path_entry->loop_paths, nullptr) << c.name;
      }
      if (earlier != nullptr) {
        // An existing entry of the node's hand is reused, not duplicated.
        EXPECT_EQ(frame.path_entry, earlier) << c.name;
      }
    }
  }
}

TEST_F(DfpnNodeEntryTest, TheNodeEntryMarksTheEntryOnThePathWhileTheNodeIsOpen) {
  DfpnFrame& frame = frameAt(2, keyWith(hand(1)), 4);
  // False: the entry does not answer the node, and marks its entry as on the path.
  ASSERT_FALSE(dfpn_.enterNode<BLACK>());
  DfpnPathEntry* entry = frame.path_entry;
  EXPECT_TRUE(entry->on_path);
  EXPECT_EQ(dfpn_.pathTable().find(frame.key), entry);
  { const Dfpn::Visit visit(entry); }
  EXPECT_FALSE(entry->on_path);
}

// The same position already open on the path is not a loop: the node takes its entry, and
// leaving it clears the mark although the earlier occurrence is still open.
TEST_F(DfpnNodeEntryTest, AVisitingEntryOfTheSameHandIsTakenNotStopped) {
  DfpnPathEntry* open = placeEntry(keyWith(hand(1)), true, 3);
  placeEntry(keyWith(hand(2)), false, 3);
  DfpnFrame& frame = frameAt(6, keyWith(hand(1)), 8);
  EXPECT_EQ(countedAttack<BLACK>(), 1u);
  EXPECT_EQ(frame.path_entry, open);
  EXPECT_FALSE(open->on_path);
  EXPECT_EQ(open->loop_paths, nullptr);
  // The parent's distance of 8 would give 9, but the kept distance is 3, because distances only
  // decrease.
  EXPECT_EQ(open->distance, 3);
}

// Parent distance 10 gives 11, and 6 lowers it to 7. A parent of 30 leaves it at 7, whichever side
// attacks, and another hand has no entry.
TEST_F(DfpnNodeEntryTest, DistancesComeFromTheParentAndOnlyDecrease) {
  const HashKey key = keyWith(hand(1));
  frameAt(4, key, 10);
  dfpn_.defense<BLACK>();
  EXPECT_EQ(dfpn_.pathTableDistance(key), 11);
  frameAt(4, key, 6);
  dfpn_.defense<BLACK>();
  EXPECT_EQ(dfpn_.pathTableDistance(key), 7);
  frameAt(4, key, 30);
  dfpn_.defense<WHITE>();
  EXPECT_EQ(dfpn_.pathTableDistance(key), 7);
  EXPECT_EQ(dfpn_.pathTableDistance(keyWith(hand(2))), -1);
  // At the root the entry distance is the root path's depth.
  dfpn_.pathTable().clear();
  // At depth 0 no parent entry is placed, so the distance is the root path's depth.
  DfpnFrame& root = frameAt(0, key, 0);
  dfpn_.attack<WHITE>();
  EXPECT_EQ(dfpn_.pathTableDistance(key), root.path.depth());
  EXPECT_EQ(root.path.depth(), 41);
}

TEST_F(DfpnNodeEntryTest, AttackNodesBelowTheDepthLimitThrowAndLeaveThePath) {
  for (const bool white : {false, true}) {
    SetUp();
    // The deepest allowed attack node runs quietly and leaves the path.
    DfpnFrame& deepest = frameAt(Dfpn::MAX_ATTACK_DEPTH, keyWith(hand(1)), 100);
    // Captures stderr, so the throw's message can be checked.
    test::StderrCapture quiet;
    EXPECT_NO_THROW(white ? dfpn_.attack<WHITE>() : dfpn_.attack<BLACK>());
    EXPECT_EQ(quiet.text(), "");
    EXPECT_FALSE(deepest.path_entry->on_path);

    DfpnFrame& tooDeep = frameAt(Dfpn::MAX_ATTACK_DEPTH + 1, keyWith(hand(2)), 100);
    const std::uint32_t before = dfpn_.nodeCount();
    // One level deeper, the node is counted, a line is written to stderr, DepthLimitReached is
    // thrown, and the entry still leaves the path.
    EXPECT_THROW(white ? dfpn_.attack<WHITE>() : dfpn_.attack<BLACK>(), Dfpn::DepthLimitReached);
    EXPECT_EQ(quiet.text(), "throw -1\n");
    EXPECT_EQ(dfpn_.nodeCount(), before + 1);
    ASSERT_NE(tooDeep.path_entry, nullptr);
    EXPECT_FALSE(tooDeep.path_entry->on_path);
    // Defence nodes do not test the depth.
    frameAt(Dfpn::MAX_ATTACK_DEPTH + 2, keyWith(hand(3)), 100);
    EXPECT_NO_THROW(white ? dfpn_.defense<WHITE>() : dfpn_.defense<BLACK>());
  }
}

// At depth d, frames d-2, d-1 and d hold the previous check, the defence and the last check. The
// answer is true only when the defence is a non-capturing drop that the checking rook then takes,
// which needs a depth of at least 2.
TEST(DfpnPathTestTest, CapturesInterpositionOnlyWhenTheCheckerTakesAnInterposedPiece) {
  const Move check = Move(Position(5, 9), Position(5, 3), ROOK, PTYPE_EMPTY, false, BLACK);
  const Move interpose = Move(Position(5, 2), GOLD, WHITE);
  const Move takes = Move(Position(5, 3), Position(5, 2), ROOK, GOLD, false, BLACK);
  struct Case {
    const char* name;
    int depth;
    Move previousCheck, defence, lastCheck;
    bool expected;
  };
  const Case cases[] = {
      {"depth 0", 0, check, interpose, takes, false},
      {"depth 1", 1, check, interpose, takes, false},
      {"the checker takes the interposed piece", 2, check, interpose, takes, true},
      {"the same deeper in the tree", 9, check, interpose, takes, true},
      {"the defence captured", 2, check, Move(Position(4, 1), Position(5, 2), GOLD, PAWN, false, WHITE), takes, false},
      {"another piece takes", 2, check, interpose, Move(Position(6, 3), Position(5, 2), SILVER, GOLD, false, BLACK),
       false},
      {"no defence move", 2, check, MOVE_INVALID, takes, false},
      {"no previous check", 2, MOVE_INVALID, interpose, takes, false},
  };
  Dfpn& dfpn = searcherDfpn();
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      // Only normal moves are flipped; MOVE_INVALID is kept as it is.
      auto mine = [turned](Move m) { return turned && m.isNormal() ? test::flipped(m) : m; };
      dfpn.tree().depth = c.depth;
      if (c.depth >= 2) dfpn.tree().frames[c.depth - 2].last_move = mine(c.previousCheck);
      if (c.depth >= 1) dfpn.tree().frames[c.depth - 1].last_move = mine(c.defence);
      dfpn.tree().frames[c.depth].last_move = mine(c.lastCheck);
      EXPECT_EQ(dfpn.capturesInterposition(), c.expected) << c.name << (turned ? " (turned)" : "");
    }
  }
  // The shared searcher's depth is reset for the tests that follow.
  dfpn.tree().depth = 0;
}

// The state as its stream operator writes it; analyze is expected to end with this text.
std::string boardText(const NumEffectState& state) {
  std::ostringstream os;
  os << state;
  return os.str();
}

// For each move of the line, analyze writes the move's index, the move, the path after it and the
// table's best move in CSA text. A second line gives the proof numbers, the node count, the path
// distance and the loop paths, followed by one indented line per escape. The board after the line
// comes last.
TEST(DfpnAnalyzeTest, ListsWhatTheTablesKnowAlongTheLineThenTheBoard) {
  Dfpn& dfpn = searcherDfpn();
  DfpnTable table(BLACK);
  dfpn.setTable(&table);
  const Root start("4k4/9/9/9/9/9/9/9/4K4 b G 1");
  const Move drop = Move(Position(5, 2), GOLD, BLACK);
  NumEffectState after(start.state);
  after.makeMove(drop);
  const HashKey afterKey = start.key.newHashWithMove(drop);
  // The table knows the position after the gold drop: (3, 4) over 9 nodes, with the king taking
  // the gold as its best move.
  DfpnRecord record(afterKey.blackStand(), PieceStand());
  record.proof_disproof = ProofDisproof(3, 4);
  record.node_count = 9;
  record.best_move = Move(Position(5, 1), Position(5, 2), KING, GOLD, false, WHITE);
  table.store(afterKey, record);
  PathEncoding afterPath = start.path;
  afterPath.pushMove(drop);
  PathEncoding loop(BLACK, 3);
  DfpnPathTable& paths = dfpn.pathTable();
  // The path table is emptied, so the only entry found is the one placed here.
  paths.clear();
  DfpnPathEntry* entry = paths.addEntry(paths.entries(afterKey), afterKey.blackStand());
  entry->distance = 5;
  entry->pushLoopPath(loop);

  {
    test::StderrCapture captured;
    // An empty line prints only the starting board.
    dfpn.analyze(start.path, start.state, {});
    EXPECT_EQ(captured.text(), boardText(start.state));
  }
  {
    test::StderrCapture captured;
    dfpn.analyze(start.path, start.state, {drop});
    std::ostringstream first;
    first << "0 " << drop << " " << afterPath << " " << record::csa::moveToStr(record.best_move) << "\n"
          << "  pdp-3,4 9 distance 5 twins " << loop << "\n";
    const std::string text = captured.text();
    EXPECT_EQ(text.substr(0, first.str().size()), first.str());
    const std::string board = boardText(after);
    ASSERT_GE(text.size(), board.size());
    EXPECT_EQ(text.substr(text.size() - board.size()), board);
    // One line per escape of the full-width list between the two.
    move_generation::MoveVector escapes;
    // The full-width escape list (true) from BLACK's side has one listed line per escape, each
    // starting with four spaces.
    Dfpn::generateEscape<BLACK>(after, true, Position(), escapes);
    const std::string listing = text.substr(first.str().size(), text.size() - first.str().size() - board.size());
    EXPECT_EQ(static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n')), escapes.size());
    EXPECT_EQ(listing.rfind("    ", 0), 0u);
  }
  {
    // A move that is not possible ends the listing before anything of it is written.
    test::StderrCapture captured;
    // WHITE cannot drop a gold it does not hold, so nothing of the second move is written. The
    // listing ends with the board after the first move.
    dfpn.analyze(start.path, start.state, {drop, Move(Position(5, 8), GOLD, WHITE)});
    const std::string text = captured.text();
    EXPECT_EQ(text.rfind("0 ", 0), 0u);
    EXPECT_EQ(text.find("\n1 "), std::string::npos);
    const std::string board = boardText(after);
    ASSERT_GE(text.size(), board.size());
    EXPECT_EQ(text.substr(text.size() - board.size()), board);
  }
  // The table pointer is cleared, because the shared searcher outlives this table.
  dfpn.setTable(nullptr);
}

}  // namespace
}  // namespace zuk::checkmate

/*
 * Checks the DfpnTable transposition table through its public calls: probes of an empty table,
 * probes that mix a position's own record with records of the same board under other hands, the
 * choice of a proof oracle, stores and their replacement rules, per-thread working bits,
 * repeated-path children, garbage collection, clearing, bucket growth, key collisions, the printed
 * statistics and refused pool allocations. Each test builds fresh tables, files records from the
 * fixture's record() under keyOf(board, hand) keys, and reads them back. Hands and probeFor let
 * one case list run with either player as the attacker.
 */
#include "checkmate/dfpn_table.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "core/fixed_size_pool.h"
#include "dfpn_table_fixture.h"
#include "support/stderr_capture.h"

namespace zuk::checkmate {
namespace {

using table_fixture::hand;
using table_fixture::keyOf;
using table_fixture::record;

// A distinct move per label, so a result tells which stored record it came from.
Move moveOf(char label) { return Move(Position(label % 9 + 1, 5), PAWN, BLACK); }

// The probe and oracle cases run once per entry here, so every side-dependent comparison in the
// table is checked both ways.
const Player ATTACKERS[] = {BLACK, WHITE};

// The hands of a position told from the attacker's side, placed for the attacking player.
struct Hands {
  PieceStand black;
  PieceStand white;
};
// The attacking hand goes to the attacker's colour: handsFor(WHITE, "PP", "GS") gives black "GS"
// and white "PP".
Hands handsFor(Player attacker, const std::string& attacking, const std::string& defending) {
  return attacker == BLACK ? Hands{hand(attacking), hand(defending)} : Hands{hand(defending), hand(attacking)};
}

template <Player P>
DfpnRecord probeAs(const DfpnTable& table, const HashKey& key, PieceStand white) {
  return table.probe<P>(key, white);
}
// Chooses the templated probe at run time, so one case list drives both instantiations; the
// untemplated probe is compared separately.
DfpnRecord probeFor(Player p, const DfpnTable& table, const HashKey& key, PieceStand white) {
  return p == BLACK ? probeAs<BLACK>(table, key, white) : probeAs<WHITE>(table, key, white);
}

// Each of the three lookups must return the same default record, carrying only the asked hands.
TEST(DfpnTableTest, AProbeOfAnEmptyTableAnswersAFreshRecord) {
  for (Player p : ATTACKERS) {
    SCOPED_TRACE(p);
    DfpnTable table(p);
    const HashKey key = keyOf(1, hand("PPG"));
    for (const DfpnRecord& r : {table.probe(key, hand("RS")), probeFor(p, table, key, hand("RS")),
                                table.findProofOracle(key, hand("RS"), moveOf('a'))}) {
      EXPECT_EQ(r.proof_disproof, ProofDisproof(1, 1));
      EXPECT_EQ(r.best_move.intValue(), 256);
      EXPECT_EQ(r.last_move.intValue(), 256);
      EXPECT_EQ(r.min_solved_child, 268435455u);
      EXPECT_EQ(r.solved_children, 0u);
      EXPECT_EQ(r.repeated_path_children, 0u);
      EXPECT_EQ(r.proof_disproof_pieces, PieceStand());
      EXPECT_EQ(r.pieces_candidate, PieceStand());
      EXPECT_EQ(r.node_count, 0u);
      EXPECT_EQ(r.oracle_level, 0u);
      EXPECT_EQ(r.working_threads, 0u);
      EXPECT_EQ(r.interposition_square, Position());
      EXPECT_EQ(r.solved_state + r.all_escapes + r.defense_flag + r.repeated_path_marked, 0);
      // BLACK's hand is never passed in: it is expected to come from the key's black stand alone.
      EXPECT_EQ(r.black_hand.getFlags(), key.blackStand().getFlags());
      EXPECT_EQ(r.white_hand, hand("RS"));
    }
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.boardCount(), 0u);  // lookups add nothing
  }
}

// A record stored on the asked board, told from the attacker's side.
struct Stored {
  const char* attacking;
  const char* defending;
  ProofDisproof pd;
  const char* pieces;
  char label;
};

// One probe scenario; the expected answer and which stored record, if any, supplied its best move.
struct ProbeCase {
  const char* name;
  std::vector<Stored> stored;  // oldest first
  ProofDisproof expected;
  char from;  // the record the answer copies, '-' for a fresh one
  // True when the answer takes a relative's result and best move but none of its counters, which
  // then stay zero.
  bool taken_over;
};

TEST(DfpnTableTest, ProbesAnswerFromThePositionAndItsRelativesForBothAttackers) {
  // The position asked for: the attacker holds "PP", the defender "GS".
  const ProofDisproof unsolved(3, 7);
  // The expected caps are fixed by these cases: a stronger attacker's (50, 1) lifts the proof
  // number only to 35, and a weaker attacker's (1, 200) lifts the disproof number only to 110.
  // With no exact record, the proof bound comes from the hand where the attacker holds more and
  // the disproof bound from the hand where it holds less, so (20, 4) and (9, 30) give (20, 30).
  const std::vector<ProbeCase> cases = {
      {"exact solved, returned whole", {{"PP", "GS", ProofDisproof(0, 9), "P", 'e'}}, ProofDisproof(0, 9), 'e', false},
      {"exact (3, 7), relatives ignored",
       {{"PPG", "S", ProofDisproof(50, 1), "", 'a'},
        {"P", "GSP", ProofDisproof(1, 200), "", 'b'},
        {"PP", "GS", unsolved, "", 'e'}},
       unsolved,
       'e',
       false},
      {"exact (1, 1), stronger attacker's proof capped",
       {{"PPG", "S", ProofDisproof(50, 1), "", 'a'}, {"PP", "GS", ProofDisproof(1, 1), "", 'e'}},
       ProofDisproof(35, 1),
       'e',
       false},
      {"exact (1, 1), weaker attacker's disproof capped",
       {{"PP", "GS", ProofDisproof(1, 1), "", 'e'}, {"P", "GSP", ProofDisproof(1, 200), "", 'b'}},
       ProofDisproof(1, 110),
       'e',
       false},
      {"absent, bounds below the caps",
       {{"PPPG", "S", ProofDisproof(20, 4), "", 'a'}, {"", "GSPP", ProofDisproof(9, 30), "", 'b'}},
       ProofDisproof(20, 30),
       '-',
       false},
      {"incomparable relative changes nothing",
       {{"PG", "SP", ProofDisproof(50, 200), "", 'a'}},
       ProofDisproof(1, 1),
       '-',
       false},
      {"covered proven relative beats the unsolved exact record",
       {{"PPG", "S", ProofDisproof(0, 5), "P", 'r'}, {"PP", "GS", unsolved, "", 'e'}},
       ProofDisproof(0, 5),
       'r',
       true},
      {"proven relative not covered", {{"PPG", "S", ProofDisproof(0, 5), "G", 'r'}}, ProofDisproof(1, 1), '-', false},
      {"covered disproven relative", {{"PPG", "S", ProofDisproof(7, 0), "G", 'r'}}, ProofDisproof(7, 0), 'r', true},
      {"disproven relative not covered",
       {{"PPG", "S", ProofDisproof(7, 0), "R", 'r'}},
       ProofDisproof(1, 1),
       '-',
       false},
      {"solved exact record ends the walk",
       {{"P", "GSP", ProofDisproof(0, 5), "", 'r'}, {"PP", "GS", ProofDisproof(6, 0), "", 'e'}},
       ProofDisproof(6, 0),
       'e',
       false},
      {"newer solved relative comes first",
       {{"PP", "GS", ProofDisproof(6, 0), "", 'e'}, {"P", "GSP", ProofDisproof(0, 5), "", 'r'}},
       ProofDisproof(0, 5),
       'r',
       true},
  };
  for (Player p : ATTACKERS) {
    for (const ProbeCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (p == BLACK ? " / BLACK" : " / WHITE"));
      // A fresh table per case keeps one case's records out of the next.
      DfpnTable table(p);
      for (const Stored& s : c.stored) {
        const Hands h = handsFor(p, s.attacking, s.defending);
        DfpnRecord r = record(h.black, h.white, s.pd, hand(s.pieces));
        r.best_move = moveOf(s.label);
        // Counters get values a fresh record never has, so the result shows whether they were
        // copied.
        r.node_count = 5;
        r.solved_children = 3;
        r.repeated_path_children = 4;
        r.defense_flag = 1;
        // Every record goes on board 1 under a key built from its own BLACK hand.
        table.store(keyOf(1, h.black), r);
      }
      // Every case asks about the same position: the attacker holds "PP" and the defender "GS".
      const Hands asked = handsFor(p, "PP", "GS");
      const HashKey key = keyOf(1, asked.black);
      const DfpnRecord result = probeFor(p, table, key, asked.white);
      EXPECT_EQ(result.proof_disproof, c.expected);
      EXPECT_EQ(result.best_move, c.from == '-' ? MOVE_INVALID : moveOf(c.from));
      // An answer copies the counters only when it comes from one record and was not taken over
      // from a relative.
      const bool copied = c.from != '-' && !c.taken_over;
      EXPECT_EQ(result.node_count, copied ? 5u : 0u);
      EXPECT_EQ(result.solved_children, copied ? 3u : 0u);
      EXPECT_EQ(result.repeated_path_children, copied ? 4u : 0u);
      EXPECT_EQ(result.defense_flag, copied ? 1 : 0);
      EXPECT_EQ(result.black_hand, asked.black);
      EXPECT_EQ(result.white_hand, asked.white);
      // For the table's own attacker, the untemplated probe must agree with the templated one.
      EXPECT_EQ(table.probe(key, asked.white), result);
    }
  }
}

// The oracle must be a proven record whose proof pieces the asked attacker holds. In "two
// covering", records a and c need one pawn and both qualify; b needs three pawns against the
// attacker's two.
TEST(DfpnTableTest, TheProofOracleIsTheOldestCoveringProofUnlessOneHasTheLastMove) {
  struct Case {
    const char* name;
    std::vector<Stored> stored;  // oldest first
    // The label passed as the oracle's last move; 'x' matches no stored record.
    char last_move;
    char from;
  };
  const std::vector<Case> cases = {
      {"none proven", {{"PP", "GS", ProofDisproof(3, 7), "", 'a'}}, 'x', '-'},
      {"two covering, the older",
       {{"PPG", "S", ProofDisproof(0, 5), "P", 'a'},
        {"P", "GSP", ProofDisproof(0, 5), "PPP", 'b'},
        {"PPS", "G", ProofDisproof(0, 5), "P", 'c'}},
       'x',
       'a'},
      {"the one with the last move",
       {{"PPG", "S", ProofDisproof(0, 5), "P", 'a'}, {"PPS", "G", ProofDisproof(0, 5), "P", 'c'}},
       'c',
       'c'},
      {"the position's own proof is covered like any other",
       {{"PP", "GS", ProofDisproof(0, 5), "PP", 'e'}, {"PPS", "G", ProofDisproof(0, 5), "R", 'c'}},
       'x',
       'e'},
      {"disproven records are skipped", {{"PP", "GS", ProofDisproof(4, 0), "", 'e'}}, 'e', '-'},
  };
  for (Player p : ATTACKERS) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (p == BLACK ? " / BLACK" : " / WHITE"));
      DfpnTable table(p);
      for (const Stored& s : c.stored) {
        const Hands h = handsFor(p, s.attacking, s.defending);
        DfpnRecord r = record(h.black, h.white, s.pd, hand(s.pieces));
        r.best_move = moveOf(s.label);
        // The last move equals the best move, so the last-move argument can single out one record.
        r.last_move = moveOf(s.label);
        r.node_count = 5;
        table.store(keyOf(1, h.black), r);
      }
      const Hands asked = handsFor(p, "PP", "GS");
      const DfpnRecord result = table.findProofOracle(keyOf(1, asked.black), asked.white, moveOf(c.last_move));
      EXPECT_EQ(result.best_move, c.from == '-' ? MOVE_INVALID : moveOf(c.from));
      EXPECT_EQ(result.proof_disproof, c.from == '-' ? ProofDisproof(1, 1) : ProofDisproof(0, 5));
      // Only the proof numbers and the best move are taken from the oracle; the node count stays
      // at zero.
      EXPECT_EQ(result.node_count, 0u);
      EXPECT_EQ(result.black_hand, asked.black);
      EXPECT_EQ(result.white_hand, asked.white);
    }
  }
}

// The second store replaces the proof with an unsolved record of larger numbers, so replacement
// does not depend on which result is better.
TEST(DfpnTableTest, StoresKeepOneRecordPerBoardAndHandAndTheLastWriteWins) {
  DfpnTable table;
  const HashKey key = keyOf(1, hand("P"));
  DfpnRecord first = record(hand("P"), hand("G"), ProofDisproof(0, 3), hand("P"));
  // A proof on board 1 with BLACK holding a pawn and WHITE a gold.
  table.store(key, first);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.boardCount(), 1u);

  // Larger numbers and unsolved still replace the proof.
  DfpnRecord second = record(hand("P"), hand("G"), ProofDisproof(40, 50));
  second.node_count = 8;
  table.store(key, second);
  EXPECT_EQ(table.size(), 1u);
  // Probed by WHITE's hand, the slot returns the whole replacing record, counters included.
  EXPECT_EQ(table.probe(key, hand("G")), second);

  // Another hand on the board is a second record, first in the board's list.
  DfpnRecord other = record(hand("PP"), hand(""), ProofDisproof(2, 2));
  other.working_threads = 1u << 2;
  second.working_threads = 1u << 1;
  // second already exists, so its bit 1 is copied as it stands; other is new and thread 0's bit is
  // cleared, which leaves its bit 2.
  table.store(key, second, 1);
  table.store(keyOf(1, hand("PP")), other, 0);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.boardCount(), 1u);
  zuk::test::StderrCapture capture;
  table.dumpWorking();
  // Each record's working bits are printed as 16 binary digits, bit 15 first. other's line comes
  // first because the newer hand heads the board's list.
  EXPECT_EQ(capture.text(), "0000000000000100\n0000000000000010\n");

  // The hand comes from the record, not from the key.
  DfpnRecord misfiled = record(hand("L"), hand(""), ProofDisproof(5, 5));
  // The key names a pawn, but the record holds a lance, so a third record is filed for the lance.
  table.store(key, misfiled);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.probe(keyOf(1, hand("L")), hand("")).proof_disproof, ProofDisproof(5, 5));
  misfiled.proof_disproof = ProofDisproof(6, 6);
  // The same lance record under a key naming three rooks still replaces the lance record, so the
  // size stays 3.
  table.store(keyOf(1, hand("RRR")), misfiled);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.probe(keyOf(1, hand("L")), hand("")).proof_disproof, ProofDisproof(6, 6));
}

// The thread index passed to store and markWorking decides which working bit is touched.
TEST(DfpnTableTest, WorkingBitsFollowTheThreadIndex) {
  const std::uint32_t bit3 = 1u << 3, bit5 = 1u << 5, bit31 = 1u << 31;
  const HashKey key = keyOf(2, hand("S"));
  {
    // A new record: the thread's bit is cleared in the caller's record and in the copy.
    DfpnTable table;
    DfpnRecord r = record(hand("S"), hand(""), ProofDisproof(2, 3));
    r.working_threads = bit3 | bit5;
    // The record is new, so thread 3's bit is cleared in the caller's record, which store changes
    // through its reference, and in the stored copy.
    table.store(key, r, 3);
    EXPECT_EQ(r.working_threads, bit5);
    EXPECT_EQ(table.probe(key, hand("")).working_threads, bit5);
    // Over an existing record the caller's marks are copied as they are.
    r.working_threads = bit3 | bit5;
    table.store(key, r, 3);
    EXPECT_EQ(r.working_threads, bit3 | bit5);
    EXPECT_EQ(table.probe(key, hand("")).working_threads, bit3 | bit5);
  }
  {
    DfpnTable table;
    DfpnRecord r = record(hand("S"), hand(""), ProofDisproof(2, 3));
    r.working_threads = bit31 | bit3;
    // Index -1 acts on bit 31 here: only bit 3 is left in the caller's record.
    table.store(key, r, -1);
    EXPECT_EQ(r.working_threads, bit3);
  }
  {
    DfpnTable table;
    const DfpnRecord r = record(hand("S"), hand(""), ProofDisproof(2, 3));
    // markWorking on an absent hand inserts a copy with the thread's bit set, leaving the caller's
    // const record as it was.
    table.markWorking(key, r, 3);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(r.working_threads, 0u);
    EXPECT_EQ(table.probe(key, hand("")).working_threads, bit3);
    // Marking twice neither duplicates the record nor changes its bits.
    table.markWorking(key, r, 3);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.probe(key, hand("")).working_threads, bit3);
    table.leaveWorking(key, 5);  // a bit that is not set
    EXPECT_EQ(table.probe(key, hand("")).working_threads, bit3);
    // Clearing thread 3's bit leaves the record in the table with no working bits.
    table.leaveWorking(key, 3);
    EXPECT_EQ(table.probe(key, hand("")).working_threads, 0u);
    // A board not in the table is added with no record.
    table.leaveWorking(keyOf(3, hand("S")), 3);
    EXPECT_EQ(table.boardCount(), 2u);
    EXPECT_EQ(table.size(), 1u);
  }
}

// The key names two golds, but the copy follows the record's black_hand. A hand with no record
// changes nothing and adds nothing.
TEST(DfpnTableTest, RepeatedPathChildrenAreCopiedOntoTheRecordOfTheSameHandOnly) {
  DfpnTable table;
  DfpnRecord r = record(hand("G"), hand(""), ProofDisproof(2, 3));
  table.store(keyOf(4, hand("G")), r);
  DfpnRecord marked = record(hand("GG"), hand(""), ProofDisproof(9, 9));
  // Both the top and bottom bits are set, so the whole 64-bit field must arrive intact.
  marked.repeated_path_children = 0xf0000000000000f1ull;
  table.setRepeatedPathChildren(keyOf(4, hand("GG")), marked);
  EXPECT_EQ(table.probe(keyOf(4, hand("G")), hand("")), r);
  EXPECT_EQ(table.size(), 1u);
  marked.black_hand = hand("G");
  // The key still names two golds, yet the children land on the one-gold record of the same board.
  table.setRepeatedPathChildren(keyOf(4, hand("GG")), marked);
  r.repeated_path_children = marked.repeated_path_children;
  EXPECT_EQ(table.probe(keyOf(4, hand("G")), hand("")), r);
}

// Boards: 5 holds a proof and an unsolved record of 9 nodes, 6 holds a lone unsolved record of 9
// nodes, and 7 holds an unsolved record of 10 nodes.
TEST(DfpnTableTest, GarbageCollectionRemovesUnsolvedRecordsBelowTheThresholdAndEmptyBoards) {
  struct Case {
    std::uint32_t threshold;
    std::size_t removed;
    std::uint32_t size_after;
    std::uint32_t boards_after;
  };
  // Threshold 0 removes nothing. Threshold 10 removes both 9-node records, which empties board 6
  // and leaves 2 records on 2 boards.
  for (const Case& c : {Case{0, 0, 4, 3}, Case{10, 2, 2, 2}}) {
    SCOPED_TRACE(c.threshold);
    DfpnTable table;
    DfpnRecord proven = record(hand("P"), hand(""), ProofDisproof(0, 4));
    proven.node_count = 1;
    DfpnRecord unsolved = record(hand("PP"), hand(""), ProofDisproof(4, 4));
    unsolved.node_count = 9;
    table.store(keyOf(5, hand("P")), proven);
    table.store(keyOf(5, hand("PP")), unsolved);
    DfpnRecord alone = unsolved;
    table.store(keyOf(6, hand("PP")), alone);
    DfpnRecord kept = record(hand("L"), hand(""), ProofDisproof(4, 4));
    kept.node_count = 10;  // at the threshold: kept
    table.store(keyOf(7, hand("L")), kept);
    // runGC returns the number of records removed, not boards.
    EXPECT_EQ(table.runGC(c.threshold), c.removed);
    EXPECT_EQ(table.size(), c.size_after);
    EXPECT_EQ(table.boardCount(), c.boards_after);
    EXPECT_EQ(table.probe(keyOf(5, hand("P")), hand("")), proven);
    EXPECT_EQ(table.probe(keyOf(7, hand("L")), hand("")), kept);
  }
}

// Three hundred boards force growth past the initial 193 buckets before the clear.
TEST(DfpnTableTest, ClearEmptiesTheTableButKeepsTheAttackerAndTheBuckets) {
  DfpnTable table(WHITE);
  for (std::uint32_t board = 0; board < 300; ++board) {
    DfpnRecord r = record(hand("P"), hand("G"), ProofDisproof(0, 2));
    table.store(keyOf(board, hand("P")), r);
  }
  const std::size_t buckets = table.bucketCount();
  EXPECT_GT(buckets, 193u);
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.boardCount(), 0u);
  EXPECT_EQ(table.attack(), WHITE);
  EXPECT_EQ(table.bucketCount(), buckets);
  for (std::uint32_t board = 0; board < 300; ++board)
    ASSERT_EQ(table.probe(keyOf(board, hand("P")), hand("G")), DfpnRecord(hand("P"), hand("G"))) << board;
  zuk::test::StderrCapture capture;
  table.showStats();
  table.dumpWorking();
  // After clearing, neither the statistics nor the working dump prints anything.
  EXPECT_EQ(capture.text(), "");
}

// Filling 193 boards makes the board count equal the bucket count. The next write of any kind must
// then grow the buckets to 389, even though it adds no board.
TEST(DfpnTableTest, EveryWriteGrowsTheBucketsFirstWhenBoardsEqualBuckets) {
  enum Write { STORE, MARK, LEAVE, REPEATED };
  for (Write write : {STORE, MARK, LEAVE, REPEATED}) {
    SCOPED_TRACE(write);
    DfpnTable table;
    EXPECT_EQ(table.bucketCount(), 193u);
    for (std::uint32_t board = 0; board < 193; ++board) {
      // Each board gets its own proof number, so every record can be recognised after rehashing.
      DfpnRecord r = record(hand("P"), hand(""), ProofDisproof(board + 1, 1));
      table.store(keyOf(board, hand("P")), r);
    }
    EXPECT_EQ(table.bucketCount(), 193u);
    // A board that is already there.
    const HashKey key = keyOf(17, hand("P"));
    DfpnRecord r = table.probe(key, hand(""));
    switch (write) {
      case STORE: table.store(key, r); break;
      case MARK: table.markWorking(key, r, 0); break;
      case LEAVE: table.leaveWorking(key, 0); break;
      case REPEATED: table.setRepeatedPathChildren(key, r); break;
    }
    EXPECT_EQ(table.bucketCount(), 389u);
    EXPECT_EQ(table.boardCount(), 193u);
    for (std::uint32_t board = 0; board < 193; ++board)
      ASSERT_EQ(table.probe(keyOf(board, hand("P")), hand("")).proof_disproof.proof(), board + 1);
  }
}

// Both keys share keyOf's third argument and differ only in the board argument. They must stay two
// boards, and a third board with the same argument must find nothing.
TEST(DfpnTableTest, BoardsSharingABucketAreToldApartByAllFourWords) {
  DfpnTable table;
  DfpnRecord a = record(hand("P"), hand(""), ProofDisproof(0, 1));
  DfpnRecord b = record(hand("P"), hand(""), ProofDisproof(1, 0));
  table.store(keyOf(8, hand("P"), 12345), a);
  table.store(keyOf(9, hand("P"), 12345), b);
  EXPECT_EQ(table.boardCount(), 2u);
  EXPECT_EQ(table.probe(keyOf(8, hand("P"), 12345), hand("")), a);
  EXPECT_EQ(table.probe(keyOf(9, hand("P"), 12345), hand("")), b);
  EXPECT_EQ(table.probe(keyOf(10, hand("P"), 12345), hand("")).proof_disproof, ProofDisproof(1, 1));
}

// Thread 15 and thread 0 set the outer bits of the printed 16; thread 20 is set but falls outside
// them.
TEST(DfpnTableTest, StatisticsAndWorkingMarksAreWrittenExactly) {
  DfpnTable table;
  DfpnRecord r = record(hand("P"), hand(""), ProofDisproof(2, 2));
  table.store(keyOf(1, hand("P")), r);
  table.markWorking(keyOf(1, hand("P")), r, 15);
  table.markWorking(keyOf(1, hand("P")), r, 0);
  table.markWorking(keyOf(1, hand("P")), r, 20);  // beyond the 16 bits shown
  DfpnRecord s = record(hand("PP"), hand(""), ProofDisproof(2, 2));
  table.store(keyOf(2, hand("PP")), s);
  // The record's hand is two pawns, so this replaces the record just stored rather than adding
  // one.
  table.store(keyOf(2, hand("PPP")), s);  // filed under its own hand: the same record again
  DfpnRecord t = record(hand("G"), hand(""), ProofDisproof(2, 2));
  table.store(keyOf(2, hand("G")), t);
  zuk::test::StderrCapture capture;
  table.showStats();
  table.dumpWorking();
  // "total 3" counts records: one on board 1 and two on board 2. The only working line belongs to
  // the record with bits, so records without bits are skipped.
  EXPECT_EQ(capture.text(), "total 3\nDfpnTable 0 2\n1000000000000001\n");
}

TEST(DfpnTableTest, ARefusingPoolRaisesTheAllocationFailureAndLeavesTheTableConsistent) {
  // Turns pool refusal on for exactly the scope of the object and off again on leaving it, even
  // when an expectation fails.
  struct Refusal {
    Refusal() { refusePoolAllocationsForTesting(true); }
    ~Refusal() { refusePoolAllocationsForTesting(false); }
  };
  auto expectAllocationFailure = [](auto&& write) { EXPECT_THROW(write(), std::bad_alloc); };
  DfpnTable table;
  // A proof that needs a rook, so that it answers for no other hand here.
  DfpnRecord old = record(hand("P"), hand(""), ProofDisproof(0, 2), hand("R"));
  // Filed before refusal starts, so a later store over it needs no new node.
  table.store(keyOf(1, hand("P")), old);
  DfpnTable full;
  // leaveWorking on an absent board adds the board with no record. This fills 193 boards, so
  // full's next new write has to grow its buckets.
  for (std::uint32_t board = 0; board < 193; ++board) full.leaveWorking(keyOf(board, hand("")), 0);
  {
    Refusal refusal;
    // A new hand on a known board: the record node is refused.
    DfpnRecord r = record(hand("G"), hand(""), ProofDisproof(3, 3));
    // Bit 31 is the one the default store clears; bit 0 must survive.
    r.working_threads = 1u << 31 | 1u;
    expectAllocationFailure([&] { table.store(keyOf(1, hand("G")), r); });
    EXPECT_EQ(r.working_threads, 1u);  // cleared before the take
    // markWorking on the same new hand needs a node too, and is refused without adding a record.
    expectAllocationFailure([&] { table.markWorking(keyOf(1, hand("G")), r, 0); });
    EXPECT_EQ(table.size(), 1u);
    // A new board: the board entry is refused.
    expectAllocationFailure([&] { table.leaveWorking(keyOf(3, hand("G")), 0); });
    EXPECT_EQ(table.boardCount(), 1u);
    // Writes that take nothing still work.
    old.node_count = 4;
    table.store(keyOf(1, hand("P")), old);
    EXPECT_EQ(table.probe(keyOf(1, hand("P")), hand("")), old);
    // A bucket array: for a new table, and for growth.
    expectAllocationFailure([] { DfpnTable refused; });
    // A new board in the full table first needs a larger bucket array. The refused growth leaves
    // buckets and boards as they were.
    expectAllocationFailure([&] { full.leaveWorking(keyOf(500, hand("")), 0); });
    EXPECT_EQ(full.bucketCount(), 193u);
    EXPECT_EQ(full.boardCount(), 193u);
  }
  // Afterwards the tables work as before.
  DfpnRecord r = record(hand("G"), hand(""), ProofDisproof(3, 3));
  table.store(keyOf(1, hand("G")), r);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.probe(keyOf(1, hand("G")), hand("")), r);
  EXPECT_EQ(table.probe(keyOf(1, hand("P")), hand("")), old);
  // The delayed growth now succeeds and doubles the buckets as usual.
  full.leaveWorking(keyOf(500, hand("")), 0);
  EXPECT_EQ(full.bucketCount(), 389u);
  // No record is removed, but every board holding none is dropped, which empties full.
  EXPECT_EQ(full.runGC(1), 0u);
  EXPECT_EQ(full.boardCount(), 0u);
}

}  // namespace
}  // namespace zuk::checkmate

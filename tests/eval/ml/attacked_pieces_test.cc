// The learned tactical terms: attacked pieces by type, defence, side to move and place, the same
// pieces by the types that attack them, and the forks one dropped piece would make.
#include "eval/ml/drop_forks.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/learned_data_fixture.h"
#include "eval/ml/non_pawn_attacked.h"
#include "eval/ml/non_pawn_attacked_ptype.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weight_file_format.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;

using test::blockNamed;
using test::clear;
using test::negated;

// Hands hold exactly what the text says; pieces it leaves out are not in play.
NumEffectState positionAttackedPieces(const std::string& sfen, bool flip = false) {
  // Every test in this file builds its boards here, with the third argument fixed at false, so a
  // plain fixture and its flipped twin differ only in flip.
  return test::position(sfen, flip, false);
}

// Every table of this file is zero while a test runs.
class AttackedPiecesTest : public test::ZeroedTablesTest {
 protected:
  // The sizes match the indexing the tests use. NonPawnAttackedPtype is 16 × class + attacker type
  // for classes below 64, which is 1024 entries. BishopRookFork is 256 × r + 16 × t1 + t2 for r 0
  // or 1, which is 512 entries. SilverFork's 5 entries match its set-up weights of 15, which are
  // three lanes of 5.
  void clearTables() override {
    clear(NonPawnAttacked::base, 64);
    clear(NonPawnAttacked::table, NonPawnAttacked::SIZE);
    clear(NonPawnAttackedPtype::table, 1024);
    clear(SilverFork::table, 5);
    clear(BishopRookFork::table, 512);
  }
  // One class of NonPawnAttacked worth 1 in lane 0 wherever the piece stands (the base).
  static void countClass(int c) {
    // 192 base weights are three lanes of 64 classes, and the lane is index / 64 (the set-up test
    // below puts lane 1, class 41 at 64 + 41). So index c is lane 0.
    Weights base(192);
    base.setValue(static_cast<std::size_t>(c), 1);
    NonPawnAttacked::setUpBase(base);
    // The cells are all zero, so after folding the table holds only the base: 1 in lane 0 for
    // class c in every cell of the attacking king's half.
    NonPawnAttacked::setUp(Weights(3 * NonPawnAttacked::SIZE));
  }
};

// Offsets added to a piece type to form one of the 64 classes. For example, PPAWN + 32 + 16 is an
// undefended promoted pawn whose attacker is to move. The cases below bear out which offset means
// which.
constexpr int UNDEFENDED = 32, ATTACKER_TO_MOVE = 16;

TEST_F(AttackedPiecesTest, ClassesByTypeDefenceAndSideToMove) {
  struct Case {
    const char* sfen;  // the flipped fixture checks the same with the colours exchanged
    int c;
    int blackToMove, whiteToMove;  // BLACK's pieces of class c minus WHITE's, per side to move
    const char* why;
  } const cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", GOLD + UNDEFENDED, 0, 0, "nothing attacked"},
      {"4k4/9/9/4g4/4P4/9/9/9/4K4 b - 1", PAWN + UNDEFENDED, 0, 0, "an attacked pawn adds nothing"},
      {"4k4/9/9/4g4/4+P4/9/9/9/4K4 b - 1", PPAWN + UNDEFENDED, 1, 0, "promoted, it counts"},
      {"4k4/9/9/4g4/4+P4/9/9/9/4K4 b - 1", PPAWN + UNDEFENDED + ATTACKER_TO_MOVE, 0, 1, "16 higher, attacker to move"},
      {"4k4/9/9/4g4/4+P4/9/9/9/4K4 b - 1", GOLD + UNDEFENDED, 0, -1, "the gold it attacks"},
      {"4k4/4G4/9/9/9/9/9/9/4K4 w - 1", KING + UNDEFENDED, 0, 0, "a king in check never counts"},
      {"4k4/4G4/9/9/9/9/9/9/4K4 w - 1", KING + UNDEFENDED + ATTACKER_TO_MOVE, 0, 0, "nor for the other side"},
      {"4k4/4G4/9/9/9/9/9/9/4K4 w - 1", GOLD + UNDEFENDED, 1, 0, "the checking gold is attacked by the king"},
      {"4k4/9/9/9/9/9/4g4/4G4/4K4 b - 1", GOLD, 1, 0, "defended only by its king: defended"},
      {"4k4/9/9/9/9/9/4g4/4G4/4K4 b - 1", GOLD + UNDEFENDED, 0, -1, "the undefended attacker"},
  };
  // With countClass setting only class c, lane 0 of each entry counts BLACK's pieces of that class
  // minus WHITE's. Each case runs on both the plain and the flipped board.
  for (const auto& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      // The fixture clears the tables only between tests, so each case and flip sets its class
      // afresh. The base weights from the previous iteration are overwritten by the new set-up.
      countClass(c.c);
      const OpenMidEndingEval eval(positionAttackedPieces(c.sfen, flip));
      // Flipped, WHITE's pieces are BLACK's: the entries swap and change sign.
      EXPECT_EQ(eval.non_pawn_attacked[0][0], flip ? -c.whiteToMove : c.blackToMove);
      // Trace of the promoted pawn on 5e. It is attacked by WHITE's gold on 5d and has no
      // defender, so it is PPAWN + 32 in the BLACK-to-move entry and PPAWN + 48 in the
      // WHITE-to-move entry. The gold it attacks back is WHITE's and is GOLD + 32 only in the
      // WHITE-to-move entry, which gives the -1.
      EXPECT_EQ(eval.non_pawn_attacked[1][0], flip ? -c.blackToMove : c.whiteToMove);
    }
}

TEST_F(AttackedPiecesTest, SetUpFoldsTheBaseIntoTheAttackingKingsHalf) {
  Weights base(192), cells(3 * NonPawnAttacked::SIZE);
  base.setValue(64 + 41, 5);                                        // lane 1, class 41
  cells.setValue(NonPawnAttacked::SIZE + 41 * 153 + 20, 3);         // lane 1, h 0, class 41
  cells.setValue(NonPawnAttacked::SIZE + 9792 + 41 * 153 + 20, 7);  // lane 1, h 1
  NonPawnAttacked::setUpBase(base);
  NonPawnAttacked::setUp(cells);
  // Cell 20 of class 41 in the first half gets its own 3 plus class 41's base of 5, which is 8 in
  // lane 1. Cell 152 has no cell weight, so it holds the base alone.
  EXPECT_EQ(NonPawnAttacked::table[41 * 153 + 20], MultiInt(0, 8, 0));
  EXPECT_EQ(NonPawnAttacked::table[41 * 153 + 152], MultiInt(0, 5, 0));
  EXPECT_EQ(NonPawnAttacked::table[9792 + 41 * 153 + 20], MultiInt(0, 7, 0)) << "no base in the own king's half";
  // Class 40 had neither base nor cell weight, so the folded base stays within its own class.
  EXPECT_EQ(NonPawnAttacked::table[40 * 153 + 20], MultiInt());
}

// NonPawnAttackedPtype is indexed 16 × class + type of the attacking piece. A piece attacked by
// three pieces therefore adds three entries, one per attacker's type, not one per class.
TEST_F(AttackedPiecesTest, OneEntryPerAttackerByItsType) {
  // BLACK's gold on 5e attacked by WHITE's pawn on 5d, promoted pawn on 4d and knight on 6c;
  // BLACK's gold on 5b attacked by WHITE's king on 5a.
  const char* sfen = "4k4/4G4/3n5/4p+p3/4G4/9/9/9/4K4 b - 1";
  const int c0 = GOLD + UNDEFENDED, c1 = c0 + ATTACKER_TO_MOVE;
  for (int t : {PAWN, PPAWN, KNIGHT}) NonPawnAttackedPtype::table[16 * c0 + t] = MultiInt(1, 0, 0);
  for (int t : {PAWN, PPAWN, KNIGHT}) NonPawnAttackedPtype::table[16 * c1 + t] = MultiInt(0, 1, 0);
  NonPawnAttackedPtype::table[16 * c0 + KING] = MultiInt(0, 0, 10);
  NonPawnAttackedPtype::table[16 * c0 + GOLD] = MultiInt(1000, 0, 0);  // no BLACK piece is attacked by a gold
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "flipped" : "");
    const NumEffectState state = positionAttackedPieces(sfen, flip);
    const OpenMidEndingEval eval(state);
    // With BLACK to move the gold on 5e is c0 against the pawn, promoted pawn and knight, which
    // gives 3 in lane 0. The gold on 5b is c0 against the king, which adds 10 in lane 2. With
    // WHITE to move the attacker is to move, so the three c1 entries give 3 in lane 1, and c1 has
    // no king entry.
    const MultiInt toMove = MultiInt(3, 0, 10), other = MultiInt(0, 3, 0);
    // Flipped, the attacked golds are WHITE's and the side-to-move roles swap. So the sums move to
    // the other entry with their sign changed.
    EXPECT_EQ(eval.non_pawn_attacked_ptype[flip ? 1 : 0], flip ? negated(toMove) : toMove);
    EXPECT_EQ(eval.non_pawn_attacked_ptype[flip ? 0 : 1], flip ? negated(other) : other);
    // 5e is the centre square, so the same lookup finds the attacked gold on the flipped board
    // too. Its attacker mask has one bit for each of the three attackers.
    const Piece gold = state.boardWord(Position(5, 5));
    EXPECT_EQ(eval.attacker_mask[gold.number()].countBit(), 3);
  }
}

using Updated = test::BeforeAndAfter;

// The USI text names squares of the unflipped board. The move is therefore parsed there and then
// flipped for the turned position.
Updated updatedAfterAttackedPieces(const std::string& sfen, const std::string& usi, bool flip) {
  const Move parsed = record::usi::strToMove(usi, positionAttackedPieces(sfen));
  return test::updatedAndChecked(positionAttackedPieces(sfen, flip), flip ? test::flipped(parsed) : parsed);
}

TEST_F(AttackedPiecesTest, PromotingWhileAttackedStartsTheCount) {
  countClass(PPAWN + UNDEFENDED);
  for (bool flip : {false, true}) {
    // BLACK's pawn on 4d is not in reach of WHITE's gold on 5b, and a pawn is not counted anyway.
    // After promoting on 4c it stands undefended and attacked by that gold.
    const Updated u = updatedAfterAttackedPieces("k8/4g4/9/5P3/9/9/9/9/4K4 b - 1", "4d4c+", flip);
    EXPECT_EQ(u.before.non_pawn_attacked[flip ? 1 : 0][0], 0);
    // Entry 0 is the BLACK-to-move reading even though WHITE moves next. That is why the class
    // without the 16 offset counts here.
    EXPECT_EQ(u.after.non_pawn_attacked[flip ? 1 : 0][0], flip ? -1 : 1);
  }
}

using AttackedPiecesRandomTest = test::RandomLearnedDataTest<43>;

// The returned pair is dropped; the test rests on what updatedAndChecked checks. The cases are
// moves that change an attacker's type, remove a target or defender, or add an attacker by a drop
// or a king step.
TEST_F(AttackedPiecesRandomTest, UpdatesEqualAFreshEvaluation) {
  struct Case {
    const char* sfen;
    const char* move;
    const char* why;
  } const cases[] = {
      {"4k4/9/9/9/4+r3R/9/4G4/9/4K4 b - 1", "1e5e", "capturing a dragon that attacked the gold"},
      {"4k4/9/5g3/5S3/9/9/9/9/4K4 b - 1", "4d4c+", "a promoting capturer"},
      {"4k4/9/5g3/6S2/9/9/9/9/4K4 b - 1", "3d3c+", "promotion replaces the attacker's type"},
      {"4k4/9/9/9/4g4/9/9/9/4K4 b S 1", "S*5f", "a drop attacks"},
      {"4k4/9/9/9/9/9/9/4g4/4K4 b - 1", "5i5h", "the king captures"},
      {"4k4/9/9/9/9/9/9/3g5/4K4 b - 1", "5i4i", "the king steps beside an attacked gold"},
      {"k8/4g4/9/5P3/9/9/9/9/4K4 b - 1", "4d4c+", "a pawn promotes while attacked"},
      {"4k4/9/9/4p4/4G4/9/9/9/4K4 b - 1", "5e5d", "capturing an unpromoted pawn"},
      {"4k4/9/9/4+p4/4G4/9/9/9/4K4 b - 1", "5e5d", "capturing a promoted pawn"},
      {"4k4/9/4s4/9/4G4/4S4/9/9/4K4 b - 1", "5f4g", "a defender leaves"},
  };
  for (const auto& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + " " + c.move + (flip ? " flipped: " : ": ") + c.why);
      updatedAfterAttackedPieces(c.sfen, c.move, flip);
    }
}

TEST_F(AttackedPiecesRandomTest, APassLeavesTheEntriesAndTheScoreReadsTheOther) {
  NumEffectState state = positionAttackedPieces("4k4/9/9/4g4/4+P4/9/9/9/4K4 b - 1");
  const OpenMidEndingEval before(state);
  OpenMidEndingEval after = before;
  after.update(state, Move::makePass(BLACK));
  EXPECT_EQ(after.non_pawn_attacked[0], before.non_pawn_attacked[0]);
  EXPECT_EQ(after.non_pawn_attacked[1], before.non_pawn_attacked[1]);
  // This guards the last check. If the two entries were equal, an unchanged score after the pass
  // could not tell which entry the score reads.
  EXPECT_NE(before.non_pawn_attacked[0], before.non_pawn_attacked[1]);
  // The pass left both entries as they were. The changed score therefore comes from reading the
  // entry of the other side to move.
  EXPECT_NE(after.value(), before.value());
}

// The fixtures hold pieces on both sides and in hand, so attacks and drop forks can both arise
// under the random tables.
const char* const FIXTURES[] = {
    "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN2KG1NL b BPb 1",
    "l6nl/1r2gkg2/3p1s1p1/p1pspp2p/1p5P1/P1PPSPP1P/1PS1P4/2G1G4/LN1K3RL w BNPbn 1",
    "ln1gk2nl/1r1s1+B3/p1ppp2pp/5pp2/1p7/2P3P2/PPBPPP1PP/2G4R1/LN2KGSNL w GS 1",
    "4k4/9/9/4g4/4+P4/9/9/9/4K4 b RB 1",
};

TEST_F(AttackedPiecesRandomTest, TurningTheBoardRoundNegatesTheTerms) {
  bool reached = false;
  for (const char* sfen : FIXTURES) {
    SCOPED_TRACE(sfen);
    const NumEffectState state(test::stateFromSfen(sfen, WHITE));
    const NumEffectState flippedState(test::flipped(test::stateFromSfen(sfen, WHITE)));
    const OpenMidEndingEval eval(state), flipped(flippedState);
    EXPECT_EQ(flipped.non_pawn_attacked[0], negated(eval.non_pawn_attacked[1]));
    EXPECT_EQ(flipped.non_pawn_attacked[1], negated(eval.non_pawn_attacked[0]));
    EXPECT_EQ(flipped.non_pawn_attacked_ptype[0], negated(eval.non_pawn_attacked_ptype[1]));
    EXPECT_EQ(flipped.non_pawn_attacked_ptype[1], negated(eval.non_pawn_attacked_ptype[0]));
    EXPECT_EQ(BishopRookFork::eval(flippedState, flipped), negated(BishopRookFork::eval(state, eval)));
    // Without one fixture giving a non-zero entry, the negation checks above would pass on
    // all-zero values.
    reached = reached || !(eval.non_pawn_attacked[0] == MultiInt());
  }
  EXPECT_TRUE(reached) << "the random tables reach the fixtures";
}

TEST_F(AttackedPiecesTest, SilverForks) {
  // Powers of ten let a single sum tell the entries apart. Each decimal digit counts how often
  // that entry was used, so 20000 is two uses of entry 4 and 2000 is two of entry 3.
  SilverFork::table[0] = MultiInt(1, 0, 0);
  SilverFork::table[1] = MultiInt(10, 0, 0);
  SilverFork::table[2] = MultiInt(100, 0, 0);
  SilverFork::table[3] = MultiInt(1000, 0, 0);
  SilverFork::table[4] = MultiInt(10000, 0, 0);
  struct Case {
    const char* sfen;  // BLACK's pieces; the flipped fixture checks WHITE's, negated
    int expected;
    const char* why;
  } const cases[] = {
      {"4k4/9/9/9/9/5G3/9/7R1/4K4 w s 1", 100, "rook on 2h, a silver on 3g forks the gold on 4f"},
      {"4k4/9/9/9/9/5G3/9/7R1/4K4 w - 1", 0, "no silver in hand"},
      {"4k4/9/9/9/9/5G3/9/7R1/4K4 b S 1", 0, "only the rook owner's silver"},
      {"4k4/9/9/9/9/5G3/9/7+R1/4K4 w s 1", 0, "a promoted rook is no anchor"},
      {"4k4/9/9/9/9/5+R3/9/7R1/4K4 w s 1", 0, "nor the second piece"},
      {"4k4/9/9/9/9/5R3/9/7R1/4K4 w s 1", 1, "a rook as the second piece"},
      {"4k4/9/9/9/9/2G3G2/6P2/4R4/4K4 w s 1", 100, "upper-left first, only the first counts"},
      {"4k4/9/9/9/9/9/9/2G1G4/8K w s 1", 20000, "two golds, counted from each"},
      {"4k4/9/9/9/9/9/9/2GpG4/8K w s 1", 20000, "an opponent's piece in the middle, unattacked"},
      {"4k4/9/9/9/9/9/3s5/2GpG4/8K w s 1", 2000, "the same, attacked by the opponent"},
      {"4k4/9/9/9/9/9/3s5/2G1G4/8K w s 1", 2000, "as if the middle were empty"},
  };
  for (const auto& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      const NumEffectState state = positionAttackedPieces(c.sfen, flip);
      // Only lane 0 holds weights, and a flipped board gives WHITE the forks, so the expected
      // value changes sign.
      EXPECT_EQ(SilverFork::eval(state, OpenMidEndingEval(state))[0], flip ? -c.expected : c.expected);
    }
  // Golds try their left side first for both players, so turning the board round is no mirror:
  // the gold on 5h forks to the left with k 4 (its partner on 7h is defended), but WHITE's gold on
  // 5b, turned, finds k 3 on its left first.
  const char* sfen = "4k4/9/9/9/9/9/5s3/2G1G1G2/2P5K w s 1";
  const NumEffectState state = positionAttackedPieces(sfen), flippedState = positionAttackedPieces(sfen, true);
  // 21000 decodes as entry 4 twice and entry 3 once. The flipped board gives -12000, which is
  // entry 4 once and entry 3 twice, negated.
  EXPECT_EQ(SilverFork::eval(state, OpenMidEndingEval(state))[0], 21000);
  EXPECT_EQ(SilverFork::eval(flippedState, OpenMidEndingEval(flippedState))[0], -12000);
}

TEST_F(AttackedPiecesTest, BishopAndRookForks) {
  // cell(r, t1, t2) = 256 × r + 16 × t1 + t2, with r 0 for the bishop and 1 for the rook, as the
  // set-up test below lays them. For example, cell(1, KNIGHT, KNIGHT) is 256 + 17 × KNIGHT.
  auto cell = [](int r, int t1, int t2) { return 256 * r + 16 * t1 + t2; };
  struct Case {
    const char* sfen;  // WHITE's targets, BLACK drops; the flipped fixture the other way round
    int entry;
    int expected;
    const char* why;
  } const cases[] = {
      {"k8/9/4n4/9/6n2/9/9/9/4K4 b B 1", cell(0, KNIGHT, KNIGHT), -1, "5c and 3e: drop on 4d"},
      {"k8/9/4n4/9/6n2/9/9/9/4K4 b - 1", cell(0, KNIGHT, KNIGHT), 0, "no bishop in hand"},
      {"k8/9/4n4/9/6n2/9/9/9/4K4 b R 1", cell(0, KNIGHT, KNIGHT), 0, "a rook does not fork them"},
      {"k8/9/4n4/5n3/9/9/9/9/4K4 b B 1", cell(0, KNIGHT, KNIGHT), 0, "adjacent diagonal targets"},
      {"k8/9/2n3n2/9/9/9/9/9/4K4 b R 1", cell(1, KNIGHT, KNIGHT), -1, "on one rank: a rook fork"},
      {"k8/9/2n6/9/9/9/9/9/2n1K4 b R 1", cell(1, KNIGHT, KNIGHT), -1, "on one file"},
      {"k8/9/2n6/9/9/9/9/9/6n1K b R 1", cell(1, KNIGHT, KNIGHT), -1, "at a corner square"},
      {"4k4/9/9/7n1/9/9/9/9/4K4 b B 1", cell(0, KNIGHT, KING), -1, "the king is a target: 3c"},
      {"4k4/9/8s/7n1/9/9/9/9/4K4 b B 1", cell(0, KNIGHT, KING), 0, "a defended knight is no target"},
      {"4k4/9/6n2/9/9/9/9/9/4K4 b B 1", cell(0, KNIGHT, KING), 0, "4b covered by the king alone"},
      {"4k4/9/5Pn2/9/9/9/9/9/4K4 b B 1", cell(0, KNIGHT, KING), -1, "4b covered by both sides"},
  };
  for (const auto& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      // Only the case's entry is 1, so a fork BLACK can drop against WHITE's pieces reads -1 in
      // lane 0. Forks that use any other entry add nothing.
      BishopRookFork::table[c.entry] = MultiInt(1, 0, 0);
      const NumEffectState state = positionAttackedPieces(c.sfen, flip);
      EXPECT_EQ(BishopRookFork::eval(state, OpenMidEndingEval(state))[0], flip ? -c.expected : c.expected);
      // The entry is reset because the fixture clears tables only between tests, and the next case
      // or flip must start from zero.
      BishopRookFork::table[c.entry] = MultiInt();
    }
}

TEST_F(AttackedPiecesTest, ForkSetUps) {
  // 15 silver weights are three lanes of 5, so 5 + 4 is lane 1, entry 4. 1536 pair weights are
  // three lanes of 512, each lane a bishop half and a rook half of 256.
  Weights silver(15), pairs(1536);
  silver.setValue(5 + 4, 3);
  pairs.setValue(512 + 256 + 16 * 9 + 12, 7);  // lane 1, rook, (gold, knight)
  pairs.setValue(512 + 256 + 16 * 12 + 9, 5);  // overwritten by its mirror
  pairs.setValue(2 * 512 + 8 * 16 + 8, 2);     // lane 2, bishop, the diagonal (king, king)
  SilverFork::setUp(silver);
  BishopRookFork::setUp(pairs);
  EXPECT_EQ(SilverFork::table[4], MultiInt(0, 3, 0));
  // Both (9, 12) and its mirror (12, 9) hold 7. The entry with the smaller type first is copied
  // over the swapped one, so the 5 set for (12, 9) is lost.
  EXPECT_EQ(BishopRookFork::table[256 + 16 * 9 + 12], MultiInt(0, 7, 0));
  EXPECT_EQ(BishopRookFork::table[256 + 16 * 12 + 9], MultiInt(0, 7, 0));
  // A pair of equal types is its own mirror, so lane 2's 2 for (8, 8) in the bishop half stays as
  // set.
  EXPECT_EQ(BishopRookFork::table[16 * 8 + 8], MultiInt(0, 0, 2));
}

TEST_F(AttackedPiecesTest, TheLoaderHandsEachBlockToItsTable) {
  test::TemporaryDirectory directory;
  GeneratedDataOptions options;
  options.mode = GeneratedDataMode::Index;
  generateLearnedData(directory.path(), options);
  // The tables are only read from the loaded file, so the expectations are meaningless if loading
  // fails.
  ASSERT_TRUE(OpenMidEndingEval::load(directory.file("data/test-eval.txt")));
  // In an index-coded file integer i of the block at positionAttackedPieces n holds 100 n + i % 100.
  auto coded = [](const std::string& name, int integer) { return 100 * blockNamed(name).position + integer % 100; };
  struct Case {
    const char* what;
    int actual, expected;
  } const cases[] = {
      {"attacked, with the base", NonPawnAttacked::table[41 * 153 + 7][1],
       coded("NonPawnAttacked", 19584 + 41 * 153 + 7) + coded("NonPawnAttackedBase", 64 + 41)},
      {"attacked, own king's half", NonPawnAttacked::table[9792 + 41 * 153 + 7][1],
       coded("NonPawnAttacked", 19584 + 9792 + 41 * 153 + 7)},
      {"by attacker type", NonPawnAttackedPtype::table[1023][2], coded("NonPawnAttackedPtype", 2048 + 1023)},
      {"silver fork", SilverFork::table[3][1], coded("SilverFork", 5 + 3)},
      {"bishop fork, t1 < t2", BishopRookFork::table[16 * 3 + 5][0], coded("BishopRookFork", 16 * 3 + 5)},
      {"rook fork mirrored", BishopRookFork::table[256 + 16 * 5 + 3][2],
       coded("BishopRookFork", 1024 + 256 + 16 * 3 + 5)},
  };
  // Each expectation fixes where a lane starts in its block. NonPawnAttacked lanes are 19584
  // apart, NonPawnAttackedPtype lanes 1024, SilverFork lanes 5 and BishopRookFork lanes 512; the
  // rook half is mirrored from the entry with the smaller type first.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
}  // namespace zuk::eval::ml

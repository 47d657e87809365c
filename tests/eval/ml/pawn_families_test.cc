// The pawn families: files open for a pawn drop, and the pawn structure (pieces by their file's
// pawn, pawns with an own piece in front, what stands ahead of pawns, a side short of pawns).
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/learned_data_fixture.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/pawn_drop.h"
#include "eval/ml/pawn_structure.h"
#include "eval/ml/weight_file_format.h"
#include "record/usi.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using state::SimpleState;
using test::positionOf;

// Every table of the two families, with the way its block fills it.
using PawnFamiliesTable = test::FamilyTable;

const std::vector<PawnFamiliesTable>& tablesPawnFamilies() {
  static const std::vector<PawnFamiliesTable> all = {
      {"PawnDrop", PawnDrop::table, PawnDrop::SIZE, PawnDrop::setUp, {}},
      {"PawnDropY", PawnDropY::table, PawnDropY::SIZE, PawnDropY::setUp, {}},
      {"PawnAdvance", PawnAdvance::table, PawnAdvance::SIZE, PawnAdvance::setUp, {}},
      {"PawnShortage", PawnShortage::table, 1, PawnShortage::setUp, {}},
      {"PawnDropX", PawnDropX::table, PawnDropX::SIZE, {}, PawnDropX::setUp},
      {"PawnDropStand", PawnDropStand::table, PawnDropStand::SIZE, {}, PawnDropStand::setUp},
      {"PawnDropStandY", PawnDropStandY::table, PawnDropStandY::SIZE, {}, PawnDropStandY::setUp},
      {"PawnDropStandX", PawnDropStandX::table, PawnDropStandX::SIZE, {}, PawnDropStandX::setUp},
      {"PawnDropFile", PawnDropFile::table, PawnDropFile::SIZE, {}, PawnDropFile::setUp},
      {"PawnDropFileX", PawnDropFileX::table, PawnDropFileX::SIZE, {}, PawnDropFileX::setUp},
      {"PawnPtypeo", PawnPtypeo::table, PawnPtypeo::SIZE, {}, PawnPtypeo::setUp},
      {"PawnPtypeoY", PawnPtypeo::tableY, PawnPtypeo::Y_SIZE, {}, PawnPtypeo::setUpY},
      {"PtypeYPawnY", PtypeYPawnY::table, PtypeYPawnY::SIZE, {}, PtypeYPawnY::setUp},
  };
  return all;
}

void installPawnFamilies(bool random, const std::string& probe = "", const std::vector<int>& cells = {}) {
  test::installFamilyTables(tablesPawnFamilies(), 440, random, probe, cells);
}

using test::allCells;

// The four terms of the families, as a fresh construction computes them.
struct PawnFamiliesTerms {
  MultiInt drop, advance, ptypeo, ptypeYPawnY;
  bool operator==(const PawnFamiliesTerms&) const = default;
};

PawnFamiliesTerms termsOfPawnFamilies(const OpenMidEndingEval& e) {
  return {e.pawn_drop, e.pawn_advance, e.pawn_ptypeo, e.ptype_y_pawn_y};
}
PawnFamiliesTerms termsOfPawnFamilies(const NumEffectState& state) {
  return termsOfPawnFamilies(OpenMidEndingEval(state));
}

std::string laneText(const MultiInt& v) {
  return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]);
}

class PawnFamiliesTest : public ::testing::Test {
 protected:
  void SetUp() override { installPawnFamilies(true); }
  void TearDown() override { installPawnFamilies(false); }
};

TEST_F(PawnFamiliesTest, SetUpsPlaceEachWeightInItsEntryAndLane) {
  test::expectSetUpsPlaceEachWeight(tablesPawnFamilies());
}

// The loader hands each block of the weight file to its table: index-coded data, where integer i
// of block b is 100 b + i mod 100.
TEST(PawnFamiliesLoad, TheLoaderRoutesEveryBlockToItsTable) {
  test::expectLoaderRoutesEveryBlock(tablesPawnFamilies());
  installPawnFamilies(false);
}

// Drop files

// A file with both players' pawns: only the file-status value of status 0 for each side.
TEST_F(PawnFamiliesTest, FilesWithBothPawnsReadOnlyStatusZero) {
  // All eighteen pawns on the board, BLACK's king on 7h, WHITE's on 4b, pieces in WHITE's hand.
  const NumEffectState state = positionOf("9/5k3/ppppppppp/9/9/9/PPPPPPPPP/2K6/9 b - 1");
  MultiInt expected;
  for (int x = 1; x <= 9; ++x) {
    expected += PawnDropFile::table[std::abs(x - 7)];
    expected -= PawnDropFile::table[std::abs(x - 4)];
  }
  EXPECT_EQ(PawnDrop::eval(state, OpenMidEndingEval(state)), expected);
}

// A promoted pawn leaves its file open, as a gold would; a pawn closes it.
TEST_F(PawnFamiliesTest, APromotedPawnDoesNotOccupyItsFile) {
  const char* boards[] = {"4k4/9/9/9/9/9/2+P6/9/4K4 b - 1", "4k4/9/9/9/9/9/2G6/9/4K4 b - 1",
                          "4k4/9/9/9/9/9/2P6/9/4K4 b - 1"};
  const NumEffectState tokin = positionOf(boards[0]), gold = positionOf(boards[1]), pawn = positionOf(boards[2]);
  EXPECT_EQ(termsOfPawnFamilies(tokin).drop, termsOfPawnFamilies(gold).drop);
  EXPECT_NE(termsOfPawnFamilies(tokin).drop, termsOfPawnFamilies(pawn).drop);
}

// A board with both kings on their first ranks and every pawn on it: BLACK's on rank 7 and
// WHITE's on rank 3 but for one open file each (0 for none), whose pawn stands promoted on
// rank 8 or 2.
std::string kingRank(char king, int file) {
  const int left = 9 - file, right = file - 1;
  return (left ? std::to_string(left) : "") + king + (right ? std::to_string(right) : "");
}
std::string pawnRank(char pawn, int open) {
  std::string rank;
  int empty = 0;
  for (int file = 9; file >= 1; --file) {
    if (file == open) {
      ++empty;
      continue;
    }
    if (empty) rank += std::to_string(empty);
    empty = 0;
    rank += pawn;
  }
  return empty ? rank + std::to_string(empty) : rank;
}
std::string pawnBoard(int blackKing, int blackOpen, int whiteKing, int whiteOpen) {
  return kingRank('k', whiteKing) + "/" + (whiteOpen ? "+p8" : "9") + "/" + pawnRank('p', whiteOpen) + "/9/9/9/" +
         pawnRank('P', blackOpen) + "/" + (blackOpen ? "+P8" : "9") + "/" + kingRank('K', blackKing) + " b - 1";
}

// The folded pair of king file and evaluated file: a king on file 5 keeps the file as its owner
// counts it (BLACK: as it is, WHITE: 10 - x); kings on files 4 and 6 read king file 4, the
// evaluated file mirrored for 6. Each case probes one own-king cell of the file table.
TEST(PawnDropXTest, KingsFoldTheEvaluatedFile) {
  struct Case {
    const char* name;
    int blackKing, blackOpen, whiteKing, whiteOpen;
    int cell;  // 45 + (fx - 1) * 5 + (kx - 1)
    int expected;
  };
  const Case cases[] = {
      {"BLACK king on 5, file 2", 5, 2, 5, 0, 45 + 5 + 4, 1},
      {"WHITE king on 5, file 8 reads 2", 5, 0, 5, 8, 45 + 5 + 4, -1},
      {"WHITE king on 5, file 2 reads 8", 5, 0, 5, 2, 45 + 5 + 4, 0},
      {"BLACK king on 4, file 3", 4, 3, 5, 0, 45 + 10 + 3, 1},
      {"BLACK king on 6, file 7 mirrors to 3", 6, 7, 5, 0, 45 + 10 + 3, 1},
      {"BLACK king on 6, file 3 mirrors to 7", 6, 3, 5, 0, 45 + 10 + 3, 0},
  };
  for (const Case& c : cases) {
    installPawnFamilies(false, "PawnDropX", {c.cell});
    const NumEffectState state = positionOf(pawnBoard(c.blackKing, c.blackOpen, c.whiteKing, c.whiteOpen));
    EXPECT_EQ(termsOfPawnFamilies(state).drop[0], c.expected) << c.name;
  }
  installPawnFamilies(false);
}

// The stand tablesPawnFamilies count for a side only while it holds a pawn, on every file without its pawn,
// own king's half and opponent king's half alike; the first pawn taken brings them in.
TEST(PawnDropStandTest, OnlyWhileHoldingAPawn) {
  // All pawns on the board; BLACK's files 1 and 2 open; its rook takes WHITE's pawn on 1d.
  const SimpleState fixture = test::stateFromSfen("4k4/9/pppppppp1/8p/9/9/PPPPPPP2/+P+P6R/4K4 b - 1", WHITE);
  const Move take = record::usi::strToMove("1h1d", fixture);
  const struct {
    const char* name;
    int size;
  } standTables[] = {{"PawnDropStand", PawnDropStand::SIZE},
                     {"PawnDropStandY", PawnDropStandY::SIZE},
                     {"PawnDropStandX", PawnDropStandX::SIZE}};
  for (const auto& table : standTables) {
    installPawnFamilies(false, table.name, allCells(table.size));
    for (bool turned : {false, true}) {
      const NumEffectState state(turned ? test::flipped(fixture) : fixture);
      const Move move = turned ? test::flipped(take) : take;
      ASSERT_EQ(state.handCount(BLACK, PAWN) + state.handCount(WHITE, PAWN), 0);
      EXPECT_EQ(termsOfPawnFamilies(state).drop[0], 0) << table.name << turned;
      const OpenMidEndingEval after = test::updatedAfter(state, move);
      // Two open files, each with the own-king and the opponent-king cell.
      EXPECT_EQ(after.pawn_drop[0], turned ? -4 : 4) << table.name << turned;
      NumEffectState moved = state;
      moved.makeMove(move);
      EXPECT_EQ(termsOfPawnFamilies(moved).drop, after.pawn_drop) << table.name << turned;
    }
  }
  installPawnFamilies(false);
}

// Moves that change a side's having a pawn in hand or a file's pawns, updated and built afresh,
// for both players (the WHITE run plays the turned-round fixture).
TEST_F(PawnFamiliesTest, UpdatesOfPawnMovesEqualFreshConstructions) {
  struct Case {
    const char* name;
    const char* sfen;
    const char* move;
  };
  const Case cases[] = {
      {"drop the last pawn in hand", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5e"},
      {"a rook takes the first pawn", "4k4/9/pppppppp1/8p/9/9/PPPPPPP2/+P+P6R/4K4 b - 1", "1h1d"},
      {"a gold takes a pawn, not the first", "4k4/9/9/9/4p4/4G4/9/9/4K4 b P 1", "5f5e"},
      {"a pawn takes the pawn ahead and promotes", "4k4/9/4p4/4P4/9/9/9/9/4K4 b P 1", "5d5c+"},
      {"a pawn promotes", "4k4/9/9/4P4/9/9/9/9/4K4 b P 1", "5d5c+"},
      {"a pawn steps without promoting", "4k4/9/9/4P4/9/9/9/9/4K4 b P 1", "5d5c"},
      {"a gold takes a promoted pawn", "4k4/9/9/9/4+p4/4G4/4P4/9/4K4 b - 1", "5f5e"},
      {"a pawn steps in front of its own piece", "4k4/9/9/9/9/4S4/9/4P4/4K4 b - 1", "5h5g"},
      {"a piece leaves the square ahead of a pawn", "4k4/9/9/9/4p4/4G4/4P4/9/4K4 b - 1", "5f4f"},
      {"a capture of the piece ahead of a pawn", "4k4/4p4/4s4/9/9/4R4/9/9/4K4 b - 1", "5f5c+"},
      {"the king moves", "4k4/9/9/9/9/9/4P4/9/4K4 b P 1", "5i4h"},
  };
  for (const Case& c : cases) {
    const SimpleState fixture = test::stateFromSfen(c.sfen, WHITE);
    const Move move = record::usi::strToMove(c.move, fixture);
    for (bool turned : {false, true}) {
      const NumEffectState before(turned ? test::flipped(fixture) : fixture);
      const Move played = turned ? test::flipped(move) : move;
      const OpenMidEndingEval updated = test::updatedAfter(before, played);
      NumEffectState after = before;
      after.makeMove(played);
      EXPECT_EQ(termsOfPawnFamilies(updated), termsOfPawnFamilies(after)) << c.name << (turned ? " (WHITE)" : "");
    }
  }
}

// Every legal move along seeded games from pawn-rich starts (drops, promotions, pawn captures).
TEST_F(PawnFamiliesTest, EveryLegalMoveUpdatesLikeAFreshConstruction) {
  const std::vector<std::string> starts = {
      "startpos",
      "ln1g1g1nl/1ks2r3/1pppp1bpp/p4pp2/9/P1P1P1P2/1P1PSPNPP/1BK1G2R1/LNSG4L b - 1",
      "4k4/1p1p1p1p1/p1p1p1p1p/9/9/9/P1P1P1P1P/1P1P1P1P1/4K4 b RBGSNLrbgsnl2g2s2n2l 1",
  };
  int checked = 0;
  std::string failure;
  test::forEveryLegalMove(starts, 44, 2, 60, [&](const NumEffectState& before, const NumEffectState& after, Move move) {
    ++checked;
    if (!failure.empty()) return;
    const PawnFamiliesTerms updated = termsOfPawnFamilies(test::updatedAfter(before, move));
    const PawnFamiliesTerms fresh = termsOfPawnFamilies(after);
    if (!(updated == fresh))
      failure = record::usi::moveToStr(move) + ": drop " + laneText(updated.drop) + " vs " + laneText(fresh.drop) +
                ", advance " + laneText(updated.advance) + " vs " + laneText(fresh.advance) + ", ptypeo " +
                laneText(updated.ptypeo) + " vs " + laneText(fresh.ptypeo) + ", ptypeYPawnY " +
                laneText(updated.ptypeYPawnY) + " vs " + laneText(fresh.ptypeYPawnY);
  });
  EXPECT_EQ(failure, "");
  EXPECT_GT(checked, 1000);
}

TEST_F(PawnFamiliesTest, TheHarnessPassesWithThePawnBlocksRandom) {
  test::HarnessOptions options;
  options.seed = 44;
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 1000);
}

// Turning the board round negates every term.
TEST_F(PawnFamiliesTest, TurningTheBoardRoundNegatesTheTerms) {
  const std::vector<std::string> sfens = {
      "ln1g1g1nl/1ks2r3/1pppp1bpp/p4pp2/9/P1P1P1P2/1P1PSPNPP/1BK1G2R1/LNSG4L b - 1",
      "4k4/9/pppppppp1/8p/9/9/PPPPPPP2/+P+P6R/4K4 b - 1",
      "l3k4/2+P1p4/1p2sp3/9/4P4/2G6/1PP6/9/4K3L b P 1",
  };
  test::expectTurningRoundNegates(sfens, [](const NumEffectState& state) {
    const PawnFamiliesTerms t = termsOfPawnFamilies(state);
    return std::vector<MultiInt>{t.drop, t.advance, t.ptypeo, t.ptypeYPawnY};
  });
}

// Pawn structure

// Probes of single cells (lane 0 = 1): the positions and the expected lane-0 sum.
TEST(PawnStructureTest, CellsReadByEachPiece) {
  const int goldCell = GOLD * 90 + 4 * 10 + 7;  // rank index 4, own pawn 7 ranks from its side
  const int frontEmptyTwoOff = (0 + 16) * 32 + (-15 + 16);
  const int facingGold = (newPtypeO(WHITE, GOLD) + 16) * 32 + (0 + 16);  // an opponent's gold ahead
  struct Case {
    const char* name;
    const char* table;
    std::vector<int> cells;
    const char* sfen;
    int expected;
  };
  const std::vector<Case> cases = {
      {"king and promoted pawn counted, pawn not", "PtypeYPawnY", allCells(PtypeYPawnY::SIZE),
       "4k4/9/9/9/9/9/3+P1P3/9/4K4 b - 1", 2 - 1},
      {"BLACK gold over its pawn", "PtypeYPawnY", {goldCell}, "9/k8/9/9/4G4/9/4P4/9/K8 b - 1", 1},
      {"WHITE gold over its pawn, ranks mirrored", "PtypeYPawnY", {goldCell}, "9/k8/4p4/9/4g4/9/9/9/K8 b - 1", -1},
      {"a gold without a pawn on its file", "PtypeYPawnY", {GOLD * 90 + 4 * 10}, "9/k8/9/9/4G4/9/9/9/K8 b - 1", 1},
      {"BLACK pawn on rank 2: two ahead is the frame",
       "PawnPtypeo",
       {frontEmptyTwoOff},
       "k8/4P4/9/9/9/9/9/9/8K b - 1",
       1},
      {"WHITE pawn on rank 8: two ahead is the frame",
       "PawnPtypeo",
       {frontEmptyTwoOff},
       "k8/9/9/9/9/9/9/4p4/8K b - 1",
       -1},
      {"the same by rank: rank index 1", "PawnPtypeoY", {1024 + frontEmptyTwoOff}, "k8/4P4/9/9/9/9/9/4p4/8K b - 1", 0},
      {"BLACK pawn facing WHITE's gold", "PawnPtypeo", {facingGold}, "k8/9/9/9/9/4g4/4P4/9/8K b - 1", 1},
      {"WHITE pawn facing BLACK's gold reads it as the opponent's",
       "PawnPtypeo",
       {facingGold},
       "k8/9/4p4/4G4/9/9/9/9/8K b - 1",
       -1},
      {"own piece ahead", "PawnAdvance", allCells(9), "k8/9/9/4G4/4P4/9/9/9/8K b - 1", 1},
      {"opponent's piece or nothing ahead", "PawnAdvance", allCells(9), "k8/9/9/3g5/3P1P3/9/9/9/8K b - 1", 0},
      {"WHITE pawn with its own piece ahead", "PawnAdvance", allCells(9), "k8/9/9/4p4/4s4/9/9/9/8K b - 1", -1},
  };
  for (const Case& c : cases) {
    installPawnFamilies(false, c.table, c.cells);
    const PawnFamiliesTerms terms = termsOfPawnFamilies(positionOf(c.sfen));
    const int total = terms.ptypeYPawnY[0] + terms.ptypeo[0] + terms.advance[0];
    EXPECT_EQ(total, c.expected) << c.name << " " << laneText(terms.ptypeYPawnY) << " " << laneText(terms.ptypeo);
  }
  installPawnFamilies(false);
}

// A rank-7 BLACK pawn's rank index is 6 and its two squares ahead are counted from its side.
TEST(PawnStructureTest, PawnRankIndexCountsFromTheOwnersSide) {
  const int cell = 6 * 1024 + (0 + 16) * 32 + (0 + 16);
  installPawnFamilies(false, "PawnPtypeoY", {cell});
  EXPECT_EQ(termsOfPawnFamilies(positionOf("k8/9/9/9/9/9/4P4/9/8K b - 1")).ptypeo[0], 1);
  EXPECT_EQ(termsOfPawnFamilies(positionOf("k8/9/4p4/9/9/9/9/9/8K b - 1")).ptypeo[0], -1);
  installPawnFamilies(false);
}

TEST(PawnStructureTest, ACapturedPromotedPawnCountsButLeavesThePawnFiles) {
  const NumEffectState state = positionOf("4k4/9/9/9/4+p4/4G4/4P4/9/4K4 b - 1");
  const OpenMidEndingEval before(state);
  const OpenMidEndingEval after = test::updatedAfter(state, record::usi::strToMove("5f5e", state));
  EXPECT_EQ(after.black_pawn_count, before.black_pawn_count + 1);
  for (int p = 0; p < 2; ++p)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(after.pawn_y[p][x], before.pawn_y[p][x]) << p << " " << x;
}

// A side short of pawns: owns at most eight and holds none.
TEST_F(PawnFamiliesTest, PawnShortageNeedsFewerThanNineAndNoneInHand) {
  const MultiInt shortage = PawnShortage::table[0];
  struct Case {
    const char* name;
    const char* sfen;
    MultiInt expected;
  };
  const Case cases[] = {
      {"nine each on the board", "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/9/4K4 b - 1", MultiInt()},
      {"nine each, one of BLACK's in hand", "4k4/9/ppppppppp/9/9/9/PPPPPPPP1/9/4K4 b P 1", MultiInt()},
      {"BLACK owns eight, none in hand", "4k4/9/ppppppppp/9/9/9/PPPPPPPP1/9/4K4 b p 1", shortage},
      {"BLACK owns eight, one in hand", "4k4/9/ppppppppp/9/9/9/PPPPPPP2/9/4K4 b Pp 1", MultiInt()},
      {"WHITE owns eight, none in hand", "4k4/9/pppppppp1/9/9/9/PPPPPPPPP/9/4K4 b P 1", MultiInt() - shortage},
  };
  for (const Case& c : cases) {
    const NumEffectState state = positionOf(c.sfen);
    EXPECT_EQ(PawnShortage::eval(state, OpenMidEndingEval(state)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zuk::eval::ml

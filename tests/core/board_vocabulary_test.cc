/*
 * Checks the basic board vocabulary: players, piece types, owned piece types (PtypeO), squares,
 * offsets, directions and file bit sets. Many cases build values from raw integers with makeDirect
 * or static_cast, so the tests also fix the numeric encodings. Print forms go through
 * test::textOf, and messages written to stderr are caught with test::StderrCapture and compared as
 * text.
 */
#include "core/basic_type.h"

#include "support/stderr_capture.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zuk {
namespace {

using test::textOf;

// Of the values tried, only 0 and -1 pass isValidPlayer. BLACK maps to index 0 and sign +1, WHITE
// to index 1 and sign -1, and the printed form is that sign.
TEST(PlayerTest, AltAndIndexAndSign) {
  EXPECT_EQ(alt(BLACK), WHITE);
  EXPECT_EQ(alt(WHITE), BLACK);
  EXPECT_EQ(playerToIndex(BLACK), 0);
  EXPECT_EQ(playerToIndex(WHITE), 1);
  EXPECT_EQ(indexToPlayer(1), WHITE);
  EXPECT_EQ(playerToSign(BLACK), 1);
  EXPECT_EQ(playerToSign(WHITE), -1);
  EXPECT_TRUE(isValidPlayer(0));
  EXPECT_TRUE(isValidPlayer(-1));
  EXPECT_FALSE(isValidPlayer(1));
  EXPECT_FALSE(isValidPlayer(-2));
  EXPECT_EQ(textOf(BLACK), "+");
  EXPECT_EQ(textOf(WHITE), "-");
  // Any value that is not BLACK is written as WHITE.
  EXPECT_EQ(textOf(static_cast<Player>(5)), "-");
}

// Each of the six promotable basic types pairs with one promoted type, and unpromote leaves a
// basic type as it is. Valid Ptype values are 0 to 15.
TEST(PtypeTest, PromotionArithmetic) {
  const Ptype basics[] = {PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK};
  const Ptype promoted[] = {PPAWN, PLANCE, PKNIGHT, PSILVER, PBISHOP, PROOK};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(promote(basics[i]), promoted[i]);
    EXPECT_EQ(unpromote(promoted[i]), basics[i]);
    EXPECT_EQ(unpromote(basics[i]), basics[i]);
    EXPECT_TRUE(isPromoted(promoted[i]));
    EXPECT_FALSE(isPromoted(basics[i]));
  }
  EXPECT_FALSE(isPromoted(KING));
  EXPECT_FALSE(isPromoted(PTYPE_EDGE));
  EXPECT_FALSE(isPiece(PTYPE_EMPTY));
  EXPECT_FALSE(isPiece(PTYPE_EDGE));
  EXPECT_TRUE(isPiece(PPAWN));
  EXPECT_TRUE(isValidPtype(0));
  EXPECT_TRUE(isValidPtype(15));
  EXPECT_FALSE(isValidPtype(16));
  EXPECT_FALSE(isValidPtype(-1));
}

TEST(PtypeTest, NamesPrintAndReadBack) {
  // The table is in value order, so it fixes the encoding: PTYPE_EMPTY 0, PTYPE_EDGE 1, promoted
  // types 2 to 7, KING 8, GOLD 9 and basic types 10 to 15.
  const char* names[PTYPE_SIZE] = {"PTYPE_EMPTY", "PTYPE_EDGE", "PPAWN",  "PLANCE", "PKNIGHT", "PSILVER",
                                   "PBISHOP",     "PROOK",      "KING",   "GOLD",   "PAWN",    "LANCE",
                                   "KNIGHT",      "SILVER",     "BISHOP", "ROOK"};
  for (int t = 0; t < PTYPE_SIZE; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(textOf(static_cast<Ptype>(t)), names[t]);
    std::istringstream is(names[t]);
    Ptype read = PTYPE_EDGE;
    readPtype(is, read);
    EXPECT_EQ(read, t);
  }
}

// operator>> takes one whitespace-delimited word, skipping surrounding blanks, and needs the exact
// upper-case name. Any other word, plural or differently cased, sets PTYPE_EMPTY and writes an
// Incorrect input line naming it to stderr.
TEST(PtypeTest, ReadPtypeRejectsUnknownWordsWithMessage) {
  struct Case {
    std::string input;
    Ptype expected;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"PROOK", PROOK, ""},
      {"rook", PTYPE_EMPTY, "Incorrect input : rook\n"},
      {"Rook", PTYPE_EMPTY, "Incorrect input : Rook\n"},
      {"PAWNS", PTYPE_EMPTY, "Incorrect input : PAWNS\n"},
      {"  GOLD  ", GOLD, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    test::StderrCapture err;
    std::istringstream is(c.input);
    Ptype read = ROOK;
    is >> read;
    EXPECT_EQ(read, c.expected);
    EXPECT_EQ(err.text(), c.message);
  }
  // Consecutive words are read one at a time.
  std::istringstream is("KING GOLD");
  Ptype a, b;
  is >> a >> b;
  EXPECT_EQ(a, KING);
  EXPECT_EQ(b, GOLD);
}

// A BLACK PtypeO equals its Ptype and a WHITE one is the Ptype minus 16, so WHITE PAWN is 10 - 16
// = -6. captured switches the owner and unpromotes, so WHITE PROOK (-9) becomes BLACK ROOK (15).
TEST(PtypeOTest, OwnerTypeAndOwnerChange) {
  EXPECT_EQ(newPtypeO(WHITE, PAWN), -6);
  EXPECT_EQ(newPtypeO(WHITE, PPAWN), -14);
  EXPECT_EQ(newPtypeO(BLACK, ROOK), 15);
  EXPECT_EQ(unpromote(newPtypeO(WHITE, PPAWN)), -6);
  EXPECT_EQ(alt(newPtypeO(BLACK, PAWN)), -6);
  EXPECT_EQ(captured(newPtypeO(WHITE, PROOK)), newPtypeO(BLACK, ROOK));
  EXPECT_EQ(captured(newPtypeO(BLACK, PPAWN)), newPtypeO(WHITE, PAWN));
  // The identities are checked for every value from PTYPEO_MIN to PTYPEO_MAX. ptypeOIndex adds 16
  // to give a non-negative index, and 16 and -17, just outside the range, are rejected.
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    SCOPED_TRACE(v);
    const PtypeO p = static_cast<PtypeO>(v);
    EXPECT_TRUE(isValidPtypeO(v));
    EXPECT_EQ(newPtypeO(getOwner(p), getPtype(p)), p);
    EXPECT_EQ(getOwner(alt(p)), alt(getOwner(p)));
    EXPECT_EQ(getPtype(alt(p)), getPtype(p));
    EXPECT_EQ(getPtype(unpromote(p)), unpromote(getPtype(p)));
    EXPECT_EQ(getOwner(unpromote(p)), getOwner(p));
    EXPECT_EQ(ptypeOIndex(p), v + 16);
  }
  EXPECT_FALSE(isValidPtypeO(16));
  EXPECT_FALSE(isValidPtypeO(-17));
}

// A PtypeO holding a real piece prints as owner sign and type name. The empty and edge kinds print
// their raw value instead, so -15 (WHITE's PTYPE_EDGE, 1 - 16) shows as -15.
TEST(PtypeOTest, PrintForms) {
  const std::vector<std::pair<int, std::string>> cases = {
      {-15, "PtypeO(-15,PTYPE_EDGE)"}, {-6, "PtypeO(-,PAWN)"},       {10, "PtypeO(+,PAWN)"},
      {-9, "PtypeO(-,PROOK)"},         {0, "PtypeO(0,PTYPE_EMPTY)"}, {-16, "PtypeO(-16,PTYPE_EMPTY)"},
      {1, "PtypeO(1,PTYPE_EDGE)"},     {2, "PtypeO(+,PPAWN)"},       {-8, "PtypeO(-,KING)"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(textOf(static_cast<PtypeO>(value)), text) << value;
}

TEST(PositionTest, PrintForms) {
  // The default Position is the piece stand and prints OFF. Index 18 is square 11 and 154 is
  // square 99.
  const std::vector<std::pair<Position, std::string>> cases = {
      {Position(), "OFF"},
      {Position::makeDirect(18), "Position(11)"},
      {Position::makeDirect(154), "Position(99)"},
      {Position(7, 6), "Position(76)"},
      {Position(1, 9), "Position(19)"},
      {Position(9, 1), "Position(91)"},
  };
  for (const auto& [p, text] : cases) EXPECT_EQ(textOf(p), text) << p.index();
}

// rotate180 maps (x, y) to (10 - x, 10 - y), and rotate180If rotates only for WHITE. BLACK's
// promotion zone is ranks 1 to 3 and WHITE's is ranks 7 to 9.
TEST(PositionTest, CoordinatesAndRotation) {
  int onBoard = 0;
  for (int x = 1; x <= 9; ++x) {
    for (int y = 1; y <= 9; ++y) {
      const Position p(x, y);
      EXPECT_EQ(p.x(), x);
      EXPECT_EQ(p.y(), y);
      EXPECT_EQ(p.rotate180(), Position(10 - x, 10 - y));
      EXPECT_EQ(p.rotate180If(BLACK), p);
      EXPECT_EQ(p.rotate180().rotate180(), p);
      EXPECT_EQ(p.isPromotionZone(BLACK), y <= 3);
      EXPECT_EQ(p.isPromotionZone(WHITE), y >= 7);
    }
  }
  for (int v = 0; v < Position::SIZE; ++v) onBoard += Position::makeDirect(v).isOnBoard();
  EXPECT_EQ(onBoard, 81);
  EXPECT_EQ(Position::makeDirect(18).rotate180If(WHITE).index(), 154);
  EXPECT_EQ(Position::makeDirect(18).rotate180If(BLACK).index(), 18);
  EXPECT_EQ(Position::onBoardMin().index(), 18);
  EXPECT_EQ(Position::onBoardMax().index(), 154);
  EXPECT_FALSE(Position().isOnBoard());
  EXPECT_TRUE(Position().isPieceStand());
  EXPECT_EQ(Position(3, 4) - Position(2, 5), Offset(1, -1));
  EXPECT_EQ(Position(2, 5) + Offset(1, -1), Position(3, 4));
}

// The plain statement of what a valid square value is.
bool isValidReference(long long v) {
  if (v == 0) return true;
  if (v < 0 || v > 255) return false;
  // The high nibble is the file and the low nibble is the rank plus one: 18 = 1 * 16 + 2 is square
  // 11 and 154 = 9 * 16 + 10 is square 99. Low nibbles 0, 1 and 11 to 15 are not squares.
  const long long x = v >> 4, low = v & 15;
  return x >= 1 && x <= 9 && low >= 2 && low <= 10;
}

// Every value within 2^20 of zero, the 4096 values at each end of int and two million fixed-seed
// random values are compared with the plain predicate.
TEST(PositionTest, IsValidMatchesPlainPredicateOverWideRange) {
  long long mismatches = 0, firstMismatch = 0;
  auto check = [&](long long v) {
    const Position p = Position::makeDirect(static_cast<int>(v));
    const bool validOk = p.isValid() == isValidReference(v);
    const bool onBoardOk = p.isOnBoard() == (v != 0 && isValidReference(v));
    if ((!validOk || !onBoardOk) && mismatches++ == 0) firstMismatch = v;
  };
  for (long long v = -(1 << 20); v <= (1 << 20); ++v) check(v);
  for (long long v = INT_MIN; v < INT_MIN + 4096; ++v) check(v);
  for (long long v = INT_MAX; v > INT_MAX - 4096; --v) check(v);
  std::mt19937 rng(20240501);
  for (int i = 0; i < 2000000; ++i) check(static_cast<int32_t>(rng()));
  EXPECT_EQ(mismatches, 0) << "first at " << firstMismatch;
  for (int v : {16, 17, 27, 160, -1, -18}) EXPECT_FALSE(Position::makeDirect(v).isValid()) << v;
}

// An offset is dx * 16 + dy, so 14 = 16 - 2 is (1, -2) and -15 = -16 + 1 is (-1, 1). These twelve
// step and knight values decode without writing to stderr.
TEST(OffsetTest, DxDyOfStepsAndKnightJumps) {
  struct Case {
    int offset, dx, dy;
  };
  const std::vector<Case> cases = {
      {1, 0, 1},  {-1, 0, -1},   {14, 1, -2},   {15, 1, -1},  {16, 1, 0},   {17, 1, 1},
      {18, 1, 2}, {-18, -1, -2}, {-17, -1, -1}, {-16, -1, 0}, {-15, -1, 1}, {-14, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    test::StderrCapture err;
    const Offset o = Offset::makeDirect(c.offset);
    EXPECT_EQ(o.dx(), c.dx);
    EXPECT_EQ(o.dy(), c.dy);
    EXPECT_EQ(Offset(c.dx, c.dy), o);
    EXPECT_EQ(err.text(), "");
  }
}

// Any other value makes dx write the value plus 256 and then 256 to stderr and return 0; 32 gives
// 288 256. dy also returns 0, but its output is not checked.
TEST(OffsetTest, DxOfOtherValuesReportsAndGivesZero) {
  struct Case {
    int offset;
    std::string message;
  };
  const std::vector<Case> cases = {{32, "288 256\n"}, {0, "256 256\n"}, {-32, "224 256\n"}, {2, "258 256\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    test::StderrCapture err;
    EXPECT_EQ(Offset::makeDirect(c.offset).dx(), 0);
    EXPECT_EQ(err.text(), c.message);
    EXPECT_EQ(Offset::makeDirect(c.offset).dy(), 0);
  }
}

TEST(OffsetTest, PrintAndArithmetic) {
  // An Offset prints its raw value, so Offset(2, 0) is 2 * 16 = 32. Rotating for WHITE negates it.
  EXPECT_EQ(textOf(Offset::makeDirect(-15)), "offset(-15)");
  EXPECT_EQ(textOf(Offset()), "offset(0)");
  std::ostringstream os;
  printOffset(os, Offset(2, 0));
  EXPECT_EQ(os.str(), "offset(32)");
  EXPECT_EQ(Offset(0, -1).rotate180If(WHITE), Offset(0, 1));
  EXPECT_EQ(Offset(0, -1).rotate180If(BLACK), Offset(0, -1));
  EXPECT_EQ(Offset(1, 1) * 3, Offset(3, 3));
}

// Directions are numbered 0 to 17 in table order, and directionToMask gives one bit per number.
// blackOffset is the step seen from BLACK: U is -1, L is +16, and each LONG_ direction steps like
// its short one.
TEST(DirectionTest, StepsNamesAndRelations) {
  struct Case {
    Direction d;
    const char* name;
    int step;
  };
  const std::vector<Case> cases = {
      {UL, "UL", 15},
      {U, "U", -1},
      {UR, "UR", -17},
      {L, "L", 16},
      {R, "R", -16},
      {DL, "DL", 17},
      {D, "D", 1},
      {DR, "DR", -15},
      {UUL, "UUL", 14},
      {UUR, "UUR", -18},
      {LONG_UL, "LONG_UL", 15},
      {LONG_U, "LONG_U", -1},
      {LONG_UR, "LONG_UR", -17},
      {LONG_L, "LONG_L", 16},
      {LONG_R, "LONG_R", -16},
      {LONG_DL, "LONG_DL", 17},
      {LONG_D, "LONG_D", 1},
      {LONG_DR, "LONG_DR", -15},
  };
  ASSERT_EQ(cases.size(), static_cast<size_t>(DIRECTION_SIZE));
  for (int i = 0; i < DIRECTION_SIZE; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.d, i);
    EXPECT_EQ(textOf(c.d), c.name);
    EXPECT_EQ(blackOffset(c.d).intValue(), c.step);
    EXPECT_EQ(directionToMask(c.d), 1u << i);
  }
  for (int d = UL; d <= DR; ++d) {
    const Direction dir = static_cast<Direction>(d);
    EXPECT_EQ(blackOffset(inverse(dir)), -blackOffset(dir));
    EXPECT_EQ(longToShort(shortToLong(dir)), dir);
    EXPECT_TRUE(isLong(shortToLong(dir)));
    EXPECT_TRUE(isBasicDirection(dir));
  }
  EXPECT_TRUE(isKnightDirection(UUL));
  EXPECT_FALSE(isKnightDirection(LONG_UL));
  EXPECT_FALSE(isShort(LONG_UL));
}

TEST(FileBitsTest, NineCharactersFileOneFirst) {
  // printFileBits writes bits 1 to 9, file 1 first, and bit 0 is not printed, so (1 << 3) | 1
  // shows only file 3.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "000000000"}, {1 << 1, "100000000"}, {1 << 9, "000000001"}, {0x3fe, "111111111"}, {(1 << 3) | 1, "001000000"},
  };
  for (const auto& [bits, text] : cases) {
    std::ostringstream os;
    printFileBits(os, bits);
    EXPECT_EQ(os.str(), text) << bits;
  }
}

}  // namespace
}  // namespace zuk

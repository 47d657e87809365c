/*
 * Tests the packed integer forms of Piece, PieceMask and Move: special words, field round trips,
 * derived fields, validity and printed text. A Piece word holds the owner's signed ptypeO in its
 * top half, with the number and square below it, so WHITE pieces are negative. PieceMask is a set
 * of piece numbers in two 32-bit words, checked against a plain 64-bit integer. Move words are
 * checked exhaustively for every field, and through hand-made words for validity and printing.
 */
#include "core/basic_type.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zuk {
namespace {

using test::textOf;

// All 81 board squares, file by file.
std::vector<Position> allSquares() {
  std::vector<Position> squares;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) squares.push_back(Position(x, y));
  return squares;
}

TEST(PieceTest, SpecialWords) {
  EXPECT_EQ(PIECE_EMPTY.intValue(), 0x8000);
  EXPECT_EQ(static_cast<uint32_t>(PIECE_EDGE.intValue()), 0xfff14000u);
  EXPECT_EQ(PIECE_EMPTY.ptypeO(), PTYPEO_EMPTY);
  EXPECT_EQ(PIECE_EDGE.ptypeO(), PTYPEO_EDGE);
  // Only PIECE_EMPTY can be moved onto; PIECE_EDGE blocks both players. Both count as special, and
  // a default Piece is the empty one.
  EXPECT_TRUE(PIECE_EMPTY.isEmptyCell());
  EXPECT_FALSE(PIECE_EDGE.isEmptyCell());
  EXPECT_TRUE(PIECE_EMPTY.isSpecial());
  EXPECT_TRUE(PIECE_EDGE.isSpecial());
  EXPECT_TRUE(PIECE_EDGE.isEdge());
  EXPECT_FALSE(PIECE_EMPTY.isEdge());
  EXPECT_TRUE(PIECE_EMPTY.canMoveOn(BLACK));
  EXPECT_FALSE(PIECE_EDGE.canMoveOn(BLACK));
  EXPECT_FALSE(PIECE_EDGE.canMoveOn(WHITE));
  EXPECT_EQ(Piece(), PIECE_EMPTY);
}

TEST(PieceTest, MakeKing) {
  const Piece white = Piece::makeKing(WHITE, Position());
  // The WHITE king takes number 31 and the BLACK king 30; the WHITE word's top half is its ptypeO,
  // -8, as 0xfff8.
  EXPECT_EQ(white.number(), 31);
  EXPECT_EQ(white.ptypeO(), -8);
  EXPECT_EQ(static_cast<uint32_t>(white.intValue()) >> 16, 0xfff8u);
  const Piece black = Piece::makeKing(BLACK, Position(5, 9));
  // The square index is in the low byte, plus the number times 256, plus the ptype times 65536.
  EXPECT_EQ(black.intValue(), Position(5, 9).index() + 30 * 256 + KING * 65536);
  EXPECT_EQ(black.owner(), BLACK);
}

TEST(PieceTest, FieldsRoundTripForEveryOwnerTypeNumberAndSquare) {
  std::vector<Position> squares = allSquares();
  // Position() is the off-board square of a piece in hand.
  squares.push_back(Position());
  for (Player owner : {BLACK, WHITE}) {
    for (int t = PPAWN; t <= ROOK; ++t) {
      for (int number = 0; number < Piece::SIZE; ++number) {
        for (Position sq : squares) {
          const Piece p(owner, static_cast<Ptype>(t), number, sq);
          // A piece may move onto a square held by the opponent but not onto one held by its
          // owner.
          const bool ok = p.owner() == owner && p.ptype() == t && p.number() == number && p.square() == sq &&
                          p.ptypeO() == newPtypeO(owner, static_cast<Ptype>(t)) &&
                          (p.intValue() < 0) == (owner == WHITE) && !p.isSpecial() && !p.isEmptyCell() &&
                          p.isPlayerPiece(owner) && p.canMoveOn(alt(owner)) && !p.canMoveOn(owner) &&
                          p.isOnBoard() == sq.isOnBoard();
          ASSERT_TRUE(ok) << p;
        }
      }
    }
  }
}

TEST(PieceTest, PromotionCaptureAndMoveKeepTheNumber) {
  const Piece silver(WHITE, SILVER, 23, Position(3, 3));
  // Promotion keeps number 23, and unpromote gives back the original piece.
  const Piece promoted = silver.promote();
  EXPECT_EQ(promoted.ptypeO(), newPtypeO(WHITE, PSILVER));
  EXPECT_EQ(promoted.number(), 23);
  EXPECT_EQ(promoted.unpromote(), silver);
  const Piece moved = promoted.withSquare(Position(2, 4));
  EXPECT_EQ(moved.square(), Position(2, 4));
  EXPECT_EQ(moved.ptypeO(), newPtypeO(WHITE, PSILVER));
  // Capturing hands the piece to the other player, unpromoted and off the board, still numbered
  // 23.
  const Piece inHand = moved.captured();
  EXPECT_EQ(inHand, Piece(BLACK, SILVER, 23, Position()));
  EXPECT_EQ(Piece(BLACK, PROOK, 39, Position(5, 5)).captured(), Piece(WHITE, ROOK, 39, Position()));
}

TEST(PieceTest, PrintForms) {
  // Words that decode as neither a piece nor the empty or edge cell print a fixed text, spelt as
  // the code writes it.
  const std::vector<std::pair<Piece, std::string>> cases = {
      {Piece(BLACK, PAWN, 0, Position(7, 7)), "Piece(+,PAWN,num=0,Position(77))"},
      {Piece(WHITE, PROOK, 39, Position(2, 8)), "Piece(-,PROOK,num=39,Position(28))"},
      {Piece(WHITE, BISHOP, 37, Position()), "Piece(-,BISHOP,num=37,OFF)"},
      {PIECE_EMPTY, "PIECE_EMPTY"},
      {PIECE_EDGE, "PIECE_EDGE"},
      {Piece::makeDirect(0x4000), "unkown piece?!"},
      {Piece::makeDirect(0xc000), "unkown piece?!"},
  };
  for (const auto& [piece, text] : cases) EXPECT_EQ(textOf(piece), text) << std::hex << piece.intValue();
}

TEST(PieceMaskTest, MatchesBitReferenceUnderRandomOperations) {
  // The fixed seed makes the 20000 steps repeat exactly. Numbers 0-39 cross the word boundary at
  // 32, and the third branch only re-reads the mask.
  std::mt19937 rng(7);
  PieceMask mask;
  uint64_t reference = 0;
  for (int step = 0; step < 20000; ++step) {
    const int n = static_cast<int>(rng() % 40);
    switch (rng() % 3) {
      case 0:
        mask.set(n);
        reference |= uint64_t{1} << n;
        break;
      case 1:
        mask.reset(n);
        reference &= ~(uint64_t{1} << n);
        break;
      default: break;
    }
    ASSERT_EQ(mask.toU64(), reference);
    ASSERT_EQ(mask.test(n), ((reference >> n) & 1) != 0);
    ASSERT_EQ(mask.countBit(), __builtin_popcountll(reference));
    ASSERT_EQ(mask.getWord(0), static_cast<uint32_t>(reference));
    ASSERT_EQ(mask.getWord(1), static_cast<uint32_t>(reference >> 32));
  }
}

TEST(PieceMaskTest, IterationVisitsNumbersInIncreasingOrderAcrossBothWords) {
  const std::vector<int> numbers = {0, 5, 17, 31, 32, 35, 39};
  PieceMask mask;
  for (int n : numbers) mask.set(n);
  std::vector<int> visited;
  mask.forEach([&](int n) { visited.push_back(n); });
  EXPECT_EQ(visited, numbers);
  std::vector<int> taken;
  PieceMask copy = mask;
  while (copy.any()) taken.push_back(copy.takeOneBit());
  // takeOneBit returns the lowest number and clears it, so the mask ends up empty.
  EXPECT_EQ(taken, numbers);
  EXPECT_TRUE(copy.none());
}

TEST(PieceMaskTest, SetOperationsAndSelection) {
  // fromWords takes word 0 first, then word 1.
  const PieceMask a = PieceMask::fromWords(0b1100, 0b01);
  const PieceMask b = PieceMask::fromWords(0b1010, 0b11);
  EXPECT_EQ(a | b, PieceMask::fromWords(0b1110, 0b11));
  EXPECT_EQ(a & b, PieceMask::fromWords(0b1000, 0b01));
  // Subtraction keeps the bits of a that are not in b.
  EXPECT_EQ(a - b, PieceMask::fromWords(0b0100, 0));
  EXPECT_EQ(a ^ b, PieceMask::fromWords(0b0110, 0b10));
  // Lances 32-35 are bits 0-3 of word 1: selecting them must not pick up word 0's bits 0-3.
  EXPECT_EQ(b.selectBits(1, 0xf), PieceMask::fromWords(0, 0b11));
  EXPECT_EQ(b.selectBits(0, 0xf), PieceMask::fromWords(0b1010, 0));
  PieceMask c = a;
  c.setWord(1, 0x80);
  EXPECT_EQ(c, PieceMask::fromWords(0b1100, 0x80));
  // A single set bit in word 1 does not count as multiple.
  EXPECT_TRUE(PieceMask::fromWords(0, 4).hasMultipleBit() == false);
  EXPECT_TRUE(a.hasMultipleBit());
}

TEST(PieceMaskTest, PrintFormsAndStreamStateRestored) {
  PieceMask both;
  both.set(0);
  both.set(32);
  // The brackets hold 12 hex digits, four for word 1 and eight for word 0. Then come 64 binary
  // digits, word 1 first.
  const std::vector<std::pair<PieceMask, std::string>> cases = {
      {PieceMask(), "(000000000000)" + std::string(64, '0')},
      {both, "(000100000001)" + std::string(31, '0') + "1" + std::string(31, '0') + "1"},
      {PieceMask::fromWords(0xdeadbeef, 0xab),
       "(00abdeadbeef)" + std::string(24, '0') + "10101011" + "11011110101011011011111011101111"},
  };
  for (const auto& [mask, text] : cases) {
    std::ostringstream os;
    // The '*' fill and decimal base set here must survive the call: the later padding uses '*' and
    // 255 prints in decimal.
    os.fill('*');
    printPieceMask(os, mask);
    EXPECT_EQ(os.str(), text);
    os << " " << 255 << " " << std::setw(3) << 7;
    EXPECT_EQ(os.str(), text + " 255 **7");
  }
}

TEST(MoveTest, EveryFieldRoundTrips) {
  std::vector<Position> origins = allSquares();
  origins.push_back(Position());
  const std::vector<Position> destinations = allSquares();
  // Counts failures but keeps only the first failing move's text, so a broken field reports once
  // rather than for every combination.
  long long failures = 0;
  std::string first;
  for (Player player : {BLACK, WHITE})
    for (int t = PPAWN; t <= ROOK; ++t)
      for (int c = PTYPE_EMPTY; c <= ROOK; ++c)
        for (bool promote : {false, true})
          for (Position from : origins)
            for (Position to : destinations) {
              const Ptype ptype = static_cast<Ptype>(t), capture = static_cast<Ptype>(c);
              const Move m(from, to, ptype, capture, promote, player);
              // For a promotion, oldPtypeO adds 8 to the ptype, as PPAWN gives PAWN in the
              // examples below. Bits 20-22 stay zero, and a move is a drop exactly when its origin
              // is the piece stand. Capturing a king makes a move invalid, and rotate180 applied
              // twice gives the move back.
              const bool ok = m.from() == from && m.to() == to && m.ptype() == ptype && m.capturePtype() == capture &&
                              m.isPromotion() == promote && m.player() == player &&
                              m.ptypeO() == newPtypeO(player, ptype) &&
                              m.oldPtypeO() == newPtypeO(player, promote ? static_cast<Ptype>(t + 8) : ptype) &&
                              m.isCapture() == (c != PTYPE_EMPTY) && m.isDrop() == from.isPieceStand() &&
                              (m.intValue() & 0x700000) == 0 && m.isNormal() && !m.isPass() &&
                              m.isValid() == (c != KING) && m.rotate180().rotate180() == m;
              if (!ok && failures++ == 0) first = textOf(m);
            }
  EXPECT_EQ(failures, 0) << first;
}

TEST(MoveTest, DerivedFieldsOfExamples) {
  const Move drop(Position(5, 5), PAWN, BLACK);
  EXPECT_EQ(drop.intValue(), 0x0A000056);
  EXPECT_TRUE(drop.isDrop());
  EXPECT_EQ(drop.oldPtypeO(), newPtypeO(BLACK, PAWN));
  const Move silver(Position(3, 3), Position(2, 4), PSILVER, GOLD, true, WHITE);
  EXPECT_EQ(static_cast<uint32_t>(silver.intValue()), 0xF5893425u);
  // The promoted WHITE silver's old ptypeO is -3, its unpromoted SILVER.
  EXPECT_EQ(silver.oldPtypeO(), -3);
  EXPECT_EQ(silver.oldPtype(), SILVER);
  // The captured ptypeO belongs to the opponent: WHITE capturing GOLD yields BLACK's gold, and
  // BLACK capturing PROOK yields WHITE's.
  EXPECT_EQ(silver.capturePtypeO(), newPtypeO(BLACK, GOLD));
  EXPECT_EQ(Move(Position(2, 4), Position(2, 3), PPAWN, PTYPE_EMPTY, true, BLACK).oldPtypeO(), PAWN);
  EXPECT_EQ(Move(Position(2, 4), Position(2, 3), PAWN, PROOK, false, BLACK).capturePtypeO(), newPtypeO(WHITE, PROOK));
  EXPECT_EQ(Move(Position(2, 4), Position(2, 3), PAWN, PTYPE_EMPTY, false, BLACK).capturePtypeOSafe(), PTYPEO_EMPTY);
  EXPECT_EQ(Move(Position(2, 4), Position(2, 3), PAWN, PROOK, false, WHITE).capturePtypeO(), PROOK);
  // rotate180 maps file x and rank y to 10 - x and 10 - y and hands the move to the other player.
  EXPECT_EQ(silver.rotate180(), Move(Position(7, 7), Position(8, 6), PSILVER, GOLD, true, BLACK));
}

TEST(MoveTest, PassAndSpecialWords) {
  // A pass keeps only the player in its top bits: 0 for BLACK and 0xF0000000 for WHITE.
  EXPECT_EQ(Move::makePass(BLACK).intValue(), 0);
  EXPECT_EQ(static_cast<uint32_t>(Move::makePass(WHITE).intValue()), 0xF0000000u);
  EXPECT_EQ(Move::makePass(WHITE).player(), WHITE);
  EXPECT_TRUE(Move::makePass(WHITE).isPass());
  EXPECT_FALSE(Move::makePass(WHITE).isNormal());
  EXPECT_TRUE(Move::makePass(WHITE).isValidOrPass());
  EXPECT_EQ(MOVE_INVALID.intValue(), 256);
  EXPECT_EQ(MOVE_DECLARE_WIN.intValue(), 512);
  // A default Move is MOVE_INVALID.
  EXPECT_EQ(Move(), MOVE_INVALID);
  EXPECT_TRUE(Move().isInvalid());
  EXPECT_FALSE(MOVE_INVALID.isNormal());
  EXPECT_FALSE(MOVE_DECLARE_WIN.isNormal());
  EXPECT_FALSE(MOVE_INVALID.isValid());
  EXPECT_FALSE(MOVE_DECLARE_WIN.isValid());
}

TEST(MoveTest, IsValidRejectsBrokenWords) {
  // Of the top-bit patterns tried, 0000 and 1111 are accepted while 0111 and 1000 are rejected.
  const std::vector<std::pair<uint32_t, bool>> cases = {
      {0x0A007877u, true},  // 7g-7f
      {0x1200u, false},     // destination 0
      {static_cast<uint32_t>(Move(Position(3, 3), Position(2, 4), PSILVER, KING, true, WHITE).intValue()), false},
      {0x0A007811u, false},  // destination 17: border
      {0x0A001177u, false},  // origin 17: border
      {0x7A007877u, false},  // top bits 0111: no player
      {0x8A007877u, false},  // top bits 1000: no player
      {0xFA007877u, true},
  };
  for (const auto& [word, valid] : cases)
    EXPECT_EQ(Move::makeDirect(static_cast<int32_t>(word)).isValid(), valid) << std::hex << word;
}

TEST(MoveTest, PrintForms) {
  // Words 1 and 511 print as MOVE_INVALID, just as 256 does. Invalid move words print a field dump
  // that ends in a newline.
  const std::vector<std::pair<uint32_t, std::string>> cases = {
      {0u, "MOVE_PASS"},
      {0xF0000000u, "MOVE_PASS"},
      {256u, "MOVE_INVALID"},
      {1u, "MOVE_INVALID"},
      {511u, "MOVE_INVALID"},
      {512u, "MOVE_DECLARE_WIN"},
      {0x0A000056u, "Drop(+,PAWN,Position(55))"},
      {static_cast<uint32_t>(Move(Position(1, 1), ROOK, WHITE).intValue()), "Drop(-,ROOK,Position(11))"},
      {0xF5893425u, "Move(-,PSILVER,Position(33)->Position(24),promote,capture=GOLD)"},
      {0x0A007877u, "Move(+,PAWN,Position(77)->Position(76))"},
      {static_cast<uint32_t>(Move(Position(8, 8), Position(2, 2), PBISHOP, BISHOP, true, BLACK).intValue()),
       "Move(+,PBISHOP,Position(88)->Position(22),promote,capture=BISHOP)"},
      {static_cast<uint32_t>(Move(Position(2, 8), Position(2, 3), PROOK, PTYPE_EMPTY, false, BLACK).intValue()),
       "Move(+,PROOK,Position(28)->Position(23))"},
      {0x1200u, "InvalidMove Position(11) OFF PtypeO(0,PTYPE_EMPTY) PtypeO(0,PTYPE_EMPTY) 0 PTYPE_EMPTY\n"},
      {static_cast<uint32_t>(Move(Position(3, 3), Position(2, 4), PSILVER, KING, true, WHITE).intValue()),
       "InvalidMove Position(33) Position(24) PtypeO(-,PSILVER) PtypeO(-,SILVER) 8388608 KING\n"},
  };
  for (const auto& [word, text] : cases) {
    const Move m = Move::makeDirect(static_cast<int32_t>(word));
    EXPECT_EQ(textOf(m), text) << std::hex << word;
  }
}

}  // namespace
}  // namespace zuk

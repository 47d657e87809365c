#include "eval/king_area_value.h"

#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zuk::eval {
namespace {

using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;

template <Player Defender>
int threatOf(Direction d, const ProgressEval& e, const NumEffectState& s) {
  switch (d) {
    case UL: return neighbourSquareThreat<Defender, UL>(e, s);
    case U: return neighbourSquareThreat<Defender, U>(e, s);
    case UR: return neighbourSquareThreat<Defender, UR>(e, s);
    case L: return neighbourSquareThreat<Defender, L>(e, s);
    case R: return neighbourSquareThreat<Defender, R>(e, s);
    case DL: return neighbourSquareThreat<Defender, DL>(e, s);
    case zuk::D: return neighbourSquareThreat<Defender, zuk::D>(e, s);
    default: return neighbourSquareThreat<Defender, DR>(e, s);
  }
}

int threatOf(Player defender, Direction d, const ProgressEval& e, const NumEffectState& s) {
  return defender == BLACK ? threatOf<BLACK>(d, e, s) : threatOf<WHITE>(d, e, s);
}

// The record as the square rules read it: only the hand counts of both players.
ProgressEval recordOf(const NumEffectState& s) {
  ProgressEval e;
  countHandDirections(s, BLACK, e.handDirectionCount[0]);
  countHandDirections(s, WHITE, e.handDirectionCount[1]);
  return e;
}

std::vector<PlacedPiece> withHand(std::vector<PlacedPiece> pieces, const std::string& hand) {
  for (const char c : hand) pieces.push_back({BLACK, 0, 0, c == 'G' ? GOLD : BISHOP});
  return pieces;
}

// WHITE's king on (5,5) covers its eight neighbours once each; one BLACK knight attacks the
// examined square once, from two ranks below and one file to the left. The square is empty and
// outside BLACK's zone, and a knight is no strong attacker, so the hand alone decides: a gold in
// hand steps onto the king from every square but the two behind it diagonally, a bishop from the
// four diagonal ones. The square is the one from which a BLACK piece stepping d lands on the
// king, so a rule looking at any other neighbour sees it covered more than attacked and gives 0.
TEST(KingAreaValueTest, EvenlyContestedEmptySquareIsStrongWhenAHandPieceStepsOntoTheKing) {
  struct Case {
    Direction d;
    int x, y;  // the examined square
    int weak, strong;
    bool goldSteps, bishopSteps;
  };
  const Case cases[] = {
      {UL, 4, 6, 6144, 8192, true, true}, {U, 5, 6, 6144, 8192, true, false},  {UR, 6, 6, 6144, 8192, true, true},
      {L, 4, 5, 3072, 5120, true, false}, {R, 6, 5, 3072, 5120, true, false},  {DL, 4, 4, 2048, 4096, false, true},
      {D, 5, 4, 2048, 4096, true, false}, {DR, 6, 4, 2048, 4096, false, true},
  };
  for (const Case& c : cases) {
    for (const std::string hand : {"", "G", "B"}) {
      SCOPED_TRACE(testing::Message() << "d=" << c.d << " hand=" << hand);
      const std::vector<PlacedPiece> pieces =
          withHand({{WHITE, 5, 5, KING}, {BLACK, 9, 9, KING}, {BLACK, c.x + 1, c.y + 2, KNIGHT}}, hand);
      const bool strong = (hand == "G" && c.goldSteps) || (hand == "B" && c.bishopSteps);
      const int expected = strong ? c.strong : c.weak;
      const SimpleState plain = zuk::test::placePieces(pieces);
      for (const bool flip : {false, true}) {
        const NumEffectState s(flip ? zuk::test::flipped(plain) : plain);
        const ProgressEval e = recordOf(s);
        EXPECT_EQ(threatOf(flip ? BLACK : WHITE, c.d, e, s), flip ? -expected : expected) << "flipped " << flip;
      }
    }
  }
}

// The rule of U against WHITE's king on (5,5) (the examined square (5,6)), or on (5,2) (the
// examined square (5,3), inside BLACK's zone), with no piece in hand unless listed.
TEST(KingAreaValueTest, OccupantCountsAndStrongAttackers) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    int expected;
  };
  const Case cases[] = {
      {"attacked twice by pawn and knight, no strong attacker",
       {{WHITE, 5, 5, KING}, {BLACK, 5, 7, PAWN}, {BLACK, 6, 8, KNIGHT}},
       6144},
      {"attacked twice, one a silver", {{WHITE, 5, 5, KING}, {BLACK, 5, 7, SILVER}, {BLACK, 6, 8, KNIGHT}}, 8192},
      {"a silver alone: as often as covered", {{WHITE, 5, 5, KING}, {BLACK, 5, 7, SILVER}}, 6144},
      {"a promoted silver counts as a silver",
       {{WHITE, 5, 5, KING}, {BLACK, 5, 7, PSILVER}, {BLACK, 6, 8, KNIGHT}},
       8192},
      {"a rook from afar", {{WHITE, 5, 5, KING}, {BLACK, 5, 9, ROOK}, {BLACK, 6, 8, KNIGHT}}, 8192},
      {"defender's pawn, attacker outnumbers with a silver",
       {{WHITE, 5, 5, KING}, {WHITE, 5, 6, PAWN}, {BLACK, 5, 7, SILVER}, {BLACK, 6, 8, KNIGHT}},
       8192},
      {"defender's pawn, attacker outnumbers without a strong attacker",
       {{WHITE, 5, 5, KING}, {WHITE, 5, 6, PAWN}, {BLACK, 5, 7, PAWN}, {BLACK, 6, 8, KNIGHT}},
       6144},
      {"defender's pawn, as often attacked as covered, gold in hand",
       {{WHITE, 5, 5, KING}, {WHITE, 5, 6, PAWN}, {BLACK, 5, 7, SILVER}, {BLACK, 0, 0, GOLD}},
       0},
      {"attacker's own gold there", {{WHITE, 5, 5, KING}, {BLACK, 5, 6, GOLD}, {BLACK, 5, 7, PAWN}}, 0},
      {"covered twice, attacked once, gold in hand",
       {{WHITE, 5, 5, KING}, {WHITE, 4, 5, GOLD}, {BLACK, 5, 7, SILVER}, {BLACK, 0, 0, GOLD}},
       0},
      {"inside the attacker's zone, attacked twice by pawn and knight",
       {{WHITE, 5, 2, KING}, {BLACK, 5, 4, PAWN}, {BLACK, 4, 5, KNIGHT}},
       8192},
      {"inside the attacker's zone, as often attacked as covered", {{WHITE, 5, 2, KING}, {BLACK, 5, 4, PAWN}}, 6144},
      {"not attacked at all, gold in hand", {{WHITE, 5, 5, KING}, {BLACK, 0, 0, GOLD}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PlacedPiece> pieces = c.pieces;
    pieces.push_back({BLACK, 9, 9, KING});
    const SimpleState plain = zuk::test::placePieces(pieces);
    for (const bool flip : {false, true}) {
      const NumEffectState s(flip ? zuk::test::flipped(plain) : plain);
      EXPECT_EQ(threatOf(flip ? BLACK : WHITE, U, recordOf(s), s), flip ? -c.expected : c.expected)
          << "flipped " << flip;
    }
  }
}

// A BLACK dragon on (5,5) attacks (5,2) in front of WHITE's king on (5,1) as often as the king
// covers it; the other neighbours are covered only or lie off the board.
TEST(KingAreaValueTest, WholeValueAndSquaresOffTheBoard) {
  struct Case {
    const char* hand;
    int expected;
  };
  for (const Case& c : {Case{"", 6144}, Case{"G", 8192}, Case{"B", 6144}}) {
    SCOPED_TRACE(c.hand);
    const SimpleState plain =
        zuk::test::placePieces(withHand({{WHITE, 5, 1, KING}, {BLACK, 9, 9, KING}, {BLACK, 5, 5, PROOK}}, c.hand));
    for (const bool flip : {false, true}) {
      const NumEffectState s(flip ? zuk::test::flipped(plain) : plain);
      const ProgressEval e = recordOf(s);
      const Player defender = flip ? BLACK : WHITE;
      for (const Direction d : {DL, D, DR}) EXPECT_EQ(threatOf(defender, d, e, s), 0) << d;
      const int whole = flip ? kingAreaValue<BLACK>(e, s) : kingAreaValue<WHITE>(e, s);
      EXPECT_EQ(whole, flip ? -c.expected : c.expected);
    }
  }
  const NumEffectState initial;
  const ProgressEval e(initial);
  EXPECT_EQ(kingAreaValue<BLACK>(e, initial), 0);
  EXPECT_EQ(kingAreaValue<WHITE>(e, initial), 0);
  EXPECT_EQ(e.kingAreaValue[0], 0);
  EXPECT_EQ(e.kingAreaValue[1], 0);
  EXPECT_TRUE(e.pinnedPieces[0].none());
  EXPECT_TRUE(e.pinnedPieces[1].none());
}

// The rules written out from the king's square by file and rank steps: the attacker's pieces in
// hand are listed by the (file, rank) steps they make from BLACK's side, a WHITE attacker's
// negated; the square's weight follows from how far toward the attacker it lies.
int referenceKingAreaValue(const NumEffectState& s, Player defender) {
  const Player a = alt(defender);
  const int sign = a == BLACK ? 1 : -1;
  const Piece king = s.pieceWord(Piece::kingNumber(defender));
  if (!s.isPieceInUse(Piece::kingNumber(defender)) || !king.isOnBoard()) return 0;
  struct Step {
    Ptype kind;
    int dx, dy;
  };
  const Step steps[] = {{GOLD, 0, -1},   {GOLD, 1, -1},   {GOLD, -1, -1},  {GOLD, 1, 0},     {GOLD, -1, 0},
                        {GOLD, 0, 1},    {SILVER, 0, -1}, {SILVER, 1, -1}, {SILVER, -1, -1}, {SILVER, 1, 1},
                        {SILVER, -1, 1}, {ROOK, 0, -1},   {ROOK, 0, 1},    {ROOK, 1, 0},     {ROOK, -1, 0},
                        {BISHOP, 1, 1},  {BISHOP, 1, -1}, {BISHOP, -1, 1}, {BISHOP, -1, -1}, {LANCE, 0, -1}};
  int sum = 0;
  for (int fx = -1; fx <= 1; ++fx) {
    for (int fy = -1; fy <= 1; ++fy) {
      if (fx == 0 && fy == 0) continue;
      const int x = king.square().x() + fx;
      const int y = king.square().y() + fy;
      if (x < 1 || x > 9 || y < 1 || y > 9) continue;
      const Position sq(x, y);
      // The step from the square onto the king, in BLACK's frame.
      const int sx = a == BLACK ? -fx : fx;
      const int sy = a == BLACK ? -fy : fy;
      const int weak = sy == -1 ? 6144 : sy == 0 ? 3072 : 2048;
      const int diff = s.countEffect(a, sq) - s.countEffect(defender, sq);
      const Piece occupant = s.boardWord(sq);
      if (diff < 0 || occupant.isPlayerPiece(a)) continue;
      bool near = sq.isPromotionZone(a);
      for (int n = 0; n < Piece::SIZE; ++n) {
        const Piece p = s.pieceWord(n);
        if (!s.isPieceInUse(n) || !p.isOnBoard() || p.owner() != a) continue;
        const Ptype basic = unpromote(p.ptype());
        if ((basic == GOLD || basic == SILVER || basic == BISHOP || basic == ROOK) && s.hasEffectByNumber(n, sq))
          near = true;
      }
      bool handSteps = false;
      for (const Step& st : steps)
        if (st.dx == sx && st.dy == sy && s.handCount(a, st.kind) > 0) handSteps = true;
      bool strong;
      if (occupant.isPlayerPiece(defender)) {
        if (diff == 0) continue;
        strong = near;
      } else {
        strong = handSteps || (diff > 0 && near);
      }
      sum += sign * (strong ? weak + 2048 : weak);
    }
  }
  return sum;
}

TEST(KingAreaValueTest, AgreesWithTheRulesWrittenOutOverRandomPositions) {
  std::mt19937 rng(3515);
  for (int round = 0; round < 300; ++round) {
    const SimpleState plain = zuk::test::randomPosition(rng);
    const NumEffectState s(plain);
    const ProgressEval e = recordOf(s);
    const int black = kingAreaValue<BLACK>(e, s);
    const int white = kingAreaValue<WHITE>(e, s);
    ASSERT_EQ(black, referenceKingAreaValue(s, BLACK)) << "round " << round;
    ASSERT_EQ(white, referenceKingAreaValue(s, WHITE)) << "round " << round;
    EXPECT_LE(black, 0);
    EXPECT_GE(white, 0);
    const NumEffectState turned(zuk::test::flipped(plain));
    const ProgressEval t = recordOf(turned);
    EXPECT_EQ(kingAreaValue<WHITE>(t, turned), -black) << "round " << round;
    EXPECT_EQ(kingAreaValue<BLACK>(t, turned), -white) << "round " << round;
  }
}

}  // namespace
}  // namespace zuk::eval

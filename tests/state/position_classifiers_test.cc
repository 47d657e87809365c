#include "state/position_classifiers.h"

#include "player_shorthand.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zuk::state {
namespace {

using test::placePieces;

TEST(CanDeclareWinTest, PointAndPieceBoundaries) {
  struct Case {
    const char* sfen;
    bool blackWins;
    bool whiteWins;
  } cases[] = {
      // BLACK: rook, bishop, four golds and four silvers in the zone (18 points), hand 10: 28.
      {"RBGGGG3/SSSS5/4K4/9/9/9/9/9/4k4 b RB 1", true, false},
      // Hand worth 9: 27 is not enough for BLACK.
      {"RBGGGG3/SSSS5/4K4/9/9/9/9/9/4k4 b R4P 1", false, false},
      // A promoted rook and a promoted pawn count like a rook and a silver.
      {"+RBGGGG3/+PSSS5/4K4/9/9/9/9/9/4k4 b RB 1", true, false},
      // Only nine pieces besides the king, however much is in hand.
      {"RBGGGG3/SSS6/4K4/9/9/9/9/9/4k4 b RB4L4N9P 1", false, false},
      // The king is attacked (a WHITE pawn in front of it).
      {"RBGGGG3/SSSSp4/4K4/9/9/9/9/9/4k4 b RB 1", false, false},
      // The king is outside the zone.
      {"RBGGGG3/SSSS5/9/4K4/9/9/9/9/4k4 b RB 1", false, false},
      // WHITE needs 27 only.
      {"4K4/9/9/9/9/9/4k4/5ssss/3ggggbr w r4p 1", false, true},
      {"4K4/9/9/9/9/9/4k4/5ssss/3ggggbr w r3p 1", false, false},
      {"4K4/9/9/9/9/9/4k4/5ssss/3ggggbr w rb 1", false, true},
  };
  for (const auto& c : cases) {
    const NumEffectState state(test::stateFromSfen(c.sfen));
    EXPECT_EQ(canDeclareWin<BLACK>(state), c.blackWins) << c.sfen;
    EXPECT_EQ(canDeclareWin<WHITE>(state), c.whiteWins) << c.sfen;
    EXPECT_EQ(canDeclareWin(state), state.turn() == BLACK ? c.blackWins : c.whiteWins) << c.sfen;
  }
}

TEST(CanDeclareWinTest, NoKingNoWin) {
  const NumEffectState state(test::stateFromSfen("RBGGGG3/SSSS5/9/9/9/9/9/9/4k4 b RB 1"));
  EXPECT_FALSE(canDeclareWin<BLACK>(state));
}

TEST(IsKingExposedByMoveTest, Cases) {
  const Position none = Position::STAND();
  struct Case {
    const char* name;
    SimpleState position;
    Player mover;
    Position from, to, ignored;
    bool exposed;
  } cases[] = {
      {"off the line to a rook", placePieces({{B, 5, 9, KING}, {B, 5, 7, GOLD}, {W, 5, 2, ROOK}, {W, 1, 1, KING}}), B,
       Position(5, 7), Position(4, 6), none, true},
      {"along the line towards the rook",
       placePieces({{B, 5, 9, KING}, {B, 5, 7, GOLD}, {W, 5, 2, ROOK}, {W, 1, 1, KING}}), B, Position(5, 7),
       Position(5, 6), none, false},
      {"along the line towards the king",
       placePieces({{B, 5, 9, KING}, {B, 5, 7, GOLD}, {W, 5, 2, ROOK}, {W, 1, 1, KING}}), B, Position(5, 7),
       Position(5, 8), none, false},
      {"another piece shields the king",
       placePieces({{B, 5, 9, KING}, {B, 5, 8, SILVER}, {B, 5, 7, GOLD}, {W, 5, 2, ROOK}, {W, 1, 1, KING}}), B,
       Position(5, 7), Position(4, 6), none, false},
      {"an own piece behind",
       placePieces({{B, 5, 9, KING}, {B, 5, 7, GOLD}, {B, 5, 5, PAWN}, {W, 5, 2, ROOK}, {W, 1, 1, KING}}), B,
       Position(5, 7), Position(4, 6), none, false},
      {"the square treated as empty lets the rook behind it count",
       placePieces({{B, 5, 9, KING}, {B, 5, 7, GOLD}, {B, 5, 5, PAWN}, {W, 5, 2, ROOK}, {W, 1, 1, KING}}), B,
       Position(5, 7), Position(4, 6), Position(5, 5), true},
      {"a lance above the king", placePieces({{B, 5, 9, KING}, {B, 5, 7, GOLD}, {W, 5, 2, LANCE}, {W, 1, 1, KING}}), B,
       Position(5, 7), Position(4, 6), none, true},
      {"a bishop does not move along a file",
       placePieces({{B, 5, 9, KING}, {B, 5, 7, GOLD}, {W, 5, 2, BISHOP}, {W, 1, 1, KING}}), B, Position(5, 7),
       Position(4, 6), none, false},
      {"a bishop on the diagonal",
       placePieces({{B, 5, 9, KING}, {B, 6, 8, SILVER}, {W, 9, 5, BISHOP}, {W, 1, 1, KING}}), B, Position(6, 8),
       Position(6, 7), none, true},
      {"not on a line with the king",
       placePieces({{B, 5, 9, KING}, {B, 3, 6, GOLD}, {W, 1, 3, BISHOP}, {W, 1, 1, KING}}), B, Position(3, 6),
       Position(3, 5), none, false},
      {"WHITE gold pinned by a BLACK rook",
       placePieces({{W, 5, 1, KING}, {W, 5, 3, GOLD}, {B, 5, 8, ROOK}, {B, 9, 9, KING}}), W, Position(5, 3),
       Position(6, 4), none, true},
      {"a WHITE lance below a BLACK king runs away from it",
       placePieces({{B, 5, 3, KING}, {B, 5, 5, GOLD}, {W, 5, 8, LANCE}, {W, 1, 1, KING}}), B, Position(5, 5),
       Position(4, 4), none, false},
  };
  for (const auto& c : cases) {
    const bool exposed = c.mover == BLACK ? isKingExposedByMove<BLACK>(c.position, GOLD, c.from, c.to, c.ignored)
                                          : isKingExposedByMove<WHITE>(c.position, GOLD, c.from, c.to, c.ignored);
    EXPECT_EQ(exposed, c.exposed) << c.name;
  }
  const SimpleState noKing = placePieces({{B, 5, 7, GOLD}, {W, 5, 2, ROOK}, {W, 1, 1, KING}});
  EXPECT_FALSE(isKingExposedByMove<BLACK>(noKing, GOLD, Position(5, 7), Position(4, 6), none));
}

TEST(IsKingTrappedByPawnDropTest, Cases) {
  // WHITE's king on 5a; BLACK drops a pawn on 5b. The squares beside the king hold WHITE's
  // lances, so the only candidates are 4b and 6b, both on the rank of BLACK's rook.
  struct Case {
    const char* name;
    SimpleState position;
    bool trapped;
  } cases[] = {
      {"the pawn cuts the rook's line to 4b: an escape",
       placePieces({{W, 5, 1, KING}, {W, 4, 1, LANCE}, {W, 6, 1, LANCE}, {B, 9, 2, ROOK}, {B, 9, 9, KING}}), false},
      {"4b attacked by a gold as well: no escape",
       placePieces(
           {{W, 5, 1, KING}, {W, 4, 1, LANCE}, {W, 6, 1, LANCE}, {B, 9, 2, ROOK}, {B, 3, 3, GOLD}, {B, 9, 9, KING}}),
       true},
      {"4b held by the king's own piece: no escape",
       placePieces(
           {{W, 5, 1, KING}, {W, 4, 1, LANCE}, {W, 6, 1, LANCE}, {B, 9, 2, ROOK}, {W, 4, 2, PAWN}, {B, 9, 9, KING}}),
       true},
      {"a square nobody attacks is an escape",
       placePieces({{W, 5, 1, KING}, {W, 4, 1, LANCE}, {B, 9, 2, ROOK}, {B, 3, 3, GOLD}, {B, 9, 9, KING}}), false},
      {"a square attacked by one piece not through the pawn: no escape",
       placePieces({{W, 5, 1, KING},
                    {W, 4, 1, LANCE},
                    {W, 6, 1, LANCE},
                    {B, 8, 2, ROOK},
                    {B, 3, 3, GOLD},
                    {B, 6, 4, KNIGHT},
                    {B, 9, 9, KING}}),
       true},
  };
  for (const auto& c : cases) {
    const NumEffectState state(c.position);
    EXPECT_EQ(isKingTrappedByPawnDrop<BLACK>(state, Position(5, 1), Position(5, 2)), c.trapped) << c.name;
  }
  // The same for WHITE dropping in front of BLACK's king, turned half round the board.
  const NumEffectState rotated(
      placePieces({{B, 5, 9, KING}, {B, 4, 9, LANCE}, {B, 6, 9, LANCE}, {W, 1, 8, ROOK}, {W, 1, 1, KING}}));
  EXPECT_FALSE(isKingTrappedByPawnDrop<WHITE>(rotated, Position(5, 9), Position(5, 8)));
  // Up-left of BLACK's king is 6h, which the rook reaches through the pawn's square; up-right
  // is 4h, which it reaches directly.
  EXPECT_TRUE(isEscapeAfterPawnDrop<WHITE>(rotated, Position(5, 9), UL, Position(5, 8)));
  EXPECT_FALSE(isEscapeAfterPawnDrop<WHITE>(rotated, Position(5, 9), UR, Position(5, 8)));
  // Off the board: the squares behind a king on its last rank.
  EXPECT_FALSE(isEscapeAfterPawnDrop<WHITE>(rotated, Position(5, 9), D, Position(5, 8)));
}

// Whether P's pawn drop in front of the opponent's king meets the callers' preconditions, and
// if so whether it leaves the king without a legal move, decided by brute force.
struct DropOutcome {
  bool applies = false;
  bool kingHasNoMove = false;
};

DropOutcome bruteForceDropOutcome(const SimpleState& s, Player p) {
  DropOutcome outcome;
  const Player q = alt(p);
  const Position king = s.kingSquareOf(q);
  if (!king.isOnBoard() || !s.kingSquareOf(p).isOnBoard()) return outcome;
  const Position pawn = king + Offset(0, q == WHITE ? 1 : -1);
  if (!pawn.isOnBoard() || !s.boardWord(pawn).isEmptyCell()) return outcome;
  if (!s.hasPieceOnStand(p, PAWN) || s.isPawnMaskSet(p, pawn.x())) return outcome;
  if (test::isKingAttacked(s, p) || test::isKingAttacked(s, q)) return outcome;
  if (!test::isSquareAttacked(s, p, pawn)) return outcome;  // the king could take the pawn
  SimpleState after = s;
  after.setTurn(p);
  after.makeMove(Move(pawn, PAWN, p));
  bool kingMoves = false;
  for (const Move m : test::bruteForceLegalMoves(after)) {
    if (m.to() == pawn && m.from() != king) return outcome;  // another piece takes the pawn
    if (m.from() == king) kingMoves = true;
  }
  outcome.applies = true;
  outcome.kingHasNoMove = !kingMoves;
  return outcome;
}

TEST(IsKingTrappedByPawnDropTest, EqualsNoLegalKingMoveAfterTheDrop) {
  int trapped = 0, escapes = 0;
  for (unsigned seed = 1; seed <= 20000; ++seed) {
    std::mt19937 rng(seed);
    test::RandomPositionOptions options;
    options.handPercent = 40;
    options.promotedPercent = 10;
    const SimpleState s = test::randomPosition(rng, options);
    for (const Player p : {BLACK, WHITE}) {
      const DropOutcome expected = bruteForceDropOutcome(s, p);
      if (!expected.applies) continue;
      const NumEffectState state(s);
      const Position king = s.kingSquareOf(alt(p));
      const Position pawn = king + Offset(0, p == BLACK ? 1 : -1);
      const bool actual = p == BLACK ? isKingTrappedByPawnDrop<BLACK>(state, king, pawn)
                                     : isKingTrappedByPawnDrop<WHITE>(state, king, pawn);
      ASSERT_EQ(actual, expected.kingHasNoMove) << s << "dropper " << p;
      (actual ? trapped : escapes) += 1;
    }
  }
  // Both answers must have been exercised.
  EXPECT_GT(trapped, 20);
  EXPECT_GT(escapes, 20);
}

// A defender pinned along the file between its king and a rook may still take a pawn dropped
// in front of the king, moving along its pin line: the drop is no mate, the king summary counts
// that square as guarded, and the trap test is not even asked.
TEST(IsKingTrappedByPawnDropTest, PinnedDefenderOnTheFileCanTakeTheDroppedPawn) {
  const SimpleState s = test::stateFromSfen("3lkl3/3n1n3/4gS3/9/9/9/9/9/K3R4 b P 1");
  const NumEffectState state(s);
  const Position pawn(5, 2);
  const Move drop(pawn, PAWN, BLACK);
  const King8Info info(state.king8Info(WHITE));
  EXPECT_EQ(info.unguardedTargets() & (1u << U), 0u);
  EXPECT_NE(info.attackerTargets() & (1u << U), 0u);

  const std::vector<Move> moves = test::bruteForceLegalMoves(s);
  EXPECT_NE(std::find(moves.begin(), moves.end(), drop), moves.end());
  SimpleState after = s;
  after.makeMove(drop);
  const std::vector<Move> replies = test::bruteForceLegalMoves(after);
  EXPECT_NE(std::find(replies.begin(), replies.end(), Move(Position(5, 3), pawn, GOLD, PAWN, false, WHITE)),
            replies.end());
  // Every escape square is covered: were the gold unable to take, the drop would mate.
  EXPECT_TRUE(isKingTrappedByPawnDrop<BLACK>(state, Position(5, 1), pawn));
}

}  // namespace
}  // namespace zuk::state

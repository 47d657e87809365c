/*
 * Tests the static exchange evaluation. computeSee honours a mask of opponent pieces that may not
 * recapture, and computeSeeWithPins works out pins itself and returns BLACK's balance. Each table
 * row is checked as given and again turned round with the colours swapped. The capturer lists are
 * checked for x-ray order and tie order. Random positions bound every legal move's result by what
 * the move alone wins, and show that the state is left untouched.
 */
#include "eval/see.h"

#include "core/ptype_eval_table.h"
#include "move_generation/all_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace zuk::eval {
namespace {

using state::NumEffectState;
using zuk::test::PlacedPiece;

// One exchange: the pieces placed, BLACK's move, the opponent squares to mask, and the two
// expected results.
struct SeeCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  Move move;
  std::vector<Position> maskedDefenders;  // opponent pieces barred from recapturing
  int see;                                // computeSee, the mover's gain
  int seeWithPins;                        // computeSeeWithPins<BLACK>, BLACK's balance
};

state::SimpleState build(const std::vector<PlacedPiece>& pieces) {
  state::SimpleState s;
  s.clear();
  // An x of 0 puts the piece in hand; hand counts and pawn files are then derived from the placed
  // pieces.
  for (const PlacedPiece& p : pieces) s.setPiece(p.owner, p.x == 0 ? Position::STAND() : Position(p.x, p.y), p.type);
  s.recomputeHandsAndPawnFiles();
  return s;
}

PieceMask maskOf(const NumEffectState& s, const std::vector<Position>& squares) {
  PieceMask mask;
  // Each square's piece number sets one bit, so the mask names pieces, not squares.
  for (const Position p : squares) mask.set(s.boardWord(p).number());
  return mask;
}

Move boardMove(int fx, int fy, int tx, int ty, Ptype ptype, Ptype captured = PTYPE_EMPTY, bool promote = false) {
  // Every row's board move is BLACK's; the mirrored check turns it into WHITE's.
  return Move(Position(fx, fy), Position(tx, ty), ptype, captured, promote, BLACK);
}

// BLACK moves in every row; kings stand in far corners unless the row needs them elsewhere.
std::vector<SeeCase> seeCases() {
  const PlacedPiece bk{BLACK, 9, 9, KING};
  const PlacedPiece wk{WHITE, 1, 1, KING};
  // Worked rows: the rook taking the silver-defended pawn gives 256 - 2432 = -2176. Masking the
  // silver leaves 1536 for computeSee, while computeSeeWithPins ignores the mask and lets the
  // silver retake the pawn: 1536 - 256 = 1280. Where the gold is pinned, computeSee still lets it
  // take (-256, -2432), but computeSeeWithPins does not (0).
  return {
      {"quiet move to an unattacked square", {bk, wk, {BLACK, 5, 6, GOLD}}, boardMove(5, 6, 5, 5, GOLD), {}, 0, 0},
      {"drop on an unattacked square", {bk, wk, {BLACK, 0, 0, GOLD}}, Move(Position(5, 5), GOLD, BLACK), {}, 0, 0},
      {"promotion alone", {bk, wk, {BLACK, 5, 4, PAWN}}, boardMove(5, 4, 5, 3, PPAWN, PTYPE_EMPTY, true), {}, 640, 640},
      {"pawn takes an undefended gold",
       {bk, wk, {BLACK, 5, 5, PAWN}, {WHITE, 5, 4, GOLD}},
       boardMove(5, 5, 5, 4, PAWN, GOLD),
       {},
       1536,
       1536},
      {"pawn takes a gold whose silver defender is masked",
       {bk, wk, {BLACK, 5, 5, PAWN}, {WHITE, 5, 4, GOLD}, {WHITE, 4, 3, SILVER}},
       boardMove(5, 5, 5, 4, PAWN, GOLD),
       {Position(4, 3)},
       1536,
       1280},
      {"gold dropped against a pawn",
       {bk, wk, {BLACK, 0, 0, GOLD}, {WHITE, 5, 4, PAWN}},
       Move(Position(5, 5), GOLD, BLACK),
       {},
       -1536,
       -1536},
      {"rook takes a pawn defended by a silver",
       {bk, wk, {BLACK, 5, 8, ROOK}, {WHITE, 5, 5, PAWN}, {WHITE, 4, 4, SILVER}},
       boardMove(5, 8, 5, 5, ROOK, PAWN),
       {},
       -2176,
       -2176},
      {"the second rook behind retakes",
       {bk, wk, {BLACK, 5, 8, ROOK}, {BLACK, 5, 9, ROOK}, {WHITE, 5, 5, PAWN}, {WHITE, 4, 4, SILVER}},
       boardMove(5, 8, 5, 5, ROOK, PAWN),
       {},
       -768,
       -768},
      {"silver against a pawn that promotes retaking",
       {bk, wk, {BLACK, 4, 8, SILVER}, {WHITE, 5, 6, PAWN}},
       boardMove(4, 8, 5, 7, SILVER),
       {},
       -2048,
       -2048},
      {"a king does not recapture into a second attacker",
       {{BLACK, 5, 6, KING}, wk, {BLACK, 4, 6, GOLD}, {WHITE, 5, 4, PAWN}, {WHITE, 4, 4, SILVER}},
       boardMove(4, 6, 5, 5, GOLD),
       {},
       -1536,
       -1536},
      // WHITE's gold on (5,2) is pinned to its king by the rook on (5,8).
      {"a pinned defender leaving its line",
       {bk, {WHITE, 5, 1, KING}, {WHITE, 5, 2, GOLD}, {BLACK, 5, 8, ROOK}, {BLACK, 4, 4, PAWN}},
       boardMove(4, 4, 4, 3, PAWN),
       {},
       -256,
       0},
      {"a pinned defender against a drop off its line",
       {bk, {WHITE, 5, 1, KING}, {WHITE, 5, 2, GOLD}, {BLACK, 5, 8, ROOK}, {BLACK, 0, 0, ROOK}},
       Move(Position(4, 3), ROOK, BLACK),
       {},
       -2432,
       0},
      // The gold takes the rook (-2432) and the other rook retakes, promoting (+1536 + 448).
      {"a pinned defender against a drop on its line",
       {bk, {WHITE, 5, 1, KING}, {WHITE, 5, 2, GOLD}, {BLACK, 5, 8, ROOK}, {BLACK, 0, 0, ROOK}},
       Move(Position(5, 3), ROOK, BLACK),
       {},
       -448,
       -448},
  };
}

// Each row as given and turned round with the colours exchanged: computeSee gives the mover the
// same gain, computeSeeWithPins<WHITE> the negated balance. The own mask is not read: naming
// every piece in it changes nothing.
TEST(SeeTest, ExchangeCasesForBothMovers) {
  // All bits set: passing it as the own mask must give the same result as an empty one.
  const PieceMask everything(~std::uint64_t{0});
  for (const SeeCase& c : seeCases()) {
    SCOPED_TRACE(c.name);
    const NumEffectState s(build(c.pieces));
    const PieceMask masked = maskOf(s, c.maskedDefenders);
    EXPECT_EQ(computeSee(s, c.move, PieceMask(), masked), c.see);
    EXPECT_EQ(computeSee(s, c.move, everything, masked), c.see);
    EXPECT_EQ(computeSeeWithPins<BLACK>(s, c.move), c.seeWithPins);

    // The same row turned round with the colours swapped; the masked squares are flipped too, so
    // maskOf finds the same pieces there.
    const NumEffectState f(zuk::test::flipped(build(c.pieces)));
    std::vector<Position> flippedMasked;
    for (const Position p : c.maskedDefenders) flippedMasked.push_back(zuk::test::flipped(p));
    const Move move = zuk::test::flipped(c.move);
    EXPECT_EQ(computeSee(f, move, PieceMask(), maskOf(f, flippedMasked)), c.see);
    EXPECT_EQ(computeSee(f, move, everything, maskOf(f, flippedMasked)), c.see);
    // The balance is BLACK's, so with WHITE as mover the expected value is its negation.
    EXPECT_EQ(computeSeeWithPins<WHITE>(f, move), -c.seeWithPins);
  }
}

// The x-ray rook joins the mover's list behind its direct capturers (here none), since the
// opponent has more capturers than the mover.
TEST(SeeTest, XrayRookBehindTheMoverJoinsItsList) {
  const NumEffectState s(build({{BLACK, 9, 9, KING},
                                {WHITE, 1, 1, KING},
                                {BLACK, 5, 8, ROOK},
                                {BLACK, 5, 9, ROOK},
                                {WHITE, 5, 5, PAWN},
                                {WHITE, 4, 4, SILVER}}));
  ExchangeList mover;
  ExchangeList opponent;
  // The rook moving from (5,8) is not listed; only the rook behind it on (5,9), which reaches
  // (5,5) once the mover has left, joins the mover's list.
  collectCapturers<BLACK>(s, boardMove(5, 8, 5, 5, ROOK, PAWN), PieceMask(), mover, opponent);
  const ExchangeList::value_type rook{newPtypeO(BLACK, ROOK), Position(5, 9)};
  const ExchangeList::value_type silver{newPtypeO(WHITE, SILVER), Position(4, 4)};
  ASSERT_EQ(mover.size(), 1u);
  EXPECT_EQ(mover[0], rook);
  ASSERT_EQ(opponent.size(), 1u);
  EXPECT_EQ(opponent[0], silver);
}

// A lance and a knight capture alike; the one on the smaller square comes first.
TEST(SeeTest, EqualCapturersInSquareOrder) {
  // WHITE's lance on (5,2) reaches the drop square (5,5) down the file; the knight jumps there
  // from (4,3) or (6,3).
  const PtypeOSquare lance{newPtypeO(WHITE, LANCE), Position(5, 2)};
  struct Case {
    Position knight;
    bool knightFirst;
  };
  // From (4,3) the knight is expected before the lance, from (6,3) after it.
  for (const Case c : {Case{Position(4, 3), true}, Case{Position(6, 3), false}}) {
    const NumEffectState s(build({{BLACK, 9, 9, KING},
                                  {WHITE, 1, 1, KING},
                                  {BLACK, 0, 0, GOLD},
                                  {WHITE, lance.square.x(), lance.square.y(), LANCE},
                                  {WHITE, c.knight.x(), c.knight.y(), KNIGHT}}));
    ExchangeList mover;
    ExchangeList opponent;
    collectCapturersOfDrop<BLACK>(s, Position(5, 5), PieceMask(), mover, opponent);
    const PtypeOSquare knight{newPtypeO(WHITE, KNIGHT), c.knight};
    ASSERT_EQ(opponent.size(), 2u) << c.knight;
    EXPECT_EQ(opponent[0], c.knightFirst ? knight : lance) << c.knight;
    EXPECT_EQ(opponent[1], c.knightFirst ? lance : knight) << c.knight;
  }
}

// What the move itself wins, from the mover's side: an upper bound of every exchange.
int ownGain(Move m) {
  // A drop captures nothing and promotes nothing.
  if (m.isDrop()) return 0;
  const int balance = PtypeEvalTable::captureValue(m.capturePtypeOSafe()) +
                      (m.isPromotion() ? PtypeEvalTable::promoteValue(m.ptypeO()) : 0);
  // The sum is taken as BLACK's, so a WHITE mover's gain is its negation.
  return m.player() == BLACK ? balance : -balance;
}

TEST(SeeTest, AllLegalMovesOfRandomPositionsLeaveThePositionAndGainNoMoreThanTheMoveItself) {
  std::mt19937 rng(30);
  int moves = 0;
  for (int round = 0; round < 60; ++round) {
    state::SimpleState plain = zuk::test::randomPosition(rng);
    // The seed is fixed; odd rounds hand the turn to WHITE so both movers are covered.
    if (round % 2 == 1) plain.changeTurn();
    const NumEffectState s(plain);
    // A copy taken before any evaluation; the checks after the loop show that the evaluations left
    // the state as it was.
    const NumEffectState before = s;
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(s, legal);
    for (const Move m : legal) {
      ++moves;
      const int bound = ownGain(m);
      EXPECT_LE(computeSee(s, m, PieceMask(), PieceMask()), bound) << m;
      // Brought to the mover's side, as in ownGain, before comparing.
      const int withPins = m.player() == BLACK ? computeSeeWithPins<BLACK>(s, m) : -computeSeeWithPins<WHITE>(s, m);
      EXPECT_LE(withPins, bound) << m;
    }
    EXPECT_TRUE(s == before);
    // Also compared as a SimpleState, so the plain board part is checked on its own.
    EXPECT_TRUE(static_cast<const state::SimpleState&>(s) == before);
  }
  // Guards against rounds whose generation yields too few moves to test anything.
  EXPECT_GT(moves, 1000);
}

}  // namespace
}  // namespace zuk::eval

/*
 * Checks that NumEffectState's move validity test, which reads its attack table, gives the same
 * verdict and the same diagnostics as SimpleState's path walk. Both verbose forms write to stderr,
 * so each call runs inside a StderrCapture and the captured text is compared. The property test
 * sweeps every board move word and every drop on sample positions, and a table test fixes each
 * diagnostic message and whether the board is printed after it.
 */
#include "state/num_effect_state.h"

#include "support/position_builder.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zuk::state {
namespace {

using test::placePieces;

std::string verboseText(const SimpleState& s, Move move, bool* result) {
  // The capture lasts until the function returns, so only this one check's output is collected;
  // the verdict goes to *result.
  test::StderrCapture capture;
  *result = s.isMovePossibleVerbose(move);
  return capture.text();
}

// A separate overload, so the call goes through NumEffectState's own isMovePossibleVerbose rather
// than the base class's.
std::string verboseText(const NumEffectState& s, Move move, bool* result) {
  test::StderrCapture capture;
  *result = s.isMovePossibleVerbose(move);
  return capture.text();
}

// The plain test walks the path, the attack-set test reads one bit: they must agree on every
// move word, and say the same but for the one diagnostic the path walk alone has.
void expectSameVerdicts(const SimpleState& s, const NumEffectState& state, Move move) {
  const bool plain = s.isMovePossibleQuiet(move);
  ASSERT_EQ(state.isMovePossibleQuiet(move), plain) << s << move;
  bool plainVerbose = false, numVerbose = false;
  std::string plainText = verboseText(s, move, &plainVerbose);
  const std::string numText = verboseText(state, move, &numVerbose);
  ASSERT_EQ(plainVerbose, plain);
  ASSERT_EQ(numVerbose, plain);
  // A blocked path reads " Not space to move : " from the path walk but " No such move2 : " from
  // the attack table; rewriting that prefix leaves the rest of the two texts comparable.
  const std::string notSpace = " Not space to move : ";
  if (plainText.rfind(notSpace, 0) == 0) plainText.replace(0, notSpace.size(), " No such move2 : ");
  ASSERT_EQ(numText, plainText) << move;
}

TEST(NumEffectStateValidityTest, AgreesWithThePathWalkOnEveryMoveWord) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    // Every third seed takes a position from a random game, the others a random placement.
    const SimpleState s = seed % 3 == 0 ? test::randomGamePosition(rng, 40) : test::randomPosition(rng);
    const NumEffectState state(s);
    for (int fx = 1; fx <= 9; ++fx)
      for (int fy = 1; fy <= 9; ++fy) {
        const Piece piece = s.boardWord(Position(fx, fy));
        if (!piece.isPiece()) continue;
        for (int tx = 1; tx <= 9; ++tx)
          for (int ty = 1; ty <= 9; ++ty) {
            const Piece target = s.boardWord(Position(tx, ty));
            const Ptype onTarget = target.isPiece() ? target.ptype() : PTYPE_EMPTY;
            // Each move is tried with its true capture and a wrong one: GOLD when the target holds
            // a pawn, PAWN otherwise, which also covers claimed captures on empty squares.
            for (const Ptype captured : {onTarget, onTarget == PAWN ? GOLD : PAWN}) {
              expectSameVerdicts(
                  s, state, Move(Position(fx, fy), Position(tx, ty), piece.ptype(), captured, false, piece.owner()));
              // Promoting forms only for basic types that can promote, so KING, GOLD and already
              // promoted types are left out.
              if (isBasic(piece.ptype()) && piece.ptype() != KING && piece.ptype() != GOLD)
                expectSameVerdicts(
                    s, state,
                    Move(Position(fx, fy), Position(tx, ty), promote(piece.ptype()), captured, true, piece.owner()));
            }
          }
      }
    // Drops of every hand type on every square for both players, whether or not the piece is in
    // hand or the square is free.
    for (const Player p : {BLACK, WHITE})
      for (const Ptype t : {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK})
        for (int x = 1; x <= 9; ++x)
          for (int y = 1; y <= 9; ++y) expectSameVerdicts(s, state, Move(Position(x, y), t, p));
  }
}

TEST(NumEffectStateValidityTest, Diagnostics) {
  const SimpleState s = placePieces(
      {{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 2, 8, ROOK}, {BLACK, 2, 6, PAWN}, {WHITE, 2, 3, PAWN}});
  const NumEffectState state(s);
  struct Case {
    Move move;
    const char* message;
    // Only the capture mismatch prints the board after its message.
    bool boardFollows;
  } cases[] = {
      {Move(Position(2, 8), Position(2, 3), ROOK, PAWN, false, BLACK), " No such move2 : ", false},
      {Move(Position(2, 8), Position(6, 8), ROOK, PAWN, false, BLACK), " Not such capture : ", true},
      {Move(Position(3, 8), Position(3, 7), ROOK, PTYPE_EMPTY, false, BLACK), " No such piece0 : ", false},
      {Move(Position(2, 8), Position(2, 7), BISHOP, PTYPE_EMPTY, false, BLACK), " No such piece2  : ", false},
      {Move(Position(2, 8), Position(2, 6), ROOK, PAWN, false, BLACK), " No move on  : ", false},
  };
  // E.g. the first case: the rook on (2, 8) cannot reach (2, 3) because BLACK's own pawn on (2, 6)
  // stands in the way.
  for (const auto& c : cases) {
    test::StderrCapture capture;
    EXPECT_FALSE(state.isMovePossible(c.move, true));
    std::ostringstream expected;
    expected << c.message << c.move << "\n";
    if (c.boardFollows) expected << s;
    EXPECT_EQ(capture.text(), expected.str());
  }
  // The quiet form writes nothing, and an attacked destination with the right capture passes.
  test::StderrCapture capture;
  // The quiet form still rejects the blocked move, but must leave the capture empty.
  EXPECT_FALSE(state.isMovePossible(cases[0].move, false));
  EXPECT_TRUE(state.isMovePossible(Move(Position(2, 8), Position(2, 7), ROOK, PTYPE_EMPTY, false, BLACK), true));
  EXPECT_EQ(capture.text(), "");
}

}  // namespace
}  // namespace zuk::state

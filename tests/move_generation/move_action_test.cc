/*
 * Checks that TargetFilter, wrapped around a MoveStore with a target square, passes on only the
 * moves after which the moved piece does not attack that target. Each row places pieces, generates
 * one piece's moves through the filter and compares the list for BLACK and, flipped, for WHITE.
 */
#include "move_generation/move_action.h"

#include "move_generation/generator_fixture.h"
#include "move_generation/piece_on_board.h"

#include <gtest/gtest.h>

namespace zuk::move_generation {
namespace {

using test::expectForBothPlayers;
using test::positionFromPieces;
using test::square;

// The target filter drops the moves after which the moved piece itself attacks the target: a
// step or jump always, a line only when nothing stands between.
TEST(TargetFilter, DropsMovesThatAttackTheTarget) {
  // Squares are two-digit file-rank numbers turned into positions by square(); expected is the
  // space-separated move text, with a trailing + for a promoting move.
  const struct {
    const char* name;
    const char* pieces;
    int from;
    int target;
    const char* expected;
  } cases[] = {
      {"rook: lines onto the target dropped when open", "R59", 59, 15,
       "5958 5957 5956 5954 5953+ 5952+ 5951+ 5969 5979 5989 5999 5949 5939 5929"},
      {"rook: a blocked line is no attack", "R59 p35", 59, 15,
       "5958 5957 5956 5955 5954 5953+ 5952+ 5951+ 5969 5979 5989 5999 5949 5939 5929"},
      {"promoted knight steps", "N54", 54, 72, "5442+"},
      {"both promoted knight steps attack", "N54", 54, 51, ""},
  };
  for (const auto& c : cases) {
    // The lambda is templated on the player, so expectForBothPlayers can instantiate it once for
    // each side.
    const auto generate = [&]<Player P>(const state::NumEffectState& s, Position from, Position target,
                                        MoveStore& store) {
      TargetFilter<P> filter(s, store, target);
      const Piece piece = s.boardWord(from);
      // The knight rows take only the two forward jumps, each with a must-promote step built from
      // one plain move word. From 54 the jump to 62 gives a promoted knight that steps onto 72, so
      // with target 72 only 5442+ survives. Target 51 is attacked from both 62 and 42, so nothing
      // is left.
      if (piece.ptype() == KNIGHT) {
        const Move plain = Move::makeDirect(moveBase<P>(KNIGHT, from.index()) + from.index());
        generateStepMustPromote<P, UUL>(s, from, filter, plain);
        generateStepMustPromote<P, UUR>(s, from, filter, plain);
      } else {
        generatePieceMoves<P>(s, piece, filter);
      }
    };
    expectForBothPlayers(positionFromPieces(c.pieces), square(c.from), square(c.target), c.expected, generate, c.name);
  }
}

}  // namespace
}  // namespace zuk::move_generation

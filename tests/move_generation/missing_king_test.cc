// Checkmate problems may leave a king out; its square then reads 0, which lies off the board.
// Every function handed that square answers "nothing" instead of walking lines or neighbours
// from square 0, which would read memory before the board (the sanitizer build reports such a
// read even when the answer happens to come out empty).

#include "core/centering_3x3_table.h"
#include "core/centering_5x3_table.h"
#include "move_generation/generate_checks.h"
#include "state/king_area_tables.h"
#include "state/king_neighbour_squares.h"
#include "state/num_effect_state.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;

// The defender has no king; the attacker has a crowd near the corner of the board closest to
// square 0 and every other piece in hand, so that any pass that ran would have moves and drops
// to offer.
struct KinglessPosition {
  const char* sfen;
  Player restTo;
};
const KinglessPosition KINGLESS_POSITIONS[] = {
    {"7GL/7NS/6P1P/9/9/9/9/9/4K4 b - 1", BLACK},
    {"6sgl/7n1/8p/9/9/9/9/9/9 w - 1", WHITE},
};

TEST(MissingKingTest, GuardedFunctionsFindNothingAroundSquareZero) {
  for (const auto& [sfen, restTo] : KINGLESS_POSITIONS) {
    SCOPED_TRACE(sfen);
    const NumEffectState state(test::stateFromSfen(sfen, restTo));
    const Player attacker = state.turn();
    const Position king = state.kingSquare(alt(attacker));
    ASSERT_TRUE(king.isPieceStand());

    MoveVector checks;
    bool pawnDropMateLeftOut = false;
    generateChecks(attacker, state, king, checks, pawnDropMateLeftOut);
    EXPECT_TRUE(checks.empty());
    EXPECT_FALSE(pawnDropMateLeftOut);

    state::KingNeighbourSquareList squares;
    EXPECT_EQ(state::collectKingNeighbourSquares(attacker, state, king, squares), 0);
    EXPECT_TRUE(squares.empty());

    // The centring squares of a missing king are no squares, and the areas around it read as
    // "changed" rather than as squares near the board's corner.
    EXPECT_FALSE(Centering3x3Table::centre(king).isOnBoard());
    EXPECT_FALSE(Centering5x3Table::centre(king).isOnBoard());
    EXPECT_EQ(Area5x3InnerTable::area(king).words[0], ~std::uint64_t{0});
    EXPECT_EQ(Area3x3Table::area(king).words[0], ~std::uint64_t{0});
  }
}

}  // namespace
}  // namespace zuk::move_generation

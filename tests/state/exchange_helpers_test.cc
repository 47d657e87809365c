#include "state/exchange_helpers.h"

#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuk::search {
namespace {

using state::NumEffectState;

// Who may take on a square, one situation per row; the answer is named by its square (0 for
// PIECE_EMPTY).
struct AttackerCase {
  const char* name;
  const char* sfen;
  Player player;
  Position square;
  Position expected;
};

Position squareOf(Piece piece) { return piece == PIECE_EMPTY ? Position() : piece.square(); }

TEST(SelectLegalAttacker, ChoosesTheCapturerThatKeepsTheKingSafe) {
  const std::vector<AttackerCase> cases = {
      {"only the excluded king attacks", "9/9/9/9/9/9/9/9/4K4 b - 1", BLACK, Position(5, 8), Position()},
      {"nobody attacks", "9/9/9/9/9/9/9/9/4K4 b - 1", BLACK, Position(5, 5), Position()},
      {"pawn before rook", "9/9/9/9/8R/4P4/9/9/K8 b - 1", BLACK, Position(5, 5), Position(5, 6)},
      {"unpinned knight before pinned rook", "4l4/9/9/9/9/9/4R4/9/4K1N2 b - 1", BLACK, Position(4, 7), Position(3, 9)},
      {"pinned rook along its pin line", "4l4/9/9/9/9/9/4R4/9/4K4 b - 1", BLACK, Position(5, 4), Position(5, 7)},
      // Both attackers pinned: the gold may take along its file, the rook (higher number) would
      // leave its diagonal.
      {"pinned attacker on the line wins over a higher number", "9/9/9/9/4K4/3R5/4G4/1b7/4r4 b - 1", BLACK,
       Position(5, 6), Position(5, 7)},
      {"pinned attackers all off their lines", "9/9/9/9/4K4/3R5/4G4/1b7/4r4 b - 1", BLACK, Position(6, 5), Position()},
      // The same situations for WHITE, turned round.
      {"white pawn before rook", "k8/9/9/4p4/r8/9/9/9/9 w - 1", WHITE, Position(5, 5), Position(5, 4)},
      {"white pinned rook along its pin line", "4k4/9/4r4/9/9/9/9/9/4L4 w - 1", WHITE, Position(5, 6), Position(5, 3)},
      {"white pinned attackers all off their lines", "4R4/7B1/4g4/5r3/4k4/9/9/9/9 w - 1", WHITE, Position(4, 5),
       Position()},
  };
  for (const AttackerCase& c : cases) {
    const NumEffectState state{test::stateFromSfen(c.sfen)};
    const Piece king = state.kingPiece(c.player);
    const Piece got = c.player == BLACK ? selectLegalAttacker<BLACK>(state, c.square, king)
                                        : selectLegalAttacker<WHITE>(state, c.square, king);
    EXPECT_EQ(squareOf(got), c.expected) << c.name;
  }
}

TEST(SelectLegalAttacker, OnlyTheExcludedPieceIsLeftOut) {
  // Pawn and rook attack 55; leaving the pawn out gives the rook.
  const NumEffectState state{test::stateFromSfen("9/9/9/9/8R/4P4/9/9/K8 b - 1")};
  const Piece pawn = state.boardWord(Position(5, 6));
  EXPECT_EQ(selectLegalAttacker<BLACK>(state, Position(5, 5), pawn), state.boardWord(Position(1, 5)));
}

}  // namespace
}  // namespace zuk::search

/*
 * Tests generatePinAttacks, which lists attacks on each opponent piece standing alone between one
 * of the player's rooks, bishops or lances and the opponent king. The expectations come from
 * generateMovesAttackingSquare run on those squares, in order. Rows fix the squares by hand, and
 * random positions get them from plain board walks. It also tests the lance drops that land behind
 * a target, with and without the hand check.
 */
#include "move_generation/pin_attack.h"

#include "move_generation/attack_to_square.h"
#include "move_generation/generator_fixture.h"
#include "move_generation/reference_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

// Attack lists for all targets are appended into one vector in the order the targets are given,
// which is the order pin attacks must follow.
template <Player P>
std::vector<Move> attacksOn(const NumEffectState& s, const std::vector<Position>& targets) {
  MoveVector moves;
  for (const Position target : targets) generateMovesAttackingSquare<P>(s, target, moves);
  return std::vector<Move>(moves.begin(), moves.end());
}

// PTYPE_EMPTY selects the driver overload, which covers every long piece kind. Any other type runs
// the worker for that type alone.
template <Player P, Ptype PT>
std::vector<Move> pinAttacks(const NumEffectState& s) {
  return test::collect([&](MoveStore& store) {
    if constexpr (PT == PTYPE_EMPTY)
      generatePinAttacks<P>(s, store);
    else
      generatePinAttacks<P, PT>(s, store);
  });
}

// A pin attack lists what the attack generator lists for each pinned piece's square, so a row
// names the squares (BLACK's view) whose attack lists are expected, in order. PTYPE_EMPTY runs
// the driver (rooks, bishops, then lances).
struct PinAttackRow {
  const char* label;
  const char* pieces;
  Ptype kind;
  std::vector<int> pinned;
};

template <Ptype PT>
void expectRow(const PinAttackRow& row) {
  const state::SimpleState position = test::positionFromPieces(row.pieces);
  std::vector<Position> black, white;
  for (const int q : row.pinned) {
    black.push_back(square(q));
    // WHITE's run uses the flipped position, so each square the row names is flipped to match.
    white.push_back(test::flipped(square(q)));
  }
  const NumEffectState blackState(position);
  const NumEffectState whiteState(test::flipped(position));
  const std::vector<Move> expectedBlack = attacksOn<BLACK>(blackState, black);
  const std::vector<Move> expectedWhite = attacksOn<WHITE>(whiteState, white);
  EXPECT_EQ(test::movesToText(pinAttacks<BLACK, PT>(blackState)), test::movesToText(expectedBlack))
      << row.label << " (BLACK)";
  EXPECT_EQ(test::movesToText(pinAttacks<WHITE, PT>(whiteState)), test::movesToText(expectedWhite))
      << row.label << " (WHITE)";
  // A row that names pinned squares must really produce attacks on them; otherwise the comparison
  // would pass on two empty lists.
  if (!row.pinned.empty()) {
    EXPECT_FALSE(expectedBlack.empty()) << row.label << ": the row shows nothing";
  }
}

// Turns the row's run-time kind into the template argument. Any other kind runs the driver.
void expectRowsPinAttack(const std::vector<PinAttackRow>& rows) {
  for (const PinAttackRow& row : rows) {
    switch (row.kind) {
      case ROOK: expectRow<ROOK>(row); break;
      case BISHOP: expectRow<BISHOP>(row); break;
      case LANCE: expectRow<LANCE>(row); break;
      default: expectRow<PTYPE_EMPTY>(row); break;
    }
  }
}

// The WHITE king stands on 51 unless a row says otherwise; the BLACK pieces that attack the
// pinned piece are a gold in hand and whatever the row places.
TEST(PinAttacks, FindsTheLonePieceBetweenALongPieceAndTheKing) {
  // In the driver row, the rook on 11 has g31 alone between it and k51 on rank 1, the bishop on 84
  // has s62, and the lance on 57 has s53. Rooks come first, then bishops, then lances, so the
  // expected squares are 31, 62, 53. A promoted lance moves one square, so it counts only from
  // right next to the piece.
  expectRowsPinAttack({
      {"rook behind one opponent piece on the king's file", "K99 k51 s53 R57 G*", ROOK, {53}},
      {"a second piece between, of either side", "K99 k51 s53 p54 R57 G*", ROOK, {}},
      {"a second own piece between", "K99 k51 s53 P55 R57 G*", ROOK, {}},
      {"rook right next to the king", "K99 k51 R52 G*", ROOK, {}},
      {"bishop whose diagonal misses the king", "K99 k51 s63 B86 G*", BISHOP, {}},
      {"bishop behind one opponent piece on a diagonal to the king", "K99 k51 s62 B84 G*", BISHOP, {62}},
      {"lance below the king pins", "K99 k51 s53 L57 G*", LANCE, {53}},
      {"lance above the king does not", "K99 k55 s53 L52 G*", LANCE, {}},
      {"promoted rook along the king's rank, found through the rook's lines", "K99 k51 s71 +R91 G*", ROOK, {71}},
      {"promoted lance right below the piece counts", "K99 k51 s53 +L54 G*", LANCE, {53}},
      {"promoted lance two squares below does not", "K99 k51 s53 +L55 G*", LANCE, {}},
      {"own piece first on the line", "K99 k51 S53 R57 G*", ROOK, {}},
      {"the driver: rooks, then bishops, then lances", "K99 k51 s53 L57 s62 B84 g31 R11 G*", PTYPE_EMPTY, {31, 62, 53}},
  });
}

TEST(PinAttacks, NothingWithoutTheOpponentKing) {
  const state::SimpleState position = test::positionFromPieces("K99 s53 R57 G*");
  // Without WHITE's king there is no line to a king, so no pin attack exists.
  const NumEffectState s(position);
  EXPECT_TRUE((pinAttacks<BLACK, PTYPE_EMPTY>(s).empty()));
}

// The pinned squares by plain board walks: for P's lances, bishops and rooks in the driver's
// order, the only piece between the piece and the opponent king on a line the unpromoted kind
// slides along toward the king, when it is the opponent's (a promoted lance only from right
// next to it).
std::vector<Position> pinnedByWalking(const state::SimpleState& s, Player p) {
  std::vector<Position> result;
  const Piece king = s.kingPiece(alt(p));
  // Gives no squares when the opponent king's number is not in use or the king is not on the
  // board.
  if (!s.isPieceInUse(Piece::kingNumber(alt(p))) || !king.isOnBoard()) return result;
  // Numbers 38 to 39 are tested with the orthogonal rule, 36 to 37 with the diagonal rule and 32
  // to 35 with the forward-file rule, in that order.
  for (const int first : {38, 36, 32}) {
    const int last = first == 32 ? 35 : first + 1;
    for (int n = first; n <= last; ++n) {
      const Piece piece = s.pieceWord(n);
      if (!s.isPieceInUse(n) || !piece.isOnBoard() || piece.owner() != p) continue;
      const int dx = king.square().x() - piece.square().x(), dy = king.square().y() - piece.square().y();
      // Orthogonal means exactly one of dx and dy is zero; diagonal means both are non-zero and
      // equal in size.
      const bool orthogonal = (dx == 0) != (dy == 0), diagonal = dx != 0 && std::abs(dx) == std::abs(dy);
      const int forward = p == BLACK ? -1 : 1;
      // A lance slides only toward the opponent. From 57 toward a king on 51, BLACK has dy = -6
      // and forward = -1, and their product 6 is positive, so the lance counts.
      const bool slides = first == 38 ? orthogonal : first == 36 ? diagonal : dx == 0 && dy * forward > 0;
      if (!slides) continue;
      // The step is the sign of each difference. From 84 to 51, dx = -3 and dy = -3 give a step of
      // (-1, -1), which visits 73 and 62.
      const Offset step((dx > 0) - (dx < 0), (dy > 0) - (dy < 0));
      std::vector<Position> between;
      for (Position q = piece.square() + step; q != king.square(); q += step)
        if (!s.boardWord(q).isEmptyCell()) between.push_back(q);
      // A pin needs exactly one piece between, and that piece must belong to the opponent.
      if (between.size() != 1 || s.boardWord(between[0]).owner() == p) continue;
      // A promoted lance reaches only the adjacent square, so the piece between must stand right
      // next to it.
      if (piece.ptype() == PLANCE && between[0] != piece.square() + step) continue;
      result.push_back(between[0]);
    }
  }
  return result;
}

template <Player P>
void expectPinAttacksByWalking(const state::SimpleState& position) {
  const NumEffectState s(position);
  EXPECT_EQ(test::movesToText(pinAttacks<P, PTYPE_EMPTY>(s)),
            test::movesToText(attacksOn<P>(s, pinnedByWalking(position, P))))
      << position;
}

TEST(PinAttacks, MatchBoardWalksInRandomPositions) {
  for (const test::RandomCase& c : test::randomCases()) {
    expectPinAttacksByWalking<BLACK>(c.position);
    expectPinAttacksByWalking<WHITE>(c.position);
    // Stops at the first failing position, so one fault does not flood the output.
    if (::testing::Test::HasFailure()) return;
  }
  // Positions from a seeded generator add cases the played games may not reach.
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    const state::SimpleState position = test::randomPosition(rng);
    expectPinAttacksByWalking<BLACK>(position);
    expectPinAttacksByWalking<WHITE>(position);
    if (::testing::Test::HasFailure()) return;
  }
}

struct PinAttackDropRow {
  const char* label;
  const char* pieces;
  int target;
  const char* expected;
};

// Drops go on the file behind the target, nearest first, and stop before the first square that is
// occupied or attacked by the opponent. With r18 the square 58 is attacked, so only 56 and 57
// remain. A target on 59 has no square behind it.
TEST(LanceDropsToAttack, NearestFirstUntilABlockedOrAttackedSquare) {
  const std::vector<PinAttackDropRow> rows = {
      {"open file behind the target", "K99 k11 L*", 55, "L*56 L*57 L*58 L*59"},
      {"stops before the first square the opponent attacks", "K99 k11 r18 L*", 55, "L*56 L*57"},
      {"square right behind attacked", "K99 k11 n44 L*", 55, ""},
      {"square right behind occupied", "K99 k11 P56 L*", 55, ""},
      {"occupied target still gets its drops", "K99 k11 n55 L*", 55, "L*56 L*57 L*58 L*59"},
      {"target on the last rank of BLACK's side", "K99 k11 L*", 59, ""},
  };
  for (const PinAttackDropRow& row : rows) {
    const auto plain = []<Player P>(const NumEffectState& s, Position target, Position, MoveStore& store) {
      // Writes through the store's cursor, so the drops advance the store.
      generateLanceDropsToAttack<P>(s, target, store.cursor());
    };
    test::expectForBothPlayers(test::positionFromPieces(row.pieces), square(row.target), Position(), row.expected,
                               plain, row.label);
  }
}

TEST(LanceDropsToAttack, TheHandTestOnlyInTheIfHeldForm) {
  const state::SimpleState position = test::positionFromPieces("K99 k11");
  const NumEffectState s(position);
  MoveVector held;
  // No lance is in hand, so the checking form gives nothing.
  generateLanceDropsToAttackIfHeld<BLACK>(s, square(55), held);
  EXPECT_TRUE(held.empty());
  MoveVector plain;
  generateLanceDropsToAttack<BLACK>(s, square(55), plain);
  // The plain form does not look at the hand and lists the four squares 56 to 59 anyway.
  EXPECT_EQ(test::movesToText(std::vector<Move>(plain.begin(), plain.end())), "L*56 L*57 L*58 L*59 ");

  const state::SimpleState withLance = test::positionFromPieces("K99 k11 L*");
  const NumEffectState t(withLance);
  MoveVector some;
  generateLanceDropsToAttackIfHeld<BLACK>(t, square(55), some);
  // With a lance in hand the checking form gives the same four drops.
  EXPECT_EQ(some.size(), 4u);
}

}  // namespace
}  // namespace zuk::move_generation

/*
 * Table tests of the knight and gold/silver drop-attack generators, each row run for BLACK and,
 * flipped, for WHITE through expectForBothPlayers. Knight rows name a target square, and the
 * expected list fixes the order: for each knight square in UUL then UUR order, the jumps onto it
 * come first, then a drop there. Drop rows pass a direction mask that the generators use as given.
 */
#include "move_generation/knight_gold_silver_attacks.h"

#include "move_generation/generator_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

// The knight members as the callers run them: UUL then UUR, with drops when a knight is held.
const auto knightAttacks = []<Player P>(const NumEffectState& s, Position target, Position, MoveStore& store) {
  // Whether drops are generated is a template argument, so this run-time hand check picks one of
  // two instantiations; with no knight in hand, nothing is dropped even onto an empty knight
  // square.
  if (s.hasPieceOnStand(P, KNIGHT)) {
    generateKnightAttacks<P, UUL, true>(s, target, store.cursor());
    generateKnightAttacks<P, UUR, true>(s, target, store.cursor());
  } else {
    generateKnightAttacks<P, UUL, false>(s, target, store.cursor());
    generateKnightAttacks<P, UUR, false>(s, target, store.cursor());
  }
};

struct KnightRow {
  const char* label;
  const char* pieces;
  int target;
  const char* expected;
};

// For target 53 the knight squares are 45 then 65. "N37 N57 N*" gives 3745 5745 N*45, then 5765
// N*65. Listing N57 first gives it the lower number, and so the first capture.
TEST(KnightAttacks, JumpsThenDropOntoEachKnightSquare) {
  const std::vector<KnightRow> rows = {
      {"target on rank 8: no knight square on the board", "K99 k11 N79 N*", 58, ""},
      {"own piece on a knight square: neither jump nor drop", "K99 k11 G45 N37 N*", 53, "N*65"},
      {"opponent piece: captures in increasing number, no drop", "K99 k11 p45 N57 N37 N*", 53, "5745 3745 5765 N*65"},
      {"two knights and a drop on the empty square", "K99 k11 N37 N57 N*", 53, "3745 5745 N*45 5765 N*65"},
      {"jumps into the zone stay unpromoted", "K99 k11 N45", 41, "4533 4553"},
      {"promoted knight does not jump", "K99 k11 +N46", 53, ""},
      {"knight pinned against its own king never jumps", "K39 r31 N37 k11", 53, ""},
  };
  for (const KnightRow& row : rows)
    test::expectForBothPlayers(test::positionFromPieces(row.pieces), square(row.target), Position(), row.expected,
                               knightAttacks, row.label);
}

struct DropRow {
  const char* label;
  const char* pieces;
  unsigned directions;
  const char* expected;
};

// The drop directions come from the caller (as P sees the board); the generators trust them.
TEST(GoldSilverDropAttacks, DropOnTheOpenDirectionsInTheirOrder) {
  // With the full mask, gold drops come first on the six gold squares around 55, then silver drops
  // on its five; 56, 46 and 66 get both. With no gold in hand the gold generator adds nothing, as
  // the silver-only row shows.
  const std::vector<DropRow> rows = {
      {"D alone: one gold drop, no silver drop", "K99 k11 G* S*", 0x40, "G*54"},
      {"DR alone: one silver drop, no gold drop", "K99 k11 G* S*", 0x80, "S*64"},
      {"all eight directions", "K99 k11 G* S*", 0xff, "G*56 G*46 G*66 G*45 G*65 G*54 S*44 S*64 S*56 S*46 S*66"},
      {"nothing in hand", "K99 k11", 0xff, ""},
      {"silver only", "K99 k11 S*", 0x07, "S*56 S*46 S*66"},
  };
  for (const DropRow& row : rows) {
    const auto drops = [&row]<Player P>(const NumEffectState& s, Position target, Position, MoveStore& store) {
      generateGoldDropAttacks<P>(s, target, store.cursor(), row.directions);
      generateSilverDropAttacks<P>(s, target, store.cursor(), row.directions);
    };
    test::expectForBothPlayers(test::positionFromPieces(row.pieces), square(55), Position(), row.expected, drops,
                               row.label);
  }
}

}  // namespace
}  // namespace zuk::move_generation

/*
 * Checks the promotion generators on fixed positions and against the brute-force enumerator. The
 * table tests build a position from a piece string and pass it to expectForBothPlayers, which runs
 * it for BLACK and for WHITE on the turned-round position. It compares the listed move text, so
 * the order of the moves counts as well as the set. Further tests check the raw move word, that
 * the per-kind overloads called in turn give the whole list, and that moves already in the output
 * stay in front. They also check that output stops at MAX_UNIQ_MOVES, and the last test compares
 * sorted move words with the enumerator on game positions and random placements.
 */
#include "move_generation/promotion.h"

#include "move_generation/generator_fixture.h"
#include "move_generation/reference_moves.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using state::SimpleState;
using test::expectForBothPlayers;
using test::positionFromPieces;

// One table row: a label printed on failure, the position in the notation positionFromPieces
// reads, and the expected moves as space-separated text, empty when the generator must list
// nothing.
struct PromotionCase {
  const char* name;
  const char* pieces;
  const char* expected;
};

// Adapters shaped to the callback expectForBothPlayers takes. The template Player parameter lets
// the helper instantiate each side. The two Position arguments are ignored, which is why the
// callers pass default Positions.
const auto ALL_PROMOTIONS = []<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
  generatePromotions<P>(s, store);
};

// Same adapter for the variant that also lists promoting captures.
const auto WITH_CAPTURES = []<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
  generatePromotionsWithCaptures<P>(s, store);
};

// Each row runs for BLACK on the position and for WHITE on the position turned round.
TEST(Promotions, QuietPromotionsPerKindInOrder) {
  // Each expected string is in generator order. So "R55" must give 5551+ before 5552+ (the far end
  // first outside the zone), while "R53" walks each line from the nearest square.
  const PromotionCase cases[] = {
      {"rook in the zone, open lines: U, L, R, D nearest first, leaving the zone", "R53",
       "5352+ 5351+ 5363+ 5373+ 5383+ 5393+ 5343+ 5333+ 5323+ 5313+ 5354+ 5355+ 5356+ 5357+ 5358+ 5359+"},
      {"rook on rank 5 of an open file: farthest first", "R55", "5551+ 5552+ 5553+"},
      {"rook facing an opponent piece on rank 2", "R55 p52", "5553+"},
      {"rook facing an own piece on rank 3", "R54 G53", ""},
      {"rook facing an opponent piece on rank 3", "R54 g53", ""},
      {"rook on rank 6: only its forward line counts", "R56 g51", "5652+ 5653+"},
      {"lance in the zone: nearest first", "L53", "5352+ 5351+"},
      {"lance on rank 9 of an open file", "L59", "5951+ 5952+ 5953+"},
      {"lance blocked before the zone", "L59 g53", ""},
      {"knight on rank 6", "N56", ""},
      {"knight on rank 5: UUL, then UUR", "N55", "5563+ 5543+"},
      {"knight on rank 3", "N53", "5361+ 5341+"},
      {"knight onto an occupied square", "N55 g63 G43", ""},
      {"knight on the edge file", "N15", "1523+"},
      {"silver on rank 5", "S55", ""},
      {"silver on rank 4: three forward moves", "S54", "5463+ 5453+ 5443+"},
      {"silver on rank 3: the backward moves too", "S53", "5362+ 5352+ 5342+ 5364+ 5344+"},
      {"silver with its squares taken", "S53 p52 G64", "5362+ 5342+ 5344+"},
      {"pawn on rank 4", "P54", "5453+"},
      {"pawn on rank 2", "P52", "5251+"},
      {"pawn on rank 5", "P55", ""},
      {"pawn blocked", "P54 p53", ""},
      {"bishop on 55 with a piece on 11", "B55 g11", "5591+ 5582+ 5573+ 5522+ 5533+"},
      {"bishop in the zone: every line nearest first", "B73 p51 G84",
       "7382+ 7391+ 7362+ 7364+ 7355+ 7346+ 7337+ 7328+ 7319+"},
      {"promoted pieces, golds and kings stay out", "+R53 +P52 +B33 +S43 G42 K61 k11", ""},
      {"pieces in hand stay out", "K59 k51 P* L* N* S* B* R*", ""},
      {"a pinned piece promotes off its line", "K99 S44 b11", "4453+ 4443+ 4433+"},
      {"kinds in the order pawn, rook, bishop, lance, knight, silver", "S34 N25 L19 B99 R75 P54",
       "5453+ 7571+ 7572+ 7573+ 9911+ 9922+ 9933+ 1911+ 1912+ 1913+ 2533+ 2513+ 3443+ 3433+ 3423+"},
      {"within a kind by piece number", "P54 P74 P14 R65 R95", "5453+ 7473+ 1413+ 6561+ 6562+ 6563+ 9591+ 9592+ 9593+"},
  };
  // Each row is checked twice, once per player, under the row's name.
  for (const PromotionCase& c : cases)
    expectForBothPlayers(positionFromPieces(c.pieces), Position(), Position(), c.expected, ALL_PROMOTIONS, c.name);
}

TEST(Promotions, VariantWithCaptures) {
  // Against the quiet table, "R55 p52" now also gives 5552+, the capture at the end of the line,
  // ahead of the empty square 5553+.
  const PromotionCase cases[] = {
      {"rook outside the zone: the capture at the line end first", "R55 p52", "5552+ 5553+"},
      {"rook outside the zone facing an opponent piece outside the zone", "R55 p54", ""},
      {"rook outside the zone facing an own piece", "R55 G52", "5553+"},
      {"pawn taking a promoted pawn", "P54 +p53", "5453+"},
      {"rook in the zone: captures after the empty squares of each line", "R53 p51 s73 g56",
       "5352+ 5351+ 5363+ 5373+ 5343+ 5333+ 5323+ 5313+ 5354+ 5355+ 5356+"},
      {"silver: captures take the place of the empty square", "S53 p52 G64 n44", "5362+ 5352+ 5342+ 5344+"},
      {"knight: capture, then quiet jump", "N55 g63", "5563+ 5543+"},
      {"lance on rank 9", "L59 b52", "5952+ 5953+"},
  };
  // Same double run as the quiet table, with the capture-including adapter.
  for (const PromotionCase& c : cases)
    expectForBothPlayers(positionFromPieces(c.pieces), Position(), Position(), c.expected, WITH_CAPTURES, c.name);
}

TEST(Promotions, MoveWordsHoldThePromotedTypeAndTheBit) {
  // A BLACK pawn on file 7, rank 4 (square 0x75) and a WHITE pawn on file 3, rank 6 (0x37).
  const NumEffectState s(positionFromPieces("P74 p36"));
  // Each side has exactly one promotable piece here, so each list must hold a single move.
  const auto black = test::collect([&](MoveStore& store) { generatePromotions<BLACK>(s, store); });
  const auto white = test::collect([&](MoveStore& store) { generatePromotions<WHITE>(s, store); });
  ASSERT_EQ(black.size(), 1u);
  ASSERT_EQ(white.size(), 1u);
  // Comparing the raw 32-bit words ties this test to the Move encoding; a change to that layout
  // must update both constants.
  EXPECT_EQ(black[0].uintValue(), 0x02807574u);
  EXPECT_EQ(white[0].uintValue(), 0xF2803738u);
}

TEST(Promotions, OneKindAtATimeMatchesTheWholeList) {
  // Both sides hold one board piece of each promotable kind, so every per-kind overload has work
  // for either player.
  const NumEffectState s(positionFromPieces("S34 N25 L19 B99 R75 P54 s76 n85 l91 b11 r35 p56"));
  for (const Player p : {BLACK, WHITE}) {
    const auto whole = test::collectFor(p, [&]<Player P>(MoveStore& store) { generatePromotions<P>(s, store); });
    // The per-kind calls run in the order pawn, rook, bishop, lance, knight, silver, the order the
    // whole list promises. Their concatenation must therefore match it move for move.
    const auto byKind = test::collectFor(p, [&]<Player P>(MoveStore& store) {
      generatePromotions<P, PAWN>(s, store);
      generatePromotions<P, ROOK>(s, store);
      generatePromotions<P, BISHOP>(s, store);
      generatePromotions<P, LANCE>(s, store);
      generatePromotions<P, KNIGHT>(s, store);
      generatePromotions<P, SILVER>(s, store);
    });
    // Without this check, two empty lists would pass the comparison below.
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(test::movesToText(byKind), test::movesToText(whole)) << p;
  }
}

TEST(Promotions, MovesAlreadyInTheListStayInFront) {
  const NumEffectState s(positionFromPieces("P54"));
  MoveVector out;
  // A non-promoting move placed ahead of the store, to show that generation appends rather than
  // clearing the vector.
  const Move earlier(Position(9, 9), GOLD, BLACK);
  out.pushBack(earlier);
  {
    MoveStore store(out);
    generatePromotions<BLACK>(s, store);
  }
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], earlier);
  // movesToText ends each move with a space, hence the trailing blank.
  EXPECT_EQ(test::movesToText({out[1]}), "5453+ ");
}

TEST(Promotions, StopAtTheEndOfAFullList) {
  const NumEffectState s(positionFromPieces("R65 P54 S33"));
  // Alone, this position yields 9 promotions; they serve as the expected prefix below.
  const auto alone = test::collect([&](MoveStore& store) { generatePromotions<BLACK>(s, store); });
  ASSERT_EQ(alone.size(), 9u);
  const Move filler(Position(9, 9), GOLD, BLACK);
  MoveVector out;
  // Leaves room for exactly 4 more moves before the vector reaches MAX_UNIQ_MOVES.
  for (int i = 0; i < Move::MAX_UNIQ_MOVES - 4; ++i) out.pushBack(filler);
  {
    MoveStore store(out);
    generatePromotions<BLACK>(s, store);
  }
  // The size must reach the cap and no more, and the last 4 slots must hold the first 4 of the 9
  // moves in their usual order.
  ASSERT_EQ(out.size(), static_cast<std::size_t>(Move::MAX_UNIQ_MOVES));
  EXPECT_TRUE(std::equal(out.end() - 4, out.end(), alone.begin()));
}

// The quiet promotions of P are exactly the valid promoting non-captures of P's board pieces,
// each once; with captures, every valid promoting board move. The brute-force enumerator knows
// nothing of line ends or piece masks.
void expectSameAsBruteForcePromotion(SimpleState s, Player p, const std::string& label) {
  // The enumerator lists moves for the side to move, so the turn is set to p first.
  s.setTurn(p);
  // Sets collapse duplicates and iterate in ascending order. The generator output is only sorted,
  // not deduplicated, so a move it lists twice fails the comparison.
  std::set<int32_t> quiet;
  std::set<int32_t> all;
  for (const Move m : test::bruteForceValidMoves(s)) {
    if (m.isDrop() || !m.isPromotion()) continue;
    all.insert(m.intValue());
    if (!m.isCapture()) quiet.insert(m.intValue());
  }
  const NumEffectState state(s);
  // Sorting the generator's words makes the comparison ignore order; the table tests cover order.
  const auto words = [](const std::vector<Move>& moves) {
    std::vector<int32_t> w;
    for (const Move m : moves) w.push_back(m.intValue());
    std::sort(w.begin(), w.end());
    return w;
  };
  const auto gotQuiet = test::collectFor(p, [&]<Player P>(MoveStore& store) { generatePromotions<P>(state, store); });
  const auto gotAll =
      test::collectFor(p, [&]<Player P>(MoveStore& store) { generatePromotionsWithCaptures<P>(state, store); });
  EXPECT_EQ(words(gotQuiet), std::vector<int32_t>(quiet.begin(), quiet.end())) << label;
  EXPECT_EQ(words(gotAll), std::vector<int32_t>(all.begin(), all.end())) << label;
}

TEST(Promotions, EqualTheBruteForcePromotionsOnRandomPositions) {
  // First the shared game positions, then seeded random placements. The first failure ends the
  // test so one bad position does not flood the output.
  for (const test::RandomCase& c : test::randomCases()) {
    for (const Player p : {BLACK, WHITE}) {
      // Skipped when p could take the opponent king, since the enumerator lists no such capture.
      if (test::isKingAttacked(c.position, alt(p))) continue;
      expectSameAsBruteForcePromotion(c.position, p, "game position");
      if (HasFailure()) return;
    }
  }
  // A fixed seed makes the 400 placements the same on every run.
  std::mt19937 rng(1105);
  test::RandomPositionOptions options;
  options.handPercent = 5;
  options.promotedPercent = 15;
  for (int i = 0; i < 400; ++i) {
    const SimpleState s = test::randomPosition(rng, options);
    // Alternating the side by index tests each player on 200 placements.
    const Player p = i % 2 == 0 ? BLACK : WHITE;
    // The enumerator refuses captures of a king, which no real position offers.
    if (test::isKingAttacked(s, alt(p))) continue;
    expectSameAsBruteForcePromotion(s, p, "random placement " + std::to_string(i));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace zuk::move_generation

// Quiet attacks on the opponent's golds, silvers and knights, and the knight moves they share.
#include "record/usi.h"
#include "search/quiescence_fixture.h"
#include "search/quiescence_move_generator.h"
#include "support/brute_force_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using move_generation::MoveVector;
using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;
using namespace quiescence_fixture;

struct MinorAttackCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  Expected expected;
};

TEST(QuiescenceAttackGold, FrontSquareLancesAndKnights) {
  // WHITE's gold stands on 5c; its front square is 5d and the knight squares are 6e and 4e.
  const std::vector<MinorAttackCase> cases = {
      {"front square occupied: knight drops only",
       withKings({{WHITE, 5, 3, GOLD}, {WHITE, 5, 4, PAWN}, {BLACK, 0, 0, KNIGHT}, {BLACK, 0, 0, PAWN}}),
       {{"N*6e", "N*4e"}}},
      {"a knight that holds its square more often also jumps",
       withKings({{WHITE, 5, 3, GOLD}, {WHITE, 5, 4, PAWN}, {BLACK, 7, 7, KNIGHT}, {BLACK, 0, 0, KNIGHT}}),
       {{"N*6e", "7g6e", "N*4e"}}},
      {"gold on the back rank", withKings({{WHITE, 5, 9, GOLD}, {BLACK, 0, 0, KNIGHT}, {BLACK, 0, 0, LANCE}}), {{}}},
      // The pawn on 5e holds 5d as often as the gold: it is pushed, and then the drops count it.
      {"pawn pushed, then drops",
       withKings({{WHITE, 5, 3, GOLD}, {BLACK, 5, 5, PAWN}, {BLACK, 0, 0, LANCE}, {BLACK, 0, 0, SILVER}}),
       {{"5e5d", "L*5d", "S*5d"}}},
      // A silver on 4c defends 5d too: the pawn is pushed only with a bishop behind it, and
      // then counts for the lance drop.
      {"outnumbered, no bishop behind the pawn",
       withKings({{WHITE, 5, 3, GOLD}, {WHITE, 4, 3, SILVER}, {BLACK, 5, 5, PAWN}, {BLACK, 0, 0, LANCE}}),
       {{}}},
      {"outnumbered, a bishop behind the pawn",
       withKings({{WHITE, 5, 3, GOLD},
                  {WHITE, 4, 3, SILVER},
                  {BLACK, 5, 5, PAWN},
                  {BLACK, 7, 3, BISHOP},
                  {BLACK, 0, 0, LANCE}}),
       {{"5e5d", "L*5d"}}},
      // A bishop on the gold itself counts as one more attacker of the front square.
      {"a bishop on the gold lets the pawn drop",
       withKings({{WHITE, 5, 3, GOLD}, {BLACK, 7, 5, BISHOP}, {BLACK, 0, 0, PAWN}}),
       {{"P*5d"}}},
      {"no bishop: no drop", withKings({{WHITE, 5, 3, GOLD}, {BLACK, 0, 0, PAWN}}), {{}}},
      // The lance walks down the empty file from 5e; the opponent's pawn in hand could block
      // unless it already has a pawn on the file.
      {"lance walk",
       withKings({{WHITE, 5, 3, GOLD}, {BLACK, 0, 0, LANCE}}),
       {{"L*5e", "L*5f", "L*5g", "L*5h", "L*5i"}}},
      {"lance walk skipped: the opponent could drop a pawn",
       withKings({{WHITE, 5, 3, GOLD}, {BLACK, 0, 0, LANCE}, {WHITE, 0, 0, PAWN}}),
       {{}}},
      {"lance walk with the opponent's pawn already on the file",
       withKings({{WHITE, 5, 3, GOLD}, {BLACK, 0, 0, LANCE}, {WHITE, 0, 0, PAWN}, {WHITE, 5, 2, PAWN}}),
       {{"L*5e", "L*5f", "L*5g", "L*5h", "L*5i"}}},
      // The walk skips 5g, which the opponent's knight covers more than P does.
      {"lance walk passes a defended square",
       withKings({{WHITE, 5, 3, GOLD}, {BLACK, 0, 0, LANCE}, {WHITE, 4, 5, KNIGHT}}),
       {{"L*5e", "L*5f", "L*5h", "L*5i"}}},
  };
  for (const MinorAttackCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      GeneratorOf<decltype(gen)>::attackGold(state, PieceMask(), out);
      return false;
    });
  }
}

TEST(QuiescenceMoveKnightTo, DropsAtLevelCountsMovesWhenAhead) {
  struct KnightCase {
    const char* name;
    std::vector<PlacedPiece> pieces;
    bool knightInHand;
    Expected expected;
  };
  // The square is 6e; WHITE's silver on 7d defends it, BLACK's knight on 7g attacks it.
  const std::vector<KnightCase> cases = {
      {"level counts: the drop only",
       withKings({{WHITE, 7, 4, SILVER}, {BLACK, 7, 7, KNIGHT}, {BLACK, 0, 0, KNIGHT}}),
       true,
       {{"N*6e"}}},
      {"one more supporter: drop and move",
       withKings({{WHITE, 7, 4, SILVER}, {BLACK, 7, 7, KNIGHT}, {BLACK, 6, 6, GOLD}, {BLACK, 0, 0, KNIGHT}}),
       true,
       {{"N*6e", "7g6e"}}},
      {"no knight in hand: the move only",
       withKings({{WHITE, 7, 4, SILVER}, {BLACK, 7, 7, KNIGHT}, {BLACK, 6, 6, GOLD}}),
       false,
       {{"7g6e"}}},
      {"outnumbered", withKings({{WHITE, 7, 4, SILVER}, {WHITE, 5, 4, SILVER}, {BLACK, 7, 7, KNIGHT}}), true, {{}}},
      {"a promoted knight does not jump", withKings({{BLACK, 7, 6, PKNIGHT}, {BLACK, 6, 6, GOLD}}), false, {{}}},
      {"occupied square", withKings({{WHITE, 6, 5, PAWN}, {BLACK, 7, 7, KNIGHT}}), false, {{}}},
      // The lone defender is a gold on 6d, with a WHITE pawn behind it on 6c that BLACK's rook
      // attacks as often as WHITE defends it: the gold counts as tied, and the knight moves.
      {"a tied gold",
       withKings({{WHITE, 6, 4, GOLD}, {WHITE, 6, 3, PAWN}, {BLACK, 7, 7, KNIGHT}, {BLACK, 8, 3, ROOK}}),
       false,
       {{"7g6e"}}},
      {"a gold not tied", withKings({{WHITE, 6, 4, GOLD}, {WHITE, 6, 3, PAWN}, {BLACK, 7, 7, KNIGHT}}), false, {{}}},
      // The defender on 6d stands in front of the square and a bishop attacks it there.
      {"a defender under the bishop",
       withKings({{WHITE, 6, 4, SILVER}, {BLACK, 7, 7, KNIGHT}, {BLACK, 8, 6, BISHOP}}),
       false,
       {{"7g6e"}}},
  };
  for (const KnightCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected,
               [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
                 GeneratorOf<decltype(gen)>::moveKnightTo(state, PieceMask(), at(turned, 6, 5), c.knightInHand, out);
                 return false;
               });
  }
}

TEST(QuiescenceAttackKnightWithPawn, PushesAndDrops) {
  // WHITE's knight on 5c; its front square is 5d.
  const std::vector<MinorAttackCase> cases = {
      {"push", withKings({{WHITE, 5, 3, KNIGHT}, {BLACK, 5, 5, PAWN}}), {{"5e5d"}}},
      {"a promoted knight is left alone", withKings({{WHITE, 5, 3, PKNIGHT}, {BLACK, 5, 5, PAWN}}), {{}}},
      {"no push into a defended square",
       withKings({{WHITE, 5, 3, KNIGHT}, {WHITE, 4, 3, GOLD}, {WHITE, 6, 3, SILVER}, {BLACK, 5, 5, PAWN}}),
       {{}}},
      {"a drop against one defender",
       withKings({{WHITE, 5, 3, KNIGHT}, {WHITE, 4, 3, GOLD}, {BLACK, 0, 0, PAWN}}),
       {{"P*5d"}}},
      {"no drop against two",
       withKings({{WHITE, 5, 3, KNIGHT}, {WHITE, 4, 3, GOLD}, {WHITE, 6, 3, SILVER}, {BLACK, 0, 0, PAWN}}),
       {{}}},
      {"front square occupied", withKings({{WHITE, 5, 3, KNIGHT}, {WHITE, 5, 4, PAWN}, {BLACK, 0, 0, PAWN}}), {{}}},
  };
  for (const MinorAttackCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      GeneratorOf<decltype(gen)>::attackKnightWithPawn(state, PieceMask(), out);
      return false;
    });
  }
}

TEST(QuiescenceAttackSilver, GuardsOfTheKingGetEveryAttack) {
  // WHITE's silver on 5b; with WHITE's king on 4a it guards the king's block, with the king on
  // 1a it does not. Its front square 5c lies in the camp, so the pawn on 5d is not pushed.
  auto kingsAt = [](int whiteKingFile, std::vector<PlacedPiece> pieces) {
    pieces.insert(pieces.begin(), {{BLACK, 9, 9, KING}, {WHITE, whiteKingFile, 1, KING}});
    return pieces;
  };
  const std::vector<PlacedPiece> hand = {{BLACK, 0, 0, LANCE}, {BLACK, 0, 0, SILVER}, {BLACK, 0, 0, KNIGHT}};
  auto with = [&](std::vector<PlacedPiece> pieces) {
    pieces.insert(pieces.end(), hand.begin(), hand.end());
    return pieces;
  };
  const std::vector<MinorAttackCase> cases = {
      {"a guard: drops in front and knight drops",
       kingsAt(4, with({{WHITE, 5, 2, SILVER}, {BLACK, 5, 4, PAWN}})),
       {{"L*5c", "S*5c", "N*6d", "N*4d"}}},
      {"not a guard: nothing beyond the pawn", kingsAt(1, with({{WHITE, 5, 2, SILVER}, {BLACK, 5, 4, PAWN}})), {{}}},
      // A gold on 4d supports the drop.
      {"not a guard: the pawn dropped",
       kingsAt(1, with({{WHITE, 5, 2, SILVER}, {BLACK, 4, 4, GOLD}, {BLACK, 0, 0, PAWN}})),
       {{"P*5c"}}},
      // A gold on 6b defends 5c a second time: a guard still gets the knight drops.
      {"an outnumbered guard: knights only",
       kingsAt(4, with({{WHITE, 5, 2, SILVER}, {WHITE, 6, 2, GOLD}, {BLACK, 5, 4, PAWN}})),
       {{"N*6d", "N*4d"}}},
      // A lance behind the pawn on 5d evens the count on 5c.
      {"a supporter behind evens the count",
       kingsAt(4, with({{WHITE, 5, 2, SILVER}, {WHITE, 6, 2, GOLD}, {BLACK, 5, 4, PAWN}, {BLACK, 5, 5, LANCE}})),
       {{"L*5c", "S*5c", "N*6d", "N*4d"}}},
      {"an outnumbered guard: the pawn drop first",
       kingsAt(4, with({{WHITE, 5, 2, SILVER}, {WHITE, 6, 2, GOLD}, {BLACK, 0, 0, PAWN}})),
       {{"P*5c", "N*6d", "N*4d"}}},
      {"an outnumbered silver that guards nothing",
       kingsAt(1, with({{WHITE, 5, 2, SILVER}, {WHITE, 6, 2, GOLD}, {BLACK, 0, 0, PAWN}})),
       {{}}},
      // Without its king the silver guards nothing.
      {"no king to guard",
       with({{BLACK, 9, 9, KING}, {WHITE, 5, 2, SILVER}, {BLACK, 4, 4, GOLD}, {BLACK, 0, 0, PAWN}}),
       {{"P*5c"}}},
      // Outside the camp the pawn behind the front square is pushed, guard or not.
      {"pawn pushed", kingsAt(1, {{WHITE, 5, 4, SILVER}, {BLACK, 5, 6, PAWN}}), {{"5f5e"}}},
  };
  for (const MinorAttackCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      GeneratorOf<decltype(gen)>::attackSilver(state, PieceMask(), out);
      return false;
    });
  }
}

// The squares beside the silver are visited in one order for both players: the higher file
// first. Each case runs for BLACK and for the turned-round position, where WHITE's moves come in
// the order given for it (in WHITE's own squares).
TEST(QuiescenceAttackSilver, SideSquaresHigherFileFirstForBothPlayers) {
  struct SideCase {
    const char* name;
    std::vector<PlacedPiece> pieces;
    std::vector<std::string> black;
    std::vector<std::string> white;
  };
  // The silver on 5c has a pawn in front of it, so the knight squares and the sides follow; the
  // golds on 7c and 3c step beside it.
  const std::vector<SideCase> cases = {
      {"silver",
       withKings({{WHITE, 5, 3, SILVER}, {WHITE, 5, 4, PAWN}, {BLACK, 7, 3, GOLD}, {BLACK, 3, 3, GOLD}}),
       {"7c6c", "3c4c"},
       {"7g6g", "3g4g"}},
      {"promoted silver",
       withKings({{WHITE, 5, 3, PSILVER}, {WHITE, 5, 4, PAWN}, {BLACK, 7, 3, GOLD}, {BLACK, 3, 3, GOLD}}),
       {"7c6c", "3c4c"},
       {"7g6g", "3g4g"}},
      // A piece that attacks the silver already does not step beside it.
      {"a gold already on the silver",
       withKings({{WHITE, 5, 3, SILVER}, {WHITE, 5, 4, PAWN}, {BLACK, 6, 4, GOLD}, {BLACK, 3, 3, GOLD}}),
       {"3c4c"},
       {"7g6g"}},
  };
  for (const SideCase& c : cases) {
    const SimpleState fixture = place(c.pieces);
    {
      MoveVector out;
      QuiescenceMoveGenerator<BLACK>::attackSilver(NumEffectState(fixture), PieceMask(), out);
      EXPECT_EQ(texts(out), c.black) << c.name;
    }
    MoveVector out;
    QuiescenceMoveGenerator<WHITE>::attackSilver(NumEffectState(zuk::test::flipped(fixture)), PieceMask(), out);
    EXPECT_EQ(texts(out), c.white) << c.name << " (WHITE)";
  }
}

// Knight moves and pawn pushes are composed here and not tested against pins: the searches
// refuse the ones that leave the king attacked.
TEST(QuiescenceMinorAttacks, ComposedMovesAreNotTestedAgainstPins) {
  // A knight pinned on the file by a rook (its jump to 6e attacks the gold on 5c), and a pawn
  // pinned on a diagonal by a bishop (its push attacks the knight on 5c).
  const std::vector<MinorAttackCase> cases = {
      {"pinned knight",
       {{BLACK, 5, 9, KING},
        {WHITE, 1, 1, KING},
        {BLACK, 5, 7, KNIGHT},
        {WHITE, 5, 4, ROOK},
        {WHITE, 5, 3, GOLD},
        {WHITE, 4, 4, PAWN},
        {BLACK, 6, 6, GOLD}},
       {{"5g6e"}}},
      {"pinned pawn",
       {{BLACK, 2, 8, KING}, {WHITE, 1, 1, KING}, {BLACK, 5, 5, PAWN}, {WHITE, 8, 2, BISHOP}, {WHITE, 5, 3, KNIGHT}},
       {{"5e5d"}}},
  };
  for (const MinorAttackCase& c : cases) {
    const SimpleState fixture = place(c.pieces);
    const std::vector<Move> legal = zuk::test::bruteForceLegalMoves(fixture);
    const Move composed = record::usi::strToMove(c.expected.moves.front(), fixture);
    EXPECT_EQ(std::find(legal.begin(), legal.end(), composed), legal.end()) << c.name;
    expectBoth(c.name, fixture, c.expected, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      GeneratorOf<decltype(gen)>::attackGold(state, PieceMask(), out);
      GeneratorOf<decltype(gen)>::attackKnightWithPawn(state, PieceMask(), out);
      return false;
    });
  }
}

}  // namespace
}  // namespace zuk::search

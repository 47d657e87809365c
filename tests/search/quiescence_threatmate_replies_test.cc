// Replies to a mating threat: coverings of the threat's square, the occupying drop, one block,
// the moves beside the king, and the postponed coverings up to eight moves.
#include "record/usi.h"
#include "search/quiescence_fixture.h"
#include "search/quiescence_move_generator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using move_generation::MoveVector;
using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;
using namespace quiescence_fixture;

struct ThreatmateReplyCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  Move threat;  // WHITE's move
  Expected expected;
  std::vector<Position> ignored = {};  // squares of the ignored attackers
};

std::vector<PlacedPiece> with(std::vector<PlacedPiece> pieces, const std::vector<PlacedPiece>& extra) {
  pieces.insert(pieces.end(), extra.begin(), extra.end());
  return pieces;
}

void expectReplies(const std::vector<ThreatmateReplyCase>& cases) {
  for (const ThreatmateReplyCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected,
               [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
                 PieceMask ignored;
                 for (Position p : c.ignored) ignored.set(state.boardWord(at(turned, p.x(), p.y())).number());
                 GeneratorOf<decltype(gen)>::breakThreatmate(state, turned ? zuk::test::flipped(c.threat) : c.threat,
                                                             ignored, out);
                 return false;
               });
  }
}

Move whiteDrop(int x, int y, Ptype kind) { return Move(Position(x, y), kind, WHITE); }
Move whiteMove(int fromX, int fromY, int toX, int toY, Ptype kind) {
  return Move(Position(fromX, fromY), Position(toX, toY), kind, PTYPE_EMPTY, false, WHITE);
}

TEST(QuiescenceBreakThreatmate, OccupyingDrop) {
  // WHITE's dragon on 5c covers every square from which BLACK's pawn, lance or silver could
  // cover 5a or 5b, so only the drop onto the threat's square is left.
  auto position = [](std::vector<PlacedPiece> extra) {
    std::vector<PlacedPiece> pieces = withKings({{WHITE, 5, 3, PROOK}, {BLACK, 0, 0, PAWN}, {BLACK, 0, 0, LANCE}});
    pieces.insert(pieces.end(), extra.begin(), extra.end());
    return pieces;
  };
  expectReplies({
      {"no pawn or lance on the last rank", position({}), whiteDrop(5, 1, GOLD), {{}}},
      {"a silver on the last rank", position({{BLACK, 0, 0, SILVER}}), whiteDrop(5, 1, GOLD), {{"S*5a"}}},
      {"a pawn first", position({}), whiteDrop(5, 2, GOLD), {{"P*5b"}}},
      // The pawn on 5g also supports a lance dropped on 5f, which covers 5b behind the dragon.
      {"a lance where a second pawn may not go",
       position({{BLACK, 5, 7, PAWN}}),
       whiteDrop(5, 2, GOLD),
       {{"L*5f", "L*5b"}}},
      {"no drop against a board move", position({{WHITE, 4, 1, SILVER}}), whiteMove(4, 1, 5, 2, SILVER), {{}}},
  });
  // Without BLACK's king only its neighbours are not looked at.
  expectReplies({{"no king of the side to move",
                  {{WHITE, 1, 1, KING}, {WHITE, 5, 3, PROOK}, {BLACK, 0, 0, PAWN}},
                  whiteDrop(5, 2, GOLD),
                  {{"P*5b"}}}});
}

TEST(QuiescenceBreakThreatmate, CoveringsThenDefendersThenPostponedCoverings) {
  // WHITE's knight threatens to jump to 1e. BLACK's horse on 1d already covers it and hides the
  // rook on 1a: its moves uncover the rook but add nothing, and none is offered. The gold on 3g
  // can step to 2f; gold drops on 2e and 2f are supported, the one on 1f is not but is free, and
  // goes last as an edge-file drop. Bishop drops: 2f is free, 2d supported but defended by the
  // silver on 3c. The pawn on 9h beside BLACK's king steps up.
  const std::vector<PlacedPiece> base = {
      {BLACK, 9, 9, KING}, {WHITE, 9, 3, KING},   {BLACK, 1, 4, PBISHOP}, {BLACK, 1, 1, ROOK}, {WHITE, 3, 3, SILVER},
      {BLACK, 3, 7, GOLD}, {WHITE, 2, 3, KNIGHT}, {BLACK, 9, 8, PAWN},    {BLACK, 0, 0, GOLD}, {BLACK, 0, 0, BISHOP}};
  auto with = [&](std::vector<PlacedPiece> extra) {
    std::vector<PlacedPiece> pieces = base;
    pieces.insert(pieces.end(), extra.begin(), extra.end());
    return pieces;
  };
  const Move jump = whiteMove(2, 3, 1, 5, KNIGHT);
  expectReplies({
      {"all of them", base, jump, {{"3g2f", "G*2f", "G*2e", "9h9g", "G*1f", "B*2f", "B*2d"}}},
      {"a defended square counts as free when its defender is ignored",
       base,
       jump,
       {{"3g2f", "G*2f", "G*2e", "9h9g", "G*1f", "B*2d", "B*2f"}},
       {Position(3, 3)}},
      // A knight beside the king brings two moves: the postponed coverings stop at eight.
      {"cut at eight",
       with({{BLACK, 8, 8, KNIGHT}}),
       jump,
       {{"3g2f", "G*2f", "G*2e", "9h9g", "8h9f", "8h7f", "G*1f", "B*2f"}}},
      // A gold beside the king brings five: nothing postponed is appended.
      {"eight or more before the postponed coverings",
       with({{BLACK, 8, 8, GOLD}}),
       jump,
       {{"3g2f", "G*2f", "G*2e", "9h9g", "8h9g", "8h7g", "8h8g", "8h8i", "8h7h"}}},
  });
}

TEST(QuiescenceBreakThreatmate, DefendersTakeNothingDearerThanAPawn) {
  // The silver beside BLACK's king on 6i may take the pawn on 6g but not the lance on 4g or the
  // tokin on 4i; the threat on 1d has no covering.
  expectReplies({
      {"silver beside the king",
       {{BLACK, 6, 9, KING},
        {WHITE, 1, 1, KING},
        {BLACK, 5, 8, SILVER},
        {WHITE, 4, 9, PPAWN},
        {WHITE, 6, 7, PAWN},
        {WHITE, 4, 7, LANCE},
        {WHITE, 1, 3, GOLD}},
       whiteMove(1, 3, 1, 4, GOLD),
       {{"5h5g", "5h6g"}, false}},
      // An attacked neighbour is left alone.
      {"attacked silver",
       {{BLACK, 6, 9, KING}, {WHITE, 1, 1, KING}, {BLACK, 5, 8, SILVER}, {WHITE, 5, 6, LANCE}, {WHITE, 1, 3, GOLD}},
       whiteMove(1, 3, 1, 4, GOLD),
       {{}}},
  });
}

TEST(QuiescenceBreakThreatmate, OneSafeBlockOfTheCheapestKind) {
  // A gold dropped on 3a would be backed by the rook on 7a (rank a) and the rook on 3f (file
  // 3). BLACK's knight on 5c covers 4a and 6a, its gold on 2d covers 3c and 3d. With a pawn in
  // hand the silver block on 4a comes first, since no pawn may stand on rank a.
  const std::vector<PlacedPiece> lastRank = {{BLACK, 9, 9, KING}, {WHITE, 9, 5, KING},   {WHITE, 7, 1, ROOK},
                                             {WHITE, 3, 6, ROOK}, {BLACK, 5, 3, KNIGHT}, {BLACK, 2, 4, GOLD},
                                             {BLACK, 0, 0, PAWN}, {BLACK, 0, 0, SILVER}};
  // The same on rank c: rooks on 7c and 3h, knight on 5e, gold on 2f, and BLACK pawns on files 4
  // and 6, so that silvers are the drops on 4c and 6c. A pawn could stand there: the pawn block
  // on 3e is taken. Without a pawn in hand the first safe block is.
  auto thirdRank = [](bool pawnInHand) {
    std::vector<PlacedPiece> pieces = {{BLACK, 9, 9, KING}, {WHITE, 3, 1, KING},   {WHITE, 7, 3, ROOK},
                                       {WHITE, 3, 8, ROOK}, {BLACK, 5, 5, KNIGHT}, {BLACK, 2, 6, GOLD},
                                       {BLACK, 4, 7, PAWN}, {BLACK, 6, 7, PAWN},   {BLACK, 0, 0, SILVER}};
    if (pawnInHand) pieces.push_back({BLACK, 0, 0, PAWN});
    return pieces;
  };
  expectReplies({
      {"a silver onto the last rank", lastRank, whiteDrop(3, 1, GOLD), {{"S*2b", "S*4b", "S*3a", "S*4a"}}},
      // A WHITE silver on 5b also defends 4a and 6a: a block there is no longer safe.
      {"a block covered as often as attacked is not safe",
       with(lastRank, {{WHITE, 5, 2, SILVER}}),
       whiteDrop(3, 1, GOLD),
       {{"S*2b", "S*4b", "S*3a", "P*3c"}}},
      {"a pawn rather than a silver", thirdRank(true), whiteDrop(3, 3, GOLD), {{"S*2d", "S*4d", "P*3c", "P*3e"}}},
      {"no pawn: the first safe block", thirdRank(false), whiteDrop(3, 3, GOLD), {{"S*2d", "S*4d", "S*3c", "S*4c"}}},
  });
}

TEST(QuiescenceBreakThreatmate, NoKingMoveAndNoPromotionCovers) {
  // BLACK's king could step to 9h, 8h or 7h, all beside 8g and none attacked by WHITE.
  expectReplies({{"king beside the threat's square", withKings({}), whiteDrop(8, 7, GOLD), {{}}}});
  // The silver on 4d covers 3b from 4c and from 3c, promoted or not: only the plain moves.
  expectReplies({{"silver entering the camp",
                  withKings({{WHITE, 2, 1, GOLD}, {BLACK, 4, 4, SILVER}}),
                  whiteMove(2, 1, 3, 2, GOLD),
                  {{"4d4c", "4d3c"}, false}}});
}

TEST(QuiescenceBreakThreatmate, NothingForAPass) {
  expectReplies({{"a pass", withKings({{BLACK, 0, 0, GOLD}}), Move::makePass(WHITE), {{}}}});
}

}  // namespace
}  // namespace zuk::search

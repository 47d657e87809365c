#include "search/quiescence_move_generator.h"

#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "search/quiescence_fixture.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Captures by target kind

struct CaptureCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  Ptype kind;
  std::optional<Position> spared;  // the square of the spared piece
  Expected expected;
  std::vector<std::string> prefill = {};
};

template <class G>
void capturesOf(Ptype kind, const NumEffectState& state, MoveVector& out, Piece spared) {
  switch (kind) {
    case PAWN: G::template generateCaptures<PAWN>(state, out, spared); break;
    case LANCE: G::template generateCaptures<LANCE>(state, out, spared); break;
    case KNIGHT: G::template generateCaptures<KNIGHT>(state, out, spared); break;
    case SILVER: G::template generateCaptures<SILVER>(state, out, spared); break;
    case GOLD: G::template generateCaptures<GOLD>(state, out, spared); break;
    case BISHOP: G::template generateCaptures<BISHOP>(state, out, spared); break;
    case ROOK: G::template generateCaptures<ROOK>(state, out, spared); break;
    default: FAIL() << "no capture generator for this kind";
  }
}

TEST(QuiescenceCaptures, TargetsSparedPiecesAndLanceDropsBehindAPawn) {
  const std::vector<CaptureCase> cases = {
      {"both attacked golds",
       withKings({{BLACK, 4, 5, SILVER}, {WHITE, 5, 4, GOLD}, {WHITE, 3, 4, GOLD}}),
       GOLD,
       std::nullopt,
       {{"4e5d", "4e3d"}}},
      {"one gold spared",
       withKings({{BLACK, 4, 5, SILVER}, {WHITE, 5, 4, GOLD}, {WHITE, 3, 4, GOLD}}),
       GOLD,
       Position(5, 4),
       {{"4e3d"}}},
      {"a spared horse is still taken",
       withKings({{BLACK, 4, 5, SILVER}, {WHITE, 5, 4, PBISHOP}}),
       BISHOP,
       Position(5, 4),
       {{"4e5d"}}},
      {"a spared bishop is not",
       withKings({{BLACK, 4, 5, SILVER}, {WHITE, 5, 4, BISHOP}}),
       BISHOP,
       Position(5, 4),
       {{}}},
      {"other kinds are not targets",
       withKings({{BLACK, 4, 5, SILVER}, {WHITE, 5, 4, GOLD}}),
       SILVER,
       std::nullopt,
       {{}}},
      {"pawn takes a defended knight: lance drops behind the pawn",
       withKings({{BLACK, 5, 5, PAWN},
                  {WHITE, 5, 4, KNIGHT},
                  {WHITE, 5, 3, GOLD},
                  {BLACK, 5, 8, GOLD},
                  {BLACK, 0, 0, LANCE}}),
       KNIGHT,
       std::nullopt,
       {{"5e5d", "L*5f", "L*5g"}}},
      {"undefended knight: no drops",
       withKings({{BLACK, 5, 5, PAWN}, {WHITE, 5, 4, KNIGHT}, {BLACK, 5, 8, GOLD}, {BLACK, 0, 0, LANCE}}),
       KNIGHT,
       std::nullopt,
       {{"5e5d"}}},
      {"no lance in hand: no drops",
       withKings({{BLACK, 5, 5, PAWN}, {WHITE, 5, 4, KNIGHT}, {WHITE, 5, 3, GOLD}, {BLACK, 5, 8, GOLD}}),
       KNIGHT,
       std::nullopt,
       {{"5e5d"}}},
      // Nothing to take, but the pawn capture already in the list gets its drops.
      {"the pass runs over what the list held",
       withKings(
           {{BLACK, 5, 5, PAWN}, {WHITE, 5, 4, GOLD}, {WHITE, 5, 3, GOLD}, {BLACK, 5, 8, GOLD}, {BLACK, 0, 0, LANCE}}),
       BISHOP,
       std::nullopt,
       {{"L*5f", "L*5g"}},
       {"5e5d"}},
  };
  for (const CaptureCase& c : cases) {
    expectBoth(
        c.name, place(c.pieces), c.expected,
        [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
          const Piece spared = c.spared ? state.boardWord(at(turned, c.spared->x(), c.spared->y())) : Piece::EMPTY();
          capturesOf<GeneratorOf<decltype(gen)>>(c.kind, state, out, spared);
          return false;
        },
        c.prefill);
  }
}

// Promotions

struct PromotionCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  std::vector<Position> ignored;  // squares of the ignored attackers
  Expected expected;
};

TEST(QuiescencePromotions, KeepsPromotionsThatHoldTheirSquare) {
  // A rook on 2f promotes on 2c; 2b and 2a are the WHITE king's.
  const std::vector<PromotionCase> cases = {
      // Level counts on 5c for the pawn and on 4c and 3c for the silver: the pawn's promotion
      // stays, the silver's do not. On 5c the silver has the pawn's support.
      {"level square: pawn kept, silver not",
       withKings({{BLACK, 5, 4, PAWN}, {BLACK, 4, 4, SILVER}, {WHITE, 4, 2, GOLD}}),
       {},
       {{"5d5c+", "4d5c+"}, false}},
      // The lance behind the silver backs it up on 5c, not on 4c.
      {"a supporter behind the mover counts on a contested square",
       withKings({{BLACK, 5, 4, SILVER}, {BLACK, 5, 5, LANCE}, {WHITE, 4, 2, GOLD}}),
       {},
       {{"5d6c+", "5d5c+"}, false}},
      {"ignored attacker makes the square free",
       withKings({{BLACK, 4, 4, SILVER}, {WHITE, 4, 2, GOLD}}),
       {Position(4, 2)},
       {{"4d5c+", "4d4c+", "4d3c+"}, false}},
      {"contested pawn promotion: rook and lance drops behind the pawn first",
       withKings(
           {{BLACK, 5, 4, PAWN}, {WHITE, 5, 2, GOLD}, {BLACK, 2, 6, ROOK}, {BLACK, 5, 7, GOLD}, {BLACK, 0, 0, LANCE}}),
       {},
       {{"2f5f", "L*5e", "L*5f", "5d5c+", "2f2c+"}}},
      {"free pawn promotion: nothing behind it",
       withKings({{BLACK, 5, 4, PAWN}, {BLACK, 2, 6, ROOK}, {BLACK, 5, 7, GOLD}, {BLACK, 0, 0, LANCE}}),
       {},
       {{"5d5c+", "2f2c+"}, false}},
      {"rook with a piece in the way on the rank",
       withKings(
           {{BLACK, 5, 4, PAWN}, {WHITE, 5, 2, GOLD}, {BLACK, 2, 6, ROOK}, {BLACK, 3, 6, PAWN}, {BLACK, 5, 7, GOLD}}),
       {},
       {{"5d5c+", "2f2c+"}}},
  };
  for (const PromotionCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected,
               [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
                 PieceMask ignored;
                 for (Position p : c.ignored) ignored.set(state.boardWord(at(turned, p.x(), p.y())).number());
                 GeneratorOf<decltype(gen)>::generatePromotions(state, ignored, out);
                 return false;
               });
  }
}

TEST(QuiescencePromotions, SupportingRookMoveIsNotTestedAgainstPins) {
  // The rook on 7f is pinned to its king by the lance on 7a, yet its move to the pawn's file is
  // produced: the searches refuse such moves themselves.
  const SimpleState fixture = place({{BLACK, 7, 9, KING},
                                     {WHITE, 1, 1, KING},
                                     {BLACK, 5, 4, PAWN},
                                     {WHITE, 5, 2, GOLD},
                                     {BLACK, 7, 6, ROOK},
                                     {WHITE, 7, 1, LANCE}});
  const std::vector<Move> legal = zuk::test::bruteForceLegalMoves(fixture);
  EXPECT_EQ(std::find(legal.begin(), legal.end(), record::usi::strToMove("7f5f", fixture)), legal.end());
  expectBoth("pinned rook", fixture, {{"7f5f", "5d5c+"}},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::generatePromotions(state, PieceMask(), out);
               return false;
             });
}

TEST(QuiescenceKingMoves, OnlyOntoUnattackedSquares) {
  // The gold on 5c covers 4d, 5d and 6d; the pawn on 4d (defended) covers 4e; the pawn on 6e
  // is free to take.
  const SimpleState fixture =
      place({{BLACK, 5, 5, KING}, {WHITE, 1, 1, KING}, {WHITE, 5, 3, GOLD}, {WHITE, 4, 4, PAWN}, {WHITE, 6, 5, PAWN}});
  expectBoth("king moves", fixture, {{"5e6e", "5e4f", "5e5f"}, false},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::generateKingMoves(state, out);
               return false;
             });
  expectBoth("no king", place({{WHITE, 1, 1, KING}, {WHITE, 5, 3, GOLD}}), {{}},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::generateKingMoves(state, out);
               GeneratorOf<decltype(gen)>::escapeKing(state, out);
               return GeneratorOf<decltype(gen)>::escapeKingForTakeBack(state, out, false);
             });
}

// Escapes of the king

TEST(QuiescenceEscapeKing, BlocksNeedSupportExceptDoublyAttackedPawns) {
  // Rook check on the file. 5c and 5e are attacked twice (rook and silver), 5g and 5h are
  // covered by the gold on 4h, 5h also by the king.
  expectBoth("rook check",
             place({{BLACK, 5, 9, KING},
                    {WHITE, 1, 1, KING},
                    {WHITE, 5, 1, ROOK},
                    {WHITE, 4, 4, SILVER},
                    {BLACK, 4, 8, GOLD},
                    {BLACK, 0, 0, PAWN},
                    {BLACK, 0, 0, GOLD}}),
             {{"5i6h", "5i4i", "5i6i", "4h5h", "P*5c", "P*5e", "P*5g", "G*5g", "P*5h", "G*5h"}, false},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::escapeKing(state, out);
               return false;
             });
  // Bishop check on the diagonal 2f-3g-4h. The pawn may block on 3g (knight and bishop attack
  // it); the silver's block on 2f is covered by nothing else.
  expectBoth("bishop check",
             place({{BLACK, 5, 9, KING},
                    {WHITE, 1, 1, KING},
                    {WHITE, 1, 5, BISHOP},
                    {WHITE, 2, 5, KNIGHT},
                    {BLACK, 3, 8, PAWN},
                    {BLACK, 2, 7, SILVER}}),
             {{"5i5h", "5i6h", "5i4i", "5i6i", "3h3g"}, false},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::escapeKing(state, out);
               return false;
             });
}

TEST(QuiescenceEscapeKing, TakeBackWayOutAndDeferredBlocks) {
  // Rook check on file 9; the king in the corner has no move. The bishop on 1i can take the
  // rook; silver and gold can both block on 9h (only the first block per square is kept).
  const std::vector<PlacedPiece> cornered = {{BLACK, 9, 9, KING}, {WHITE, 1, 1, KING},   {WHITE, 9, 1, ROOK},
                                             {BLACK, 8, 8, GOLD}, {BLACK, 8, 9, SILVER}, {BLACK, 1, 9, BISHOP}};
  const std::vector<PlacedPiece> kingCanMove = {
      {BLACK, 9, 9, KING}, {WHITE, 1, 1, KING}, {WHITE, 9, 1, ROOK}, {BLACK, 8, 8, GOLD}, {BLACK, 1, 9, BISHOP}};
  const std::vector<PlacedPiece> mated = {
      {BLACK, 9, 9, KING}, {WHITE, 1, 1, KING}, {WHITE, 9, 1, ROOK}, {BLACK, 8, 8, PAWN}, {BLACK, 8, 9, LANCE}};
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    bool kingMovesOnly;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"a safe block is a way out", cornered, false, {{"1i9a+"}, true, true}},
      {"king moves only: captures, then the first block", cornered, true, {{"1i9a+", "8i9h"}, true, false}},
      {"a king move is a way out", kingCanMove, true, {{"1i9a+"}, true, true}},
      {"no escape at all", mated, false, {{}, true, false}},
  };
  for (const Case& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected, [&](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      return GeneratorOf<decltype(gen)>::escapeKingForTakeBack(state, out, c.kingMovesOnly);
    });
  }
}

// Escapes of other pieces

TEST(QuiescenceHasSafeEscape, SafetyOfEachMove) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    Position piece;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"only captures",
       withKings({{BLACK, 5, 5, KNIGHT}, {WHITE, 4, 3, PAWN}, {WHITE, 6, 3, PAWN}}),
       Position(5, 5),
       {{}, true, false}},
      // Every file move stays on the lance's line once the rook has left.
      {"rook attacked by a lance",
       withKings({{BLACK, 5, 5, ROOK}, {WHITE, 5, 1, LANCE}, {BLACK, 4, 5, PAWN}, {BLACK, 6, 5, PAWN}}),
       Position(5, 5),
       {{"5e5d", "5e5c+", "5e5b+", "5e5f", "5e5g", "5e5h", "5e5i"}, false, false}},
      {"exposed bishop: a step back onto rank 8 does not count",
       withKings({{BLACK, 5, 7, BISHOP},
                  {WHITE, 4, 5, KNIGHT},
                  {WHITE, 6, 5, KNIGHT},
                  {BLACK, 6, 6, PAWN},
                  {BLACK, 4, 6, PAWN},
                  {BLACK, 6, 8, LANCE},
                  {BLACK, 3, 9, KNIGHT}}),
       Position(5, 7),
       {{"5g4h"}, true, false}},
      {"exposed bishop: a step onto rank 6 does",
       withKings({{BLACK, 5, 5, BISHOP},
                  {WHITE, 4, 3, KNIGHT},
                  {WHITE, 6, 3, KNIGHT},
                  {BLACK, 6, 4, PAWN},
                  {BLACK, 4, 4, PAWN},
                  {BLACK, 6, 6, LANCE},
                  {BLACK, 3, 7, SILVER}}),
       Position(5, 5),
       {{}, true, true}},
  };
  for (const Case& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected,
               [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
                 const Piece piece = state.boardWord(at(turned, c.piece.x(), c.piece.y()));
                 return GeneratorOf<decltype(gen)>::hasSafeEscape(state, piece, out);
               });
  }
}

TEST(QuiescenceEscapePiece, EscapesAndDefences) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    Position piece;
    bool defendOnly;
    Expected expected;
  };
  // A gold on 5e attacked by a rook down the file: it steps aside, a pawn blocks on a square
  // the gold covers, and a pawn dropped behind it defends it.
  const std::vector<PlacedPiece> goldAttacked =
      withKings({{BLACK, 5, 5, GOLD}, {WHITE, 5, 1, ROOK}, {BLACK, 0, 0, PAWN}});
  // A silver on 5e attacked by a bishop on 3c: a bishop dropped beyond the attacker, on the
  // first square there that a lance on file 2 covers.
  const std::vector<PlacedPiece> silverAttacked =
      withKings({{BLACK, 5, 5, SILVER}, {WHITE, 3, 3, BISHOP}, {BLACK, 2, 9, LANCE}, {BLACK, 0, 0, BISHOP}});
  const std::vector<PlacedPiece> silverNoCover =
      withKings({{BLACK, 5, 5, SILVER}, {WHITE, 3, 3, BISHOP}, {BLACK, 0, 0, BISHOP}});
  const std::vector<Case> cases = {
      {"gold escapes and defences",
       goldAttacked,
       Position(5, 5),
       false,
       {{"5e4d", "5e6d", "5e4e", "5e6e", "P*5d", "P*5f"}, false}},
      {"gold defences only", goldAttacked, Position(5, 5), true, {{"P*5f"}}},
      // A gold on 5e attacked down the file; a silver on 4d and a knight on 6e both reach 5c. A
      // block by another piece needs two supporters and may not be worth more than the attacker:
      // against a lance (512) the knight (512) blocks and the silver (704) does not; against a
      // rook both do.
      {"blocks against a lance",
       withKings({{BLACK, 5, 5, GOLD}, {WHITE, 5, 1, LANCE}, {BLACK, 4, 4, SILVER}, {BLACK, 6, 5, KNIGHT}}),
       Position(5, 5),
       false,
       {{"5e6d", "5e4e", "6e5c"}, false}},
      {"blocks against a rook",
       withKings({{BLACK, 5, 5, GOLD}, {WHITE, 5, 1, ROOK}, {BLACK, 4, 4, SILVER}, {BLACK, 6, 5, KNIGHT}}),
       Position(5, 5),
       false,
       {{"5e6d", "5e4e", "6e5c", "4d5c"}, false}},
      {"bishop dropped behind the attacker", silverAttacked, Position(5, 5), true, {{"B*2b"}}},
      {"no covered square behind the attacker", silverNoCover, Position(5, 5), true, {{}}},
  };
  for (const Case& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected,
               [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
                 const Piece piece = state.boardWord(at(turned, c.piece.x(), c.piece.y()));
                 GeneratorOf<decltype(gen)>::escapePiece(state, piece, out, c.defendOnly);
                 return false;
               });
  }
}

// Escapes after the opponent's last move

TEST(QuiescenceEscapeFromLastMove, PawnPushAndThreatenedPieces) {
  // WHITE's pawn arrived on 5e and attacks the silver on 5f; the gold on 4f helps.
  const SimpleState pushed = place(withKings({{WHITE, 5, 5, PAWN}, {BLACK, 5, 6, SILVER}, {BLACK, 4, 6, GOLD}}));
  const Move push = Move(Position(5, 4), Position(5, 5), PAWN, PTYPE_EMPTY, false, WHITE);
  expectBoth("pawn push", pushed, {{"4f5e", "5f5e", "5f4e", "5f6e", "5f4g", "5f6g"}, false},
             [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
               GeneratorOf<decltype(gen)>::template escapeFromLastMove<OtherEval>(
                   state, turned ? zuk::test::flipped(push) : push, out);
               return false;
             });
  expectBoth("a pass", pushed, {{}}, [&](auto gen, const NumEffectState& state, MoveVector& out, bool) {
    using G = GeneratorOf<decltype(gen)>;
    G::template escapeFromLastMove<OtherEval>(state, Move::makePass(alt(state.turn())), out);
    return false;
  });
  // A rook dropped on 5a threatens the undefended gold on 5e (and nothing else): the gold's
  // escapes and defences, as for escapePiece.
  const SimpleState dropped = place(withKings({{BLACK, 5, 5, GOLD}, {WHITE, 5, 1, ROOK}, {BLACK, 0, 0, PAWN}}));
  const Move drop = Move(Position(5, 1), ROOK, WHITE);
  expectBoth("rook drop", dropped, {{"5e4d", "5e6d", "5e4e", "5e6e", "P*5d", "P*5f"}, false},
             [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
               GeneratorOf<decltype(gen)>::template escapeFromLastMove<OtherEval>(
                   state, turned ? zuk::test::flipped(drop) : drop, out);
               return false;
             });
}

// The piece in front of a pushed pawn: taking the pawn needs the upper hand on its square and
// may promote; other moves need the upper hand too (a capture may go where the counts are
// level) and do not promote.
TEST(QuiescenceEscapeFromLastMove, PawnPushEscapesBySquareCounts) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    Position pushedTo;
    Expected expected;
  };
  const std::vector<Case> cases = {
      // The pawn pushed to 5e attacks the silver on 5f; a WHITE silver on 4d guards the pawn and
      // covers 4e, so the silver only steps aside.
      {"pushed pawn guarded",
       withKings({{WHITE, 5, 5, PAWN}, {BLACK, 5, 6, SILVER}, {WHITE, 4, 4, SILVER}}),
       Position(5, 5),
       {{"5f6e", "5f4g", "5f6g"}, false}},
      // A BLACK gold on 6f holds the pawn's square a second time: the gold takes the pawn.
      {"pushed pawn held more often than guarded",
       withKings({{WHITE, 5, 5, PAWN}, {BLACK, 5, 6, SILVER}, {WHITE, 4, 4, SILVER}, {BLACK, 6, 6, GOLD}}),
       Position(5, 5),
       {{"6f5e", "5f6e", "5f4g", "5f6g"}, false}},
      // A WHITE gold on 6d guards it a second time (and covers 6e): level counts, no capture.
      {"pushed pawn guarded as often as held",
       withKings({{WHITE, 5, 5, PAWN},
                  {BLACK, 5, 6, SILVER},
                  {WHITE, 4, 4, SILVER},
                  {BLACK, 6, 6, GOLD},
                  {WHITE, 6, 4, GOLD}}),
       Position(5, 5),
       {{"5f4g", "5f6g"}, false}},
      // The pawn pushed to 5c, guarded by a gold on 4c: the silver takes the gold without
      // promoting and steps to 6c without promoting.
      {"no promotion away from the pawn",
       withKings({{WHITE, 5, 3, PAWN}, {BLACK, 5, 4, SILVER}, {WHITE, 4, 3, GOLD}}),
       Position(5, 3),
       {{"5d4c", "5d6c", "5d4e", "5d6e"}, false}},
      // Unguarded, the pawn may be taken with or without promotion.
      {"taking the pawn may promote",
       withKings({{WHITE, 5, 3, PAWN}, {BLACK, 5, 4, SILVER}}),
       Position(5, 3),
       {{"5d5c", "5d5c+", "5d4c", "5d6c", "5d4e", "5d6e"}, false}},
  };
  for (const Case& c : cases) {
    const Move push(Position(c.pushedTo.x(), c.pushedTo.y() - 1), c.pushedTo, PAWN, PTYPE_EMPTY, false, WHITE);
    expectBoth(c.name, place(c.pieces), c.expected,
               [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
                 GeneratorOf<decltype(gen)>::template escapeFromLastMove<OtherEval>(
                     state, turned ? zuk::test::flipped(push) : push, out);
                 return false;
               });
  }
}

// The walk over threatened pieces is checked against escapePiece (tested above) on the pieces
// it should choose: the first two of the threat list, with defendOnly for the cheap ones.
TEST(QuiescenceEscapeFromLastMove, TreatsTheFirstTwoThreatenedPieces) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    Position arrival;
    std::vector<std::pair<Position, bool>> treated;  // square of the piece, defendOnly
  };
  const std::vector<Case> cases = {
      // A bishop on 5e hits gold, silver and pawn: the gold and the silver are treated. (The
      // pawn stands between the bishop and BLACK's king on 1i.)
      {"gold and silver, not the pawn",
       {{BLACK, 1, 9, KING},
        {WHITE, 9, 1, KING},
        {WHITE, 5, 5, BISHOP},
        {BLACK, 4, 4, SILVER},
        {BLACK, 6, 4, GOLD},
        {BLACK, 4, 6, PAWN}},
       Position(5, 5),
       {{Position(6, 4), false}, {Position(4, 4), false}}},
      // A gold on 5e hits a knight and a pawn: both only defended.
      {"cheap pieces are only defended",
       withKings({{WHITE, 5, 5, GOLD}, {BLACK, 5, 6, KNIGHT}, {BLACK, 4, 5, PAWN}, {BLACK, 0, 0, PAWN}}),
       Position(5, 5),
       {{Position(5, 6), true}, {Position(4, 5), true}}},
  };
  for (const Case& c : cases) {
    for (bool turned : {false, true}) {
      const SimpleState fixture = place(c.pieces);
      const NumEffectState state(turned ? zuk::test::flipped(fixture) : fixture);
      const Position arrival = at(turned, c.arrival.x(), c.arrival.y());
      const Piece mover = state.boardWord(arrival);
      const Move last(arrival, arrival, mover.ptype(), PTYPE_EMPTY, false, mover.owner());
      MoveVector got, want;
      if (turned) {
        QuiescenceMoveGenerator<WHITE>::escapeFromLastMove<OtherEval>(state, last, got);
        for (const auto& [square, defendOnly] : c.treated)
          QuiescenceMoveGenerator<WHITE>::escapePiece(state, state.boardWord(at(true, square.x(), square.y())), want,
                                                      defendOnly);
      } else {
        QuiescenceMoveGenerator<BLACK>::escapeFromLastMove<OtherEval>(state, last, got);
        for (const auto& [square, defendOnly] : c.treated)
          QuiescenceMoveGenerator<BLACK>::escapePiece(state, state.boardWord(square), want, defendOnly);
      }
      EXPECT_FALSE(want.empty()) << c.name;
      EXPECT_EQ(texts(got), texts(want)) << c.name << (turned ? " (WHITE)" : "");
    }
  }
}

TEST(QuiescenceEscapeAttackedPieces, MajorPiecesFirstElseTheBestPiece) {
  // Rook on 5e attacked by a lance, gold on 2e by a pawn: only the rook is treated, and it
  // steps off the lance's file.
  const SimpleState major = place(withKings(
      {{BLACK, 5, 5, ROOK}, {WHITE, 5, 1, LANCE}, {BLACK, 4, 5, PAWN}, {BLACK, 2, 5, GOLD}, {WHITE, 2, 4, PAWN}}));
  expectBoth("rook first", major, {{"5e6e", "5e7e", "5e8e", "5e9e"}, false},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::escapeAttackedPieces(state, out);
               return false;
             });
  // Gold on 5e attacked by a rook and a pawn on 7f attacked by a knight: only the gold.
  const SimpleState minor = place(withKings(
      {{BLACK, 5, 5, GOLD}, {WHITE, 5, 1, ROOK}, {BLACK, 0, 0, PAWN}, {BLACK, 7, 6, PAWN}, {WHITE, 8, 4, KNIGHT}}));
  expectBoth("gold before pawn", minor, {{"5e4d", "5e6d", "5e4e", "5e6e", "P*5d", "P*5f"}, false},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::escapeAttackedPieces(state, out);
               return false;
             });
}

// An attacked knight escapes and is defended; a promoted one is only defended, as lances and
// pawns are.
TEST(QuiescenceEscapeAttackedPieces, PromotedKnightIsOnlyDefended) {
  struct Case {
    const char* name;
    Ptype knight;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"knight", KNIGHT, {{"5e4c", "5e6c", "P*5f"}, false}},
      {"promoted knight", PKNIGHT, {{"P*5f"}, false}},
  };
  for (const Case& c : cases) {
    // WHITE's gold on 5d attacks the knight on 5e and neither square the knight jumps to.
    const SimpleState fixture = place(withKings({{BLACK, 5, 5, c.knight}, {WHITE, 5, 4, GOLD}, {BLACK, 0, 0, PAWN}}));
    expectBoth(c.name, fixture, c.expected, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      GeneratorOf<decltype(gen)>::escapeAttackedPieces(state, out);
      return false;
    });
  }
}

}  // namespace
}  // namespace zuk::search

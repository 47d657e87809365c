// The quiescence search's quiet attacks: on rooks and bishops, on pinned pieces, checks and
// moves around the opponent king. Every fixture runs for BLACK and turned round for WHITE.
#include "search/quiescence_move_generator.h"

#include "record/usi.h"
#include "search/quiescence_fixture.h"
#include "state/king_neighbour_squares.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using move_generation::MoveVector;
using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;
using namespace quiescence_fixture;

// A move of the fixture by its text, turned round with it.
Move moveIn(const SimpleState& fixture, const std::string& text, bool turned) {
  const Move move = record::usi::strToMove(text, fixture);
  return turned ? zuk::test::flipped(move) : move;
}

PieceMask piecesOn(const NumEffectState& state, const std::vector<Position>& squares, bool turned) {
  PieceMask mask;
  for (const Position p : squares) mask.set(state.boardWord(at(turned, p.x(), p.y())).number());
  return mask;
}

// Attacks on rooks and bishops

struct MajorCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  Expected expected;
};

TEST(QuiescenceMajorAttacks, TargetsClassesAndTheCutAtFive) {
  const std::vector<MajorCase> cases = {
      // The lance on 5i already attacks the undefended rook: the captures deal with it.
      {"undefended rook under attack",
       withKings({{WHITE, 5, 4, ROOK}, {BLACK, 5, 9, LANCE}, {BLACK, 0, 0, KNIGHT}}),
       {{}}},
      // With the pawn on 5e in front of it the rook cannot step away from the pawn's attack.
      {"attacked rook with a piece in front of it",
       withKings({{WHITE, 5, 4, ROOK}, {BLACK, 5, 5, PAWN}, {BLACK, 0, 0, KNIGHT}}),
       {{"N*6f", "N*4f"}, false}},
      // A rook on its owner's back rank has the board's edge in front of it. The gold on 5h
      // attacks it; silver drops on 4h and 6h are postponed and then appended.
      {"attacked rook on the edge",
       {{BLACK, 9, 7, KING}, {WHITE, 1, 1, KING}, {WHITE, 5, 9, ROOK}, {BLACK, 5, 8, GOLD}, {BLACK, 0, 0, SILVER}},
       {{"S*6h", "S*4h"}, false}},
      // Five cheap attacks on the bishop (pawn and lance drops on the file, knight drops): all
      // the postponed gold drops follow. 4d and 6d are the bishop's.
      {"exactly five: the postponed moves follow",
       withKings({{WHITE, 5, 3, BISHOP},
                  {BLACK, 5, 6, SILVER},
                  {BLACK, 0, 0, PAWN},
                  {BLACK, 0, 0, LANCE},
                  {BLACK, 0, 0, KNIGHT},
                  {BLACK, 0, 0, GOLD}}),
       {{"P*5d", "L*5e", "L*5d", "N*6e", "N*4e", "G*5d", "G*6c", "G*4c", "G*5b"}, false}},
      // The gold on 5g leaves room for one more lance drop: six cheap moves, no gold drop.
      {"six: none of them",
       withKings({{WHITE, 5, 3, BISHOP},
                  {BLACK, 5, 7, GOLD},
                  {BLACK, 0, 0, PAWN},
                  {BLACK, 0, 0, LANCE},
                  {BLACK, 0, 0, KNIGHT},
                  {BLACK, 0, 0, GOLD}}),
       {{"P*5d", "L*5f", "L*5e", "L*5d", "N*6e", "N*4e"}, false}},
      // The gold on 5b defends the bishop and covers 4b, 4c, 6b and 6c; the bishop covers 4b,
      // 4d, 6b and 6d. Of the drops on 5d only the silver's survives.
      {"defended bishop: only the cheap postponed moves",
       withKings({{WHITE, 5, 3, BISHOP}, {WHITE, 5, 2, GOLD}, {BLACK, 0, 0, SILVER}, {BLACK, 0, 0, GOLD}}),
       {{"S*5d"}}},
      // Six postponed drops against the free rook on 5e fill the list, so the silver drop on 9c
      // against the bishop on 9b (defended by the gold on 8a) does not follow.
      {"the open targets' postponed moves come first",
       {{BLACK, 1, 9, KING},
        {WHITE, 1, 1, KING},
        {WHITE, 5, 5, ROOK},
        {WHITE, 9, 2, BISHOP},
        {WHITE, 8, 1, GOLD},
        {BLACK, 0, 0, SILVER},
        {BLACK, 0, 0, GOLD}},
       {{"S*4f", "S*6f", "S*4d", "S*6d", "G*4f", "G*6f"}, false}},
      // A pawn dropped into the camp brings a second one behind it.
      {"pawn drop in the camp", withKings({{WHITE, 5, 2, BISHOP}, {BLACK, 0, 0, PAWN}}), {{"P*5d", "P*5c"}}},
      {"no room behind the pawn",
       withKings({{WHITE, 5, 2, BISHOP}, {WHITE, 5, 4, PAWN}, {BLACK, 0, 0, PAWN}}),
       {{"P*5c"}}},
      // The silver leaves the lance's file: every quiet move off the file is a discovered
      // attack, the one onto 6e (covered by the pawn on 6d) included.
      {"discovered attacks whatever the counts",
       withKings({{WHITE, 5, 3, BISHOP}, {WHITE, 6, 4, PAWN}, {BLACK, 5, 9, LANCE}, {BLACK, 5, 6, SILVER}}),
       {{"5f4e", "5f6e", "5f4g", "5f6g"}, false}},
      // The rook leaves the bishop's diagonal towards the rook on 5c. From 5e it would attack
      // 5c itself but for the pawn on 5d, so that move is a discovered attack too; the dragon
      // on 7c attacks 5c along the rank, a promotion that is dropped.
      {"discovered attacks by a rook",
       withKings({{WHITE, 5, 3, ROOK}, {WHITE, 5, 4, PAWN}, {BLACK, 9, 7, BISHOP}, {BLACK, 7, 5, ROOK}}),
       {{"7e6e", "7e5e", "7e4e", "7e3e", "7e2e", "7e1e", "7e8e", "7e9e", "7e7d", "7e7f", "7e7g", "7e7h", "7e7i"},
        false}},
      // Of the silver's captures that open the file only the one onto a defended square stays.
      {"discovered captures need a defended square",
       withKings({{WHITE, 5, 3, BISHOP},
                  {WHITE, 4, 5, PAWN},
                  {WHITE, 6, 5, PAWN},
                  {WHITE, 6, 4, GOLD},
                  {BLACK, 5, 9, LANCE},
                  {BLACK, 5, 6, SILVER}}),
       {{"5f6e", "5f4g", "5f6g"}, false}},
  };
  for (const MajorCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      GeneratorOf<decltype(gen)>::attackMajorPiece(state, PieceMask(), out);
      return false;
    });
  }
}

// The filter on its own: moves given one by one, the postponed list appended after `out`, so
// that the order shows where each move went.
struct FilterCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  std::vector<std::string> moves;
  Expected expected;
  std::vector<Position> ignored = {};  // squares of the ignored attackers
};

TEST(QuiescenceMajorAttacks, FilterKeepsMovesThatHoldTheirSquare) {
  const std::vector<FilterCase> cases = {
      // The gold on 4d covers 5e.
      {"a lone pawn against one defender", withKings({{WHITE, 4, 4, GOLD}, {BLACK, 0, 0, PAWN}}), {"P*5e"}, {{}}},
      // Taking the pawn would cost the rook on 5a or the bishop on 2b.
      {"a lone pawn against a rook and a bishop",
       withKings({{WHITE, 5, 1, ROOK}, {WHITE, 2, 2, BISHOP}, {BLACK, 0, 0, PAWN}}),
       {"P*5e"},
       {{"P*5e"}}},
      {"a supported pawn against three defenders",
       withKings({{WHITE, 4, 4, GOLD},
                  {WHITE, 6, 4, GOLD},
                  {WHITE, 5, 4, SILVER},
                  {BLACK, 5, 6, GOLD},
                  {BLACK, 4, 6, SILVER},
                  {BLACK, 0, 0, PAWN}}),
       {"P*5e"},
       {{"P*5e"}}},
      // Level counts on 5e, the gold on 4d against the mover alone.
      {"level counts: a tokin goes", withKings({{WHITE, 4, 4, GOLD}, {BLACK, 5, 6, PPAWN}}), {"5f5e"}, {{"5f5e"}}},
      {"level counts: a gold does not", withKings({{WHITE, 4, 4, GOLD}, {BLACK, 6, 6, GOLD}}), {"6f5e"}, {{}}},
      {"an ignored defender leaves the square free",
       withKings({{WHITE, 4, 4, GOLD}, {BLACK, 0, 0, GOLD}}),
       {"G*5e"},
       {{"G*5e"}},
       {Position(4, 4)}},
      // The gold on 4d and the silver on 6d defend 5e; the lance behind the gold on 5f tips the
      // balance.
      {"a supporter behind a supporter",
       withKings({{WHITE, 4, 4, GOLD},
                  {WHITE, 6, 4, SILVER},
                  {BLACK, 5, 6, GOLD},
                  {BLACK, 5, 9, LANCE},
                  {BLACK, 0, 0, GOLD}}),
       {"G*5e"},
       {{"G*5e"}}},
      {"without it",
       withKings({{WHITE, 4, 4, GOLD}, {WHITE, 6, 4, SILVER}, {BLACK, 5, 6, GOLD}, {BLACK, 0, 0, GOLD}}),
       {"G*5e"},
       {{}}},
      // The silver on 4f backs the gold up on 5e; a pawn on 5d still takes it, a gold there
      // does not stop it.
      {"a pawn ahead of the destination",
       withKings({{WHITE, 5, 4, PAWN}, {BLACK, 5, 6, GOLD}, {BLACK, 4, 6, SILVER}}),
       {"5f5e"},
       {{}}},
      {"a gold ahead of the destination",
       withKings({{WHITE, 5, 4, GOLD}, {BLACK, 5, 6, GOLD}, {BLACK, 4, 6, SILVER}}),
       {"5f5e"},
       {{"5f5e"}}},
      // Silver drops wait, knight drops do not; the dragon waits only where it is contested
      // (5e, covered by the gold on 4d and backed by the gold on 5f).
      {"what is postponed",
       withKings({{WHITE, 4, 4, GOLD},
                  {BLACK, 9, 5, PROOK},
                  {BLACK, 5, 6, GOLD},
                  {BLACK, 0, 0, SILVER},
                  {BLACK, 0, 0, KNIGHT}}),
       {"S*5e", "N*1e", "9e5e", "9e9d"},
       {{"N*1e", "9e9d", "S*5e", "9e5e"}}},
  };
  for (const FilterCase& c : cases) {
    const SimpleState fixture = place(c.pieces);
    expectBoth(c.name, fixture, c.expected, [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
      MoveVector moves;
      for (const std::string& text : c.moves) moves.push_back(moveIn(fixture, text, turned));
      MoveVector postponed;
      GeneratorOf<decltype(gen)>::filterMajorPieceAttacks(state, piecesOn(state, c.ignored, turned), moves, out,
                                                          postponed);
      for (const Move move : postponed) out.push_back(move);
      return false;
    });
  }
}

TEST(QuiescenceMajorAttacks, CheapMovesAreThoseBelowAGold) {
  const SimpleState fixture = place(withKings({{BLACK, 5, 6, PPAWN},
                                               {BLACK, 6, 6, SILVER},
                                               {BLACK, 0, 0, PAWN},
                                               {BLACK, 0, 0, LANCE},
                                               {BLACK, 0, 0, KNIGHT},
                                               {BLACK, 0, 0, GOLD},
                                               {BLACK, 0, 0, BISHOP}}));
  const std::vector<std::string> moves = {"P*5e", "5f5e", "L*4e", "G*3e", "N*2e", "6f6e", "B*1e"};
  for (const bool cheapOnly : {true, false}) {
    const Expected expected = cheapOnly ? Expected{{"P*5e", "L*4e", "N*2e", "6f6e"}} : Expected{moves};
    expectBoth(cheapOnly ? "cheap only" : "all", fixture, expected,
               [&](auto gen, const NumEffectState&, MoveVector& out, bool turned) {
                 MoveVector list;
                 for (const std::string& text : moves) list.push_back(moveIn(fixture, text, turned));
                 GeneratorOf<decltype(gen)>::appendCheapMoves(cheapOnly, list, out);
                 return false;
               });
  }
}

// Attacks on pinned pieces

TEST(QuiescencePinAttacks, SupportAndThePawnAhead) {
  const std::vector<MajorCase> cases = {
      // The rook on 5i pins the silver on 5c to its king. The pawn drop on 5d is backed by the
      // rook; the knight drop on 4e, backed by the gold on 4f, has the pawn on 4d ahead of it.
      {"rook pin",
       {{BLACK, 9, 9, KING},
        {WHITE, 5, 1, KING},
        {WHITE, 5, 3, SILVER},
        {BLACK, 5, 9, ROOK},
        {WHITE, 4, 4, PAWN},
        {BLACK, 4, 6, GOLD},
        {BLACK, 0, 0, PAWN},
        {BLACK, 0, 0, KNIGHT}},
       {{"P*5d", "N*6e"}}},
      // The bishop on 5e pins the silver on 3c. A pawn on 3d against silver and gold counts the
      // bishop behind its target and comes out level; a third defender (the silver on 4c) is
      // too many.
      {"bishop pin: level pawn",
       withKings({{BLACK, 5, 5, BISHOP}, {WHITE, 3, 3, SILVER}, {WHITE, 2, 3, GOLD}, {BLACK, 0, 0, PAWN}}),
       {{"P*3d"}}},
      {"bishop pin: outnumbered pawn",
       withKings({{BLACK, 5, 5, BISHOP},
                  {WHITE, 3, 3, SILVER},
                  {WHITE, 2, 3, GOLD},
                  {WHITE, 4, 3, SILVER},
                  {BLACK, 0, 0, PAWN}}),
       {{}}},
  };
  for (const MajorCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      GeneratorOf<decltype(gen)>::attackPinnedPieces(state, PieceMask(), out);
      return false;
    });
  }
}

// Checks

struct CheckCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  std::vector<Position> weak;
  bool kingHasNoMove;
  Expected expected;
  std::vector<Position> ignored = {};  // squares of the ignored attackers
};

void expectChecks(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected,
               [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
                 state::KingNeighbourSquareList weak;
                 for (const Position p : c.weak)
                   weak.pushBack(static_cast<std::uint8_t>(at(turned, p.x(), p.y()).index()));
                 GeneratorOf<decltype(gen)>::checkWithKingFlags(state, piecesOn(state, c.ignored, turned),
                                                                c.kingHasNoMove, weak, out);
                 return false;
               });
  }
}

// Kings on 9i and 5a unless a case says otherwise.
std::vector<PlacedPiece> facingKing(std::vector<PlacedPiece> pieces) {
  pieces.insert(pieces.begin(), {{BLACK, 9, 9, KING}, {WHITE, 5, 1, KING}});
  return pieces;
}

TEST(QuiescenceChecks, CapturesDiscoveredChecksAndPawnsAhead) {
  expectChecks({
      // Gold and silver check on 5b and 6b, where both back each other up; the promotions and
      // the gold's lone check on 4b are left out.
      {"taking a pawn is judged like a quiet check",
       facingKing({{WHITE, 5, 2, PAWN}, {BLACK, 5, 3, GOLD}, {BLACK, 6, 3, SILVER}}),
       {},
       false,
       {{"5c5b", "5c6b", "6c5b", "6c6b"}, false}},
      {"no check takes a lance",
       facingKing({{WHITE, 5, 2, LANCE}, {BLACK, 5, 3, GOLD}, {BLACK, 6, 3, SILVER}}),
       {},
       false,
       {{"5c6b", "6c6b"}, false}},
      // The silver opens the rook's file: every move of it checks, 4d (taken by the pawn on
      // 4c) included.
      {"discovered checks",
       facingKing({{BLACK, 5, 9, ROOK}, {BLACK, 5, 5, SILVER}, {WHITE, 4, 3, PAWN}}),
       {},
       false,
       {{"5e4d", "5e6d", "5e4f", "5e6f"}, false}},
      // The knights on 5d and 7d back a silver drop on 6b, where the pawn on 6a takes it. The
      // knight drop on 4c in front of the pawn on 4b stays: the knight on 5d covers the pawn's
      // square, which counts as a supporter of 4c.
      {"a pawn ahead stops a silver, not a knight",
       facingKing({{WHITE, 6, 1, PAWN},
                   {WHITE, 4, 2, PAWN},
                   {BLACK, 5, 4, KNIGHT},
                   {BLACK, 7, 4, KNIGHT},
                   {BLACK, 0, 0, SILVER},
                   {BLACK, 0, 0, KNIGHT}}),
       {},
       false,
       {{"N*4c", "N*6c"}, false}},
      {"the same silver drop with no pawn ahead",
       facingKing({{WHITE, 4, 2, PAWN},
                   {BLACK, 5, 4, KNIGHT},
                   {BLACK, 7, 4, KNIGHT},
                   {BLACK, 0, 0, SILVER},
                   {BLACK, 0, 0, KNIGHT}}),
       {},
       false,
       {{"N*4c", "N*6c", "S*6b"}, false}},
  });
}

TEST(QuiescenceChecks, PawnChecksAndAnImmobileKing) {
  expectChecks({
      // The gold on 2a defends 1b: the pawn check goes on against a king on the edge file,
      // with a second pawn behind it.
      {"pawn check on the edge file",
       withKings({{WHITE, 2, 1, GOLD}, {BLACK, 0, 0, PAWN}}),
       {},
       false,
       {{"P*1c", "P*1b"}}},
      {"the same check on file 2",
       {{BLACK, 9, 9, KING}, {WHITE, 2, 1, KING}, {WHITE, 3, 1, GOLD}, {BLACK, 0, 0, PAWN}},
       {},
       false,
       {{}}},
      {"a level pawn check comes alone", facingKing({{BLACK, 0, 0, PAWN}}), {}, false, {{"P*5b"}}},
      // Every gold drop next to the king meets the king alone.
      {"gold drops against a king that can move", facingKing({{BLACK, 0, 0, GOLD}}), {}, false, {{}}},
      {"gold drops against a king that cannot",
       facingKing({{BLACK, 0, 0, GOLD}}),
       {},
       true,
       {{"G*5b", "G*4b", "G*6b", "G*4a", "G*6a"}, false}},
  });
}

TEST(QuiescenceChecks, WeakSquaresReserveAndHiddenSupport) {
  // The silver on 4a defends 4b and 5b, the silver on 6c backs 5b and 6b. G*6b has the
  // numbers; G*5b and the silver's check on 6b are level (kept in reserve); G*6a is level with
  // no supporter, G*4b outnumbered.
  const std::vector<PlacedPiece> reserve =
      facingKing({{WHITE, 4, 1, SILVER}, {BLACK, 6, 3, SILVER}, {BLACK, 0, 0, GOLD}});
  std::vector<PlacedPiece> backed = reserve;
  backed.push_back({BLACK, 8, 5, BISHOP});
  // The rook on 9b stands behind the opponent's rook on 8b, which defends the rank.
  const std::vector<PlacedPiece> hidden =
      facingKing({{WHITE, 8, 2, ROOK}, {BLACK, 9, 2, ROOK}, {BLACK, 6, 3, SILVER}, {BLACK, 0, 0, GOLD}});
  std::vector<PlacedPiece> unbacked = hidden;
  unbacked.erase(unbacked.begin() + 3);
  expectChecks({
      {"a weak square and the reserve", reserve, {Position(6, 1)}, false, {{"G*6b", "G*6a", "6c6b", "G*5b"}}},
      {"three checks leave no room for the reserve",
       reserve,
       {Position(6, 1), Position(4, 2)},
       false,
       {{"G*4b", "G*6b", "G*6a"}}},
      // G*6a, level but with no other supporter, is not kept in reserve.
      {"an unsupported level check", reserve, {Position(4, 2)}, false, {{"G*4b", "G*6b", "6c6b", "G*5b"}}},
      {"no weak square, no reserve", reserve, {}, false, {{"G*6b"}}},
      // Without the silver on 4a, G*5b has the numbers.
      {"an ignored defender", reserve, {}, false, {{"G*6b", "G*5b"}, false}, {Position(4, 1)}},
      // The bishop on 8e stands behind the silver that backs G*5b up.
      {"a supporter behind the supporter", backed, {}, false, {{"G*6b", "G*5b"}, false}},
      {"a supporter behind the defending rook", hidden, {}, false, {{"G*5b", "G*6b"}, false}},
      {"without it", unbacked, {}, false, {{}}},
  });
}

TEST(QuiescenceChecks, AroundTheKingFindsTheWeakSquares) {
  // The lance attacks the gold on 6e, which only the king defends: if the king takes back
  // there, 4d, 4e and 4f lose their defender, and gold checks on 4e and 4f pass. G*6f is
  // level, with the lance behind it, and passes either way.
  const SimpleState fixture =
      place({{BLACK, 9, 9, KING}, {WHITE, 5, 5, KING}, {WHITE, 6, 5, GOLD}, {BLACK, 6, 9, LANCE}, {BLACK, 0, 0, GOLD}});
  expectBoth("weak squares", fixture, {{"G*4f", "G*4e", "G*6f"}, false},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::checkAroundKing(state, PieceMask(), out, false);
               return false;
             });
  expectBoth("none given", fixture, {{"G*6f"}}, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
    GeneratorOf<decltype(gen)>::checkWithKingFlags(state, PieceMask(), false, {}, out);
    return false;
  });
  expectBoth("no opponent king",
             place({{BLACK, 9, 9, KING}, {WHITE, 6, 5, GOLD}, {BLACK, 6, 9, LANCE}, {BLACK, 0, 0, GOLD}}), {{}},
             [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
               GeneratorOf<decltype(gen)>::checkAroundKing(state, PieceMask(), out, true);
               GeneratorOf<decltype(gen)>::attackKingNeighbourhood(state, PieceMask(), out);
               return false;
             });
}

// Moves around the king

struct NeighbourhoodCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  Expected expected;
  std::vector<Position> ignored = {};
  std::vector<std::string> prefill = {};
};

TEST(QuiescenceKingNeighbourhood, FewMovesThatHoldTheirSquare) {
  const std::vector<NeighbourhoodCase> cases = {
      // Four pawn and silver moves onto squares away from the king: three of them.
      {"the cut",
       {{BLACK, 9, 9, KING},
        {WHITE, 5, 2, KING},
        {BLACK, 4, 5, PAWN},
        {BLACK, 5, 5, PAWN},
        {BLACK, 6, 5, PAWN},
        {BLACK, 8, 5, SILVER}},
       {{"4e4d", "5e5d", "6e6d"}}},
      // With the king on its back rank, four of the two golds' six moves.
      {"the cut, king on its back rank",
       facingKing({{BLACK, 4, 4, GOLD}, {BLACK, 6, 4, GOLD}}),
       {{"4d3c", "4d4c", "4d5c", "6d5c"}}},
      // Pawn drops next to the king come at once; the three further back find the list full.
      {"drops next to the king",
       {{BLACK, 9, 9, KING}, {WHITE, 5, 2, KING}, {BLACK, 0, 0, PAWN}},
       {{"P*4b", "P*6b", "P*4c", "P*6c"}, false}},
      // The silver on 3d and the knight on 2e both reach 3c, which the pawn on 3b covers: a
      // pawn's square is no place for them. 4c is free.
      {"a square a pawn covers",
       facingKing({{WHITE, 3, 2, PAWN}, {BLACK, 3, 4, SILVER}, {BLACK, 2, 5, KNIGHT}}),
       {{"3d4c"}}},
      // Covered by the lance on 3a instead, 3c comes after the moves further off.
      {"a square a lance covers",
       facingKing({{WHITE, 3, 1, LANCE}, {BLACK, 3, 4, SILVER}, {BLACK, 2, 5, KNIGHT}}),
       {{"3d4c", "2e3c", "3d3c"}}},
      // The pawn on 4d meets the silver on 3c and the gold on 4c; the knight on 5e covers 4c,
      // which makes it level.
      {"a pawn backed from the square ahead",
       {{BLACK, 9, 9, KING},
        {WHITE, 5, 2, KING},
        {WHITE, 3, 3, SILVER},
        {WHITE, 4, 3, GOLD},
        {BLACK, 4, 5, PAWN},
        {BLACK, 5, 5, KNIGHT}},
       {{"4e4d"}}},
      // The gold's step to 4a would add an attack on 5a, backed by the knight, but a gold
      // there could never move forward again.
      {"no gold onto the back rank",
       {{BLACK, 9, 9, KING}, {WHITE, 5, 2, KING}, {BLACK, 3, 2, GOLD}, {BLACK, 5, 3, KNIGHT}},
       {{"3b3c"}}},
      {"no tokin onto the back rank",
       {{BLACK, 9, 9, KING}, {WHITE, 5, 2, KING}, {BLACK, 3, 2, PPAWN}, {BLACK, 5, 3, KNIGHT}},
       {{"3b3c"}}},
      {"a rank lower the same step is kept",
       {{BLACK, 9, 9, KING}, {WHITE, 5, 3, KING}, {BLACK, 3, 3, GOLD}, {BLACK, 5, 4, KNIGHT}},
       {{"3c3d", "3c4b"}}},
      // The bishop's moves to 4d and 9g aim at 6b and 4b; the gold on 4e backs the first up.
      {"a bishop onto a free square",
       {{BLACK, 9, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 8, 8, BISHOP}, {BLACK, 4, 5, GOLD}},
       {{"8h4d", "8h9g"}}},
      {"a bishop onto a defended square, whatever its support",
       {{BLACK, 9, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 8, 8, BISHOP}, {BLACK, 4, 5, GOLD}, {WHITE, 4, 3, PAWN}},
       {{"8h9g"}}},
      {"the defender ignored",
       {{BLACK, 9, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 8, 8, BISHOP}, {BLACK, 4, 5, GOLD}, {WHITE, 4, 3, PAWN}},
       {{"8h4d", "8h9g"}},
       {Position(4, 3)}},
      // The dragon's move onto the king's file two ranks away comes at once, even into a full
      // list; its other moves wait for room.
      {"the dragon on the king's file",
       facingKing({{WHITE, 5, 2, KNIGHT}, {BLACK, 9, 3, PROOK}}),
       {{"9c5c"}},
       {},
       {"9c9d", "9c9e", "9c9f", "9c9g"}},
  };
  for (const NeighbourhoodCase& c : cases) {
    expectBoth(
        c.name, place(c.pieces), c.expected,
        [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
          GeneratorOf<decltype(gen)>::attackKingNeighbourhood(state, piecesOn(state, c.ignored, turned), out);
          return false;
        },
        c.prefill);
  }
}

// The cut keeps the first moves of the lower-level list, so the mirrored position must give the
// mirrored moves in the same order.
TEST(QuiescenceKingNeighbourhood, MirroredPositionsGiveMirroredMovesInOrder) {
  std::mt19937 rng(58);
  for (int round = 0; round < 300; ++round) {
    zuk::test::RandomPositionOptions options;
    options.handPercent = 35;
    SimpleState position = zuk::test::randomPosition(rng, options);
    if (round % 2 == 1) position.setTurn(alt(position.turn()));
    auto run = [](const NumEffectState& state) {
      MoveVector out;
      if (state.turn() == BLACK)
        QuiescenceMoveGenerator<BLACK>::attackKingNeighbourhood(state, PieceMask(), out);
      else
        QuiescenceMoveGenerator<WHITE>::attackKingNeighbourhood(state, PieceMask(), out);
      return std::vector<Move>(out.begin(), out.end());
    };
    const std::vector<Move> moves = run(NumEffectState(position));
    EXPECT_EQ(run(NumEffectState(zuk::test::flipped(position))), zuk::test::flipped(moves)) << "round " << round;
  }
}

}  // namespace
}  // namespace zuk::search

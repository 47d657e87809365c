// Bishop advances, rook and bishop drops in the opponent's camp, and the moves of a promoted
// piece.
#include "record/usi.h"
#include "search/quiescence_fixture.h"
#include "search/quiescence_move_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using move_generation::MoveVector;
using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;
using namespace quiescence_fixture;

TEST(QuiescenceAdvanceBishop, ForwardDiagonalsShortOfTheCamp) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    Expected expected;
  };
  const std::vector<Case> cases = {
      // Forward-left stops at the piece on 7e; forward-right passes over 3e, which the pawn on 3d
      // covers, and stops before the camp (1c).
      {"both diagonals",
       withKings({{BLACK, 5, 7, BISHOP}, {WHITE, 7, 5, PAWN}, {WHITE, 3, 4, PAWN}}),
       {{"5g6f", "5g4f", "5g2d"}}},
      {"a horse is not advanced", withKings({{BLACK, 5, 7, PBISHOP}}), {{}}},
      {"no advance from rank 4", withKings({{BLACK, 5, 4, BISHOP}}), {{}}},
      {"an attacked bishop stays", withKings({{BLACK, 5, 7, BISHOP}, {WHITE, 5, 6, PAWN}}), {{}}},
      // Both bishops, by piece number: the one placed first is 36.
      {"two bishops",
       withKings({{BLACK, 2, 6, BISHOP}, {BLACK, 8, 6, BISHOP}, {BLACK, 1, 5, PAWN}, {BLACK, 9, 5, PAWN}}),
       {{"2f3e", "2f4d", "8f7e", "8f6d"}}},
  };
  for (const Case& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected, [](auto gen, const NumEffectState& state, MoveVector& out, bool) {
      GeneratorOf<decltype(gen)>::advanceBishop(state, out);
      return false;
    });
  }
}

// The camp drops keep one square order for both players: files 1 to 9, and within a file the
// ranks by increasing number. Each case is set up for the player it names.
TEST(QuiescenceDropMajorPieceInCamp, SameSquareOrderForBothPlayers) {
  struct Case {
    const char* name;
    Player player;
    std::vector<Ptype> hand;
    std::set<std::string> skipped;  // camp squares occupied or attacked by the opponent
  };
  // The opponent's king on file 5 of the camp's back rank holds its square and five more.
  const std::set<std::string> blackSkips = {"5a", "4a", "6a", "4b", "5b", "6b"};
  const std::set<std::string> whiteSkips = {"5i", "4i", "6i", "4h", "5h", "6h"};
  const std::vector<Case> cases = {
      {"BLACK, rook and bishop", BLACK, {ROOK, BISHOP}, blackSkips},
      {"WHITE, rook and bishop", WHITE, {ROOK, BISHOP}, whiteSkips},
      {"BLACK, bishop only", BLACK, {BISHOP}, blackSkips},
      {"WHITE, rook only", WHITE, {ROOK}, whiteSkips},
      {"nothing in hand", BLACK, {}, blackSkips},
  };
  for (const Case& c : cases) {
    std::vector<PlacedPiece> pieces = {{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}};
    for (const Ptype kind : c.hand) pieces.push_back({c.player, 0, 0, kind});
    const SimpleState position = place(pieces, c.player);
    const NumEffectState state(position);
    std::vector<std::string> want;
    const char* ranks = c.player == BLACK ? "abc" : "ghi";
    for (int file = 1; file <= 9; ++file) {
      for (const char* rank = ranks; *rank; ++rank) {
        const std::string square = std::to_string(file) + *rank;
        if (c.skipped.count(square)) continue;
        for (const Ptype kind : {ROOK, BISHOP}) {
          if (std::find(c.hand.begin(), c.hand.end(), kind) != c.hand.end())
            want.push_back(std::string(kind == ROOK ? "R*" : "B*") + square);
        }
      }
    }
    MoveVector out;
    if (c.player == BLACK)
      QuiescenceMoveGenerator<BLACK>::dropMajorPieceInCamp(state, out);
    else
      QuiescenceMoveGenerator<WHITE>::dropMajorPieceInCamp(state, out);
    EXPECT_EQ(texts(out), want) << c.name;
  }
}

TEST(QuiescenceMovesOfPromotedPiece, HeldSquaresThenTheReserve) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    Position piece;
    Expected expected;
  };
  // A dragon on 1e, hemmed in by BLACK's pawn on 1d, lance on 1f and silver on 2e, can take on
  // 2d and step to 2f. On 2f the dragon and the gold on 2g hold it and the lance on 2h backs the
  // gold (when the case has it); WHITE's knight on 3d, gold on 3e and rook on 5f (when the case
  // has it) defend it.
  const std::vector<PlacedPiece> hemmedIn = {{BLACK, 1, 5, PROOK},  {BLACK, 1, 4, PAWN}, {BLACK, 1, 6, LANCE},
                                             {BLACK, 2, 5, SILVER}, {BLACK, 2, 7, GOLD}, {WHITE, 3, 4, KNIGHT},
                                             {WHITE, 3, 5, GOLD}};
  auto with = [&](std::vector<PlacedPiece> extra) {
    std::vector<PlacedPiece> pieces = hemmedIn;
    pieces.insert(pieces.end(), extra.begin(), extra.end());
    return withKings(pieces);
  };
  const std::vector<Case> cases = {
      {"a gold to take: no reserve",
       with({{WHITE, 2, 4, GOLD}, {BLACK, 2, 8, LANCE}, {WHITE, 5, 6, ROOK}}),
       Position(1, 5),
       {{}}},
      {"only a pawn to take: the reserve",
       with({{WHITE, 2, 4, PAWN}, {BLACK, 2, 8, LANCE}, {WHITE, 5, 6, ROOK}}),
       Position(1, 5),
       {{"1e2f"}}},
      {"no supporter behind: no reserve", with({{WHITE, 2, 4, PAWN}, {WHITE, 5, 6, ROOK}}), Position(1, 5), {{}}},
      {"the supporter behind tips the count",
       with({{WHITE, 2, 4, GOLD}, {BLACK, 2, 8, LANCE}}),
       Position(1, 5),
       {{"1e2f"}}},
      {"a tokin's safe steps",
       withKings({{BLACK, 5, 5, PPAWN}, {WHITE, 5, 3, PAWN}, {WHITE, 6, 3, SILVER}}),
       Position(5, 5),
       {{"5e4d", "5e4e", "5e6e", "5e5f"}, false}},
      {"an unpromoted piece", withKings({{BLACK, 5, 5, GOLD}}), Position(5, 5), {{}}},
      {"the king", withKings({}), Position(9, 9), {{}}},
  };
  for (const Case& c : cases) {
    expectBoth(c.name, place(c.pieces), c.expected,
               [&](auto gen, const NumEffectState& state, MoveVector& out, bool turned) {
                 const Piece piece = state.boardWord(at(turned, c.piece.x(), c.piece.y()));
                 GeneratorOf<decltype(gen)>::movesOfPromotedPiece(state, piece, out);
                 return false;
               });
  }
}

}  // namespace
}  // namespace zuk::search

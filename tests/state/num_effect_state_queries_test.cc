/*
 * Checks the attack queries of NumEffectState against slow board walks on the plain SimpleState it
 * was built from. The property tests draw sample positions, build a NumEffectState from each, and
 * compare one query per square and player with a reference: attackersByWalk for attacker sets,
 * withoutPieceAt for ignoring a square, and linedUpBehind for long-range pieces stacked behind an
 * attacker. Table tests on hand-made placements fix the ordering rules of selectCheapPiece and
 * findThreatenedPiece and the expected counts of additional effects.
 */
#include "player_shorthand.h"
#include "state/attack_reference.h"
#include "state/num_effect_state.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <random>

namespace zuk::state {
namespace {

using test::placePieces;

// Positions for the property tests: random placements and positions from random games.
std::vector<SimpleState> samplePositions(int placements, int games) {
  std::vector<SimpleState> positions;
  for (int seed = 1; seed <= placements; ++seed) {
    // Each placement has its own seed, so a failing position can be rebuilt from the seed alone;
    // handPercent falls between 0 and 49.
    std::mt19937 rng(seed);
    test::RandomPositionOptions options;
    options.handPercent = static_cast<int>(rng() % 50);
    positions.push_back(test::randomPosition(rng, options));
  }
  for (int seed = 1; seed <= games; ++seed) {
    // Game seeds start at 1001 and never meet a placement seed; the second argument grows by 3 per
    // seed, from 23 for the first game.
    std::mt19937 rng(1000 + seed);
    positions.push_back(test::randomGamePosition(rng, 20 + seed * 3));
  }
  return positions;
}

// All 81 squares, file by file: x in the outer loop, y in the inner one.
std::vector<Position> boardSquares() {
  std::vector<Position> squares;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) squares.push_back(Position(x, y));
  return squares;
}

TEST(FindAttackersTest, AppendsTheWalkedAttackersInNumberOrder) {
  for (const SimpleState& s : samplePositions(40, 10)) {
    const NumEffectState state(s);
    for (const Position square : boardSquares()) {
      for (const Player p : {BLACK, WHITE}) {
        PieceVector found;
        found.pushBack(PIECE_EDGE);  // appending keeps what the list held
        state.findAttackers(p, square, found);
        PieceVector expected;
        expected.pushBack(PIECE_EDGE);
        // The reference mask is read bit by bit with forEach, each number turned into its piece
        // word, so findAttackers must append in that same order after the PIECE_EDGE already in
        // the list.
        test::attackersByWalk(s, p, square).forEach([&](int n) { expected.pushBack(s.pieceWord(n)); });
        ASSERT_TRUE(found == expected) << s << square << " " << p;
      }
    }
  }
}

TEST(SelectCheapPieceTest, Cases) {
  // Numbers follow the order of placement: pawns 0, 1; knights 18, 19; silver 22; gold 26;
  // lances 32, 33; bishop 36; rook 38; kings 30, 31.
  const NumEffectState state(placePieces({{B, 9, 7, PPAWN},
                                          {W, 8, 3, PAWN},
                                          {B, 7, 7, PKNIGHT},
                                          {W, 6, 3, KNIGHT},
                                          {B, 5, 7, SILVER},
                                          {W, 4, 3, GOLD},
                                          {B, 3, 7, PLANCE},
                                          {W, 2, 3, LANCE},
                                          {B, 1, 7, BISHOP},
                                          {W, 9, 5, PROOK},
                                          {B, 5, 9, KING},
                                          {W, 5, 1, KING}}));
  // Guards the numbering the table relies on: if placePieces numbered pieces differently, every
  // expectation below would name the wrong piece.
  ASSERT_EQ(state.boardWord(Position(2, 3)).number(), 33);
  struct Case {
    std::initializer_list<int> numbers;
    int expected;  // -1: PIECE_EMPTY
  } cases[] = {
      {{}, -1},
      {{0, 33}, 0},    // a promoted pawn before an unpromoted lance
      {{18, 22}, 18},  // a promoted knight before an unpromoted silver
      {{30, 31}, 30},  // BLACK's king before WHITE's
      {{0, 1}, 1},     // the unpromoted pawn before the promoted one
      {{32, 33}, 33},  // the unpromoted lance before the promoted one
      {{32}, 32},      // only promoted ones: the lowest of them
      {{19, 26, 36, 38}, 19},
      {{26, 22, 31}, 22},
      {{36, 38, 30}, 36},
      {{38, 31}, 38},
  };
  // An empty number list gives an empty mask, for which PIECE_EMPTY is expected.
  for (const Case& c : cases) {
    PieceMask mask;
    for (int n : c.numbers) mask.set(n);
    // Worked case: {26, 22, 31} holds a gold, a silver and WHITE's king, and the silver 22 is
    // expected, so a silver counts as cheaper than a gold or a king.
    const Piece expected = c.expected < 0 ? PIECE_EMPTY : state.pieceWord(c.expected);
    EXPECT_EQ(state.selectCheapPiece(mask), expected) << mask;
  }
}

// Most valuable first: promoted rook, rook, promoted bishop, bishop, king, gold, promoted
// silver, silver, promoted knight, knight, promoted lance, lance, promoted pawn, pawn; the
// higher number first within one class.
int threatRank(Piece p) {
  // PAWN and anything not listed fall to 0, below PPAWN.
  switch (p.ptype()) {
    case PROOK: return 13;
    case ROOK: return 12;
    case PBISHOP: return 11;
    case BISHOP: return 10;
    case KING: return 9;
    case GOLD: return 8;
    case PSILVER: return 7;
    case SILVER: return 6;
    case PKNIGHT: return 5;
    case KNIGHT: return 4;
    case PLANCE: return 3;
    case LANCE: return 2;
    case PPAWN: return 1;
    default: return 0;
  }
}

TEST(FindThreatenedPieceTest, Cases) {
  struct Case {
    const char* name;
    SimpleState position;
    Position expected;  // STAND: PIECE_EMPTY
  } cases[] = {
      {"unpromoted rook before promoted bishop",
       placePieces(
           {{B, 5, 9, KING}, {W, 5, 1, KING}, {B, 3, 5, PBISHOP}, {W, 3, 3, GOLD}, {B, 7, 5, ROOK}, {W, 7, 3, LANCE}}),
       Position(7, 5)},
      {"gold before promoted silver",
       placePieces(
           {{B, 5, 9, KING}, {W, 5, 1, KING}, {B, 3, 5, PSILVER}, {W, 3, 4, PAWN}, {B, 7, 5, GOLD}, {W, 7, 4, PAWN}}),
       Position(7, 5)},
      {"lance before promoted pawn",
       placePieces(
           {{B, 5, 9, KING}, {W, 5, 1, KING}, {B, 3, 5, PPAWN}, {W, 3, 4, PAWN}, {B, 7, 5, LANCE}, {W, 7, 4, PAWN}}),
       Position(7, 5)},
      {"nothing attacked", placePieces({{B, 5, 9, KING}, {W, 5, 1, KING}, {B, 3, 5, GOLD}}), Position::STAND()},
      {"a king in check before a gold",
       placePieces({{B, 5, 9, KING}, {W, 5, 1, KING}, {W, 5, 5, LANCE}, {B, 3, 5, GOLD}, {W, 3, 4, PAWN}}),
       Position(5, 9)},
  };
  // Every case asks about BLACK only; each of the first three sets two BLACK pieces under attack
  // so that only the ranking decides.
  for (const auto& c : cases) {
    const NumEffectState state(c.position);
    // A STAND expectation stands for no threatened piece and maps to PIECE_EMPTY; otherwise the
    // expected word is the piece on that square.
    const Piece expected = c.expected.isPieceStand() ? PIECE_EMPTY : state.boardWord(c.expected);
    EXPECT_EQ(state.findThreatenedPiece(BLACK), expected) << c.name;
  }
}

TEST(FindThreatenedPieceTest, MatchesRankingOnRandomPositions) {
  for (const SimpleState& s : samplePositions(200, 10)) {
    const NumEffectState state(s);
    for (const Player p : {BLACK, WHITE}) {
      Piece best = PIECE_EMPTY;
      // Reference: among p's pieces on the board that the opponent attacks, take the highest
      // threatRank, and on a tie the higher piece number.
      for (int n = 0; n < Piece::SIZE; ++n) {
        const Piece piece = s.pieceWord(n);
        if (!piece.isOnBoard() || piece.owner() != p) continue;
        // A piece counts as threatened when the opponent's walk finds at least one attacker on its
        // square.
        if (test::attackersByWalk(s, alt(p), piece.square()).none()) continue;
        if (best == PIECE_EMPTY || threatRank(piece) > threatRank(best) ||
            (threatRank(piece) == threatRank(best) && n > best.number()))
          best = piece;
      }
      ASSERT_EQ(state.findThreatenedPiece(p), best) << s << p;
    }
  }
}

TEST(HasEffectIgnoringSquareTest, KingOnACheckingLineDoesNotShieldTheSquareBehind) {
  const NumEffectState state(placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 2, ROOK}}));
  // The king on (5, 5) blocks the rook's file, so the table itself shows no WHITE attack on (5,
  // 6).
  EXPECT_EQ(state.countEffect(WHITE, Position(5, 6)), 0);
  // With the king's square treated as empty the rook's line runs on to (5, 6).
  EXPECT_TRUE(state.hasEffectIgnoringSquare<WHITE>(Position(5, 6), Position(5, 5)));
  // (4, 6) is off the rook's file, so ignoring the king adds no attack there.
  EXPECT_FALSE(state.hasEffectIgnoringSquare<WHITE>(Position(4, 6), Position(5, 5)));
  // Taking away the only attacker.
  EXPECT_FALSE(state.hasEffectIgnoringSquare<WHITE>(Position(5, 3), Position(5, 2)));
}

// The squares b that a caller may ignore for target a: next to it, or on one of its lines with
// only empty cells between.
std::vector<Position> ignorableSquares(const SimpleState& s, Position a) {
  std::vector<Position> result;
  // Walks each of the eight directions from a, adding every square up to and including the first
  // occupied one and stopping at the board edge.
  for (int d = 0; d < 8; ++d) {
    const test::Step step = test::directionStep(d);
    for (int x = a.x() + step.dx, y = a.y() + step.dy; x >= 1 && x <= 9 && y >= 1 && y <= 9;
         x += step.dx, y += step.dy) {
      result.push_back(Position(x, y));
      if (!s.boardWord(Position(x, y)).isEmptyCell()) break;
    }
  }
  return result;
}

TEST(HasEffectIgnoringSquareTest, EqualsAttackAfterTakingThePieceAway) {
  for (const SimpleState& s : samplePositions(25, 5)) {
    const NumEffectState state(s);
    // Positions with one square emptied, keyed by square index, so each ignored square costs one
    // withoutPieceAt per sample position.
    std::map<int, SimpleState> without;
    for (const Position a : boardSquares()) {
      for (const Position b : ignorableSquares(s, a)) {
        auto it = without.find(b.index());
        if (it == without.end()) it = without.emplace(b.index(), test::withoutPieceAt(s, b)).first;
        for (const Player p : {BLACK, WHITE}) {
          // Reference: whether p attacks a once the piece on b is gone.
          const bool expected = test::attackersByWalk(it->second, p, a).any();
          // The player is a template argument of hasEffectIgnoringSquare, so the runtime player is
          // dispatched by hand.
          const bool actual =
              p == BLACK ? state.hasEffectIgnoringSquare<BLACK>(a, b) : state.hasEffectIgnoringSquare<WHITE>(a, b);
          ASSERT_EQ(actual, expected) << s << "target " << a << " ignored " << b << " player " << p;
        }
      }
    }
  }
}

// The long-range pieces of p lined up behind `from` on its line to `target`, by board walk:
// each must slide towards the target and be the first piece behind the previous one.
int linedUpBehind(const SimpleState& s, Position from, Position target, Player p, int limit) {
  // A negative direction means from and target share no line, as for a knight's jump, and nothing
  // can be lined up behind it.
  const int d = test::lineDirectionOf(from, target);
  if (d < 0) return 0;
  int count = 0;
  // limit caps the count; the random test passes 2 where it counts and 1 where only presence
  // matters.
  for (Position at = from; count < limit;) {
    // Searches direction 7 - d from the current piece; STAND means no piece lies that way before
    // the edge.
    const Position behind = test::firstOccupiedFrom(s, at, 7 - d);
    if (behind.isPieceStand()) break;
    const Piece piece = s.boardWord(behind);
    // The chain stops at the first piece that belongs to the other player or cannot slide in
    // direction d, as the opponent's rook shows in the table cases.
    if (piece.owner() != p || !test::hasLongLineTowards(piece, d)) break;
    ++count;
    at = behind;
  }
  return count;
}

TEST(AdditionalEffectTest, Cases) {
  struct Case {
    const char* name;
    SimpleState position;
    Position square;
    Player player;
    // Additional attackers behind the direct ones; e.g. the pawn on (5, 6) attacks (5, 5), the
    // lance on (5, 7) slides through it and the rook on (5, 8) through both, giving 2.
    int count;
    bool additional;
    // Whether one of player's long-range pieces stands behind an opponent's attacker of the
    // square, like BLACK's rook on (5, 2) behind WHITE's gold on (5, 4).
    bool supportBehindOpponent;
  } cases[] = {
      {"pawn, lance and rook stacked on the file",
       placePieces({{B, 5, 6, PAWN}, {B, 5, 7, LANCE}, {B, 5, 8, ROOK}, {B, 9, 9, KING}, {W, 1, 1, KING}}),
       Position(5, 5), B, 2, true, false},
      {"the opponent's rook ends the chain",
       placePieces({{B, 5, 6, PAWN}, {B, 5, 7, LANCE}, {W, 5, 8, ROOK}, {B, 9, 9, KING}, {W, 1, 1, KING}}),
       Position(5, 5), B, 1, true, false},
      {"promoted knight with an own lance further down",
       placePieces({{B, 5, 6, PKNIGHT}, {B, 5, 8, LANCE}, {B, 9, 9, KING}, {W, 1, 1, KING}}), Position(5, 5), B, 1,
       true, false},
      {"promoted knight with the opponent's lance below",
       placePieces({{B, 5, 6, PKNIGHT}, {W, 5, 8, LANCE}, {B, 9, 9, KING}, {W, 1, 1, KING}}), Position(5, 5), B, 0,
       false, false},
      {"a knight's jump has nothing behind it",
       placePieces({{B, 4, 7, KNIGHT}, {B, 3, 9, BISHOP}, {B, 9, 9, KING}, {W, 1, 1, KING}}), Position(5, 5), B, 0,
       false, false},
      {"an own rook behind the opponent's attacker",
       placePieces({{W, 5, 4, GOLD}, {B, 5, 2, ROOK}, {B, 9, 9, KING}, {W, 1, 1, KING}}), Position(5, 5), B, 0, false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NumEffectState state(c.position);
    // countAdditionalEffects is a free function, the other two are members; all three take the
    // same square and player.
    EXPECT_EQ(countAdditionalEffects(state, c.square, c.player), c.count);
    EXPECT_EQ(state.hasAdditionalEffect(c.square, c.player), c.additional);
    EXPECT_EQ(state.hasSupportBehindOpponentAttacker(c.square, c.player), c.supportBehindOpponent);
  }
}

TEST(AdditionalEffectTest, MatchLineWalksOnRandomPositions) {
  for (const SimpleState& s : samplePositions(120, 10)) {
    const NumEffectState state(s);
    for (const Position square : boardSquares()) {
      for (const Player p : {BLACK, WHITE}) {
        int count = 0;
        bool additional = false;
        test::attackersByWalk(s, p, square).forEach([&](int n) {
          // Up to 2 pieces behind each direct attacker; the sum is clamped to 2, so two attackers
          // with one piece behind each also give 2.
          const int behind = linedUpBehind(s, s.pieceWord(n).square(), square, p, 2);
          count = std::min(2, count + behind);
          additional = additional || behind > 0;
        });
        bool support = false;
        // Support needs only one of p's long-range pieces behind any single opponent attacker.
        test::attackersByWalk(s, alt(p), square).forEach([&](int n) {
          support = support || linedUpBehind(s, s.pieceWord(n).square(), square, p, 1) > 0;
        });
        ASSERT_EQ(countAdditionalEffects(state, square, p), count) << s << square << p;
        ASSERT_EQ(state.hasAdditionalEffect(square, p), additional) << s << square << p;
        ASSERT_EQ(state.hasSupportBehindOpponentAttacker(square, p), support) << s << square << p;
      }
    }
  }
}

}  // namespace
}  // namespace zuk::state

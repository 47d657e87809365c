/*
 * Checks the generators that list defences against a threatened mate, each with a cost, first on
 * hand-written tables and then on positions from random games. Each table row builds a position
 * from a piece list and runs the generator with BLACK to move. It runs it again on the position
 * turned round with WHITE to move, comparing the printed costed list with the expected text and
 * with its mirror. The random part checks that every entry is a legal move costing between 50 and
 * the limit, and that the list starts with first-stage entries recomputed from the cost rules. It
 * also checks that the turned run gives the same entries as a multiset, and that a nearly full
 * output vector takes only what still fits.
 */
#include "move_generation/break_threatmate.h"

#include "move_generation/attack_to_square.h"
#include "move_generation/generator_fixture.h"
#include "move_generation/reference_moves.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zuk::move_generation {
namespace {

using rating::LogProbVector;
using rating::MoveLogProb;
using state::NumEffectState;
using state::SimpleState;
using test::positionFromPieces;
using test::square;

// Costed lists as text: "P*55:50 4453+:400".
std::vector<MoveLogProb> entriesFromText(const SimpleState& s, Player player, const std::string& text) {
  std::vector<MoveLogProb> entries;
  std::istringstream is(text);
  std::string word;
  // Each word is split at its first colon. The part before is parsed as moves of player, and only
  // the first parsed move is kept, with at throwing if none parses. The part after is the integer
  // cost, so "L*55:100" gives a lance drop on 55 costing 100.
  while (is >> word) {
    const auto colon = word.find(':');
    const Move move = test::movesFromText(s, player, word.substr(0, colon)).at(0);
    entries.emplace_back(move, std::stoi(word.substr(colon + 1)));
  }
  return entries;
}

std::string entriesToText(const std::vector<MoveLogProb>& entries) {
  std::string text;
  for (const MoveLogProb& e : entries) {
    std::string move = test::movesToText({e.move});
    // Drops the last character of the single-move text so the colon follows the move directly;
    // every entry, the last included, ends with a space, and both sides of each comparison share
    // that form.
    move.pop_back();
    text += move + ":" + std::to_string(e.logProb) + " ";
  }
  return text;
}

std::vector<MoveLogProb> flippedEntries(std::vector<MoveLogProb> entries) {
  // Only the moves are turned round and the costs stay, giving the list WHITE should produce on
  // the turned position.
  for (MoveLogProb& e : entries) e.move = test::flipped(e.move);
  return entries;
}

template <class Generate>
std::vector<MoveLogProb> run(Generate&& generate) {
  LogProbVector out;
  generate(out);
  // Copied into a std::vector so lists can be compared, sliced and counted with standard tools.
  return std::vector<MoveLogProb>(out.begin(), out.end());
}

// Runs `generate` with BLACK to move on the position and with WHITE to move on the position
// turned round (squares and the threat turned round too), and compares with the expected BLACK
// list and its mirror.
template <class Generate>
void expectForBothSides(const SimpleState& s, const std::string& expected, Generate&& generate,
                        const std::string& label) {
  const std::vector<MoveLogProb> black = entriesFromText(s, BLACK, expected);
  SimpleState blackToMove = s;
  // The turn is forced to BLACK whatever the piece list sets, and the WHITE state is made by
  // turning this BLACK-to-move position round, so one expected text serves both sides.
  blackToMove.setTurn(BLACK);
  const NumEffectState blackState(blackToMove);
  // flip is false for the BLACK run; the lambdas given by the tests use it to turn their square or
  // threat for the WHITE run.
  EXPECT_EQ(entriesToText(run([&](LogProbVector& out) { generate(blackState, false, out); })), entriesToText(black))
      << label << " (BLACK)";
  const NumEffectState whiteState(test::flipped(blackToMove));
  EXPECT_EQ(entriesToText(run([&](LogProbVector& out) { generate(whiteState, true, out); })),
            entriesToText(flippedEntries(black)))
      << label << " (WHITE)";
}

// Return the square or move as written for BLACK, or its turned-round form when flip is set.
Position turned(Position p, bool flip) { return flip ? test::flipped(p) : p; }
Move turned(Move m, bool flip) { return flip ? test::flipped(m) : m; }

// One row of the drop test: square is file then rank as two digits, base is passed on as the cost
// base, and limit is the highest cost kept.
struct BreakThreatmateDropCase {
  const char* name;
  const char* pieces;
  int square;
  int base;
  int limit;
  const char* expected;
};

TEST(BreakThreatmate, DropsWithCost) {
  const char* fullHand = "K59 k51 P* L* N* S* G* B* R*";
  // With base 100 a pawn drop costs 50, a lance 100 and other pieces 150: the base is raised to
  // 150, and pawn and lance take 100 and 50 off it, so base 400 gives 300, 350 and 400. Entries
  // above limit are dropped, so limit 99 keeps only the pawn. Ranks where the dropped piece could
  // never move, or a file already holding an own pawn, get no such drop.
  const BreakThreatmateDropCase cases[] = {
      {"base 100", fullHand, 55, 100, 1000, "P*55:50 L*55:100 N*55:150 S*55:150 G*55:150 B*55:150 R*55:150"},
      {"a base below 150 counts as 150", fullHand, 55, 0, 1000,
       "P*55:50 L*55:100 N*55:150 S*55:150 G*55:150 B*55:150 R*55:150"},
      {"base 400", fullHand, 55, 400, 1000, "P*55:300 L*55:350 N*55:400 S*55:400 G*55:400 B*55:400 R*55:400"},
      {"limit 99", fullHand, 55, 100, 99, "P*55:50"},
      {"limit 100", fullHand, 55, 100, 100, "P*55:50 L*55:100"},
      {"limit 349 with base 400", fullHand, 55, 400, 349, "P*55:300"},
      {"limit 49", fullHand, 55, 100, 49, ""},
      {"rank 1", fullHand, 41, 100, 1000, "S*41:150 G*41:150 B*41:150 R*41:150"},
      {"rank 2", fullHand, 42, 100, 1000, "P*42:50 L*42:100 S*42:150 G*42:150 B*42:150 R*42:150"},
      {"own pawn on the file", "K59 k51 P57 P* L*", 55, 100, 1000, "L*55:100"},
      {"an opponent pawn on the file does not matter", "K59 k51 p57 P*", 55, 100, 1000, "P*55:50"},
  };
  for (const BreakThreatmateDropCase& c : cases) {
    const auto generate = [&](const NumEffectState& s, bool flip, LogProbVector& out) {
      // Only the square is turned for the WHITE run; limit, base and expected costs are the same
      // for both sides.
      generateDropsWithCost(c.limit, s, turned(square(c.square), flip), c.base, out);
    };
    expectForBothSides(positionFromPieces(c.pieces), c.expected, generate, c.name);
  }
}

struct BreakThreatmatePieceCase {
  const char* name;
  const char* pieces;
  int square;
  int limit;
  const char* expected;
};

TEST(BreakThreatmate, PieceMovesWithCost) {
  // The gold on 58: 67 and 68 are on the file of the rook on 61, 57 holds a pawn.
  const char* gold = "K59 G58 p57 r61 k11";
  // The capture of the pawn on 57 costs 50 and quiet steps 100. Steps to 67 or 68, which the rook
  // on 61 covers and only the gold would defend, cost 100 plus 300. A square without an own piece
  // gives nothing. In the pinned row the rook on 51 holds the gold to the file, so 5857 is its
  // only move, again at 400.
  const BreakThreatmatePieceCase cases[] = {
      {"every move", gold, 58, 1000, "5867:400 5847:100 5857:50 5868:400 5848:100"},
      {"limit 100", gold, 58, 100, "5847:100 5857:50 5848:100"},
      {"limit 50: captures only", gold, 58, 50, "5857:50"},
      {"limit 49", gold, 58, 49, ""},
      {"an empty square", gold, 48, 1000, ""},
      {"an opponent piece", gold, 57, 1000, ""},
      {"a pinned piece keeps to its line", "K59 G58 r51 k11", 58, 1000, "5857:400"},
  };
  for (const BreakThreatmatePieceCase& c : cases) {
    const auto generate = [&](const NumEffectState& s, bool flip, LogProbVector& out) {
      generatePieceMovesWithCost(c.limit, s, turned(square(c.square), flip), out);
    };
    expectForBothSides(positionFromPieces(c.pieces), c.expected, generate, c.name);
  }
}

struct BlockCase {
  const char* name;
  const char* pieces;
  const char* threat;
  const char* expected;
};

TEST(BreakThreatmate, BlocksAgainstMove) {
  // Blocking moves and drops land only on squares between the backing long piece and the
  // destination. A knight jump opens no line, and a rook standing right next to the destination
  // leaves no square between.
  const BlockCase cases[] = {
      {"a drop: only the lines of the long pieces reaching the destination", "r51 S44 S64 G* k11", "G*57",
       "4455 G*55 4453+ 4453 G*53"},
      {"a move uncovering a rook behind its origin", "r51 s53 G42 G* k11", "5354", "G*52"},
      {"a knight's move uncovers nothing", "l51 n53 G42 G* k11", "5365", ""},
      {"a rook next to the destination leaves no square", "r56 G* k11", "G*57", ""},
      {"an own piece of the defender is not a backer", "R51 s53 G42 G* k11", "5354", ""},
  };
  for (const BlockCase& c : cases) {
    const SimpleState s = positionFromPieces(c.pieces);
    // The threat is read as a WHITE move and the blocks as BLACK moves; the second check runs on
    // the position and threat turned round.
    const Move threat = test::movesFromText(s, WHITE, c.threat).at(0);
    const auto collectBlocks = [&](const NumEffectState& state, Move move) {
      MoveVector out;
      out.pushBack(Move(Position(9, 9), PAWN, BLACK));  // cleared first
      generateBlocksAgainstMove(state, move, out);
      return std::vector<Move>(out.begin(), out.end());
    };
    const std::vector<Move> expected = test::movesFromText(s, BLACK, c.expected);
    EXPECT_EQ(test::movesToText(collectBlocks(NumEffectState(s), threat)), test::movesToText(expected)) << c.name;
    EXPECT_EQ(test::movesToText(collectBlocks(NumEffectState(test::flipped(s)), test::flipped(threat))),
              test::movesToText(test::flipped(expected)))
        << c.name << " (turned round)";
  }
}

struct ThreatCase {
  const char* name;
  const char* pieces;
  const char* threat;
  int limit;
  const char* expected;
};

// Threats in these tables are written as WHITE moves; expectForBothSides answers them with BLACK
// to move and again on the turned position.
void expectBreakThreatmate(const ThreatCase& c) {
  const SimpleState s = positionFromPieces(c.pieces);
  const Move threat = test::movesFromText(s, WHITE, c.threat).at(0);
  const auto generate = [&](const NumEffectState& state, bool flip, LogProbVector& out) {
    generateBreakThreatmate(c.limit, state, turned(threat, flip), out);
  };
  expectForBothSides(s, c.expected, generate, c.name);
}

TEST(BreakThreatmate, EffectOnTheDestination) {
  // In the third row the gold step 1726 lands on 26, which WHITE's silver on 37 covers while
  // BLACK's only cover there is the gold itself, so 100 + 300 = 400. The knight on 38 in the next
  // row adds a second cover, and the cost falls back to 100.
  const ThreatCase cases[] = {
      {"a capture costs 50, quiet moves 100", "k51 g54 G57 p56", "5455", 1000, "5756:50 5746:100 5766:100"},
      {"a gold onto file 1 costs 150, onto file 2 100", "k51 g24 G17", "2425", 1000, "1726:100 1716:150"},
      {"300 more onto a square the opponent attacks and only the mover covers", "k51 g24 G17 s37", "2425", 1000,
       "1726:400 1716:150"},
      {"no 300 more when another piece covers the square", "k51 g24 G17 s37 N38", "2425", 1000, "1726:100 1716:150"},
      {"a rook move costs 150", "k11 g54 R98 P88", "5455", 1000, "9895:150"},
      {"a limit of 99 keeps the captures", "k51 g54 G57 p56", "5455", 99, "5756:50"},
  };
  for (const ThreatCase& c : cases) expectBreakThreatmate(c);
}

TEST(BreakThreatmate, PathOfTheThreat) {
  // For a drop onto 55 the drops that cover 55 (a pawn on 56, a lance on 59 to 56) come first,
  // then drops onto 55 itself at the drop costs. These use base 150 when WHITE does not attack 55
  // and 400 when it does, giving 300 and 350. The same drop can be listed twice with different
  // costs, once from the path and once as an interposition.
  const ThreatCase cases[] = {
      {"drop threat onto an unattacked square", "k51 P* L*", "G*55", 1000,
       "P*56:100 L*59:100 L*58:100 L*57:100 L*56:100 P*55:50 L*55:100"},
      {"drop threat onto an attacked square", "k51 s44 P* L*", "G*55", 1000,
       "P*56:100 L*59:100 L*58:100 L*57:100 L*56:100 P*55:300 L*55:350"},
      {"drop threat, limit 349", "k51 s44 P* L*", "G*55", 349, "P*56:100 L*59:100 L*58:100 L*57:100 L*56:100 P*55:300"},
      {"rook three squares away: two path squares, drops before moves", "k11 r52 G44", "5255", 1000,
       "4445:100 4454:400 4453:400 4454:400"},
      {"the same drop from the path and from the interpositions", "k11 r52 G44 P*", "5255", 1000,
       "P*56:400 4445:100 4454:400 P*53:50 4453:400 P*54:50 4454:400 P*54:150 P*53:150"},
      {"a knight jump has no path", "k11 n63 P*", "6355", 1000, "P*56:100"},
      // A threat that no longer fits the position (53 is taken): the walk does not drop or move
      // onto the occupied square.
      {"an occupied path square is passed over", "k11 r52 G44 p53 P*", "5255", 1000,
       "P*56:100 4445:100 4454:400 P*54:50 4454:400"},
  };
  for (const ThreatCase& c : cases) expectBreakThreatmate(c);
}

TEST(BreakThreatmate, KingAndItsNeighbours) {
  // King steps cost 100 each, so a limit of 99 removes them; with the gold on 48 the capture 4857
  // is the only 50 entry and 4858 costs 400.
  const ThreatCase cases[] = {
      {"king steps", "k11 K59 p57", "5758", 1000, "5968:100 5948:100 5969:100 5949:100"},
      {"king steps need a limit of 100", "k11 K59 p57", "5758", 99, ""},
      {"a gold next to the king", "k11 K59 G48 p57", "5758", 1000,
       "5968:100 5969:100 5949:100 4857:50 4837:100 4847:100 4849:100 4858:400 4838:100"},
      {"limit 100", "k11 K59 G48 p57", "5758", 100,
       "5968:100 5969:100 5949:100 4857:50 4837:100 4847:100 4849:100 4838:100"},
      {"limit 50", "k11 K59 G48 p57", "5758", 50, "4857:50"},
      {"limit 49", "k11 K59 G48 p57", "5758", 49, ""},
  };
  for (const ThreatCase& c : cases) expectBreakThreatmate(c);
}

// The neighbours of the king are visited in one absolute order whoever is to move (U, UL, UR,
// L, R, D, DL, DR as BLACK sees them), so WHITE's list is not the mirror of BLACK's here.
TEST(BreakThreatmate, NeighboursInTheSameAbsoluteOrderForBothSides) {
  // Every square around the BLACK king on 55 holds a BLACK piece, so the turned position has
  // defenders on the same eight squares and the origins can be compared as absolute squares.
  const SimpleState s = positionFromPieces("k11 K55 G54 S64 G44 G65 S45 G56 S66 +P46 p93");
  const Move threat = test::movesFromText(s, WHITE, "9394").at(0);
  const int order[] = {54, 64, 44, 65, 45, 56, 66, 46};
  for (const bool flip : {false, true}) {
    const NumEffectState state(flip ? test::flipped(s) : s);
    const std::vector<MoveLogProb> list =
        run([&](LogProbVector& out) { generateBreakThreatmate(1000, state, turned(threat, flip), out); });
    std::vector<int> origins;
    for (const MoveLogProb& e : list) {
      // Origins as file*10+rank, so file 5 rank 4 gives 54; consecutive moves of one piece
      // collapse into one origin.
      const int from = e.move.from().x() * 10 + e.move.from().y();
      if (origins.empty() || origins.back() != from) origins.push_back(from);
    }
    EXPECT_EQ(origins, std::vector<int>(std::begin(order), std::end(order))) << (flip ? "WHITE" : "BLACK");
  }
}

TEST(BreakThreatmate, Interpositions) {
  const ThreatCase cases[] = {
      // WHITE's rook on 91 backs the gold coming to 41; the square 61 is covered by both
      // silvers (the one on 52 has the lower number), the others by one. A pawn cannot stand
      // on rank 1, so the silver is not skipped there.
      {"silver onto a blocking square on rank 1", "r91 g42 S52 S72 P*", "4241", 1000, "5261+:150 5261:150"},
      {"limit 149", "r91 g42 S52 S72 P*", "4241", 149, ""},
      // On rank 5 a pawn could stand, so with a pawn in hand the silver's block is skipped,
      // even though the pawn cannot be dropped on file 5.
      {"silver onto a blocking square on rank 5 with a pawn in hand", "r51 g46 S44 S64 P58 P*", "4657", 1000, ""},
      {"the same without the pawn in hand", "r51 g46 S44 S64 P58", "4657", 1000, "4455:150 4453+:150 4453:150"},
      // A second attacker of 55 for WHITE: the block there is set aside, and the first block
      // set aside is listed at 250.
      {"a block the opponent covers as well", "r51 g46 S44 S64 P58 s66", "4657", 1000, "4453+:150 4453:150 4455:250"},
      {"the set-aside block needs a limit of 250", "r51 g46 S44 S64 P58 s66", "4657", 249, "4453+:150 4453:150"},
      {"only the first block set aside is listed", "r51 g46 S44 S64 P58 s66 g43", "4657", 1000, "4455:250"},
  };
  for (const ThreatCase& c : cases) expectBreakThreatmate(c);
}

TEST(BreakThreatmate, LimitBelowFiftyLeavesTheListAlone) {
  const SimpleState s = positionFromPieces("k11 K59 G48 p57 P* G*");
  const NumEffectState state(s);
  const Move threat = test::movesFromText(s, WHITE, "5758").at(0);
  LogProbVector out;
  // The entry costing 7 marks what the list held before the calls.
  out.pushBack(MoveLogProb(Move(Position(9, 9), PAWN, BLACK), 7));
  // 49 is below the cheapest cost of 50, so nothing is appended; at 50 at least the capture 4857
  // is appended after the marker, which stays first.
  generateBreakThreatmate(49, state, threat, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].logProb, 7);
  generateBreakThreatmate(50, state, threat, out);
  EXPECT_GT(out.size(), 1u);
  EXPECT_EQ(out[0].logProb, 7) << "entries already in the list are left alone";
}

// ---------------------------------------------------------------------------------------------
// Properties on positions of random games.

bool isMajor(Ptype t) { return t == BISHOP || t == ROOK || t == PBISHOP || t == PROOK; }

// The costs of the first stage, written from the rules, applied to the attack generator's list.
std::vector<MoveLogProb> expectedFirstStage(const NumEffectState& state, Position target, int limit) {
  // Skips king moves and any move of a rook, bishop or their promoted forms whose piece already
  // attacks the target. A capture costs 50. Otherwise a major piece, or a gold or silver landing
  // on file 1 or 9, costs 150 and anything else 100. Entries over limit are left out and the
  // generator's order is kept.
  const Player p = state.turn();
  MoveVector attacks;
  if (p == BLACK)
    generateMovesAttackingSquare<BLACK>(state, target, attacks);
  else
    generateMovesAttackingSquare<WHITE>(state, target, attacks);
  std::vector<MoveLogProb> entries;
  for (const Move m : attacks) {
    if (m.ptype() == KING) continue;
    // effectSet(target) holds the numbers of the pieces attacking target; the moving piece's
    // number is looked up on its origin square.
    if (!m.isDrop() && isMajor(m.ptype()) && state.effectSet(target).test(state.boardWord(m.from()).number())) continue;
    int cost = 50;
    if (!m.isCapture()) {
      const bool edge = m.to().x() == 1 || m.to().x() == 9;
      cost = isMajor(m.ptype()) || ((m.ptype() == GOLD || m.ptype() == SILVER) && edge) ? 150 : 100;
      // countEffect counts the pieces covering the destination now, the mover included when it
      // already does, and a drop adds the new piece. For example, G17 to 26 with WHITE's silver on
      // 37 gives support 1, so 100 + 300 = 400.
      const int support = state.countEffect(p, m.to()) + (m.isDrop() ? 1 : 0);
      if (state.countEffect(alt(p), m.to()) > 0 && support <= 1) cost += 300;
    }
    if (cost <= limit) entries.emplace_back(m, cost);
  }
  return entries;
}

// Pairs of move code and cost in a multiset, so order is ignored but a move listed twice with its
// costs still counts twice.
std::multiset<std::pair<int32_t, int>> asMultiset(const std::vector<MoveLogProb>& entries) {
  std::multiset<std::pair<int32_t, int>> set;
  for (const MoveLogProb& e : entries) set.emplace(e.move.intValue(), e.logProb);
  return set;
}

TEST(BreakThreatmate, PropertiesOnRandomPositions) {
  // A fixed seed keeps the drawn threats and limits the same on every run; the limits sit on and
  // just below each cost step.
  std::mt19937 rng(1109);
  const int limits[] = {49, 50, 99, 100, 149, 150, 249, 250, 400, 1000};
  int checked = 0;
  for (const test::RandomCase& c : test::randomCases()) {
    const SimpleState& s = c.position;
    const Player p = s.turn();
    if (test::isKingAttacked(s, alt(p))) continue;
    // Threats: moves of the opponent as if it were to move.
    SimpleState opponentToMove = s;
    opponentToMove.setTurn(alt(p));
    const std::vector<Move> threats = test::bruteForceValidMoves(opponentToMove);
    if (threats.empty()) continue;
    std::set<int32_t> valid;
    // Legal moves of the side to move, as move codes, that every listed entry must be one of.
    for (const Move m : test::bruteForceValidMoves(s)) valid.insert(m.intValue());
    const NumEffectState state(s);
    const NumEffectState turnedState(test::flipped(s));
    // Four draws per position, each a random threat with a random limit.
    for (int i = 0; i < 4; ++i) {
      const Move threat = threats[rng() % threats.size()];
      const int limit = limits[rng() % std::size(limits)];
      LogProbVector out;
      generateBreakThreatmate(limit, state, threat, out);
      ++checked;
      const std::vector<MoveLogProb> list(out.begin(), out.end());
      if (limit < 50) {
        EXPECT_TRUE(list.empty());
      }
      for (const MoveLogProb& e : list) {
        ASSERT_TRUE(valid.count(e.move.intValue())) << "not a valid move " << test::movesToText({e.move});
        EXPECT_GE(e.logProb, 50);
        EXPECT_LE(e.logProb, limit);
      }
      // The list must start with exactly the first-stage entries in the same order; what follows
      // is checked only for legality and cost range.
      const std::vector<MoveLogProb> first = expectedFirstStage(state, threat.to(), limit);
      ASSERT_GE(list.size(), first.size());
      EXPECT_EQ(entriesToText(std::vector<MoveLogProb>(list.begin(), list.begin() + first.size())),
                entriesToText(first));
      // The other side, on the position turned round, lists the same entries turned round.
      LogProbVector mirrored;
      generateBreakThreatmate(limit, turnedState, test::flipped(threat), mirrored);
      EXPECT_EQ(asMultiset(flippedEntries(std::vector<MoveLogProb>(mirrored.begin(), mirrored.end()))),
                asMultiset(list));
      // A nearly full list takes only what fits.
      LogProbVector nearlyFull;
      // MAX_UNIQ_MOVES - 3 filler entries leave room for three more, so the list grows by its
      // number of entries but by no more than three.
      for (int k = 0; k < Move::MAX_UNIQ_MOVES - 3; ++k) nearlyFull.pushBack(MoveLogProb(MOVE_INVALID, 1));
      generateBreakThreatmate(limit, state, threat, nearlyFull);
      EXPECT_LE(nearlyFull.size(), static_cast<std::size_t>(Move::MAX_UNIQ_MOVES));
      EXPECT_EQ(nearlyFull.size(), std::min<std::size_t>(Move::MAX_UNIQ_MOVES, Move::MAX_UNIQ_MOVES - 3 + list.size()));
      // Stops at the first failing draw so one bad case does not flood the output.
      if (HasFailure()) return;
    }
  }
  // Guards against random cases being skipped so often that the properties are hardly exercised.
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace zuk::move_generation

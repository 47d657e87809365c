#include "move_generation/generate_checks.h"

#include "move_generation/generator_fixture.h"
#include "move_generation/move_word.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using state::SimpleState;

template <Player P>
std::vector<Move> checksOf(const NumEffectState& s, bool& pawnDropMateLeftOut) {
  MoveVector moves;
  generateChecks<P>(s, s.kingSquareOf(alt(P)), moves, pawnDropMateLeftOut);
  return {moves.begin(), moves.end()};
}

std::vector<Move> checksOf(Player p, const NumEffectState& s, bool& pawnDropMateLeftOut) {
  return p == BLACK ? checksOf<BLACK>(s, pawnDropMateLeftOut) : checksOf<WHITE>(s, pawnDropMateLeftOut);
}

struct OrderRow {
  const char* label;
  const char* pieces;
  const char* expected;
};

// Whole lists, to pin down the order of the passes and of the neighbours.
TEST(GenerateChecks, ListsThePassesInOrder) {
  const std::vector<OrderRow> rows = {
      {"every piece in hand, empty board", "k55 K98 R* B* G* S* N* L* P*",
       "P*56 L*56 L*57 L*58 L*59 N*47 N*67 G*56 G*46 G*66 G*45 G*65 G*54 S*44 S*64 S*56 S*46 S*66 "
       "B*11 B*22 B*33 B*44 B*91 B*82 B*73 B*64 B*19 B*28 B*37 B*46 B*99 B*88 B*77 B*66 "
       "R*59 R*58 R*57 R*56 R*15 R*25 R*35 R*45 R*95 R*85 R*75 R*65 R*51 R*52 R*53 R*54"},
      {"neighbours, then rooks, then bishops with a discovered check", "k55 G37 G77 S33 R69 B99 K19",
       "3746 6965 3344 6959 7786 7776 7778 7787 7767 7766"},
      {"knight in front of an own lance: once per pass", "k51 N55 L59 K99", "5563+ 5563 5543+ 5543 5543 5563"},
      {"nothing attacks a neighbour and nothing is held", "k55 K99 G33", ""},
  };
  for (const OrderRow& row : rows) {
    const auto checks = []<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
      bool flag = false;
      generateChecks<P>(s, s.kingSquareOf(alt(P)), store.cursor(), flag);
      EXPECT_FALSE(flag);
    };
    test::expectForBothPlayers(test::positionFromPieces(row.pieces), Position(), Position(), row.expected, checks,
                               row.label);
  }
}

// The forms the generators list for a legal move: no unpromoted pawn, bishop or rook that may
// promote, no unpromoted lance onto the second rank.
bool isListedForm(Move m) {
  if (m.isDrop() || m.isPromotion()) return true;
  const Ptype t = m.ptype();
  const Player p = m.player();
  const bool mayPromote = m.from().isPromotionZone(p) || m.to().isPromotionZone(p);
  if ((t == PAWN || t == BISHOP || t == ROOK) && mayPromote) return false;
  const int relativeRank = p == BLACK ? m.to().y() : 10 - m.to().y();
  return !(t == LANCE && relativeRank == 2);
}

bool givesCheck(const SimpleState& s, Move m) {
  SimpleState after = s;
  after.makeMove(m);
  return test::isKingAttacked(after, alt(m.player()));
}

// Compares generateChecks with a brute-force listing of the legal checks of the side to move,
// which must not be in check: the same set of moves, a move twice only for a knight that both
// jumps onto a knight square and uncovers a check, and the flag set exactly when a checking pawn
// drop is illegal (a pawn drop that mates). Returns whether the flag was set.
bool expectSameAsBruteForce(const SimpleState& s, const std::string& label) {
  const Player p = s.turn();
  const NumEffectState state(s);
  bool flag = false;
  const std::vector<Move> generated = checksOf(p, state, flag);

  std::vector<Move> expected;
  const std::vector<Move> legal = test::bruteForceLegalMoves(s);
  for (const Move m : legal)
    if (isListedForm(m) && givesCheck(s, m)) expected.push_back(m);
  bool expectedFlag = false;
  for (const Move m : test::bruteForceValidMoves(s))
    if (m.isDrop() && m.ptype() == PAWN && std::find(legal.begin(), legal.end(), m) == legal.end() && givesCheck(s, m))
      expectedFlag = true;

  std::map<int32_t, int> counts;
  for (const Move m : generated) ++counts[m.intValue()];
  std::vector<Move> missing, extra;
  for (const Move m : expected)
    if (counts.count(m.intValue()) == 0) missing.push_back(m);
  for (const auto& [word, count] : counts) {
    const Move m = Move::makeDirect(word);
    if (std::find(expected.begin(), expected.end(), m) == expected.end()) extra.push_back(m);
    if (count > 1) {
      const Piece mover = s.boardWord(m.from());
      const bool knightUncovering = !m.isDrop() && m.ptype() == KNIGHT && state.pinMask(alt(p)).test(mover.number());
      EXPECT_TRUE(knightUncovering && count == 2) << label << ": " << count << " times " << m;
    }
  }
  EXPECT_TRUE(missing.empty()) << label << ": missing " << test::movesToText(missing) << "\n" << s;
  EXPECT_TRUE(extra.empty()) << label << ": not legal checks " << test::movesToText(extra) << "\n" << s;
  EXPECT_EQ(flag, expectedFlag) << label << "\n" << s;
  return flag;
}

bool isQuiet(const SimpleState& s) {
  return s.kingSquareOf(BLACK).isOnBoard() && s.kingSquareOf(WHITE).isOnBoard() && !test::isKingAttacked(s, BLACK) &&
         !test::isKingAttacked(s, WHITE);
}

// The defender's king on the board and neither king attacked; the attacker (BLACK) may have none.
bool isQuietForBlack(const SimpleState& s) {
  return s.kingSquareOf(WHITE).isOnBoard() && !test::isKingAttacked(s, BLACK) && !test::isKingAttacked(s, WHITE);
}

// A defender pinned on the king's file may take a pawn dropped in front of its king along its
// pin line, so the drop is a legal check and no pawn-drop mate.
TEST(GenerateChecks, PawnDropThatAPinnedDefenderCanTakeIsListed) {
  const SimpleState s = test::stateFromSfen("3lkl3/3n1n3/4gS3/9/9/9/9/9/K3R4 b P 1");
  bool flag = false;
  const std::vector<Move> checks = checksOf<BLACK>(NumEffectState(s), flag);
  EXPECT_NE(std::find(checks.begin(), checks.end(), Move(Position(5, 2), PAWN, BLACK)), checks.end());
  EXPECT_FALSE(flag);
  expectSameAsBruteForce(s, "pinned defender");
  expectSameAsBruteForce(test::flipped(s), "pinned defender, flipped");
}

TEST(GenerateChecks, PawnDropMateIsLeftOutAndReported) {
  const std::vector<const char*> mates = {
      "k51 l41 l61 p42 p62 S43 K99 P* L*",
      "k51 l41 l61 R92 G43 K99 P*",
      "k51 l41 l61 p42 R92 K99 P*",
      "k51 l41 p42 B61 L69 K99 P*",
  };
  for (const char* pieces : mates) {
    const SimpleState s = test::positionFromPieces(pieces);
    EXPECT_TRUE(expectSameAsBruteForce(s, pieces));
    EXPECT_TRUE(expectSameAsBruteForce(test::flipped(s), pieces));
  }
  // The rook's line through the pawn square was the only attack on a neighbour.
  const SimpleState free = test::positionFromPieces("k51 l41 l61 R92 K99 P*");
  EXPECT_FALSE(expectSameAsBruteForce(free, "escape opened"));
  EXPECT_FALSE(expectSameAsBruteForce(test::flipped(free), "escape opened, flipped"));
}

struct RandomSetting {
  int handPercent;
  int promotedPercent;
};

// Random positions in which neither king is attacked, with either side to move.
TEST(GenerateChecks, EqualsTheLegalChecksOnRandomPositions) {
  std::mt19937 rng(20240611);
  int flagged = 0;
  for (const RandomSetting setting : {RandomSetting{20, 20}, RandomSetting{60, 30}, RandomSetting{85, 10}}) {
    test::RandomPositionOptions options;
    options.handPercent = setting.handPercent;
    options.promotedPercent = setting.promotedPercent;
    int tested = 0;
    while (tested < 1000) {
      SimpleState s = test::randomPosition(rng, options);
      if (!isQuiet(s)) continue;
      s.setTurn(rng() % 2 == 0 ? BLACK : WHITE);
      ++tested;
      if (expectSameAsBruteForce(s, "random position " + std::to_string(tested))) ++flagged;
      if (HasFailure()) return;
    }
  }
  RecordProperty("pawnDropMatesLeftOut", flagged);
}

// A position around WHITE's king on one of its first three ranks: most pieces of both players
// stand within two squares of it, the rest go to the hands (BLACK always holds a pawn). Pawn drops
// in front of a boxed-in king, and so pawn-drop mates, are common here. Without attackerKing
// BLACK has no king, as in checkmate problems.
SimpleState crowdedKingPosition(std::mt19937& rng, bool attackerKing) {
  SimpleState s;
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const Position whiteKing(1 + pick(9), 1 + pick(3));
  s.setPiece(WHITE, whiteKing, KING);
  if (attackerKing) s.setPiece(BLACK, Position(1 + pick(9), 7 + pick(3)), KING);
  s.setPiece(BLACK, Position::STAND(), PAWN);
  const std::pair<Ptype, int> kinds[] = {{PAWN, 17}, {LANCE, 4},  {KNIGHT, 4}, {SILVER, 4},
                                         {GOLD, 4},  {BISHOP, 2}, {ROOK, 2}};
  bool pawnOnFile[2][10] = {};
  for (const auto& [kind, count] : kinds) {
    for (int i = 0; i < count; ++i) {
      const Player owner = pick(2) == 0 ? BLACK : WHITE;
      Position square;
      if (pick(100) < 65) {
        square = Position(whiteKing.x() - 2 + pick(5), whiteKing.y() - 2 + pick(5));
      } else if (pick(100) < 30) {
        square = Position(1 + pick(9), 1 + pick(9));
      }
      const bool promoted = kind != GOLD && pick(100) < 15;
      bool fits = square.isOnBoard() && s.boardWord(square).isEmptyCell();
      if (fits && !promoted) {
        const int rank = owner == BLACK ? square.y() : 10 - square.y();
        if ((kind == PAWN || kind == LANCE) && rank == 1) fits = false;
        if (kind == KNIGHT && rank <= 2) fits = false;
        if (kind == PAWN && pawnOnFile[playerToIndex(owner)][square.x()]) fits = false;
      }
      if (!fits) {
        s.setPiece(owner, Position::STAND(), kind);
        continue;
      }
      if (kind == PAWN && !promoted) pawnOnFile[playerToIndex(owner)][square.x()] = true;
      s.setPiece(owner, square, promoted ? promote(kind) : kind);
    }
  }
  s.recomputeHandsAndPawnFiles();
  s.setTurn(BLACK);
  return s;
}

TEST(GenerateChecks, EqualsTheLegalChecksAroundACrowdedKing) {
  std::mt19937 rng(31337);
  int tested = 0, flagged = 0;
  while (tested < 2000) {
    const SimpleState s = crowdedKingPosition(rng, tested % 4 != 0);
    if (!isQuietForBlack(s)) continue;
    ++tested;
    if (expectSameAsBruteForce(s, "crowded " + std::to_string(tested))) ++flagged;
    if (expectSameAsBruteForce(test::flipped(s), "crowded, flipped " + std::to_string(tested))) ++flagged;
    if (HasFailure()) return;
  }
  RecordProperty("pawnDropMatesLeftOut", flagged);
}

// Random games give positions with the pieces still around the kings, where pawn drops in
// front of a king are common.
TEST(GenerateChecks, EqualsTheLegalChecksAlongRandomGames) {
  std::mt19937 rng(7);
  for (int game = 0; game < 60; ++game) {
    const SimpleState s = test::randomGamePosition(rng, 20 + static_cast<int>(rng() % 60));
    if (!isQuiet(s)) continue;
    expectSameAsBruteForce(s, "game " + std::to_string(game));
    if (HasFailure()) return;
  }
}

// The generator reads only cached data of the king, so positions reached by making moves must
// give exactly the lists (order included) of the same positions built from scratch.
TEST(GenerateChecks, PositionsReachedByMovesGiveTheSameListsAsRebuiltOnes) {
  std::mt19937 rng(99);
  for (int game = 0; game < 12; ++game) {
    NumEffectState state{SimpleState(state::HIRATE)};
    for (int ply = 0; ply < 120; ++ply) {
      const std::vector<Move> legal = test::bruteForceLegalMoves(state);
      if (legal.empty()) break;
      state.makeMove(legal[rng() % legal.size()]);
      if (!isQuiet(state)) continue;
      const NumEffectState rebuilt{static_cast<const SimpleState&>(state)};
      for (const Player p : {BLACK, WHITE}) {
        bool flag = false, rebuiltFlag = false;
        const std::vector<Move> made = checksOf(p, state, flag);
        const std::vector<Move> fresh = checksOf(p, rebuilt, rebuiltFlag);
        ASSERT_EQ(test::movesToText(made), test::movesToText(fresh)) << "game " << game << " ply " << ply << "\n"
                                                                     << static_cast<const SimpleState&>(state);
        ASSERT_EQ(flag, rebuiltFlag);
      }
    }
  }
}

}  // namespace
}  // namespace zuk::move_generation

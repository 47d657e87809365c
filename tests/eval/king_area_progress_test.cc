/*
 * Checks KingAreaProgress and KingAreaProgressWithControl against reference values that are
 * recomputed by walking the board, with no table shared with the code under test.
 * expectMatchesReference compares a freshly built record with those references on seeded random
 * positions. Hand-built positions pin edge files, wall files, the control cap and cheap-attack
 * counts, and fixed inputs pin the progress16 readings. Update tests apply one move inside
 * makeUnmakeMove and require the updated record to equal a fresh construction. Random games repeat
 * that check for every legal move and a pass at each ply.
 */
#include "eval/king_area_progress.h"

#include "move_generation/all_moves.h"
#include "state/apply_move.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

namespace zuk::eval {
namespace {

using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;

// ---- A reference from board walks and the measure's definition, sharing no table with it. ----

int attackCount(const SimpleState& s, Player p, Position square) {
  int n = 0;
  // Every piece number is visited; numbers not in use and pieces in hand are skipped, so each
  // attacker counts once however it reaches the square.
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = s.pieceWord(number);
    if (s.isPieceInUse(number) && piece.isOnBoard() && piece.owner() == p && zuk::test::pieceAttacks(s, piece, square))
      ++n;
  }
  return n;
}

// Clamping keeps the five-file by three-rank area on the board: a king on (1,1) gets centre (3,2),
// so the area is files 1..5 and ranks 1..3.
Position centreOf(Position king) { return Position(std::clamp(king.x(), 3, 7), std::clamp(king.y(), 2, 8)); }

// Weight falls by one per file away from the king itself, not from the clamped centre: with the
// king on file 1, file 5 weighs 12.
int weightOf(Position king, int x) { return 16 - std::abs(x - king.x()); }

int referenceArea(const SimpleState& s, Player defender) {
  const Position king = s.kingSquareOf(defender);
  // A defender with no king on the board has area 0 rather than an area around an off-board
  // square.
  if (!s.isPieceInUse(Piece::kingNumber(defender)) || !king.isOnBoard()) return 0;
  const Position c = centreOf(king);
  int sum = 0;
  for (int x = c.x() - 2; x <= c.x() + 2; ++x)
    for (int y = c.y() - 1; y <= c.y() + 1; ++y)
      sum += attackCount(s, alt(defender), Position(x, y)) * weightOf(king, x);
  // Integer division truncates, so an odd weighted sum loses its half point (38 gives 19).
  return sum / 2;
}

int referenceCheapAttacks(const SimpleState& s, Player a, Position square) {
  const int frontRank = square.y() + (a == BLACK ? 1 : -1);
  // The front square is one rank toward the attacker's own side; when that rank is off the board
  // (rank 9 for BLACK), nothing counts.
  if (frontRank < 1 || frontRank > 9) return 0;
  const Piece front = s.boardWord(Position(square.x(), frontRank));
  int count = 0;
  // The attacker's own pawn or lance standing on the front square gives one cheap attack.
  if (front.isPlayerPiece(a) && (front.ptype() == PAWN || front.ptype() == LANCE)) count = 1;
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = s.pieceWord(number);
    if (!s.isPieceInUse(number) || !piece.isOnBoard() || piece.owner() != a) continue;
    // A lance further back adds nothing beyond that one, and only when the front square is empty
    // and its line reaches the square.
    if (piece.ptype() == LANCE && front.isEmptyCell() && zuk::test::pieceAttacks(s, piece, square))
      count = std::max(count, 1);
  }
  // At most one knight is counted (break), so the total never exceeds 2.
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = s.pieceWord(number);
    if (s.isPieceInUse(number) && piece.isOnBoard() && piece.owner() == a && piece.ptype() == KNIGHT &&
        zuk::test::pieceAttacks(s, piece, square)) {
      ++count;
      break;
    }
  }
  return count;
}

int referenceControl(const SimpleState& s, Player d) {
  const Player a = alt(d);
  const Position king = s.kingSquareOf(d);
  const Position c = centreOf(king);
  // r is the king's rank counted from its own back rank, 1 at home for either owner (WHITE on rank
  // 1, BLACK on rank 9).
  const int r = d == WHITE ? king.y() : 10 - king.y();
  const auto contribution = [&](int x, int y, bool& controlled) {
    const Position square(x, y);
    const int attacks = attackCount(s, a, square);
    controlled = attacks > 0;
    if (attacks == 0) return 0;
    int v = 2;
    // A square is worth 4 instead of 2 when at least two attackers hit it, no defender covers it
    // and no attacker's piece already stands there.
    if (attacks >= 2 && attackCount(s, d, square) == 0 && !s.boardWord(square).isPlayerPiece(a)) v = 4;
    const bool inCamp = d == WHITE ? y <= 3 : y >= 7;
    const int distance = std::abs(x - king.x());
    int counted = v;
    // Once the king has advanced (r at least 5, or at least 3 for squares outside its camp), only
    // squares within one file of the king count, less their cheap attacks; other squares count 0.
    if (r >= 5)
      counted = distance <= 1 ? v - referenceCheapAttacks(s, a, square) : 0;
    else if (r >= 3 && !inCamp)
      counted = distance <= 1 ? v - referenceCheapAttacks(s, a, square) : 0;
    // Each square is halved on its own before summing, and the total is halved again at the end.
    return counted * weightOf(king, x) / 2;
  };
  const auto fileSum = [&](int x, bool& wall) {
    int sum = 0;
    int controlled = 0;
    for (int y = c.y() - 1; y <= c.y() + 1; ++y) {
      bool isControlled = false;
      sum += contribution(x, y, isControlled);
      controlled += isControlled;
    }
    // A file is a wall when all three of its area squares are attacked.
    wall = controlled == 3;
    return sum;
  };
  bool wall = false;
  // The king's own file is never doubled; its wall flag is overwritten by the first file of the
  // outward scan.
  int total = fileSum(king.x(), wall);
  for (const int step : {-1, 1}) {
    // Each side is scanned outward from the king to the area edge; a wall file counts twice and
    // ends that side's scan.
    for (int x = king.x() + step; x >= c.x() - 2 && x <= c.x() + 2; x += step) {
      const int sum = fileSum(x, wall);
      total += wall ? 2 * sum : sum;
      if (wall) break;
    }
  }
  return total / 2;
}

// The pieces of either owner that attack a square of the defender's area, and how many of them
// the attacker owns.
PieceMask referenceAreaAttackers(const SimpleState& s, Player d) {
  const Position c = centreOf(s.kingSquareOf(d));
  PieceMask mask;
  for (int x = c.x() - 2; x <= c.x() + 2; ++x)
    for (int y = c.y() - 1; y <= c.y() + 1; ++y)
      for (int number = 0; number < Piece::SIZE; ++number) {
        const Piece piece = s.pieceWord(number);
        if (s.isPieceInUse(number) && piece.isOnBoard() && zuk::test::pieceAttacks(s, piece, Position(x, y)))
          mask.set(number);
      }
  return mask;
}

int referenceStand(const SimpleState& s, Player p) {
  // Hand weights are pawn 1, lance 4, knight, silver and gold 8, bishop and rook 12, each
  // multiplied by the number held.
  const int weights[][2] = {{PAWN, 1}, {LANCE, 4}, {KNIGHT, 8}, {SILVER, 8}, {GOLD, 8}, {BISHOP, 12}, {ROOK, 12}};
  int sum = 0;
  for (const auto& [t, w] : weights) sum += s.handCount(p, static_cast<Ptype>(t)) * w;
  return sum;
}

void expectMatchesReference(const NumEffectState& s) {
  const KingAreaProgressWithControl record(s);
  for (const Player d : {BLACK, WHITE}) {
    const int i = playerToIndex(d);
    EXPECT_EQ(record.area(i), referenceArea(s, d)) << d;
    // Index i is the defender, but its stand is the attacker's hand.
    EXPECT_EQ(record.stand(i), referenceStand(s, alt(d))) << d;
    EXPECT_EQ(record.progress(i), record.area(i) + record.stand(i)) << d;
    const PieceMask attackers = referenceAreaAttackers(s, d);
    // Only the low 40 bits of the record's attacker mask are compared.
    EXPECT_EQ(record.attackers(i) & ((std::uint64_t{1} << 40) - 1), attackers.toU64()) << d;
    const int uncapped = referenceControl(s, d);
    EXPECT_EQ(kingAreaControl(s, d, s.kingSquareOf(d)), uncapped) << d;
    // n counts only the attacker's on-board pieces among the area attackers; the recorded control
    // is the uncapped value limited to 4 n².
    const int n = (attackers & s.onBoardMask(alt(d))).countBit();
    EXPECT_EQ(record.control(i), uncapped == 0 ? 0 : std::min(uncapped, 4 * n * n)) << d;
  }
}

// ---- Construction ----

TEST(KingAreaProgressTest, InitialPositionIsAllZero) {
  // In the starting position no piece reaches the opponent's area and both hands are empty, so
  // every reading is zero.
  const NumEffectState s;
  const KingAreaProgressWithControl record(s);
  EXPECT_EQ(static_cast<const KingAreaProgress&>(record), KingAreaProgress());
  EXPECT_EQ(KingAreaProgress(s), KingAreaProgress());
  EXPECT_EQ(record.control(0), 0);
  EXPECT_EQ(record.control(1), 0);
  EXPECT_EQ(record.progress16(), Progress16(0));
}

TEST(KingAreaProgressTest, ConstructionMatchesBoardWalksOnRandomPositions) {
  // A fixed seed keeps the 40 random positions and the game positions after 30, 60 and 90 plies
  // reproducible.
  std::mt19937 rng(301);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    expectMatchesReference(NumEffectState(zuk::test::randomPosition(rng)));
  }
  for (int plies : {30, 60, 90}) {
    SCOPED_TRACE(plies);
    expectMatchesReference(NumEffectState(zuk::test::randomGamePosition(rng, plies)));
  }
}

// A king on file 1 has the area of files 1..5: the gold on (5,3) reaches (5,2) (weight 12),
// (4,2) and (4,3) (weight 13), but none of its squares on file 6 counts.
TEST(KingAreaProgressTest, KingOnTheFirstFile) {
  const NumEffectState s(zuk::test::placePieces({{BLACK, 9, 9, KING}, {WHITE, 1, 1, KING}, {BLACK, 5, 3, GOLD}}));
  const KingAreaProgressWithControl record(s);
  EXPECT_EQ(record.area(1), (12 + 13 + 13) / 2);
  EXPECT_EQ(kingAreaControl(s, WHITE, Position(1, 1)), (12 + 13 + 13) / 2);
  // A single attacking gold gives n = 1, so the cap of 4 replaces the uncapped 19.
  EXPECT_EQ(record.control(1), 4);
}

// WHITE's king on (5,1): a rook on file 4 controls all three area squares of that file, a wall
// counted twice that ends the scan toward file 3; the cap is 4 n^2 for n attacking pieces.
TEST(KingAreaProgressTest, WallFilesAndCaps) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    int uncapped;
    int capped;
  };
  const PlacedPiece bk{BLACK, 9, 9, KING};
  const PlacedPiece wk{WHITE, 5, 1, KING};
  const PlacedPiece rook4{BLACK, 4, 5, ROOK};
  const PlacedPiece rook3{BLACK, 3, 5, ROOK};
  // First row traced: the rook on (4,5) attacks (4,4) through (4,1), so all three area squares of
  // file 4 are hit; each gives 2 * 15 / 2 = 15, the wall doubles 45 to 90, and halving gives 45.
  // In the last row the WHITE pawn on (4,2) stops the rook short of (4,1), so file 4 holds 30
  // without a wall, file 3 adds a doubled 84, and (30 + 84) / 2 = 57.
  const Case cases[] = {
      {"wall on file 4", {bk, wk, rook4}, 3 * 15 * 2 / 2, 4},
      {"wall on file 3 after an empty file 4", {bk, wk, rook3}, 3 * 14 * 2 / 2, 4},
      {"file 3 behind the wall is not looked at", {bk, wk, rook4, rook3}, 3 * 15 * 2 / 2, 16},
      {"two squares of file 4 are no wall", {bk, wk, rook4, rook3, {WHITE, 4, 2, PAWN}}, (2 * 15 + 3 * 14 * 2) / 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimpleState plain = zuk::test::placePieces(c.pieces);
    const NumEffectState s(plain);
    EXPECT_EQ(kingAreaControl(s, WHITE, Position(5, 1)), c.uncapped);
    EXPECT_EQ(KingAreaProgressWithControl(s).control(1), c.capped);
    // The board turned round must give the same numbers for BLACK's king on (5,9), index 0.
    const NumEffectState f(zuk::test::flipped(plain));
    EXPECT_EQ(kingAreaControl(f, BLACK, Position(5, 9)), c.uncapped);
    EXPECT_EQ(KingAreaProgressWithControl(f).control(0), c.capped);
  }
}

TEST(KingAreaProgressTest, CheapAttackCounts) {
  struct Case {
    const char* name;
    std::vector<PlacedPiece> pieces;
    Position square;
    int count;
  };
  const PlacedPiece bk{BLACK, 9, 9, KING};
  const PlacedPiece wk{WHITE, 1, 1, KING};
  const Case cases[] = {
      {"pawn in front", {bk, wk, {BLACK, 5, 6, PAWN}}, Position(5, 5), 1},
      {"lance in front", {bk, wk, {BLACK, 5, 6, LANCE}}, Position(5, 5), 1},
      {"lance along an open line", {bk, wk, {BLACK, 5, 8, LANCE}}, Position(5, 5), 1},
      {"lance behind an own gold", {bk, wk, {BLACK, 5, 8, LANCE}, {BLACK, 5, 6, GOLD}}, Position(5, 5), 0},
      {"opponent's pawn in front", {bk, wk, {WHITE, 5, 6, PAWN}}, Position(5, 5), 0},
      {"knight", {bk, wk, {BLACK, 4, 7, KNIGHT}}, Position(5, 5), 1},
      {"knight on the other side", {bk, wk, {BLACK, 6, 7, KNIGHT}}, Position(5, 5), 1},
      {"pawn and knight", {bk, wk, {BLACK, 5, 6, PAWN}, {BLACK, 6, 7, KNIGHT}}, Position(5, 5), 2},
      {"no front square", {bk, wk, {BLACK, 5, 8, GOLD}}, Position(5, 9), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimpleState plain = zuk::test::placePieces(c.pieces);
    // The same count is expected for WHITE on the turned-round board and square.
    EXPECT_EQ(cheapAttackCount(NumEffectState(plain), BLACK, c.square), c.count);
    EXPECT_EQ(cheapAttackCount(NumEffectState(zuk::test::flipped(plain)), WHITE, zuk::test::flipped(c.square)),
              c.count);
  }
}

// ---- Readings ----

TEST(KingAreaProgressTest, SixteenStepsSaturatePerSide) {
  struct Case {
    int stand0, area0, stand1, area1;
    int progress16, bothSides;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},     {100, 19, 0, 0, 14, 14}, {100, 20, 0, 0, 15, 15},  {60, 0, 59, 0, 14, 14},
      {60, 0, 60, 0, 15, 14}, {400, 0, 8, 0, 15, 16},  {200, 0, 200, 0, 15, 30}, {7, 0, 7, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const int stand[2] = {c.stand0, c.stand1};
    const int area[2] = {c.area0, c.area1};
    const KingAreaProgress record(stand, area);
    EXPECT_EQ(record.progress16(), Progress16(c.progress16)) << c.stand0 << " " << c.area0 << " " << c.stand1;
    EXPECT_EQ(record.progress16BothSides(), c.bothSides) << c.stand0 << " " << c.area0 << " " << c.stand1;
  }
}

TEST(KingAreaProgressTest, PrintsProgress16) {
  std::ostringstream os;
  os << Progress16(7);
  EXPECT_EQ(os.str(), "progress 7");
}

// ---- Update after one move ----

struct MoveCase {
  const char* name;
  std::vector<PlacedPiece> pieces;
  Move move;
  int standChange;     // of stand[1], the weight of BLACK's hand
  int estimateChange;  // the same in estimateAfterMove
};

std::vector<MoveCase> moveCases() {
  const PlacedPiece bk{BLACK, 9, 9, KING};
  const PlacedPiece wk{WHITE, 1, 1, KING};
  // Captured promoted pieces enter the hand unpromoted, so a promoted rook or bishop adds 12. A
  // drop lowers the stand by 8 after update but leaves estimateAfterMove's stand unchanged.
  return {
      {"capture of a promoted rook",
       {bk, wk, {BLACK, 5, 5, PAWN}, {WHITE, 5, 4, PROOK}},
       Move(Position(5, 5), Position(5, 4), PAWN, PROOK, false, BLACK),
       12,
       12},
      {"capture of a promoted bishop",
       {bk, wk, {BLACK, 5, 5, PAWN}, {WHITE, 5, 4, PBISHOP}},
       Move(Position(5, 5), Position(5, 4), PAWN, PBISHOP, false, BLACK),
       12,
       12},
      {"knight drop", {bk, wk, {BLACK, 0, 0, KNIGHT}}, Move(Position(5, 5), KNIGHT, BLACK), -8, 0},
      {"capture of a pawn",
       {bk, wk, {BLACK, 5, 5, PAWN}, {WHITE, 5, 4, PAWN}},
       Move(Position(5, 5), Position(5, 4), PAWN, PAWN, false, BLACK),
       1,
       1},
      {"quiet move",
       {bk, wk, {BLACK, 5, 5, GOLD}},
       Move(Position(5, 5), Position(5, 4), GOLD, PTYPE_EMPTY, false, BLACK),
       0,
       0},
  };
}

// Each row for BLACK and, turned round, for WHITE (whose hand is stand[0]).
TEST(KingAreaProgressTest, StandWeightsFollowCapturesAndDrops) {
  for (const MoveCase& c : moveCases()) {
    SCOPED_TRACE(c.name);
    const SimpleState plain = zuk::test::placePieces(c.pieces);
    for (const bool flip : {false, true}) {
      NumEffectState s(flip ? zuk::test::flipped(plain) : plain);
      const Move move = flip ? zuk::test::flipped(c.move) : c.move;
      const int hand = flip ? 0 : 1;
      const KingAreaProgressWithControl before(s);
      // estimateAfterMove changes only the hand-side stand and progress; area and control are
      // checked to stay as they were.
      const KingAreaProgressWithControl estimate = before.estimateAfterMove(move);
      EXPECT_EQ(estimate.stand(hand) - before.stand(hand), c.estimateChange);
      EXPECT_EQ(estimate.progress(hand) - before.progress(hand), c.estimateChange);
      EXPECT_EQ(estimate.area(hand), before.area(hand));
      EXPECT_EQ(estimate.control(hand), before.control(hand));
      // The callback runs with the move made, so update sees the state after the move, and the
      // result must equal a record built afresh from that state.
      state::makeUnmakeMove(s, move, [&](Position) {
        KingAreaProgressWithControl after = before;
        after.update(s, move);
        EXPECT_EQ(after.stand(hand) - before.stand(hand), c.standChange);
        EXPECT_EQ(after, KingAreaProgressWithControl(s));
      });
    }
  }
}

// ---- Along games ----

testing::AssertionResult sameAsFresh(const NumEffectState& s, const KingAreaProgress& plain,
                                     const KingAreaProgressWithControl& record) {
  if (!(plain == KingAreaProgress(s))) return testing::AssertionFailure() << "KingAreaProgress differs";
  if (!(record == KingAreaProgressWithControl(s))) return testing::AssertionFailure() << "WithControl differs";
  for (const Player d : {BLACK, WHITE}) {
    const int i = playerToIndex(d);
    // Besides equality, the cap 4 n² must hold for each defender, with n taken from the record's
    // own attacker mask.
    const int n = std::popcount(record.attackers(i) & s.onBoardMask(alt(d)).toU64());
    if (record.control(i) > 4 * n * n) return testing::AssertionFailure() << "control above the cap";
  }
  return testing::AssertionSuccess();
}

// From each start, every legal move (and a pass) is tried inside the make-move callback, then
// one of them, or now and then a pass, is played for good.
void playRandomGame(const SimpleState& start, unsigned seed, int plies) {
  std::mt19937 rng(seed);
  NumEffectState s(start);
  KingAreaProgress plain(s);
  KingAreaProgressWithControl record(s);
  for (int ply = 0; ply < plies; ++ply) {
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(s, legal);
    // With no legal move the game ends early.
    if (legal.empty()) break;
    // A pass in check would let the opponent take the king next.
    const bool inCheck = s.hasEffectAt(alt(s.turn()), s.kingSquareOf(s.turn()));
    // The count is taken before the pass is appended, so the random index never picks the pass;
    // the pass is played only through legal.back(), about one ply in ten when not in check.
    const std::size_t moveCount = legal.size();
    if (!inCheck) legal.pushBack(Move::makePass(s.turn()));
    for (const Move m : legal) {
      state::makeUnmakeMove(s, m, [&](Position) {
        KingAreaProgress p = plain;
        KingAreaProgressWithControl r = record;
        p.update(s, m);
        r.update(s, m);
        EXPECT_TRUE(sameAsFresh(s, p, r)) << "seed " << seed << " ply " << ply << " " << m;
      });
    }
    const Move chosen = !inCheck && rng() % 10 == 0 ? legal.back() : legal[rng() % moveCount];
    // The move is made before both updates, matching the order inside the callback.
    s.makeMove(chosen);
    plain.update(s, chosen);
    record.update(s, chosen);
    ASSERT_TRUE(sameAsFresh(s, plain, record)) << "seed " << seed << " ply " << ply << " " << chosen;
  }
}

TEST(KingAreaProgressTest, UpdatesEqualFreshConstructionAlongRandomGames) {
  std::mt19937 rng(3030);
  const SimpleState middleGame = zuk::test::randomGamePosition(rng, 50);
  const SimpleState starts[] = {
      SimpleState(state::HIRATE),
      zuk::test::stateFromSfen("lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"),
      middleGame,
  };
  // Seeds run from 1 to 15, five games of up to 150 plies from each start, so any failure names a
  // reproducible seed.
  unsigned seed = 1;
  for (const SimpleState& start : starts)
    for (int game = 0; game < 5; ++game) playRandomGame(start, seed++, 150);
}

}  // namespace
}  // namespace zuk::eval

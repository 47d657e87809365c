#include "state/hash_key.h"

#include "state/simple_state.h"
#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuk::hash {
namespace {

using state::SimpleState;
using test::stateFromSfen;

using test::textOf;

std::string writtenText(const HashKey& key) {
  std::ostringstream os;
  key.writeText(os);
  return os.str();
}

// Known values of the key of the standard initial position; they follow from the fixed-seed
// generator and the order in which the random table is filled, so a change in either shows here.
TEST(HashKeyTest, InitialPositionKey) {
  SimpleState s(state::HIRATE);
  const HashKey black = HashKey::fromState(s);
  EXPECT_EQ(writtenText(black), "0 4282121758 2318835901 1514349892 1652933047");
  EXPECT_EQ(textOf(black), "(stand 0 0 0 0 0 0 0):ff3bfe1e:8a36a0bd:5a432544:6285c1b7:");
  s.setTurn(WHITE);
  const HashKey white = HashKey::fromState(s);
  EXPECT_EQ(writtenText(white), "0 4282121759 2318835901 1514349892 1652933047");
  EXPECT_EQ(white.turn(), WHITE);
  EXPECT_TRUE(white.isTurnOf(WHITE));
  EXPECT_FALSE(white.isTurnOf(BLACK));
  EXPECT_TRUE(black.isSameBoard(black));
  EXPECT_FALSE(black.isSameBoard(white));
}

TEST(HashKeyTest, TurnAccessors) {
  HashKey key = HashKey::fromString("5 100 2 3 4");
  EXPECT_EQ(key.turn(), BLACK);
  key.setTurn(WHITE);
  EXPECT_EQ(key[0], 101u);
  key.setTurn(WHITE);
  EXPECT_EQ(key[0], 101u);
  key.flipTurn();
  EXPECT_EQ(key[0], 100u);
  EXPECT_EQ(key.turn(), BLACK);
  EXPECT_EQ(key.blackStand(), PieceStand(5));
  key.setBlackStand(PieceStand(7));
  EXPECT_EQ(writtenText(key), "7 100 2 3 4");
}

TEST(HashKeyTest, TextForms) {
  EXPECT_EQ(textOf(HashKey()), "(stand 0 0 0 0 0 0 0):00000000:00000000:00000000:00000000:");
  const HashKey key = HashKey::fromString("262145 4294967295 16 0 3735928559");
  EXPECT_EQ(textOf(key), "(stand 1 0 0 0 0 0 1):ffffffff:00000010:00000000:deadbeef:");
  // The stream is left printing decimals without padding.
  std::ostringstream os;
  os << key << ' ' << 42 << ' ' << std::setw(3) << 7;
  EXPECT_EQ(os.str().substr(os.str().size() - 7), " 42   7");
  EXPECT_EQ(HashKey::fromString(writtenText(key)), key);
  EXPECT_THROW(HashKey::fromString("1 2 3 x 5"), std::invalid_argument);
  EXPECT_THROW(HashKey::fromString("1 2 3 4"), std::invalid_argument);

  test::StderrCapture err;
  printHashKeyVector({HashKey(), key});
  EXPECT_EQ(err.text(), textOf(HashKey()) + "\n" + textOf(key) + "\n");
}

TEST(HashKeyTest, ArithmeticIsWordWise) {
  const HashKey a = HashKey::fromString("1 4294967295 2 3 4");
  const HashKey b = HashKey::fromString("2 2 4294967295 0 1");
  EXPECT_EQ(writtenText(a + b), "3 1 1 3 5");
  EXPECT_EQ(a + b - b, a);
  EXPECT_EQ(HashCollision().what(), std::string("hash collision"));
}

// Keys along random legal games: the key moved along by each move equals the key computed from
// the new position, the inverse step gives back the previous key, and word 4 is BLACK's hand.
TEST(HashKeyTest, IncrementalKeyFollowsRandomGames) {
  std::mt19937 random(12345);
  const char* starts[] = {
      "startpos",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
      "9/9/3ppp3/3lkl3/K4r3/4G4/7B1/9/9 b P 1",
  };
  int captures = 0, drops = 0, promotions = 0, passes = 0;
  for (const char* start : starts) {
    for (int game = 0; game < 6; ++game) {
      SimpleState s = stateFromSfen(start);
      HashKey key = HashKey::fromState(s);
      for (int ply = 0; ply < 120; ++ply) {
        std::vector<Move> moves = test::bruteForceLegalMoves(s);
        if (moves.empty()) break;
        // Favour captures, drops and promotions so that every kind of update is exercised often.
        Move move = moves[random() % moves.size()];
        for (int tries = 0; tries < 3 && !(move.isCapture() || move.isDrop() || move.isPromotion()); ++tries)
          move = moves[random() % moves.size()];
        if (random() % 25 == 0) move = Move::makePass(s.turn());

        const HashKey next = key.newHashWithMove(move);
        EXPECT_EQ(next, key.computeHashWithMove(move));
        s.makeMove(move);
        ASSERT_EQ(next, HashKey::fromState(s)) << move << "\n" << s;
        ASSERT_EQ(next.computeHashBeforeMove(move), key) << move;
        EXPECT_EQ(next.blackStand(), PieceStand::fromState(BLACK, s));
        EXPECT_EQ(next.turn(), s.turn());
        key = next;
        captures += move.isCapture();
        drops += move.isDrop() && !move.isPass();
        promotions += move.isPromotion();
        passes += move.isPass();
      }
    }
  }
  EXPECT_GT(captures, 50);
  EXPECT_GT(drops, 50);
  EXPECT_GT(promotions, 20);
  EXPECT_GT(passes, 5);
}

TEST(HashKeyTest, HandWordChangesOnlyForBlacksHand) {
  struct Case {
    const char* name;
    const char* sfen;
    Move move;
    std::int64_t handWordChange;
  };
  const Case cases[] = {
      {"BLACK pawn drop", "4k4/9/9/9/9/9/9/9/4K4 b P 1", Move(Position(5, 5), PAWN, BLACK), -(1 << 18)},
      {"WHITE pawn drop", "4k4/9/9/9/9/9/9/9/4K4 w p 1", Move(Position(5, 5), PAWN, WHITE), 0},
      {"BLACK takes a promoted rook", "4k4/9/9/9/4+r4/4G4/9/9/4K4 b - 1",
       Move(Position(5, 6), Position(5, 5), GOLD, PROOK, false, BLACK), 1},
      {"BLACK takes a promoted pawn", "4k4/9/9/9/4+p4/4G4/9/9/4K4 b - 1",
       Move(Position(5, 6), Position(5, 5), GOLD, PPAWN, false, BLACK), 1 << 18},
      {"WHITE takes a promoted bishop", "4k4/9/9/9/4+B4/4g4/9/9/4K4 w - 1",
       Move(Position(5, 6), Position(5, 5), GOLD, PBISHOP, false, WHITE), 0},
  };
  for (const Case& c : cases) {
    SimpleState s = stateFromSfen(c.sfen);
    ASSERT_TRUE(s.isValidMove(c.move, true)) << c.name;
    const HashKey before = HashKey::fromState(s);
    const HashKey after = before.newHashWithMove(c.move);
    EXPECT_EQ(static_cast<std::int64_t>(after.blackStand().getFlags()) - before.blackStand().getFlags(),
              c.handWordChange)
        << c.name;
    s.makeMove(c.move);
    EXPECT_EQ(after, HashKey::fromState(s)) << c.name;
  }
}

TEST(HashKeyTest, PassFlipsOnlyTheTurnBit) {
  const HashKey key = HashKey::fromState(SimpleState(state::HIRATE));
  for (Player p : {BLACK, WHITE}) {
    const HashKey passed = key.newHashWithMove(Move::makePass(p));
    EXPECT_EQ(passed[0], key[0] ^ 1u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(passed[i], key[i]);
    EXPECT_EQ(passed.blackStand(), key.blackStand());
    EXPECT_EQ(passed.computeHashBeforeMove(Move::makePass(p)), key);
  }
}

// Positions that differ only in who holds a piece compare equal as positions but get different
// keys: the hand word tells them apart.
TEST(HashKeyTest, KeysTellHandsApartWhereEqualityDoesNot) {
  const SimpleState blackHolds = stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
  const SimpleState whiteHolds = stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b g 1");
  ASSERT_TRUE(blackHolds == whiteHolds);
  const HashKey a = HashKey::fromState(blackHolds);
  const HashKey b = HashKey::fromState(whiteHolds);
  EXPECT_TRUE(a.isSameBoard(b));
  EXPECT_NE(a, b);
}

// A problem set up with "all remaining pieces to WHITE" leaves BLACK's unused king slot, owned by
// BLACK, among WHITE's hand pieces. Its hand entry then counts one king in word 4, which
// PieceStand::fromState never does; code that compares key hands with stand words must know.
TEST(HashKeyTest, KingLeftInWhitesHandCountsInTheHandWord) {
  SimpleState s;
  s.setPiece(WHITE, Position(5, 1), KING);
  s.setPiece(BLACK, Position(), GOLD);
  s.putRemainingPiecesInHand(WHITE);
  s.recomputeHandsAndPawnFiles();
  const HashKey key = HashKey::fromState(s);
  PieceStand expected = PieceStand::fromState(BLACK, s);
  expected.add(KING);
  EXPECT_EQ(key.blackStand(), expected);
}

}  // namespace
}  // namespace zuk::hash

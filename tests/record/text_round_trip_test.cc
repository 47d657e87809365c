// Every move of a set of positions goes through both text forms and back, and the USI reader
// accepts exactly the moves that the brute-force reference calls playable.

#include "record/csa.h"
#include "record/csa_record.h"
#include "record/sfen_writer.h"
#include "record/usi.h"
#include "support/brute_force_moves.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zuk::record {
namespace {

using state::SimpleState;

SimpleState fromSfen(const std::string& sfen) {
  SimpleState s;
  usi::parse("sfen " + sfen, s);
  return s;
}

// Positions of random games from the initial position, every seventh ply, so that captures,
// pieces in hand, promoted pieces and both sides to move all occur.
std::vector<SimpleState> randomGamePositions() {
  std::vector<SimpleState> positions;
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    SimpleState s(state::HIRATE);
    for (int ply = 0; ply < 120; ++ply) {
      const std::vector<Move> moves = test::bruteForceLegalMoves(s);
      if (moves.empty()) break;
      // Prefer captures now and then, so that hands fill up.
      std::vector<Move> captures;
      for (Move m : moves)
        if (m.isCapture()) captures.push_back(m);
      const std::vector<Move>& pool = !captures.empty() && random() % 2 ? captures : moves;
      s.makeMove(pool[random() % pool.size()]);
      if (ply % 7 == 6) positions.push_back(s);
    }
  }
  return positions;
}

std::vector<SimpleState> positionsToTry() {
  std::vector<SimpleState> positions = {
      SimpleState(state::HIRATE),
      // Every kind in hand for both sides: drops everywhere, and pawn drops limited by files.
      fromSfen("4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L9P9p 1"),
      fromSfen("4k4/9/9/9/9/9/9/9/4K4 w 2R2B4G4S4N4L9P9p 1"),
      fromSfen("lr5nl/2g1kg3/p1npsp1pp/2p1p1p2/1P5P1/2PSP4/P2P1PP1P/2GK1S3/LN3G1NL b BSbp 31"),
      // Promotions possible and forced for both sides.
      fromSfen("3gkg3/1P5P1/9/1S1N1L2B/9/9/9/9/4K4 b R 1"),
      fromSfen("4k4/9/9/9/9/b2l1n1s1/1p5p1/9/3GKG3 w r 1"),
      // A king in check, and a pinned piece.
      fromSfen("4k4/9/9/9/4r4/9/9/4B4/4K4 b G 1"),
      fromSfen("4k4/9/9/4r4/9/9/2B6/9/4K4 b - 1"),
  };
  for (const SimpleState& s : randomGamePositions()) positions.push_back(s);
  return positions;
}

class TextRoundTripTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { positions_ = new std::vector<SimpleState>(positionsToTry()); }
  static void TearDownTestSuite() { delete positions_; }
  static std::vector<SimpleState>* positions_;
};

std::vector<SimpleState>* TextRoundTripTest::positions_ = nullptr;

TEST_F(TextRoundTripTest, UsiMoveTextBothWays) {
  for (const SimpleState& s : *positions_) {
    SCOPED_TRACE(test::sfenOf(s));
    for (Move m : test::bruteForceValidMoves(s)) {
      const std::string text = usi::moveToStr(m);
      SCOPED_TRACE(text);
      ASSERT_EQ(usi::strToMove(text, s), m);
      ASSERT_EQ(usi::moveToStr(usi::strToMove(text, s)), text);
    }
  }
}

TEST_F(TextRoundTripTest, CsaMoveTextBothWays) {
  for (const SimpleState& s : *positions_) {
    SCOPED_TRACE(test::sfenOf(s));
    for (Move m : test::bruteForceValidMoves(s)) {
      const std::string text = csa::moveToStr(m);
      SCOPED_TRACE(text);
      ASSERT_EQ(text.size(), 7u);
      ASSERT_EQ(csa::strToMove(text, s), m);
      ASSERT_EQ(csa::moveToStr(csa::strToMove(text, s)), text);
    }
    for (Move special : {MOVE_DECLARE_WIN, MOVE_INVALID, Move::makePass(s.turn())})
      EXPECT_EQ(csa::strToMove(csa::moveToStr(special), s), special);
  }
}

// The reader must take every move a peer may send and refuse every move that breaks the rules
// of movement or leaves the mover's king attacked.
TEST_F(TextRoundTripTest, UsiReaderAcceptsExactlyThePlayableMoves) {
  for (const SimpleState& s : *positions_) {
    const std::string sfen = test::sfenOf(s);
    SCOPED_TRACE(sfen);
    int accepted = 0;
    for (Move m : test::bruteForceValidMoves(s)) {
      const std::string text = usi::moveToStr(m);
      SCOPED_TRACE(text);
      SimpleState after = s;
      after.makeMove(m);
      const bool playable = !test::isKingAttacked(after, s.turn());
      SimpleState initial;
      std::vector<Move> moves;
      try {
        usi::parse("sfen " + sfen + " moves " + text, initial, moves);
        ASSERT_TRUE(playable);
        ASSERT_EQ(moves, std::vector<Move>{m});
        ++accepted;
      } catch (const usi::ParseError& e) {
        ASSERT_FALSE(playable) << e.what();
      }
    }
    EXPECT_GT(accepted, 0);
  }
}

TEST_F(TextRoundTripTest, SfenOfTheParsedPositionIsTheText) {
  for (const SimpleState& s : *positions_) {
    const std::string sfen = test::sfenOf(s);
    EXPECT_EQ(test::sfenOf(fromSfen(sfen)), sfen);
    EXPECT_TRUE(test::isConsistentPart(fromSfen(sfen)));
  }
}

TEST(WholeGameTextTest, RandomGamesReadBackFromBothFormats) {
  for (unsigned seed : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    SimpleState s(state::HIRATE);
    std::vector<Move> game;
    std::string usiText = "startpos moves";
    std::string csaText = "PI\n+\n";
    for (int ply = 0; ply < 150; ++ply) {
      const std::vector<Move> moves = test::bruteForceLegalMoves(s);
      if (moves.empty()) break;
      const Move m = moves[random() % moves.size()];
      game.push_back(m);
      usiText += " " + usi::moveToStr(m);
      csaText += csa::moveToStr(m) + "\n";
      s.makeMove(m);
    }
    SimpleState initial;
    std::vector<Move> moves;
    usi::parse(usiText, initial, moves);
    EXPECT_EQ(moves, game);
    SimpleState final;
    usi::parse(usiText, final);
    EXPECT_EQ(test::sfenOf(final), test::sfenOf(s));

    const csa::CsaString record(csaText.c_str());
    EXPECT_EQ(record.record().moves(), game);
  }
}

}  // namespace
}  // namespace zuk::record

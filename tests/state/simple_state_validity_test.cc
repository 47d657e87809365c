/*
 * Tests SimpleState's move check in layers: isValidMoveByRule reads only the move word,
 * isMovePossible and its quiet and verbose forms test a move against the board, and isValidMove
 * also checks the side to move. Each refusal must write nothing in the quiet form and, in the
 * verbose form, a reason line followed by board and move text whose shape depends on the layer
 * that refused it. Accepted moves, perft counts from a brute-force enumerator and fuzzed move
 * words then check that both forms agree and that only real moves are accepted.
 */
#include "state/simple_state.h"

#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace zuk::state {
namespace {

using test::stateFromSfen;
using test::StderrCapture;

using test::textOf;

// The word a corrupted record could hold for a gold or king "promotion": the flag set and the
// type field lowered by 8, as if the piece had a promoted form.
Move withForgedPromotion(Move m) {
  // The arithmetic is done on the unsigned word so the subtraction wraps instead of overflowing a
  // signed int; the result is then read back as a signed move word.
  const std::uint32_t word = m.uintValue() - (8u << 24) + static_cast<std::uint32_t>(Move::PROMOTION_BIT);
  return Move::makeDirect(static_cast<std::int32_t>(word));
}

Move boardMoveSimpleStateValidity(int fx, int fy, int tx, int ty, Ptype after, Ptype captured, bool promotion,
                                  Player p) {
  // Argument order follows Move's board-move constructor: origin, destination, type after the
  // move, captured type, promotion flag and mover.
  return Move(Position(fx, fy), Position(tx, ty), after, captured, promotion, p);
}

// A drop move: destination, dropped type and player.
Move drop(int x, int y, Ptype t, Player p) { return Move(Position(x, y), t, p); }

// Where a refusal is found decides what follows the first line on the error stream.
enum class Layer {
  PLAYER,   // first line, then the board
  RULE,     // first line only
  BOARD,    // first line, then the board, a blank and the move
  CAPTURE,  // first line, the board, then the board, a blank and the move
};

// One move a position must refuse, the layer that refuses it and the first line that layer writes.
struct Refusal {
  const char* name;
  const char* sfen;
  Move move;
  Layer layer;
  std::string firstLine;
};

// Builds the whole expected error text; a BOARD refusal, for example, gives the reason line, then
// the board text, a space, the move text and a newline.
std::string expectedText(const Refusal& r, const SimpleState& s) {
  const std::string board = textOf(s);
  const std::string tail = board + " " + textOf(r.move) + "\n";
  switch (r.layer) {
    case Layer::PLAYER: return r.firstLine + "\n" + board;
    case Layer::RULE: return r.firstLine + "\n";
    case Layer::BOARD: return r.firstLine + "\n" + tail;
    case Layer::CAPTURE: return r.firstLine + "\n" + board + tail;
  }
  // Reached only for a value outside the four layers.
  return "";
}

const char* const kStart = "startpos";
const char* const kKings = "4k4/9/9/9/9/9/9/9/4K4 b - 1";

TEST(SimpleStateValidityTest, EachRefusalWritesItsReason) {
  const Move pawnTwoSteps = boardMoveSimpleStateValidity(7, 7, 7, 5, PAWN, PTYPE_EMPTY, false, BLACK);
  const Move whitePawn = boardMoveSimpleStateValidity(3, 3, 3, 4, PAWN, PTYPE_EMPTY, false, WHITE);
  const Move pawnPromotesOnRank6 = boardMoveSimpleStateValidity(7, 7, 7, 6, PPAWN, PTYPE_EMPTY, true, BLACK);
  const Move goldPromotes =
      withForgedPromotion(boardMoveSimpleStateValidity(4, 9, 4, 8, GOLD, PTYPE_EMPTY, false, BLACK));
  const Move kingPromotes =
      withForgedPromotion(boardMoveSimpleStateValidity(5, 1, 5, 2, KING, PTYPE_EMPTY, false, WHITE));
  const Move knightToRank2 = boardMoveSimpleStateValidity(2, 4, 3, 2, KNIGHT, PTYPE_EMPTY, false, BLACK);
  const Move whitePawnToRank9 = boardMoveSimpleStateValidity(5, 8, 5, 9, PAWN, PTYPE_EMPTY, false, WHITE);
  const Move fromEmpty = boardMoveSimpleStateValidity(5, 5, 5, 4, PAWN, PTYPE_EMPTY, false, BLACK);
  const Move wrongType = boardMoveSimpleStateValidity(7, 7, 7, 6, LANCE, PTYPE_EMPTY, false, BLACK);
  const Move wrongBasicType = boardMoveSimpleStateValidity(5, 4, 5, 3, PLANCE, PTYPE_EMPTY, true, BLACK);
  const Move ontoOwnPawn = boardMoveSimpleStateValidity(2, 8, 2, 7, ROOK, PAWN, false, BLACK);
  const Move rookOverPawn = boardMoveSimpleStateValidity(2, 8, 2, 6, ROOK, PTYPE_EMPTY, false, BLACK);
  const Move bishopOverPawn = boardMoveSimpleStateValidity(8, 8, 6, 6, BISHOP, PTYPE_EMPTY, false, BLACK);
  const Move phantomCapture = boardMoveSimpleStateValidity(7, 7, 7, 6, PAWN, PAWN, false, BLACK);
  const Move missedCapture = boardMoveSimpleStateValidity(5, 6, 5, 5, GOLD, PTYPE_EMPTY, false, BLACK);
  // ORs extra bits into a word built by a constructor, giving words that no constructor call
  // produces.
  const auto withBits = [](Move m, std::uint32_t bits) {
    return Move::makeDirect(static_cast<std::int32_t>(m.uintValue() | bits));
  };
  // Sets PAWN in the bits from 16 up of a gold drop, a word that claims a capture that a drop
  // cannot make.
  const Move dropClaimsCapture = withBits(drop(5, 5, GOLD, BLACK), static_cast<std::uint32_t>(PAWN) << 16);
  const Move dropClaimsPromotion = withBits(drop(5, 5, GOLD, BLACK), Move::PROMOTION_BIT);
  // Bit 20 set on a plain one-step pawn move, which the rule layer refuses with the same reason as
  // an impossible pattern.
  const Move spareBitsSet =
      withBits(boardMoveSimpleStateValidity(7, 7, 7, 6, PAWN, PTYPE_EMPTY, false, BLACK), 0x100000u);
  // Forbidden ranks mirror by side: BLACK may not drop a lance on rank 1 or a knight on rank 2,
  // WHITE not a knight on rank 8 or a pawn on rank 9; the reasons keep their leading and doubled
  // spaces exactly as written.
  const Refusal cases[] = {
      {"move of the side not to move", kStart, whitePawn, Layer::PLAYER, "invalid player move : " + textOf(whitePawn)},
      {"BLACK lance drop on rank 1", "4k4/9/9/9/9/9/9/9/4K4 b L 1", drop(1, 1, LANCE, BLACK), Layer::RULE,
       " can't drop to : Drop(+,LANCE,Position(11))"},
      {"BLACK knight drop on rank 2", "4k4/9/9/9/9/9/9/9/4K4 b N 1", drop(1, 2, KNIGHT, BLACK), Layer::RULE,
       " can't drop to : Drop(+,KNIGHT,Position(12))"},
      {"WHITE knight drop on rank 8", "4k4/9/9/9/9/9/9/9/4K4 w n 1", drop(1, 8, KNIGHT, WHITE), Layer::RULE,
       " can't drop to : Drop(-,KNIGHT,Position(18))"},
      {"WHITE pawn drop on rank 9", "4k4/9/9/9/9/9/9/9/4K4 w p 1", drop(1, 9, PAWN, WHITE), Layer::RULE,
       " can't drop to : Drop(-,PAWN,Position(19))"},
      {"drop that claims a capture", "4k4/9/9/9/9/9/9/9/4K4 b G 1", dropClaimsCapture, Layer::RULE,
       " can't drop to : " + textOf(dropClaimsCapture)},
      {"drop that claims a promotion", "4k4/9/9/9/9/9/9/9/4K4 b G 1", dropClaimsPromotion, Layer::RULE,
       " can't drop to : " + textOf(dropClaimsPromotion)},
      {"word with its spare bits set", kStart, spareBitsSet, Layer::RULE, " No such move1 : " + textOf(spareBitsSet)},
      {"pawn moves two squares", kStart, pawnTwoSteps, Layer::RULE, " No such move1 : " + textOf(pawnTwoSteps)},
      {"promotion outside the zone", kStart, pawnPromotesOnRank6, Layer::RULE,
       " illegal promote type or position : " + textOf(pawnPromotesOnRank6)},
      {"gold promotes", kStart, goldPromotes, Layer::RULE,
       " illegal promote type or position : " + textOf(goldPromotes)},
      {"king promotes", "4k4/9/9/9/9/9/9/9/4K4 w - 1", kingPromotes, Layer::RULE,
       " illegal promote type or position : " + textOf(kingPromotes)},
      {"BLACK knight stays unpromoted on rank 2", "4k4/9/9/7N1/9/9/9/9/4K4 b - 1", knightToRank2, Layer::RULE,
       " must promote to this position : " + textOf(knightToRank2)},
      {"WHITE pawn stays unpromoted on rank 9", "4k4/9/9/9/9/9/9/4p4/K8 w - 1", whitePawnToRank9, Layer::RULE,
       " must promote to this position : " + textOf(whitePawnToRank9)},
      {"no piece on the origin", kStart, fromEmpty, Layer::BOARD, " No such piece0 : " + textOf(fromEmpty)},
      {"opponent's piece on the origin", "4k4/9/9/9/9/4p4/9/9/4K4 b - 1",
       boardMoveSimpleStateValidity(5, 6, 5, 5, PAWN, PTYPE_EMPTY, false, BLACK), Layer::BOARD,
       " No such piece0 : Move(+,PAWN,Position(56)->Position(55))"},
      {"another type on the origin", kStart, wrongType, Layer::BOARD, " No such piece2  : " + textOf(wrongType)},
      {"another type promotes", "4k4/9/9/4S4/9/9/9/9/4K4 b - 1", wrongBasicType, Layer::BOARD,
       " No such piece1  : " + textOf(wrongBasicType)},
      {"onto an own piece", kStart, ontoOwnPawn, Layer::BOARD, " No move on  : " + textOf(ontoOwnPawn)},
      {"rook across a piece", kStart, rookOverPawn, Layer::BOARD, " Not space to move : " + textOf(rookOverPawn)},
      {"bishop across a piece", kStart, bishopOverPawn, Layer::BOARD, " Not space to move : " + textOf(bishopOverPawn)},
      {"capture of nothing", kStart, phantomCapture, Layer::CAPTURE, " Not such capture : " + textOf(phantomCapture)},
      {"capture not named", "4k4/9/9/9/4p4/4G4/9/9/4K4 b - 1", missedCapture, Layer::CAPTURE,
       " Not such capture : " + textOf(missedCapture)},
      {"drop onto a piece", "4k4/9/9/9/9/9/9/9/4K4 b G 1", drop(5, 9, GOLD, BLACK), Layer::BOARD,
       "drop on to piece : Drop(+,GOLD,Position(59))"},
      {"drop of a piece not in hand", "4k4/9/9/9/9/9/9/9/4K4 b S 1", drop(5, 5, GOLD, BLACK), Layer::BOARD,
       "+ don't have : GOLD"},
      {"WHITE drop of a piece not in hand", "4k4/9/9/9/9/9/9/9/4K4 w G 1", drop(5, 5, GOLD, WHITE), Layer::BOARD,
       "- don't have : GOLD"},
      {"second pawn on a file", "4k4/9/9/9/9/9/4P4/9/4K4 b P 1", drop(5, 5, PAWN, BLACK), Layer::BOARD,
       " Double Pawn : Drop(+,PAWN,Position(55))"},
  };
  for (const Refusal& r : cases) {
    const SimpleState s = stateFromSfen(r.sfen);
    {
      // The quiet form must refuse the same move and write nothing.
      StderrCapture err;
      EXPECT_FALSE(s.isValidMove(r.move, false)) << r.name;
      EXPECT_EQ(err.text(), "") << r.name;
    }
    StderrCapture err;
    // The verbose form must write exactly the text its layer produces.
    EXPECT_FALSE(s.isValidMove(r.move, true)) << r.name;
    EXPECT_EQ(err.text(), expectedText(r, s)) << r.name;
  }
}

// The board test alone reports a move that its piece cannot make at all, which the rule test
// would otherwise have refused first.
TEST(SimpleStateValidityTest, BoardTestAloneRefusesAnImpossiblePattern) {
  const SimpleState s(HIRATE);
  const Move pawnTwoSteps = boardMoveSimpleStateValidity(7, 7, 7, 5, PAWN, PTYPE_EMPTY, false, BLACK);
  // The quiet board test refuses a two-square pawn step on its own, without the rule layer.
  EXPECT_FALSE(s.isMovePossibleQuiet(pawnTwoSteps));
  StderrCapture err;
  EXPECT_FALSE(s.isMovePossibleVerbose(pawnTwoSteps));
  // The board layer reports "No such move2", where isValidMove's rule layer would already have
  // refused with "No such move1".
  EXPECT_EQ(err.text(), " No such move2 : " + textOf(pawnTwoSteps) + "\n");
}

TEST(SimpleStateValidityTest, AcceptedMoves) {
  struct Case {
    const char* name;
    const char* sfen;
    Move move;
  };
  // Accepted moves include one that leaves the own king open to the rook on file 5, so the check
  // does not look for self-check, and a lance drop on rank 2, where only rank 1 is forbidden.
  const Case cases[] = {
      {"knight promotes on rank 2", "4k4/9/9/7N1/9/9/9/9/4K4 b - 1",
       boardMoveSimpleStateValidity(2, 4, 3, 2, PKNIGHT, PTYPE_EMPTY, true, BLACK)},
      {"silver promotes leaving the zone", "4k4/9/4S4/9/9/9/9/9/4K4 b - 1",
       boardMoveSimpleStateValidity(5, 3, 4, 4, PSILVER, PTYPE_EMPTY, true, BLACK)},
      {"silver stays unpromoted leaving the zone", "4k4/9/4S4/9/9/9/9/9/4K4 b - 1",
       boardMoveSimpleStateValidity(5, 3, 4, 4, SILVER, PTYPE_EMPTY, false, BLACK)},
      {"WHITE rook promotes inside its zone", "4k4/9/9/9/9/9/9/9/r3K4 w - 1",
       boardMoveSimpleStateValidity(9, 9, 9, 7, PROOK, PTYPE_EMPTY, true, WHITE)},
      {"pawn drop beside an own promoted pawn", "4k4/9/9/9/4+P4/9/9/9/4K4 b P 1", drop(5, 6, PAWN, BLACK)},
      {"pawn drop on a file with the opponent's pawn", "4k4/9/4p4/9/9/9/9/9/4K4 b P 1", drop(5, 5, PAWN, BLACK)},
      {"move that leaves the own king attacked", "4k4/9/9/9/4r4/9/4G4/9/4K4 b - 1",
       boardMoveSimpleStateValidity(5, 7, 4, 7, GOLD, PTYPE_EMPTY, false, BLACK)},
      {"capture by a promoted bishop along its line", "4k4/9/9/9/9/3p5/9/9/+B3K4 b - 1",
       boardMoveSimpleStateValidity(9, 9, 6, 6, PBISHOP, PAWN, false, BLACK)},
      {"lance drop on rank 2", "4k4/9/9/9/9/9/9/9/4K4 b L 1", drop(1, 2, LANCE, BLACK)},
  };
  for (const Case& c : cases) {
    const SimpleState s = stateFromSfen(c.sfen);
    StderrCapture err;
    EXPECT_TRUE(s.isValidMove(c.move, true)) << c.name;
    // An accepted move writes nothing, even in verbose form.
    EXPECT_EQ(err.text(), "") << c.name;
  }
}

// Leaves of the legal move tree, counted by an independent engine. The brute-force enumerator
// keeps exactly the moves isValidMove accepts, so any rule the check gets wrong changes a count.
TEST(SimpleStateValidityTest, PerftOfBruteForceMovesMatchesReferenceCounts) {
  struct Case {
    const char* name;
    const char* sfen;
    int depth;
    std::uint64_t leaves;
  };
  // Leaf counts at the given depth; a wrong refusal or acceptance anywhere in the tree changes
  // them.
  const Case cases[] = {
      {"startpos", "startpos", 3, 25470},
      {"matsuri", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 2, 28684},
      {"max-moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 1, 593},
      {"two-piece-handicap", "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 3, 22076},
      {"pawn-drop-mate-block", "9/9/3ppp3/3lkl3/K4r3/4G4/7B1/9/9 b P 1", 3, 3112},
      {"pinned-defender-pawn-check", "3lkl3/3n1n3/4gS3/9/9/9/9/9/K3R4 b P 1", 3, 27418},
  };
  for (const Case& c : cases) EXPECT_EQ(test::bruteForcePerft(stateFromSfen(c.sfen), c.depth), c.leaves) << c.name;
}

// Move words from outside can hold anything. Whatever the word, the check must not read outside
// its tables, the quiet and verbose forms must agree, and a word it accepts must be one of the
// moves the enumerator builds from the board.
TEST(SimpleStateValidityTest, ArbitraryWordsAreRefusedUnlessTheyAreRealMoves) {
  std::mt19937 random(77);
  for (const char* sfen : {"startpos", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
                           "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1"}) {
    const SimpleState s = stateFromSfen(sfen);
    const std::vector<Move> valid = test::bruteForceValidMoves(s);
    // The words of every valid move, so that any accepted word can be looked up.
    const std::set<std::int32_t> validWords = [&] {
      std::set<std::int32_t> words;
      for (Move m : valid) words.insert(m.intValue());
      return words;
    }();
    int accepted = 0;
    // Three words in four flip one bit of a valid move and every fourth is fully random; when i %
    // 4 is 2 a second flip may hit the same bit and restore the valid word, so some words are
    // accepted.
    for (int i = 0; i < 200000; ++i) {
      std::uint32_t word = random();
      // Keep most words near real moves so that the deeper steps are reached as well.
      if (i % 4 != 0) {
        const Move base = valid[random() % valid.size()];
        word = base.uintValue() ^ (1u << (random() % 32));
        if (i % 4 == 2) word ^= (1u << (random() % 32));
      }
      const Move move = Move::makeDirect(static_cast<std::int32_t>(word));
      const bool quiet = s.isValidMove(move, false);
      bool verbose;
      {
        StderrCapture err;
        verbose = s.isValidMove(move, true);
        // The verbose form writes something exactly when it refuses.
        EXPECT_EQ(err.text().empty(), verbose) << move;
      }
      EXPECT_EQ(quiet, verbose) << move;
      // The quiet board test must match isMovePossible with verbose off.
      EXPECT_EQ(s.isMovePossibleQuiet(move), s.isMovePossible(move, false));
      if (quiet) {
        ++accepted;
        // Any accepted word must be one of the moves the enumerator builds.
        EXPECT_TRUE(validWords.count(move.intValue())) << move;
      }
    }
    // At least one accepted word per position, so the acceptance path was exercised too.
    EXPECT_GT(accepted, 0) << sfen;
  }
}

TEST(SimpleStateValidityTest, RuleTestReadsOnlyTheMove) {
  // The same word is judged the same on any position.
  const Move knightToRank2 = boardMoveSimpleStateValidity(2, 4, 3, 2, KNIGHT, PTYPE_EMPTY, false, BLACK);
  // Static: the same word gets the same verdict without any position.
  EXPECT_FALSE(SimpleState::isValidMoveByRule(knightToRank2, false));
  EXPECT_TRUE(SimpleState::isValidMoveByRule(
      boardMoveSimpleStateValidity(2, 4, 3, 2, PKNIGHT, PTYPE_EMPTY, true, BLACK), false));
  // A move from nowhere is still fine by rule; the board test refuses it.
  const Move fromEmpty = boardMoveSimpleStateValidity(5, 5, 5, 4, PAWN, PTYPE_EMPTY, false, BLACK);
  EXPECT_TRUE(SimpleState::isValidMoveByRule(fromEmpty, false));
  // The board test refuses it, since square 55 is empty in the initial position.
  EXPECT_FALSE(SimpleState(HIRATE).isMovePossible(fromEmpty, false));
}

}  // namespace
}  // namespace zuk::state

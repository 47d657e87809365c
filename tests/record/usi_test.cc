/*
 * Tests the USI text reader and writer. It covers parse of startpos and sfen, with and without
 * moves, and the board and hands fields. It checks the exact ParseError messages for malformed
 * text and for moves the position does not allow, then the move-level helpers: strToMove,
 * moveToStr, squares, piece letters, annotated moves and escape. The three-argument parse leaves
 * the initial position and fills the move list, while the two-argument form leaves the position
 * after the moves. Positions are compared by their CSA board text or by the test SFEN writer.
 */
#include "record/usi.h"

#include "record/csa.h"
#include "record/sfen_writer.h"
#include "support/initial_position_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zuk::record {
namespace {

using namespace std::string_literals;
using state::SimpleState;

// The standard starting position, and also the text sfenOf must produce for it.
const std::string INITIAL_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

std::string csaBoard(const SimpleState& s) {
  std::ostringstream os;
  os << s;
  return os.str();
}

// The message of the usi::ParseError that text raises, or a note that it raised none.
std::string parseErrorOf(const std::string& text) {
  SimpleState s;
  std::vector<Move> moves;
  try {
    usi::parse(text, s, moves);
  } catch (const usi::ParseError& e) {
    return e.what();
  }
  return "(no error)";
}

// Leading and trailing white space, tab and CR LF included, is skipped. The prefilled MOVE_INVALID
// shows that parse empties the list rather than appending to it.
TEST(UsiParseTest, StartposAloneAndWithEmptyMoveList) {
  const SimpleState initial(state::HIRATE);
  for (const std::string text : {"startpos", "startpos moves", " startpos", "\tstartpos \r\n"}) {
    SCOPED_TRACE(text);
    SimpleState s;
    std::vector<Move> moves = {MOVE_INVALID};
    usi::parse(text, s, moves);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(csaBoard(s), csaBoard(initial));
  }
}

// The board read from the initial SFEN must equal the fixed CSA text exactly, and writing startpos
// back must give the same SFEN.
TEST(UsiParseTest, InitialSfenIsTheStandardPositionByteForByte) {
  SimpleState fromSfen, fromStartpos;
  std::vector<Move> moves;
  usi::parse("sfen " + INITIAL_SFEN, fromSfen, moves);
  usi::parse("startpos", fromStartpos, moves);
  EXPECT_EQ(csaBoard(fromSfen), test::INITIAL_POSITION_CSA);
  EXPECT_EQ(csaBoard(fromSfen), csaBoard(fromStartpos));
  EXPECT_EQ(test::sfenOf(fromStartpos), INITIAL_SFEN);
  EXPECT_TRUE(fromSfen.isConsistent(true));
}

// The third move captures the bishop on 2b; with "+" it promotes, and without it the same squares
// give an unpromoted bishop move. The index checks pin the square numbering, for example 7g is 120
// and 7f is 119.
TEST(UsiParseTest, MovesAreReadInThePositionWhereTheyArePlayed) {
  SimpleState s;
  std::vector<Move> moves;
  usi::parse(" startpos moves 7g7f 3c3d 8h2b+", s, moves);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0], Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK));
  EXPECT_EQ(moves[0].from().index(), 120);
  EXPECT_EQ(moves[0].to().index(), 119);
  EXPECT_EQ(moves[1], Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE));
  EXPECT_EQ(moves[1].ptypeO(), newPtypeO(WHITE, PAWN));
  EXPECT_EQ(moves[2], Move(Position(8, 8), Position(2, 2), PBISHOP, BISHOP, true, BLACK));
  EXPECT_EQ(moves[2].from().index(), 137);
  EXPECT_EQ(moves[2].to().index(), 35);
  // The position given is the initial one, not the one after the moves.
  EXPECT_EQ(csaBoard(s), csaBoard(SimpleState(state::HIRATE)));

  // The same list is reused, and it again holds three moves, so each parse replaces its contents.
  usi::parse("startpos moves 7g7f 3c3d 8h2b", s, moves);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[2], Move(Position(8, 8), Position(2, 2), BISHOP, BISHOP, false, BLACK));
}

// After 8h2b+ 3a2b each side holds one bishop ("Bb"), WHITE's silver stands on 2b and BLACK is to
// move.
TEST(UsiParseTest, TwoArgumentFormLeavesThePositionAfterTheMoves) {
  SimpleState played;
  usi::parse("startpos moves 7g7f 3c3d 8h2b+ 3a2b", played);
  SimpleState expected;
  usi::parse("sfen lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 1", expected);
  EXPECT_EQ(test::sfenOf(played), test::sfenOf(expected));
  EXPECT_TRUE(played.isConsistent(true));
}

// The move number is optional both before "moves" and at the end of the text.
TEST(UsiParseTest, SfenWithoutMoveNumberStillReadsItsMoves) {
  SimpleState s;
  std::vector<Move> moves;
  usi::parse("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - moves 7g7f 3c3d", s, moves);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(usi::moveToStr(moves[1]), "3c3d");
  usi::parse("sfen " + INITIAL_SFEN + " moves 2g2f", s, moves);
  EXPECT_EQ(moves.size(), 1u);
  usi::parse("sfen " + INITIAL_SFEN, s, moves);
  EXPECT_TRUE(moves.empty());
  usi::parse("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -", s, moves);
  EXPECT_TRUE(moves.empty());
}

// One hands field and the counts expected after reading it.
struct HandCase {
  std::string hands;
  std::vector<std::tuple<Player, Ptype, int>> counts;
};

// A count applies to the letter after it and may have two digits ("10p"), and "1P" reads as "P".
// With only the kings on the board, 18 pawns in one hand is within the set. isConsistentPart is
// used because these positions hold fewer than forty pieces.
TEST(UsiParseTest, HandsField) {
  const std::vector<HandCase> cases = {
      {"S2Pb3p", {{BLACK, SILVER, 1}, {BLACK, PAWN, 2}, {WHITE, BISHOP, 1}, {WHITE, PAWN, 3}}},
      {"10p", {{WHITE, PAWN, 10}, {BLACK, PAWN, 0}}},
      {"P", {{BLACK, PAWN, 1}}},
      {"1P", {{BLACK, PAWN, 1}}},
      {"-", {{BLACK, PAWN, 0}, {WHITE, PAWN, 0}}},
      {"RBGSNLPrbgsnlp", {{BLACK, ROOK, 1}, {WHITE, LANCE, 1}, {WHITE, KNIGHT, 1}}},
      {"2R2B4G4S4N4L18P", {{BLACK, ROOK, 2}, {BLACK, PAWN, 18}, {WHITE, GOLD, 0}}},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.hands);
    SimpleState s;
    usi::parse("sfen 4k4/9/9/9/9/9/9/9/4K4 b " + c.hands + " 1", s);
    for (const auto& [player, ptype, count] : c.counts) EXPECT_EQ(s.handCount(player, ptype), count) << ptype;
    EXPECT_TRUE(test::isConsistentPart(s));
  }
}

// A board of only three ranks is accepted and leaves every square empty, while ten ranks are
// refused in the error cases below.
TEST(UsiParseTest, BoardField) {
  SimpleState s;
  usi::parse("sfen 9/9/9 b - 1", s);
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) EXPECT_TRUE(s.boardWord(Position(x, y)).isEmptyCell());

  // "+" before a letter promotes it: "4+p4" on the third rank puts WHITE's promoted pawn on 5c.
  usi::parse("sfen 4k4/9/4+p4/9/9/9/1+B5+r1/9/4K4 w - 1", s);
  EXPECT_EQ(s.boardWord(Position(5, 3)).ptypeO(), newPtypeO(WHITE, PPAWN));
  EXPECT_EQ(s.boardWord(Position(8, 7)).ptypeO(), newPtypeO(BLACK, PBISHOP));
  EXPECT_EQ(s.boardWord(Position(2, 7)).ptypeO(), newPtypeO(WHITE, PROOK));
  EXPECT_EQ(s.turn(), WHITE);
}

// Each pair is an input and its exact message. A message that is the bare word quotes only the
// offending field, and bytes outside printable text appear as \xNN. Empty or blank text gives an
// empty message. Piece counts combine the board and both hands, so the initial board plus "B" in
// hand is a third bishop, and two kings of one side are too many.
TEST(UsiParseTest, MalformedTextNamesTheOffendingText) {
  const std::string kings = "4k4/9/9/9/9/9/9/9/4K4";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"   ", ""},
      {"position startpos", "position"},
      {"Startpos", "Startpos"},
      {"startpos 1", "1"},
      {"startpos move 7g7f", "move"},
      {"sfen " + kings + " B - 1", "B"},
      {"sfen " + kings + " x - 1", "x"},
      // The word is named as a message quotes outside words: a NUL in it cuts no message short.
      {"sfen " + kings + " b\0 - 1"s, "b\\x00"},
      {"sfen " + kings + " b K\x1b 1", "usi: a king cannot be in hand: K\\x1b"},
      // Hands that are not SFEN: a count after its piece, a count alone, a count of 0.
      {"sfen " + kings + " b 0P 1", "0P"},
      {"sfen " + kings + " b 00P 1", "00P"},
      {"sfen " + kings + " b 03P 1", "03P"},
      {"sfen " + kings + " b P0 1", "P0"},
      {"sfen " + kings + " b P2 1", "usi: a count in hand without its piece after it: P2"},
      {"sfen " + kings + " b 2 1", "usi: a count in hand without its piece after it: 2"},
      {"sfen " + kings + " b 10 1", "usi: a count in hand without its piece after it: 10"},
      {"sfen " + kings + " b S2Pb3 1", "usi: a count in hand without its piece after it: S2Pb3"},
      {"sfen " + kings + " b 2+P 1", "2+P"},
      {"sfen " + kings + " b P- 1", "P-"},
      {"sfen " + kings + " b X 1", "Invalid piece character: X"},
      {"sfen " + kings + " b - 1 foo", "foo"},
      {"sfen " + kings + " b - foo moves", "foo"},
      {"sfen 4k4/9/9/9/9/9/9/9/4+G4 b - 1", "4k4/9/9/9/9/9/9/9/4+G4"},
      {"sfen 4+k4/9 b - 1", "4+k4/9"},
      {"sfen 4k3+ b - 1", "4k3+"},
      {"sfen 4k3+1 b - 1", "4k3+1"},
      {"sfen 4k3x b - 1", "Invalid piece character: x"},
      {"sfen 4k4x b - 1", "4k4x"},
      {"sfen 4k?4 b - 1", "usi: unknown input ?"},
      {"sfen ppppppppp1 b - 1", "ppppppppp1"},
      {"sfen 5p4 b - 1", "5p4"},
      {"sfen 8/9 b - 1", "8/9"},
      {"sfen 0k8 b - 1", "0k8"},
      {"sfen 9/9/9/9/9/9/9/9/9/9 b - 1", "9/9/9/9/9/9/9/9/9/9"},
      {"sfen ppppppppp+p b - 1", "ppppppppp+p"},
      // Fields a peer left out.
      {"sfen", "usi: sfen without board"},
      {"sfen " + kings, "usi: sfen without side to move"},
      {"sfen " + kings + " b", "usi: sfen without hands"},
      // More pieces than the set holds, and kings in hand.
      {"sfen " + kings + " b K 1", "usi: a king cannot be in hand: K"},
      {"sfen " + kings + " b k 1", "usi: a king cannot be in hand: k"},
      {"sfen " + kings + " b 3R 1", "usi: too many pieces of a kind: 3R"},
      {"sfen " + kings + " b 10P9p 1", "usi: too many pieces of a kind: 10P9p"},
      {"sfen " + kings + " b 19P 1", "usi: too many pieces of a kind: 19P"},
      {"sfen " + kings + " b 99999999999999P 1", "usi: too many pieces of a kind: 99999999999999P"},
      {"sfen " + INITIAL_SFEN.substr(0, INITIAL_SFEN.find(' ')) + " b B 1", "usi: too many pieces of a kind: B"},
      {"sfen 4k4/9/9/9/9/9/9/9/3KK4 b - 1", "usi: too many pieces of a kind: 4k4/9/9/9/9/9/9/9/3KK4"},
      {"sfen kkkkkkkkk b - 1", "usi: too many pieces of a kind: kkkkkkkkk"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseErrorOf(text), message);
  }
}

// The two-pawn refusal comes from the position set-up as a CsaIOError, not as a ParseError.
TEST(UsiParseTest, TwoPawnsOnAFileAreRefusedAsTheSetUpDoes) {
  SimpleState s;
  try {
    usi::parse("sfen 4k4/9/9/9/4P4/9/4P4/9/4K4 b - 1", s);
    FAIL() << "no exception";
  } catch (const csa::CsaIOError& e) {
    EXPECT_STREQ(e.what(), "2FU!");
  }
}

// Moves from outside are played only when the position allows them.
TEST(UsiParseTest, MovesThatThePositionDoesNotAllowAreRefused) {
  // In pinned, BLACK's bishop on 5h stands between WHITE's rook on 5e and BLACK's king on 5i. In
  // kingInCheckByRook, BLACK's rook on 5b attacks WHITE's king, so with BLACK to move, taking the
  // king is refused.
  const std::string pinned = "sfen 4k4/9/9/9/4r4/9/9/4B4/4K4 b - 1 moves ";
  const std::string kingInCheckByRook = "sfen 4k4/4R4/9/9/9/9/9/9/4K4 b - 1 moves ";
  // "7g7f 7g7f" fails because 7g is empty after the first move, and "3c3d" names WHITE's pawn
  // while BLACK is to move. "P*5a" drops a pawn on the last rank it can never leave, and "P*5e"
  // repeats a file that already holds BLACK's pawn on 5h. "pass" and "resign" are read as squares
  // and fail there.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"startpos moves 7g7e", "usi: illegal move 7g7e (not a valid move in the position)"},
      {"startpos moves 7g7f+", "usi: illegal move 7g7f+ (not a valid move in the position)"},
      {"startpos moves 7g7fx", "usi: illegal move 7g7fx (not a valid move in the position)"},
      {"startpos moves 6i5h+", "usi: illegal move 6i5h+ (not a valid move in the position)"},
      {"startpos moves 5i5h+", "usi: illegal move 5i5h+ (not a valid move in the position)"},
      {"startpos moves 2h2g", "usi: illegal move 2h2g (not a valid move in the position)"},
      {"startpos moves 5e5d", "usi: illegal move 5e5d (no piece of the side to move there)"},
      {"startpos moves 3c3d", "usi: illegal move 3c3d (no piece of the side to move there)"},
      {"startpos moves 7g7f 7g7f", "usi: illegal move 7g7f (no piece of the side to move there)"},
      {"startpos moves P*5e", "usi: illegal move P*5e (no such piece in hand)"},
      {"startpos moves K*5e", "usi: illegal move K*5e (not a piece to drop)"},
      {"startpos moves p*5e", "usi: illegal move p*5e (not a piece to drop)"},
      {"startpos moves 7g7", "usi: illegal move 7g7 (too short)"},
      {"startpos moves 7g", "usi: illegal move 7g (too short)"},
      {"startpos moves 7", "usi: illegal move 7 (too short)"},
      // A word that is no move is named whole, shown as a message quotes outside words.
      {"startpos moves 7j7f", "usi: illegal move 7j7f (7j is not a square)"},
      {"startpos moves 0g7f", "usi: illegal move 0g7f (0g is not a square)"},
      {"startpos moves 7g7\xff", "usi: illegal move 7g7\\xff (7\\xff is not a square)"},
      {"startpos moves Q*5z", "usi: illegal move Q*5z (5z is not a square)"},
      {"startpos moves pass", "usi: illegal move pass (pa is not a square)"},
      {"startpos moves resign", "usi: illegal move resign (re is not a square)"},
      {"startpos moves 7g7f\0"s, "usi: illegal move 7g7f\\x00 (not a valid move in the position)"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b P 1 moves P*5a", "usi: illegal move P*5a (not a valid move in the position)"},
      {"sfen 4k4/9/9/9/9/9/9/4P4/4K4 b P 1 moves P*5e", "usi: illegal move P*5e (not a valid move in the position)"},
      {pinned + "5h4g", "usi: illegal move 5h4g (leaves the king in check)"},
      {"sfen 4k4/9/9/9/3r5/9/9/9/4K4 b - 1 moves 5i6i", "usi: illegal move 5i6i (leaves the king in check)"},
      {kingInCheckByRook + "5b5a", "usi: illegal move 5b5a (captures a king)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseErrorOf(text), message);
  }
}

// The legal counterparts of refused cases. The king steps aside, the rook takes the bishop and the
// king takes the rook; WHITE, to move, takes the rook beside its king; and a pawn is dropped on a
// file without one.
TEST(UsiParseTest, LegalNeighboursOfRefusedMovesAreAccepted) {
  const std::vector<std::string> texts = {
      "sfen 4k4/9/9/9/4r4/9/9/4B4/4K4 b - 1 moves 5i4h 5e5h 4h5h",
      "sfen 4k4/9/9/9/3r5/9/9/9/4K4 b - 1 moves 5i4h",
      "sfen 4k4/4R4/9/9/9/9/9/9/4K4 w - 1 moves 5a5b",
      "sfen 4k4/9/9/9/9/9/9/9/4K4 b P 1 moves P*5b",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseErrorOf(text), "(no error)");
  }
}

// Moves are stored as they are read, so the failing 7f7d (a pawn moving two squares) leaves the
// first two in the list.
TEST(UsiParseTest, AfterAFailureTheMoveListHoldsTheMovesBeforeIt) {
  SimpleState s;
  std::vector<Move> moves;
  EXPECT_THROW(usi::parse("startpos moves 7g7f 3c3d 7f7d", s, moves), usi::ParseError);
  EXPECT_EQ(moves.size(), 2u);
}

// strToMove builds a move from the text and the piece on the from square, with no legality check;
// a drop has from index 0. Words shorter than two characters escape as out_of_range, although
// parse reports them as "too short".
TEST(UsiMoveTextTest, StrToMoveReadsTextWithoutJudgingIt) {
  SimpleState s;
  usi::parse("sfen 4k4/9/9/9/9/9/9/9/4K4 w p 1", s);
  const Move drop = usi::strToMove("P*5e", s);
  EXPECT_EQ(drop.to().index(), 86);
  EXPECT_EQ(drop.from().index(), 0);
  EXPECT_EQ(drop.ptypeO(), newPtypeO(WHITE, PAWN));
  EXPECT_EQ(usi::moveToStr(drop), "P*5e");

  const SimpleState initial(state::HIRATE);
  // Any fifth character marks a promotion; the validity check of the position refuses it later.
  const Move x = usi::strToMove("7g7fx", initial);
  EXPECT_TRUE(x.isPromotion());
  EXPECT_EQ(x.ptype(), PPAWN);
  EXPECT_EQ(usi::moveToStr(x), "7g7f+");

  EXPECT_THROW(usi::strToMove("7", initial), std::out_of_range);
  EXPECT_THROW(usi::strToMove("", initial), std::out_of_range);
  EXPECT_THROW(usi::strToMove("7g7", initial), usi::ParseError);
}

// The file digit 1 to 9 comes first, then the rank letter a to i in lower case; anything else, a
// high byte included, is a ParseError.
TEST(UsiMoveTextTest, Squares) {
  const std::vector<std::pair<std::string, int>> cases = {{"1a", 18},  {"5e", 86}, {"9i", 154},
                                                          {"7g", 120}, {"1i", 26}, {"9a", 146}};
  for (const auto& [text, index] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(usi::strToPosition(text).index(), index);
    EXPECT_EQ(usi::positionToStr(Position::makeDirect(index)), text);
  }
  for (const std::string bad : {"0a", "1j", "a1", "1A",
                                "\x80"
                                "a"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(usi::strToPosition(bad), usi::ParseError);
  }
}

// MOVE_INVALID, and any other move that is neither a pass nor a win, prints "resign". A drop of a
// king or a promoted type prints "!" for the piece. charToPtype accepts only uppercase letters,
// while charToPtypeO reads the case as the owner.
TEST(UsiMoveTextTest, SpecialWordsAndLetters) {
  EXPECT_EQ(usi::moveToStr(Move::makePass(BLACK)), "pass");
  EXPECT_EQ(usi::moveToStr(Move::makePass(WHITE)), "pass");
  EXPECT_EQ(usi::moveToStr(MOVE_DECLARE_WIN), "win");
  EXPECT_EQ(usi::moveToStr(MOVE_INVALID), "resign");
  EXPECT_EQ(usi::moveToStr(Move::makeDirect(0x1200)), "resign");
  EXPECT_EQ(usi::moveToStr(Move(Position(5, 5), KING, BLACK)), "!*5e");
  EXPECT_EQ(usi::moveToStr(Move(Position(5, 5), PPAWN, WHITE)), "!*5e");
  EXPECT_EQ(usi::moveToStr(Move(Position(5, 5), ROOK, WHITE)), "R*5e");

  const std::string kinds = "KRBGSNLP";
  const std::vector<Ptype> types = {KING, ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const char upper = kinds[i], lower = static_cast<char>(kinds[i] - 'A' + 'a');
    EXPECT_EQ(usi::charToPtype(upper), types[i]);
    EXPECT_EQ(usi::charToPtype(lower), PTYPE_EMPTY);
    EXPECT_EQ(usi::charToPtypeO(upper), newPtypeO(BLACK, types[i]));
    EXPECT_EQ(usi::charToPtypeO(lower), newPtypeO(WHITE, types[i]));
    EXPECT_EQ(usi::ptypeToChar(types[i]), types[i] == KING ? '!' : upper);
  }
  for (Ptype t : {PTYPE_EMPTY, PTYPE_EDGE, PPAWN, PROOK}) EXPECT_EQ(usi::ptypeToChar(t), '!');
}

// The annotated form adds "x" for a capture and "=" for a move that could promote but does not. A
// gold never promotes, and 6i5h does not reach the zone, so neither gets "=". MOVE_DECLARE_WIN is
// written "resign" here, unlike moveToStr's "win".
TEST(UsiMoveTextTest, AnnotatedMoves) {
  SimpleState after;
  usi::parse("startpos moves 7g7f 3c3d", after);
  const Move promote = usi::strToMove("8h2b+", after);
  const Move stay = usi::strToMove("8h2b", after);
  EXPECT_EQ(usi::annotatedMoveToStr(promote), "8hx2b+");
  EXPECT_EQ(usi::annotatedMoveToStr(stay), "8hx2b=");
  EXPECT_EQ(usi::annotatedMoveToStr(usi::strToMove("7g7f", SimpleState(state::HIRATE))), "7g7f");
  EXPECT_EQ(usi::annotatedMoveToStr(usi::strToMove("6i5h", SimpleState(state::HIRATE))), "6i5h");
  EXPECT_EQ(usi::annotatedMoveToStr(Move(Position(5, 5), PAWN, WHITE)), "P*5e");
  EXPECT_EQ(usi::annotatedMoveToStr(MOVE_INVALID), "resign");
  EXPECT_EQ(usi::annotatedMoveToStr(MOVE_DECLARE_WIN), "resign");
  EXPECT_EQ(usi::annotatedMoveToStr(Move::makePass(WHITE)), "pass");
  // WHITE's promotion zone is ranks g to i.
  const Move whiteSilver(Position(5, 6), Position(5, 7), SILVER, PTYPE_EMPTY, false, WHITE);
  // The silver enters 5g, inside WHITE's zone, so the unpromoted move gets "=".
  EXPECT_EQ(usi::annotatedMoveToStr(whiteSilver), "5f5g=");
  const Move whiteGold(Position(5, 6), Position(5, 7), GOLD, PTYPE_EMPTY, false, WHITE);
  EXPECT_EQ(usi::annotatedMoveToStr(whiteGold), "5f5g");
}

// escape maps "/" to "_", space to "." and "+" to "@", as the expected text shows; unescape
// restores the original.
TEST(UsiMoveTextTest, EscapeTurnsPositionTextIntoOneWordAndBack) {
  std::string text = "lnsgkgsnl/9 b +P";
  usi::escape(text);
  EXPECT_EQ(text, "lnsgkgsnl_9.b.@P");
  usi::unescape(text);
  EXPECT_EQ(text, "lnsgkgsnl/9 b +P");
}

}  // namespace
}  // namespace zuk::record

/*
 * Exercises SimpleState, a shogi position that keeps a board of piece words, forty numbered piece
 * slots, per-player hand counts, stand masks and pawn-file masks. Positions come from SFEN
 * fixtures or from setPiece calls followed by putRemainingPiecesInHand and
 * recomputeHandsAndPawnFiles, which fill the unused slots and rebuild the derived counts before
 * isConsistent is asked. The tests then drive makeMove, transferHandPiece and equality, and read
 * the results through CSA text, accessors and isConsistent. The verbose consistency check and
 * setPiece's failures are checked on the captured error stream. A subclass opens the protected
 * fields so that each invariant can be broken on purpose.
 */
#include "state/simple_state.h"

#include "record/csa.h"
#include "support/brute_force_moves.h"
#include "support/initial_position_text.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zuk::state {
namespace {

using record::csa::CsaIOError;
using test::stateFromSfen;
using test::StderrCapture;

// Renders a position through its stream operator, which writes CSA text: nine board rows, any hand
// lines, then the turn line.
std::string csaText(const SimpleState& s) {
  std::ostringstream os;
  os << s;
  return os.str();
}

// Hands, piece numbers and stand masks: everything equality leaves out.
void expectSameHands(const SimpleState& a, const SimpleState& b) {
  // Stand masks hold the piece numbers in each hand, so comparing them as well as counts catches a
  // hand that holds the right kinds under other numbers.
  for (Player p : {BLACK, WHITE}) {
    for (Ptype t : PieceStand::order) EXPECT_EQ(a.handCount(p, t), b.handCount(p, t)) << t;
    EXPECT_EQ(a.standMask(p), b.standMask(p));
  }
}

TEST(SimpleStateTest, InitialPositionCsaText) {
  const SimpleState s(HIRATE);
  EXPECT_EQ(csaText(s), test::INITIAL_POSITION_CSA);
  SimpleState white = s;
  white.setTurn(WHITE);
  std::string expected = test::INITIAL_POSITION_CSA;
  // The CSA text ends with the turn sign and a newline, so the character at size minus 2 is the
  // '+' that a WHITE turn changes to '-'.
  expected.replace(expected.size() - 2, 1, "-");
  EXPECT_EQ(csaText(white), expected);
}

TEST(SimpleStateTest, HandLinesListKindsInOrderAndOnlyForNonEmptyHands) {
  struct Case {
    const char* sfen;
    const char* handLines;
  };
  // Hand lines list kinds in the order rook, bishop, gold, silver, knight, lance, pawn, whatever
  // order the SFEN gives them, and a side with an empty hand writes no line at all, as the last
  // case shows.
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b R2P 1", "P+00HI00FU00FU\n"},
      {"4k4/9/9/9/9/9/9/9/4K4 b r2p 1", "P-00HI00FU00FU\n"},
      {"4k4/9/9/9/9/9/9/9/4K4 w PLNSGBRp 1", "P+00HI00KA00KI00GI00KE00KY00FU\nP-00FU\n"},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", ""},
  };
  for (const Case& c : cases) {
    const std::string text = csaText(stateFromSfen(c.sfen));
    // Each board row is 30 characters ("P", a row digit, nine three-character cells and a
    // newline), so skipping 9 * 30 leaves only the hand lines and the turn line.
    const std::string afterBoard = text.substr(9 * 30);
    const std::string turnLine = stateFromSfen(c.sfen).turn() == BLACK ? "+\n" : "-\n";
    EXPECT_EQ(afterBoard, std::string(c.handLines) + turnLine) << c.sfen;
  }
}

TEST(SimpleStateTest, InitialPositionPieceNumbers) {
  const SimpleState s(HIRATE);
  struct Case {
    int number;
    Player owner;
    Ptype ptype;
    Position square;
  };
  // The table pins the slot numbering of the initial position: pawns 0 to 17, knights 18 to 21,
  // silvers 22 to 25, golds 26 to 29, kings 30 and 31, lances 32 to 35, bishops 36 and 37, rooks
  // 38 and 39, each with its owner and square.
  const Case cases[] = {
      {0, BLACK, PAWN, Position(9, 7)},    {1, WHITE, PAWN, Position(9, 3)},    {16, BLACK, PAWN, Position(1, 7)},
      {17, WHITE, PAWN, Position(1, 3)},   {32, BLACK, LANCE, Position(1, 9)},  {33, BLACK, LANCE, Position(9, 9)},
      {34, WHITE, LANCE, Position(1, 1)},  {35, WHITE, LANCE, Position(9, 1)},  {18, BLACK, KNIGHT, Position(2, 9)},
      {21, WHITE, KNIGHT, Position(8, 1)}, {22, BLACK, SILVER, Position(3, 9)}, {25, WHITE, SILVER, Position(7, 1)},
      {26, BLACK, GOLD, Position(4, 9)},   {29, WHITE, GOLD, Position(6, 1)},   {30, BLACK, KING, Position(5, 9)},
      {31, WHITE, KING, Position(5, 1)},   {36, BLACK, BISHOP, Position(8, 8)}, {37, WHITE, BISHOP, Position(2, 2)},
      {38, BLACK, ROOK, Position(2, 8)},   {39, WHITE, ROOK, Position(8, 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.pieceWord(c.number), Piece(c.owner, c.ptype, c.number, c.square)) << c.number;
    // A square's board word must equal the slot's piece word, number and square included.
    EXPECT_EQ(s.boardWord(c.square), s.pieceWord(c.number)) << c.number;
  }
  // Forty low bits set: every slot is in use in the initial position.
  EXPECT_EQ(s.usedMask(), PieceMask(0xffffffffffull));
  EXPECT_EQ(s.kingSquareOf(BLACK), Position(5, 9));
  EXPECT_EQ(s.kingSquareOf(WHITE), Position(5, 1));
  // Pawn files are bits indexed by file number, so 0x3fe sets bits 1 to 9, one per file, with bit
  // 0 clear.
  EXPECT_EQ(s.pawnFileMask(BLACK), 0x3feu);
  EXPECT_EQ(s.pawnFileMask(WHITE), 0x3feu);
  // All forty pieces are on the board, so both stands are empty.
  EXPECT_EQ(PieceStand::fromState(BLACK, s), PieceStand());
  EXPECT_EQ(PieceStand::fromState(WHITE, s), PieceStand());
  EXPECT_EQ(s.turn(), BLACK);
  EXPECT_TRUE(s.isConsistent(false));
}

TEST(SimpleStateTest, DefaultPositionIsEmptyAndNotConsistent) {
  // A default-built position has no pieces and BLACK to move.
  const SimpleState s;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) EXPECT_EQ(s.boardWord(Position(x, y)), PIECE_EMPTY);
  // Direct indices that are not one of the 81 squares read as the border word rather than as
  // empty.
  EXPECT_EQ(s.boardWord(Position::makeDirect(0)), PIECE_EDGE);
  EXPECT_EQ(s.boardWord(Position::makeDirect(16)), PIECE_EDGE);
  EXPECT_EQ(s.boardWord(Position::makeDirect(255)), PIECE_EDGE);
  EXPECT_TRUE(s.usedMask().none());
  EXPECT_EQ(s.turn(), BLACK);
  // StderrCapture collects what is written to the error stream while it is alive.
  StderrCapture err;
  EXPECT_FALSE(s.isConsistent(true));
  // The verbose check writes only this one line; with nothing placed, slot 0, a pawn slot, is
  // already empty.
  EXPECT_EQ(err.text(), "pieces[0] (PAWN) =PIECE_EMPTY\n");
}

// Each fixture places pieces until one setPiece call must fail.
TEST(SimpleStateTest, FailedSetPieceReportsAndThrows) {
  struct Case {
    const char* name;
    void (*build)(SimpleState&);
    const char* message;
  };
  // Each message gives the reason, the piece type, the square (OFF for a hand, the raw index for a
  // non-square) and the owner's sign, or the raw value when the player itself is bad.
  const Case cases[] = {
      {"19th pawn",
       [](SimpleState& s) {
         // Pawn slots are shared by both players and by promoted pawns, so eighteen BLACK hand
         // pawns use them all and the WHITE pawn on 55 is the nineteenth.
         for (int i = 0; i < 18; ++i) s.setPiece(BLACK, Position(), PAWN);
         s.setPiece(WHITE, Position(5, 5), PAWN);
       },
       "zuk::SimpleState::setPiece! maybe too many pieces PAWN Position(55) -"},
      {"promoted 19th pawn",
       [](SimpleState& s) {
         for (int i = 0; i < 18; ++i) s.setPiece(WHITE, Position(), PAWN);
         s.setPiece(BLACK, Position(1, 1), PPAWN);
       },
       "zuk::SimpleState::setPiece! maybe too many pieces PPAWN Position(11) +"},
      {"second king of one player",
       [](SimpleState& s) {
         // Each player has one king slot, so a second BLACK king fails even though WHITE's king
         // slot is still free.
         s.setPiece(BLACK, Position(5, 9), KING);
         s.setPiece(BLACK, Position(), KING);
       },
       "zuk::SimpleState::setPiece! maybe too many pieces KING OFF +"},
      {"third rook",
       [](SimpleState& s) {
         s.setPiece(BLACK, Position(2, 8), ROOK);
         // A promoted rook takes a rook slot, so the BLACK hand rook that follows is the third.
         s.setPiece(WHITE, Position(8, 2), PROOK);
         s.setPiece(BLACK, Position(), ROOK);
       },
       "zuk::SimpleState::setPiece! maybe too many pieces ROOK OFF +"},
      {"occupied square",
       [](SimpleState& s) {
         s.setPiece(BLACK, Position(7, 7), PAWN);
         // The refusal names the GOLD being placed, not the pawn already on 77.
         s.setPiece(WHITE, Position(7, 7), GOLD);
       },
       "zuk::SimpleState::setPiece! square is not empty GOLD Position(77) -"},
      {"border cell", [](SimpleState& s) { s.setPiece(BLACK, Position::makeDirect(16), GOLD); },
       "zuk::SimpleState::setPiece! not a square GOLD 16 +"},
      {"square beyond the board", [](SimpleState& s) { s.setPiece(BLACK, Position::makeDirect(300), GOLD); },
       "zuk::SimpleState::setPiece! not a square GOLD 300 +"},
      {"negative square", [](SimpleState& s) { s.setPiece(WHITE, Position::makeDirect(-18), GOLD); },
       "zuk::SimpleState::setPiece! not a square GOLD -18 -"},
      {"empty type", [](SimpleState& s) { s.setPiece(BLACK, Position(5, 5), PTYPE_EMPTY); },
       "zuk::SimpleState::setPiece! not a piece type PTYPE_EMPTY Position(55) +"},
      {"edge type", [](SimpleState& s) { s.setPiece(WHITE, Position(5, 5), PTYPE_EDGE); },
       "zuk::SimpleState::setPiece! not a piece type PTYPE_EDGE Position(55) -"},
      {"type out of range", [](SimpleState& s) { s.setPiece(WHITE, Position(5, 5), static_cast<Ptype>(20)); },
       "zuk::SimpleState::setPiece! not a piece type 20 Position(55) -"},
      {"player out of range", [](SimpleState& s) { s.setPiece(static_cast<Player>(3), Position(5, 5), GOLD); },
       "zuk::SimpleState::setPiece! not a player GOLD Position(55) 3"},
  };
  // A fresh state per case, so slots used by one fixture cannot cause the next fixture's failure.
  for (const Case& c : cases) {
    SimpleState s;
    StderrCapture err;
    try {
      c.build(s);
      // Reached only if every setPiece call in the fixture returned.
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const CsaIOError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
    // The same message is also written to the error stream, followed by a newline.
    EXPECT_EQ(err.text(), std::string(c.message) + "\n") << c.name;
  }
}

TEST(SimpleStateTest, FailedSetPieceLeavesTheSlotsAsTheyWere) {
  SimpleState s;
  for (int i = 0; i < 18; ++i) s.setPiece(BLACK, Position(), PAWN);
  // A failing setPiece must claim no slot and touch no square: the used mask and square 55 are
  // compared with their values before the call.
  const PieceMask used = s.usedMask();
  StderrCapture err;
  EXPECT_THROW(s.setPiece(BLACK, Position(5, 5), PAWN), CsaIOError);
  EXPECT_EQ(s.usedMask(), used);
  EXPECT_EQ(s.boardWord(Position(5, 5)), PIECE_EMPTY);
}

TEST(SimpleStateTest, TwoUnpromotedPawnsOnAFileThrow) {
  SimpleState s;
  s.setPiece(BLACK, Position(5, 7), PAWN);
  s.setPiece(BLACK, Position(5, 4), PAWN);
  try {
    // setPiece accepted both pawns on file 5; the two-pawn rule is enforced only when the pawn
    // files are rebuilt here, which throws the CSA error "2FU!".
    s.recomputeHandsAndPawnFiles();
    ADD_FAILURE() << "no exception";
  } catch (const CsaIOError& e) {
    EXPECT_EQ(std::string(e.what()), "2FU!");
  }
}

TEST(SimpleStateTest, PawnsThatDoNotDoubleAreAccepted) {
  // One BLACK and one WHITE pawn on a file, and an unpromoted pawn next to a promoted one.
  SimpleState s;
  s.setPiece(BLACK, Position(5, 7), PAWN);
  s.setPiece(WHITE, Position(5, 3), PAWN);
  s.setPiece(BLACK, Position(4, 7), PAWN);
  s.setPiece(BLACK, Position(4, 2), PPAWN);
  // Gives every unused slot to WHITE's hand so all forty slots are in use before the consistency
  // check.
  s.putRemainingPiecesInHand(WHITE);
  EXPECT_NO_THROW(s.recomputeHandsAndPawnFiles());
  // File 4 holds both an unpromoted and a promoted BLACK pawn, yet only the unpromoted one sets
  // bit 4, and each side's pawn on file 5 sets bit 5 in its own mask.
  EXPECT_EQ(s.pawnFileMask(BLACK), (1u << 5) | (1u << 4));
  EXPECT_EQ(s.pawnFileMask(WHITE), 1u << 5);
  EXPECT_TRUE(s.isConsistent(false));
}

TEST(SimpleStateTest, UnsupportedHandicapReportsThrowsAndLeavesTheBoardCleared) {
  SimpleState s(HIRATE);
  StderrCapture err;
  try {
    // The value cast here is refused, and the board is already cleared by then, so the HIRATE
    // pieces do not survive the failed setup.
    s.setUpHandicap(static_cast<Handicap>(1));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "unsupported handicap");
  }
  EXPECT_EQ(err.text(), "unsupported handicap\n");
  EXPECT_TRUE(s.usedMask().none());
  EXPECT_EQ(s.boardWord(Position(5, 9)), PIECE_EMPTY);
  // The constructor that takes a handicap throws on an unsupported value as well.
  EXPECT_THROW(SimpleState(static_cast<Handicap>(2)), std::runtime_error);
}

TEST(SimpleStateTest, PromotedPawnTakesAPawnNumberAndNoFile) {
  SimpleState s;
  // A promoted pawn takes the lowest free pawn slot, number 0, but sets no file bit; the next pawn
  // then gets number 1 and sets bit 3 for file 3.
  s.setPiece(BLACK, Position(3, 3), PPAWN);
  EXPECT_EQ(s.boardWord(Position(3, 3)), Piece(BLACK, PPAWN, 0, Position(3, 3)));
  EXPECT_EQ(s.pawnFileMask(BLACK), 0u);
  s.setPiece(WHITE, Position(3, 7), PAWN);
  EXPECT_EQ(s.boardWord(Position(3, 7)).number(), 1);
  EXPECT_EQ(s.pawnFileMask(WHITE), 1u << 3);
}

TEST(SimpleStateTest, RemainingPiecesGoToOneHandButTheOtherKingKeepsItsOwner) {
  SimpleState s;
  s.setPiece(WHITE, Position(5, 1), KING);
  // Every unused slot, BLACK's king included, goes to WHITE's stand; that king still reports BLACK
  // as its owner and a stand square.
  s.putRemainingPiecesInHand(WHITE);
  s.recomputeHandsAndPawnFiles();
  const Piece blackKing = s.pieceWord(30);
  EXPECT_EQ(blackKing.owner(), BLACK);
  EXPECT_EQ(blackKing.ptype(), KING);
  EXPECT_TRUE(blackKing.square().isPieceStand());
  EXPECT_TRUE(s.standMask(WHITE).test(30));
  EXPECT_FALSE(s.standMask(BLACK).test(30));
  // WHITE's totals in stand order rook, bishop, gold, silver, knight, lance, pawn: a full set,
  // with only the WHITE king left on the board.
  const int totals[] = {2, 2, 4, 4, 4, 4, 18};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(s.handCount(WHITE, PieceStand::order[i]), totals[i]);
    EXPECT_EQ(s.handCount(BLACK, PieceStand::order[i]), 0);
  }
  // Kings are not counted as hand pieces, even with BLACK's king in WHITE's stand mask.
  EXPECT_EQ(s.handCount(WHITE, KING), 0);
  EXPECT_TRUE(s.isConsistent(false));
  // A king off the board has no square, so kingSquareOf gives the default Position.
  EXPECT_EQ(s.kingSquareOf(BLACK), Position());
}

TEST(SimpleStateTest, ClearingAReusedPositionForgetsItsPieces) {
  SimpleState s(HIRATE);
  s.clear();
  // clear empties every slot, not just the board, so a reused object keeps no piece words from the
  // earlier position.
  for (int number = 0; number < Piece::SIZE; ++number) EXPECT_EQ(s.pieceWord(number), PIECE_EMPTY) << number;
  // A one-king problem built in the reused object is consistent: no stale WHITE king remains.
  s.setPiece(BLACK, Position(5, 9), KING);
  s.setPiece(WHITE, Position(5, 2), GOLD);
  s.putRemainingPiecesInHand(BLACK);
  s.recomputeHandsAndPawnFiles();
  EXPECT_TRUE(s.isConsistent(false));
}

// The one-way moves of the record readers, on small fixtures that isolate each bookkeeping rule.
// The pieces the fixture leaves out wait in the hand of the side that does not move.
TEST(SimpleStateTest, OneWayMovesKeepHandsAndPawnFiles) {
  struct Case {
    const char* name;
    const char* sfen;
    Move move;
    int moverPawnsGained;                  // change of the mover's pawns in hand
    std::uint32_t blackFiles, whiteFiles;  // pawn files after the move
  };
  // Capturing a promoted pawn adds an unpromoted pawn to the hand, a promoting pawn clears its
  // file, a drop sets one, and in the last case WHITE's capture clears BLACK's file 5.
  const Case cases[] = {
      {"capture of a promoted pawn", "4k4/9/9/9/4+p4/4G4/9/9/4K4 b - 1",
       Move(Position(5, 6), Position(5, 5), GOLD, PPAWN, false, BLACK), 1, 0, 0},
      {"capture of an unpromoted pawn", "4k4/9/9/9/4p4/4G4/9/9/4K4 b - 1",
       Move(Position(5, 6), Position(5, 5), GOLD, PAWN, false, BLACK), 1, 0, 0},
      {"pawn promotes", "4k4/9/9/4P4/9/9/9/9/4K4 b - 1",
       Move(Position(5, 4), Position(5, 3), PPAWN, PTYPE_EMPTY, true, BLACK), 0, 0, 0},
      {"pawn captures and promotes", "4k4/9/4p4/4P4/9/9/9/9/4K4 b - 1",
       Move(Position(5, 4), Position(5, 3), PPAWN, PAWN, true, BLACK), 1, 0, 0},
      {"pawn drop", "4k4/9/9/9/9/9/9/9/4K4 w p 1", Move(Position(3, 4), PAWN, WHITE), -1, 0, 1u << 3},
      {"plain pawn move", "4k4/9/9/9/9/4P4/9/9/4K4 b - 1",
       Move(Position(5, 6), Position(5, 5), PAWN, PTYPE_EMPTY, false, BLACK), 0, 1u << 5, 0},
      {"white takes a pawn", "4k4/9/9/4s4/4P4/9/9/9/4K4 w - 1",
       Move(Position(5, 4), Position(5, 5), SILVER, PAWN, false, WHITE), 1, 0, 0},
  };
  for (const Case& c : cases) {
    const Player mover = c.move.player();
    // The second argument sends the pieces the SFEN leaves out to the side not moving, so the
    // mover's pawn count changes only by what the move itself does.
    SimpleState s = stateFromSfen(c.sfen, alt(mover));
    ASSERT_TRUE(s.isConsistent(true)) << c.name;
    // Each fixture move must pass the validity check, so the bookkeeping checks below run only on
    // moves the checker accepts.
    ASSERT_TRUE(s.isValidMove(c.move, true)) << c.name;
    const int pawnsBefore = s.handCount(mover, PAWN);
    const int otherPawnsBefore = s.handCount(alt(mover), PAWN);
    s.makeMove(c.move);
    EXPECT_EQ(s.turn(), alt(mover)) << c.name;
    EXPECT_EQ(s.handCount(mover, PAWN), pawnsBefore + c.moverPawnsGained) << c.name;
    EXPECT_EQ(s.handCount(alt(mover), PAWN), otherPawnsBefore) << c.name;
    EXPECT_EQ(s.pawnFileMask(BLACK), c.blackFiles) << c.name;
    EXPECT_EQ(s.pawnFileMask(WHITE), c.whiteFiles) << c.name;
    // ptypeO carries owner and type, so this checks that the piece landed with the move's
    // resulting type, promoted or not.
    EXPECT_EQ(s.boardWord(c.move.to()).ptypeO(), c.move.ptypeO()) << c.name;
    // A drop has no origin square to check.
    if (!c.move.isDrop()) {
      EXPECT_EQ(s.boardWord(c.move.from()), PIECE_EMPTY) << c.name;
    }
    EXPECT_TRUE(s.isConsistent(true)) << c.name;
  }
}

TEST(SimpleStateTest, CapturedPieceKeepsItsNumberAndComesBackByDrop) {
  SimpleState s = stateFromSfen("4k4/9/9/9/4+r4/4G4/9/9/4K4 b - 1", WHITE);
  // Capturing the promoted rook puts it in BLACK's hand unpromoted, under its own number and now
  // owned by BLACK.
  const int rookNumber = s.boardWord(Position(5, 5)).number();
  s.makeMove(Move(Position(5, 6), Position(5, 5), GOLD, PROOK, false, BLACK));
  EXPECT_EQ(s.pieceWord(rookNumber), Piece(BLACK, ROOK, rookNumber, Position()));
  EXPECT_TRUE(s.standMask(BLACK).test(rookNumber));
  EXPECT_EQ(s.handCount(BLACK, ROOK), 1);
  // A pass gives the turn back to BLACK so the rook can be dropped at once.
  s.makeMove(Move::makePass(WHITE));
  EXPECT_EQ(s.turn(), BLACK);
  s.makeMove(Move(Position(1, 1), ROOK, BLACK));
  // The drop reuses the captured piece's number, and BLACK's stand mask empties because the rook
  // was its only hand piece.
  EXPECT_EQ(s.boardWord(Position(1, 1)), Piece(BLACK, ROOK, rookNumber, Position(1, 1)));
  EXPECT_EQ(s.handCount(BLACK, ROOK), 0);
  EXPECT_TRUE(s.standMask(BLACK).none());
  EXPECT_TRUE(s.isConsistent(true));
}

TEST(SimpleStateTest, PassOnlyChangesTheSideToMove) {
  SimpleState s(HIRATE);
  const SimpleState before = s;
  s.makeMove(Move::makePass(BLACK));
  EXPECT_EQ(s.turn(), WHITE);
  // Restoring the turn must give a position equal to the one before the pass; hands are compared
  // separately because equality ignores them.
  s.setTurn(BLACK);
  EXPECT_EQ(s, before);
  expectSameHands(s, before);
}

TEST(SimpleStateTest, EqualityComparesBoardTurnAndPawnFilesButNotHands) {
  const SimpleState blackHolds = stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
  const SimpleState whiteHolds = stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b g 1");
  // A gold in BLACK's hand and the same gold in WHITE's hand compare equal, since hands are not
  // part of equality.
  EXPECT_TRUE(blackHolds == whiteHolds);
  EXPECT_NE(blackHolds.handCount(BLACK, GOLD), whiteHolds.handCount(BLACK, GOLD));

  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Each unequal pair differs in one thing only: the turn, a king's square, a pawn's owner or a
  // pawn's promotion.
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "4k4/9/9/9/9/9/9/9/4K4 w - 1", false},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "4k4/9/9/9/9/9/9/9/3K5 b - 1", false},
      {"4k4/9/9/9/9/9/9/4P4/4K4 b - 1", "4k4/9/9/9/9/9/9/4p4/4K4 b - 1", false},
      {"4k4/9/9/9/9/9/9/4P4/4K4 b - 1", "4k4/9/9/9/9/9/9/4+P4/4K4 b - 1", false},
      // Piece numbers differ (gold placed before or after the pawn) but the board is the same.
      {"4k4/9/9/9/9/9/9/4P4/4KG3 b - 1", "4k4/9/9/9/9/9/9/4P4/4KG3 b - 1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(stateFromSfen(c.a) == stateFromSfen(c.b), c.equal) << c.a << " / " << c.b;
}

TEST(SimpleStateTest, TransferHandPieceMovesOnePieceAndKeepsNumbers) {
  // BLACK holds two rooks and two pawns; WHITE holds the g and, through the second argument, every
  // piece the SFEN leaves out.
  const SimpleState source = stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b 2R2Pg 1", WHITE);
  // Moves one ROOK from BLACK's hand to WHITE's and returns a new state; source is const and stays
  // as it was.
  const SimpleState moved = transferHandPiece(source, BLACK, WHITE, ROOK);
  EXPECT_EQ(moved.handCount(BLACK, ROOK), 1);
  EXPECT_EQ(moved.handCount(WHITE, ROOK), 1);
  for (Player p : {BLACK, WHITE})
    for (Ptype t : {BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN})
      EXPECT_EQ(moved.handCount(p, t), source.handCount(p, t)) << t;
  // The lower-numbered rook is the one given away.
  EXPECT_EQ(moved.pieceWord(38).owner(), WHITE);
  EXPECT_EQ(moved.pieceWord(39).owner(), BLACK);
  // Only ownership changes: every slot keeps its square, so the rook given away stays in a stand.
  for (int number = 0; number < Piece::SIZE; ++number)
    EXPECT_EQ(moved.pieceWord(number).square(), source.pieceWord(number).square()) << number;
  EXPECT_TRUE(moved.isConsistent(true));
  EXPECT_EQ(moved.turn(), source.turn());
  // Equality ignores hands, so the transfer leaves the two states equal.
  EXPECT_EQ(moved, source);

  // BLACK holds no silver, so asking to transfer one changes nothing, not even a piece word.
  const SimpleState unchanged = transferHandPiece(source, BLACK, WHITE, SILVER);
  expectSameHands(unchanged, source);
  for (int number = 0; number < Piece::SIZE; ++number)
    EXPECT_EQ(unchanged.pieceWord(number), source.pieceWord(number)) << number;
}

TEST(SimpleStateTest, TransferHandPieceKeepsAOneKingProblemOneKinged) {
  // Every hand piece written out, so BLACK's king slot stays out of use.
  const SimpleState source = stateFromSfen("4k4/9/9/9/9/9/9/9/9 b S2r2b4g3s4n4l18p 1");
  // With every hand piece written out there are no leftovers to fill slot 30, BLACK's king slot.
  ASSERT_FALSE(source.isPieceInUse(30));
  ASSERT_TRUE(source.isConsistent(true));
  // The transfer must not take the spare king slot; WHITE's three silvers become four.
  const SimpleState moved = transferHandPiece(source, BLACK, WHITE, SILVER);
  EXPECT_FALSE(moved.isPieceInUse(30));
  EXPECT_EQ(moved.handCount(WHITE, SILVER), 4);
  EXPECT_TRUE(moved.isConsistent(true));
}

// A position whose fields a test may break, to show that the self-check finds each break.
class BreakableState : public SimpleState {
 public:
  // The setters write straight into the protected arrays and skip all bookkeeping, so each one
  // breaks exactly the invariant it touches.
  explicit BreakableState(const SimpleState& s) : SimpleState(s) {}
  void setBoard(Position square, Piece p) { board_[square.index()] = p; }
  void setPieceWord(int number, Piece p) { pieces_[number] = p; }
  // Stand counts are indexed by player and by the type's offset from KING.
  void setCount(Player p, Ptype t, int n) { standCount_[playerToIndex(p)][t - KING] = static_cast<std::int8_t>(n); }
  void setPawnFiles(Player p, std::uint32_t files) { pawnMask_[playerToIndex(p)] = files; }
  void unuse(int number) { usedMask_.reset(number); }
};

TEST(SimpleStateTest, ConsistencyCheckFindsEachKindOfBreak) {
  // A BLACK pawn on 57 and a gold in BLACK's hand, with the leftovers in WHITE's hand; the asserts
  // below pin the pawn to slot 0 and the gold to slot 26, which the expected texts name.
  const SimpleState base = stateFromSfen("4k4/9/9/9/9/9/4P4/9/4K4 b G 1", WHITE);
  const int pawn = base.boardWord(Position(5, 7)).number();
  // The gold is BLACK's only hand piece, so it is the lowest number in BLACK's stand mask.
  const int gold = base.standMask(BLACK).lowestNumber();
  const Piece pawnWord = base.pieceWord(pawn);
  struct Case {
    const char* name;
    // Case functions are captureless lambdas, so the numbers and the pawn word are passed in
    // rather than captured.
    void (*breakIt)(BreakableState&, int pawn, int gold, Piece pawnWord);
    std::string firstLine;
  };
  // Each case breaks one field behind the bookkeeping; the text is the first line the verbose
  // check writes for that break.
  const Case cases[] = {
      {"board word names another square", [](BreakableState& s, int, int, Piece w) { s.setBoard(Position(5, 6), w); },
       "Piece(+,PAWN,num=0,Position(57)) must be put at Position(56)"},
      {"board word of an unused number", [](BreakableState& s, int pawnNumber, int, Piece) { s.unuse(pawnNumber); },
       "NotUsed, num=0"},
      {"board and piece words differ",
       [](BreakableState& s, int pawnNumber, int, Piece w) { s.setPieceWord(pawnNumber, w.promote()); },
       "board[Position(57)]!=piece[0]"},
      {"piece word of the wrong kind",
       [](BreakableState& s, int pawnNumber, int, Piece w) {
         const Piece silver(BLACK, SILVER, pawnNumber, w.square());
         s.setPieceWord(pawnNumber, silver);
         // Board and slot are changed together, so the only fault left is a pawn slot holding a
         // silver.
         s.setBoard(w.square(), silver);
       },
       "ptype of piece[0]=SILVER"},
      {"promoted piece in hand",
       [](BreakableState& s, int, int goldNumber, Piece) {
         s.setPieceWord(goldNumber, Piece(BLACK, PSILVER, goldNumber, Position()));
       },
       "ptype of piece[26]=PSILVER"},
      {"hand piece with another number",
       [](BreakableState& s, int, int goldNumber, Piece) {
         // The gold stays in slot 26 but its word carries number 27.
         s.setPieceWord(goldNumber, Piece(BLACK, GOLD, 27, Position()));
       },
       "pieces[26] (GOLD) =Piece(+,GOLD,num=27,OFF)"},
      {"piece word with bit 15 set, which line walks pass through",
       [](BreakableState& s, int, int, Piece w) { s.setBoard(w.square(), Piece::makeDirect(w.intValue() | 0x8000)); },
       "board[Position(57)] holds the damaged word 0x000a8058"},
      {"piece word with bit 14 set",
       [](BreakableState& s, int, int, Piece w) { s.setBoard(w.square(), Piece::makeDirect(w.intValue() | 0x4000)); },
       "board[Position(57)] holds the damaged word 0x000a4058"},
      {"empty word with an owner",
       [](BreakableState& s, int, int, Piece) {
         s.setBoard(Position(5, 5), Piece::makeDirect(static_cast<std::int32_t>(0xffff8000u)));
       },
       "board[Position(55)] holds the damaged word 0xffff8000"},
      {"hand count", [](BreakableState& s, int, int, Piece) { s.setCount(BLACK, GOLD, 2); },
       "count stand BLACK GOLD inconsistent"},
      {"pawn files", [](BreakableState& s, int, int, Piece) { s.setPawnFiles(WHITE, 1u << 9); },
       "pawnMask 000010000!=000010000 || 000000001!=000000000"},
  };
  // The expected texts name num=0 and piece[26], so the cases only make sense if these numbers
  // hold.
  ASSERT_EQ(pawn, 0);
  ASSERT_EQ(gold, 26);
  for (const Case& c : cases) {
    BreakableState s(base);
    // Every case starts from a consistent copy, so the failure below comes from the break alone.
    ASSERT_TRUE(s.isConsistent(false));
    c.breakIt(s, pawn, gold, pawnWord);
    // The quiet form must detect the same break.
    EXPECT_FALSE(s.isConsistent(false)) << c.name;
    StderrCapture err;
    EXPECT_FALSE(s.isConsistent(true)) << c.name;
    const std::string text = err.text();
    // Only the first line is compared, since some reports go on with the board text.
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine) << c.name;
  }
}

TEST(SimpleStateTest, HandCountFailureShowsTheBoardAndBothCounts) {
  BreakableState s(stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1", WHITE));
  // A stored pawn count of 3 against the 18 pawns WHITE really holds, all of them leftovers from
  // the SFEN.
  s.setCount(WHITE, PAWN, 3);
  StderrCapture err;
  EXPECT_FALSE(s.isConsistent(true));
  // The report gives the reason line, the board in CSA text, then the stored and the recomputed
  // counts.
  EXPECT_EQ(err.text(), "count stand WHITE PAWN inconsistent\n" + csaText(s) + "3 18\n");
}

// Random games played with the one-way moves keep every invariant and all forty pieces.
TEST(SimpleStateTest, RandomGamesStayConsistent) {
  // A fixed seed, so a failing game repeats move for move.
  std::mt19937 random(20240601);
  for (const char* start : {"startpos", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"}) {
    for (int game = 0; game < 4; ++game) {
      SimpleState s = stateFromSfen(start);
      // Up to 80 plies per game, 4 games from each of the 2 starts; a game stops early when the
      // side to move has no legal move.
      for (int ply = 0; ply < 80; ++ply) {
        const std::vector<Move> moves = test::bruteForceLegalMoves(s);
        if (moves.empty()) break;
        const Move move = moves[random() % moves.size()];
        s.makeMove(move);
        ASSERT_TRUE(s.isConsistent(true)) << move;
        // Hand pieces plus occupied squares must add up to forty after each move, so no move
        // creates or loses a piece.
        int pieces = 0;
        for (Player p : {BLACK, WHITE})
          for (Ptype t : PieceStand::order) pieces += s.handCount(p, t);
        for (int x = 1; x <= 9; ++x)
          for (int y = 1; y <= 9; ++y) pieces += s.boardWord(Position(x, y)).isPiece();
        EXPECT_EQ(pieces, 40);
      }
    }
  }
}

TEST(SimpleStateTest, DumpWritesTheBoardText) {
  const SimpleState s(HIRATE);
  StderrCapture err;
  // dump writes the CSA text and a newline to the error stream and returns true.
  EXPECT_TRUE(s.dump());
  EXPECT_EQ(err.text(), std::string(test::INITIAL_POSITION_CSA) + "\n");
}

}  // namespace
}  // namespace zuk::state

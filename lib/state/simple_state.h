#ifndef ZUK_STATE_SIMPLE_STATE_H
#define ZUK_STATE_SIMPLE_STATE_H

#include "core/basic_type.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::state {

// The only set-up we support is the even game.
enum Handicap : int { HIRATE = 0 };

// The position without any attack bookkeeping: what stands on every square, where each of the
// forty pieces is, the hands, the files holding each player's unpromoted pawn, and the side to
// move. Positions are set up in this form (the initial position, CSA or USI text, the book) and
// game records store it; NumEffectState adds the attack tables on top of it.
//
// Every piece keeps the number it got when it was placed for the life of the position, and the
// numbers are fixed by kind (pawns 0-17, knights 18-21, silvers 22-25, golds 26-29, kings 30-31,
// lances 32-35, bishops 36-37, rooks 38-39), so masks of piece numbers describe sets of pieces
// without looking at the board. The board has 256 cells indexed by Position with a border of
// PIECE_EDGE words, so line walks stop at the edge without bounds tests.
//
// Set-up: clear() or construction, then setPiece() calls (optionally putRemainingPiecesInHand())
// closed by recomputeHandsAndPawnFiles(), which the hand counts depend on. The one-way moves and
// makeMove() trust their arguments; callers that hold words from outside check them first with
// isValidMove().
class SimpleState {
 public:
  SimpleState();
  explicit SimpleState(Handicap h);
  // Virtual so that a NumEffectState can be destroyed through a SimpleState pointer.
  virtual ~SimpleState();
  SimpleState(const SimpleState&) = default;
  SimpleState& operator=(const SimpleState&) = default;

  // Empty board, empty hands, BLACK to move; no slot is in use.
  void clear();
  // Places one piece (square 0: into the owner's hand) into the first free slot of its basic
  // type. Throws record::csa::CsaIOError when there is no such slot ("maybe too many pieces"),
  // when the square is neither 0 nor a board square, when it is already occupied, or when the
  // type or the owner is not one of a piece.
  void setPiece(Player owner, Position square, Ptype ptype);
  // Every slot not in use goes to player's hand (the opponent's king slot stays the opponent's).
  void putRemainingPiecesInHand(Player player);
  // Recounts the hands from the stand masks and rebuilds the pawn files; two unpromoted pawns of
  // one player on one file throw record::csa::CsaIOError "2FU!" and leave the position unusable.
  void recomputeHandsAndPawnFiles();
  // Clears, then sets up the standard initial position; any other handicap throws
  // std::runtime_error "unsupported handicap".
  void setUpHandicap(Handicap h);

  // One-way moves of the side to move; the turn is left as it is. promoteMask is 0 or
  // Move::PROMOTION_BIT.
  void doSimpleMove(Position from, Position to, int promoteMask);
  void doCaptureMove(Position from, Position to, Piece captured, int promoteMask);
  void doDropMove(Position to, Ptype ptype);
  // Any kind of move (decided by the destination, not by the move's captured field) or a pass,
  // then the other side is to move.
  void makeMove(Move move);

  // Readers.
  Piece boardWord(Position square) const { return board_[square.index()]; }
  Piece pieceWord(int number) const { return pieces_[number]; }
  Player sideToMove() const { return turn_; }
  Player turn() const { return turn_; }
  void setTurn(Player p) { turn_ = p; }
  void changeTurn() { turn_ = alt(turn_); }
  Piece kingPiece(Player p) const { return pieces_[Piece::kingNumber(p)]; }
  // Square 0 when the player has no king on the board (checkmate problems may have one king).
  Position kingSquareOf(Player p) const { return kingPiece(p).square(); }
  // Pieces of a basic type in p's hand (always 0 for KING and for types that cannot be held).
  int handCount(Player p, Ptype t) const {
    return isBasic(t) && t <= ROOK ? standCount_[playerToIndex(p)][t - KING] : 0;
  }
  bool hasPieceOnStand(Player p, Ptype t) const { return handCount(p, t) != 0; }
  // Bit x (1..9) set while p has an unpromoted pawn on file x.
  std::uint32_t pawnFileMask(Player p) const { return pawnMask_[playerToIndex(p)]; }
  bool isPawnMaskSet(Player p, int x) const { return (pawnFileMask(p) >> x) & 1; }
  // The piece numbers that p holds in hand, and the numbers in use.
  PieceMask standMask(Player p) const { return standMask_[playerToIndex(p)]; }
  PieceMask usedMask() const { return usedMask_; }
  bool isPieceInUse(int number) const { return usedMask_.test(number); }

  // Self-check of the invariants; with show set the first failure is described on the error
  // stream.
  bool isConsistent(bool show = true) const;
  // Writes the CSA board text and a newline to the error stream; false when the stream failed.
  bool dump() const;

  // Move checks against this position. None tests whether the mover's king is left in check,
  // whether a pawn drop mates, or repetition. With show set the first reason for refusal is
  // written to the error stream.
  // The move belongs to the side to move, obeys the rules of its piece type and fits the board.
  bool isValidMove(Move move, bool show = true) const;
  // What the piece type allows regardless of the other pieces: pattern, ranks, promotion.
  static bool isValidMoveByRule(Move move, bool show);
  // The piece is there, its way is free, the captured type matches, the hand holds the dropped
  // piece and a pawn drop makes no second pawn on a file.
  bool isMovePossible(Move move, bool show) const;
  bool isMovePossibleQuiet(Move move) const;
  bool isMovePossibleVerbose(Move move) const;

 protected:
  // Board words by Position; every cell that is not one of the 81 squares holds PIECE_EDGE.
  Piece board_[Position::SIZE];
  // Piece words by number; a piece in hand has square 0.
  Piece pieces_[Piece::SIZE];
  PieceMask standMask_[PLAYER_SIZE];
  std::uint32_t pawnMask_[PLAYER_SIZE];
  // Hand counts by Ptype - KING (KING, GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK).
  std::int8_t standCount_[PLAYER_SIZE][8];
  Player turn_;
  PieceMask usedMask_;

 private:
  template <bool Show>
  bool isMovePossibleImpl(Move move) const;
  template <bool Show>
  bool isDropPossible(Move move) const;
  template <bool Show>
  bool isBoardMovePossible(Move move) const;
  void countHands();
  void rebuildPawnFiles();
};

// The bit of a square's file (1..9) in a pawn-file mask.
constexpr std::uint32_t fileBit(Position square) { return 1u << square.x(); }

// Same side to move, same pawn files and the same piece type and owner on each of the 81
// squares. Piece numbers and the pieces in hand are not compared: callers that care about the
// hands compare them themselves.
bool operator==(const SimpleState& a, const SimpleState& b);

// A copy of source in which giver's lowest-numbered piece of type ptype in hand has gone to
// receiver's hand; equal to source when giver holds no such piece.
SimpleState transferHandPiece(const SimpleState& source, Player giver, Player receiver, Ptype ptype);

// The CSA board text: rows P1 to P9, a hand line for each player that holds something
// (BLACK first), and the side to move.
std::ostream& operator<<(std::ostream& os, const SimpleState& state);

}  // namespace zuk::state

#endif

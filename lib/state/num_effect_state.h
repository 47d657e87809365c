#ifndef ZUK_STATE_NUM_EFFECT_STATE_H
#define ZUK_STATE_NUM_EFFECT_STATE_H

#include "core/basic_type.h"
#include "state/effect_set.h"
#include "state/effect_table.h"
#include "state/king8_info.h"
#include "state/move_undo_record.h"
#include "state/simple_state.h"
#include "state/square_set.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::state {

struct MakeUnmakeAccess;

// The position every generator, evaluation and search works on: a SimpleState plus complete
// attack bookkeeping, kept up to date incrementally by the make and undo operations instead of
// being recomputed: which pieces attack each cell, which pieces stand on attacked cells, where
// every long line ends and which long line stops on which piece, pins and king lines, the
// King8Info of both kings, and the change sets of the last move made with recording.
//
// Everything is fixed-size inside the object, so copying is plain and nothing is allocated on
// make or undo. The object lies on a 16-byte boundary wherever it lives (the move code saves
// and restores the two players' king lines as one aligned 16-byte block).
//
// The change sets (changedEffects, changedPieces, effectedChanged) are no invariant of the
// position: they describe the last recorded make and are read only right after one. Word 0 of
// each changedEffects set all ones reads as "everything changed" for the squares it holds.
class alignas(16) NumEffectState : public SimpleState, public misc::Align16New {
 public:
  // Full rebuild of the attack bookkeeping from a plain position.
  explicit NumEffectState(const SimpleState& state = SimpleState(HIRATE));
  NumEffectState(const NumEffectState&) = default;
  NumEffectState& operator=(const NumEffectState&) = default;
  ~NumEffectState() override;

  // The attack word of a square: attacking pieces, long-line flags and both players' counts.
  const EffectSet& effectSet(Position square) const { return effectTable_.effectSet(square); }
  int countEffect(Player p, Position square) const { return effectSet(square).countEffect(p); }
  bool hasEffectAt(Player p, Position square) const { return effectSet(square).hasEffect(p); }
  template <Player P>
  bool hasEffectAt(Position square) const {
    return effectSet(square).hasEffect(P);
  }
  // Whether the piece with this number attacks the square.
  bool hasEffectByNumber(int number, Position square) const { return effectSet(square).test(number); }
  // P's pieces that attack the square.
  PieceMask attackersOf(Player p, Position square) const { return effectSet(square) & onBoardMask(p); }

  // Per player: the player's pieces on the board; the promoted pieces on the board.
  PieceMask onBoardMask(Player p) const { return onBoardMask_[playerToIndex(p)]; }
  PieceMask piecesOnBoard(Player p) const { return onBoardMask(p); }
  PieceMask promotedMask() const { return promotedMask_; }
  // Per player P: the pieces of either owner on a square P attacks.
  PieceMask effectedMask(Player p) const { return effectTable_.effectedMask[playerToIndex(p)]; }

  // The long-line end of piece 32-39 in absolute direction d (BLACK's frame).
  Position longEffectEnd(int number, Direction d) const { return effectTable_.longEffectEnds.end(number, d); }
  const LongEffectEndTable& longEffectEnds() const { return effectTable_.longEffectEnds; }
  // The long-range piece whose line, travelling in absolute direction d, stops on this piece;
  // EffectedPieceTable::NONE when none.
  int effectedPiece(int number, Direction d) const { return effectTable_.effectedPieceTable.get(number, d); }
  const EffectedPieceTable& effectedPieceTable() const { return effectTable_.effectedPieceTable; }

  // Pins and king lines are kept by the pin code; 0 until it has run.
  PieceMask pinMask(Player p) const { return pinMask_[playerToIndex(p)]; }
  Position kingLineEnd(Player p, Direction d) const { return Position::makeDirect(kingLineEnds_[playerToIndex(p)][d]); }
  std::uint64_t king8Info(Player p) const { return king8Infos_[playerToIndex(p)]; }

  // The change sets of the last recorded move.
  const SquareSet& changedEffects(Player p) const { return effectTable_.changedEffects[playerToIndex(p)]; }
  PieceMask changedPieces() const { return effectTable_.changedPieces; }
  PieceMask effectedChanged(Player p) const { return effectTable_.effectedChanged[playerToIndex(p)]; }

  const EffectTable& effectTable() const { return effectTable_; }

  // Pins, king lines and neighbourhood summaries
  //
  // Walks the eight lines from P's king on `king`, stores the first occupied cell of each in
  // P's king lines and returns the pieces (of either owner) that stand alone between that king
  // and a long line of P's opponent aimed at it; the caller stores the mask. A square of 0 (no
  // king) returns an empty mask and writes nothing.
  template <Player P>
  PieceMask computePins(Position king);
  PieceMask computePins(Position king, Player p);
  // computePins for P's king as it stands, stored into pinMask(P).
  void recomputePins(Player p);
  // P's own pinned pieces found from the board and the attack sets only, without the pin mask,
  // the king lines or the effected-piece table: the independent answer the self-check compares.
  PieceMask pinnedPiecesByEffect(Position king, Player p) const;
  // P's own pieces pinned to P's king.
  PieceMask pinnedPieces(Player p) const { return pinMask(p) & onBoardMask(p); }
  // Recomputes P's King8Info while P's king is on the board.
  template <Player P>
  void updateKing8Info();

  // Attack queries
  //
  // Appends P's pieces that attack the square, in increasing number.
  void findAttackers(Player p, Position square, PieceVector& out) const;
  // The least valuable piece in the mask (pawns, lances, then knights, silvers, golds, then
  // bishops, rooks, then the kings); PIECE_EMPTY for an empty mask.
  Piece selectCheapPiece(PieceMask mask) const;
  // P's most valuable piece that the opponent attacks; PIECE_EMPTY when none.
  Piece findThreatenedPiece(Player p) const;
  // Whether P attacks `target` once the piece on `ignored` is taken away. `ignored` is next to
  // the target or on a line to it with only empty cells between.
  template <Player P>
  bool hasEffectIgnoringSquare(Position target, Position ignored) const;
  // Whether some attacker of P on the square (unpromoted knights excepted) has a long-range
  // piece of P directly behind it.
  bool hasAdditionalEffect(Position square, Player p) const;
  // Whether some attacker of P's opponent on the square has a long-range piece of P directly
  // behind it, which gains an attack on the square when that attacker moves onto it.
  bool hasSupportBehindOpponentAttacker(Position square, Player p) const;

  // Self-checks
  //
  // Compares the kept bookkeeping with a rebuild from scratch; with showError set the first
  // difference is described on the error stream.
  bool isConsistent(bool showError = true) const;
  // Whether this state's change sets cover every difference from `previous`, the state before
  // `move` was made with recording.
  bool isConsistentAfterMove(const NumEffectState& previous, Move move, bool showError = true) const;
  // The position, then every square's piece and attack set, then the hands.
  void printWithEffects(std::ostream& os) const;

  // Move validity: the board test of SimpleState, except that a board move is possible when
  // the moving piece attacks the destination in this position.
  bool isMovePossible(Move move, bool show) const;
  bool isMovePossibleQuiet(Move move) const;
  bool isMovePossibleVerbose(Move move) const;

  // Make, callback and undo
  //
  // In-place make and undo of one move of player P, the side to move; the make-callback-undo
  // wrappers of state/apply_move.h run them around the caller's function. Apply keeps every
  // attack set, pin, king line and King8Info exact and fills the record; revert takes the
  // move back with that record. Neither touches the turn or the pawn files, and nothing is
  // checked: the move must be legal. promoteMask is 0 or Move::PROMOTION_BIT.
  template <Player P>
  void applyDrop(Position to, Ptype ptype, DropUndoRecord& record);
  template <Player P>
  void revertDrop(Position to, Ptype ptype, const DropUndoRecord& record);
  template <Player P>
  void applySimpleMove(Position from, Position to, int promoteMask, SimpleMoveUndoRecord& record);
  template <Player P>
  void revertSimpleMove(Position from, Position to, const SimpleMoveUndoRecord& record);
  template <Player P>
  void applyCapture(Position from, Position to, Piece captured, int promoteMask, CaptureUndoRecord& record);
  template <Player P>
  void revertCapture(Position from, Position to, Piece captured, const CaptureUndoRecord& record);
  // One-way moves of the side to move for the game history: the pawn files follow, the turn
  // does not. They hide SimpleState's forms, which would leave the attack bookkeeping stale.
  void doDropMove(Position to, Ptype ptype);
  void doSimpleMove(Position from, Position to, int promoteMask);
  void doCaptureMove(Position from, Position to, Piece captured, int promoteMask);
  // Any move or a pass, then the other side is to move; the change sets describe the move (a
  // pass leaves them empty).
  void makeMove(Move move);
  // A pass made and taken back around a callback: the turn flips each time; the change sets
  // read empty while the pass is made (it changes no attack) and, once it is taken back,
  // "everything changed" as after any undo, with effectedChanged restored from the record.
  void applyPass(PassUndoRecord& record);
  void revertPass(const PassUndoRecord& record);

  // SimpleState's set-up would change the pieces under the attack bookkeeping and leave it
  // stale; a position is set up as a SimpleState and then converted.
  void clear() = delete;
  void setPiece(Player owner, Position square, Ptype ptype) = delete;
  void putRemainingPiecesInHand(Player player) = delete;
  void recomputeHandsAndPawnFiles() = delete;
  void setUpHandicap(Handicap h) = delete;

 protected:
  EffectTable effectTable_;
  PieceMask onBoardMask_[PLAYER_SIZE];
  PieceMask promotedMask_;
  PieceMask pinMask_[PLAYER_SIZE];
  alignas(16) std::uint8_t kingLineEnds_[PLAYER_SIZE][SHORT8_DIRECTION_SIZE];
  std::uint64_t king8Infos_[PLAYER_SIZE];

 private:
  // The masks derived from the pieces and the rebuilt effects: on-board, promoted, attacked.
  void rebuildPieceMasks();

  // Make, callback and undo: the steps the kinds of move share, and the wrappers' access to
  // the pawn files.
  struct MoveSteps;
  friend struct MakeUnmakeAccess;
};

// Attack queries
//
// The number of P's long-range pieces lined up behind P's attackers of the square; the count
// stops at 2, since callers only tell 0, 1 and two or more apart.
int countAdditionalEffects(const NumEffectState& state, Position square, Player p);

// Self-checks
//
// Equal attack bookkeeping, masks, pins, king lines and position. The change sets and the
// King8Infos are not compared (the summaries follow from the rest).
bool operator==(const NumEffectState& a, const NumEffectState& b);

}  // namespace zuk::state

#endif

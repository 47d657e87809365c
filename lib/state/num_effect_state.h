#ifndef ZUK_STATE_NUM_EFFECT_STATE_H
#define ZUK_STATE_NUM_EFFECT_STATE_H

#include "core/basic_type.h"
#include "state/effect_set.h"
#include "state/effect_table.h"
#include "state/simple_state.h"
#include "state/square_set.h"

#include <cstdint>

namespace zuk::state {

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
  const EffectSet& effectSetAt(Position square) const { return effectTable_.effectSet(square); }
  const EffectSet& effectSet(Position square) const { return effectSetAt(square); }
  int countEffect(Player p, Position square) const { return effectSetAt(square).countEffect(p); }
  bool hasEffectAt(Player p, Position square) const { return effectSetAt(square).hasEffect(p); }
  template <Player P>
  bool hasEffectAt(Position square) const {
    return effectSetAt(square).hasEffect(P);
  }
  // Whether the piece with this number attacks the square.
  bool hasEffectByNumber(int number, Position square) const { return effectSetAt(square).test(number); }
  // P's pieces that attack the square.
  PieceMask attackersOf(Player p, Position square) const { return effectSetAt(square) & onBoardMask(p); }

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
  Position kingLineEnd(Player p, Direction d) const {
    return Position::makeDirect(kingLineEnds_[playerToIndex(p)][d]);
  }
  std::uint64_t king8Info(Player p) const { return king8Infos_[playerToIndex(p)]; }

  // The change sets of the last recorded move.
  const SquareSet& changedEffects(Player p) const { return effectTable_.changedEffects[playerToIndex(p)]; }
  PieceMask changedPieces() const { return effectTable_.changedPieces; }
  PieceMask effectedChanged(Player p) const { return effectTable_.effectedChanged[playerToIndex(p)]; }

  const EffectTable& effectTable() const { return effectTable_; }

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
};

}  // namespace zuk::state

#endif

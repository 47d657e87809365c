#ifndef ZUK_STATE_EFFECT_TABLE_H
#define ZUK_STATE_EFFECT_TABLE_H

#include "core/basic_type.h"
#include "state/effect_set.h"
#include "state/square_set.h"

#include <cstdint>
#include <cstring>
#include <iosfwd>

namespace zuk::state {

class SimpleState;

// For every piece and every absolute direction (BLACK's frame, UL 0 .. DR 7): the number of the
// long-range piece whose line, travelling in that direction, stops on this piece. A line stops
// at the first piece it meets, so each piece has at most one such entry per direction, and the
// piece "behind" another on a line is one byte read instead of a board walk.
class EffectedPieceTable {
 public:
  static constexpr std::uint8_t NONE = 0x80;

  std::uint8_t get(int number, int direction) const { return entries_[number][direction]; }
  void set(int number, int direction, int longPiece) {
    entries_[number][direction] = static_cast<std::uint8_t>(longPiece);
  }
  void reset(int number, int direction) { entries_[number][direction] = NONE; }
  // A piece that leaves its square is no longer the end of any line.
  void clearRow(int number) { std::memset(entries_[number], NONE, sizeof(entries_[number])); }
  void clear() { std::memset(entries_, NONE, sizeof(entries_)); }

  bool operator==(const EffectedPieceTable& other) const {
    return std::memcmp(entries_, other.entries_, sizeof(entries_)) == 0;
  }
  // "[\n", one line " [a,b,...,h],\n" per piece, "]\n"; an empty entry prints as 128.
  std::ostream& print(std::ostream& os) const;

 private:
  std::uint8_t entries_[Piece::SIZE][SHORT8_DIRECTION_SIZE];
};

// For each long-range piece 32+k, the end cell of each of its long lines: the first cell that
// is not empty (a piece's square or a border cell). Byte d / 2 belongs to the line travelling in
// absolute direction d, which gives each kind distinct bytes: rook U L R D -> 0 1 2 3, bishop
// UL UR DL DR -> 0 1 2 3, BLACK lance U -> 0, WHITE lance D -> 3. The removing and cutting
// updates run to these recorded ends instead of walking the board, so the board may already
// show later changes on the line. Bytes of lines a piece does not have, or of a piece off the
// board, are 0.
class LongEffectEndTable {
 public:
  static constexpr int PIECES = 8;
  static constexpr int LINES = 4;

  static constexpr int lineIndex(int direction) { return direction / 2; }

  Position end(int number, int direction) const {
    return Position::makeDirect(ends_[number - EffectSet::FIRST_LONG_NUMBER][lineIndex(direction)]);
  }
  void setEnd(int number, int direction, Position end) {
    ends_[number - EffectSet::FIRST_LONG_NUMBER][lineIndex(direction)] = static_cast<std::uint8_t>(end.index());
  }
  void resetEnd(int number, int direction) { ends_[number - EffectSet::FIRST_LONG_NUMBER][lineIndex(direction)] = 0; }
  // Byte-level access by piece 32+k and byte index, as the tables are stored.
  std::uint8_t byte(int k, int line) const { return ends_[k][line]; }
  void clear() { std::memset(ends_, 0, sizeof(ends_)); }

  bool operator==(const LongEffectEndTable& other) const { return std::memcmp(ends_, other.ends_, sizeof(ends_)) == 0; }

 private:
  alignas(16) std::uint8_t ends_[PIECES][LINES];
};

// The attack bookkeeping of a position: one EffectSet per cell, the per-player masks of pieces
// standing on attacked squares, the long-line ends and the EffectedPieceTable, plus the change
// sets that describe the last move made with recording.
//
// Updates come in two kinds. Recording updates (every make, and the full rebuild) also note
// what they change in changedEffects, changedPieces and effectedChanged, and keep effectedMask
// and longEffectEnds current. Quiet updates (every undo) change only `effects` and
// effectedPieceTable, because the undo copies the rest back from its saved record.
//
// A long line whose end is a border cell: its end byte records that cell, but the cell's
// EffectSet gets no contribution and is not marked in changedEffects, in all eight updates
// (add, remove, restore, undo, cut, extend and their quiet forms) and so in the full rebuild.
// The words of border cells are meaningless and readers test board squares only; leaving the
// end cell alone keeps every update to "cells strictly between, plus the end when it holds a
// piece", and it keeps the border words exactly equal to a rebuild, which the tests use as a
// tight check. Short steps (a knight or a king next to the edge) do put their contribution on
// border cells; they are added and removed symmetrically.
//
// Nothing checks its input: removing an effect that is not there (or adding one twice) borrows
// or carries into the counts. The callers keep the preconditions; the self-check of the position
// compares the table with a full rebuild.
class EffectTable {
 public:
  // Starts cleared (below), so that no word of a table is ever left uninitialised.
  EffectTable() { clear(); }

  // Zero every EffectSet, both masks, the change sets (with word 0 of each changedEffects set
  // all ones: read "everything changed") and the line ends; every EffectedPieceTable entry
  // none. This is the state a position starts from before the rebuild.
  void clear();
  // Full rebuild: zero the EffectSets, then the recording add for every piece on the board in
  // increasing number. The result does not depend on the order of the adds. The masks and
  // change sets are the caller's to clear first (clear()).
  void init(const SimpleState& state);

  // Readers.
  const EffectSet& effectSet(Position square) const { return effects[square.index()]; }
  int countEffect(Player p, Position square) const { return effectSet(square).countEffect(p); }
  bool hasEffect(Player p, Position square) const { return effectSet(square).hasEffect(p); }

  // One piece's effects in or out, dispatched on its PtypeO (any value that is not a real
  // piece does nothing). The board must already show the final contents of every cell the
  // piece reaches when adding; removing follows the recorded line ends and reads the board only
  // at cells reached by short steps and at line ends.
  void addEffect(const SimpleState& state, PtypeO ptypeO, Position square, int number);
  void removeEffect(const SimpleState& state, PtypeO ptypeO, Position square, int number);
  void restoreEffect(const SimpleState& state, PtypeO ptypeO, Position square, int number);
  void undoEffect(const SimpleState& state, PtypeO ptypeO, Position square, int number);

  // The per-player, per-type routines behind the dispatch. The four promoted small pieces use
  // the GOLD routine.
  template <Player P, Ptype T>
  void addEffect(const SimpleState& state, Position square, int number);
  template <Player P, Ptype T>
  void removeEffect(const SimpleState& state, Position square, int number);
  template <Player P, Ptype T>
  void restoreEffect(const SimpleState& state, Position square, int number);
  template <Player P, Ptype T>
  void undoEffect(const SimpleState& state, Position square, int number);

  // Long lines of other pieces when a cell fills (cut: lines through it now stop there, and
  // `number` is the piece now standing on it) or empties (extend: lines that stopped there run
  // on). A cut reads the recorded ends; an extension walks the board, which must already show
  // the cells beyond in their final state. The cell's own board entry is not read.
  void cutLongEffects(const SimpleState& state, Position square, int number);
  void extendLongEffects(const SimpleState& state, Position square);
  void cutLongEffectsQuiet(const SimpleState& state, Position square, int number);
  void extendLongEffectsQuiet(const SimpleState& state, Position square);

  // The EffectSets of the 81 squares, effectedMask, longEffectEnds and effectedPieceTable.
  // Border cells and the change sets are not compared.
  bool operator==(const EffectTable& other) const;
  // "Effect\n", then per rank 1..9 the EffectSets of files 9..1, each followed by " ".
  std::ostream& print(std::ostream& os) const;

  // The fields, in the order the position stores them. The move code reads and restores them
  // directly.
  EffectSet effects[Position::SIZE];
  SquareSet changedEffects[PLAYER_SIZE];
  PieceMask changedPieces;
  PieceMask effectedMask[PLAYER_SIZE];
  PieceMask effectedChanged[PLAYER_SIZE];
  LongEffectEndTable longEffectEnds;
  EffectedPieceTable effectedPieceTable;

 private:
  template <bool Recording>
  void cutLines(const SimpleState& state, Position square, int number);
  template <bool Recording>
  void extendLines(const SimpleState& state, Position square);
};

}  // namespace zuk::state

#endif

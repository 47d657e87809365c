// In-place make and undo of the three kinds of move on a NumEffectState, and the one-way moves
// of the game history built on the same apply operations.
//
// A make runs the recording effect updates, so that the change sets describe the move for the
// evaluation updates that follow it, and brings pins, king lines and King8Infos up to date
// incrementally: only the king lines through the squares the move empties or fills are
// rescanned, and a King8Info is recomputed only when the move touched its king's 3x3 area or
// changed its owner's pins. An undo runs the quiet effect updates in reverse order and copies
// everything else back from the record the make filled.
#include "state/num_effect_state.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "state/apply_move.h"
#include "state/king8_info.h"
#include "state/king_area_tables.h"

#include <bit>
#include <cstring>

namespace zuk::state {

// The steps the three kinds share. A nested type, so that they reach the fields without
// widening the position's interface.
struct NumEffectState::MoveSteps {
  // Saves what the undo copies back instead of recomputing.
  static void save(const NumEffectState& s, MoveSummary& out) {
    out.savedPinMask[0] = s.pinMask_[0];
    out.savedPinMask[1] = s.pinMask_[1];
    std::memcpy(out.savedKingLineEnds, s.kingLineEnds_, sizeof(out.savedKingLineEnds));
    out.savedEffectedMask[0] = s.effectTable_.effectedMask[0];
    out.savedEffectedMask[1] = s.effectTable_.effectedMask[1];
    out.savedEffectedChanged[0] = s.effectTable_.effectedChanged[0];
    out.savedEffectedChanged[1] = s.effectTable_.effectedChanged[1];
    out.savedKing8Infos[0] = s.king8Infos_[0];
    out.savedKing8Infos[1] = s.king8Infos_[1];
    out.savedLongEffectEnds = s.effectTable_.longEffectEnds;
  }

  static void restore(NumEffectState& s, const MoveSummary& in) {
    s.pinMask_[0] = in.savedPinMask[0];
    s.pinMask_[1] = in.savedPinMask[1];
    std::memcpy(s.kingLineEnds_, in.savedKingLineEnds, sizeof(s.kingLineEnds_));
    s.effectTable_.effectedMask[0] = in.savedEffectedMask[0];
    s.effectTable_.effectedMask[1] = in.savedEffectedMask[1];
    s.effectTable_.effectedChanged[0] = in.savedEffectedChanged[0];
    s.effectTable_.effectedChanged[1] = in.savedEffectedChanged[1];
    s.king8Infos_[0] = in.savedKing8Infos[0];
    s.king8Infos_[1] = in.savedKing8Infos[1];
    s.effectTable_.longEffectEnds = in.savedLongEffectEnds;
  }

  // Before a recorded make: the change sets start empty and the effect updates fill them.
  // Only words 0 and 1 of a SquareSet hold board squares.
  static void clearChangeSets(NumEffectState& s) {
    EffectTable& t = s.effectTable_;
    for (int p = 0; p < PLAYER_SIZE; ++p) {
      t.changedEffects[p].words[0] = 0;
      t.changedEffects[p].words[1] = 0;
      t.effectedChanged[p].clearAll();
    }
    t.changedPieces.clearAll();
  }

  // After an undo the change sets describe no move: they read "everything changed". Both
  // board words are marked, so that a reader after an undo misses no square on any file.
  static void markAllChanged(NumEffectState& s) {
    EffectTable& t = s.effectTable_;
    for (int p = 0; p < PLAYER_SIZE; ++p) {
      t.changedEffects[p].words[0] = ~std::uint64_t{0};
      t.changedEffects[p].words[1] = ~std::uint64_t{0};
    }
    t.changedPieces = PieceMask(EffectSet::PIECE_BITS);
  }

  // Q's king line through `square`, which the move filled or emptied: its end may have moved,
  // and so may the pin on it. Nothing happens when Q has no king on the board or the square
  // lies on none of the king's lines.
  static void rescanKingLine(NumEffectState& s, Player q, Position square) {
    const Position king = s.kingSquareOf(q);
    if (king.isPieceStand()) return;
    const Direction d = BoardTable::longDirection(square, king);
    if (!isLong(d)) return;
    rescanKingLineIn(s, q, king, longToShort(d));
  }

  // Line i of Q's king: attacks arriving in direction i, so the walk goes against it.
  static void rescanKingLineIn(NumEffectState& s, Player q, Position king, int i) {
    const int qi = playerToIndex(q);
    const Piece oldEnd = s.pieceAt(Position::makeDirect(s.kingLineEnds_[qi][i]));
    if (oldEnd.isPiece()) s.pinMask_[qi].reset(oldEnd.number());
    const Offset step = -blackOffset(static_cast<Direction>(i));
    Position end = king + step;
    while (s.pieceAt(end).isEmptyCell()) end += step;
    s.kingLineEnds_[qi][i] = static_cast<std::uint8_t>(end.index());
    const Piece endPiece = s.pieceAt(end);
    if (!endPiece.isPiece()) return;
    const int behind = s.effectTable_.effectedPieceTable.get(endPiece.number(), i);
    if (behind != EffectedPieceTable::NONE && s.onBoardMask_[playerToIndex(alt(q))].test(behind))
      s.pinMask_[qi].set(endPiece.number());
  }

  // The king lines of Q through the two squares of a board move; one rescan when both lie on
  // the same line.
  static void rescanKingLines(NumEffectState& s, Player q, Position from, Position to) {
    const Position king = s.kingSquareOf(q);
    if (king.isPieceStand()) return;
    const Direction fromLine = BoardTable::longDirection(from, king);
    if (isLong(fromLine)) rescanKingLineIn(s, q, king, longToShort(fromLine));
    const Direction toLine = BoardTable::longDirection(to, king);
    if (isLong(toLine) && toLine != fromLine) rescanKingLineIn(s, q, king, longToShort(toLine));
  }

  // The moved piece's attacked flags at its new square.
  static void setEffectedFlags(NumEffectState& s, int number, Position to) {
    EffectTable& t = s.effectTable_;
    const EffectSet& at = t.effects[to.index()];
    for (int p = 0; p < PLAYER_SIZE; ++p) {
      if (at.hasEffect(indexToPlayer(p)))
        t.effectedMask[p].set(number);
      else
        t.effectedMask[p].reset(number);
      t.effectedChanged[p].set(number);
    }
  }

  // BLACK's king first, then WHITE's: recomputed when the move changed attacks in its 3x3
  // area, or changed its owner's pins (a pinned defender guards less).
  static void refreshKing8Infos(NumEffectState& s, const SquareSet& changed, const MoveSummary& saved) {
    refreshKing8Info<BLACK>(s, changed, saved);
    refreshKing8Info<WHITE>(s, changed, saved);
  }

  template <Player Q>
  static void refreshKing8Info(NumEffectState& s, const SquareSet& changed, const MoveSummary& saved) {
    constexpr int qi = playerToIndex(Q);
    const Position king = s.kingSquareOf(Q);
    if (king.isPieceStand()) return;
    if (!changed.intersects(Area3x3Table::area(king)) && s.pinMask_[qi] == saved.savedPinMask[qi]) return;
    s.king8Infos_[qi] = makeKing8Info<Q>(s, king).uint64Value();
  }

  // Both players' changed squares plus the squares the move emptied or filled.
  static SquareSet changedSquares(const NumEffectState& s) {
    const EffectTable& t = s.effectTable_;
    SquareSet c{{t.changedEffects[0].words[0] | t.changedEffects[1].words[0],
                 t.changedEffects[0].words[1] | t.changedEffects[1].words[1], 0}};
    return c;
  }
};

template <Player P>
void NumEffectState::applyDrop(Position to, Ptype ptype, DropUndoRecord& record) {
  constexpr int pi = playerToIndex(P);
  MoveSteps::save(*this, record.summary);

  // The lowest-numbered piece of the kind in hand: one mask and one bit scan.
  record.maskIndex = PtypeTable::maskIndex(ptype);
  const std::uint32_t candidates = standMask_[pi].getWord(record.maskIndex) & PtypeTable::maskBits(ptype);
  ZUK_DEBUG_ASSERT(candidates != 0);
  record.maskBit = candidates & (~candidates + 1);
  const int number = 32 * record.maskIndex + std::countr_zero(candidates);
  record.number = number;
  record.oldPiece = pieces_[number];
  const Piece dropped = Piece::makeDirect(record.oldPiece.intValue() + to.index());
  record.ptypeO = dropped.ptypeO();
  pieces_[number] = dropped;

  MoveSteps::clearChangeSets(*this);
  effectTable_.cutLongEffects(*this, to, number);
  effectTable_.addEffect(*this, record.ptypeO, to, number);
  board_[to.index()] = dropped;

  const PieceMask bit =
      PieceMask::fromWords(record.maskIndex == 0 ? record.maskBit : 0, record.maskIndex == 1 ? record.maskBit : 0);
  standMask_[pi] ^= bit;
  --standCount_[pi][ptype - KING];
  onBoardMask_[pi] ^= bit;

  MoveSteps::rescanKingLine(*this, P, to);
  MoveSteps::rescanKingLine(*this, alt(P), to);
  MoveSteps::setEffectedFlags(*this, number, to);
  SquareSet changed = MoveSteps::changedSquares(*this);
  changed.set(to);
  MoveSteps::refreshKing8Infos(*this, changed, record.summary);
}

template <Player P>
void NumEffectState::revertDrop(Position to, Ptype ptype, const DropUndoRecord& record) {
  constexpr int pi = playerToIndex(P);
  const PieceMask bit =
      PieceMask::fromWords(record.maskIndex == 0 ? record.maskBit : 0, record.maskIndex == 1 ? record.maskBit : 0);
  standMask_[pi] ^= bit;
  ++standCount_[pi][ptype - KING];
  onBoardMask_[pi] ^= bit;

  board_[to.index()] = PIECE_EMPTY;
  effectTable_.undoEffect(*this, record.ptypeO, to, record.number);
  effectTable_.extendLongEffectsQuiet(*this, to);
  pieces_[record.number] = record.oldPiece;
  // Every piece that goes to a hand leaves no line ending on it.
  effectTable_.effectedPieceTable.clearRow(record.number);

  MoveSteps::markAllChanged(*this);
  MoveSteps::restore(*this, record.summary);
}

template <Player P>
void NumEffectState::applySimpleMove(Position from, Position to, int promoteMask, SimpleMoveUndoRecord& record) {
  MoveSteps::save(*this, record.summary);

  // Moving adds the square difference to the word; promoting subtracts 8 from the type, which
  // the promotion bit shifted down by 4 does in one subtraction.
  const Piece oldPiece = board_[from.index()];
  const Piece moved = Piece::makeDirect(oldPiece.intValue() + (to - from).intValue() - (promoteMask >> 4));
  const int number = oldPiece.number();
  record.oldPiece = oldPiece;
  record.number = number;
  record.oldPtypeO = oldPiece.ptypeO();
  record.newPtypeO = moved.ptypeO();
  pieces_[number] = moved;

  MoveSteps::clearChangeSets(*this);
  effectTable_.removeEffect(*this, record.oldPtypeO, from, number);
  effectTable_.effectedPieceTable.clearRow(number);
  board_[to.index()] = moved;
  // The origin still shows the piece: a line cut here that used to end on it now ends on it
  // at its new square.
  effectTable_.cutLongEffects(*this, to, number);
  board_[from.index()] = PIECE_EMPTY;
  effectTable_.extendLongEffects(*this, from);
  effectTable_.addEffect(*this, record.newPtypeO, to, number);

  if (record.oldPtypeO == newPtypeO(P, KING)) {
    pinMask_[playerToIndex(P)] = computePins<P>(to);
  } else {
    pinMask_[playerToIndex(P)].reset(number);
    MoveSteps::rescanKingLines(*this, P, from, to);
  }
  pinMask_[playerToIndex(alt(P))].reset(number);
  MoveSteps::rescanKingLines(*this, alt(P), from, to);

  record.savedPromotedMask = promotedMask_;
  if (promoteMask != 0) promotedMask_.set(number);
  MoveSteps::setEffectedFlags(*this, number, to);
  SquareSet changed = MoveSteps::changedSquares(*this);
  changed.set(from);
  changed.set(to);
  MoveSteps::refreshKing8Infos(*this, changed, record.summary);
}

template <Player P>
void NumEffectState::revertSimpleMove(Position from, Position to, const SimpleMoveUndoRecord& record) {
  const int number = record.number;
  pieces_[number] = record.oldPiece;
  effectTable_.undoEffect(*this, record.newPtypeO, to, number);
  board_[from.index()] = record.oldPiece;
  effectTable_.effectedPieceTable.clearRow(number);
  effectTable_.cutLongEffectsQuiet(*this, from, number);
  board_[to.index()] = PIECE_EMPTY;
  effectTable_.extendLongEffectsQuiet(*this, to);
  effectTable_.restoreEffect(*this, record.oldPtypeO, from, number);

  MoveSteps::markAllChanged(*this);
  promotedMask_ = record.savedPromotedMask;
  MoveSteps::restore(*this, record.summary);
}

template <Player P>
void NumEffectState::applyCapture(Position from, Position to, Piece captured, int promoteMask,
                                  CaptureUndoRecord& record) {
  constexpr int pi = playerToIndex(P);
  constexpr int oi = playerToIndex(alt(P));
  MoveSteps::save(*this, record.summary);

  const int capturedNumber = captured.number();
  record.capturedNumber = capturedNumber;
  record.capturedMaskWord = capturedNumber >> 5;
  record.capturedMaskBit = 1u << (capturedNumber & 31);
  onBoardMask_[oi].reset(capturedNumber);
  standMask_[pi].set(capturedNumber);

  const Piece oldPiece = board_[from.index()];
  const Piece moved = Piece::makeDirect(oldPiece.intValue() + (to - from).intValue() - (promoteMask >> 4));
  const int moverNumber = oldPiece.number();
  record.oldPiece = oldPiece;
  record.moverNumber = moverNumber;
  pieces_[moverNumber] = moved;
  // Square 0, the unpromoted kind (type bit 3 set) and the other owner: clearing the square
  // byte and type bit 3, then flipping bits 19-31, does all three for either owner.
  pieces_[capturedNumber] = Piece::makeDirect(
      static_cast<std::int32_t>((static_cast<std::uint32_t>(captured.intValue()) & 0xFFF7FF00u) ^ 0xFFF80000u));
  record.oldPtypeO = oldPiece.ptypeO();
  record.newPtypeO = moved.ptypeO();
  record.capturedPtypeO = captured.ptypeO();
  ++standCount_[pi][unpromote(getPtype(record.capturedPtypeO)) - KING];

  // The change sets start from the attackers of the captured piece: their targets change.
  EffectTable& t = effectTable_;
  for (int p = 0; p < PLAYER_SIZE; ++p) {
    t.changedEffects[p].words[0] = 0;
    t.changedEffects[p].words[1] = 0;
    t.effectedChanged[p].clearAll();
  }
  t.changedPieces = t.effects[to.index()];

  t.removeEffect(*this, record.capturedPtypeO, to, capturedNumber);
  t.removeEffect(*this, record.oldPtypeO, from, moverNumber);
  board_[from.index()] = PIECE_EMPTY;
  t.extendLongEffects(*this, from);
  // The lines that ended on the captured piece now end on the mover, which stands in its place.
  for (int d = 0; d < SHORT8_DIRECTION_SIZE; ++d)
    t.effectedPieceTable.set(moverNumber, d, t.effectedPieceTable.get(capturedNumber, d));
  t.effectedPieceTable.clearRow(capturedNumber);
  board_[to.index()] = moved;
  t.addEffect(*this, record.newPtypeO, to, moverNumber);

  if (record.oldPtypeO == newPtypeO(P, KING)) {
    pinMask_[pi] = computePins<P>(to);
  } else {
    pinMask_[pi].reset(moverNumber);
    pinMask_[pi].reset(capturedNumber);
    MoveSteps::rescanKingLines(*this, P, from, to);
  }
  pinMask_[oi].reset(moverNumber);
  pinMask_[oi].reset(capturedNumber);
  MoveSteps::rescanKingLines(*this, alt(P), from, to);

  record.savedPromotedMask = promotedMask_;
  promotedMask_.reset(capturedNumber);
  if (promoteMask != 0) promotedMask_.set(moverNumber);
  t.effectedMask[0].reset(capturedNumber);
  t.effectedMask[1].reset(capturedNumber);
  MoveSteps::setEffectedFlags(*this, moverNumber, to);
  SquareSet changed = MoveSteps::changedSquares(*this);
  changed.set(from);
  changed.set(to);
  MoveSteps::refreshKing8Infos(*this, changed, record.summary);
}

template <Player P>
void NumEffectState::revertCapture(Position from, Position to, Piece captured, const CaptureUndoRecord& record) {
  constexpr int pi = playerToIndex(P);
  constexpr int oi = playerToIndex(alt(P));
  const int moverNumber = record.moverNumber;
  const int capturedNumber = record.capturedNumber;
  standMask_[pi].reset(capturedNumber);
  onBoardMask_[oi].set(capturedNumber);
  --standCount_[pi][unpromote(getPtype(record.capturedPtypeO)) - KING];

  EffectTable& t = effectTable_;
  for (int d = 0; d < SHORT8_DIRECTION_SIZE; ++d)
    t.effectedPieceTable.set(capturedNumber, d, t.effectedPieceTable.get(moverNumber, d));
  t.effectedPieceTable.clearRow(moverNumber);
  pieces_[moverNumber] = record.oldPiece;
  pieces_[capturedNumber] = captured;
  t.undoEffect(*this, record.newPtypeO, to, moverNumber);
  board_[from.index()] = record.oldPiece;
  board_[to.index()] = captured;
  t.cutLongEffectsQuiet(*this, from, moverNumber);
  t.restoreEffect(*this, record.capturedPtypeO, to, capturedNumber);
  t.restoreEffect(*this, record.oldPtypeO, from, moverNumber);

  MoveSteps::markAllChanged(*this);
  promotedMask_ = record.savedPromotedMask;
  MoveSteps::restore(*this, record.summary);
}

void NumEffectState::doDropMove(Position to, Ptype ptype) {
  DropUndoRecord record;
  if (turn() == BLACK)
    applyDrop<BLACK>(to, ptype, record);
  else
    applyDrop<WHITE>(to, ptype, record);
  if (ptype == PAWN) pawnMask_[playerToIndex(turn())] |= fileBit(to);
}

void NumEffectState::doSimpleMove(Position from, Position to, int promoteMask) {
  SimpleMoveUndoRecord record;
  if (turn() == BLACK)
    applySimpleMove<BLACK>(from, to, promoteMask, record);
  else
    applySimpleMove<WHITE>(from, to, promoteMask, record);
  if (promoteMask != 0 && record.number <= LAST_PAWN_NUMBER) pawnMask_[playerToIndex(turn())] &= ~fileBit(from);
}

void NumEffectState::doCaptureMove(Position from, Position to, Piece captured, int promoteMask) {
  CaptureUndoRecord record;
  if (turn() == BLACK)
    applyCapture<BLACK>(from, to, captured, promoteMask, record);
  else
    applyCapture<WHITE>(from, to, captured, promoteMask, record);
  if (captured.ptype() == PAWN) pawnMask_[playerToIndex(alt(turn()))] &= ~fileBit(to);
  if (promoteMask != 0 && record.moverNumber <= LAST_PAWN_NUMBER) pawnMask_[playerToIndex(turn())] &= ~fileBit(from);
}

void NumEffectState::makeMove(Move move) {
  if (move.isPass()) {
    changeTurn();
    MoveSteps::clearChangeSets(*this);
    return;
  }
  const Position from = move.from();
  const Position to = move.to();
  if (from.isPieceStand())
    doDropMove(to, move.ptype());
  else if (pieceAt(to).isEmptyCell())
    doSimpleMove(from, to, move.promoteMask());
  else
    doCaptureMove(from, to, pieceAt(to), move.promoteMask());
  changeTurn();
}

void NumEffectState::applyPass(PassUndoRecord& record) {
  record.savedEffectedChanged[0] = effectTable_.effectedChanged[0];
  record.savedEffectedChanged[1] = effectTable_.effectedChanged[1];
  changeTurn();
  MoveSteps::clearChangeSets(*this);
}

void NumEffectState::revertPass(const PassUndoRecord& record) {
  changeTurn();
  MoveSteps::markAllChanged(*this);
  effectTable_.effectedChanged[0] = record.savedEffectedChanged[0];
  effectTable_.effectedChanged[1] = record.savedEffectedChanged[1];
}

template void NumEffectState::applyDrop<BLACK>(Position, Ptype, DropUndoRecord&);
template void NumEffectState::applyDrop<WHITE>(Position, Ptype, DropUndoRecord&);
template void NumEffectState::revertDrop<BLACK>(Position, Ptype, const DropUndoRecord&);
template void NumEffectState::revertDrop<WHITE>(Position, Ptype, const DropUndoRecord&);
template void NumEffectState::applySimpleMove<BLACK>(Position, Position, int, SimpleMoveUndoRecord&);
template void NumEffectState::applySimpleMove<WHITE>(Position, Position, int, SimpleMoveUndoRecord&);
template void NumEffectState::revertSimpleMove<BLACK>(Position, Position, const SimpleMoveUndoRecord&);
template void NumEffectState::revertSimpleMove<WHITE>(Position, Position, const SimpleMoveUndoRecord&);
template void NumEffectState::applyCapture<BLACK>(Position, Position, Piece, int, CaptureUndoRecord&);
template void NumEffectState::applyCapture<WHITE>(Position, Position, Piece, int, CaptureUndoRecord&);
template void NumEffectState::revertCapture<BLACK>(Position, Position, Piece, const CaptureUndoRecord&);
template void NumEffectState::revertCapture<WHITE>(Position, Position, Piece, const CaptureUndoRecord&);

}  // namespace zuk::state

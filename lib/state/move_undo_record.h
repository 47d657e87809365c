#ifndef ZUK_STATE_MOVE_UNDO_RECORD_H
#define ZUK_STATE_MOVE_UNDO_RECORD_H

#include "core/basic_type.h"
#include "state/effect_table.h"

#include <cstdint>

namespace zuk::state {

// What an in-place make saves so that its undo can copy results back instead of recomputing
// them: pins, king lines, the attacked-piece masks, the long-line ends and both King8Infos.
// The undo reverses the effect updates themselves (cheap, incremental), but recomputing pins
// and King8Infos would cost more than copying these few words, so they are saved whole.
//
// A record is a plain value on the stack of the operation that makes the move; the apply fills
// every field, the matching revert reads it, nothing else sees it. Nothing is allocated.
struct MoveSummary {
  PieceMask savedPinMask[PLAYER_SIZE];
  alignas(16) std::uint8_t savedKingLineEnds[PLAYER_SIZE][SHORT8_DIRECTION_SIZE];
  PieceMask savedEffectedMask[PLAYER_SIZE];
  PieceMask savedEffectedChanged[PLAYER_SIZE];
  std::uint64_t savedKing8Infos[PLAYER_SIZE];
  LongEffectEndTable savedLongEffectEnds;
};

// A drop: the piece came from the hand, so there is no promotion to restore.
struct DropUndoRecord {
  Piece oldPiece = PIECE_EMPTY;  // in hand, square byte 0
  int number = 0;
  PtypeO ptypeO = PTYPEO_EMPTY;  // a drop does not change it
  int maskIndex = 0;             // the PieceMask word holding `number`: 0 for 0-31, 1 for 32-39
  std::uint32_t maskBit = 0;     // the piece's bit within that word
  MoveSummary summary;
};

// A move to an empty square.
struct SimpleMoveUndoRecord {
  Piece oldPiece = PIECE_EMPTY;  // square byte = origin
  int number = 0;
  PtypeO oldPtypeO = PTYPEO_EMPTY;
  PtypeO newPtypeO = PTYPEO_EMPTY;  // promoted when the move promotes
  PieceMask savedPromotedMask;
  MoveSummary summary;
};

// A capture: the mover and the captured piece, which goes to the mover's hand unpromoted.
struct CaptureUndoRecord {
  Piece oldPiece = PIECE_EMPTY;
  PtypeO oldPtypeO = PTYPEO_EMPTY;
  PtypeO capturedPtypeO = PTYPEO_EMPTY;  // as it stood on the board
  PtypeO newPtypeO = PTYPEO_EMPTY;
  int moverNumber = 0;
  int capturedNumber = 0;
  int capturedMaskWord = 0;           // capturedNumber >> 5
  std::uint32_t capturedMaskBit = 0;  // 1 << (capturedNumber & 31)
  PieceMask savedPromotedMask;
  MoveSummary summary;
};

// A pass moves nothing; its undo only gives back the attacked-piece change masks, which the
// pass empties.
struct PassUndoRecord {
  PieceMask savedEffectedChanged[PLAYER_SIZE];
};

}  // namespace zuk::state

#endif

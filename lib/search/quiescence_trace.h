#ifndef ZUK_SEARCH_QUIESCENCE_TRACE_H
#define ZUK_SEARCH_QUIESCENCE_TRACE_H

#include "core/basic_type.h"

namespace zuk::search {

// The steps a quiescence node can run, in the order the node bodies try them: how the depth
// gate stood the node (a final value, the take-back value or the main stand value), then each
// move stage that generated and examined moves, then the late mate search.
enum class QuiescenceStage {
  FINAL_VALUE,
  TAKE_BACK_STAND,
  MAIN_STAND,
  BEST_MOVE,
  RECORD_MOVES,
  KILLERS,
  RECAPTURES,
  BREAK_THREATMATE,
  CAPTURE_ROOK,
  CAPTURE_BISHOP,
  CAPTURE_GOLD,
  CAPTURE_SILVER,
  CAPTURE_KNIGHT,
  CAPTURE_LANCE,
  CHECKS,
  ATTACK_PINNED,
  DROP_MAJOR,
  CAPTURE_PAWN,
  PROMOTIONS,
  ESCAPE_ATTACKED,
  ESCAPE_FROM_LAST_MOVE,
  ATTACK_MAJOR,
  ATTACK_KING_NEIGHBOURHOOD,
  ATTACK_GOLD_SILVER,
  ATTACK_KNIGHT,
  PROMOTED_PIECE_MOVES,
  ADVANCE_BISHOP,
  KING_MOVES,
  LATE_MATE_SEARCH,
};

// The capture stage of one kind of captured piece.
constexpr QuiescenceStage captureStage(Ptype captured) {
  switch (captured) {
    case ROOK: return QuiescenceStage::CAPTURE_ROOK;
    case BISHOP: return QuiescenceStage::CAPTURE_BISHOP;
    case GOLD: return QuiescenceStage::CAPTURE_GOLD;
    case SILVER: return QuiescenceStage::CAPTURE_SILVER;
    case KNIGHT: return QuiescenceStage::CAPTURE_KNIGHT;
    case LANCE: return QuiescenceStage::CAPTURE_LANCE;
    default: return QuiescenceStage::CAPTURE_PAWN;
  }
}

// The searcher's stage hook: told of every step a node runs, with the node's quiescence ply.
// The engine's searchers use this one, which does nothing and takes no room; a test hands in a
// type with the same member that records what it is told.
struct NoStageTrace {
  void stage(int, QuiescenceStage) {}
};

}  // namespace zuk::search

#endif

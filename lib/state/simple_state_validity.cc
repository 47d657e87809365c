// Checks of move words against a SimpleState. Move words reach a position from places that can
// be stale or wrong (records, hash tables, killer moves, proof oracles), so every field is
// treated as untrusted here: no lookup may leave its table whatever the word holds.

#include "core/ptype_table.h"
#include "state/simple_state.h"

#include <iostream>

namespace zuk::state {
namespace {

// Writes one diagnostic line: the reason, then the move.
bool refuse(const char* reason, Move move) {
  std::cerr << reason << move << std::endl;
  return false;
}

// How the piece of type-with-owner v on from reaches to on an empty board (see EffectContent);
// nothing for squares outside the board or relative positions the table does not cover.
EffectContent reach(PtypeO v, Position from, Position to) {
  if (!isValidPtypeO(v) || !from.isOnBoard() || !to.isOnBoard()) return EffectContent();
  return PtypeTable::effect(v, to.x() - from.x(), to.y() - from.y());
}

bool isPromotionZone(Player p, Position square) { return p == BLACK ? square.y() <= 3 : square.y() >= 7; }

// Whether a basic piece of p may stand on square's rank without promoting.
bool mayStandUnpromoted(Player p, Ptype basic, Position square) {
  const int limit = PtypeTable::standLimit(p, basic);
  return p == BLACK ? square.y() >= limit : square.y() <= limit;
}

}  // namespace

bool SimpleState::isValidMove(Move move, bool show) const {
  if (move.player() != turn_) {
    if (show) {
      std::cerr << "invalid player move : " << move << std::endl;
      std::cerr << *this;
    }
    return false;
  }
  if (!isValidMoveByRule(move, show)) return false;
  return isMovePossible(move, show);
}

bool SimpleState::isValidMoveByRule(Move move, bool show) {
  const Player p = move.player();
  const Position to = move.to();
  const Ptype t = move.ptype();
  // Bits 20-22 are 0 in every move; a word with them set is not one we ever made.
  const bool spareBitsClear = (move.uintValue() & 0x700000u) == 0;
  if (move.isDrop()) {
    // A drop captures nothing and does not promote: the hash update and the one-way drop read the
    // type from the word and would go astray otherwise. Squares off the board and types nobody
    // holds are left to the board test, which finds a border cell or an empty hand there.
    const bool ok =
        spareBitsClear && !move.isCapture() && !move.isPromotion() && isValidPlayer(p) && mayStandUnpromoted(p, t, to);
    if (!ok) return show ? refuse(" can't drop to : ", move) : false;
    return true;
  }

  const Position from = move.from();
  const PtypeO before = move.oldPtypeO();
  if (!spareBitsClear || !isValidPlayer(p) || getOwner(before) != p || !reach(before, from, to).hasEffect())
    return show ? refuse(" No such move1 : ", move) : false;

  if (move.isPromotion()) {
    const Ptype basic = getPtype(before);
    const bool canPromote = isBasic(basic) && basic != KING && basic != GOLD;
    if (!canPromote || !(isPromotionZone(p, to) || isPromotionZone(p, from)))
      return show ? refuse(" illegal promote type or position : ", move) : false;
  }

  if (isBasic(t) && !mayStandUnpromoted(p, t, to) && !move.isPromotion())
    return show ? refuse(" must promote to this position : ", move) : false;
  return true;
}

bool SimpleState::isMovePossible(Move move, bool show) const {
  if (!show) return isMovePossibleQuiet(move);
  if (isMovePossibleVerbose(move)) return true;
  std::cerr << *this << " " << move << std::endl;
  return false;
}

bool SimpleState::isMovePossibleQuiet(Move move) const { return isMovePossibleImpl<false>(move); }

bool SimpleState::isMovePossibleVerbose(Move move) const { return isMovePossibleImpl<true>(move); }

template <bool Show>
bool SimpleState::isMovePossibleImpl(Move move) const {
  return move.isDrop() ? isDropPossible<Show>(move) : isBoardMovePossible<Show>(move);
}

template <bool Show>
bool SimpleState::isDropPossible(Move move) const {
  const Player p = move.player();
  const Position to = move.to();
  const Ptype t = move.ptype();
  // Every cell value lies inside the 256-cell board, and all of them but the 81 squares hold
  // PIECE_EDGE, so a drop off the board is refused here as well.
  if (!boardWord(to).isEmptyCell()) return Show ? refuse("drop on to piece : ", move) : false;
  if (!isValidPlayer(p) || handCount(p, t) == 0) {
    if (Show) {
      printPlayer(std::cerr, p) << " don't have : ";
      printPtype(std::cerr, t) << std::endl;
    }
    return false;
  }
  if (t == PAWN && isPawnMaskSet(p, to.x())) return Show ? refuse(" Double Pawn : ", move) : false;
  return true;
}

template <bool Show>
bool SimpleState::isBoardMovePossible(Move move) const {
  const Player p = move.player();
  const Position from = move.from();
  const Position to = move.to();
  const Ptype t = move.ptype();
  const Piece piece = boardWord(from);
  if (!piece.isPiece() || piece.owner() != p) return Show ? refuse(" No such piece0 : ", move) : false;
  if (!move.isPromotion()) {
    if (piece.ptype() != t) return Show ? refuse(" No such piece2  : ", move) : false;
  } else if (piece.ptype() != static_cast<int>(t) + 8) {
    return Show ? refuse(" No such piece1  : ", move) : false;
  }

  const Piece target = boardWord(to);
  if (!target.canMoveOn(p)) return Show ? refuse(" No move on  : ", move) : false;

  const EffectContent effect = reach(piece.ptypeO(), from, to);
  if (!effect.hasUnblockableEffect()) {
    const Offset step = effect.offset();
    if (step.isZero()) return Show ? refuse(" No such move2 : ", move) : false;
    for (Position square = from + step; square != to; square += step)
      if (!boardWord(square).isEmptyCell()) return Show ? refuse(" Not space to move : ", move) : false;
  }

  if (move.capturePtype() != target.ptype()) {
    if (Show) {
      refuse(" Not such capture : ", move);
      std::cerr << *this;
    }
    return false;
  }
  return true;
}

}  // namespace zuk::state

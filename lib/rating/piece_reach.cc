/*
 * Answers the reach questions with table look-ups and then walks the line on the board to see
 * whether it is open. PtypeTable says whether a piece type reaches a square and along which
 * offset. King8AttackTable says how the piece bears on the king's block. kingBlockReach feeds both
 * king-block tests, and the blocker it reports lets coversKingBlockOrBlockerDoes ask whether that
 * piece covers the entry square itself.
 */
#include "rating/piece_reach.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "eval/king8_attack_table.h"
#include "state/num_effect_state.h"

#include <cstdlib>

namespace zuk::rating {

bool pieceReaches(const state::NumEffectState& state, PtypeO piece, Position from, Position target) {
  const EffectContent effect = PtypeTable::effect(piece, from, target);
  if (!effect.hasEffect()) return false;
  // A step or a knight jump needs no walk; only a line effect reaches this point, and its offset
  // is one unit step along that line.
  if (effect.hasUnblockableEffect()) return true;
  const Offset step = effect.offset();
  // Only squares strictly between from and target are checked, so an occupied target still counts
  // as reached.
  for (Position square = from + step; square != target; square += step)
    if (!state.boardWord(square).isEmptyCell()) return false;
  return true;
}

KingBlockReach kingBlockReach(const state::NumEffectState& state, PtypeO piece, Position square, Position king) {
  KingBlockReach reach;
  const King8AttackTable::Entry& entry = King8AttackTable::entry(piece, king, square);
  if (entry.attacksNeighbourhood) {
    reach.covers = true;
    return reach;
  }
  // A zero line offset means the table gives no line toward the block: nothing covers and no
  // blocker is reported.
  if (entry.lineOffset == 0) return reach;
  const Position target = square + Offset::makeDirect(entry.lineOffset);
  // An entry square off the board cannot be reached, so this too returns neither cover nor
  // blocker.
  if (!target.isOnBoard()) return reach;
  const Offset step = BoardTable::shortOffsetNotKnight(square, target);
  // The walk stops before target, so the first occupied square found strictly on the way becomes
  // the blocker.
  for (Position cell = square + step; cell != target; cell += step) {
    if (!state.boardWord(cell).isEmptyCell()) {
      reach.target = target;
      reach.blocker = cell;
      return reach;
    }
  }
  reach.covers = true;
  return reach;
}

bool coversKingBlock(const state::NumEffectState& state, PtypeO piece, Position square, Position king) {
  return kingBlockReach(state, piece, square, king).covers;
}

bool coversKingBlockOrBlockerDoes(const state::NumEffectState& state, PtypeO piece, Position square, Position king) {
  const KingBlockReach reach = kingBlockReach(state, piece, square, king);
  if (reach.covers) return true;
  // Without a blocker the board is not read; otherwise the blocker's piece number asks whether
  // that piece attacks the entry square.
  return !reach.blocker.isPieceStand() &&
         state.hasEffectByNumber(state.boardWord(reach.blocker).number(), reach.target);
}

bool hasLongLineOf(const state::NumEffectState& state, Player p, Position square) {
  // Long-line flag k names piece 32 + k, which is bit k of word 1 of a piece mask.
  return (state.effectSet(square).longEffectBits() & state.onBoardMask(p).getWord(1)) != 0;
}

bool isKingNeighbour(Position square, Position king) {
  // Both coordinate differences at most 1, own square excluded: square (4,5) and king (5,6) differ
  // by 1 and 1, so they are neighbours.
  return square != king && std::abs(square.x() - king.x()) <= 1 && std::abs(square.y() - king.y()) <= 1;
}

}  // namespace zuk::rating

// Replies to a mating threat, for the quiescence nodes whose record says the opponent threatens
// mate. The list is ordered by how likely each kind of reply is to hold: cheap coverings of the
// threat's square first, bishop and rook coverings last and only while the list is short.

#include "core/board_table.h"
#include "move_generation/all_moves.h"
#include "move_generation/attack_to_square.h"
#include "move_generation/break_threatmate.h"
#include "search/quiescence_move_generator.h"
#include "search/quiescence_square_terms.h"

namespace zuk::search {
namespace {

using move_generation::MoveVector;
using namespace quiescence_terms;

bool isMajor(Ptype t) { return t == BISHOP || t == ROOK || t == PBISHOP || t == PROOK; }

// Replies beyond this many are not worth a bishop or rook covering.
constexpr std::size_t POSTPONED_LIMIT = 8;

// The first drop that fits on the threat's square, cheapest kind first; no bishop or rook.
template <Player P>
Move occupyingDrop(const state::NumEffectState& state, Position square) {
  if (pawnDropAllowedOnFile<P>(state, square) && mayStandOn<P>(PAWN, square)) return Move(square, PAWN, P);
  for (const Ptype kind : {LANCE, KNIGHT, SILVER, GOLD}) {
    if (state.hasPieceOnStand(P, kind) && mayStandOn<P>(kind, square)) return Move(square, kind, P);
  }
  return MOVE_INVALID;
}

// The first safe block of the threat's lines: one by the cheapest kind in hand, or one onto a
// square where that kind may not stand; any safe block when P holds no pawn, lance or knight.
template <Player P>
Move safeBlock(const state::NumEffectState& state, Move threat) {
  using G = QuiescenceMoveGenerator<P>;
  MoveVector blocks;
  move_generation::generateBlocksAgainstMove(state, threat, blocks);
  Ptype preferred = PTYPE_EMPTY;
  for (const Ptype kind : {PAWN, LANCE, KNIGHT}) {
    if (state.hasPieceOnStand(P, kind)) {
      preferred = kind;
      break;
    }
  }
  for (const Move block : blocks) {
    const int supporters = G::supporters(state, block);
    const bool safe = supporters > G::opponentCount(state, block.to()) || (block.ptype() == PAWN && supporters >= 2);
    if (!safe) continue;
    if (preferred == PTYPE_EMPTY || block.ptype() == preferred || !mayStandOn<P>(preferred, block.to())) return block;
  }
  return MOVE_INVALID;
}

// The moves of P's unattacked pieces beside P's king, without promotions and without captures
// of anything dearer than a pawn.
template <Player P>
void defendersAroundKing(const state::NumEffectState& state, MoveVector& out) {
  using G = QuiescenceMoveGenerator<P>;
  const Piece king = state.kingPiece(P);
  if (!king.isOnBoard()) return;
  MoveVector moves;
  for (const Direction d : {UL, U, UR, L, R, DL, D, DR}) {
    const Position square = king.square() + DirectionOffsetTable::offset<P>(d);
    const Piece piece = state.boardWord(square);
    if (!piece.isPlayerPiece(P) || G::opponentCount(state, square) != 0) continue;
    move_generation::generatePieceMovesOfPlayer(P, state, piece, moves);
  }
  for (const Move move : moves) {
    if (move.isPromotion()) continue;
    if (move.isCapture() && PtypeEvalTable::value(move.capturePtype()) > 511) continue;
    G::append(out, move);
  }
}

}  // namespace

template <Player P>
void QuiescenceMoveGenerator<P>::breakThreatmate(const state::NumEffectState& state, Move threat,
                                                 PieceMask ignoredAttackers, MoveVector& out) {
  if (!threat.isNormal()) return;
  const Position target = threat.to();
  MoveVector coverings;
  move_generation::generateMovesAttackingSquare<P>(state, target, coverings);
  MoveVector unguarded;  // edge-file gold and silver drops, majors onto undefended squares
  MoveVector guarded;    // majors onto defended squares
  for (const Move move : coverings) {
    const Ptype kind = move.ptype();
    if (kind == KING) continue;
    if (!move.isDrop() && move.isPromotion()) continue;
    const bool major = isMajor(kind);
    // A bishop or rook that already reaches the square adds no attacker by moving.
    if (major && !move.isDrop() && state.hasEffectByNumber(state.boardWord(move.from()).number(), target)) continue;
    const int opponent = discountedOpponentCount(state, move.to(), ignoredAttackers);
    if (supporters(state, move) < 2 && opponent != 0) continue;
    if (major) {
      (opponent == 0 ? unguarded : guarded).push_back(move);
    } else if (move.isDrop() && (kind == GOLD || kind == SILVER) && (move.to().x() == 1 || move.to().x() == 9)) {
      unguarded.push_back(move);
    } else {
      append(out, move);
    }
  }
  if (threat.isDrop()) {
    const Move drop = occupyingDrop<P>(state, target);
    if (drop.isNormal()) append(out, drop);
  }
  const Move block = safeBlock<P>(state, threat);
  if (block.isNormal()) append(out, block);
  defendersAroundKing<P>(state, out);
  for (const MoveVector* postponed : {&unguarded, &guarded}) {
    for (const Move move : *postponed) {
      if (out.size() >= POSTPONED_LIMIT) return;
      append(out, move);
    }
  }
}

template void QuiescenceMoveGenerator<BLACK>::breakThreatmate(const state::NumEffectState&, Move, PieceMask,
                                                              MoveVector&);
template void QuiescenceMoveGenerator<WHITE>::breakThreatmate(const state::NumEffectState&, Move, PieceMask,
                                                              MoveVector&);

}  // namespace zuk::search

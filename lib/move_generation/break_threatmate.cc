/*
 * Collects candidate replies to a threatened mate for the side to move P, each tagged with a cost,
 * in a LogProbVector. generateBreakThreatmate runs five stages in a fixed order: moves that attack
 * the threat's destination, drops and moves onto the squares the threat passes over, safe king
 * steps, moves of P's pieces around the king, and interpositions against the lines backing the
 * threat. The stages share one scratch MoveVector that each clears before use. Costs run 50 for
 * captures and 100, 150, 250 or 400 otherwise, and only moves whose cost is within `limit` are
 * kept, so one move may appear more than once. The untemplated wrappers pick the player at run
 * time.
 */
#include "move_generation/break_threatmate.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "move_generation/attack_to_square.h"
#include "move_generation/escape.h"
#include "move_generation/move_to.h"
#include "move_generation/piece_on_board.h"

#include <algorithm>

namespace zuk::move_generation {
namespace {

using rating::LogProbVector;
using rating::MoveLogProb;
using state::NumEffectState;

// The cheapest cost anything here gets.
constexpr int CAPTURE_COST = 50;

// Appends while the list has room: callers collect several phases in one list, and the stages
// here may repeat a move.
inline void append(LogProbVector& out, Move move, int cost) {
  // Once the list is full, later moves are dropped silently, so the earlier stages win the room.
  if (out.size() < out.capacity()) out.pushBack(MoveLogProb(move, cost));
}

inline void appendWithin(int limit, LogProbVector& out, Move move, int cost) {
  if (cost <= limit) append(out, move, cost);
}

inline bool isMajor(Ptype t) { return t == BISHOP || t == ROOK || t == PBISHOP || t == PROOK; }

// Whether an unpromoted piece of the kind may stand on the square's rank for P.
template <Player P>
bool mayStand(Ptype kind, Position square) {
  // The allowed side of the limit flips with the player: BLACK needs a rank at or above it, WHITE
  // at or below it.
  const int limit = PtypeTable::standLimit(P, kind);
  return P == BLACK ? square.y() >= limit : square.y() <= limit;
}

template <Player P>
Move dropOf(Ptype kind, Position square) {
  return Move(square, kind, P);
}

// How many of P's pieces would cover the destination after the move: its attackers now, plus
// the dropped piece itself.
template <Player P>
int supportOf(const NumEffectState& state, Move move) {
  // A board move's piece already reaches its destination and is counted by countEffect; a dropped
  // piece is not yet on the board, hence the extra one.
  return state.countEffect(P, move.to()) + (move.isDrop() ? 1 : 0);
}

template <Player P>
void dropsWithCost(int limit, const NumEffectState& state, Position square, int baseCost, LogProbVector& out) {
  // Floored at 150, so for base 100 the pawn costs 50, the lance 100 and the rest 150; for base
  // 400 they cost 300, 350 and 400.
  const int cost = std::max(baseCost, 150);
  if (state.hasPieceOnStand(P, PAWN) && !state.isPawnMaskSet(P, square.x()) && mayStand<P>(PAWN, square))
    appendWithin(limit, out, dropOf<P>(PAWN, square), cost - 100);
  if (state.hasPieceOnStand(P, LANCE) && mayStand<P>(LANCE, square))
    appendWithin(limit, out, dropOf<P>(LANCE, square), cost - 50);
  // Pawn and lance were checked one by one against the limit; everything below shares `cost`.
  if (cost > limit) return;
  if (state.hasPieceOnStand(P, KNIGHT) && mayStand<P>(KNIGHT, square)) append(out, dropOf<P>(KNIGHT, square), cost);
  // Only the knight gets a rank test; these kinds are dropped onto the square unchecked.
  for (const Ptype kind : {SILVER, GOLD, BISHOP, ROOK})
    if (state.hasPieceOnStand(P, kind)) append(out, dropOf<P>(kind, square), cost);
}

template <Player P>
void pieceMovesWithCost(int limit, const NumEffectState& state, Position square, LogProbVector& out) {
  const Piece piece = state.boardWord(square);
  // Below CAPTURE_COST nothing here could be kept.
  if (!piece.isPlayerPiece(P) || limit < CAPTURE_COST) return;
  MoveVector moves;
  {
    MoveStore store(moves);
    generatePieceMoves<P>(state, piece, store);
  }
  for (const Move move : moves) {
    // Captures always get the cheapest cost, whatever the destination; other moves cost 100, or
    // 400 onto a square the opponent attacks.
    if (move.isCapture())
      append(out, move, CAPTURE_COST);
    else
      appendWithin(limit, out, move, state.hasEffectAt(alt(P), move.to()) ? 400 : 100);
  }
}

// Defender D, mover alt(D).
template <Player D>
void blocksAgainstMove(const NumEffectState& state, Move move, MoveVector& out) {
  constexpr Player M = alt(D);
  out.clear();
  MoveStore store(out);
  const Position to = move.to();
  if (!move.isDrop() && move.oldPtype() != KNIGHT) {
    // A long piece of the mover right behind the origin reaches the destination once the
    // moving piece has gone.
    const Position from = move.from();
    // A zero step means `to` and `from` share no line, and there is nothing behind to open.
    const Offset step = BoardTable::shortOffsetNotKnight(to, from);
    if (!step.isZero()) {
      Position behind = from + step;
      while (state.boardWord(behind).isEmptyCell()) behind += step;
      const Piece backer = state.boardWord(behind);
      // The piece behind must have its line stopping on the origin now, so it really is released
      // by the move.
      if (backer.isPlayerPiece(M) && state.hasEffectByNumber(backer.number(), from))
        generateSupportedBlocks<D>(state, backer, from, behind, store);
    }
  }
  // One bit per long-range piece of the mover whose line reaches the destination; bit k is piece
  // number FIRST_LONG_NUMBER + k.
  const uint32_t lines = state.effectSet(to).longEffectBits() & state.onBoardMask(M).getWord(1);
  for (int k = 0; k < 8; ++k) {
    if (((lines >> k) & 1) == 0) continue;
    const Piece backer = state.pieceWord(state::EffectSet::FIRST_LONG_NUMBER + k);
    generateSupportedBlocks<D>(state, backer, to, backer.square(), store);
  }
}

template <Player P>
void effectOnDestination(int limit, const NumEffectState& state, Position target, MoveVector& work,
                         LogProbVector& out) {
  work.clear();
  generateMovesAttackingSquare<P>(state, target, work);
  for (const Move move : work) {
    const Ptype kind = move.ptype();
    // King moves are left to kingMoves, which checks their safety.
    if (kind == KING) continue;
    // A bishop or rook that attacks the square already adds nothing by moving.
    if (isMajor(kind) && !move.isDrop() && state.hasEffectByNumber(state.boardWord(move.from()).number(), target))
      continue;
    int cost = CAPTURE_COST;
    if (!move.isCapture()) {
      const bool edgeFile = move.to().x() == 1 || move.to().x() == 9;
      // Example: a plain silver step onto file 1 costs 150; if the opponent attacks that square
      // and only one piece of P would cover it, 450.
      cost = isMajor(kind) || ((kind == GOLD || kind == SILVER) && edgeFile) ? 150 : 100;
      if (state.hasEffectAt(alt(P), move.to()) && supportOf<P>(state, move) <= 1) cost += 300;
    }
    appendWithin(limit, out, move, cost);
  }
}

template <Player P>
void pathOfThreat(int limit, const NumEffectState& state, Move threat, MoveVector& work, LogProbVector& out) {
  const Position target = threat.to();
  if (threat.isDrop()) {
    // A dropping threat has no path, so only its own square, when still empty, can be filled.
    if (state.boardWord(target).isEmptyCell())
      dropsWithCost<P>(limit, state, target, state.hasEffectAt(alt(P), target) ? 400 : 100, out);
    return;
  }
  const Position from = threat.from();
  // Zero for a knight jump; for a one-square step the loop below has no squares to visit.
  const Offset step = BoardTable::shortOffsetNotKnight(from, target);
  if (step.isZero()) return;
  for (Position square = from + step; square != target; square += step) {
    // The squares a threatening move passes over are empty; a stale threat is not followed
    // onto occupied squares.
    if (!state.boardWord(square).isEmptyCell()) continue;
    const int defenders = state.countEffect(P, square);
    // Drops need one defender to be cheap, board moves two, since the moving piece is itself one
    // of the counted defenders.
    dropsWithCost<P>(limit, state, square, defenders >= 1 ? 100 : 400, out);
    const int cost = defenders >= 2 ? 100 : 400;
    if (cost > limit) continue;
    work.clear();
    {
      MoveStore store(work);
      generateMovesToSquare<P>(state, square, store);
    }
    for (const Move move : work) append(out, move, cost);
  }
}

template <Player P>
void kingMoves(int limit, const NumEffectState& state, MoveVector& work, LogProbVector& out) {
  if (limit < 100) return;
  const Piece king = state.kingPiece(P);
  // The king may be off the board or not P's in problem positions.
  if (!king.isOnBoard() || king.owner() != P) return;
  work.clear();
  {
    MoveStore store(work);
    generatePieceMoves<P>(state, king, store);
  }
  for (const Move move : work)
    if (!state.hasEffectAt(alt(P), move.to())) append(out, move, 100);
}

template <Player P>
void piecesNextToKing(int limit, const NumEffectState& state, LogProbVector& out) {
  const Position king = state.kingSquareOf(P);
  // Problem positions may lack the king; there is no neighbourhood to read then.
  if (king.isPieceStand()) return;
  for (const int offset : {-1, 15, -17, 16, -16, 1, 17, -15})
    pieceMovesWithCost<P>(limit, state, king + Offset::makeDirect(offset), out);
}

template <Player P>
void interpositions(int limit, const NumEffectState& state, Move threat, MoveVector& work, LogProbVector& out) {
  if (limit < 150) return;
  blocksAgainstMove<P>(state, threat, work);
  if (work.empty()) return;
  // The first of pawn, lance and knight that P has in hand becomes the preferred blocker.
  Ptype cheap = PTYPE_EMPTY;
  for (const Ptype kind : {PAWN, LANCE, KNIGHT}) {
    if (state.hasPieceOnStand(P, kind)) {
      cheap = kind;
      break;
    }
  }
  Move setAside = MOVE_INVALID;
  for (const Move move : work) {
    const Position square = move.to();
    const int support = supportOf<P>(state, move);
    // A blocker with no backing at all is skipped.
    if (support == 1) continue;
    // Where the cheap piece may stand, blocks by any other kind are skipped.
    if (cheap != PTYPE_EMPTY && move.ptype() != cheap && mayStand<P>(cheap, square)) continue;
    // More of P's pieces than the opponent's on the square keeps the block at 150; otherwise only
    // the first such block is kept, later, at 250.
    if (support > state.countEffect(alt(P), square))
      append(out, move, 150);
    else if (setAside.isInvalid())
      setAside = move;
  }
  if (!setAside.isInvalid() && limit >= 250) append(out, setAside, 250);
}

}  // namespace

template <Player P>
void generateBreakThreatmate(int limit, const NumEffectState& state, Move threatmate, LogProbVector& out) {
  // Every cost here is at least CAPTURE_COST, so a lower limit admits nothing.
  if (limit < CAPTURE_COST) return;
  MoveVector work;
  effectOnDestination<P>(limit, state, threatmate.to(), work, out);
  pathOfThreat<P>(limit, state, threatmate, work, out);
  kingMoves<P>(limit, state, work, out);
  piecesNextToKing<P>(limit, state, out);
  interpositions<P>(limit, state, threatmate, work, out);
}

void generateBreakThreatmate(int limit, const NumEffectState& state, Move threatmate, LogProbVector& out) {
  // The defender is taken from the side to move.
  if (state.turn() == BLACK)
    generateBreakThreatmate<BLACK>(limit, state, threatmate, out);
  else
    generateBreakThreatmate<WHITE>(limit, state, threatmate, out);
}

void generateBlocksAgainstMove(const NumEffectState& state, Move move, MoveVector& out) {
  // The defender is the opponent of the player making `move`.
  if (move.player() == BLACK)
    blocksAgainstMove<WHITE>(state, move, out);
  else
    blocksAgainstMove<BLACK>(state, move, out);
}

void generateDropsWithCost(int limit, const NumEffectState& state, Position square, int baseCost, LogProbVector& out) {
  if (state.turn() == BLACK)
    dropsWithCost<BLACK>(limit, state, square, baseCost, out);
  else
    dropsWithCost<WHITE>(limit, state, square, baseCost, out);
}

void generatePieceMovesWithCost(int limit, const NumEffectState& state, Position square, LogProbVector& out) {
  if (state.turn() == BLACK)
    pieceMovesWithCost<BLACK>(limit, state, square, out);
  else
    pieceMovesWithCost<WHITE>(limit, state, square, out);
}

template void generateBreakThreatmate<BLACK>(int, const NumEffectState&, Move, LogProbVector&);
template void generateBreakThreatmate<WHITE>(int, const NumEffectState&, Move, LogProbVector&);

}  // namespace zuk::move_generation

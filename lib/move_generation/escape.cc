/*
 * Generates answers to an attack on one of P's pieces: captures of the attacker, the attacked
 * piece's own moves, and moves or drops onto the squares between the two. A cheapest variant keeps
 * only the cheapest mover or drop per square. The public entries find the single attacker with
 * findSingleAttacker, then generateEscapesAgainst switches on the attacked piece's type to
 * generateEscapes, which runs the capture, own-move and interposition passes in that order into
 * one MoveStore. With no single attacker, only the piece's own moves are listed. The interposition
 * helpers are also exported for other generators.
 */
#include "move_generation/escape.h"

#include "core/board_table.h"
#include "move_generation/move_to.h"
#include "move_generation/move_word.h"
#include "move_generation/piece_on_board.h"
#include "move_generation/safe_moves.h"

namespace zuk::move_generation {
namespace {

// The piece-number groups in the order the cheapest mover is chosen from (promoted pieces count
// with their basic kind, since a piece keeps its number).
constexpr PieceMask CHEAPEST_ORDER[] = {PAWN_NUMBERS, LANCE_NUMBERS,  KNIGHT_NUMBERS, SILVER_NUMBERS,
                                        GOLD_NUMBERS, BISHOP_NUMBERS, ROOK_NUMBERS};

// The step from one square toward another on a shared line, or the knight jump itself; walking
// by it from an attacked piece visits the squares between it and its attacker and then reaches
// the attacker.
inline Offset stepToward(Position from, Position to) { return BoardTable::shortOffset(from, to); }

// The drop word carries the piece's PtypeO in the top byte plus the square index, the same layout
// the drop generator builds from dropBase.
template <Player P>
inline Move dropOf(Ptype ptype, int square) {
  return Move::makeDirect(
      static_cast<int32_t>((static_cast<uint32_t>(newPtypeO(P, ptype)) << 24) + static_cast<uint32_t>(square)));
}

// Appends a drop of each type P holds that may stand on the square, in the order PAWN, LANCE,
// KNIGHT, SILVER, GOLD, BISHOP, ROOK; only the first of them when First is set.
template <Player P, bool First>
inline void forEachDropToSquare(const state::NumEffectState& state, Position square, MoveStore& store) {
  // Rank is counted from P's last rank, so rank 1 forbids pawn, lance and knight, and rank 2
  // forbids only the knight.
  const int rank = relativeRank<P>(square.index());
  // Returns true, stopping the chain, only when a drop was pushed and First is set; a kind that is
  // not held or not allowed returns false, so the next kind is tried.
  auto tryDrop = [&](Ptype ptype, bool allowed) {
    if (!allowed || state.handCount(P, ptype) == 0) return false;
    store.push(dropOf<P>(ptype, square.index()));
    return First;
  };
  // A pawn also needs a file with no pawn of P on it. With First, the order makes the cheapest
  // allowed held kind the only drop: holding lance and gold on rank 1 skips the lance and lists
  // the gold.
  if (tryDrop(PAWN, rank > 1 && !state.isPawnMaskSet(P, square.x()))) return;
  if (tryDrop(LANCE, rank > 1)) return;
  if (tryDrop(KNIGHT, rank > 2)) return;
  if (tryDrop(SILVER, true)) return;
  if (tryDrop(GOLD, true)) return;
  if (tryDrop(BISHOP, true)) return;
  tryDrop(ROOK, true);
}

// X's own moves, by X's type.
template <Player P, Ptype PT>
inline void generateOwnEscapes(const state::NumEffectState& state, Piece attacked, MoveStore& store) {
  if constexpr (PT == KING) {
    generatePtypeMoves<P, KING>(state, attacked, store);
  } else if constexpr (PT == KNIGHT) {
    // No knight jump stays on a line, so a pinned knight has no move; the knight's generator takes
    // the square rather than the piece.
    if (isPinned<P>(state, attacked)) return;
    SafeMoveFilter<P> filter(state, store, attacked.square());
    generatePtypeSafeMoves<P, KNIGHT>(state, attacked.square(), filter);
  } else {
    SafeMoveFilter<P> filter(state, store, attacked.square());
    generatePtypeSafeMoves<P, PT>(state, attacked, filter);
  }
}

template <Player P, Ptype PT, bool Cheapest>
void generateEscapes(const state::NumEffectState& state, Piece attacked, Piece attacker, MoveStore& store) {
  // A piece that is not on the board has nothing to move, so nothing is listed.
  if (!attacked.isOnBoard()) return;
  // With no attacker, or with more than one, neither capture nor interposition is tried; only the
  // piece's own moves are listed.
  if (attacker == PIECE_EMPTY) {
    generateOwnEscapes<P, PT>(state, attacked, store);
    return;
  }
  const Position from = attacked.square();
  const Position target = attacker.square();
  // Captures of the attacker by P's other pieces; the attacked piece is left to the next pass,
  // which lists its own moves.
  generateMovesToSquareExcept<P>(state, target, attacked, store);
  generateOwnEscapes<P, PT>(state, attacked, store);
  // For a non-king piece the cheapest form interposes only on squares P covers, through
  // generateSupportedBlocks; for the king it falls to the loop below, which keeps every move onto
  // a square between but only the first drop.
  if constexpr (Cheapest && PT != KING) {
    generateSupportedBlocks<P>(state, attacked, from, target, store);
  } else {
    // The step is zero when the two squares share no line and are not a knight jump apart, and
    // then nothing can be interposed. For an adjacent attacker or a knight, from + step is already
    // the target, so the loop runs no times.
    const Offset step = stepToward(from, target);
    if (step.isZero()) return;
    // Squares are visited nearest the attacked piece first.
    for (Position square = from + step; square != target; square += step) {
      generateMovesToSquareExcept<P>(state, square, attacked, store);
      if constexpr (Cheapest)
        generateCheapestDropToSquare<P>(state, square, store);
      else
        generateDropsToSquare<P>(state, square, store);
    }
  }
}

template <Player P, bool Cheapest>
void generateEscapesAgainst(const state::NumEffectState& state, Piece attacked, Piece attacker, MoveStore& store) {
  // Maps the runtime type to its template, so each type gets its own-move generator; an empty or
  // border cell lists nothing.
  switch (attacked.ptype()) {
    case PPAWN: generateEscapes<P, PPAWN, Cheapest>(state, attacked, attacker, store); break;
    case PLANCE: generateEscapes<P, PLANCE, Cheapest>(state, attacked, attacker, store); break;
    case PKNIGHT: generateEscapes<P, PKNIGHT, Cheapest>(state, attacked, attacker, store); break;
    case PSILVER: generateEscapes<P, PSILVER, Cheapest>(state, attacked, attacker, store); break;
    case PBISHOP: generateEscapes<P, PBISHOP, Cheapest>(state, attacked, attacker, store); break;
    case PROOK: generateEscapes<P, PROOK, Cheapest>(state, attacked, attacker, store); break;
    case KING: generateEscapes<P, KING, Cheapest>(state, attacked, attacker, store); break;
    case GOLD: generateEscapes<P, GOLD, Cheapest>(state, attacked, attacker, store); break;
    case PAWN: generateEscapes<P, PAWN, Cheapest>(state, attacked, attacker, store); break;
    case LANCE: generateEscapes<P, LANCE, Cheapest>(state, attacked, attacker, store); break;
    case KNIGHT: generateEscapes<P, KNIGHT, Cheapest>(state, attacked, attacker, store); break;
    case SILVER: generateEscapes<P, SILVER, Cheapest>(state, attacked, attacker, store); break;
    case BISHOP: generateEscapes<P, BISHOP, Cheapest>(state, attacked, attacker, store); break;
    case ROOK: generateEscapes<P, ROOK, Cheapest>(state, attacked, attacker, store); break;
    default: break;
  }
}

}  // namespace

template <Player P>
Piece findSingleAttacker(const state::NumEffectState& state, Position square) {
  // The opponent's on-board pieces whose effect reaches the square.
  const PieceMask attackers = state.effectSet(square) & state.onBoardMask(alt(P));
  // No attacker and two or more attackers both give PIECE_EMPTY, so callers cannot tell them
  // apart; a double check gives PIECE_EMPTY.
  if (attackers.none() || attackers.hasMultipleBit()) return PIECE_EMPTY;
  return state.pieceWord(attackers.lowestNumber());
}

// The side to move answers an attack on its own king.
void generateEscapeMoves(const state::NumEffectState& state, MoveVector& out) {
  MoveStore store(out);
  if (state.turn() == BLACK)
    generateEscapeMoves<BLACK>(state, state.kingPiece(BLACK), store);
  else
    generateEscapeMoves<WHITE>(state, state.kingPiece(WHITE), store);
}

template <Player P>
void generateEscapeMoves(const state::NumEffectState& state, Piece attacked, MoveStore& store) {
  if (!attacked.isOnBoard()) return;
  generateEscapeMovesAgainst<P>(state, attacked, findSingleAttacker<P>(state, attacked.square()), store);
}

template <Player P>
void generateEscapeMovesSimple(const state::NumEffectState& state, MoveStore& store) {
  const Piece king = state.kingPiece(P);
  // Nothing is listed when P has no king on the board or the king slot holds a piece not owned by
  // P.
  if (!king.isOnBoard() || king.owner() != P) return;
  // The type is fixed as KING here, so the type switch is skipped.
  generateEscapes<P, KING, false>(state, king, findSingleAttacker<P>(state, king.square()), store);
}

template <Player P>
void generateEscapeMovesSimpleCheapest(const state::NumEffectState& state, MoveStore& store) {
  const Piece king = state.kingPiece(P);
  if (!king.isOnBoard() || king.owner() != P) return;
  // In this form every move onto a square between the king and its attacker is kept, but only the
  // first drop.
  generateEscapes<P, KING, true>(state, king, findSingleAttacker<P>(state, king.square()), store);
}

template <Player P>
void generateEscapeMovesAgainst(const state::NumEffectState& state, Piece attacked, Piece attacker, MoveStore& store) {
  generateEscapesAgainst<P, false>(state, attacked, attacker, store);
}

template <Player P>
void generateEscapeMovesAgainstCheapest(const state::NumEffectState& state, Piece attacked, Piece attacker,
                                        MoveStore& store) {
  generateEscapesAgainst<P, true>(state, attacked, attacker, store);
}

template <Player P, Ptype PT>
void generatePtypeEscapes(const state::NumEffectState& state, Piece attacked, Piece attacker, MoveStore& store) {
  generateEscapes<P, PT, false>(state, attacked, attacker, store);
}

template <Player P, Ptype PT>
void generatePtypeEscapesCheapest(const state::NumEffectState& state, Piece attacked, Piece attacker,
                                  MoveStore& store) {
  generateEscapes<P, PT, true>(state, attacked, attacker, store);
}

// Lists every move except those of `piece`, and every drop, onto each square strictly between
// `piece` and `target`. Nothing is listed for an adjacent target, a knight jump or a target off
// every line.
template <Player P>
void generateBlockingMoves(const state::NumEffectState& state, Piece piece, Position target, MoveStore& store) {
  const Position from = piece.square();
  const Offset step = stepToward(from, target);
  if (step.isZero()) return;
  for (Position square = from + step; square != target; square += step) {
    generateMovesToSquareExcept<P>(state, square, piece, store);
    generateDropsToSquare<P>(state, square, store);
  }
}

template <Player P>
void generateSupportedBlocks(const state::NumEffectState& state, Piece, Position from, Position to, MoveStore& store) {
  const Offset step = stepToward(from, to);
  if (step.isZero()) return;
  for (Position square = from + step; square != to; square += step) {
    // With two or more of P's pieces covering the square, a piece moved there is still covered by
    // another, so the cheapest move is added. With at least one, a dropped piece is covered. For
    // example, 2 defenders give a move and a drop, 1 gives a drop only, and 0 gives nothing.
    const int defenders = state.countEffect(P, square);
    if (defenders >= 2) generateCheapestMoveToSquare<P>(state, square, store);
    if (defenders >= 1) generateCheapestDropToSquare<P>(state, square, store);
  }
}

template <Player P>
void generateCheapestMoveToSquare(const state::NumEffectState& state, Position square, MoveStore& store) {
  // P's on-board pieces that reach the square, tried group by group in CHEAPEST_ORDER; within a
  // group the lowest piece number is taken.
  const PieceMask candidates = state.effectSet(square) & state.onBoardMask(P);
  for (const PieceMask group : CHEAPEST_ORDER) {
    const PieceMask inGroup = candidates & group;
    if (inGroup.none()) continue;
    const Piece mover = state.pieceWord(inGroup.lowestNumber());
    // If that piece is pinned and the move would leave its pin line, the function returns with
    // nothing; no later piece or group is tried.
    if (state.pinMask(P).test(mover.number()) &&
        !move_to_detail::staysOnPinLine<P>(state.kingSquareOf(P), mover.square(), square))
      return;
    // The destination's board word supplies the captured-piece bits, so the move records whatever
    // stands on the square.
    move_to_detail::appendMoveOnto<P>(mover, square.index(), capturedBits(state.boardWord(square).intValue()), store);
    return;
  }
}

template <Player P>
void generateDropsToSquare(const state::NumEffectState& state, Position square, MoveStore& store) {
  forEachDropToSquare<P, false>(state, square, store);
}

template <Player P>
void generateCheapestDropToSquare(const state::NumEffectState& state, Position square, MoveStore& store) {
  forEachDropToSquare<P, true>(state, square, store);
}

// These templates are defined only in this file, so each one used elsewhere is instantiated here
// for both players.
#define ZUK_ESCAPE_INSTANTIATE_PLAYER(P)                                                                         \
  template Piece findSingleAttacker<P>(const state::NumEffectState&, Position);                                  \
  template void generateEscapeMoves<P>(const state::NumEffectState&, Piece, MoveStore&);                         \
  template void generateEscapeMovesSimple<P>(const state::NumEffectState&, MoveStore&);                          \
  template void generateEscapeMovesSimpleCheapest<P>(const state::NumEffectState&, MoveStore&);                  \
  template void generateEscapeMovesAgainst<P>(const state::NumEffectState&, Piece, Piece, MoveStore&);           \
  template void generateEscapeMovesAgainstCheapest<P>(const state::NumEffectState&, Piece, Piece, MoveStore&);   \
  template void generateBlockingMoves<P>(const state::NumEffectState&, Piece, Position, MoveStore&);             \
  template void generateSupportedBlocks<P>(const state::NumEffectState&, Piece, Position, Position, MoveStore&); \
  template void generateCheapestMoveToSquare<P>(const state::NumEffectState&, Position, MoveStore&);             \
  template void generateDropsToSquare<P>(const state::NumEffectState&, Position, MoveStore&);                    \
  template void generateCheapestDropToSquare<P>(const state::NumEffectState&, Position, MoveStore&);

#define ZUK_ESCAPE_INSTANTIATE_TYPE(P, PT)                                                           \
  template void generatePtypeEscapes<P, PT>(const state::NumEffectState&, Piece, Piece, MoveStore&); \
  template void generatePtypeEscapesCheapest<P, PT>(const state::NumEffectState&, Piece, Piece, MoveStore&);

// Per-type entries for every type the switch handles, promoted types included.
#define ZUK_ESCAPE_INSTANTIATE_TYPES(P)   \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, PPAWN)   \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, PLANCE)  \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, PKNIGHT) \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, PSILVER) \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, PBISHOP) \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, PROOK)   \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, KING)    \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, GOLD)    \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, PAWN)    \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, LANCE)   \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, KNIGHT)  \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, SILVER)  \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, BISHOP)  \
  ZUK_ESCAPE_INSTANTIATE_TYPE(P, ROOK)

ZUK_ESCAPE_INSTANTIATE_PLAYER(BLACK)
ZUK_ESCAPE_INSTANTIATE_PLAYER(WHITE)
ZUK_ESCAPE_INSTANTIATE_TYPES(BLACK)
ZUK_ESCAPE_INSTANTIATE_TYPES(WHITE)

#undef ZUK_ESCAPE_INSTANTIATE_TYPES
#undef ZUK_ESCAPE_INSTANTIATE_TYPE
#undef ZUK_ESCAPE_INSTANTIATE_PLAYER

}  // namespace zuk::move_generation

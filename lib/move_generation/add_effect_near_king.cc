/*
 * Collects moves and drops for player P that bring a new attack onto squares next to the opposing
 * king, reading tables written for BLACK and turning them round for WHITE. Board moves go kind by
 * kind: short pieces step to table squares, while long pieces also clear a line by moving an own
 * blocker off it (through generatePieceMovesToEmptyMasked) and move to squares whose line reaches
 * a neighbour. Pawn, knight, silver and gold drops come straight from table squares; lance, bishop
 * and rook drops also walk lines outward behind the neighbours. Every move passes through one
 * bounded append, and the run-time entry points pick the BLACK or WHITE instantiation.
 */
#include "move_generation/add_effect_near_king.h"

#include "core/add_effect_table.h"
#include "core/board_table.h"
#include "core/ptype_table.h"
#include "move_generation/move_word.h"
#include "move_generation/piece_on_board.h"
#include "move_generation/pin_line.h"

namespace zuk::move_generation {
namespace {

using state::NumEffectState;

// The table is written for BLACK; WHITE reads it with the board turned round.
template <Player P>
constexpr int viewSquare(int square) {
  // Applying the turn twice gives the square back, so one table serves both players.
  return P == BLACK ? square : 172 - square;
}
template <Player P>
constexpr int viewOffset(int offset) {
  // A listed offset of +1 is -1 on the board for WHITE.
  return P == BLACK ? offset : -offset;
}
template <Player P>
Position tableKing(Position king) {
  // The key of the drop tables, which are indexed by the king's square as BLACK would see it.
  return Position::makeDirect(viewSquare<P>(king.index()));
}
// The piece's square relative to the king, in the table's view.
template <Player P>
Offset32 tableRelative(Position piece, Position king) {
  // The key of the board-move tables: where the piece stands relative to the king, in BLACK's
  // view.
  return Offset32(piece, king).blackOffset32(P);
}

inline Position at(int square) { return Position::makeDirect(square); }
inline bool onBoard(int square) { return at(square).isOnBoard(); }

// Every append goes through here: a caller that collects several generators in one list may hand
// over a list with little room left, and a move list must never run past its 600 slots.
inline void append(MoveStore& store, Move move) {
  // With no room left the move is lost without a word; the generators go on but add nothing more.
  if (store.room() > 0) store.push(move);
}
// Holds the store by reference, so it must not outlive it.
struct BoundedAppend {
  MoveStore& store;
  void operator()(Move move) const { append(store, move); }
};

template <Player P>
constexpr Move dropMove(Ptype ptype, int square) {
  // The owned piece type goes into the top byte and the square into the low bits; every bit
  // between is zero.
  return Move::makeDirect(
      static_cast<int32_t>((static_cast<uint32_t>(newPtypeO(P, ptype)) << 24) + static_cast<uint32_t>(square)));
}

// Whether the piece would reach the square on an empty board (a step, a jump or a line): the
// walks pass over own pieces that would add their own attack on the square behind the new one.
inline bool hasRelation(Piece piece, int square) {
  // Only the shape of the move is looked up by type and offset, so pieces standing between are not
  // seen.
  return PtypeTable::effect(piece.ptypeO(), Offset32(at(square), piece.square())).hasEffect();
}

template <Player P>
bool isOwnPieceRelatedTo(Piece piece, int square) {
  return piece.isPlayerPiece(P) && hasRelation(piece, square);
}

template <Player P, Ptype PT>
PieceMask piecesOfKind(const NumEffectState& state) {
  // Selects by the number range the table gives the kind, so unpromoted and promoted pieces of
  // that kind come together.
  return state.onBoardMask(P).selectBits(PtypeTable::maskIndex(PT), PtypeTable::maskBits(PT));
}

// ---------------------------------------------------------------------------------------------
// Moves of a blocking piece to empty squares.

template <Direction D>
constexpr bool isOpen(LineMask mask) {
  // A set bit closes its direction; a mask of 0 leaves every direction open.
  return (mask & lineBit(D)) == 0;
}

template <Player P, Direction D>
void stepToEmpty(const NumEffectState& state, int from, int32_t base, MoveStore& store, LineMask mask) {
  if (!isOpen<D>(mask)) return;
  // base already holds every field of the move but the destination, so adding the square index
  // completes it.
  const int to = from + stepOf<P>(D);
  if (state.boardWord(at(to)).isEmptyCell()) append(store, Move::makeDirect(base + to));
}

// The empty squares of a line up to its end, nearest first, stopping at the first square on a
// rank (as P sees it) nearer than minRank.
template <Player P, Direction D>
void lineToEmpty(const NumEffectState& state, Piece piece, int32_t base, MoveStore& store, LineMask mask,
                 int minRank = 0) {
  if (!isOpen<D>(mask)) return;
  constexpr int step = stepOf<P>(D);
  // The end is the first square the line stops at, so every square before it is empty and is added
  // without a board check.
  const int end = state.longEffectEnd(piece.number(), absoluteDirection<P>(D)).index();
  for (int to = piece.square().index() + step; to != end; to += step) {
    // minRank is only passed on forward lines, where the rank falls with each step, so the first
    // square below it ends the whole walk.
    if (relativeRank<P>(to) < minRank) return;
    append(store, Move::makeDirect(base + to));
  }
}

template <Player P, Direction D>
void kingStepToEmpty(const NumEffectState& state, int from, int32_t base, unsigned liberties, MoveStore& store,
                     LineMask mask) {
  // Bit D of the liberties must be set; the step then still needs its direction open and the
  // square empty.
  if (((liberties >> D) & 1) == 0) return;
  stepToEmpty<P, D>(state, from, base, store, mask);
}

template <Player P, Ptype PT>
void ptypeMovesToEmpty(const NumEffectState& state, Piece piece, MoveStore& store, LineMask mask) {
  const int from = piece.square().index();
  const int32_t base = moveBase(piece);
  if constexpr (PT == PAWN) {
    if (!isOpen<U>(mask)) return;
    const int to = from + stepOf<P>(U);
    // One forward step only, kept out of ranks below 4 as in shortPieceMoves.
    if (relativeRank<P>(to) >= 4 && state.boardWord(at(to)).isEmptyCell()) append(store, Move::makeDirect(base + to));
  } else if constexpr (PT == LANCE) {
    if (!isOpen<U>(mask)) return;
    constexpr int step = stepOf<P>(U);
    const int end = state.longEffectEnd(piece.number(), absoluteDirection<P>(U)).index();
    // Walks back from the line's end toward the lance, farthest square first; squares below rank 3
    // are skipped but the walk goes on.
    for (int to = end - step; to != from; to -= step)
      if (relativeRank<P>(to) >= 3) append(store, Move::makeDirect(base + to));
  } else if constexpr (PT == KNIGHT) {
    // The mask is never read for the jumps; each target must be empty and at rank 3 or beyond.
    for (const int to : {from + stepOf<P>(UUL), from + stepOf<P>(UUR)})
      if (relativeRank<P>(to) >= 3 && state.boardWord(at(to)).isEmptyCell()) append(store, Move::makeDirect(base + to));
  } else if constexpr (PT == SILVER) {
    stepToEmpty<P, UL>(state, from, base, store, mask);
    stepToEmpty<P, DR>(state, from, base, store, mask);
    stepToEmpty<P, UR>(state, from, base, store, mask);
    stepToEmpty<P, DL>(state, from, base, store, mask);
    stepToEmpty<P, U>(state, from, base, store, mask);
  } else if constexpr (PT == GOLD) {
    stepToEmpty<P, UL>(state, from, base, store, mask);
    stepToEmpty<P, UR>(state, from, base, store, mask);
    stepToEmpty<P, U>(state, from, base, store, mask);
    stepToEmpty<P, D>(state, from, base, store, mask);
    stepToEmpty<P, L>(state, from, base, store, mask);
    stepToEmpty<P, R>(state, from, base, store, mask);
  } else if constexpr (PT == KING) {
    // The liberties are read from P's own king word; the king is never checked for a pin on this
    // path.
    const unsigned liberties = state::King8Info(state.king8Info(P)).liberties();
    kingStepToEmpty<P, UL>(state, from, base, liberties, store, mask);
    kingStepToEmpty<P, DR>(state, from, base, liberties, store, mask);
    kingStepToEmpty<P, U>(state, from, base, liberties, store, mask);
    kingStepToEmpty<P, D>(state, from, base, liberties, store, mask);
    kingStepToEmpty<P, UR>(state, from, base, liberties, store, mask);
    kingStepToEmpty<P, DL>(state, from, base, liberties, store, mask);
    kingStepToEmpty<P, L>(state, from, base, liberties, store, mask);
    kingStepToEmpty<P, R>(state, from, base, liberties, store, mask);
  } else if constexpr (PT == BISHOP) {
    // From the zone every move could promote; into it only the promoting move pays.
    if (inPromotionZone<P>(from)) return;
    // Forward lines stop before rank 4; the backward lines run to their end.
    lineToEmpty<P, UL>(state, piece, base, store, mask, 4);
    lineToEmpty<P, DR>(state, piece, base, store, mask);
    lineToEmpty<P, UR>(state, piece, base, store, mask, 4);
    lineToEmpty<P, DL>(state, piece, base, store, mask);
  } else if constexpr (PT == ROOK) {
    if (inPromotionZone<P>(from)) return;
    lineToEmpty<P, U>(state, piece, base, store, mask, 4);
    lineToEmpty<P, D>(state, piece, base, store, mask);
    lineToEmpty<P, L>(state, piece, base, store, mask);
    lineToEmpty<P, R>(state, piece, base, store, mask);
  } else if constexpr (PT == PBISHOP) {
    // The promoted bishop adds single orthogonal steps to its four diagonal lines.
    lineToEmpty<P, UL>(state, piece, base, store, mask);
    lineToEmpty<P, DR>(state, piece, base, store, mask);
    lineToEmpty<P, UR>(state, piece, base, store, mask);
    lineToEmpty<P, DL>(state, piece, base, store, mask);
    stepToEmpty<P, U>(state, from, base, store, mask);
    stepToEmpty<P, D>(state, from, base, store, mask);
    stepToEmpty<P, L>(state, from, base, store, mask);
    stepToEmpty<P, R>(state, from, base, store, mask);
  } else {
    // Any type other than the ones handled above fails to compile here.
    static_assert(PT == PROOK);
    stepToEmpty<P, UL>(state, from, base, store, mask);
    stepToEmpty<P, DR>(state, from, base, store, mask);
    stepToEmpty<P, UR>(state, from, base, store, mask);
    stepToEmpty<P, DL>(state, from, base, store, mask);
    lineToEmpty<P, U>(state, piece, base, store, mask);
    lineToEmpty<P, D>(state, piece, base, store, mask);
    lineToEmpty<P, L>(state, piece, base, store, mask);
    lineToEmpty<P, R>(state, piece, base, store, mask);
  }
}

// A pinned piece gets every line but its pin line added to the caller's.
template <Player P, Ptype PT>
void ptypeMovesToEmptyMasked(const NumEffectState& state, Piece piece, MoveStore& store, LineMask mask) {
  // An unpinned piece keeps the caller's mask unchanged.
  if (isPinned<P>(state, piece)) mask = pinRestrictionMask<P>(state, piece, mask);
  ptypeMovesToEmpty<P, PT>(state, piece, store, mask);
}

// ---------------------------------------------------------------------------------------------
// Board moves of the pieces.

// Destinations from the table row of a short-moving piece: a step that puts a new neighbour in
// reach. Pawns stay out of the zone and knights off the last two ranks, where the plain move is
// lost or illegal; only empty squares, and a pinned piece only along its pin line.
template <Player P, Ptype PT>
void shortPieceMoves(const NumEffectState& state, Piece piece, Position king, MoveStore& store) {
  const int32_t base = moveBase(piece);
  // Each table row ends at its first 0 entry.
  for (const int d : AddEffectTable::moveAddSquares(PT, tableRelative<P>(piece.square(), king))) {
    if (d == 0) break;
    // The table offset is taken from the king: for WHITE a listed +1 becomes king index minus 1.
    const int to = king.index() + viewOffset<P>(d);
    if (!onBoard(to)) continue;
    if constexpr (PT == PAWN) {
      if (relativeRank<P>(to) < 4) continue;
    } else if constexpr (PT == KNIGHT) {
      if (relativeRank<P>(to) < 3) continue;
    }
    // Captures are not made: an occupied destination is skipped.
    if (!state.boardWord(at(to)).isEmptyCell()) continue;
    // The table knows nothing of pins, so a pinned piece is held to its pin line here.
    if (!staysOnPinLine<P>(state, piece, at(to))) continue;
    append(store, Move::makeDirect(base + to));
  }
}

// The line of the long piece already reaches a neighbour on an empty board, entering the king's
// block at `entry`. When exactly one own piece (not counting own pieces that reach the entry
// square themselves) stands between, the long piece attacking it, that piece's moves off the
// line open it.
template <Player P, Ptype PT>
void lineOpeningMoves(const NumEffectState& state, Piece piece, Position king, MoveStore& store) {
  const AddEffectTable::LineEntry& line = AddEffectTable::lineToNeighbour(PT, tableRelative<P>(piece.square(), king));
  // A neighbour of 0 means the table has no line from this square to a neighbour.
  if (line.neighbour == 0) return;
  const int from = piece.square().index();
  const int entry = king.index() + viewOffset<P>(line.neighbour);
  const int step = viewOffset<P>(line.step);
  // When the square before the entry is the piece itself nothing stands between, so there is
  // nothing to open.
  if (!onBoard(entry) || entry - step == from) return;
  int square = entry - step;
  // Walks from the entry back toward the piece and stops on the first occupied square that is not
  // an own piece reaching the entry.
  for (; square != from; square -= step) {
    const Piece word = state.boardWord(at(square));
    if (!word.isEmptyCell() && !isOwnPieceRelatedTo<P>(word, entry)) break;
  }
  // Reaching the piece means the line holds no blocker at all.
  if (square == from) return;
  const Piece blocker = state.boardWord(at(square));
  // The blocker must be P's own and attacked by this long piece, which also proves nothing else
  // stands between them.
  if (!blocker.isPlayerPiece(P) || !state.hasEffectByNumber(piece.number(), at(square))) return;
  // Only the bit of the line's direction is closed for the blocker, so its moves off that
  // direction are the ones generated.
  generatePieceMovesToEmptyMasked<P>(state, blocker, store, lineBit(BoardTable::longDirection(at(from), at(entry))));
}

template <Player P, Ptype PT>
constexpr bool keepsOutOfZone() {
  // Bishop and rook make no moves here from inside the zone and only reach destinations at rank 4
  // or beyond; the promoted kinds and the lance have no such limit.
  return PT == BISHOP || PT == ROOK;
}

// Destinations next to a neighbour that the long piece reaches now along an open line.
template <Player P, Ptype PT>
void longPieceSteps(const NumEffectState& state, Piece piece, Position king, MoveStore& store) {
  const int32_t base = moveBase(piece);
  for (const int d : AddEffectTable::moveAddSquares(PT, tableRelative<P>(piece.square(), king))) {
    if (d == 0) break;
    const int to = king.index() + viewOffset<P>(d);
    if (!onBoard(to)) continue;
    if (keepsOutOfZone<P, PT>() && relativeRank<P>(to) < 4) continue;
    // The piece must reach the destination now, which makes the step a move it can actually play.
    if (!state.hasEffectByNumber(piece.number(), at(to))) continue;
    if (!state.boardWord(at(to)).isEmptyCell()) continue;
    if (!staysOnPinLine<P>(state, piece, at(to))) continue;
    append(store, Move::makeDirect(base + to));
  }
}

// Destinations from which a line of the piece reaches a neighbour it had no relation to: the
// line from the neighbour back to the destination may hold own pieces that reach the neighbour
// themselves, nothing else.
template <Player P, Ptype PT>
void longPieceLines(const NumEffectState& state, Piece piece, Position king, MoveStore& store) {
  const int32_t base = moveBase(piece);
  for (const AddEffectTable::LineMove& entry :
       AddEffectTable::moveAddLineSquares(PT, tableRelative<P>(piece.square(), king))) {
    // A destination of 0 ends the row.
    if (entry.destination == 0) break;
    const int to = king.index() + viewOffset<P>(entry.destination);
    const int neighbour = king.index() + viewOffset<P>(entry.neighbour);
    if (!onBoard(to) || !onBoard(neighbour)) continue;
    if (!state.boardWord(at(to)).isEmptyCell()) continue;
    if (keepsOutOfZone<P, PT>() && relativeRank<P>(to) < 4) continue;
    if (!state.hasEffectByNumber(piece.number(), at(to))) continue;
    // Unit step from the neighbour toward the destination; the walk checks each square strictly
    // between them.
    const int step = BoardTable::shortOffset(at(neighbour), at(to)).intValue();
    bool open = true;
    for (int square = neighbour + step; square != to; square += step) {
      const Piece word = state.boardWord(at(square));
      if (!word.isEmptyCell() && !isOwnPieceRelatedTo<P>(word, neighbour)) {
        open = false;
        break;
      }
    }
    // A closed line or a move off the pin line drops the destination.
    if (!open || !staysOnPinLine<P>(state, piece, at(to))) continue;
    append(store, Move::makeDirect(base + to));
  }
}

template <Player P, Ptype PT>
void longPieceMoves(const NumEffectState& state, Piece piece, Position king, MoveStore& store) {
  if constexpr (keepsOutOfZone<P, PT>()) {
    // Bishop and rook in the zone give nothing, not even line openings.
    if (inPromotionZone<P>(piece.square().index())) return;
  }
  lineOpeningMoves<P, PT>(state, piece, king, store);
  // For a lance only the line-opening moves are made.
  if constexpr (PT != LANCE) {
    longPieceSteps<P, PT>(state, piece, king, store);
    longPieceLines<P, PT>(state, piece, king, store);
  }
}

// The pieces of one basic kind by number, each as its unpromoted or promoted member.
template <Player P, Ptype BASIC, Ptype PROMOTED>
void movesOfKind(const NumEffectState& state, Position king, MoveStore& store) {
  // takeOneBit removes the bit it returns, so the loop ends once every piece of the kind is
  // served.
  for (PieceMask pieces = piecesOfKind<P, BASIC>(state); pieces.any();) {
    const Piece piece = state.pieceWord(pieces.takeOneBit());
    // The piece's current type picks the table, so a promoted piece is served by its promoted
    // kind.
    if (piece.ptype() == BASIC)
      addEffectPieceMoves<P, BASIC>(state, piece, king, store);
    else
      addEffectPieceMoves<P, PROMOTED>(state, piece, king, store);
  }
}

// ---------------------------------------------------------------------------------------------
// Drops.

// Pawn, knight, silver and gold: the table lists only squares from which the piece reaches a
// neighbour on the board and not the king, so no such drop checks (and no pawn drop mates).
template <Player P, Ptype PT>
void nearDrops(const NumEffectState& state, Position king, MoveStore& store) {
  const uint32_t pawnFiles = state.pawnFileMask(P);
  // Each row ends at its first 0 entry.
  for (const int listed : AddEffectTable::nearSquares(PT, tableKing<P>(king))) {
    if (listed == 0) break;
    const int square = viewSquare<P>(listed);
    if (!state.boardWord(at(square)).isEmptyCell()) continue;
    if constexpr (PT == PAWN) {
      // Skipped when bit square >> 4 of P's pawn-file mask is set.
      if ((pawnFiles >> (square >> 4)) & 1) continue;
    }
    append(store, dropMove<P>(PT, square));
  }
}

// Lance drops from `start` outward: every empty square, passing own pieces that reach the target.
template <Player P>
void lanceDropWalk(const NumEffectState& state, int target, int start, int step, MoveStore& store) {
  // Every empty square becomes a drop; the walk ends only at the first occupied square that is not
  // an own piece reaching the target.
  for (int square = start;; square += step) {
    const Piece word = state.boardWord(at(square));
    if (word.isEmptyCell())
      append(store, dropMove<P>(LANCE, square));
    else if (!isOwnPieceRelatedTo<P>(word, target))
      return;
  }
}

// For a line through the king's neighbour king + step: where drops behind it begin. An occupied
// neighbour makes the square behind it the start; an empty one needs an own piece behind it that
// attacks it, and the drops begin behind that piece. 0: no drops on this line.
template <Player P>
int lineDropStart(const NumEffectState& state, Position king, int step) {
  const int neighbour = king.index() + step;
  // For step s: a piece on king + s makes king + 2s the start; an empty king + s with an own
  // attacker on king + 2s makes king + 3s the start.
  if (!state.boardWord(at(neighbour)).isEmptyCell()) return neighbour + step;
  const Piece behind = state.boardWord(at(neighbour + step));
  if (behind.isPlayerPiece(P) && state.hasEffectByNumber(behind.number(), at(neighbour))) return neighbour + 2 * step;
  // An empty neighbour with nothing of P's behind that reaches it gives 0, and the caller skips
  // the line.
  return 0;
}

template <Player P, Ptype PT>
void majorDrops(const NumEffectState& state, Position king, MoveStore& store) {
  // First the near squares that no counted opponent piece attacks, then lines through the
  // neighbours, then single-hit lines, and for the bishop two-hit squares.
  addEffectAreaDrops<P, PT>(state, king, store);
  const Position viewKing = tableKing<P>(king);
  for (const int listed : AddEffectTable::lineNeighbourOffsets(PT, viewKing)) {
    if (listed == 0) break;
    const int step = viewOffset<P>(listed);
    const int start = lineDropStart<P>(state, king, step);
    // At most two drops per line, walking outward from the start.
    if (start != 0)
      addEffectLineDrops<P, PT>(state, at(king.index() + step), at(start), Offset::makeDirect(step), 2, store);
  }
  for (const AddEffectTable::OneHit& hit : AddEffectTable::oneHitSquares(PT, viewKing)) {
    if (hit.square == 0) break;
    const int square = viewSquare<P>(hit.square);
    const int step = viewOffset<P>(hit.offset);
    // The target is the square one step back along the line, and the walk begins on the listed
    // square itself.
    addEffectLineDrops<P, PT>(state, at(square - step), at(square), Offset::makeDirect(step), 2, store);
  }
  if constexpr (PT == BISHOP) {
    for (const AddEffectTable::TwoHit& hit : AddEffectTable::twoHitSquares(PT, viewKing)) {
      if (hit.square == 0) break;
      const int square = viewSquare<P>(hit.square);
      const int step1 = viewOffset<P>(hit.offset1);
      const int step2 = viewOffset<P>(hit.offset2);
      const Position neighbour1 = at(square - step1);
      const Position neighbour2 = at(square - step2);
      const Piece word = state.boardWord(at(square));
      if (word.isEmptyCell()) {
        // The second line shares the first drop square, which already reaches both neighbours.
        addEffectLineDrops<P, PT>(state, neighbour1, at(square), Offset::makeDirect(step1), 2, store);
        // So the second walk starts one square beyond the shared square and keeps only one more
        // drop.
        addEffectLineDrops<P, PT>(state, neighbour2, at(square + step2), Offset::makeDirect(step2), 1, store);
      } else if (word.isPlayerPiece(P)) {
        if (state.hasEffectByNumber(word.number(), neighbour1))
          addEffectLineDrops<P, PT>(state, neighbour1, at(square + step1), Offset::makeDirect(step1), 2, store);
        if (state.hasEffectByNumber(word.number(), neighbour2))
          addEffectLineDrops<P, PT>(state, neighbour2, at(square + step2), Offset::makeDirect(step2), 2, store);
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public members.

template <Player P>
void generatePieceMovesToEmptyMasked(const NumEffectState& state, Piece piece, MoveStore& store, LineMask mask) {
  // Promoted pawn, lance, knight and silver all move as a gold.
  switch (piece.ptype()) {
    case PAWN: ptypeMovesToEmptyMasked<P, PAWN>(state, piece, store, mask); break;
    case LANCE: ptypeMovesToEmptyMasked<P, LANCE>(state, piece, store, mask); break;
    // A pinned knight gives nothing at all.
    case KNIGHT:
      // A jump never stays on a line, and the mask does not apply to it.
      if (!isPinned<P>(state, piece)) ptypeMovesToEmpty<P, KNIGHT>(state, piece, store, 0);
      break;
    case SILVER: ptypeMovesToEmptyMasked<P, SILVER>(state, piece, store, mask); break;
    case GOLD:
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER: ptypeMovesToEmptyMasked<P, GOLD>(state, piece, store, mask); break;
    // The king gets the caller's mask unchanged, with no pin check.
    case KING: ptypeMovesToEmpty<P, KING>(state, piece, store, mask); break;
    case BISHOP: ptypeMovesToEmptyMasked<P, BISHOP>(state, piece, store, mask); break;
    case ROOK: ptypeMovesToEmptyMasked<P, ROOK>(state, piece, store, mask); break;
    case PBISHOP: ptypeMovesToEmptyMasked<P, PBISHOP>(state, piece, store, mask); break;
    case PROOK: ptypeMovesToEmptyMasked<P, PROOK>(state, piece, store, mask); break;
    // Any other type adds nothing.
    default: break;
  }
}

template <Player P, Ptype PT>
void addEffectPieceMoves(const NumEffectState& state, Piece piece, Position king, MoveStore& store) {
  // The lance and the bishop and rook kinds, promoted or not, take the long-piece path; every
  // other kind uses the short table.
  if constexpr (PT == LANCE || PT == BISHOP || PT == ROOK || PT == PBISHOP || PT == PROOK)
    longPieceMoves<P, PT>(state, piece, king, store);
  else
    shortPieceMoves<P, PT>(state, piece, king, store);
}

template <Player P>
void addEffectLanceDrops(const NumEffectState& state, Position king, MoveStore& store) {
  const Position viewKing = tableKing<P>(king);
  // Near squares need only be empty: unlike the bishop and rook, no attacker test is made for the
  // lance.
  for (const int listed : AddEffectTable::nearSquares(LANCE, viewKing)) {
    if (listed == 0) break;
    const int square = viewSquare<P>(listed);
    if (state.boardWord(at(square)).isEmptyCell()) append(store, dropMove<P>(LANCE, square));
  }
  for (const int listed : AddEffectTable::lineNeighbourOffsets(LANCE, viewKing)) {
    if (listed == 0) break;
    const int step = viewOffset<P>(listed);
    const int start = lineDropStart<P>(state, king, step);
    // Lance walks have no count limit and take every empty square up to the first closing piece.
    if (start != 0) lanceDropWalk<P>(state, king.index() + step, start, step, store);
  }
  for (const AddEffectTable::OneHit& hit : AddEffectTable::oneHitSquares(LANCE, viewKing)) {
    if (hit.square == 0) break;
    const int square = viewSquare<P>(hit.square);
    const int step = viewOffset<P>(hit.offset);
    // The target is the square one step back along the line, and the walk starts on the listed
    // square.
    lanceDropWalk<P>(state, square - step, square, step, store);
  }
}

template <Player P>
void addEffectBishopDrops(const NumEffectState& state, Position king, MoveStore& store) {
  majorDrops<P, BISHOP>(state, king, store);
}

template <Player P>
void addEffectRookDrops(const NumEffectState& state, Position king, MoveStore& store) {
  majorDrops<P, ROOK>(state, king, store);
}

template <Player P, Ptype PT>
void addEffectAreaDrops(const NumEffectState& state, Position king, MoveStore& store) {
  // Opponent pieces standing alone between P's king and an opponent long-range piece are not
  // counted as attackers of the drop square.
  const PieceMask attackers = state.onBoardMask(alt(P)) - state.pinMask(P);
  for (const int listed : AddEffectTable::nearSquares(PT, tableKing<P>(king))) {
    if (listed == 0) break;
    const Position square = at(viewSquare<P>(listed));
    if (!state.boardWord(square).isEmptyCell()) continue;
    // A drop square attacked by any counted opponent piece is skipped.
    if ((state.effectSet(square) & attackers).any()) continue;
    append(store, dropMove<P>(PT, square.index()));
  }
}

template <Player P, Ptype PT>
void addEffectLineDrops(const NumEffectState& state, Position target, Position start, Offset step, int count,
                        MoveStore& store) {
  int made = 0;
  for (Position square = start;; square += step) {
    const Piece word = state.boardWord(square);
    if (word.isEmptyCell()) {
      // An attacked empty square is passed without counting, so the walk goes on beyond it.
      if (state.countEffect(alt(P), square) != 0) continue;
      append(store, dropMove<P>(PT, square.index()));
      // A count of 2 stops after the second drop, a count of 1 after the first.
      if (++made == count) return;
    } else if (!isOwnPieceRelatedTo<P>(word, target.index())) {
      return;
    }
  }
}

template <Player P>
void generateAddEffectNearKingNoMajorDrops(const NumEffectState& state, MoveStore& store) {
  // The target is the opponent's king.
  const Position king = state.kingSquareOf(alt(P));
  // With that king on the stand, off the board, nothing is made.
  if (king.isPieceStand()) return;
  // Kind by kind, the board moves of each kind before its drops, so the list follows this order.
  movesOfKind<P, PAWN, PPAWN>(state, king, store);
  if (state.hasPieceOnStand(P, PAWN)) nearDrops<P, PAWN>(state, king, store);
  movesOfKind<P, LANCE, PLANCE>(state, king, store);
  if (state.hasPieceOnStand(P, LANCE)) addEffectLanceDrops<P>(state, king, store);
  movesOfKind<P, KNIGHT, PKNIGHT>(state, king, store);
  if (state.hasPieceOnStand(P, KNIGHT)) nearDrops<P, KNIGHT>(state, king, store);
  movesOfKind<P, SILVER, PSILVER>(state, king, store);
  if (state.hasPieceOnStand(P, SILVER)) nearDrops<P, SILVER>(state, king, store);
  // Golds have no promoted form, so each goes straight to the gold moves.
  for (PieceMask golds = piecesOfKind<P, GOLD>(state); golds.any();)
    addEffectPieceMoves<P, GOLD>(state, state.pieceWord(golds.takeOneBit()), king, store);
  if (state.hasPieceOnStand(P, GOLD)) nearDrops<P, GOLD>(state, king, store);
  // Bishop and rook moves on the board are made here; their drops are left to
  // generateAddEffectMajorDrops.
  movesOfKind<P, BISHOP, PBISHOP>(state, king, store);
  movesOfKind<P, ROOK, PROOK>(state, king, store);
}

template <Player P>
void generateAddEffectMajorDrops(const NumEffectState& state, MoveStore& store) {
  const Position king = state.kingSquareOf(alt(P));
  if (king.isPieceStand()) return;
  // Each drop generator runs only when P has that piece in hand.
  if (state.hasPieceOnStand(P, BISHOP)) addEffectBishopDrops<P>(state, king, store);
  if (state.hasPieceOnStand(P, ROOK)) addEffectRookDrops<P>(state, king, store);
}

template <Player P>
void generateAddEffectNearKing(const NumEffectState& state, MoveStore& store) {
  // The drops of bishop and rook come last in the list.
  generateAddEffectNearKingNoMajorDrops<P>(state, store);
  generateAddEffectMajorDrops<P>(state, store);
}

void generateAddEffectNearKing(Player player, const NumEffectState& state, MoveStore& store) {
  // Picks the instantiation for the player known only at run time.
  if (player == BLACK)
    generateAddEffectNearKing<BLACK>(state, store);
  else
    generateAddEffectNearKing<WHITE>(state, store);
}

void generateAddEffectNearKingNoMajorDrops(Player player, const NumEffectState& state, MoveStore& store) {
  if (player == BLACK)
    generateAddEffectNearKingNoMajorDrops<BLACK>(state, store);
  else
    generateAddEffectNearKingNoMajorDrops<WHITE>(state, store);
}

void generateAddEffectMajorDrops(Player player, const NumEffectState& state, MoveStore& store) {
  if (player == BLACK)
    generateAddEffectMajorDrops<BLACK>(state, store);
  else
    generateAddEffectMajorDrops<WHITE>(state, store);
}

#define ZUK_ADD_EFFECT_PIECE_MOVES(P, PT) \
  template void addEffectPieceMoves<P, PT>(const NumEffectState&, Piece, Position, MoveStore&);

// Explicit instantiations of every template defined here, so that other units can call them for
// either player.
#define ZUK_ADD_EFFECT_INSTANTIATE(P)                                                                              \
  template void generateAddEffectNearKing<P>(const NumEffectState&, MoveStore&);                                   \
  template void generateAddEffectNearKingNoMajorDrops<P>(const NumEffectState&, MoveStore&);                       \
  template void generateAddEffectMajorDrops<P>(const NumEffectState&, MoveStore&);                                 \
  template void addEffectLanceDrops<P>(const NumEffectState&, Position, MoveStore&);                               \
  template void addEffectBishopDrops<P>(const NumEffectState&, Position, MoveStore&);                              \
  template void addEffectRookDrops<P>(const NumEffectState&, Position, MoveStore&);                                \
  template void addEffectAreaDrops<P, BISHOP>(const NumEffectState&, Position, MoveStore&);                        \
  template void addEffectAreaDrops<P, ROOK>(const NumEffectState&, Position, MoveStore&);                          \
  template void addEffectLineDrops<P, BISHOP>(const NumEffectState&, Position, Position, Offset, int, MoveStore&); \
  template void addEffectLineDrops<P, ROOK>(const NumEffectState&, Position, Position, Offset, int, MoveStore&);   \
  template void generatePieceMovesToEmptyMasked<P>(const NumEffectState&, Piece, MoveStore&, LineMask);            \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, PAWN)                                                                              \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, LANCE)                                                                             \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, KNIGHT)                                                                            \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, SILVER)                                                                            \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, GOLD)                                                                              \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, BISHOP)                                                                            \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, ROOK)                                                                              \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, PPAWN)                                                                             \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, PLANCE)                                                                            \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, PKNIGHT)                                                                           \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, PSILVER)                                                                           \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, PBISHOP)                                                                           \
  ZUK_ADD_EFFECT_PIECE_MOVES(P, PROOK)

// One set of instantiations for each player.
ZUK_ADD_EFFECT_INSTANTIATE(BLACK)
ZUK_ADD_EFFECT_INSTANTIATE(WHITE)

#undef ZUK_ADD_EFFECT_INSTANTIATE
#undef ZUK_ADD_EFFECT_PIECE_MOVES

}  // namespace zuk::move_generation

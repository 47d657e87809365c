/*
 * Keeps each cell's attack word in step with the pieces on the board and records what every change
 * touched. A piece's contribution goes onto each cell its steps reach and onto every cell of each
 * long line, up to and including the first occupied cell. That end goes into longEffectEnds, and a
 * piece found there goes into effectedPieceTable under the line's direction. addEffect and
 * removeEffect also fill the change sets; restoreEffect and undoEffect alter only the attack words
 * and effectedPieceTable. cutLongEffects and extendLongEffects shorten or lengthen other pieces'
 * lines through a square. Removal walks to the stored end, so ends must be current.
 */
#include "state/effect_table.h"

#include "core/assert.h"
#include "core/board_table.h"
#include "state/simple_state.h"

#include <bit>
#include <ostream>
#include <type_traits>
#include <utility>

namespace zuk::state {

namespace {

// The flag of one direction in a step or line mask, so bit k stands for Direction value k.
constexpr std::uint32_t bit(Direction d) { return 1u << d; }

// Where each kind reaches, in its owner's frame: one-square steps and knight jumps (Direction
// values 0..9), and long lines (the primary direction 0..7 of each line). Kept here as
// constants so that every routine has its steps fixed at compile time.
constexpr std::uint32_t shortStepsOf(Ptype t) {
  // Steps are listed only for the moves a long line does not already cover: a promoted bishop or
  // rook gets just its four king steps here, and lance, bishop and rook get none.
  switch (t) {
    case PAWN: return bit(U);
    case KNIGHT: return bit(UUL) | bit(UUR);
    case SILVER: return bit(UL) | bit(U) | bit(UR) | bit(DL) | bit(DR);
    case GOLD:
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER: return bit(UL) | bit(U) | bit(UR) | bit(L) | bit(R) | bit(D);
    case KING: return bit(UL) | bit(U) | bit(UR) | bit(L) | bit(R) | bit(DL) | bit(D) | bit(DR);
    case PBISHOP: return bit(U) | bit(L) | bit(R) | bit(D);
    case PROOK: return bit(UL) | bit(UR) | bit(DL) | bit(DR);
    default: return 0;
  }
}

// Each line is named by one primary direction, so a rook's four lines are four bits; promoted
// bishop and rook keep the lines of the unpromoted piece.
constexpr std::uint32_t longLinesOf(Ptype t) {
  switch (t) {
    case LANCE: return bit(U);
    case BISHOP:
    case PBISHOP: return bit(UL) | bit(UR) | bit(DL) | bit(DR);
    case ROOK:
    case PROOK: return bit(U) | bit(L) | bit(R) | bit(D);
    default: return 0;
  }
}

// A step of P's piece in direction d of its own frame.
template <Player P>
constexpr Offset stepOf(int d) {
  // The BLACK-frame offset of d, turned round by rotate180If for P, so one step table serves both
  // players.
  return blackOffset(static_cast<Direction>(d)).rotate180If(P);
}

// The direction of travel of P's line d in BLACK's frame, by which the line-end and
// effected-piece tables are indexed for both players.
template <Player P>
constexpr int absoluteDirection(int d) {
  // For WHITE a line is indexed by the inverse of its own-frame direction: a WHITE lance's U line
  // is stored under inverse(U), the way it actually travels on BLACK's board.
  return P == BLACK ? d : inverse(static_cast<Direction>(d));
}

// With if constexpr a direction not in the mask produces no code at all, not a run-time test.
template <std::uint32_t Mask, int D, class F>
inline void visitIfIn(F& f) {
  if constexpr (((Mask >> D) & 1) != 0) f(std::integral_constant<int, D>{});
}

// Calls f(integral_constant<int, d>) for each direction d in Mask, unrolled at compile time.
template <std::uint32_t Mask, class F>
inline void forEachDirectionIn(F&& f) {
  // The fold expands into one call per Direction value; d arrives as an integral_constant, so
  // inside f it is a constant expression and can feed absoluteDirection and blackOffset at compile
  // time.
  [&]<int... D>(std::integer_sequence<int, D...>) { (visitIfIn<Mask, D>(f), ...); }
  (std::make_integer_sequence<int, DIRECTION_SIZE>{});
}

// Runs visit.template operator()<P, T>() for the routine that serves a PtypeO; the four
// promoted small pieces move like a gold. Values that are no piece do nothing.
template <class Visitor>
inline void dispatchPtypeO(PtypeO ptypeO, Visitor&& visit) {
  // Picks the template instance at run time; the case labels are constants because newPtypeO is
  // constexpr.
  switch (static_cast<int>(ptypeO)) {
    case newPtypeO(BLACK, PPAWN):
    case newPtypeO(BLACK, PLANCE):
    case newPtypeO(BLACK, PKNIGHT):
    case newPtypeO(BLACK, PSILVER):
    // Promoted pawn, lance, knight and silver have exactly the gold's steps in shortStepsOf, so
    // they share its routine and need no instantiation of their own.
    case newPtypeO(BLACK, GOLD): visit.template operator()<BLACK, GOLD>(); break;
    case newPtypeO(BLACK, PBISHOP): visit.template operator()<BLACK, PBISHOP>(); break;
    case newPtypeO(BLACK, PROOK): visit.template operator()<BLACK, PROOK>(); break;
    case newPtypeO(BLACK, KING): visit.template operator()<BLACK, KING>(); break;
    case newPtypeO(BLACK, PAWN): visit.template operator()<BLACK, PAWN>(); break;
    case newPtypeO(BLACK, LANCE): visit.template operator()<BLACK, LANCE>(); break;
    case newPtypeO(BLACK, KNIGHT): visit.template operator()<BLACK, KNIGHT>(); break;
    case newPtypeO(BLACK, SILVER): visit.template operator()<BLACK, SILVER>(); break;
    case newPtypeO(BLACK, BISHOP): visit.template operator()<BLACK, BISHOP>(); break;
    case newPtypeO(BLACK, ROOK): visit.template operator()<BLACK, ROOK>(); break;
    case newPtypeO(WHITE, PPAWN):
    case newPtypeO(WHITE, PLANCE):
    case newPtypeO(WHITE, PKNIGHT):
    case newPtypeO(WHITE, PSILVER):
    case newPtypeO(WHITE, GOLD): visit.template operator()<WHITE, GOLD>(); break;
    case newPtypeO(WHITE, PBISHOP): visit.template operator()<WHITE, PBISHOP>(); break;
    case newPtypeO(WHITE, PROOK): visit.template operator()<WHITE, PROOK>(); break;
    case newPtypeO(WHITE, KING): visit.template operator()<WHITE, KING>(); break;
    case newPtypeO(WHITE, PAWN): visit.template operator()<WHITE, PAWN>(); break;
    case newPtypeO(WHITE, LANCE): visit.template operator()<WHITE, LANCE>(); break;
    case newPtypeO(WHITE, KNIGHT): visit.template operator()<WHITE, KNIGHT>(); break;
    case newPtypeO(WHITE, SILVER): visit.template operator()<WHITE, SILVER>(); break;
    case newPtypeO(WHITE, BISHOP): visit.template operator()<WHITE, BISHOP>(); break;
    case newPtypeO(WHITE, ROOK): visit.template operator()<WHITE, ROOK>(); break;
    // Empty cells, edges and any other value that is not a piece fall here and leave the table
    // untouched.
    default: break;
  }
}

// The contribution of piece n of P on the cells of its long lines. Only called for the kinds
// that have lines, whose numbers are 32-39.
template <Player P, Ptype T>
constexpr std::uint64_t lineContribution(int number) {
  // For a kind with no lines the line loop never runs, so this value only reaches the
  // changedPieces update. For a line piece it carries the long flag, e.g. a BLACK lance numbered
  // 32: 2^32 + 2^40 + 2^48.
  if constexpr (longLinesOf(T) != 0)
    return EffectSet::longContribution(P, number);
  else
    return EffectSet::shortContribution(P, number);
}

}  // namespace

// One row per piece number, giving for each of the eight short directions the stored
// effectedPieceTable entry.
std::ostream& EffectedPieceTable::print(std::ostream& os) const {
  os << "[\n";
  for (int n = 0; n < Piece::SIZE; ++n) {
    os << " [";
    for (int d = 0; d < SHORT8_DIRECTION_SIZE; ++d) {
      os << static_cast<int>(entries_[n][d]) << (d + 1 < SHORT8_DIRECTION_SIZE ? "," : "");
    }
    os << "],\n";
  }
  return os << "]\n";
}

// Every attack word and record goes back to empty, except that each changedEffects set is cleared
// and then has its first word filled with ones.
void EffectTable::clear() {
  for (EffectSet& set : effects) set = EffectSet();
  for (SquareSet& changed : changedEffects) {
    changed.clear();
    changed.words[0] = ~std::uint64_t{0};
  }
  // Both players' effectedMask and effectedChanged are cleared, along with the stored line ends
  // and effectedPieceTable.
  changedPieces.clearAll();
  for (int p = 0; p < PLAYER_SIZE; ++p) {
    effectedMask[p].clearAll();
    effectedChanged[p].clearAll();
  }
  longEffectEnds.clear();
  effectedPieceTable.clear();
}

// Zeroes only the attack words and then adds every piece on the board; pieces in hand contribute
// nothing. Since addEffect reads the board, each line stops at the first occupied cell whatever
// the order of numbers.
void EffectTable::init(const SimpleState& state) {
  for (EffectSet& set : effects) set = EffectSet();
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = state.pieceWord(number);
    if (piece.isOnBoard()) addEffect(state, piece.ptypeO(), piece.square(), number);
  }
}

// Adds piece `number` of P, standing on `square`, to the table. Step targets are not tested
// against the board, so an edge cell's word is updated too. A line adds lineC to each empty cell,
// stores the first non-empty cell (piece or edge) as its end, and adds lineC there only when it
// holds a piece.
template <Player P, Ptype T>
void EffectTable::addEffect(const SimpleState& state, Position square, int number) {
  constexpr int pi = playerToIndex(P);
  const std::uint64_t stepC = EffectSet::shortContribution(P, number);
  const std::uint64_t lineC = lineContribution<P, T>(number);
  // ORs the piece's line contribution into changedPieces, which sets the piece's bit.
  changedPieces |= PieceMask(lineC);
  forEachDirectionIn<shortStepsOf(T)>([&](auto d) {
    const Position t = square + stepOf<P>(d);
    effects[t.index()].add(stepC);
    changedEffects[pi].set(t);
    const Piece m = state.boardWord(t);
    // effectedMask[pi] holds every piece P attacks, its own as well as the opponent's; an edge
    // cell adds nothing here.
    if (m.isPiece()) {
      effectedMask[pi].set(m.number());
      effectedChanged[pi].set(m.number());
    }
  });
  forEachDirectionIn<longLinesOf(T)>([&](auto d) {
    constexpr int dir = absoluteDirection<P>(d);
    constexpr Offset o = blackOffset(static_cast<Direction>(dir));
    Position t = square + o;
    Piece m;
    // The loop depends on an edge cell never reading as empty, which stops every line at the
    // board's edge.
    while ((m = state.boardWord(t)).isEmptyCell()) {
      changedEffects[pi].set(t);
      effects[t.index()].add(lineC);
      t += o;
    }
    // The end is stored even when it is an edge cell, because removeEffect and undoEffect walk up
    // to it and need it as their stop.
    longEffectEnds.setEnd(number, dir, t);
    if (m.isPiece()) {
      changedEffects[pi].set(t);
      effects[t.index()].add(lineC);
      // Notes that piece m is reached from direction dir (BLACK frame) by line piece `number`;
      // cutLines and extendLines key on the same direction.
      effectedPieceTable.set(m.number(), dir, number);
      effectedMask[pi].set(m.number());
      effectedChanged[pi].set(m.number());
    }
  });
}

// Takes piece `number` of P off the table by subtracting exactly what addEffect added. Lines are
// walked to the stored end instead of rescanned, so the ends must still describe the current
// lines.
template <Player P, Ptype T>
void EffectTable::removeEffect(const SimpleState& state, Position square, int number) {
  constexpr int pi = playerToIndex(P);
  const std::uint64_t stepC = EffectSet::shortContribution(P, number);
  const std::uint64_t lineC = lineContribution<P, T>(number);
  changedPieces |= PieceMask(lineC);
  forEachDirectionIn<shortStepsOf(T)>([&](auto d) {
    const Position t = square + stepOf<P>(d);
    effects[t.index()].subtract(stepC);
    changedEffects[pi].set(t);
    const Piece m = state.boardWord(t);
    if (m.isPiece()) {
      effectedChanged[pi].set(m.number());
      // The attacked piece leaves effectedMask only when P's count on the cell falls to zero: if a
      // gold and a silver of P both attack it, taking off the gold leaves a count of 1 and the bit
      // stays.
      if (!effects[t.index()].hasEffect(P)) effectedMask[pi].reset(m.number());
    }
  });
  forEachDirectionIn<longLinesOf(T)>([&](auto d) {
    constexpr int dir = absoluteDirection<P>(d);
    constexpr Offset o = blackOffset(static_cast<Direction>(dir));
    const Position e = longEffectEnds.end(number, dir);
    // An end with index 0 means none is stored (never set, or already reset by removeEffect).
    ZUK_DEBUG_ASSERT(e.index() != 0);
    for (Position t = square + o; t != e; t += o) {
      effects[t.index()].subtract(lineC);
      changedEffects[pi].set(t);
    }
    longEffectEnds.resetEnd(number, dir);
    const Piece m = state.boardWord(e);
    if (m.isPiece()) {
      effectedPieceTable.reset(m.number(), dir);
      effects[e.index()].subtract(lineC);
      changedEffects[pi].set(e);
      effectedChanged[pi].set(m.number());
      if (!effects[e.index()].hasEffect(P)) effectedMask[pi].reset(m.number());
    }
  });
}

// Adds the same words and effectedPieceTable entries as addEffect but touches no change set, no
// effectedMask and no stored line end.
template <Player P, Ptype T>
void EffectTable::restoreEffect(const SimpleState& state, Position square, int number) {
  const std::uint64_t stepC = EffectSet::shortContribution(P, number);
  const std::uint64_t lineC = lineContribution<P, T>(number);
  forEachDirectionIn<shortStepsOf(T)>([&](auto d) { effects[(square + stepOf<P>(d)).index()].add(stepC); });
  forEachDirectionIn<longLinesOf(T)>([&](auto d) {
    constexpr int dir = absoluteDirection<P>(d);
    constexpr Offset o = blackOffset(static_cast<Direction>(dir));
    Position t = square + o;
    Piece m;
    while ((m = state.boardWord(t)).isEmptyCell()) {
      effects[t.index()].add(lineC);
      t += o;
    }
    if (m.isPiece()) {
      effects[t.index()].add(lineC);
      effectedPieceTable.set(m.number(), dir, number);
    }
  });
}

// Subtracts the same words as removeEffect without recording changes or resetting the ends; it
// walks to the stored ends, so they must match the lines being removed.
template <Player P, Ptype T>
void EffectTable::undoEffect(const SimpleState& state, Position square, int number) {
  const std::uint64_t stepC = EffectSet::shortContribution(P, number);
  const std::uint64_t lineC = lineContribution<P, T>(number);
  forEachDirectionIn<shortStepsOf(T)>([&](auto d) { effects[(square + stepOf<P>(d)).index()].subtract(stepC); });
  forEachDirectionIn<longLinesOf(T)>([&](auto d) {
    constexpr int dir = absoluteDirection<P>(d);
    constexpr Offset o = blackOffset(static_cast<Direction>(dir));
    const Position e = longEffectEnds.end(number, dir);
    ZUK_DEBUG_ASSERT(e.index() != 0);
    for (Position t = square + o; t != e; t += o) effects[t.index()].subtract(lineC);
    const Piece m = state.boardWord(e);
    if (m.isPiece()) {
      effects[e.index()].subtract(lineC);
      effectedPieceTable.reset(m.number(), dir);
    }
  });
}

// The run-time entry points: each resolves the PtypeO to the templated routine of the same name.
void EffectTable::addEffect(const SimpleState& state, PtypeO ptypeO, Position square, int number) {
  dispatchPtypeO(ptypeO, [&]<Player P, Ptype T>() { addEffect<P, T>(state, square, number); });
}

void EffectTable::removeEffect(const SimpleState& state, PtypeO ptypeO, Position square, int number) {
  dispatchPtypeO(ptypeO, [&]<Player P, Ptype T>() { removeEffect<P, T>(state, square, number); });
}

void EffectTable::restoreEffect(const SimpleState& state, PtypeO ptypeO, Position square, int number) {
  dispatchPtypeO(ptypeO, [&]<Player P, Ptype T>() { restoreEffect<P, T>(state, square, number); });
}

void EffectTable::undoEffect(const SimpleState& state, PtypeO ptypeO, Position square, int number) {
  dispatchPtypeO(ptypeO, [&]<Player P, Ptype T>() { undoEffect<P, T>(state, square, number); });
}

// Shortens every long line that passes through `square`, which piece `number` now occupies. Each
// line keeps its contribution on `square` itself, now its end, and loses it on every cell beyond,
// up to and including the old end. The quiet form leaves the change sets and stored ends unchanged
// but still updates effectedPieceTable.
template <bool Recording>
void EffectTable::cutLines(const SimpleState& state, Position square, int number) {
  const EffectSet through = effects[square.index()];
  // The square's whole attack word is ORed into changedPieces, so every piece attacking the square
  // is marked.
  if constexpr (Recording) changedPieces |= through;
  // Visits each long flag once: countr_zero finds the lowest, and lines & (lines - 1) clears it.
  // For example, flags 0b101 visit pieces 32 and 34.
  for (std::uint32_t lines = through.longEffectBits(); lines != 0; lines &= lines - 1) {
    const int l = EffectSet::FIRST_LONG_NUMBER + std::countr_zero(lines);
    const Piece longPiece = state.pieceWord(l);
    const Player q = longPiece.owner();
    const int qi = playerToIndex(q);
    // The direction from the line piece to `square` is the direction of travel, the same index the
    // stored ends and effectedPieceTable use.
    const int dir = longToShort(BoardTable::longDirection(longPiece.square(), square));
    const Offset o = blackOffset(static_cast<Direction>(dir));
    const std::uint64_t lineC = EffectSet::longContribution(q, l);
    const Position e = longEffectEnds.end(l, dir);
    ZUK_DEBUG_ASSERT(e.index() != 0);
    // Starts past `square` so the cell the arriving piece occupies keeps the line's contribution.
    for (Position t = square + o; t != e; t += o) {
      effects[t.index()].subtract(lineC);
      if constexpr (Recording) changedEffects[qi].set(t);
    }
    const Piece m = state.boardWord(e);
    if (m.isPiece()) {
      effects[e.index()].subtract(lineC);
      effectedPieceTable.reset(m.number(), dir);
      if constexpr (Recording) {
        changedEffects[qi].set(e);
        effectedChanged[qi].set(m.number());
        // As in removeEffect, the cut-off piece leaves the owner's effectedMask only if no other
        // piece of that owner still attacks its cell.
        if (!effects[e.index()].hasEffect(q)) effectedMask[qi].reset(m.number());
      }
    }
    if constexpr (Recording) longEffectEnds.setEnd(l, dir, square);
    // Records that the new end, the arriving piece, is reached by line l from dir; done in both
    // forms.
    effectedPieceTable.set(number, dir, l);
  }
}

// Lengthens every long line that reaches `square` past it, adding the line's contribution to each
// empty cell beyond and to the first piece found. The cell `square` itself is not read or changed.
// The recording form also stores the new end and fills the change sets.
template <bool Recording>
void EffectTable::extendLines(const SimpleState& state, Position square) {
  const EffectSet through = effects[square.index()];
  if constexpr (Recording) changedPieces |= through;
  for (std::uint32_t lines = through.longEffectBits(); lines != 0; lines &= lines - 1) {
    const int l = EffectSet::FIRST_LONG_NUMBER + std::countr_zero(lines);
    const Piece longPiece = state.pieceWord(l);
    const Player q = longPiece.owner();
    const int qi = playerToIndex(q);
    const int dir = longToShort(BoardTable::longDirection(longPiece.square(), square));
    const Offset o = blackOffset(static_cast<Direction>(dir));
    const std::uint64_t lineC = EffectSet::longContribution(q, l);
    Position t = square + o;
    Piece m;
    while ((m = state.boardWord(t)).isEmptyCell()) {
      effects[t.index()].add(lineC);
      if constexpr (Recording) changedEffects[qi].set(t);
      t += o;
    }
    // The new end is stored whether it is a piece or an edge cell, as addEffect does.
    if constexpr (Recording) longEffectEnds.setEnd(l, dir, t);
    if (m.isPiece()) {
      effects[t.index()].add(lineC);
      effectedPieceTable.set(m.number(), dir, l);
      if constexpr (Recording) {
        changedEffects[qi].set(t);
        effectedMask[qi].set(m.number());
        effectedChanged[qi].set(m.number());
      }
    }
  }
}

void EffectTable::cutLongEffects(const SimpleState& state, Position square, int number) {
  cutLines<true>(state, square, number);
}

void EffectTable::extendLongEffects(const SimpleState& state, Position square) { extendLines<true>(state, square); }

void EffectTable::cutLongEffectsQuiet(const SimpleState& state, Position square, int number) {
  cutLines<false>(state, square, number);
}

void EffectTable::extendLongEffectsQuiet(const SimpleState& state, Position square) {
  extendLines<false>(state, square);
}

// Compares only the 81 board cells' attack words, effectedMask, the stored ends and
// effectedPieceTable; edge cells, changedEffects, changedPieces and effectedChanged are not
// compared.
bool EffectTable::operator==(const EffectTable& other) const {
  for (int y = 1; y <= 9; ++y)
    for (int x = 9; x >= 1; --x)
      if (!(effectSet(Position(x, y)) == other.effectSet(Position(x, y)))) return false;
  for (int p = 0; p < PLAYER_SIZE; ++p)
    if (!(effectedMask[p] == other.effectedMask[p])) return false;
  return longEffectEnds == other.longEffectEnds && effectedPieceTable == other.effectedPieceTable;
}

// One line per rank y = 1..9, files from 9 down to 1, each cell written in its PieceMask form.
std::ostream& EffectTable::print(std::ostream& os) const {
  os << "Effect" << std::endl;
  for (int y = 1; y <= 9; ++y) {
    for (int x = 9; x >= 1; --x) os << effectSet(Position(x, y)) << " ";
    os << std::endl;
  }
  return os;
}

// Every routine is a function of its own, so that callers templated on the player and type
// (the move code) can name it directly.
#define ZUK_INSTANTIATE_EFFECT_ROUTINES(P, T)                                        \
  template void EffectTable::addEffect<P, T>(const SimpleState&, Position, int);     \
  template void EffectTable::removeEffect<P, T>(const SimpleState&, Position, int);  \
  template void EffectTable::restoreEffect<P, T>(const SimpleState&, Position, int); \
  template void EffectTable::undoEffect<P, T>(const SimpleState&, Position, int);
// Instantiates the four routines for BLACK and for WHITE of one type.
#define ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(T) \
  ZUK_INSTANTIATE_EFFECT_ROUTINES(BLACK, T)         \
  ZUK_INSTANTIATE_EFFECT_ROUTINES(WHITE, T)

// Ten types in all: promoted pawn, lance, knight and silver are dispatched to GOLD and are
// therefore never named.
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(PBISHOP)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(PROOK)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(KING)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(GOLD)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(PAWN)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(LANCE)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(KNIGHT)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(SILVER)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(BISHOP)
ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE(ROOK)

#undef ZUK_INSTANTIATE_EFFECT_ROUTINES_FOR_TYPE
#undef ZUK_INSTANTIATE_EFFECT_ROUTINES

}  // namespace zuk::state

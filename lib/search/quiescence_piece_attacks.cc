// Quiet attacks of the quiescence search on the opponent's bishops and rooks and on pieces
// pinned against the opponent king.
#include "search/quiescence_move_generator.h"

#include "core/piece_numbers.h"
#include "core/ptype_table.h"
#include "move_generation/attack_to_square.h"
#include "move_generation/pin_attack.h"

namespace zuk::search {
namespace {

using move_generation::MoveStore;
using move_generation::MoveVector;

// Piece numbers of lances, bishops and rooks, the pieces whose lines a move can open.
constexpr PieceMask LONG_RANGE_NUMBERS(LANCE_NUMBER_RANGE.bits() | BISHOP_NUMBER_RANGE.bits() |
                                       ROOK_NUMBER_RANGE.bits());
constexpr PieceMask ROOK_NUMBERS(ROOK_NUMBER_RANGE.bits());
constexpr PieceMask BISHOP_NUMBERS(BISHOP_NUMBER_RANGE.bits());

int pieceValue(Ptype t) { return PtypeEvalTable::value(t); }

// Pieces below this value are cheap enough to risk against a defended major: a gold and
// anything dearer are not.
constexpr int BELOW_GOLD = 767;

}  // namespace

template <Player P>
bool QuiescenceMoveGenerator<P>::isDiscoveredAttack(const state::NumEffectState& state, Move move, Position target) {
  // A drop vacates no square, so it opens no line.
  if (move.isDrop()) return false;
  const Position from = move.from();
  // If no own lance, bishop or rook attacks the square being left, moving from it opens nothing.
  if ((state.attackersOf(P, from) & LONG_RANGE_NUMBERS).none()) return false;
  const Position to = move.to();
  const EffectContent reach = PtypeTable::effect(move.ptypeO(), to, target);
  // The moved piece cannot reach the target from its new square, so the move counts as discovered.
  if (!reach.hasEffect()) return true;
  // An adjacent or jumping attack cannot be blocked, so the attack is direct.
  if (reach.hasUnblockableEffect()) return false;
  // A line: the moved piece attacks the target unless something stands between, the square it
  // leaves counting as empty.
  const Offset step = reach.offset();
  Position square = to + step;
  while (square != target && (square == from || state.boardWord(square).isEmptyCell())) square += step;
  return square != target;
}

template <Player P>
void QuiescenceMoveGenerator<P>::splitAttacksOnSquare(const state::NumEffectState& state, const MoveVector& moves,
                                                      Position target, MoveVector& discoveredOut,
                                                      MoveVector& directOut) {
  // Discovered attacks go straight to discoveredOut. Direct ones collect in directOut for
  // filtering later.
  for (const Move move : moves) {
    const bool capturesOrPromotes = move.isCapture() || move.isPromotion();
    if (isDiscoveredAttack(state, move, target)) {
      // A capture or promotion that opens the line must at least draw a recapture.
      if (!capturesOrPromotes || opponentCount(state, move.to()) >= 1) append(discoveredOut, move);
    } else if (!capturesOrPromotes) {
      append(directOut, move);
    }
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::filterMajorPieceAttacks(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                                         const MoveVector& moves, MoveVector& out,
                                                         MoveVector& postponed) {
  for (const Move move : moves) {
    const Position to = move.to();
    const Ptype type = move.ptype();
    // Counts opponent defenders of the square, leaving out those in ignoredAttackers. Own support
    // includes x-ray backers.
    const int opponent = discountedOpponentCount(state, to, ignoredAttackers);
    const int own = withXraySupport(state, to, supporters(state, move), opponent);
    if (type == PAWN) {
      // A lone pawn against a defender is lost, unless taking it would cost the opponent the
      // rook or bishop behind its defence.
      const PieceMask defenders = state.attackersOf(alt(P), to);
      const bool bothMajorsDefend = (defenders & ROOK_NUMBERS).any() && (defenders & BISHOP_NUMBERS).any();
      if (opponent >= 1 && own == 1 && !bothMajorsDefend) continue;
    } else {
      // Other pieces need more support than defence. Equal counts pass only for a promoted pawn.
      if (own < opponent || (own == opponent && type != PPAWN)) continue;
      // A square with an opponent pawn directly ahead is given up.
      if (opponentPawnAhead(state, to)) continue;
    }
    if (move.isDrop()) {
      // Also offers a pawn drop one square back, before the original drop, when that square is
      // empty.
      if (type == PAWN && to.isPromotionZone(P)) {
        const Position back = behind(to);
        if (state.boardWord(back).isEmptyCell()) append(out, Move(back, PAWN, P));
        append(out, move);
      } else {
        // Drops of pieces valued above 512 are postponed.
        append(pieceValue(type) > 512 ? postponed : out, move);
      }
    } else {
      // Board moves of pieces valued above 1024 onto defended squares are postponed.
      append(pieceValue(type) > 1024 && opponent >= 1 ? postponed : out, move);
    }
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::appendCheapMoves(bool cheapOnly, const MoveVector& moves, MoveVector& out) {
  for (const Move move : moves) {
    // With cheapOnly, only pieces valued at most 767 are kept.
    if (!cheapOnly || pieceValue(move.ptype()) <= BELOW_GOLD) append(out, move);
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::attackMajorPiece(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                                  MoveVector& out) {
  MoveVector open;
  MoveVector defended;
  // Covers every number from the start of the bishop range up to the rook range's limit.
  for (int number = BISHOP_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    const Piece major = state.pieceWord(number);
    if (!major.isOnBoard() || major.owner() == P) continue;
    const Position target = major.square();
    // A rook with something right in front of it cannot step forward out of the attack.
    const bool blocked = major.ptype() == ROOK && !state.boardWord(behind(target)).isEmptyCell();
    MoveVector* targetClass = &open;
    // A blocked rook always goes to the open group, even when defended.
    if (!blocked && opponentCount(state, target) >= 1) {
      targetClass = &defended;
    } else if (!blocked && ownCount(state, target) >= 1) {
      continue;  // an undefended major under attack already: the captures take it
    }
    MoveVector attacks;
    move_generation::generateMovesAttackingSquare<P>(state, target, attacks);
    // Discovered attacks go straight into out, with no filtering.
    splitAttacksOnSquare(state, attacks, target, out, *targetClass);
  }
  MoveVector postponedOpen;
  MoveVector postponedDefended;
  // Attacks on open majors come first, then attacks on defended ones.
  filterMajorPieceAttacks(state, ignoredAttackers, open, out, postponedOpen);
  filterMajorPieceAttacks(state, ignoredAttackers, defended, out, postponedDefended);
  // Postponed moves are added only while out holds at most 5 moves. If filtering leaves 4 and
  // three postponed open moves follow, out reaches 7 and the defended group is skipped.
  constexpr std::size_t ENOUGH = 5;
  if (out.size() > ENOUGH) return;
  appendCheapMoves(false, postponedOpen, out);
  if (out.size() > ENOUGH) return;
  // From the postponed defended group, only pieces up to 767 in value are added.
  appendCheapMoves(true, postponedDefended, out);
}

template <Player P>
void QuiescenceMoveGenerator<P>::attackPinnedPieces(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                                    MoveVector& out) {
  MoveVector attacks;
  {
    // The store exists only inside this block, which closes before attacks is read.
    MoveStore store(attacks);
    move_generation::generatePinAttacks<P>(state, store);
  }
  for (const Move move : attacks) {
    // Only quiet attacks on pinned pieces are kept.
    if (move.isCapture() || move.isPromotion()) continue;
    const Position to = move.to();
    const Ptype type = move.ptype();
    const int opponent = discountedOpponentCount(state, to, ignoredAttackers);
    int own = withXraySupport(state, to, supporters(state, move), opponent);
    // A pawn counts one more supporter when P also covers the square ahead of it.
    if (type == PAWN && ownCount(state, ahead(to)) >= 1) ++own;
    // More support than defence keeps a pawn at once, and another piece only if no opponent pawn
    // stands ahead. Equal counts keep only a pawn.
    const bool keep = own > opponent ? type == PAWN || !opponentPawnAhead(state, to) : own == opponent && type == PAWN;
    if (keep) append(out, move);
  }
}

// Instantiates every member defined in this file for both players.
#define ZUK_QUIESCENCE_PIECE_ATTACKS(P)                                                                             \
  template bool QuiescenceMoveGenerator<P>::isDiscoveredAttack(const state::NumEffectState&, Move, Position);       \
  template void QuiescenceMoveGenerator<P>::splitAttacksOnSquare(const state::NumEffectState&, const MoveVector&,   \
                                                                 Position, MoveVector&, MoveVector&);               \
  template void QuiescenceMoveGenerator<P>::filterMajorPieceAttacks(const state::NumEffectState&, PieceMask,        \
                                                                    const MoveVector&, MoveVector&, MoveVector&);   \
  template void QuiescenceMoveGenerator<P>::appendCheapMoves(bool, const MoveVector&, MoveVector&);                 \
  template void QuiescenceMoveGenerator<P>::attackMajorPiece(const state::NumEffectState&, PieceMask, MoveVector&); \
  template void QuiescenceMoveGenerator<P>::attackPinnedPieces(const state::NumEffectState&, PieceMask, MoveVector&);
ZUK_QUIESCENCE_PIECE_ATTACKS(BLACK)
ZUK_QUIESCENCE_PIECE_ATTACKS(WHITE)
#undef ZUK_QUIESCENCE_PIECE_ATTACKS

}  // namespace zuk::search

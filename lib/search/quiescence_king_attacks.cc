// Moves of the quiescence search that go for the opponent king: checks that are not plainly
// lost, and a few quiet moves that add an attack next to it.
#include "search/quiescence_move_generator.h"

#include "core/piece_numbers.h"
#include "core/ptype_table.h"
#include "move_generation/add_effect_near_king.h"
#include "move_generation/generate_checks.h"
#include "rating/shadow_effect.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::search {
namespace {

using move_generation::MoveStore;
using move_generation::MoveVector;

// Masks of the pawn and lance piece-number ranges, used to test whether an attackersOf mask holds
// a pawn or lance.
constexpr PieceMask PAWN_NUMBERS(PAWN_NUMBER_RANGE.bits());
constexpr PieceMask LANCE_NUMBERS(LANCE_NUMBER_RANGE.bits());

int pieceValue(Ptype t) { return PtypeEvalTable::value(t); }

// Searches the weak squares one by one for the square's index, narrowed to one byte.
bool isWeakSquare(const state::KingNeighbourSquareList& weakSquares, Position square) {
  return std::find(weakSquares.begin(), weakSquares.end(), static_cast<std::uint8_t>(square.index())) !=
         weakSquares.end();
}

// The opponent's back rank: rank 1 for BLACK, rank 9 for WHITE.
template <Player P>
bool onOpponentBackRank(Position square) {
  return square.y() == (P == BLACK ? 1 : 9);
}

bool isMajor(Ptype t) { return t == BISHOP || t == ROOK || t == PBISHOP || t == PROOK; }

bool movesLikeGold(Ptype t) { return PtypeTable::moveMask(t) == PtypeTable::moveMask(GOLD); }

}  // namespace

template <Player P>
void QuiescenceMoveGenerator<P>::checkAroundKing(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                                 MoveVector& out, bool kingHasNoMove) {
  state::KingNeighbourSquareList weakSquares;
  // The weak squares around the opponent king are collected first; checkWithKingFlags only reads
  // them.
  state::collectKingNeighbourSquares<P>(state, state.kingSquareOf(alt(P)), weakSquares);
  checkWithKingFlags(state, ignoredAttackers, kingHasNoMove, weakSquares, out);
}

template <Player P>
void QuiescenceMoveGenerator<P>::checkWithKingFlags(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                                    bool kingHasNoMove,
                                                    const state::KingNeighbourSquareList& weakSquares,
                                                    MoveVector& out) {
  const Position king = state.kingSquareOf(alt(P));
  if (!king.isOnBoard()) return;
  MoveVector checks;
  bool pawnDropMateLeftOut = false;
  move_generation::generateChecks<P>(state, king, checks, pawnDropMateLeftOut);
  const bool kingOnEdgeFile = king.x() == 1 || king.x() == 9;
  // Checks backed only as well as they are defended, kept for a node that found few others.
  MoveVector reserve;
  for (const Move move : checks) {
    // Checks that promote are skipped here, and so are captures of pieces valued above 511.
    if (move.isPromotion()) continue;
    if (move.isCapture() && pieceValue(move.capturePtype()) > 511) continue;
    // Discovered checks are kept before any count is taken or the pawn test is made.
    if (isDiscoveredAttack(state, move, king)) {
      append(out, move);
      continue;
    }
    const Position to = move.to();
    const Ptype type = move.ptype();
    // A check by anything but a pawn or knight is dropped when an opponent pawn stands directly
    // ahead of its square.
    if (type != PAWN && type != KNIGHT && opponentPawnAhead(state, to)) continue;
    // Checks onto a weak square skip all counting and go straight to the appends below.
    if (!isWeakSquare(weakSquares, to)) {
      const int opponent = discountedOpponentCount(state, to, ignoredAttackers);
      // Worked case: a silver dropped where P has no attacker, the opponent has one and the king
      // can move gives base 0 and own 1; if neither x-ray nor shadow support raises it, the level
      // branch drops it, because base is 0 and no pawn or lance of P covers the square.
      const int base = ownCount(state, to) + (kingHasNoMove ? 1 : 0);
      int own = withXraySupport(state, to, base + (move.isDrop() ? 1 : 0), opponent);
      if (opponent >= own) own += rating::countShadowEffect(state, to, P);
      // A knight check gets one more supporter when P already attacks the square ahead of its
      // destination.
      if (type == KNIGHT && ownCount(state, ahead(to)) >= 1) ++own;
      // A king on the edge file has few squares left, so a pawn check there is worth a pawn.
      if (own < opponent && !(type == PAWN && kingOnEdgeFile)) continue;
      // On level counts a check goes into out only for a pawn, a promoted pawn, or a square
      // covered by P's pawn or lance; otherwise it is held in reserve when it had a supporter of
      // its own and weak squares exist.
      if (own == opponent) {
        const bool pawnOrLanceCovers = (state.attackersOf(P, to) & (PAWN_NUMBERS | LANCE_NUMBERS)).any();
        if (type == PAWN || type == PPAWN || pawnOrLanceCovers) {
          append(out, move);
        } else if (base >= 1 && !weakSquares.empty()) {
          append(reserve, move);
        }
        continue;
      }
    }
    // A pawn dropped into the camp can be backed by a second one behind it.
    if (move.isDrop() && type == PAWN && to.isPromotionZone(P)) {
      const Position back = behind(to);
      // The supporting drop is appended before the check itself, and only onto an empty square.
      if (state.boardWord(back).isEmptyCell()) append(out, Move(back, PAWN, P));
    }
    append(out, move);
  }
  // out.size() includes moves the caller had already added, so the reserve is used only when the
  // whole list holds at most two moves.
  if (out.size() <= 2) {
    for (const Move move : reserve) append(out, move);
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::attackKingNeighbourhood(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                                         MoveVector& out) {
  const Position king = state.kingSquareOf(alt(P));
  if (!king.isOnBoard()) return;
  MoveVector attacks;
  {
    MoveStore store(attacks);
    move_generation::generateAddEffectNearKing<P>(state, store);
  }
  // By preference: quiet moves onto squares away from the king, then moves next to it and
  // those a lance can answer, then major drops.
  MoveVector first;
  MoveVector second;
  MoveVector third;
  for (const Move move : attacks) {
    const Position to = move.to();
    const Ptype type = move.ptype();
    const int opponent = discountedOpponentCount(state, to, ignoredAttackers);
    int own = withXraySupport(state, to, supporters(state, move), opponent);
    // A pawn gets one more supporter when P already attacks the square ahead of it.
    if (type == PAWN && ownCount(state, ahead(to)) >= 1) ++own;
    if (!(own > opponent || (own == opponent && type == PAWN))) continue;
    if (isMajor(type)) {
      // Majors go only to squares left unattacked once the ignored attackers are removed.
      if (opponent >= 1) continue;
      if (isPromoted(type) && to.x() == king.x() && std::abs(to.y() - king.y()) <= 2) {
        append(out, move);
      } else {
        append(move.isDrop() ? third : second, move);
      }
      continue;
    }
    // Pieces that move like a gold are not sent to the opponent's back rank.
    if (movesLikeGold(type) && onOpponentBackRank<P>(to)) continue;
    if (type != PAWN) {
      const PieceMask defenders = state.attackersOf(alt(P), to);
      // A non-pawn move onto a square an opponent pawn attacks is dropped; one that a lance
      // attacks waits in second.
      if ((defenders & PAWN_NUMBERS).any()) continue;
      if ((defenders & LANCE_NUMBERS).any()) {
        append(second, move);
        continue;
      }
    }
    const bool nextToKing = std::abs(to.x() - king.x()) <= 1 && std::abs(to.y() - king.y()) <= 1;
    if (!nextToKing) {
      append(first, move);
    } else if (move.isDrop()) {
      append(out, move);
    } else {
      append(second, move);
    }
  }
  // The test comes before each append, so with limit 3 an empty out grows to four moves; moves
  // already in out, including the direct appends above, use up the same budget.
  const std::size_t limit = onOpponentBackRank<P>(king) ? 3 : 2;
  for (const MoveVector* list : {&first, &second, &third}) {
    for (const Move move : *list) {
      if (out.size() > limit) break;
      append(out, move);
    }
  }
}

#define ZUK_QUIESCENCE_KING_ATTACKS(P)                                                                              \
  template void QuiescenceMoveGenerator<P>::checkAroundKing(const state::NumEffectState&, PieceMask, MoveVector&,   \
                                                            bool);                                                  \
  template void QuiescenceMoveGenerator<P>::checkWithKingFlags(const state::NumEffectState&, PieceMask, bool,       \
                                                               const state::KingNeighbourSquareList&, MoveVector&); \
  template void QuiescenceMoveGenerator<P>::attackKingNeighbourhood(const state::NumEffectState&, PieceMask,        \
                                                                    MoveVector&);
ZUK_QUIESCENCE_KING_ATTACKS(BLACK)
ZUK_QUIESCENCE_KING_ATTACKS(WHITE)
#undef ZUK_QUIESCENCE_KING_ATTACKS

}  // namespace zuk::search

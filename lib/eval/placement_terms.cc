/*
 * Scores several placement patterns, each as a signed value, positive for black and negative for
 * white, through signOf. Most functions walk a fixed range of piece numbers and skip pieces not in
 * use or not on the board. They then test nearby squares through the state's effect counts, board
 * words and hand counts. The two player templates are compiled here for both sides.
 */
#include "eval/placement_terms.h"

#include "eval/mover_directions.h"

namespace zuk::eval {

using state::NumEffectState;

namespace {

int signOf(Player p) { return p == BLACK ? 1 : -1; }

bool onBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

// Off the board, holding a piece of the owner, or attacked by the opponent.
bool isBlocked(const NumEffectState& state, Player owner, Position square) {
  if (!square.isOnBoard()) return true;
  return state.boardWord(square).isPlayerPiece(owner) || state.hasEffectAt(alt(owner), square);
}

bool holdsUnpromotedPawnOf(const NumEffectState& state, Position square, Player owner) {
  const Piece piece = state.boardWord(square);
  return piece.isPlayerPiece(owner) && piece.ptype() == PAWN;
}

// +-4096 (strong), +-2048 (open file) or 0 for one rook.
int rookFileAttackOf(const NumEffectState& state, Piece rook) {
  const Player o = rook.owner();
  const Player opponent = alt(o);
  // A rook in hand, or in the zone where its owner promotes, scores 0.
  if (!rook.isOnBoard() || rook.square().isPromotionZone(o)) return 0;
  const int x = rook.square().x();
  const Position m(x, 5);
  const Position f(x, o == BLACK ? 4 : 6);
  const Position e(x, o == BLACK ? 3 : 7);
  const int strong = signOf(o) * 4096;
  const bool silverSupport = (state.effectSet(f).toU64() & state.onBoardMask(o).toU64() & (0xfull << 22)) != 0;
  // For black m, f and e are (x,5), (x,4) and (x,3); for white (x,5), (x,6) and (x,7).
  if (silverSupport && !state.boardWord(m).isPlayerPiece(opponent) && !state.boardWord(e).isPlayerPiece(o) &&
      state.countEffect(opponent, e) <= 1 && state.countEffect(o, f) >= state.countEffect(opponent, f))
    return strong;
  bool pawnAhead = false;
  // Second strong case: an own pawn on m or f that this rook reaches, tried at m first.
  if (holdsUnpromotedPawnOf(state, m, o) && state.hasEffectByNumber(rook.number(), m))
    pawnAhead = true;
  else if (holdsUnpromotedPawnOf(state, f, o) && state.hasEffectByNumber(rook.number(), f))
    pawnAhead = true;
  if (pawnAhead && !state.hasEffectAt(opponent, e) && state.countEffect(opponent, f) <= 1) return strong;
  // Otherwise half value: the rook reaches e, the opponent has no effect there, and the owner has
  // no pawn on file x.
  if (state.hasEffectByNumber(rook.number(), e) && !state.hasEffectAt(opponent, e) && !state.isPawnMaskSet(o, x))
    return signOf(o) * 2048;
  return 0;
}

}  // namespace

int rooksInEnemyCamp(const NumEffectState& state) {
  int n = 0;
  for (int number = 38; number <= 39; ++number) {
    const Piece rook = state.pieceWord(number);
    if (!state.isPieceInUse(number) || !rook.isOnBoard()) continue;
    const Player o = rook.owner();
    const Piece king = state.pieceWord(Piece::kingNumber(alt(o)));
    // Each rook counts only while the opposing king also stands in that rook's owner's promotion
    // zone.
    if (rook.square().isPromotionZone(o) && king.isOnBoard() && king.square().isPromotionZone(o)) n += signOf(o);
  }
  // Only both counted rooks on the same side score; one each cancels to 0.
  return n == 2 ? 10240 : n == -2 ? -10240 : 0;
}

int blockedGoldPenalty(const NumEffectState& state) {
  int sum = 0;
  for (int number = 26; number <= 29; ++number) {
    const Piece gold = state.pieceWord(number);
    if (!state.isPieceInUse(number) || !gold.isOnBoard()) continue;
    const int y = gold.square().y();
    // Only pieces on ranks 4 to 6 are checked.
    if (y < 4 || y > 6) continue;
    const Player o = gold.owner();
    const Position back = gold.square() + moverStep(o, D);
    // The 512 is taken from the owner: -512 for black, +512 for white.
    if (state.boardWord(back).isPlayerPiece(o) || state.hasEffectAt(alt(o), back)) sum -= signOf(o) * 512;
  }
  return sum;
}

int blockedSilverPenalty(const NumEffectState& state) {
  int sum = 0;
  for (int number = 22; number <= 25; ++number) {
    const Piece silver = state.pieceWord(number);
    // The ptype test leaves out a promoted silver.
    if (!state.isPieceInUse(number) || !silver.isOnBoard() || silver.ptype() != SILVER) continue;
    const int y = silver.square().y();
    if (y < 4 || y > 6) continue;
    const Player o = silver.owner();
    // Off-board squares count as blocked, so on an edge file one blocked diagonal suffices.
    if (isBlocked(state, o, silver.square() + moverStep(o, DL)) &&
        isBlocked(state, o, silver.square() + moverStep(o, DR)))
      sum -= signOf(o) * 512;
  }
  return sum;
}

int rookFileAttack(const NumEffectState& state) {
  int sum = 0;
  for (int number = 38; number <= 39; ++number)
    if (state.isPieceInUse(number)) sum += rookFileAttackOf(state, state.pieceWord(number));
  return sum;
}

template <Player P>
int enteringKing(const NumEffectState& state) {
  constexpr Player O = alt(P);
  const Piece king = state.pieceWord(Piece::kingNumber(P));
  if (!state.isPieceInUse(Piece::kingNumber(P)) || !king.isOnBoard()) return 0;
  // For example, a white king on y = 8 has r = 2.
  const int r = P == BLACK ? king.square().y() : 10 - king.square().y();  // ranks from the far side
  if (r >= 5) return 0;
  // A king already on the far rank scores without further checks.
  if (r == 1) return signOf(P) * 8192;
  bool free = false;
  for (const Direction d : {UL, U, UR}) {
    const Position q = king.square() + moverStep(P, d);
    if (!q.isOnBoard()) continue;
    const Piece piece = state.boardWord(q);
    if (piece.isPlayerPiece(O)) return 0;
    if (piece.isPlayerPiece(P)) {
      // An own piece ahead voids the bonus if the opponent has more effects on it.
      if (state.countEffect(P, q) < state.countEffect(O, q)) return 0;
    } else if (!state.hasEffectAt(O, q)) {
      free = true;
    } else if (state.countEffect(P, q) <= state.countEffect(O, q)) {
      return 0;
    }
  }
  // At least one empty, unattacked square ahead is needed.
  return free ? signOf(P) * 8192 : 0;
}

// A = alt(D) attacks D's king.
template <Player D>
int knightCheckThreat(const NumEffectState& state) {
  constexpr Player A = alt(D);
  const Piece king = state.pieceWord(Piece::kingNumber(D));
  if (!state.isPieceInUse(Piece::kingNumber(D)) || !king.isOnBoard()) return 0;
  // Any own effect on the king's square, such as a defender, rules the threat out.
  if (state.countEffect(D, king.square()) > 0) return 0;
  const int x = king.square().x();
  const int y = king.square().y();
  // Toward D's own side: where A's knight jumps from.
  const int dy = D == WHITE ? 1 : -1;
  // The square next to the king in dy's direction must exist; the knight squares are two steps in
  // that direction on the neighbouring files.
  if (!onBoard(x, y + dy)) return 0;
  const int files[2] = {D == WHITE ? x + 1 : x - 1, D == WHITE ? x - 1 : x + 1};
  const bool knightInHand = state.handCount(A, KNIGHT) > 0;
  bool threat = false;
  for (const int f : files) {
    if (!onBoard(f, y + 2 * dy)) continue;
    const Position n(f, y + 2 * dy);
    // A landing square must be empty and not covered by D.
    if (!state.boardWord(n).isEmptyCell() || state.hasEffectAt(D, n)) continue;
    const bool knightReaches = (state.effectSet(n).toU64() & state.onBoardMask(A).toU64() & (0xfull << 18)) != 0;
    if (knightInHand || knightReaches) {
      threat = true;
      break;
    }
  }
  if (!threat) return 0;
  // The attacker's sign; a gold in A's hand doubles the value from 3584 to 7168.
  return signOf(A) * (state.handCount(A, GOLD) > 0 ? 7168 : 3584);
}

int knightCheckThreatSum(const NumEffectState& state) {
  // The two sides' threats add, so they can cancel.
  return knightCheckThreat<BLACK>(state) + knightCheckThreat<WHITE>(state);
}

template int enteringKing<BLACK>(const NumEffectState&);
template int enteringKing<WHITE>(const NumEffectState&);
template int knightCheckThreat<BLACK>(const NumEffectState&);
template int knightCheckThreat<WHITE>(const NumEffectState&);

}  // namespace zuk::eval

/*
 * Keeps the king-relative piece sum up to date and computes the king-area defence term. Every
 * piece value comes from valueAgainst, which reads the two static tables with the two king words,
 * so construction, update and afterMove all agree. update expects the position after the move and
 * afterMove the position before it. A king move changes every piece's value, so update rebuilds
 * the whole sum and afterMove re-sums it with the king placed on its destination.
 */
#include "eval/king_relative_term.h"

#include "core/centering_5x3_table.h"
#include "eval/king_area_attack_weight_table.h"
#include "eval/king_relative_tables.h"
#include "state/king_area_tables.h"

#include <iomanip>
#include <ostream>

namespace zuk::eval {

using state::NumEffectState;

namespace {

// The value of a piece of `owner`, type t on `square` (0 in hand), against the two king words.
int valueAgainst(Player owner, Ptype t, Position square, Piece blackKingWord, Piece whiteKingWord) {
  const Piece opponentKing = owner == BLACK ? whiteKingWord : blackKingWord;
  const Piece ownKing = owner == BLACK ? blackKingWord : whiteKingWord;
  const int attack = opponentKing.owner() == alt(owner)
                         ? KingRelativeAttackTable::value(opponentKing.square(), opponentKing.owner(), square, t)
                         : 0;
  const int defense =
      ownKing.owner() == owner ? KingRelativeDefenseTable::value(ownKing.square(), ownKing.owner(), square, t) : 0;
  // BLACK keeps the larger entry and WHITE the smaller, because WHITE's entries are negative: an
  // attack of -40 and a defence of -60 give -60. The 0 left by a missing king still takes part in
  // the comparison.
  return owner == BLACK ? std::max(attack, defense) : std::min(attack, defense);
}

Piece kingWord(const NumEffectState& state, Player p) { return state.pieceOf(Piece::kingNumber(p)); }

// Position() stands for a piece in hand. The kings are read from the state, so the caller must
// pass a state whose kings stand where the value is wanted.
int valueIn(const NumEffectState& state, Player owner, Ptype t, Position square) {
  return valueAgainst(owner, t, square, kingWord(state, BLACK), kingWord(state, WHITE));
}

}  // namespace

int KingRelativeTerm::pieceValue(const NumEffectState& state, Piece piece) {
  return valueIn(state, piece.owner(), piece.ptype(), piece.square());
}

void KingRelativeTerm::pieceValues(const NumEffectState& state, int values[Piece::SIZE]) {
  for (int n = 0; n < Piece::SIZE; ++n) values[n] = state.isPieceInUse(n) ? pieceValue(state, state.pieceOf(n)) : 0;
}

KingRelativeTerm::KingRelativeTerm(const NumEffectState& state) {
  for (int n = 0; n < Piece::SIZE; ++n) {
    if (!state.isPieceInUse(n)) continue;
    const Piece piece = state.pieceOf(n);
    value_[playerToIndex(piece.owner())] += pieceValue(state, piece);
  }
}

template <Player P>
void KingRelativeTerm::updateAfter(const NumEffectState& state, Move move) {
  constexpr Player O = alt(P);
  const Position to = move.to();
  if (move.isDrop()) {
    // A drop moves a piece of one type from hand to board and leaves the kings alone, so only the
    // gap between its board value and its hand value changes.
    value_[playerToIndex(P)] += valueIn(state, P, move.ptype(), to) - valueIn(state, P, move.ptype(), Position());
    return;
  }
  // A king move changes the table row read for every piece, so the sum is rebuilt from the
  // position after the move.
  if (move.ptype() == KING) {
    *this = KingRelativeTerm(state);
    return;
  }
  // The old value uses the type before any promotion at the origin; the new value uses the type
  // the move leaves on the destination.
  value_[playerToIndex(P)] += valueIn(state, P, move.ptype(), to) - valueIn(state, P, move.oldPtype(), move.from());
  if (move.isCapture()) {
    const Ptype captured = move.capturePtype();
    // The captured piece leaves the opponent's sum with its type as it stood, promoted or not, and
    // enters the mover's hand unpromoted.
    value_[playerToIndex(O)] -= valueIn(state, O, captured, to);
    value_[playerToIndex(P)] += valueIn(state, P, unpromote(captured), Position());
  }
}

void KingRelativeTerm::update(const NumEffectState& state, Move move) {
  if (move.isPass()) return;
  if (move.player() == BLACK)
    updateAfter<BLACK>(state, move);
  else
    updateAfter<WHITE>(state, move);
}

int KingRelativeTerm::afterMove(const NumEffectState& state, Move move) const {
  if (move.isPass()) return total();
  const Player mover = move.player();
  const Position to = move.to();
  if (move.isDrop())
    return total() + valueIn(state, mover, move.ptype(), to) - valueIn(state, mover, move.ptype(), Position());
  // The state is still the one before the move, so the origin square gives the moving piece with
  // its old type.
  const Piece moving = state.pieceAt(move.from());
  if (moving.ptype() == KING) {
    // Every piece against the king on its new square; a captured piece counts in the mover's
    // hand.
    Piece kings[2] = {kingWord(state, BLACK), kingWord(state, WHITE)};
    // Only the mover's king word is replaced, so valueAgainst sees that king on its destination
    // and the other king where it is.
    kings[playerToIndex(mover)] = Piece::makeKing(mover, to);
    int sum = 0;
    for (int n = 0; n < Piece::SIZE; ++n) {
      if (!state.isPieceInUse(n)) continue;
      Piece piece = n == moving.number() ? kings[playerToIndex(mover)] : state.pieceOf(n);
      // A board piece already on the destination is the one being captured, so it is valued as the
      // mover's unpromoted piece in hand.
      if (n != moving.number() && piece.square() == to && piece.isOnBoard())
        piece = Piece(mover, unpromote(piece.ptype()), n, Position());
      sum += valueAgainst(piece.owner(), piece.ptype(), piece.square(), kings[0], kings[1]);
    }
    return sum;
  }
  int result = total() + valueIn(state, mover, move.ptype(), to) - valueIn(state, mover, moving.ptype(), move.from());
  if (move.isCapture()) {
    const Ptype captured = move.capturePtype();
    result += valueIn(state, mover, unpromote(captured), Position()) - valueIn(state, alt(mover), captured, to);
  }
  return result;
}

std::ostream& printKingRelativeValues(const int values[Piece::SIZE], std::ostream& os, const NumEffectState& state) {
  // Ranks run from top to bottom and files from 9 down to 1, as the board is drawn from BLACK's
  // side.
  for (int y = 1; y <= 9; ++y) {
    os << y;
    for (int x = 9; x >= 1; --x) {
      const Piece piece = state.pieceAt(Position(x, y));
      os << std::setw(7) << (piece.isPiece() ? values[piece.number()] : 0);
    }
    os << std::endl;
  }
  int total = 0;
  for (int n = 0; n < Piece::SIZE; ++n) total += values[n];
  for (const Player p : {BLACK, WHITE}) {
    os << (p == BLACK ? "black stand: " : "white stand: ");
    for (int n = 0; n < Piece::SIZE; ++n) {
      if (!state.standMask(p).test(n)) continue;
      printPtype(os, state.pieceOf(n).ptype());
      os << " " << values[n] << " ";
    }
    os << "\n";
  }
  return os << "total: " << total << "\n";
}

int kingAreaDefense(Player p, const NumEffectState& state, Position king) {
  // A king off the board, as in a position without it, has no area to cover.
  if (!king.isOnBoard()) return 0;
  const Position centre = Centering5x3Table::centre(king);
  const int* weights = KingAreaAttackWeightTable::evalAreaWeights(p, king);
  int sum = 0;
  for (int k = 0; k < KingAreaAttackWeightTable::AREA_SIZE; ++k)
    sum += state.countEffect(p, centre + Offset::makeDirect(KING_AREA_OFFSETS[k])) * weights[k];
  // Integer division truncates, so a weighted sum of 33 gives 16.
  return sum / 2;
}

void updateKingAreaDefense(int values[2], const NumEffectState& state) {
  for (const Player p : {BLACK, WHITE}) {
    const Position king = state.kingSquare(p);
    // Only a player whose changed attacks reach the inner area around its king gets a new value.
    // The other player keeps the value already there, so values must hold the previous results.
    if (state.changedEffects(p).intersects(Area5x3InnerTable::area(king)))
      values[playerToIndex(p)] = kingAreaDefense(p, state, king);
  }
}

}  // namespace zuk::eval

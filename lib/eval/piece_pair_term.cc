/*
 * Computes the pair term from either table. The full value sums every piece's diagonal entry and
 * each pair once. The incremental forms rebuild only the moved and captured pieces' pairs, in one
 * pass over the board pieces, and then correct for the moved piece's pairs with itself that the
 * pass also counts. The after-move and before-move forms reach the same change from different
 * positions. PiecePairMaterialTerm adds, on top of the 16-bit forms, the hand value of pieces off
 * the board, whose table entries are 0.
 */
#include "eval/piece_pair_term.h"

#include "core/library_config.h"
#include "core/ptype_eval_table.h"
#include "eval/piece_pair_tables.h"

namespace zuk::eval {

using state::NumEffectState;

namespace {

// A piece in hand gets square index 0, so its index reads only zero entries and can stay in any
// sum.
int indexOf(Piece piece) { return piecePairIndex(piece.square(), piece.ptypeO()); }

}  // namespace

template <class Table>
int PiecePairTerm<Table>::T(int a, int b) {
  return Table::value(a, b);
}

template <class Table>
int PiecePairTerm<Table>::sumWithBoardPieces(const NumEffectState& state, int x) {
  int sum = 0;
  // Only board pieces are counted, and the moved piece is among them when it is on the board; the
  // diff forms rely on this.
  for (int n = 0; n < Piece::SIZE; ++n) {
    const Piece piece = state.pieceWord(n);
    if (piece.isOnBoard()) sum += T(indexOf(piece), x);
  }
  return sum;
}

template <class Table>
int PiecePairTerm<Table>::sumChangeWithBoardPieces(const NumEffectState& state, int plus, int minus) {
  int sum = 0;
  for (int n = 0; n < Piece::SIZE; ++n) {
    const Piece piece = state.pieceWord(n);
    if (!piece.isOnBoard()) continue;
    const int i = indexOf(piece);
    sum += T(i, plus) - T(i, minus);
  }
  return sum;
}

template <class Table>
int PiecePairTerm<Table>::sumChangeWithBoardPieces(const NumEffectState& state, int plus, int minus, int minus2) {
  int sum = 0;
  for (int n = 0; n < Piece::SIZE; ++n) {
    const Piece piece = state.pieceWord(n);
    if (!piece.isOnBoard()) continue;
    const int i = indexOf(piece);
    sum += T(i, plus) - T(i, minus) - T(i, minus2);
  }
  return sum;
}

template <class Table>
int PiecePairTerm<Table>::fullValue(const NumEffectState& state) {
  int indexes[Piece::SIZE];
  // Every piece gets an index, in hand or not. The inner loop starts at i + 1, so each pair is
  // read once beside the diagonal.
  for (int n = 0; n < Piece::SIZE; ++n) indexes[n] = indexOf(state.pieceWord(n));
  int sum = 0;
  for (int i = 0; i < Piece::SIZE; ++i) {
    sum += T(indexes[i], indexes[i]);
    for (int j = i + 1; j < Piece::SIZE; ++j) sum += T(indexes[i], indexes[j]);
  }
  return sum;
}

template <class Table>
int PiecePairTerm<Table>::dropDiffAfter(const NumEffectState& after, int n) {
  return sumWithBoardPieces(after, n);
}

template <class Table>
int PiecePairTerm<Table>::moveDiffAfter(const NumEffectState& after, int o, int n) {
  // The pass includes the moved piece itself at n, adding T(n,n) - T(n,o). The extra terms cancel
  // -T(n,o) and drop the old diagonal, leaving the others' change plus T(n,n) - T(o,o).
  return sumChangeWithBoardPieces(after, n, o) + T(n, o) - T(o, o);
}

template <class Table>
int PiecePairTerm<Table>::captureDiffAfter(const NumEffectState& after, int o, int c, int n) {
  // The captured piece is already in hand, so only the mover at n is in the pass. The correction
  // leaves T(n,n) - T(o,o) - T(c,c) - T(o,c), with the o-c pair removed once.
  return sumChangeWithBoardPieces(after, n, o, c) + T(n, o) + T(n, c) - T(o, o) - T(c, c) - T(o, c);
}

template <class Table>
int PiecePairTerm<Table>::diffAfterMove(const NumEffectState& after, Move move) {
  const int n = piecePairIndex(move.to(), move.ptypeO());
  if (move.isDrop()) return dropDiffAfter(after, n);
  const int o = piecePairIndex(move.from(), move.oldPtypeO());
  if (!move.isCapture()) return moveDiffAfter(after, o, n);
  // c uses the destination square and the captured kind as it stood before it changed owner.
  return captureDiffAfter(after, o, piecePairIndex(move.to(), move.capturePtypeO()), n);
}

template <class Table>
int PiecePairTerm<Table>::placementValue(const NumEffectState& before, int index) {
  // Before a drop the piece is off the board, so the pass misses its diagonal, which is added
  // here.
  return sumWithBoardPieces(before, index) + T(index, index);
}

template <class Table>
int PiecePairTerm<Table>::placementValue(const NumEffectState& before, Position square, PtypeO v) {
  return placementValue(before, piecePairIndex(square, v));
}

template <class Table>
int PiecePairTerm<Table>::moveDiff(const NumEffectState& before, int o, int n) {
  // Before the move the piece sits at o and the pass adds T(o,n) - T(o,o). Adding T(n,n) - T(o,n)
  // gives the same total as moveDiffAfter.
  return sumChangeWithBoardPieces(before, n, o) + T(n, n) - T(o, n);
}

template <class Table>
int PiecePairTerm<Table>::moveDiff(const NumEffectState& before, Position from, Position to, int promotion) {
  const PtypeO old = before.boardWord(from).ptypeO();
  const PtypeO now = promotion != 0 ? promote(old) : old;
  return moveDiff(before, piecePairIndex(from, old), piecePairIndex(to, now));
}

template <class Table>
int PiecePairTerm<Table>::captureDiff(const NumEffectState& before, int o, int c, int n) {
  // Both o and c are on the board, so the pass subtracts their pair twice. +T(o,c), -T(o,n) and
  // -T(c,n) bring the total to captureDiffAfter's.
  return sumChangeWithBoardPieces(before, n, o, c) + T(n, n) + T(o, c) - T(o, n) - T(c, n);
}

template <class Table>
int PiecePairTerm<Table>::captureDiff(const NumEffectState& before, Position from, Position to, PtypeO captured,
                                      int promotion) {
  const PtypeO old = before.boardWord(from).ptypeO();
  const PtypeO now = promotion != 0 ? promote(old) : old;
  return captureDiff(before, piecePairIndex(from, old), piecePairIndex(to, captured), piecePairIndex(to, now));
}

template <class Table>
int PiecePairTerm<Table>::diffWithMove(const NumEffectState& before, Move move) {
  if (move.isDrop()) return placementValue(before, move.to(), move.ptypeO());
  if (!move.isCapture()) return moveDiff(before, move.from(), move.to(), move.promoteMask());
  return captureDiff(before, move.from(), move.to(), move.capturePtypeO(), move.promoteMask());
}

template <class Table>
void PiecePairTerm<Table>::pieceValues(const NumEffectState& state, int values[Piece::SIZE]) {
  int indexes[Piece::SIZE];
  for (int n = 0; n < Piece::SIZE; ++n) {
    indexes[n] = indexOf(state.pieceWord(n));
    values[n] = 0;
  }
  for (int i = 0; i < Piece::SIZE; ++i) {
    // Each ordered pair is visited once, so an unordered pair is added twice. Two non-kings each
    // get T, halved to T/2. A king's pair with a non-king goes both times to the non-king, so with
    // T = 6 the pawn gets 6 and the king nothing.
    const bool king = state.pieceWord(i).ptype() == KING && state.isPieceInUse(i);
    for (int j = 0; j < Piece::SIZE; ++j) {
      if (j == i) continue;
      const bool otherKing = king && state.pieceWord(j).ptype() == KING && state.isPieceInUse(j);
      values[!king || otherKing ? i : j] += T(indexes[i], indexes[j]);
    }
  }
  // Halving truncates toward zero: an accumulated 7 becomes 3.
  for (int i = 0; i < Piece::SIZE; ++i) values[i] = values[i] / 2 + T(indexes[i], indexes[i]);
}

template <class Table>
bool PiecePairTerm<Table>::setUp(const std::string& fileName) {
  const bool ok = Table::setUp(fileName);
  // A failed set-up clears the flag, even after an earlier success.
  initialized_ = ok;
  return ok;
}

template <class Table>
bool PiecePairTerm<Table>::setUp() {
  return setUp(LibraryConfig::dataDirectory() + "/" + PIECE_PAIR_FILE_NAME);
}

// Both table kinds are compiled here, since the member definitions live only in this file.
template class PiecePairTerm<PiecePairRawTable>;
template class PiecePairTerm<PiecePairTable>;

// ---- PiecePairMaterialTerm ----

int PiecePairMaterialTerm::standBonus(PtypeO v) {
  const Ptype t = getPtype(v);
  // Only the kinds BISHOP and ROOK earn a bonus; the pawn's PtypeO carries v's owner, and so the
  // sign.
  return t == BISHOP || t == ROOK ? PtypeEvalTable::value(newPtypeO(getOwner(v), PAWN)) : 0;
}

int PiecePairMaterialTerm::handValue(PtypeO v) { return PtypeEvalTable::value(v) + standBonus(v); }

int PiecePairMaterialTerm::standBonusSum(const NumEffectState& state) {
  int sum = 0;
  for (int n = 0; n < Piece::SIZE; ++n) {
    const Piece piece = state.pieceWord(n);
    if (state.isPieceInUse(n) && !piece.isOnBoard()) sum += standBonus(piece.ptypeO());
  }
  return sum;
}

PiecePairMaterialTerm::PiecePairMaterialTerm(const NumEffectState& state) : PiecePairTerm(state) {
  for (int n = 0; n < Piece::SIZE; ++n) {
    const Piece piece = state.pieceWord(n);
    // fullValue reads zeros for hand pieces, so their material and stand bonus are added here;
    // pieces not in use are skipped.
    if (state.isPieceInUse(n) && !piece.isOnBoard()) value_ += handValue(piece.ptypeO());
  }
}

namespace {

// What a capture brings to the mover's hand.
int capturedHandValue(Move move) {
  // The captured piece joins the mover's hand unpromoted.
  return PiecePairMaterialTerm::handValue(newPtypeO(move.player(), unpromote(move.capturePtype())));
}

}  // namespace

int PiecePairMaterialTerm::diffAfterMove(const NumEffectState& after, Move move) {
  const int pairs = PiecePairTerm::diffAfterMove(after, move);
  // The dropped piece's board material now sits in its diagonal, so its hand value is taken off; a
  // dropped bishop or rook thus loses its pawn of stand bonus.
  if (move.isDrop()) return pairs - handValue(move.ptypeO());
  return move.isCapture() ? pairs + capturedHandValue(move) : pairs;
}

int PiecePairMaterialTerm::diffWithMove(const NumEffectState& before, Move move) {
  const int pairs = PiecePairTerm::diffWithMove(before, move);
  if (move.isDrop()) return pairs - handValue(move.ptypeO());
  return move.isCapture() ? pairs + capturedHandValue(move) : pairs;
}

int PiecePairMaterialTerm::dropValue(const NumEffectState& before, Position square, PtypeO v) {
  return placementValue(before, square, v) - handValue(v);
}

int PiecePairMaterialTerm::captureDiff(const NumEffectState& before, Position from, Position to, PtypeO captured,
                                       int promotion) {
  // The captured piece changes owner, so the mover is its owner's opponent.
  const Player mover = alt(getOwner(captured));
  return PiecePairTerm::captureDiff(before, from, to, captured, promotion) +
         handValue(newPtypeO(mover, unpromote(getPtype(captured))));
}

void PiecePairMaterialTerm::pieceValues(const NumEffectState& state, int values[Piece::SIZE]) {
  PiecePairTerm::pieceValues(state, values);
  for (int n = 0; n < Piece::SIZE; ++n) {
    const Piece piece = state.pieceWord(n);
    // Hand pieces add their hand value on top of the zero-entry pair share.
    if (state.isPieceInUse(n) && !piece.isOnBoard()) values[n] += handValue(piece.ptypeO());
  }
}

void resetPiecePairDataForTesting() {
  PiecePairRawTable::resetForTesting();
  PiecePairTable::resetForTesting();
  PiecePairTerm<PiecePairRawTable>::initialized() = false;
  PiecePairTerm<PiecePairTable>::initialized() = false;
}

}  // namespace zuk::eval

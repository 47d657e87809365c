#include "eval/ml/pawn_structure.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt PawnShortage::table[1];
alignas(16) MultiInt PawnAdvance::table[SIZE];
alignas(16) MultiInt PawnPtypeo::table[SIZE];
alignas(16) MultiInt PawnPtypeo::tableY[Y_SIZE];
alignas(16) MultiInt PtypeYPawnY::table[SIZE];

namespace {

void removeFor(Player owner, MultiInt& sum, const MultiInt& value) { addFor(alt(owner), sum, value); }

// A rank (1..9) counted from the owner's side, minus 1.
int rankIndex(Player owner, int y) { return owner == BLACK ? y - 1 : 9 - y; }

// The square `steps` ahead of `square` for `owner` (behind for negative steps); rank 0 or 10 is
// the board's frame.
Position ahead(Player owner, Position square, int steps) {
  return Position(square.x(), owner == BLACK ? square.y() - steps : square.y() + steps);
}

bool onBoardRank(int y) { return y >= 1 && y <= 9; }

bool isUnpromotedPawnOf(Player owner, Piece piece) { return piece.isPlayerPiece(owner) && piece.ptype() == PAWN; }

// --- PtypeYPawnY -------------------------------------------------------------------------------

// The owner's pawn rank on a file, from the owner's side, 0 for none; `boardRank` is the rank as
// pawn_y stores it.
int ownPawnRank(Player owner, int boardRank) {
  if (boardRank == 0) return 0;
  return owner == BLACK ? boardRank : 10 - boardRank;
}

const MultiInt& ptypeYPawnYCell(Player owner, Ptype type, Position square, int pawnBoardRank) {
  return PtypeYPawnY::table[type * 90 + rankIndex(owner, square.y()) * 10 + ownPawnRank(owner, pawnBoardRank)];
}

int pawnBoardRank(const OpenMidEndingEval& eval, Player owner, int x) {
  return eval.pawn_y[playerToIndex(owner)][x - 1];
}

// Moves the entries of the owner's pieces on file x (but the one on `skip`) from pawn rank
// `before` to `after` (board ranks, 0 for none).
void replacePawnRankOnFile(const NumEffectState& state, Player owner, int x, Position skip, int before, int after,
                           MultiInt& sum) {
  for (int y = 1; y <= 9; ++y) {
    const Position square(x, y);
    const Piece piece = state.boardWord(square);
    if (square == skip || !piece.isPlayerPiece(owner) || piece.ptype() == PAWN) continue;
    removeFor(owner, sum, ptypeYPawnYCell(owner, piece.ptype(), square, before));
    addFor(owner, sum, ptypeYPawnYCell(owner, piece.ptype(), square, after));
  }
}

// --- PawnAdvance -------------------------------------------------------------------------------

// The entry of an unpromoted pawn of `owner` on `square` after the move: set when its front
// square holds a piece of its own side.
bool advances(const NumEffectState& state, Player owner, Position square) {
  return state.boardWord(ahead(owner, square, 1)).isPlayerPiece(owner);
}

const MultiInt& advanceCell(Player owner, Position square) { return PawnAdvance::table[rankIndex(owner, square.y())]; }

// --- PawnPtypeo --------------------------------------------------------------------------------

// What stands on a square, as a pawn of `owner` sees it: the PtypeO with the owners exchanged
// for WHITE's pawns, 0 for an empty square, -15 for the frame.
int occupantCode(Player owner, PtypeO occupant) {
  if (occupant == PTYPEO_EMPTY || occupant == PTYPEO_EDGE || owner == BLACK) return occupant;
  return getOwner(occupant) == BLACK ? occupant - 16 : occupant + 16;
}

// The board as it was before P's move, read from the position after it.
template <Player P>
PtypeO occupantBefore(const NumEffectState& state, Move move, Position square) {
  if (!move.isDrop() && square == move.from()) return move.oldPtypeO();
  if (square == move.to()) return move.capturePtypeOSafe();
  return state.boardWord(square).ptypeO();
}

template <class Occupant>
MultiInt pawnPtypeoValue(Player owner, Position pawn, Occupant occupant) {
  const int a = occupantCode(owner, occupant(ahead(owner, pawn, 1))) + 16;
  const int b = occupantCode(owner, occupant(ahead(owner, pawn, 2))) + 16;
  const int cell = a * 32 + b;
  return PawnPtypeo::table[cell] + PawnPtypeo::tableY[rankIndex(owner, pawn.y()) * PawnPtypeo::SIZE + cell];
}

}  // namespace

// --- PawnShortage ------------------------------------------------------------------------------

void PawnShortage::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

MultiInt PawnShortage::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  MultiInt sum;
  if (eval.black_pawn_count <= 8 && state.handCount(BLACK, PAWN) == 0) sum += table[0];
  if (eval.black_pawn_count >= 10 && state.handCount(WHITE, PAWN) == 0) sum -= table[0];
  return sum;
}

// --- PtypeYPawnY -------------------------------------------------------------------------------

void PtypeYPawnY::setUp(const Weights& weights) { copyStageMajor(weights, table); }

MultiInt PtypeYPawnY::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  MultiInt sum;
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!piece.isOnBoard() || piece.ptype() == PAWN) continue;
    const Position square = piece.square();
    addFor(piece.owner(), sum,
           ptypeYPawnYCell(piece.owner(), piece.ptype(), square, pawnBoardRank(eval, piece.owner(), square.x())));
  }
  return sum;
}

template <Player P>
void PtypeYPawnY::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  MultiInt& sum = eval.ptype_y_pawn_y;
  const Position to = move.to();
  if (move.oldPtype() == PAWN) {
    // The pawn of the file came, went up or left: every other piece of P on the file reads the
    // new rank. A promoted pawn is valued from now on, with no pawn of P on its file.
    const int before = move.isDrop() ? 0 : move.from().y();
    replacePawnRankOnFile(state, P, to.x(), to, before, pawnBoardRank(eval, P, to.x()), sum);
    if (move.isPromotion()) addFor(P, sum, ptypeYPawnYCell(P, PPAWN, to, 0));
  } else {
    if (!move.isDrop())
      removeFor(P, sum, ptypeYPawnYCell(P, move.oldPtype(), move.from(), pawnBoardRank(eval, P, move.from().x())));
    addFor(P, sum, ptypeYPawnYCell(P, move.ptype(), to, pawnBoardRank(eval, P, to.x())));
  }
  const Ptype captured = move.capturePtype();
  if (captured == PAWN)
    replacePawnRankOnFile(state, alt(P), to.x(), to, to.y(), 0, sum);
  else if (captured != PTYPE_EMPTY)
    removeFor(alt(P), sum, ptypeYPawnYCell(alt(P), captured, to, pawnBoardRank(eval, alt(P), to.x())));
}

template void PtypeYPawnY::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PtypeYPawnY::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

// --- PawnAdvance -------------------------------------------------------------------------------

void PawnAdvance::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

MultiInt PawnAdvance::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt sum;
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!piece.isOnBoard() || piece.ptype() != PAWN) continue;
    if (advances(state, piece.owner(), piece.square()))
      addFor(piece.owner(), sum, advanceCell(piece.owner(), piece.square()));
  }
  return sum;
}

template <Player P>
void PawnAdvance::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  constexpr Player Q = alt(P);
  MultiInt& sum = eval.pawn_advance;
  const Position to = move.to();
  // The moved pawn: its front was empty or held the opponent's piece before the move.
  if (move.ptype() == PAWN && advances(state, P, to)) addFor(P, sum, advanceCell(P, to));
  // P's pawn behind the origin lost the piece in front of it; P's pawn behind the destination
  // gained one.
  if (!move.isDrop()) {
    const Position behindFrom = ahead(P, move.from(), -1);
    if (onBoardRank(behindFrom.y()) && isUnpromotedPawnOf(P, state.boardWord(behindFrom)))
      removeFor(P, sum, advanceCell(P, behindFrom));
  }
  const Position behindTo = ahead(P, to, -1);
  if (onBoardRank(behindTo.y()) && isUnpromotedPawnOf(P, state.boardWord(behindTo)))
    addFor(P, sum, advanceCell(P, behindTo));
  if (!move.isCapture()) return;
  // A captured pawn of the opponent whose front held the opponent's piece (the origin, now
  // empty, held P's piece before), and the opponent's pawn that had the captured piece in front.
  if (move.capturePtype() == PAWN && advances(state, Q, to)) removeFor(Q, sum, advanceCell(Q, to));
  const Position behindCaptured = ahead(Q, to, -1);
  if (onBoardRank(behindCaptured.y()) && isUnpromotedPawnOf(Q, state.boardWord(behindCaptured)))
    removeFor(Q, sum, advanceCell(Q, behindCaptured));
}

template void PawnAdvance::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PawnAdvance::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

// --- PawnPtypeo --------------------------------------------------------------------------------

void PawnPtypeo::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void PawnPtypeo::setUpY(const Weights& weights) { copyStageMajor(weights, tableY); }

MultiInt PawnPtypeo::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  MultiInt sum;
  auto occupant = [&](Position square) { return state.boardWord(square).ptypeO(); };
  for (Player owner : {BLACK, WHITE}) {
    for (int x = 1; x <= 9; ++x) {
      const int y = eval.pawn_y[playerToIndex(owner)][x - 1];
      if (y != 0) addFor(owner, sum, pawnPtypeoValue(owner, Position(x, y), occupant));
    }
  }
  return sum;
}

template <Player P>
void PawnPtypeo::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  constexpr Player Q = alt(P);
  MultiInt& sum = eval.pawn_ptypeo;
  const Position to = move.to();
  auto before = [&](Position square) { return occupantBefore<P>(state, move, square); };
  auto after = [&](Position square) { return state.boardWord(square).ptypeO(); };
  if (!move.isDrop() && move.oldPtype() == PAWN) removeFor(P, sum, pawnPtypeoValue(P, move.from(), before));
  if (move.ptype() == PAWN) addFor(P, sum, pawnPtypeoValue(P, to, after));
  if (move.capturePtype() == PAWN) removeFor(Q, sum, pawnPtypeoValue(Q, to, before));
  // The pawns one or two squares behind the origin or the destination (behind as their owner
  // sees it) stood there before and after the move; each is counted once.
  Position seen[8];
  int seenCount = 0;
  auto revalue = [&](Player owner, Position square) {
    if (!onBoardRank(square.y()) || eval.pawn_y[playerToIndex(owner)][square.x() - 1] != square.y()) return;
    if (square == to) return;
    for (int i = 0; i < seenCount; ++i)
      if (seen[i] == square) return;
    seen[seenCount++] = square;
    removeFor(owner, sum, pawnPtypeoValue(owner, square, before));
    addFor(owner, sum, pawnPtypeoValue(owner, square, after));
  };
  for (Player owner : {BLACK, WHITE}) {
    for (int steps = 1; steps <= 2; ++steps) {
      if (!move.isDrop()) revalue(owner, ahead(owner, move.from(), -steps));
      revalue(owner, ahead(owner, to, -steps));
    }
  }
}

template void PawnPtypeo::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PawnPtypeo::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

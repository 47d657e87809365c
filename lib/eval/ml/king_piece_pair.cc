/*
 * Scores pairs of a player's unpromoted non-king pieces on its five camp ranks, while its king
 * stays on its three back ranks, from a symmetric table chosen by the king's block. Camp turns
 * squares into indexes as the king's owner sees the board, mirrored with the king's file. evalFor
 * sums every pair from scratch, and evalWithUpdate keeps each player's value current after a move
 * through addPiece, removePiece and movePiece. Those deltas read the position after the move, so
 * each one corrects for the moved piece already being present or gone. BLACK's value counts
 * positively and WHITE's negatively.
 */
#include "eval/ml/king_piece_pair.h"

#include "core/piece_mask.h"
#include "eval/ml/open_mid_ending_eval.h"

namespace zuk::eval::ml {

using state::NumEffectState;

std::int16_t KingPiecePair::table_[DIMENSION];

namespace {

constexpr int HOME_RANKS = 3;
constexpr int ZONE_RANKS = 5;

// Camp coordinates: the board as P sees it from behind its own back rank, which is rank 1.
template <Player P>
int campX(Position square) {
  return P == BLACK ? 10 - square.x() : square.x();
}
template <Player P>
int campY(Position square) {
  return P == BLACK ? 10 - square.y() : square.y();
}

// P's king block and the file fold it imposes; home is false when the king is off its three
// back ranks.
template <Player P>
struct Camp {
  bool home;
  bool folded;
  int block;

  explicit Camp(const NumEffectState& state) {
    const Position king = state.kingSquareOf(P);
    const int y = campY<P>(king);
    int x = campX<P>(king);
    // A home king on campY 1..3 and folded campX 1..5 gives blocks 0..14, the 15 that setUp makes
    // symmetric; a king that is not home evaluates to 0 before any block is read.
    home = y <= HOME_RANKS;
    folded = x > 5;
    // Example: WHITE's king on (7, 2) has campX 7, so the file is folded, x = 3, and block = (2 -
    // 1) x 5 + 2 = 7.
    if (folded) x = 10 - x;
    block = (y - 1) * 5 + (x - 1);
  }

  int index(Position square, Ptype ptype) const {
    int x = campX<P>(square);
    if (folded) x = 10 - x;
    // Squares fold with the king: under that king, WHITE's gold on (4, 3) maps to x = 6, giving (9
    // x 2 + 5) x 7 + 0 = 161.
    return (9 * (campY<P>(square) - 1) + (x - 1)) * 7 + (ptype - GOLD);
  }
};

template <Player P>
bool inZone(Position square) {
  return campY<P>(square) <= ZONE_RANKS;
}

// The indexes of P's pieces in the camp, in piece-number order; returns their number.
template <Player P>
int zoneIndexes(const NumEffectState& state, const Camp<P>& camp, int (&indexes)[Piece::SIZE]) {
  // Promoted pieces and the king are left out of every sum, and only pieces on campY 1..5 are
  // kept.
  PieceMask candidates = state.onBoardMask(P) - state.promotedMask();
  candidates.reset(Piece::kingNumber(P));
  int count = 0;
  candidates.forEach([&](int number) {
    const Piece piece = state.pieceWord(number);
    if (inZone<P>(piece.square())) indexes[count++] = camp.index(piece.square(), piece.ptype());
  });
  return count;
}

template <Player P>
int sumWith(const NumEffectState& state, const Camp<P>& camp, int a) {
  int indexes[Piece::SIZE];
  const int count = zoneIndexes<P>(state, camp, indexes);
  int sum = 0;
  // A piece at index a that is on the board in the zone is among the indexes, so entry(a, a) is
  // included too.
  for (int i = 0; i < count; ++i) sum += KingPiecePair::entry(camp.block, a, indexes[i]);
  return sum;
}

template <Player P>
int forPlayer(int value) {
  return P == BLACK ? value : -value;
}

}  // namespace

void KingPiecePair::setUp(const Weights& weights) {
  for (int i = 0; i < DIMENSION; ++i) table_[i] = weights[i];
  // Each block is made symmetric by copying the entries whose row is below the column over the
  // other half, so a pair reads the same in either order.
  for (int block = 0; block < 15; ++block)
    for (int a = 1; a < PIECE_INDEXES; ++a)
      for (int b = 0; b < a; ++b)
        table_[block * BLOCK_SIZE + a * PIECE_INDEXES + b] = table_[block * BLOCK_SIZE + b * PIECE_INDEXES + a];
}

template <Player P>
int KingPiecePair::evalFor(const NumEffectState& state) {
  const Camp<P> camp(state);
  // evalWithUpdate relies on this 0 when it leaves P's value untouched while the king is away.
  if (!camp.home) return 0;
  int indexes[Piece::SIZE];
  const int count = zoneIndexes<P>(state, camp, indexes);
  int sum = 0;
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) sum += entry(camp.block, indexes[i], indexes[j]);
  return forPlayer<P>(sum);
}

template <Player P>
int KingPiecePair::addPiece(const NumEffectState& state, Position square, Ptype ptype) {
  const Camp<P> camp(state);
  const int a = camp.index(square, ptype);
  // The new piece is already on the board, so sumWith includes its pairing with itself, which is
  // taken back here.
  return forPlayer<P>(sumWith<P>(state, camp, a) - entry(camp.block, a, a));
}

template <Player P>
int KingPiecePair::removePiece(const NumEffectState& state, Position square, Ptype ptype) {
  const Camp<P> camp(state);
  // The piece is already gone, so the sum covers exactly the pairs it formed.
  return forPlayer<P>(-sumWith<P>(state, camp, camp.index(square, ptype)));
}

template <Player P>
int KingPiecePair::movePiece(const NumEffectState& state, Position to, Ptype ptype, Position from) {
  const Camp<P> camp(state);
  const int a = camp.index(to, ptype);
  const int o = camp.index(from, ptype);
  int indexes[Piece::SIZE];
  const int count = zoneIndexes<P>(state, camp, indexes);
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += entry(camp.block, a, indexes[i]) - entry(camp.block, o, indexes[i]);
  // The sum paired the moved piece, now at a, with both a and o; adding entry(o, a) and taking
  // away entry(a, a) leaves only the change against the other pieces.
  return forPlayer<P>(sum + entry(camp.block, o, a) - entry(camp.block, a, a));
}

template <Player P>
void KingPiecePair::evalWithUpdate(const NumEffectState& state, Move move, int (&values)[PLAYER_SIZE]) {
  constexpr Player Q = alt(P);
  if (move.isPass()) return;
  int& mine = values[playerToIndex(P)];
  int& theirs = values[playerToIndex(Q)];
  const Position to = move.to();
  const Ptype captured = move.capturePtype();
  // A captured piece leaves the opponent's camp.
  const bool adjust = captured >= GOLD && inZone<Q>(to) && Camp<Q>(state).home;
  auto adjustOpponent = [&] {
    if (adjust) theirs += removePiece<Q>(state, to, captured);
  };
  const Ptype after = move.ptype();
  if (after == KING) {
    // A king move can change the block and the fold, so P's value is recomputed in full.
    mine = evalFor<P>(state);
    adjustOpponent();
    return;
  }
  // P's value is left as is: evalFor set it to 0 when the king left home.
  if (!Camp<P>(state).home) {
    adjustOpponent();
    return;
  }
  if (move.isDrop()) {
    if (inZone<P>(to)) mine += addPiece<P>(state, to, after);
    return;
  }
  adjustOpponent();
  const Ptype before = move.oldPtype();
  // A piece promoted before the move was never counted and is still promoted, so P's value does
  // not change.
  if (isPromoted(before)) return;
  const Position from = move.from();
  if (!inZone<P>(from)) {
    if (inZone<P>(to) && !isPromoted(after)) mine += addPiece<P>(state, to, after);
    return;
  }
  // Leaving the zone or promoting takes the piece out of the sums under its old ptype.
  if (!inZone<P>(to) || move.isPromotion()) {
    mine += removePiece<P>(state, from, before);
    return;
  }
  // Without a promotion the ptype is the same before and after, so before serves for both squares.
  mine += movePiece<P>(state, to, before, from);
}

void KingPiecePair::eval(const NumEffectState& state, OpenMidEndingEval& eval) {
  eval.king_piece_pair_value[playerToIndex(BLACK)] = evalFor<BLACK>(state);
  eval.king_piece_pair_value[playerToIndex(WHITE)] = evalFor<WHITE>(state);
}

template <Player P>
void KingPiecePair::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  evalWithUpdate<P>(state, move, eval.king_piece_pair_value);
}

template int KingPiecePair::evalFor<BLACK>(const NumEffectState&);
template int KingPiecePair::evalFor<WHITE>(const NumEffectState&);
template void KingPiecePair::evalWithUpdate<BLACK>(const NumEffectState&, Move, int (&)[PLAYER_SIZE]);
template void KingPiecePair::evalWithUpdate<WHITE>(const NumEffectState&, Move, int (&)[PLAYER_SIZE]);
template void KingPiecePair::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void KingPiecePair::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

/*
 * Learned terms for the rooks and bishops against each other and against the kings. Each term
 * keeps a static MultiInt table that its setUp fills from weights and its eval reads. Every eval
 * rebuilds its value from the position alone and sums from BLACK's side, adding BLACK's entries
 * and subtracting WHITE's. BishopFacingBishop and RookFacingRook share facingValue, which takes
 * the two pieces numbered first and first + 1 as the pair. RookPairRank's eval relies on the
 * symmetric layout its setUp builds.
 */
#include "eval/ml/major_pieces_and_kings.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"
#include "eval/ml/weights.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

// The tables have static storage, so every entry reads as zero until its setUp runs.
alignas(16) MultiInt RookBishopKingRelative::table[SIZE];
alignas(16) MultiInt AllMajors::table[1];
alignas(16) MultiInt BishopAndKing::ownTable[SIZE];
alignas(16) MultiInt BishopAndKing::opponentTable[SIZE];
alignas(16) MultiInt BishopAndKing::allTable[SIZE];
alignas(16) MultiInt BishopFacingBishop::table[SIZE];
alignas(16) MultiInt RookFacingRook::table[SIZE];
alignas(16) MultiInt RookPairRank::table[SIZE];

namespace {

// A piece in hand counts as unpromoted.
int promotedFlag(Piece piece) { return piece.isOnBoard() && piece.isPromoted() ? 1 : 0; }

// A rook's rank, 0 in hand.
int rankOrHand(Piece piece) { return piece.isOnBoard() ? piece.square().y() : 0; }

// The rank as the other player sees it; 0 (in hand) stays 0.
int mirroredRank(int y) { return (10 - y) % 10; }

// Gives -1, 0 or 1 by the sign of v, used below to build one diagonal step.
int sign(int v) { return (v > 0) - (v < 0); }

// The diagonal step from `from` toward `to`, which share a diagonal.
Direction diagonalToward(Position from, Position to) {
  // A smaller rank number counts as up.
  const bool up = to.y() < from.y();
  const bool left = to.x() > from.x();  // file numbers grow to BLACK's left
  if (up) return left ? UL : UR;
  return left ? DL : DR;
}

bool shareDiagonal(Position a, Position b) {
  const int dx = std::abs(a.x() - b.x());
  // dx != 0 rules out the same square and a shared file. For example, (2,2) and (5,5) give dx = dy
  // = 3 and share a diagonal.
  return dx != 0 && dx == std::abs(a.y() - b.y());
}

// Two opposing pieces of one kind facing each other across exactly one piece: the middle piece's
// owner counts as "own". `vertical` is added for a pair on one file.
MultiInt facingValue(const NumEffectState& state, int firstNumber, const MultiInt* table, bool rooks) {
  // The pair is the two pieces numbered firstNumber and firstNumber + 1.
  const int secondNumber = firstNumber + 1;
  const Piece first = state.pieceWord(firstNumber);
  const Piece second = state.pieceWord(secondNumber);
  if (!first.isOnBoard() || !second.isOnBoard() || first.owner() == second.owner()) return {};
  // When the second piece already has an effect on the first's square, the term is zero.
  if (state.hasEffectByNumber(secondNumber, first.square())) return {};
  const Position a = first.square();
  const Position b = second.square();
  int vertical = 0;
  Direction towardSecond;
  if (rooks) {
    if (a.x() == b.x()) {
      vertical = 1;
      towardSecond = b.y() < a.y() ? U : D;
    } else if (a.y() == b.y()) {
      towardSecond = b.x() > a.x() ? L : R;
    } else {
      return {};
    }
  } else {
    if (!shareDiagonal(a, b)) return {};
    towardSecond = diagonalToward(a, b);
  }
  // The first piece's line toward the second and the second's line back must end on the same
  // square. They meet only when a single piece stands between the two.
  const Position middle = state.longEffectEnd(firstNumber, towardSecond);
  if (middle != state.longEffectEnd(secondNumber, inverse(towardSecond))) return {};
  const Piece between = state.boardWord(middle);
  // The owner of the piece between decides which facing piece is "own" and the sign of the result.
  const Player own = between.owner();
  const Piece ownPiece = first.owner() == own ? first : second;
  const Piece otherPiece = first.owner() == own ? second : first;
  // Each flag is 1 when the facing piece's own side has an effect on its square.
  const int otherDefended = state.countEffect(alt(own), otherPiece.square()) != 0 ? 1 : 0;
  const int ownDefended = state.countEffect(own, ownPiece.square()) != 0 ? 1 : 0;
  // Example: two rooks on one file, only the own rook defended, and a piece of type p between give
  // 64 + 0 + 16 + p. Bishops always give vertical 0 and use only the first half of this layout.
  const int index = 64 * vertical + 32 * otherDefended + 16 * ownDefended + between.ptype();
  return own == BLACK ? table[index] : MultiInt() - table[index];
}

// Each group takes 100 entries: group 5 with ranks 3 and 7 gives 537, and eight groups fill the
// 800 entries.
constexpr int pairRankIndex(int group, int u, int v) { return 100 * group + 10 * u + v; }

}  // namespace

void RookBishopKingRelative::setUp(const Weights& weights) { copyStageMajor(weights, table); }

template <Player P>
MultiInt RookBishopKingRelative::evalFor(const NumEffectState& state) {
  const Position king = state.kingSquareOf(P);
  // The part of the index a piece's offset from the king gives: |dx| and dy (forward negative).
  const auto offsetOf = [&king](Position square) {
    const int dy = P == BLACK ? square.y() - king.y() : king.y() - square.y();
    // |dx| in 0..8 and dy + 8 in 0..16 give 0..152, which is 153 values. CLASS_SIZE is 153 x 153,
    // one factor for the rook's offset and one for the bishop's. Example: a BLACK king on (5,9)
    // and a piece on (2,8) give 17 x 3 - 1 + 8 = 58.
    return 17 * std::abs(square.x() - king.x()) + dy + 8;
  };
  MultiInt sum;
  for (int r = ROOK_NUMBER_RANGE.first; r < ROOK_NUMBER_RANGE.limit; ++r) {
    const Piece rook = state.pieceWord(r);
    if (!rook.isOnBoard()) continue;
    // With the bishop's bits added in pairClass this makes 16 classes: bishop promoted is 8, rook
    // promoted 4, rook owned by P 2, and bishop owned by P 1.
    const int rookClass = 4 * promotedFlag(rook) + 2 * (rook.owner() == P ? 1 : 0);
    const int rookPart = 153 * offsetOf(rook.square());
    for (int b = BISHOP_NUMBER_RANGE.first; b < BISHOP_NUMBER_RANGE.limit; ++b) {
      const Piece bishop = state.pieceWord(b);
      if (!bishop.isOnBoard()) continue;
      const int pairClass = 8 * promotedFlag(bishop) + rookClass + (bishop.owner() == P ? 1 : 0);
      sum += table[CLASS_SIZE * pairClass + rookPart + offsetOf(bishop.square())];
    }
  }
  return sum;
}

MultiInt RookBishopKingRelative::eval(const NumEffectState& state) {
  return evalFor<BLACK>(state) - evalFor<WHITE>(state);
}

// These explicit instantiations let evalFor be called for both players outside this file.
template MultiInt RookBishopKingRelative::evalFor<BLACK>(const NumEffectState&);
template MultiInt RookBishopKingRelative::evalFor<WHITE>(const NumEffectState&);

void AllMajors::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

MultiInt AllMajors::eval(const NumEffectState&, const OpenMidEndingEval& eval) {
  // A count of 4 means BLACK holds every major piece and 0 means WHITE does; any other count
  // scores nothing.
  if (eval.black_major_count == 4) return table[0];
  if (eval.black_major_count == 0) return MultiInt() - table[0];
  return MultiInt();
}

void BishopAndKing::setUpOwn(const Weights& weights) { copyStageMajor(weights, ownTable); }
void BishopAndKing::setUpOpponent(const Weights& weights) { copyStageMajor(weights, opponentTable); }
void BishopAndKing::setUpAll(const Weights& weights) { copyStageMajor(weights, allTable); }

BishopAndKing::Counts BishopAndKing::countBetween(const NumEffectState& state, Position king, Piece bishop) {
  const Position square = bishop.square();
  // A bishop off the king's diagonals gets NO_DIAGONAL in all three counts, which selects the last
  // entry of each table.
  if (!shareDiagonal(square, king)) return {NO_DIAGONAL, NO_DIAGONAL, NO_DIAGONAL};
  // Counting starts at the end of the bishop's long effect toward the king. It steps one diagonal
  // square at a time toward the king, stops before the king, and skips empty cells.
  const Position end = state.longEffectEnd(bishop.number(), diagonalToward(square, king));
  Counts counts{0, 0, 0};
  const Offset step(sign(king.x() - square.x()), sign(king.y() - square.y()));
  for (Position cell = end; cell != king; cell = cell + step) {
    const Piece piece = state.boardWord(cell);
    if (!piece.isPiece()) continue;
    ++counts.all;
    if (piece.owner() == bishop.owner())
      ++counts.own;
    else
      ++counts.opponent;
  }
  return counts;
}

MultiInt BishopAndKing::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt sum;
  for (int number = BISHOP_NUMBER_RANGE.first; number < BISHOP_NUMBER_RANGE.limit; ++number) {
    const Piece bishop = state.pieceWord(number);
    if (!bishop.isOnBoard()) continue;
    // Each bishop is measured against the king of its owner's opponent.
    const Counts c = countBetween(state, state.kingSquareOf(alt(bishop.owner())), bishop);
    addFor(bishop.owner(), sum, ownTable[c.own] + opponentTable[c.opponent] + allTable[c.all]);
  }
  return sum;
}

void BishopFacingBishop::setUp(const Weights& weights) { copyStageMajor(weights, table); }

MultiInt BishopFacingBishop::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  return facingValue(state, BISHOP_NUMBER_RANGE.first, table, false);
}

void RookFacingRook::setUp(const Weights& weights) { copyStageMajor(weights, table); }

MultiInt RookFacingRook::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  return facingValue(state, ROOK_NUMBER_RANGE.first, table, true);
}

void RookPairRank::setUp(const Weights& weights) {
  // The raw weights go into a separate buffer, so every table entry is built from unchanged read
  // values whatever order the loops fill them in.
  static MultiInt read[SIZE];
  copyStageMajor(weights, read);
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int u = 0; u < 10; ++u)
        for (int v = 0; v < 10; ++v) {
          // One owner: the weights with the higher rank first (on a tie, the unpromoted rook first)
          // serve both orders of the two rooks.
          const int one = pairRankIndex(4 + 2 * a + b, u, v);
          // Example: a = 0, b = 1 with ranks 2 and 5 gives 2 < 5. Entry 525 then takes read[652],
          // the weight for the same rooks in the other order.
          const bool firstHalf = u > v || (u == v && !(a == 1 && b == 0));
          table[one] = firstHalf ? read[one] : read[pairRankIndex(4 + 2 * b + a, v, u)];
          // Opposing owners: the other half is the position seen from the other side, negated.
          const int opposing = pairRankIndex(2 * a + b, u, v);
          // Example: a = b = 0 with ranks 3 and 4 sums to 7. Entry 34 then takes the negated
          // read[67], with the ranks mirrored to 6 and 7; that source entry is itself kept because
          // 6 + 7 > 10.
          const bool kept = u + v > 10 || v == 0 || (u + v == 10 && b == 1);
          table[opposing] =
              kept ? read[opposing] : MultiInt() - read[pairRankIndex(2 * b + a, mirroredRank(v), mirroredRank(u))];
        }
}

MultiInt RookPairRank::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  const Piece first = state.pieceWord(ROOK_NUMBER_RANGE.first);
  const Piece second = state.pieceWord(ROOK_NUMBER_RANGE.first + 1);
  // For opposing owners, WHITE's rook supplies rank u and the 2 bit and BLACK's supplies rank v
  // and the 1 bit. The ranks are used as the board has them, 0 in hand.
  if (first.owner() != second.owner()) {
    const Piece white = first.owner() == WHITE ? first : second;
    const Piece black = first.owner() == WHITE ? second : first;
    return table[pairRankIndex(2 * promotedFlag(white) + promotedFlag(black), rankOrHand(white), rankOrHand(black))];
  }
  // When both rooks are BLACK's, the second rook supplies u and the 2 bit.
  if (first.owner() == BLACK)
    return table[pairRankIndex(4 + 2 * promotedFlag(second) + promotedFlag(first), rankOrHand(second),
                               rankOrHand(first))];
  // When both rooks are WHITE's, the pair is read as BLACK's pair with mirrored ranks and then
  // negated; a rook on rank 3 reads as rank 7. The first rook leads only when both rooks are on
  // the board on different ranks.
  const bool onDifferentRanks = first.isOnBoard() && second.isOnBoard() && first.square().y() != second.square().y();
  const Piece s = onDifferentRanks ? first : second;
  const Piece f = onDifferentRanks ? second : first;
  return MultiInt() - table[pairRankIndex(4 + 2 * promotedFlag(s) + promotedFlag(f), mirroredRank(rankOrHand(s)),
                                          mirroredRank(rankOrHand(f)))];
}

}  // namespace zuk::eval::ml

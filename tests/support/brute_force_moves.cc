#include "support/brute_force_moves.h"

#include <initializer_list>

namespace zuk::test {

const std::vector<PieceStep>& stepsOf(Ptype t) {
  static const PieceStep UL{1, -1, false}, U{0, -1, false}, UR{-1, -1, false}, L{1, 0, false}, R{-1, 0, false},
      DL{1, 1, false}, D{0, 1, false}, DR{-1, 1, false};
  auto slide = [](PieceStep s) { return PieceStep{s.dx, s.dy, true}; };
  static const std::vector<PieceStep> pawn = {U};
  static const std::vector<PieceStep> lance = {slide(U)};
  static const std::vector<PieceStep> knight = {{1, -2, false}, {-1, -2, false}};
  static const std::vector<PieceStep> silver = {UL, DR, UR, DL, U};
  static const std::vector<PieceStep> gold = {UL, UR, U, D, L, R};
  static const std::vector<PieceStep> king = {UL, DR, U, D, UR, DL, L, R};
  static const std::vector<PieceStep> bishop = {slide(UL), slide(DR), slide(UR), slide(DL)};
  static const std::vector<PieceStep> rook = {slide(U), slide(D), slide(L), slide(R)};
  static const std::vector<PieceStep> horse = {slide(UL), slide(DR), slide(UR), slide(DL), U, D, L, R};
  static const std::vector<PieceStep> dragon = {UL, DR, UR, DL, slide(U), slide(D), slide(L), slide(R)};
  static const std::vector<PieceStep> none;
  switch (t) {
    case PAWN: return pawn;
    case LANCE: return lance;
    case KNIGHT: return knight;
    case SILVER: return silver;
    case GOLD: case PPAWN: case PLANCE: case PKNIGHT: case PSILVER: return gold;
    case KING: return king;
    case BISHOP: return bishop;
    case ROOK: return rook;
    case PBISHOP: return horse;
    case PROOK: return dragon;
    default: return none;
  }
}

bool onBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

bool pieceAttacks(const state::SimpleState& s, Piece piece, Position target) {
  const int sign = piece.owner() == BLACK ? 1 : -1;
  for (const PieceStep& step : stepsOf(piece.ptype())) {
    int x = piece.square().x() + sign * step.dx;
    int y = piece.square().y() + sign * step.dy;
    while (onBoard(x, y)) {
      if (Position(x, y) == target) return true;
      if (!step.slides || !s.boardWord(Position(x, y)).isEmptyCell()) break;
      x += sign * step.dx;
      y += sign * step.dy;
    }
  }
  return false;
}

namespace {

bool canPromote(Ptype t) { return isBasic(t) && t != KING && t != GOLD; }

// Moves that pass isValidMove, calling sink for each; stops when sink returns true.
template <class Sink>
bool forEachValidMove(const state::SimpleState& s, Sink&& sink) {
  const Player p = s.turn();
  for (int fx = 1; fx <= 9; ++fx) {
    for (int fy = 1; fy <= 9; ++fy) {
      const Position from(fx, fy);
      const Piece piece = s.boardWord(from);
      if (!piece.isPlayerPiece(p)) continue;
      for (int tx = 1; tx <= 9; ++tx) {
        for (int ty = 1; ty <= 9; ++ty) {
          const Position to(tx, ty);
          const Ptype captured = s.boardWord(to).isPiece() ? s.boardWord(to).ptype() : PTYPE_EMPTY;
          for (bool promotion : {false, true}) {
            if (promotion && !canPromote(piece.ptype())) continue;
            const Ptype after = promotion ? promote(piece.ptype()) : piece.ptype();
            const Move move(from, to, after, captured, promotion, p);
            if (s.isValidMove(move, false) && sink(move)) return true;
          }
        }
      }
    }
  }
  for (Ptype t : {GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK}) {
    if (!s.hasPieceOnStand(p, t)) continue;
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y) {
        const Move move(Position(x, y), t, p);
        if (s.isValidMove(move, false) && sink(move)) return true;
      }
  }
  return false;
}

bool leavesKingSafe(const state::SimpleState& s, Move move) {
  state::SimpleState next = s;
  next.makeMove(move);
  return !isKingAttacked(next, s.turn());
}

bool isPawnDropMate(const state::SimpleState& s, Move move) {
  if (!move.isDrop() || move.ptype() != PAWN) return false;
  state::SimpleState next = s;
  next.makeMove(move);
  return isKingAttacked(next, next.turn()) && !hasLegalMove(next);
}

bool isLegal(const state::SimpleState& s, Move move) { return leavesKingSafe(s, move) && !isPawnDropMate(s, move); }

}  // namespace

std::vector<Move> bruteForceValidMoves(const state::SimpleState& s) {
  std::vector<Move> moves;
  forEachValidMove(s, [&](Move m) {
    moves.push_back(m);
    return false;
  });
  return moves;
}

bool isSquareAttacked(const state::SimpleState& s, Player attacker, Position square) {
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (!s.isPieceInUse(number)) continue;
    const Piece piece = s.pieceWord(number);
    if (piece.isOnBoard() && piece.owner() == attacker && pieceAttacks(s, piece, square)) return true;
  }
  return false;
}

bool isKingAttacked(const state::SimpleState& s, Player p) {
  if (!s.isPieceInUse(Piece::kingNumber(p))) return false;
  const Position king = s.kingSquareOf(p);
  return king.isOnBoard() && isSquareAttacked(s, alt(p), king);
}

std::vector<Move> bruteForceLegalMoves(const state::SimpleState& s) {
  std::vector<Move> moves;
  forEachValidMove(s, [&](Move m) {
    if (isLegal(s, m)) moves.push_back(m);
    return false;
  });
  return moves;
}

bool hasLegalMove(const state::SimpleState& s) {
  return forEachValidMove(s, [&](Move m) { return isLegal(s, m); });
}

std::uint64_t bruteForcePerft(const state::SimpleState& s, int depth) {
  if (depth == 0) return 1;
  const std::vector<Move> moves = bruteForceLegalMoves(s);
  if (depth == 1) return moves.size();
  std::uint64_t leaves = 0;
  for (Move m : moves) {
    state::SimpleState next = s;
    next.makeMove(m);
    leaves += bruteForcePerft(next, depth - 1);
  }
  return leaves;
}

}  // namespace zuk::test

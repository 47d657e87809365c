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
    case GOLD:
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER: return gold;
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

// The enumerator's own picture of a position: the kind and owner on each square and the counts
// in hand, read once from the position; moves are found and played on it by the rules below
// alone, so that a fault in the library's validity checks or move application cannot hide.
struct Board {
  Ptype kind[10][10];  // [x][y] for x, y in 1..9; PTYPE_EMPTY on an empty square
  Player owner[10][10];
  int hand[PLAYER_SIZE][PTYPE_SIZE];
  Player turn;

  bool empty(int x, int y) const { return kind[x][y] == PTYPE_EMPTY; }
  bool ownedBy(int x, int y, Player p) const { return !empty(x, y) && owner[x][y] == p; }
};

constexpr Ptype HAND_KINDS[] = {GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK};

int side(Player p) { return p == BLACK ? 0 : 1; }

Board boardOf(const state::SimpleState& s) {
  Board b{};
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Piece piece = s.boardWord(Position(x, y));
      b.kind[x][y] = piece.isPiece() ? piece.ptype() : PTYPE_EMPTY;
      b.owner[x][y] = piece.isPiece() ? piece.owner() : BLACK;
    }
  for (const Player p : {BLACK, WHITE})
    for (const Ptype t : HAND_KINDS) b.hand[side(p)][t] = s.handCount(p, t);
  b.turn = s.turn();
  return b;
}

// Whether the piece of kind t and owner p on (fx, fy) reaches (tx, ty) on this board.
bool reaches(const Board& b, Ptype t, Player p, int fx, int fy, int tx, int ty) {
  const int sign = p == BLACK ? 1 : -1;
  for (const PieceStep& step : stepsOf(t)) {
    int x = fx + sign * step.dx;
    int y = fy + sign * step.dy;
    while (onBoard(x, y)) {
      if (x == tx && y == ty) return true;
      if (!step.slides || !b.empty(x, y)) break;
      x += sign * step.dx;
      y += sign * step.dy;
    }
  }
  return false;
}

bool attacked(const Board& b, Player attacker, int tx, int ty) {
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      if (b.ownedBy(x, y, attacker) && reaches(b, b.kind[x][y], attacker, x, y, tx, ty)) return true;
  return false;
}

// Whether p's king stands attacked; false when p has no king on the board.
bool kingAttacked(const Board& b, Player p) {
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      if (b.ownedBy(x, y, p) && b.kind[x][y] == KING) return attacked(b, alt(p), x, y);
  return false;
}

// Ranks counted from the owner's side: 1 is the farthest rank.
int forwardRank(Player p, int y) { return p == BLACK ? y : 10 - y; }
bool inPromotionZone(Player p, int y) { return forwardRank(p, y) <= 3; }
// A pawn or lance on the last rank, or a knight on the last two, could never move again.
bool mayStand(Ptype t, Player p, int y) {
  if (t == PAWN || t == LANCE) return forwardRank(p, y) >= 2;
  if (t == KNIGHT) return forwardRank(p, y) >= 3;
  return true;
}
bool canPromote(Ptype t) { return isBasic(t) && t != KING && t != GOLD; }

bool unpromotedPawnOnFile(const Board& b, Player p, int x) {
  for (int y = 1; y <= 9; ++y)
    if (b.ownedBy(x, y, p) && b.kind[x][y] == PAWN) return true;
  return false;
}

Board play(const Board& b, Move move) {
  Board next = b;
  const Player p = b.turn;
  const int tx = move.to().x(), ty = move.to().y();
  if (move.isDrop()) {
    --next.hand[side(p)][move.ptype()];
  } else {
    const int fx = move.from().x(), fy = move.from().y();
    if (!b.empty(tx, ty)) ++next.hand[side(p)][unpromote(b.kind[tx][ty])];
    next.kind[fx][fy] = PTYPE_EMPTY;
  }
  next.kind[tx][ty] = move.ptype();
  next.owner[tx][ty] = p;
  next.turn = alt(p);
  return next;
}

// Every move the rules allow the side to move, its king's safety aside, calling sink for each;
// stops when sink returns true. Board moves by origin, destination, then without and with
// promotion; drops after them.
template <class Sink>
bool forEachValidMove(const Board& b, Sink&& sink) {
  const Player p = b.turn;
  for (int fx = 1; fx <= 9; ++fx) {
    for (int fy = 1; fy <= 9; ++fy) {
      if (!b.ownedBy(fx, fy, p)) continue;
      const Ptype t = b.kind[fx][fy];
      for (int tx = 1; tx <= 9; ++tx) {
        for (int ty = 1; ty <= 9; ++ty) {
          if (b.ownedBy(tx, ty, p) || !reaches(b, t, p, fx, fy, tx, ty)) continue;
          const Ptype captured = b.kind[tx][ty];
          const Position from(fx, fy), to(tx, ty);
          if (mayStand(t, p, ty) && sink(Move(from, to, t, captured, false, p))) return true;
          if (canPromote(t) && (inPromotionZone(p, fy) || inPromotionZone(p, ty)) &&
              sink(Move(from, to, promote(t), captured, true, p)))
            return true;
        }
      }
    }
  }
  for (const Ptype t : HAND_KINDS) {
    if (b.hand[side(p)][t] == 0) continue;
    for (int x = 1; x <= 9; ++x) {
      if (t == PAWN && unpromotedPawnOnFile(b, p, x)) continue;
      for (int y = 1; y <= 9; ++y)
        if (b.empty(x, y) && mayStand(t, p, y) && sink(Move(Position(x, y), t, p))) return true;
    }
  }
  return false;
}

bool hasLegalMove(const Board& b);

bool isLegal(const Board& b, Move move) {
  const Board next = play(b, move);
  if (kingAttacked(next, b.turn)) return false;
  // A pawn drop may give check but not mate.
  const bool pawnDrop = move.isDrop() && move.ptype() == PAWN;
  return !(pawnDrop && kingAttacked(next, next.turn) && !hasLegalMove(next));
}

bool hasLegalMove(const Board& b) {
  return forEachValidMove(b, [&](Move m) { return isLegal(b, m); });
}

std::vector<Move> legalMoves(const Board& b) {
  std::vector<Move> moves;
  forEachValidMove(b, [&](Move m) {
    if (isLegal(b, m)) moves.push_back(m);
    return false;
  });
  return moves;
}

std::uint64_t perft(const Board& b, int depth) {
  if (depth == 0) return 1;
  const std::vector<Move> moves = legalMoves(b);
  if (depth == 1) return moves.size();
  std::uint64_t leaves = 0;
  for (const Move m : moves) leaves += perft(play(b, m), depth - 1);
  return leaves;
}

}  // namespace

std::vector<Move> bruteForceValidMoves(const state::SimpleState& s) {
  std::vector<Move> moves;
  forEachValidMove(boardOf(s), [&](Move m) {
    moves.push_back(m);
    return false;
  });
  return moves;
}

bool isSquareAttacked(const state::SimpleState& s, Player attacker, Position square) {
  return square.isOnBoard() && attacked(boardOf(s), attacker, square.x(), square.y());
}

bool isKingAttacked(const state::SimpleState& s, Player p) { return kingAttacked(boardOf(s), p); }

std::vector<Move> bruteForceLegalMoves(const state::SimpleState& s) { return legalMoves(boardOf(s)); }

bool hasLegalMove(const state::SimpleState& s) { return hasLegalMove(boardOf(s)); }

std::uint64_t bruteForcePerft(const state::SimpleState& s, int depth) { return perft(boardOf(s), depth); }

}  // namespace zuk::test

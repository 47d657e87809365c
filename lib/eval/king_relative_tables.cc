/*
 * Builds two king-relative piece tables indexed [2 * king square + row parity][square][piece
 * type], where square index 0 holds the hand values. Each table computes the rows of one parity
 * directly: fillDirectHalf writes base values and correctDirectHalf adjusts chosen squares.
 * deriveOtherHalf then produces the other parity from the rotated king's rows, with every entry
 * negated. The attack table fills the odd rows and the defence table fills the even rows. Every
 * fractional factor goes through scaled, so each stored entry is even.
 */
#include "eval/king_relative_tables.h"

#include "core/ptype_eval_table.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval {

namespace {

using Table = int[2 * Position::SIZE][Position::SIZE][PTYPE_SIZE];

// Weights in 1/120 of the piece value by row (9 - rank difference, shifted per kind) and file
// distance 0..8; pieces six or more files away get nothing from them.
constexpr int ATTACK_DISTANCE_WEIGHT[19][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},           {50, 50, 50, 50, 50, 50, 0, 0, 0},     {50, 50, 50, 50, 50, 50, 0, 0, 0},
    {62, 60, 58, 52, 50, 50, 0, 0, 0},     {80, 78, 72, 67, 55, 51, 0, 0, 0},     {100, 99, 95, 87, 78, 69, 0, 0, 0},
    {140, 130, 110, 100, 95, 75, 0, 0, 0}, {170, 160, 142, 114, 98, 80, 0, 0, 0}, {170, 165, 150, 121, 94, 78, 0, 0, 0},
    {170, 145, 137, 115, 91, 75, 0, 0, 0}, {132, 132, 129, 102, 84, 71, 0, 0, 0}, {100, 97, 95, 85, 70, 62, 0, 0, 0},
    {90, 85, 80, 68, 60, 53, 0, 0, 0},     {70, 66, 62, 55, 52, 50, 0, 0, 0},     {54, 53, 51, 50, 50, 50, 0, 0, 0},
    {50, 50, 50, 50, 50, 50, 0, 0, 0},     {50, 50, 50, 50, 50, 50, 0, 0, 0},     {50, 50, 50, 50, 50, 50, 0, 0, 0},
    {50, 50, 50, 50, 50, 50, 0, 0, 0},
};

// Read by defenseDistanceWeight with row 9 + rank difference, shifted for pawns, lances and
// knights. Its columns 6..8 are 0, as in the attack weights.
constexpr int DEFENSE_DISTANCE_WEIGHT[19][9] = {
    {50, 50, 50, 50, 50, 50, 0, 0, 0},     {50, 50, 50, 50, 50, 50, 0, 0, 0},     {56, 53, 50, 50, 50, 50, 0, 0, 0},
    {64, 61, 55, 50, 50, 50, 0, 0, 0},     {79, 77, 70, 65, 54, 51, 0, 0, 0},     {100, 99, 95, 87, 74, 58, 0, 0, 0},
    {116, 117, 101, 95, 88, 67, 0, 0, 0},  {131, 129, 124, 114, 90, 71, 0, 0, 0}, {137, 138, 132, 116, 96, 76, 0, 0, 0},
    {142, 142, 136, 118, 98, 79, 0, 0, 0}, {132, 132, 129, 109, 95, 75, 0, 0, 0}, {121, 120, 105, 97, 84, 66, 0, 0, 0},
    {95, 93, 89, 75, 68, 58, 0, 0, 0},     {79, 76, 69, 60, 53, 50, 0, 0, 0},     {64, 61, 55, 51, 50, 50, 0, 0, 0},
    {56, 52, 50, 50, 50, 50, 0, 0, 0},     {50, 50, 50, 50, 50, 50, 0, 0, 0},     {50, 50, 50, 50, 50, 50, 0, 0, 0},
    {50, 50, 50, 50, 50, 50, 0, 0, 0},
};

// By the rank of a BLACK king: a king still on the far ranks is worth more to keep.
constexpr int KING_RANK_BONUS[10] = {0, 1600, 1550, 1300, 900, 450, 150, 0, 0, 0};

// An odd value moves one step toward zero.
int makeEven(int v) { return v - v % 2; }

// Multiply in double, truncate toward zero, make even.
int scaled(int v, double factor) { return makeEven(static_cast<int>(v * factor)); }

// Scales in place; applying it twice compounds the factors and rounds to even after each step.
void scale(int& entry, double factor) { entry = scaled(entry, factor); }

int pieceValue(Ptype t) { return PtypeEvalTable::value(t); }

// Counts promoted bishops and rooks too, since it compares unpromoted types.
bool isMajor(Ptype t) { return unpromote(t) == BISHOP || unpromote(t) == ROOK; }

// Board squares go through Position(x, y).index(); the hand sits at index 0 and is addressed
// directly.
int& entry(Table& table, int row, int x, int y, Ptype t) { return table[row][Position(x, y).index()][t]; }

// Pieces that can do nothing where they stand against a king on file a: lances and a knight
// stuck in the far corner, golds and silvers on the back rank's corner squares.
void zeroUselessSquares(Table& table, int row, int a) {
  // Works on one edge file and the file next to it: lances on ranks 7 to 9 of the edge file, a
  // knight on rank 9 of the inner file, and golds and silvers on rank 1 of both files.
  const auto zeroSide = [&](int edge, int inner) {
    for (int y = 7; y <= 9; ++y) entry(table, row, edge, y, LANCE) = 0;
    entry(table, row, inner, 9, KNIGHT) = 0;
    for (const int x : {edge, inner})
      for (const Ptype t : {GOLD, SILVER, PSILVER}) entry(table, row, x, 1, t) = 0;
  };
  // A king on file 5 has both sides zeroed.
  if (a <= 5) zeroSide(9, 8);
  if (a >= 5) zeroSide(1, 2);
}

// The other owner's rows: entry [2K + i][S][t] = -entry [2 flip(K) + 1 - i][flip(S)][t].
void deriveOtherHalf(Table& table, int directOwner) {
  for (int kx = 1; kx <= 9; ++kx) {
    for (int ky = 1; ky <= 9; ++ky) {
      const Position king(kx, ky);
      // directOwner is the parity that was filled directly. Example: with directOwner 1, the even
      // row of king K is taken from the odd row of K rotated 180 degrees.
      const int from = 2 * king.rotate180().index() + directOwner;
      const int to = 2 * king.index() + 1 - directOwner;
      // Types innermost: an entry's 16 types are contiguous.
      for (int t = PPAWN; t <= ROOK; ++t) table[to][0][t] = -table[from][0][t];
      for (int x = 1; x <= 9; ++x) {
        for (int y = 1; y <= 9; ++y) {
          int* target = table[to][Position(x, y).index()];
          // The square is rotated along with the king, so relative geometry is kept.
          const int* source = table[from][Position(x, y).rotate180().index()];
          for (int t = PPAWN; t <= ROOK; ++t) target[t] = -source[t];
        }
      }
    }
  }
}

// ---- Attack ----

int attackHandValue(Ptype t) {
  // Majors gain one pawn's value; lances and knights lose 15%, and golds and silvers gain 10%.
  int value = pieceValue(t) + (isMajor(t) ? pieceValue(PAWN) : 0);
  if (t == LANCE || t == KNIGHT) value = scaled(value, 0.85);
  if (t == GOLD || t == SILVER) value = scaled(value, 1.1);
  return value;
}

int attackBoardValue(Ptype t, int kx, int ky, int x, int y) {
  const int v = pieceValue(t);
  const int dx = std::abs(x - kx);
  // dy is signed. A piece on the king's rank reads row 9, or row 10 for a lance or knight. dy
  // ranges -8..8 and lk adds at most one, so the row stays within 0..18.
  const int dy = y - ky;
  const int lk = t == LANCE || t == KNIGHT ? 1 : 0;
  const int c = makeEven(v * ATTACK_DISTANCE_WEIGHT[9 - dy + lk][dx] / 120);
  // The off-line value for long pieces: 90/120 of the piece value, whatever the distance.
  const int far = makeEven(90 * v / 120);
  switch (t) {
    case KING: return v;
    case PROOK:
    case ROOK: {
      // A rook more than one rank from the king gets the off-line value on any file. A near rook
      // is never worth less than its full value, and 2% less on the king's own rank.
      if (std::abs(dy) > 1) return far;
      const int near = std::max(c, v);
      return dy == 0 ? scaled(near, 0.98) : near;
    }
    case PBISHOP:
    case BISHOP: {
      // True when the bishop lies within one square of either diagonal through the king.
      const bool onDiagonal = std::abs((kx - x) + (ky - y)) <= 1 || std::abs((kx - x) - (ky - y)) <= 1;
      if (!onDiagonal) return far;
      const int near = std::max(c, v);
      return dy == 0 ? scaled(near, 0.98) : near;
    }
    // Pawns beyond rank 4 and knights beyond rank 5 lose 5%.
    case PAWN: return y > 4 ? scaled(c, 0.95) : c;
    case KNIGHT: return y > 5 ? scaled(c, 0.95) : c;
    default: return c;
  }
}

// ---- Defence ----

int defenseHandValue(Ptype t) {
  // Same as the attack hand value except that golds and silvers get no 10% bonus.
  int value = pieceValue(t) + (isMajor(t) ? pieceValue(PAWN) : 0);
  if (t == LANCE || t == KNIGHT) value = scaled(value, 0.85);
  return value;
}

// For long pieces only the king's rank matters, plus the rook's own rank: 101 for a king on ranks
// 1 to 3, 100 on rank 4, and 95 for a rook on rank 8 with the king on rank 8 or 9. Everything else
// gets 90.
int longPieceDefenseFactor(Ptype t, int ky, int y) {
  if (ky <= 3) return 101;
  if (ky == 4) return 100;
  if ((t == ROOK || t == PROOK) && y == 8 && ky >= 8) return 95;
  return 90;
}

int defenseDistanceWeight(Ptype t, int kx, int ky, int x, int y) {
  const int dx = std::abs(x - kx);
  const int dy = y - ky;
  int row = 9 + dy;
  // For a pawn the rows for one and two ranks ahead of the king are swapped (7 and 8 instead of 8
  // and 7).
  if (t == PAWN) row = dy == -1 ? 7 : dy == -2 ? 8 : 9 + dy;
  // Lances and knights read one row lower, so dy = -8 still gives row 0.
  if (t == LANCE || t == KNIGHT) row = 8 + dy;
  int d = DEFENSE_DISTANCE_WEIGHT[row][dx];
  // True for a piece on files 1 to 2 or 8 to 9 that lies on the outer side of the king. Such a
  // piece is capped at 100, unless it is a pawn on an edge file ahead of the king.
  const bool outerEdge = ((x == 1 || x == 2) && x < kx) || ((x == 8 || x == 9) && x > kx);
  const bool pawnOnEdgeFile = t == PAWN && (x == 1 || x == 9) && y < ky;
  if (outerEdge && !pawnOnEdgeFile) d = std::min(d, 100);
  if (t == LANCE) d = std::min(d, 100);
  // A knight keeps a weight above 100 only on files 2 or 8 at rank 1 or 9.
  if (t == KNIGHT && !((x == 2 || x == 8) && (y == 1 || y == 9))) d = std::min(d, 100);
  // Weight above 100 is compressed to a third. Example: 142 becomes 100 + 42 / 3 = 114.
  if (d > 100) d = 100 + (d - 100) / 3;
  return d;
}

// The square straight in front of the king, or the one beside it toward the centre for a king
// on an edge file, gets a fixed bonus.
int frontBonus(int kx, int ky, int x, int y) {
  // Only the rank just ahead of the king qualifies. Examples: a king on (1,9) with a piece on
  // (1,8) gives 600, and a king on (2,8) with a piece on (3,7) gives 200.
  if (y != ky - 1) return 0;
  const bool innerSide =
      std::abs(x - kx) == 1 && (((kx == 1 || kx == 2) && x > kx) || ((kx == 8 || kx == 9) && x < kx));
  if (x != kx && !innerSide) return 0;
  if (ky == 9) return kx == 1 || kx == 9 ? 600 : 400;
  if (ky == 8 && x != kx && (kx == 2 || kx == 8)) return 200;
  return 400;
}

int defenseBoardValue(Ptype t, int kx, int ky, int x, int y) {
  const int v = pieceValue(t);
  // A king has value only on its own square, plus the rank bonus, and is 0 on every other square.
  if (t == KING) return x == kx && y == ky ? v + KING_RANK_BONUS[ky] : 0;
  // These long pieces ignore their distance from the king, and they get no front bonus.
  if (t == PROOK || t == BISHOP || t == ROOK) return makeEven(longPieceDefenseFactor(t, ky, y) * v / 120);
  const int c = makeEven(defenseDistanceWeight(t, kx, ky, x, y) * v / 120);
  return c + frontBonus(kx, ky, x, y);
}

}  // namespace

// ---- KingRelativeAttackTable: the WHITE king rows (BLACK's pieces) directly ----

// The storage is zero-initialised static data and init runs once, so the entries not written
// below are already 0; not clearing them again keeps the untouched rows out of resident memory.
void KingRelativeAttackTable::init() {
  // The order is required: corrections read and rescale the filled entries, and the derivation
  // copies the corrected half.
  fillDirectHalf();
  correctDirectHalf();
  deriveOtherHalf(table_, 1);
}

// Odd rows, so only the directly computed parity is written here.
void KingRelativeAttackTable::fillDirectHalf() {
  for (int kx = 1; kx <= 9; ++kx) {
    for (int ky = 1; ky <= 9; ++ky) {
      const int row = 2 * Position(kx, ky).index() + 1;
      for (int t = PPAWN; t <= ROOK; ++t) table_[row][0][t] = attackHandValue(static_cast<Ptype>(t));
      for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y)
          for (int t = PPAWN; t <= ROOK; ++t)
            entry(table_, row, x, y, static_cast<Ptype>(t)) = attackBoardValue(static_cast<Ptype>(t), kx, ky, x, y);
    }
  }
}

void KingRelativeAttackTable::correctDirectHalf() {
  const Ptype minorGolds[] = {GOLD, SILVER, PPAWN, PLANCE, PKNIGHT, PSILVER};
  for (int a = 1; a <= 9; ++a) {
    for (int b = 1; b <= 9; ++b) {
      const int row = 2 * Position(a, b).index() + 1;
      // Runs before any pawn rescaling, and no later pawn rescaling touches rank 2, so a lance on
      // rank 2 keeps the pawn's base value.
      for (int x = 1; x <= 9; ++x) entry(table_, row, x, 2, LANCE) = entry(table_, row, x, 2, PAWN);
      // A pawn two ranks below the king on its file gains 25%, but only when that rank exists.
      if (b <= 7) scale(entry(table_, row, a, b + 2, PAWN), 1.25);
      for (int x = 1; x <= 9; ++x) {
        // Gold-like pieces on rank 1 are halved on files 3 to 7 and quartered on the edge files;
        // promoted minors on rank 1 are halved.
        const double goldFactor = x >= 3 && x <= 7 ? 0.5 : 0.25;
        scale(entry(table_, row, x, 1, GOLD), goldFactor);
        scale(entry(table_, row, x, 1, PSILVER), goldFactor);
        for (const Ptype t : {PKNIGHT, PLANCE, PPAWN}) scale(entry(table_, row, x, 1, t), 0.5);
      }
      // With the king on rank 1, pieces on rank 3 other than rooks and the king gain 25%.
      if (b == 1)
        for (int x = 1; x <= 9; ++x)
          for (int t = PPAWN; t <= ROOK; ++t)
            if (t != PROOK && t != KING && t != ROOK) scale(entry(table_, row, x, 3, static_cast<Ptype>(t)), 1.25);
      // With the king on rank 1 or 2, pawns on rank 4 within one file of the king gain 25%,
      // limited to files 2 to 8.
      if (b <= 2)
        for (int x = std::max(2, a - 1); x <= std::min(8, a + 1); ++x) scale(entry(table_, row, x, 4, PAWN), 1.25);
      // An edge-file king gives pieces on the neighbouring file, from its rank to two ranks below,
      // 25% more.
      if (a == 1 || a == 9) {
        const int f = a == 1 ? 2 : 8;
        for (int y = b; y <= std::min(9, b + 2); ++y)
          for (int t = PPAWN; t <= ROOK; ++t)
            if (t != KING) scale(entry(table_, row, f, y, static_cast<Ptype>(t)), 1.25);
      }
      // Zeroing comes after every boost on the board, so these squares end at 0 whatever was
      // scaled before. The corner loops below touch golds and silvers on rank 1 again, but only
      // rescale those zeros.
      zeroUselessSquares(table_, row, a);
    }
  }
  // Corner kings: the square where a gold-like piece closes the king in.
  const int corners[][4] = {{1, 1, 3, 2}, {1, 2, 3, 3}, {9, 1, 7, 2}, {9, 2, 7, 3}};
  for (const auto& c : corners)
    for (const Ptype t : minorGolds) scale(entry(table_, 2 * Position(c[0], c[1]).index() + 1, c[2], c[3], t), 1.25);
  // Kings in the two rank-1 corners get 5% more for gold-like pieces and 5% less for bishops on
  // every square. These factors compound with the earlier scaling of the same entries.
  for (const int kx : {1, 9}) {
    const int row = 2 * Position(kx, 1).index() + 1;
    for (int x = 1; x <= 9; ++x) {
      for (int y = 1; y <= 9; ++y) {
        for (const Ptype t : minorGolds) scale(entry(table_, row, x, y, t), 1.05);
        for (const Ptype t : {BISHOP, PBISHOP}) scale(entry(table_, row, x, y, t), 0.95);
      }
    }
    scale(table_[row][0][BISHOP], 0.95);
  }
}

// ---- KingRelativeDefenseTable: the BLACK king rows (BLACK's pieces) directly ----

void KingRelativeDefenseTable::init() {
  fillDirectHalf();
  correctDirectHalf();
  deriveOtherHalf(table_, 0);
}

// Even rows, the parity that deriveOtherHalf(table_, 0) reads from.
void KingRelativeDefenseTable::fillDirectHalf() {
  for (int kx = 1; kx <= 9; ++kx) {
    for (int ky = 1; ky <= 9; ++ky) {
      const int row = 2 * Position(kx, ky).index();
      for (int t = PPAWN; t <= ROOK; ++t) table_[row][0][t] = defenseHandValue(static_cast<Ptype>(t));
      for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y)
          for (int t = PPAWN; t <= ROOK; ++t)
            entry(table_, row, x, y, static_cast<Ptype>(t)) = defenseBoardValue(static_cast<Ptype>(t), kx, ky, x, y);
    }
  }
}

void KingRelativeDefenseTable::correctDirectHalf() {
  for (int a = 1; a <= 9; ++a) {
    for (int b = 1; b <= 9; ++b) {
      const int row = 2 * Position(a, b).index();
      for (int x = 1; x <= 9; ++x) {
        // Golds, silvers and promoted silvers on rank 1 are halved before the zeroing.
        entry(table_, row, x, 2, LANCE) = entry(table_, row, x, 2, PAWN);
        for (const Ptype t : {GOLD, SILVER, PSILVER}) scale(entry(table_, row, x, 1, t), 0.5);
      }
      zeroUselessSquares(table_, row, a);
    }
  }
  // Only the hand bishop for a king in a rank-1 corner is reduced here; board bishops keep their
  // values.
  for (const int kx : {1, 9}) scale(table_[2 * Position(kx, 1).index()][0][BISHOP], 0.95);
}

}  // namespace zuk::eval

#include "eval/ml/rook_bishop_lines.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"

#include <cstdlib>
#include <vector>

namespace zuk::eval::ml {

using state::NumEffectState;

template <Ptype T>
alignas(16) MultiInt LongLineTerm<T>::kingOffset[ROLES][OFFSET_ENTRIES];
template <Ptype T>
alignas(16) MultiInt LongLineTerm<T>::base[32];
template <Ptype T>
alignas(16) MultiInt LongLineTerm<T>::line[ROLES * LINES * LINE_ENTRIES];
template <Ptype T>
alignas(16) MultiInt LongLineTerm<T>::self[ROLES * SELF_ENTRIES];

namespace {

constexpr int EDGE_PTYPEO = -15;

// The four lines of each kind, in table order, as absolute (BLACK's) directions.
constexpr Direction ROOK_LINES[4] = {U, L, R, D};
constexpr Direction BISHOP_LINES[4] = {UL, UR, DL, DR};

template <Ptype T>
constexpr const Direction* lines() {
  return T == ROOK ? ROOK_LINES : BISHOP_LINES;
}

// The kind of a line end in the piece table, and the kind of the edge slot.
template <Ptype T>
int pieceKind(int line, int dx) {
  if (T == ROOK) return line == 1 || line == 2 ? 1 : 0;
  if (line == 0 || line == 3) return dx > 0 ? 1 : 0;  // UL, DR
  return dx <= 0 ? 1 : 0;                             // UR, DL
}

// The kind of the edge slot: 0 for U, D, UL and DR ends, 1 for L, R, UR and DL ends.
int edgeKind(int line) { return line == 1 || line == 2 ? 1 : 0; }

int pieceIndex(int promoted, int kind, int ptypeOIndex, int adx, int dy) {
  return 9792 * promoted + 4896 * kind + 153 * ptypeOIndex + 17 * adx + (8 - dy);
}

int offsetIndex(int promoted, int kind, int adx, int dy) { return 306 * promoted + 153 * kind + 17 * adx + (dy + 8); }

bool inBox(int dx, int dy) { return dx >= -8 && dx <= 8 && dy >= -8 && dy <= 8; }

// The sum that step 3 of the set-up adds to a line end at (dx, dy): the king-offset weights from
// that end (exclusive for U, R, UL, UR ends; inclusive for D, L, DR, DL ends, subtracted) to the far
// side of the box.
template <Ptype T>
MultiInt partialSum(const MultiInt* offsets, int line, int p, int dx, int dy) {
  MultiInt sum;
  if (T == ROOK) {
    switch (line) {
      case 0:  // U
        if (std::abs(dx) <= 8)
          for (int t = dy + 1; t <= 8; ++t) sum += offsets[offsetIndex(p, 0, std::abs(dx), t)];
        return sum;
      case 3:  // D
        if (std::abs(dx) <= 8)
          for (int t = std::max(dy, -8); t <= 8; ++t) sum -= offsets[offsetIndex(p, 0, std::abs(dx), t)];
        return sum;
      case 2:  // R
        if (std::abs(dy) <= 8)
          for (int t = dx + 1; t <= 8; ++t) sum += offsets[offsetIndex(p, 1, std::abs(t), dy)];
        return sum;
      default:  // L
        if (std::abs(dy) <= 8)
          for (int t = std::max(dx, -8); t <= 8; ++t) sum -= offsets[offsetIndex(p, 1, std::abs(t), dy)];
        return sum;
    }
  }
  // UL and DR walk (dx - t, dy + t); UR and DL walk (dx + t, dy + t).
  const bool firstDiagonal = line == 0 || line == 3;
  const bool subtract = line == 2 || line == 3;
  for (int t = subtract ? 0 : 1; t <= 18; ++t) {
    const int x = firstDiagonal ? dx - t : dx + t;
    const int y = dy + t;
    if (!inBox(x, y)) continue;
    const int kind = firstDiagonal ? (x < 0 ? 1 : 0) : (x >= 0 ? 1 : 0);
    if (subtract)
      sum -= offsets[offsetIndex(p, kind, std::abs(x), y)];
    else
      sum += offsets[offsetIndex(p, kind, std::abs(x), y)];
  }
  return sum;
}

}  // namespace

template <Ptype T>
void LongLineTerm<T>::setUpKingOffset(const Weights& weights, int stage) {
  for (int role = 0; role < ROLES; ++role)
    for (int i = 0; i < OFFSET_ENTRIES; ++i)
      kingOffset[role][i][stage] = weights[static_cast<std::size_t>(role * OFFSET_ENTRIES + i)];
}

template <Ptype T>
void LongLineTerm<T>::setUpBase(const Weights& weights) {
  for (int lane = 0; lane < 3; ++lane)
    for (int i = 0; i < 32; ++i) base[i][lane] = weights[static_cast<std::size_t>(lane * 32 + i)];
}

template <Ptype T>
void LongLineTerm<T>::setUp(const Weights& weights) {
  std::vector<MultiInt> pieces(ROLES * PIECE_ENTRIES);
  for (int lane = 0; lane < 3; ++lane)
    for (int i = 0; i < ROLES * PIECE_ENTRIES; ++i)
      pieces[static_cast<std::size_t>(i)][lane] = weights[static_cast<std::size_t>(lane * ROLES * PIECE_ENTRIES + i)];
  for (int role = 0; role < ROLES; ++role) {
    const MultiInt* offsets = kingOffset[role];
    const MultiInt* piece = &pieces[static_cast<std::size_t>(role * PIECE_ENTRIES)];
    for (int p = 0; p < 2; ++p) {
      for (int dx = -8; dx <= 8; ++dx)
        for (int dy = -8; dy <= 8; ++dy)
          self[selfIndex(role, p, dx, dy)] =
              MultiInt() - offsets[offsetIndex(p, 0, std::abs(dx), dy)] - offsets[offsetIndex(p, 1, std::abs(dx), dy)];
      for (int l = 0; l < LINES; ++l)
        for (int dx = -9; dx <= 9; ++dx)
          for (int dy = -9; dy <= 9; ++dy) {
            const MultiInt sum = partialSum<T>(offsets, l, p, dx, dy);
            const bool outside = std::abs(dx) == 9 || std::abs(dy) == 9;
            const MultiInt& edge = piece[pieceIndex(p, edgeKind(l), 1, 0, 8)];
            for (int q = -15; q <= 15; ++q) {
              if (q == 0) continue;
              const bool frame = q == EDGE_PTYPEO || q == 1;
              MultiInt value =
                  frame || outside ? edge : piece[pieceIndex(p, pieceKind<T>(l, dx), q + 16, std::abs(dx), dy)];
              if (role == 0) value += base[frame ? 1 : q + 16];
              line[lineIndex(role, l, p, dx, dy, q + 16)] = value + sum;
            }
          }
    }
  }
}

template <Ptype T>
MultiInt LongLineTerm<T>::eval(const NumEffectState& state) {
  constexpr PieceNumberRange numbers = T == ROOK ? ROOK_NUMBER_RANGE : BISHOP_NUMBER_RANGE;
  MultiInt result;
  for (int number = numbers.first; number < numbers.limit; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!piece.isOnBoard()) continue;
    const bool black = piece.owner() == BLACK;
    const int p = piece.isPromoted() ? 1 : 0;
    // WHITE's piece is read on the turned board: squares turned, kings' roles kept, ends crosswise,
    // end owners exchanged.
    auto turned = [black](Position s) { return black ? s : s.rotate180(); };
    const Position kings[ROLES] = {turned(state.kingSquareOf(black ? WHITE : BLACK)),
                                   turned(state.kingSquareOf(black ? BLACK : WHITE))};
    const Position square = turned(piece.square());
    MultiInt value;
    for (int role = 0; role < ROLES; ++role)
      value += self[selfIndex(role, p, square.x() - kings[role].x(), square.y() - kings[role].y())];
    for (int l = 0; l < LINES; ++l) {
      const Position end = state.longEffectEnd(number, lines<T>()[l]);
      const int q = black ? state.boardWord(end).ptypeO() : state.boardWord(end).ptypeO() ^ -16;
      const Position e = turned(end);
      const int tableLine = black ? l : 3 - l;
      for (int role = 0; role < ROLES; ++role)
        value += line[lineIndex(role, tableLine, p, e.x() - kings[role].x(), e.y() - kings[role].y(), q + 16)];
    }
    if (black)
      result += value;
    else
      result -= value;
  }
  return result;
}

template struct LongLineTerm<ROOK>;
template struct LongLineTerm<BISHOP>;

}  // namespace zuk::eval::ml

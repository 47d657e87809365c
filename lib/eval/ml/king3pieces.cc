#include "eval/ml/king3pieces.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt King3pieces::table[SIZE];
alignas(16) MultiInt King3pieces::tableX[X_SIZE];
alignas(16) MultiInt King3pieces::tableY[Y_SIZE];

namespace {

constexpr int EDGE_CODE = -15;

// The occupant of a board square (file x, rank y, 0 and 10 being the frame) as P sees it: the
// PtypeO with owners exchanged for WHITE's king, -15 for the frame, 0 for an empty square.
template <Player P>
int occupantCode(const NumEffectState& state, int x, int y) {
  if (x < 1 || x > 9 || y < 1 || y > 9) return EDGE_CODE;
  const Piece piece = state.boardWord(Position(x, y));
  if (piece.isEmptyCell()) return 0;
  const int code = piece.ptypeO();
  if (P == BLACK) return code;
  return piece.owner() == BLACK ? code - 16 : code + 16;
}

// Kind k and the two squares (view offsets from the king) of each pair.
struct Pair {
  int kind;
  int dx1, dy1, dx2, dy2;
};
constexpr Pair PAIRS[] = {
    {0, 1, 0, -1, 0},   // along the rank
    {1, 0, -1, 0, 1},   // along the file: in front, behind
    {2, 1, -1, -1, 1},  // one diagonal
    {2, -1, -1, 1, 1},  // the other
};

}  // namespace

template <Player P>
MultiInt King3pieces::kingValue(const NumEffectState& state) {
  const Position king = state.kingSquareOf(P);
  const int kx = P == BLACK ? king.x() : 10 - king.x();
  const int ky = P == BLACK ? king.y() : 10 - king.y();
  const int f = std::min(kx, 10 - kx);
  const int m = ky - 1;
  // The board square of a view offset from the king.
  auto code = [&](int dx, int dy) {
    return P == BLACK ? occupantCode<P>(state, king.x() + dx, king.y() + dy)
                      : occupantCode<P>(state, king.x() - dx, king.y() - dy);
  };
  MultiInt sum;
  for (const Pair& pair : PAIRS) {
    const int first = code(pair.dx1, pair.dy1) + 16;
    const int second = code(pair.dx2, pair.dy2) + 16;
    const int u = 1024 * pair.kind + 32 * first + second;
    const int uFile = pair.kind == 0 && kx > 5 ? 32 * second + first : u;
    sum += King3pieces::table[u];
    sum += King3pieces::tableY[King3pieces::SIZE * m + u];
    sum += King3pieces::tableX[King3pieces::SIZE * (f - 1) + uFile];
  }
  return sum;
}

template MultiInt King3pieces::kingValue<BLACK>(const NumEffectState&);
template MultiInt King3pieces::kingValue<WHITE>(const NumEffectState&);

namespace {

bool nextToKing(Position square, Position king) {
  return std::abs(square.x() - king.x()) <= 1 && std::abs(square.y() - king.y()) <= 1;
}

}  // namespace

void King3pieces::setUp(const Weights& weights) {
  copyStageMajor(weights, table);
}

void King3pieces::setUpXY(const Weights& weights) {
  constexpr int slice = X_SIZE + Y_SIZE;
  for (int lane = 0; lane < 3; ++lane) {
    for (int i = 0; i < X_SIZE; ++i) tableX[i][lane] = weights[static_cast<std::size_t>(lane * slice + i)];
    for (int i = 0; i < Y_SIZE; ++i) tableY[i][lane] = weights[static_cast<std::size_t>(lane * slice + X_SIZE + i)];
  }
}

MultiInt King3pieces::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  return kingValue<BLACK>(state) - kingValue<WHITE>(state);
}

template <Player P>
void King3pieces::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  const Position black = state.kingSquareOf(BLACK);
  const Position white = state.kingSquareOf(WHITE);
  const bool near = nextToKing(move.to(), black) || nextToKing(move.to(), white) ||
                    (!move.isDrop() && (nextToKing(move.from(), black) || nextToKing(move.from(), white)));
  if (near) eval.king3pieces = King3pieces::eval(state, eval);
}

template void King3pieces::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void King3pieces::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

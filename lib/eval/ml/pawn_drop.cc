#include "eval/ml/pawn_drop.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt PawnDrop::table[SIZE];
alignas(16) MultiInt PawnDropY::table[SIZE];
alignas(16) MultiInt PawnDropX::table[SIZE];
alignas(16) MultiInt PawnDropStand::table[SIZE];
alignas(16) MultiInt PawnDropStandY::table[SIZE];
alignas(16) MultiInt PawnDropStandX::table[SIZE];
alignas(16) MultiInt PawnDropFile::table[SIZE];
alignas(16) MultiInt PawnDropFileX::table[SIZE];

namespace {

// What a file's value depends on besides the file itself: the two kings and whether each
// player holds a pawn.
struct Kings {
  Position square[PLAYER_SIZE];
  bool holdsPawn[PLAYER_SIZE];
};

Kings kingsOf(const NumEffectState& state) {
  return {{state.kingSquareOf(BLACK), state.kingSquareOf(WHITE)},
          {state.handCount(BLACK, PAWN) > 0, state.handCount(WHITE, PAWN) > 0}};
}

// The rank of a king counted from its owner's side, 0..8.
int rankIndex(Player owner, Position king) { return owner == BLACK ? king.y() - 1 : 9 - king.y(); }

// The king file and the evaluated file, both from the king owner's side, folded so that the
// king stands on files 1..5: (fx - 1) * 5 + (kx - 1).
int foldedPair(Player owner, Position king, int x) {
  int kx = owner == BLACK ? king.x() : 10 - king.x();
  int fx = owner == BLACK ? x : 10 - x;
  if (kx > 5) {
    kx = 10 - kx;
    fx = 10 - fx;
  }
  return (fx - 1) * 5 + (kx - 1);
}

// P's values of a file x without P's pawn, not negated for WHITE.
MultiInt noPawnTerms(Player p, const Kings& kings, int x) {
  const Position own = kings.square[playerToIndex(p)];
  const Position opponent = kings.square[playerToIndex(alt(p))];
  const int dOwn = std::abs(x - own.x());
  const int dOpponent = std::abs(x - opponent.x());
  const int yOwn = 81 + dOwn * 9 + rankIndex(p, own);
  const int yOpponent = dOpponent * 9 + rankIndex(alt(p), opponent);
  const int xOwn = 45 + foldedPair(p, own, x);
  const int xOpponent = foldedPair(alt(p), opponent, x);
  MultiInt sum = PawnDrop::table[dOwn] + PawnDrop::table[9 + dOpponent];
  sum += PawnDropY::table[yOwn] + PawnDropY::table[yOpponent];
  sum += PawnDropX::table[xOwn] + PawnDropX::table[xOpponent];
  if (kings.holdsPawn[playerToIndex(p)]) {
    sum += PawnDropStand::table[9 + dOwn] + PawnDropStand::table[dOpponent];
    sum += PawnDropStandY::table[yOwn] + PawnDropStandY::table[yOpponent];
    sum += PawnDropStandX::table[xOwn] + PawnDropStandX::table[xOpponent];
  }
  return sum;
}

// P's status values of file x, not negated for WHITE.
MultiInt statusTerms(Player p, const Kings& kings, int x, bool own, bool opponent) {
  const int status = own ? (opponent ? 0 : 1) : (opponent ? 2 : 3);
  MultiInt sum = PawnDropFile::table[status * 9 + std::abs(x - kings.square[playerToIndex(p)].x())];
  if (own != opponent) {
    const int folded = x <= 5 ? x : 10 - x;
    sum += PawnDropFileX::table[(own ? 0 : 5) + folded - 1];
  }
  return sum;
}

// File x's share of the term, given which players have an unpromoted pawn on it.
MultiInt fileValue(const Kings& kings, int x, bool black, bool white) {
  MultiInt sum;
  if (!black) sum += noPawnTerms(BLACK, kings, x);
  if (!white) sum -= noPawnTerms(WHITE, kings, x);
  sum += statusTerms(BLACK, kings, x, black, white);
  sum -= statusTerms(WHITE, kings, x, white, black);
  return sum;
}

}  // namespace

void PawnDrop::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }
void PawnDropY::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }
void PawnDropX::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void PawnDropStand::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void PawnDropStandY::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void PawnDropStandX::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void PawnDropFile::setUp(const Weights& weights) { copyStageMajor(weights, table); }
void PawnDropFileX::setUp(const Weights& weights) { copyStageMajor(weights, table); }

MultiInt PawnDrop::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  const Kings kings = kingsOf(state);
  MultiInt sum;
  for (int x = 1; x <= 9; ++x) sum += fileValue(kings, x, eval.pawn_y[0][x - 1] != 0, eval.pawn_y[1][x - 1] != 0);
  return sum;
}

template <Player P>
void PawnDrop::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  // At most two files change: the file of a dropped or promoting pawn of P, and the file where
  // an unpromoted pawn of the opponent was captured (the same file when a pawn takes the pawn
  // ahead of it and promotes). Each is taken out as it was and put back as it is.
  struct FileChange {
    int x = 0;
    bool before[PLAYER_SIZE] = {};
  };
  FileChange changes[2];
  int count = 0;
  auto change = [&](int x, Player owner) {
    int i = 0;
    while (i < count && changes[i].x != x) ++i;
    if (i == count) {
      changes[count].x = x;
      for (int o = 0; o < PLAYER_SIZE; ++o) changes[count].before[o] = eval.pawn_y[o][x - 1] != 0;
      ++count;
    }
    changes[i].before[playerToIndex(owner)] = !changes[i].before[playerToIndex(owner)];
  };
  if (move.isDrop() && move.ptype() == PAWN) change(move.to().x(), P);
  if (move.isPromotion() && move.ptype() == PPAWN) change(move.from().x(), P);
  if (move.capturePtype() == PAWN) change(move.to().x(), alt(P));
  if (count == 0) return;
  const Kings kings = kingsOf(state);
  for (int i = 0; i < count; ++i) {
    const int x = changes[i].x;
    eval.pawn_drop -= fileValue(kings, x, changes[i].before[0], changes[i].before[1]);
    eval.pawn_drop += fileValue(kings, x, eval.pawn_y[0][x - 1] != 0, eval.pawn_y[1][x - 1] != 0);
  }
}

template void PawnDrop::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PawnDrop::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

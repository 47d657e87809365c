/*
 * Builds PiecePair's three index tables in a fixed order, folds them with the loaded weights into
 * the compiled file and rank tables, and evaluates the pair term either from scratch or per move.
 * init fills the index tables that setUp, compile and the from-scratch evaluation read, and
 * compile fills the only tables the incremental update reads. The from-scratch path counts each
 * pair once from each of its pieces and halves the total. The update removes and re-adds the pairs
 * around the squares the move touched.
 */
#include "eval/ml/piece_pair.h"

#include "eval/ml/open_mid_ending_eval.h"

#include <array>
#include <atomic>
#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

std::int16_t PiecePair::plainIndex_[RELATIONS][SLOTS][SLOTS];
std::int16_t PiecePair::fileIndex_[10][RELATIONS][SLOTS][SLOTS];
std::int16_t PiecePair::rankIndex_[10][RELATIONS][SLOTS][SLOTS];
std::int32_t PiecePair::fileValues_[10][SLOTS][RELATIONS][SLOTS];
std::int32_t PiecePair::rankValues_[10][SLOTS][RELATIONS][SLOTS];

namespace {

constexpr int FIRST_TYPE = PPAWN;
constexpr int LAST_TYPE = ROOK;

// These place a type's BLACK piece at slot 16 + type and its WHITE piece at the type itself,
// within the 32 slots that slotOf keys by PtypeO + 16.
constexpr int blackSlot(int ptype) { return 16 + ptype; }
constexpr int whiteSlot(int ptype) { return ptype; }
int slotOf(PtypeO ptypeO) { return ptypeO + 16; }

// Set only after all three index tables are complete, so later calls of init return without
// renumbering.
std::atomic<bool> indexTablesBuilt{false};

// The weight a cell names, with its sign.
int weightOf(int cell, const Weights& weights) {
  // Only the cell's sign is applied here, and a zero cell reads no weight, so the weight numbered
  // 0 never counts.
  if (cell > 0) return weights[cell];
  if (cell < 0) return -weights[-cell];
  return 0;
}

// The rank offset of a relation.
int rankStep(int d) {
  // Offsets are 16 * dx + dy with dy in -2..2, so rounding to the nearest multiple of 16 leaves
  // dy: 14 gives 22 >> 4 = 1 and 14 - 16 = -2, while -14 gives -6 >> 4 = -1 and -14 + 16 = 2.
  const int offset = PiecePair::offset(d);
  return offset - 16 * ((offset + 8) >> 4);
}

// Moves the local numbers of a table past the ones before it in the file.
template <std::size_t N>
void amplify(std::int16_t (&table)[N][PiecePair::RELATIONS][PiecePair::SLOTS][PiecePair::SLOTS], int base) {
  for (auto& byRelation : table)
    for (auto& byQ : byRelation)
      for (auto& byP : byQ)
        for (std::int16_t& cell : byP) {
          // The sign is kept, so a local number n becomes n + base and -n becomes -(n + base),
          // while 0 cells stay unnumbered.
          if (cell > 0) cell = static_cast<std::int16_t>(cell + base);
          if (cell < 0) cell = static_cast<std::int16_t>(cell - base);
        }
}

}  // namespace

namespace {

// By offset + 256: the relation of a square that far away, -1 for none.
constexpr std::array<std::int8_t, 512> offsetIndex = [] {
  // Every relation offset lies within -18..18, so each fits among the 512 entries, and all other
  // entries keep -1.
  std::array<std::int8_t, 512> table{};
  table.fill(-1);
  for (int d = 0; d < PiecePair::RELATIONS; ++d) table[256 + PiecePair::offset(d)] = static_cast<std::int8_t>(d);
  return table;
}();

}  // namespace

// Valid only for offsets in -256..255; the incremental update passes the difference of two square
// indexes.
int PiecePair::relationOf(int offset) { return offsetIndex[256 + offset]; }

void PiecePair::init() {
  if (indexTablesBuilt.load()) return;
  initPlainIndex();
  initFileIndex();
  initRankIndex();
  indexTablesBuilt.store(true);
}

void PiecePair::initPlainIndex() {
  auto& t = plainIndex_;
  // Numbers BLACK a at BLACK b's square plus offset d and the same pair seen from b at the inverse
  // relation. It also numbers the board turned round, with both pieces WHITE's, the relation
  // inverted and the number negated.
  auto same = [&t](int v, int d, int a, int b) {
    t[d][blackSlot(a)][blackSlot(b)] = static_cast<std::int16_t>(v);
    t[inverse(d)][whiteSlot(a)][whiteSlot(b)] = static_cast<std::int16_t>(-v);
    t[inverse(d)][blackSlot(b)][blackSlot(a)] = static_cast<std::int16_t>(v);
    t[d][whiteSlot(b)][whiteSlot(a)] = static_cast<std::int16_t>(-v);
  };
  // Numbers BLACK a at WHITE b plus offset d and its view from b, then the turned-round image
  // (WHITE a beside BLACK b) with -v. When a equals b, the last two writes land on the first two's
  // cells and leave -v there, which is why setUp clears those weights.
  auto opposite = [&t](int v, int d, int a, int b) {
    t[d][blackSlot(a)][whiteSlot(b)] = static_cast<std::int16_t>(v);
    t[inverse(d)][whiteSlot(b)][blackSlot(a)] = static_cast<std::int16_t>(v);
    t[d][blackSlot(b)][whiteSlot(a)] = static_cast<std::int16_t>(-v);
    t[inverse(d)][whiteSlot(a)][blackSlot(b)] = static_cast<std::int16_t>(-v);
  };
  // n is the last number used so far; each unordered type pair i <= j takes a consecutive block of
  // 11 numbers when i equals j and 13 otherwise.
  int n = 0;
  for (int i = FIRST_TYPE; i <= LAST_TYPE; ++i)
    for (int j = i; j <= LAST_TYPE; ++j) {
      // Left-right mirror relations share a number. The first pair, with i = j, gets 1..4 for its
      // same-owner cells and 5..11 for its opposite-owner cells.
      same(n + 1, 0, i, j);
      same(n + 1, 10, i, j);
      int m;
      if (i == j) {
        same(n + 2, 1, i, i);
        same(n + 2, 9, i, i);
        same(n + 3, 2, i, i);
        same(n + 3, 8, i, i);
        same(n + 4, 11, i, i);
        m = n + 4;
      } else {
        // With different types, j at offset d of i is numbered apart from i at offset d of j,
        // except for the horizontal relations 2 and 8, which share n + 5 in both orders.
        same(n + 2, 0, j, i);
        same(n + 2, 10, j, i);
        same(n + 3, 1, i, j);
        same(n + 3, 9, i, j);
        same(n + 4, 1, j, i);
        same(n + 4, 9, j, i);
        same(n + 5, 2, i, j);
        same(n + 5, 8, i, j);
        same(n + 5, 2, j, i);
        same(n + 5, 8, j, i);
        same(n + 6, 11, i, j);
        same(n + 6, 11, j, i);
        m = n + 6;
      }
      // For opposite owners, each two mirror-image relations share one number, while (0,1) and
      // (0,-1) get one each.
      opposite(m + 1, 6, i, j);
      opposite(m + 1, 4, i, j);
      opposite(m + 2, 0, i, j);
      opposite(m + 2, 10, i, j);
      opposite(m + 3, 7, i, j);
      opposite(m + 3, 3, i, j);
      opposite(m + 4, 1, i, j);
      opposite(m + 4, 9, i, j);
      opposite(m + 5, 8, i, j);
      opposite(m + 5, 2, i, j);
      opposite(m + 6, 5, i, j);
      opposite(m + 7, 11, i, j);
      n = m + 7;
    }
}

void PiecePair::initFileIndex() {
  auto& x = fileIndex_;
  // Every ordered pair of BLACK types on each file 1..5 takes five consecutive local numbers.
  // (1,-2) and (1,2) share one, (1,-1) and (1,1) share one, and (1,0) has one, since only the file
  // counts here. Each vertical order has one, written together with its view from the other piece.
  int c = 0;
  for (int p0 = FIRST_TYPE; p0 <= LAST_TYPE; ++p0)
    for (int p1 = FIRST_TYPE; p1 <= LAST_TYPE; ++p1)
      for (int f = 1; f <= 5; ++f) {
        const int b0 = blackSlot(p0), b1 = blackSlot(p1);
        x[f][0][b0][b1] = x[f][4][b0][b1] = static_cast<std::int16_t>(c + 1);
        x[f][1][b0][b1] = x[f][3][b0][b1] = static_cast<std::int16_t>(c + 2);
        x[f][2][b0][b1] = static_cast<std::int16_t>(c + 3);
        x[f][11][b0][b1] = x[f][5][b1][b0] = static_cast<std::int16_t>(c + 4);
        x[f][5][b0][b1] = x[f][11][b1][b0] = static_cast<std::int16_t>(c + 5);
        c += 5;
      }
  // The same pairs seen from the other piece, one file to the left.
  for (int p0 = FIRST_TYPE; p0 <= LAST_TYPE; ++p0)
    for (int p1 = FIRST_TYPE; p1 <= LAST_TYPE; ++p1)
      for (int f = 2; f <= 5; ++f)
        for (int d = 0; d <= 4; ++d)
          x[f - 1][inverse(d)][blackSlot(p1)][blackSlot(p0)] = x[f][d][blackSlot(p0)][blackSlot(p1)];
  // Files 6..9 as the mirror image of files 4..1, and the other half of file 5.
  for (int f = 1; f <= 4; ++f)
    for (int d = 0; d < RELATIONS; ++d)
      for (int q = blackSlot(0); q < SLOTS; ++q)
        for (int p = blackSlot(0); p < SLOTS; ++p)
          if (x[f][d][q][p] != 0) x[10 - f][mirror(d)][q][p] = x[f][d][q][p];
  // File 5 is its own mirror image, so its relations 0..4 are copied in place onto 10, 9, 8, 7 and
  // 6.
  for (int d = 0; d <= 4; ++d)
    for (int q = blackSlot(0); q < SLOTS; ++q)
      for (int p = blackSlot(0); p < SLOTS; ++p) x[5][mirror(d)][q][p] = x[5][d][q][p];
  // WHITE's pairs: BLACK's on the board turned round, negated.
  for (int f = 1; f <= 9; ++f)
    for (int d = 0; d < RELATIONS; ++d)
      for (int t = 0; t < 16; ++t)
        for (int u = 0; u < 16; ++u)
          x[f][d][whiteSlot(t)][whiteSlot(u)] =
              static_cast<std::int16_t>(-x[10 - f][inverse(d)][blackSlot(t)][blackSlot(u)]);
  // Shifts every file number past FILE_BASE, keeping its sign.
  amplify(x, FILE_BASE);
}

void PiecePair::initRankIndex() {
  auto& y = rankIndex_;
  // Four local numbers per ordered type pair and rank. (1,-2) and (-1,-2) share one, (1,-1) and
  // (-1,-1) share one, (1,0) and (-1,0) share one in both orders, and (0,-1) has one.
  int c = 0;
  for (int p0 = FIRST_TYPE; p0 <= LAST_TYPE; ++p0)
    for (int p1 = FIRST_TYPE; p1 <= LAST_TYPE; ++p1)
      for (int r = 1; r <= 9; ++r) {
        const int b0 = blackSlot(p0), b1 = blackSlot(p1);
        y[r][0][b0][b1] = y[r][10][b0][b1] = static_cast<std::int16_t>(c + 1);
        y[r][1][b0][b1] = y[r][9][b0][b1] = static_cast<std::int16_t>(c + 2);
        y[r][2][b0][b1] = y[r][2][b1][b0] = y[r][8][b0][b1] = y[r][8][b1][b0] = static_cast<std::int16_t>(c + 3);
        y[r][11][b0][b1] = static_cast<std::int16_t>(c + 4);
        c += 4;
      }
  // The relations that point toward rank 1, seen from the other piece; ranks taken cyclically.
  for (int p0 = FIRST_TYPE; p0 <= LAST_TYPE; ++p0)
    for (int p1 = FIRST_TYPE; p1 <= LAST_TYPE; ++p1)
      for (int r = 1; r <= 9; ++r)
        for (int d : {0, 10, 1, 9, 11}) {
          // The other piece stands -dy ranks from Q, wrapped into 1..9: relation 0 with r = 1
          // gives (1 + 2 - 1) % 9 + 1 = 3, and with r = 8 it gives 1.
          const int other = (r - rankStep(d) - 1) % 9 + 1;
          y[other][inverse(d)][blackSlot(p1)][blackSlot(p0)] = y[r][d][blackSlot(p0)][blackSlot(p1)];
        }
  // WHITE's cells are BLACK's on the board turned round: rank 10 - r, relation inverted, number
  // negated.
  for (int r = 1; r <= 9; ++r)
    for (int d = 0; d < RELATIONS; ++d)
      for (int t = 0; t < 16; ++t)
        for (int u = 0; u < 16; ++u)
          y[r][d][whiteSlot(t)][whiteSlot(u)] =
              static_cast<std::int16_t>(-y[10 - r][inverse(d)][blackSlot(t)][blackSlot(u)]);
  amplify(y, RANK_BASE);
}

void PiecePair::setUp(Weights& weights) {
  // Reads plainIndex_, so init must have run first; before it every cell is 0 and only weight 0 is
  // cleared.
  weights.setValue(0, 0);
  for (int d = 0; d < RELATIONS; ++d)
    for (int t = FIRST_TYPE; t <= LAST_TYPE; ++t) {
      // Both orders are cleared, so the cell reads 0 whichever sign numbering left there.
      weights.setValue(std::abs(plainIndex_[d][blackSlot(t)][whiteSlot(t)]), 0);
      weights.setValue(std::abs(plainIndex_[d][whiteSlot(t)][blackSlot(t)]), 0);
    }
}

void PiecePair::compile(const Weights& weights) {
  // File and rank index 0 stays 0, as squares have files and ranks 1..9. The layout [k][q][d][p]
  // keeps all cells of one slot q together, which valueAround walks.
  for (int k = 1; k <= 9; ++k)
    for (int d = 0; d < RELATIONS; ++d)
      for (int q = 0; q < SLOTS; ++q)
        for (int p = 0; p < SLOTS; ++p) {
          // The plain cell has no square key, so it is folded into the file value; the rank cell
          // stays apart because it is keyed by rank.
          fileValues_[k][q][d][p] = weightOf(plainIndex_[d][q][p], weights) + weightOf(fileIndex_[k][d][q][p], weights);
          rankValues_[k][q][d][p] = weightOf(rankIndex_[k][d][q][p], weights);
        }
}

int PiecePair::valueOfPiece(const NumEffectState& state, Piece piece, const Weights& weights) {
  // A piece in hand has no neighbours.
  if (!piece.isOnBoard()) return 0;
  const Position square = piece.square();
  const int p = slotOf(piece.ptypeO());
  int sum = 0;
  for (int d = 0; d < RELATIONS; ++d) {
    const Position there = square + Offset::makeDirect(OFFSETS[d]);
    const Piece other = state.boardWord(there);
    // Squares without a piece form no pair.
    if (!other.isPiece()) continue;
    const int q = slotOf(other.ptypeO());
    // The neighbour is Q and `piece` is P here, so the file and rank are those of the neighbour's
    // square.
    sum += weightOf(plainIndex_[d][q][p], weights) + weightOf(fileIndex_[there.x()][d][q][p], weights) +
           weightOf(rankIndex_[there.y()][d][q][p], weights);
  }
  return sum;
}

int PiecePair::eval(const NumEffectState& state, const Weights& weights) {
  // An empty weight vector gives 0 without reading the tables.
  if (weights.dimension() == 0) return 0;
  int sum = 0;
  for (int i = 0; i < Piece::SIZE; ++i) sum += valueOfPiece(state, state.pieceWord(i), weights);
  // Both cells of a pair hold the same number, so the sum is twice the pair total.
  return sum / 2;
}

namespace {

// The compiled value of a piece of slot q on `square` with every neighbour read from the board:
// the neighbour at square - offset(d) is the pair's other piece.
int valueAround(const NumEffectState& state, Position square, int q, const std::int32_t (&file)[32][12][32],
                const std::int32_t (&rank)[32][12][32]) {
  int sum = 0;
  for (int d = 0; d < PiecePair::RELATIONS; ++d) {
    // The board is read after the move. The piece of slot q at `square` is Q and the neighbour is
    // P, with the file and rank of `square`.
    const int p = slotOf(state.boardWord(square - Offset::makeDirect(PiecePair::offset(d))).ptypeO());
    sum += file[q][d][p] + rank[q][d][p];
  }
  return sum;
}

}  // namespace

int PiecePair::evalWithUpdate(const NumEffectState& state, Move move, int lastValue) {
  const Position to = move.to();
  const auto& toFile = fileValues_[to.x()];
  const auto& toRank = rankValues_[to.y()];
  const int moved = slotOf(move.ptypeO());
  // A drop only adds the new piece's pairs at `to`.
  if (move.isDrop()) return lastValue + valueAround(state, to, moved, toFile, toRank);
  const Position from = move.from();
  const int old = slotOf(move.oldPtypeO());
  // Removes the old piece's pairs at `from`, but the board is read after the move, so the
  // neighbour seen at `to` is already the moved piece.
  int value = lastValue - valueAround(state, from, old, fileValues_[from.x()], rankValues_[from.y()]);
  value += valueAround(state, to, moved, toFile, toRank);
  const int k = relationOf(to.index() - from.index());
  // When `to` is relation k from `from`, the subtraction above also took away a pair of the old
  // piece with the moved piece, which never stood together. This adds it back through the other
  // cell of that pair, with Q the moved piece at `to` and P the old one.
  if (k >= 0) value += toFile[moved][k][old] + toRank[moved][k][old];
  if (move.isCapture()) {
    const int captured = slotOf(move.capturePtypeO());
    // Takes away the captured piece's pairs with its neighbours. Its pair with the capturing
    // piece's old square is removed on the next line when the squares are related.
    value -= valueAround(state, to, captured, toFile, toRank);
    if (k >= 0) value -= toFile[captured][k][old] + toRank[captured][k][old];
  }
  return value;
}

int PiecePair::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  return eval(state, OpenMidEndingEval::piecePairWeights());
}

template <Player P>
void PiecePair::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  eval.piece_pair_value = evalWithUpdate(state, move, eval.piece_pair_value);
}

// Both players' versions are instantiated here, because the template parameter is unused and the
// body is defined only in this file.
template void PiecePair::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);

template void PiecePair::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

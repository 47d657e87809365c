/*
 * Rates the eight neighbours of each king from the board and the effect counts on each square,
 * through three families that share the classes of king_area_terms.h. The direction-and-class
 * terms sum one table entry per matching neighbour, and after a move they can recompute one king's
 * entry alone. The liberty family adds its base table, plus one more table for each side of the
 * king that has no exit. The rank family reads two classes of each empty neighbour, each also by
 * the king's rank. Each family's set-up must fill its static tables before its eval runs, and
 * every sum counts BLACK's king negatively.
 */
#include "eval/ml/king8_neighbours.h"

#include "core/direction.h"
#include "eval/ml/king_area_terms.h"
#include "eval/ml/single_stage_table_copy.h"
#include "state/king8_info.h"
#include "state/king_area_tables.h"

namespace zuk::eval::ml {

using state::NumEffectState;

std::int32_t King8NeighbourLiberty::empty[5][SIZE];
std::int32_t King8NeighbourLiberty::own[5][SIZE];
std::int32_t King8EmptyNeighbourY::tableA[SIZE];
std::int32_t King8EmptyNeighbourY::tableB[SIZE];
std::int32_t King8EmptyNeighbourY::tableC[Y_SIZE];
std::int32_t King8EmptyNeighbourY::tableD[Y_SIZE];

namespace {

// The sum over P's king's neighbours with that occupant of table[4d + class].
template <King8Occupant Kind, Player P>
int neighbourSum(const NumEffectState& state, const std::int32_t* table) {
  int sum = 0;
  forEachKingNeighbour<P>(state, [&](int d, Position square) {
    const Piece occupant = state.boardWord(square);
    const state::EffectSet effects = state.effectSet(square);
    const int own = effects.countEffect(P);
    const int opp = effects.countEffect(alt(P));
    // An occupant that matches neither Kind adds nothing, so an opponent's piece is skipped by
    // both kinds; squares off the board are never visited.
    if (Kind == King8Occupant::Empty && occupant.isEmptyCell())
      sum += table[4 * d + emptyNeighbourClass(own, opp)];
    else if (Kind == King8Occupant::Own && occupant.isPlayerPiece(P))
      sum += table[4 * d + ownNeighbourClass(own, opp)];
  });
  return sum;
}

template <King8Occupant Kind>
KingPair neighbourPair(const NumEffectState& state, const std::int32_t* table) {
  // BLACK's sum is negated here, so the two entries added together give WHITE's sum minus BLACK's.
  return {-neighbourSum<Kind, BLACK>(state, table), neighbourSum<Kind, WHITE>(state, table)};
}

template <King8Occupant Kind>
KingPair neighbourPairAfter(const NumEffectState& state, Move move, const KingPair& previous,
                            const std::int32_t* table) {
  // Effects changed by the move count as well as the move's own squares: a neighbour's class can
  // change when a distant piece opens or closes a line, without the move touching the 3 x 3 block.
  SquareSet touched = state.changedEffects(BLACK) | state.changedEffects(WHITE);
  if (!move.isDrop()) touched.set(move.from());
  // A king's own move lands inside its new 3 x 3 block, so that king's entry is always recomputed.
  touched.set(move.to());
  // An entry whose block is untouched keeps its previous value, which must have been computed with
  // the same table.
  KingPair result = previous;
  if (touched.intersects(Area3x3Table::area(state.kingSquareOf(BLACK))))
    result[0] = -neighbourSum<Kind, BLACK>(state, table);
  if (touched.intersects(Area3x3Table::area(state.kingSquareOf(WHITE))))
    result[1] = neighbourSum<Kind, WHITE>(state, table);
  return result;
}

}  // namespace

template <King8Occupant Kind>
typename King8NeighbourTerm<Kind>::Table King8NeighbourTerm<Kind>::table[INSTANCES];

template <King8Occupant Kind>
void King8NeighbourTerm<Kind>::setUp(const Weights& weights, int instance) {
  copyWeightsZeroed(weights, table[instance],
                    Kind == King8Occupant::Empty ? "King8EmptyNeighbour::setUp" : "King8OwnNeighbour::setUp");
}

template <King8Occupant Kind>
KingPair King8NeighbourTerm<Kind>::eval(const NumEffectState& state, const Table& table) {
  return neighbourPair<Kind>(state, table);
}

template <King8Occupant Kind>
KingPair King8NeighbourTerm<Kind>::evalWithUpdate(const NumEffectState& state, Move move, const KingPair& previous,
                                                  const Table& table) {
  return neighbourPairAfter<Kind>(state, move, previous, table);
}

template <King8Occupant Kind>
std::array<int, 4> King8NeighbourTerm<Kind>::evalWithUpdateBoth(const NumEffectState& state, Move move,
                                                                const KingPair& previous0, const KingPair& previous1) {
  // Instance 0's table is read for the first pair and instance 1's for the second, each against
  // its own previous pair.
  const KingPair first = evalWithUpdate(state, move, previous0, 0);
  const KingPair second = evalWithUpdate(state, move, previous1, 1);
  return {first[0], first[1], second[0], second[1]};
}

template struct King8NeighbourTerm<King8Occupant::Empty>;
template struct King8NeighbourTerm<King8Occupant::Own>;

namespace {

constexpr unsigned bit(Direction d) { return 1u << d; }

}  // namespace

void King8NeighbourLiberty::setUp(const Weights& weights) {
  requireAtLeast(weights, WEIGHTS, "King8NeighbourLiberty::setUp");
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < SIZE; ++i) {
      // Row j of empty takes weights 32j onward and row j of own takes 160 + 32j onward; for j = 2
      // that is 64..95 and 224..255.
      empty[j][i] = weights[SIZE * j + i];
      own[j][i] = weights[SIZE * (5 + j) + i];
    }
}

template <Player P>
std::array<int, 2> King8NeighbourLiberty::classes(const NumEffectState& state, int d) {
  const Position square = kingNeighbour<P>(state, d);
  // Off the board both classes are -1, as for an opponent's piece, so libertySum skips the
  // direction.
  if (!square.isOnBoard()) return {-1, -1};
  const Piece occupant = state.boardWord(square);
  const state::EffectSet effects = state.effectSet(square);
  const int own = effects.countEffect(P);
  const int opp = effects.countEffect(alt(P));
  if (occupant.isEmptyCell()) return {emptyNeighbourClass(own, opp), -1};
  if (occupant.isPlayerPiece(P)) return {-1, ownNeighbourClass(own, opp)};
  return {-1, -1};
}

template <Player P>
unsigned King8NeighbourLiberty::blockedSides(const NumEffectState& state) {
  const unsigned liberties = state::King8Info(state.king8Info(P)).liberties();
  // Corner directions belong to two sides each: with an exit only at UL, neither the top nor the
  // left is blocked, while the bottom and right are, giving flags 0b1010.
  constexpr unsigned SIDES[4] = {bit(UL) | bit(U) | bit(UR), bit(DL) | bit(D) | bit(DR), bit(UL) | bit(L) | bit(DL),
                                 bit(UR) | bit(R) | bit(DR)};
  unsigned flags = 0;
  for (int j = 0; j < 4; ++j)
    if ((liberties & SIDES[j]) == 0) flags |= 1u << j;
  return flags;
}

namespace {

template <Player P>
int libertySum(const NumEffectState& state) {
  const unsigned blocked = King8NeighbourLiberty::blockedSides<P>(state);
  int sum = 0;
  for (int d = UL; d <= DR; ++d) {
    const std::array<int, 2> c = King8NeighbourLiberty::classes<P>(state, d);
    // classes gives at most one non-negative entry, and that entry picks the empty or the
    // own-piece tables.
    const bool isEmpty = c[0] >= 0;
    if (!isEmpty && c[1] < 0) continue;
    const auto& tables = isEmpty ? King8NeighbourLiberty::empty : King8NeighbourLiberty::own;
    const int i = 4 * d + (isEmpty ? c[0] : c[1]);
    // Table 0 is always added and table 1 + j only for blocked side j; a king blocked above and to
    // the left (0b0101) adds E0, E1 and E3 at index i for an empty neighbour.
    sum += tables[0][i];
    for (int j = 0; j < 4; ++j)
      if (blocked & (1u << j)) sum += tables[1 + j][i];
  }
  return sum;
}

}  // namespace

int King8NeighbourLiberty::eval(const NumEffectState& state) {
  return libertySum<WHITE>(state) - libertySum<BLACK>(state);
}

template std::array<int, 2> King8NeighbourLiberty::classes<BLACK>(const NumEffectState&, int);
template std::array<int, 2> King8NeighbourLiberty::classes<WHITE>(const NumEffectState&, int);
template unsigned King8NeighbourLiberty::blockedSides<BLACK>(const NumEffectState&);
template unsigned King8NeighbourLiberty::blockedSides<WHITE>(const NumEffectState&);

void King8EmptyNeighbourY::setUp(const Weights& weights) {
  requireAtLeast(weights, WEIGHTS, "King8EmptyNeighbourY::setUp");
  for (int i = 0; i < SIZE; ++i) {
    // Layout: A at 0, B at 32, C at 64 and D at 64 + 288 = 352, ending at 640.
    tableA[i] = weights[i];
    tableB[i] = weights[SIZE + i];
  }
  for (int i = 0; i < Y_SIZE; ++i) {
    tableC[i] = weights[2 * SIZE + i];
    tableD[i] = weights[2 * SIZE + Y_SIZE + i];
  }
}

template <Player P>
std::array<int, 2> King8EmptyNeighbourY::classes(const NumEffectState& state, int d) {
  const Position square = kingNeighbour<P>(state, d);
  // An occupied neighbour gives {-1, -1} here even when it holds the king's own piece, unlike
  // King8NeighbourLiberty::classes.
  if (!square.isOnBoard() || !state.boardWord(square).isEmptyCell()) return {-1, -1};
  const state::EffectSet effects = state.effectSet(square);
  const int own = effects.countEffect(P);
  const int opp = effects.countEffect(alt(P));
  // Both classes come from the same counts: own = 1, opp = 1 gives empty class 3 (the king alone
  // guards) and own-piece class 1 (held).
  return {emptyNeighbourClass(own, opp), ownNeighbourClass(own, opp)};
}

namespace {

template <Player P>
int emptyByRankSum(const NumEffectState& state) {
  // r runs 0..8 from the far rank: BLACK's king on rank 9 gives r = 8, and so does WHITE's king on
  // rank 1.
  const int r = viewCoordinate<P>(state.kingSquareOf(P).y()) - 1;
  int sum = 0;
  for (int d = UL; d <= DR; ++d) {
    const std::array<int, 2> c = King8EmptyNeighbourY::classes<P>(state, d);
    if (c[0] < 0) continue;
    // Example: direction index 2 with own = 1, opp = 1 gives e = 4 x 2 + 3 = 11 and o = 9; with r
    // = 8, C is read at 107 and D at 89.
    const int e = 4 * d + c[0];
    const int o = 4 * d + c[1];
    sum += King8EmptyNeighbourY::tableA[e] + King8EmptyNeighbourY::tableC[9 * e + r] + King8EmptyNeighbourY::tableB[o] +
           King8EmptyNeighbourY::tableD[9 * o + r];
  }
  return sum;
}

}  // namespace

int King8EmptyNeighbourY::eval(const NumEffectState& state) {
  return emptyByRankSum<WHITE>(state) - emptyByRankSum<BLACK>(state);
}

template std::array<int, 2> King8EmptyNeighbourY::classes<BLACK>(const NumEffectState&, int);
template std::array<int, 2> King8EmptyNeighbourY::classes<WHITE>(const NumEffectState&, int);

}  // namespace zuk::eval::ml

/*
 * Rates the squares of the 5 x 5 area around each king, walking the area with
 * forEachKingAreaSquare, which passes each square with its offsets from the king.
 * King25EmptyUnsupported sums caller-owned tables over empty squares that no non-king piece of the
 * owner defends. King25EmptySquare sums per-instance tables over empty squares by the king's place
 * and the square's offset. King25EffectSquare sums over every area square by occupant and effect
 * class. The first two can also update from their previous values after a move, redoing only what
 * that move could have changed.
 */
#include "eval/ml/king25_area_squares.h"

#include "eval/ml/king_area_terms.h"
#include "eval/ml/single_stage_table_copy.h"
#include "state/king_area_tables.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

// These arrays have static storage, so they start as zeros; evalFixed reads them.
King25EmptyUnsupported::Table King25EmptyUnsupported::fixedTables[2];
std::int32_t King25EmptySquare::table[INSTANCES][SIZE];
std::int32_t King25EffectSquare::table[INSTANCES][SIZE];

namespace {

// The squares a move vacated or filled, with those where `changed` effects moved: a king's area
// that meets none of them reads the same as before the move.
SquareSet touchedBy(Move move, SquareSet changed) {
  // A drop has no origin square to add.
  if (!move.isDrop()) changed.set(move.from());
  changed.set(move.to());
  return changed;
}

}  // namespace

void King25EmptyUnsupported::setUp(const Weights& weights, Table& table) {
  copyWeightsZeroed(weights, table, "King25EmptyUnsupported::setUp");
}

template <Player P>
std::array<int, 2> King25EmptyUnsupported::king25EmptyUnsupportedPair(const NumEffectState& state, const Table& first,
                                                                      const Table& second) {
  PieceMask defenders = state.onBoardMask(P);
  // The king's own effects do not count as support.
  defenders.reset(Piece::kingNumber(P));
  std::array<int, 2> sum{};
  forEachKingAreaSquare<P>(state, [&](Position square, int dx, int dy) {
    if (!state.boardWord(square).isEmptyCell() || (state.effectSet(square) & defenders).any()) return;
    // dy in -2..2 and |dx| in 0..2 give 0..14, the 15 entries. The sign of dx is dropped, so
    // squares to the left and right share entries. Example: dy = -1, dx = 2 give 3 + 2 = 5.
    const int i = 3 * (dy + 2) + std::abs(dx);
    sum[0] += first[i];
    sum[1] += second[i];
  });
  // WHITE's sums come back negated, and so do the WHITE entries that eval and evalFixed return.
  if (P == WHITE) sum = {-sum[0], -sum[1]};
  return sum;
}

template <Player P>
int King25EmptyUnsupported::king25EmptyUnsupported(const NumEffectState& state, const Table& table) {
  // Walks the area once with the same table passed twice and keeps the first sum.
  return king25EmptyUnsupportedPair<P>(state, table, table)[0];
}

std::array<int, 4> King25EmptyUnsupported::eval(const NumEffectState& state, const Table& first, const Table& second) {
  const std::array<int, 2> black = king25EmptyUnsupportedPair<BLACK>(state, first, second);
  const std::array<int, 2> white = king25EmptyUnsupportedPair<WHITE>(state, first, second);
  return {black[0], white[0], black[1], white[1]};
}

std::array<int, 4> King25EmptyUnsupported::evalWithUpdate(const NumEffectState& state, Move move, const Table& first,
                                                          const Table& second, const std::array<int, 4>& previous) {
  std::array<int, 4> result = previous;
  // BLACK's two values are redone only when the move's squares or BLACK's changed effects meet
  // BLACK's king area; otherwise the previous values stand.
  if (touchedBy(move, state.changedEffects(BLACK)).intersects(Area5x5Table::area(state.kingSquareOf(BLACK)))) {
    const std::array<int, 2> black = king25EmptyUnsupportedPair<BLACK>(state, first, second);
    result[0] = black[0];
    result[2] = black[1];
  }
  if (touchedBy(move, state.changedEffects(WHITE)).intersects(Area5x5Table::area(state.kingSquareOf(WHITE)))) {
    const std::array<int, 2> white = king25EmptyUnsupportedPair<WHITE>(state, first, second);
    result[1] = white[0];
    result[3] = white[1];
  }
  return result;
}

std::array<int, 2> King25EmptyUnsupported::evalFixed(const NumEffectState& state, int fixedTable) {
  const Table& table = fixedTables[fixedTable];
  return {king25EmptyUnsupported<BLACK>(state, table), king25EmptyUnsupported<WHITE>(state, table)};
}

template int King25EmptyUnsupported::king25EmptyUnsupported<BLACK>(const NumEffectState&, const Table&);
template int King25EmptyUnsupported::king25EmptyUnsupported<WHITE>(const NumEffectState&, const Table&);
template std::array<int, 2> King25EmptyUnsupported::king25EmptyUnsupportedPair<BLACK>(const NumEffectState&,
                                                                                      const Table&, const Table&);
template std::array<int, 2> King25EmptyUnsupported::king25EmptyUnsupportedPair<WHITE>(const NumEffectState&,
                                                                                      const Table&, const Table&);

void King25EmptySquare::setUp(const Weights& weights, int instance) {
  copyWeights(weights, table[instance], "King25EmptySquare::setUp");
}

int King25EmptySquare::index(Player p, Position king, Position square) {
  // view turns WHITE's coordinates around (c becomes 10 - c), so both kings are indexed as BLACK
  // sees the board.
  auto view = [p](int c) { return p == BLACK ? c : 10 - c; };
  int kx = view(king.x());
  int sx = view(square.x());
  // A king on files 6..9 is mirrored to 4..1 together with the square, so the square keeps its
  // side relative to the king.
  if (kx > 5) {
    kx = 10 - kx;
    sx = 10 - sx;
  }
  const int ky = view(king.y());
  const int dx = sx - kx;
  const int dy = view(square.y()) - ky;
  // kx in 1..5 and ky in 1..9 pick one of 45 blocks of 25 offsets, 1125 entries in all. Example: a
  // BLACK king on 5,9 and the square 4,8 give (4 * 9 + 8) * 25 + 1 * 5 + 1 = 1106.
  return ((kx - 1) * 9 + ky - 1) * 25 + (dx + 2) * 5 + dy + 2;
}

namespace {

template <Player P>
int emptySquareSum(const NumEffectState& state, const std::int32_t* table) {
  const Position king = state.kingSquareOf(P);
  int sum = 0;
  forEachKingAreaSquare<P>(state, [&](Position square, int, int) {
    if (state.boardWord(square).isEmptyCell()) sum += table[King25EmptySquare::index(P, king, square)];
  });
  return sum;
}

// The entry of `square` for P's king, 0 when the square lies outside that king's area.
template <Player P>
int areaEntry(const NumEffectState& state, Position square, const std::int32_t* table) {
  const Position king = state.kingSquareOf(P);
  if (!Area5x5Table::area(king).test(square)) return 0;
  return table[King25EmptySquare::index(P, king, square)];
}

}  // namespace

int King25EmptySquare::eval(const NumEffectState& state, int instance) {
  return emptySquareSum<BLACK>(state, table[instance]) - emptySquareSum<WHITE>(state, table[instance]);
}

int King25EmptySquare::evalWithUpdate(const NumEffectState& state, Move move, int previous, int instance) {
  // Every index depends on the king's place, so a king move rebuilds both sums from scratch.
  if (move.ptype() == KING) return eval(state, instance);
  const std::int32_t* entries = table[instance];
  int value = previous;
  // The origin is empty now, so its entry joins the sum of each king whose area holds it.
  if (!move.isDrop())
    value += areaEntry<BLACK>(state, move.from(), entries) - areaEntry<WHITE>(state, move.from(), entries);
  // A non-capture's destination was empty before and is occupied now, so its entry leaves the sum.
  // A capture's destination was occupied both before and after, so nothing changes.
  if (!move.isCapture())
    value -= areaEntry<BLACK>(state, move.to(), entries) - areaEntry<WHITE>(state, move.to(), entries);
  return value;
}

void King25EffectSquare::setUp(const Weights& weights, int instance) {
  copyWeights(weights, table[instance], "King25EffectSquare::setUp");
}

template <Player P>
int King25EffectSquare::effectClassOf(const NumEffectState& state, Position square) {
  const state::EffectSet effects = state.effectSet(square);
  return effectClass(effects.countEffect(P), effects.countEffect(alt(P)));
}

template <Player P>
int King25EffectSquare::kingSum(const NumEffectState& state, int instance) {
  const std::int32_t* entries = table[instance];
  int sum = 0;
  forEachKingAreaSquare<P>(state, [&](Position square, int dx, int dy) {
    const Piece occupant = state.boardWord(square);
    // Occupant class: 0 for empty, 1 for P's piece, 2 for the opponent's.
    const int p = occupant.isEmptyCell() ? 0 : occupant.owner() == P ? 1 : 2;
    // The layout is 120 entries per occupant and 15 per effect class, so effect classes 0..7 stay
    // inside the 360 entries; the sign of dx is dropped.
    sum += entries[index(p, effectClassOf<P>(state, square), dx, dy)];
  });
  return sum;
}

int King25EffectSquare::eval(const NumEffectState& state, int instance) {
  // kingSum is not negated, so WHITE's sum is subtracted.
  return kingSum<BLACK>(state, instance) - kingSum<WHITE>(state, instance);
}

template int King25EffectSquare::effectClassOf<BLACK>(const NumEffectState&, Position);
template int King25EffectSquare::effectClassOf<WHITE>(const NumEffectState&, Position);
template int King25EffectSquare::kingSum<BLACK>(const NumEffectState&, int);
template int King25EffectSquare::kingSum<WHITE>(const NumEffectState&, int);

}  // namespace zuk::eval::ml

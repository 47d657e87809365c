#include "eval/king_area_attack_weight_table.h"

#include "core/board_table.h"
#include "core/centering_5x3_table.h"
#include "core/ptype_table.h"

#include <cstdlib>
#include <ostream>

namespace zuk::eval {

namespace {

// The window of a relative position (u, v) of a king seen from a piece: the five files by
// three ranks around it, cut to the -8..8 square that relative tables cover.
bool inWindow(int u, int v, int n, int m) {
  return Offset32::inRange(n, m) && std::abs(n - u) <= 2 && std::abs(m - v) <= 1;
}

// The step counts 1..8 along (dx, dy) that land in the window: the first one, then as long as
// every following count stays inside. All zero when none lands.
LineRange lineRangeInWindow(int u, int v, int dx, int dy) {
  LineRange range{0, 0, 0};
  int s = 1;
  while (s <= 8 && !inWindow(u, v, s * dx, s * dy)) ++s;
  if (s > 8) return range;
  range.offset = dx * 16 + dy;
  range.first = static_cast<std::uint16_t>(s);
  while (s < 8 && inWindow(u, v, (s + 1) * dx, (s + 1) * dy)) ++s;
  range.last = static_cast<std::uint16_t>(s);
  return range;
}

}  // namespace

std::ostream& printLineRange(std::ostream& os, const LineRange& range) {
  os << '(';
  printOffset(os, Offset::makeDirect(range.offset));
  return os << ',' << range.first << ',' << range.last << ')';
}

void KingAreaAttackWeightTable::init() {
  for (auto& row : lineRange_)
    for (auto& entries : row)
      for (LineRange& e : entries) e.offset = 0;
  for (auto& row : kingLineRange_)
    for (LineRange& e : row) e.offset = 0;

  const int basicWeights[][2] = {{PAWN, 1}, {LANCE, 4}, {KNIGHT, 8}, {SILVER, 8}, {GOLD, 8}, {BISHOP, 12}, {ROOK, 12}};
  for (int& w : handWeight_) w = 0;
  for (const auto& [ptype, weight] : basicWeights) handWeight_[ptype] = weight;
  for (int t = PPAWN; t <= PROOK; ++t) handWeight_[t] = handWeight_[unpromote(static_cast<Ptype>(t))];

  fillShortAttacks();
  fillLineRanges();
  fillAreaWeights();
}

void KingAreaAttackWeightTable::fillShortAttacks() {
  for (const Player owner : {BLACK, WHITE}) {
    for (int t = PPAWN; t <= ROOK; ++t) {
      const PtypeO v = newPtypeO(owner, static_cast<Ptype>(t));
      for (int u = -8; u <= 8; ++u) {
        for (int w = -8; w <= 8; ++w) {
          int steps = 0;
          for (int n = u - 2; n <= u + 2; ++n)
            for (int m = w - 1; m <= w + 1; ++m)
              if (inWindow(u, w, n, m) && PtypeTable::effect(v, n, m).intValue() == 1) ++steps;
          shortAttack_[ptypeOIndex(v)][Offset32(u, w).index()] = 8 * steps;
        }
      }
    }
  }
}

void KingAreaAttackWeightTable::fillLineRanges() {
  for (int u = -8; u <= 8; ++u) {
    for (int w = -8; w <= 8; ++w) {
      const int rel = Offset32(u, w).index();
      for (int d = UL; d <= DR; ++d) {
        const BoardStep step = blackStep(static_cast<Direction>(d));
        kingLineRange_[d][rel] = lineRangeInWindow(u, w, step.dx, step.dy);
      }
      for (const Player owner : {BLACK, WHITE}) {
        const int sign = owner == BLACK ? 1 : -1;
        for (int t = PPAWN; t <= ROOK; ++t) {
          LineRange* slots = lineRange_[ptypeOIndex(newPtypeO(owner, static_cast<Ptype>(t)))][rel];
          int used = 0;
          for (int d = LONG_UL; d <= LONG_DR; ++d) {
            if (!PtypeTable::hasMove(static_cast<Ptype>(t), static_cast<Direction>(d))) continue;
            const BoardStep step = blackStep(static_cast<Direction>(d));
            const LineRange range = lineRangeInWindow(u, w, sign * step.dx, sign * step.dy);
            if (range.offset != 0) slots[used++] = range;
          }
        }
      }
    }
  }
}

// One owner's half is computed by the rule and the other derived by turning the board round,
// the two tables from opposite halves; both therefore hold the rule's values.
void KingAreaAttackWeightTable::fillAreaWeights() {
  const auto byRule = [](Position king, int k) {
    const Position centre = Centering5x3Table::centre(king);
    const int file = centre.x() - 2 + k / 3;
    return 16 - std::abs(file - king.x());
  };
  for (int x = 1; x <= 9; ++x) {
    for (int y = 1; y <= 9; ++y) {
      const Position king(x, y);
      for (int k = 0; k < AREA_SIZE; ++k) {
        areaWeight_[0][king.index()][k] = byRule(king, k);
        evalAreaWeight_[1][king.index()][k] = byRule(king, k);
      }
    }
  }
  for (int x = 1; x <= 9; ++x) {
    for (int y = 1; y <= 9; ++y) {
      const Position king(x, y);
      for (int k = 0; k < AREA_SIZE; ++k) {
        areaWeight_[1][king.rotate180().index()][k] = areaWeight_[0][king.index()][AREA_SIZE - 1 - k];
        evalAreaWeight_[0][king.rotate180().index()][k] = evalAreaWeight_[1][king.index()][AREA_SIZE - 1 - k];
      }
    }
  }
}

}  // namespace zuk::eval

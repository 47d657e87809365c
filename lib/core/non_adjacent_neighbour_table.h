#ifndef ZUK_CORE_NON_ADJACENT_NEIGHBOUR_TABLE_H
#define ZUK_CORE_NON_ADJACENT_NEIGHBOUR_TABLE_H

#include "core/fixed_vector.h"
#include "core/global_tables.h"
#include "core/position.h"

#include <cstdint>
#include <type_traits>

namespace zuk {

// For any set of a king's eight neighbours, the other neighbours that are not one king step
// from any of them: if the king leaves to capture on one of the set, those squares lose their
// defender. Precomputed for all 256 sets so the callers do one look-up.
//
// The neighbours are numbered j = 0..7 by their offsets 17, 16, 15, 1, -1, -15, -16, -17:
// an absolute order, the same for both players, and not the Direction order.
class NonAdjacentNeighbourTable {
 public:
  using IndexList = FixedVector<int, 8>;

  static Offset neighbourOffset(int j) { return Offset::makeDirect(neighbourOffsets_[j]); }
  // Neighbours j != i that are not one king step from neighbour i, in increasing order.
  static const IndexList& neighbourList(int i) { return neighbourLists_[i]; }
  // For the set bits i of pattern, lowest first, neighbourList(i) concatenated, each index kept
  // at its first occurrence only.
  static const IndexList& patternList(unsigned pattern) { return patternLists_[pattern]; }

  // Appends centre + neighbourOffset(j) for every set bit j of mask, lowest first. The list
  // holds squares, as Position or as plain square values.
  template <class List>
  static void appendSquaresByDirectionMask(std::uint8_t mask, Position centre, List& list) {
    for (int j = 0; j < 8; ++j) {
      if ((mask & (1u << j)) == 0) continue;
      const Position square = centre + neighbourOffset(j);
      if constexpr (std::is_same_v<typename List::value_type, Position>)
        list.push_back(square);
      else
        list.push_back(static_cast<typename List::value_type>(square.index()));
    }
  }

 private:
  friend void setUpGlobalTables();
  static void init();

  static int neighbourOffsets_[8];
  static IndexList neighbourLists_[8];
  static IndexList patternLists_[256];
};

}  // namespace zuk

#endif

#include "state/move_orderings.h"

namespace zuk {

// Most valuable capture first, by absolute capture value; equal values end in no set order.
void PieceVector::sortByValue() {
  std::sort(begin(), end(), [](Piece a, Piece b) {
    return state::ordering_detail::absoluteCaptureValue(a.ptypeO()) >
           state::ordering_detail::absoluteCaptureValue(b.ptypeO());
  });
}

}  // namespace zuk

#include "state/effect_set.h"

#include <ostream>

namespace zuk::state {

std::ostream& operator<<(std::ostream& os, const EffectSet& set) {
  return printPieceMask(os, static_cast<const PieceMask&>(set));
}

}  // namespace zuk::state

#include <iostream>

#include "checkmate/dfpn.h"

namespace zuk::checkmate {

template <Player P>
void Dfpn::attack() {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  const bool inferiorLoop = enterNode<P>();
  const Visit visit(frame.path_entry);
  if (inferiorLoop) return;
  ++node_count_;
  if (tree_->depth > MAX_ATTACK_DEPTH) {
    std::cerr << "throw " << thread_index_ << "\n";
    throw DepthLimitReached();
  }
  // Staged: the probe, the checks and the threshold passes come with the attack node's search;
  // until then every attack node answers its fresh record, (1, 1).
}

template void Dfpn::attack<BLACK>();
template void Dfpn::attack<WHITE>();

}  // namespace zuk::checkmate

#include "checkmate/dfpn.h"

namespace zuk::checkmate {

template <Player P>
void Dfpn::defense() {
  DfpnFrame& frame = tree_->frames[tree_->depth];
  const bool inferiorLoop = enterNode<P>();
  const Visit visit(frame.path_entry);
  if (inferiorLoop) return;
  ++node_count_;
  if (defense_script_ != nullptr) [[unlikely]] {
    defense_script_(*this, defense_script_context_);
    return;
  }
  // Staged: the probe, the escapes and the threshold loop come with the defence node's search;
  // until then every defence node answers its fresh record, (1, 1).
}

template void Dfpn::defense<BLACK>();
template void Dfpn::defense<WHITE>();

}  // namespace zuk::checkmate

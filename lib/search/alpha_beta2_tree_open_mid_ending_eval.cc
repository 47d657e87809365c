// The alpha-beta tree on the learned evaluation.
#include "search/alpha_beta2_tree_impl.h"

namespace zuk::search {

// Explicit instantiations for the learned evaluation: the tree class, pickNextMove for both
// players, and the search through the macro for both players, so the implementation header's
// templates are compiled here.
template class AlphaBeta2Tree<eval::ml::OpenMidEndingEval>;
template rating::MoveLogProb AlphaBeta2Tree<eval::ml::OpenMidEndingEval>::pickNextMove<BLACK>();
template rating::MoveLogProb AlphaBeta2Tree<eval::ml::OpenMidEndingEval>::pickNextMove<WHITE>();
ZUK_INSTANTIATE_ALPHA_BETA2_TREE_SEARCH(eval::ml::OpenMidEndingEval, BLACK)
ZUK_INSTANTIATE_ALPHA_BETA2_TREE_SEARCH(eval::ml::OpenMidEndingEval, WHITE)

}  // namespace zuk::search

// The alpha-beta tree on the classic evaluation.
#include "search/alpha_beta2_tree_impl.h"

namespace zuk::search {

template class AlphaBeta2Tree<eval::ProgressEval>;
template rating::MoveLogProb AlphaBeta2Tree<eval::ProgressEval>::pickNextMove<BLACK>();
template rating::MoveLogProb AlphaBeta2Tree<eval::ProgressEval>::pickNextMove<WHITE>();
ZUK_INSTANTIATE_ALPHA_BETA2_TREE_SEARCH(eval::ProgressEval, BLACK)
ZUK_INSTANTIATE_ALPHA_BETA2_TREE_SEARCH(eval::ProgressEval, WHITE)

}  // namespace zuk::search

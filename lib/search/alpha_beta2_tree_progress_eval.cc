// The alpha-beta tree on the classic evaluation.
#include "search/alpha_beta2_tree_impl.h"

namespace zuk::search {

template class AlphaBeta2Tree<eval::ProgressEval>;
template rating::MoveLogProb AlphaBeta2Tree<eval::ProgressEval>::pickNextMove<BLACK>();
template rating::MoveLogProb AlphaBeta2Tree<eval::ProgressEval>::pickNextMove<WHITE>();

}  // namespace zuk::search

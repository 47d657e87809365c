// The root searcher on the learned evaluation.
#include "search/alpha_beta2_driver_impl.h"

namespace zuk::search {

// Explicitly instantiating the class does not instantiate its member templates. So the BLACK and
// WHITE versions of searchRoot and searchRootMoves for this evaluation are named one by one below,
// and the member templates they call get instantiated through them.
template class AlphaBeta2<eval::ml::OpenMidEndingEval>;
template int AlphaBeta2<eval::ml::OpenMidEndingEval>::searchRoot<BLACK>(int, int, rating::MoveLogProb&, int);
template int AlphaBeta2<eval::ml::OpenMidEndingEval>::searchRoot<WHITE>(int, int, rating::MoveLogProb&, int);
template void AlphaBeta2<eval::ml::OpenMidEndingEval>::searchRootMoves<BLACK>(const rating::LogProbVector&, std::size_t,
                                                                              int&, int&, rating::MoveLogProb&, int&);
template void AlphaBeta2<eval::ml::OpenMidEndingEval>::searchRootMoves<WHITE>(const rating::LogProbVector&, std::size_t,
                                                                              int&, int&, rating::MoveLogProb&, int&);

}  // namespace zuk::search

// The root searcher on the classic evaluation.
#include "search/alpha_beta2_driver_impl.h"

namespace zuk::search {

// As with the learned evaluation, the class instantiation leaves the member templates out. The
// root entry and the null-window root loop are therefore instantiated here for each side, and the
// templates they call come along with them.
template class AlphaBeta2<eval::ProgressEval>;
template int AlphaBeta2<eval::ProgressEval>::searchRoot<BLACK>(int, int, rating::MoveLogProb&, int);
template int AlphaBeta2<eval::ProgressEval>::searchRoot<WHITE>(int, int, rating::MoveLogProb&, int);
template void AlphaBeta2<eval::ProgressEval>::searchRootMoves<BLACK>(const rating::LogProbVector&, std::size_t, int&,
                                                                     int&, rating::MoveLogProb&, int&);
template void AlphaBeta2<eval::ProgressEval>::searchRootMoves<WHITE>(const rating::LogProbVector&, std::size_t, int&,
                                                                     int&, rating::MoveLogProb&, int&);

}  // namespace zuk::search

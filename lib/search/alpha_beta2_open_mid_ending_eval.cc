// The root searcher on the learned evaluation.
#include "search/alpha_beta2_driver_impl.h"

namespace zuk::search {

template class AlphaBeta2<eval::ml::OpenMidEndingEval>;
template int AlphaBeta2<eval::ml::OpenMidEndingEval>::searchRoot<BLACK>(int, int, rating::MoveLogProb&, int);
template int AlphaBeta2<eval::ml::OpenMidEndingEval>::searchRoot<WHITE>(int, int, rating::MoveLogProb&, int);

}  // namespace zuk::search

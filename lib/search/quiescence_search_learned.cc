// The quiescence search on the learned evaluation.
#include "search/quiescence_search_impl.h"

namespace zuk::search {

ZUK_INSTANTIATE_QUIESCENCE_SEARCH(eval::ml::OpenMidEndingEval);

}  // namespace zuk::search

// The quiescence search on the classic evaluation.
#include "search/quiescence_search_impl.h"

namespace zuk::search {

ZUK_INSTANTIATE_QUIESCENCE_SEARCH(eval::ProgressEval);

}  // namespace zuk::search

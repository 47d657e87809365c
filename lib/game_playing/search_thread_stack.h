#ifndef ZUK_GAME_PLAYING_SEARCH_THREAD_STACK_H
#define ZUK_GAME_PLAYING_SEARCH_THREAD_STACK_H

#include <cstddef>

namespace zuk::game_playing {

// The stack every searching thread asks for: the game's search thread and the speculative run's.
// The searches recurse (alpha-beta plies, then quiescence plies, then chains of recaptures), each
// frame with its move list and copies of evaluation and position state, and the default stack of
// a thread (the process's limit on Linux, often 8 MiB) is not a bound they respect. The size is
// address space reserved, not memory used: pages are committed only when a search reaches them.
// It is meant to stay several times the deepest search's high-water mark.
inline constexpr std::size_t SEARCH_THREAD_STACK_BYTES = std::size_t{64} << 20;

}  // namespace zuk::game_playing

#endif

#ifndef ZUK_CORE_ASSERT_H
#define ZUK_CORE_ASSERT_H

#include <cstdio>
#include <cstdlib>

// ZUK_ASSERT stays in release builds: use it where the check is cheap next to the work.
// ZUK_DEBUG_ASSERT guards hot paths (make/undo, generation, evaluation) and vanishes in release.
#define ZUK_ASSERT(cond)                                                                  \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "assertion failed: %s at %s:%d\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

#ifdef ZUK_DEBUG
#define ZUK_DEBUG_ASSERT(cond) ZUK_ASSERT(cond)
#else
#define ZUK_DEBUG_ASSERT(cond) ((void)0)
#endif

#endif

/*
 * Gives the calling thread's kernel id on Linux and lowers a thread to nice 19 by that id,
 * ignoring failure; elsewhere both do nothing.
 */
#include "misc/thread_priority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zuk::misc {

long currentThreadId() {
#if defined(__linux__)
  return static_cast<long>(::syscall(SYS_gettid));
#else
  return 0;
#endif
}

void lowerThreadPriority(long threadId) {
#if defined(__linux__)
  constexpr int LOWEST = 19;
  if (threadId != 0) static_cast<void>(::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), LOWEST));
#else
  static_cast<void>(threadId);
#endif
}

}  // namespace zuk::misc

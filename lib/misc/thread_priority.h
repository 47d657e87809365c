#ifndef ZUK_MISC_THREAD_PRIORITY_H
#define ZUK_MISC_THREAD_PRIORITY_H

// The scheduling priority of the library's background threads: work that nothing waits on (a run on
// the opponent's time that has been let go, the background deletion) yields the processor to the
// move's own search on a loaded machine. Lowering is always allowed; nothing is raised again.

namespace zuk::misc {

// An id of the calling thread for lowerThreadPriority; 0 where threads cannot be told apart.
long currentThreadId();
// The lowest priority for the thread (nice 19 on Linux); nothing where that cannot be set, or for
// the id 0.
void lowerThreadPriority(long threadId);

}  // namespace zuk::misc

#endif

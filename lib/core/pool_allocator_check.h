#ifndef ZUK_CORE_POOL_ALLOCATOR_CHECK_H
#define ZUK_CORE_POOL_ALLOCATOR_CHECK_H

// The pool-allocator setting every unit of the library is compiled with. Objects from the
// fixed-size pools cross unit boundaries, so units built with different settings would free
// memory into the wrong allocator; a unit that depends on it constructs a PoolAllocatorCheck
// with its own setting in its static initialiser, which stops the process before main on a
// mismatch instead of corrupting the heap later.
#ifndef ZUK_POOL_ALLOCATOR
#define ZUK_POOL_ALLOCATOR 2
#endif

namespace zuk {

class PoolAllocatorCheck {
 public:
  static constexpr int LIBRARY_SETTING = 2;

  // Returns when value matches the library's setting; otherwise writes
  // "compile option error! POOL_ALLOCATOR inconsistency", the two values, and throws
  // std::logic_error with that message.
  explicit PoolAllocatorCheck(int value);
};

}  // namespace zuk

#endif

#ifndef ZUK_CORE_ALIGN16_NEW_H
#define ZUK_CORE_ALIGN16_NEW_H

#include <cstddef>

namespace zuk::misc {

// Base class without data whose class-specific allocation places objects on 16-byte boundaries
// (positions and searcher states use vector loads on their tables), also when they are created
// with a plain new-expression. The block asked from the global allocator is 16 bytes larger; the
// byte just before the returned address keeps its distance (1..16) from the block start.
class Align16New {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
  static void* operator new[](std::size_t size);
  static void operator delete[](void* p) noexcept;

  // Given the start of a block with 16 spare bytes: the first 16-aligned address above it, with
  // the distance stored in the byte before it.
  static void* alignBlock(void* block);
  // The inverse: the start of the block an aligned address came from.
  static void* blockOf(void* aligned);
};

}  // namespace zuk::misc

#endif

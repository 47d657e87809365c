/*
 * Stops a unit whose pool-allocator setting differs from the library's.
 */
#include "core/pool_allocator_check.h"

#include <iostream>
#include <stdexcept>

namespace zuk {

PoolAllocatorCheck::PoolAllocatorCheck(int value) {
  if (value == LIBRARY_SETTING) return;
  static const char* const message = "compile option error! POOL_ALLOCATOR inconsistency";
  // The message goes to the error stream first because the throw happens in a static initialiser,
  // before main, where nothing catches it.
  std::cerr << message << "\n" << value << " != " << LIBRARY_SETTING << "\n";
  throw std::logic_error(message);
}

}  // namespace zuk

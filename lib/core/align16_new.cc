/*
 * Each allocation asks the global allocator for 16 extra bytes and hands out a 16-aligned address
 * inside the block, with the byte before it holding the distance back, so delete can find the
 * block start.
 */
#include "core/align16_new.h"

#include <cstdint>
#include <new>

namespace zuk::misc {

void* Align16New::alignBlock(void* block) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  // Always move at least one byte so that there is room for the distance byte.
  const std::uintptr_t aligned = (start + 16) & ~std::uintptr_t{15};
  unsigned char* result = static_cast<unsigned char*>(block) + (aligned - start);
  result[-1] = static_cast<unsigned char>(aligned - start);
  return result;
}

void* Align16New::blockOf(void* aligned) {
  unsigned char* p = static_cast<unsigned char*>(aligned);
  return p - p[-1];
}

void* Align16New::operator new(std::size_t size) { return alignBlock(::operator new(size + 16)); }

void Align16New::operator delete(void* p) noexcept {
  if (p != nullptr) ::operator delete(blockOf(p));
}

void* Align16New::operator new[](std::size_t size) { return alignBlock(::operator new[](size + 16)); }

void Align16New::operator delete[](void* p) noexcept {
  if (p != nullptr) ::operator delete[](blockOf(p));
}

}  // namespace zuk::misc

#ifndef ZUK_CORE_NO_MORE_MEMORY_H
#define ZUK_CORE_NO_MORE_MEMORY_H

#include <stdexcept>

namespace zuk {

// Thrown when the process's memory use exceeds the configured limit.
class NoMoreMemory : public std::runtime_error {
 public:
  NoMoreMemory() : std::runtime_error("memory exhausted") {}
};

}  // namespace zuk

#endif

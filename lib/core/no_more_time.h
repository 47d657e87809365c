#ifndef ZUK_CORE_NO_MORE_TIME_H
#define ZUK_CORE_NO_MORE_TIME_H

#include <stdexcept>
#include <string>

namespace zuk::misc {

// Thrown out of a running search when its time or node limit has passed or a stop was requested;
// the searcher's caller catches it and answers with what the search found so far.
class NoMoreTime : public std::runtime_error {
 public:
  explicit NoMoreTime(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zuk::misc

#endif

#ifndef ZUK_TESTS_SUPPORT_TEXT_OF_H
#define ZUK_TESTS_SUPPORT_TEXT_OF_H

#include "core/basic_type.h"

#include <sstream>
#include <string>

namespace zuk::test {

// What operator<< writes for the value.
template <class T>
std::string textOf(const T& value) {
  std::ostringstream os;
  os << value;
  return os.str();
}

// What Move::print writes.
inline std::string moveText(Move m) {
  std::ostringstream os;
  m.print(os);
  return os.str();
}

}  // namespace zuk::test

#endif

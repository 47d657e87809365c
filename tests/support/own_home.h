#ifndef ZUK_TESTS_SUPPORT_OWN_HOME_H
#define ZUK_TESTS_SUPPORT_OWN_HOME_H

#include "temporary_directory.h"

#include <optional>
#include <string>

namespace zuk::test {

// HOME in a temporary directory of its own while it lives, so that the option file an engine
// writes on "setoption" lands there: it is seen by the test that looks for it and never touches
// the home of whoever runs the suite.
class OwnHome {
 public:
  OwnHome();
  ~OwnHome();
  OwnHome(const OwnHome&) = delete;
  OwnHome& operator=(const OwnHome&) = delete;

  std::string optionFile() const { return directory_.file("dravik.conf"); }

 private:
  TemporaryDirectory directory_;
  std::optional<std::string> saved_;
};

}  // namespace zuk::test

#endif

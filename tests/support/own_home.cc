/*
 * Points HOME at the owned temporary directory while the object lives, then restores or unsets it.
 */
#include "own_home.h"

#include <cstdlib>

namespace zuk::test {

OwnHome::OwnHome() {
  if (const char* home = std::getenv("HOME")) saved_ = home;
  ::setenv("HOME", directory_.path().c_str(), 1);
}

OwnHome::~OwnHome() {
  if (saved_)
    ::setenv("HOME", saved_->c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace zuk::test

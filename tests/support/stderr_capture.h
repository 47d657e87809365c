#ifndef ZUK_TESTS_SUPPORT_STDERR_CAPTURE_H
#define ZUK_TESTS_SUPPORT_STDERR_CAPTURE_H

#include <iostream>
#include <sstream>
#include <string>

namespace zuk::test {

// Collects what is written to std::cerr while it lives, and puts the stream back afterwards.
class StderrCapture {
 public:
  StderrCapture() : saved_(std::cerr.rdbuf(captured_.rdbuf())) {}
  ~StderrCapture() { std::cerr.rdbuf(saved_); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string text() const { return captured_.str(); }

 private:
  std::ostringstream captured_;
  std::streambuf* saved_;
};

}  // namespace zuk::test

#endif

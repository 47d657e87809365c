#include "output.h"

#include <cstdio>
#include <iostream>
#include <mutex>

namespace front_end {
namespace {

std::mutex& outputMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void writeLine(const std::string& line) {
  const std::string whole = line + "\n";
  std::lock_guard<std::mutex> lock(outputMutex());
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

void writeError(const std::string& message) {
  const std::string whole = message + "\n";
  std::lock_guard<std::mutex> lock(outputMutex());
  std::cerr.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  std::cerr.flush();
}

std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace front_end

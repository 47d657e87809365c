/*
 * Writes each line to standard output or standard error under one shared mutex, the line and its
 * feed built before locking and sent in one call, then flushed. While a test sink is set, output
 * lines go into it instead, and it is read under that same mutex.
 */
#include "misc/line_output.h"

#include <cstdio>
#include <iostream>
#include <mutex>

namespace zuk::misc {
namespace {

// A function-local static, so the mutex is built at its first use whatever order the statics of
// other units start in.
std::mutex& outputMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string* capturedOutput = nullptr;

}  // namespace

void writeOutputLine(const std::string& line) {
  const std::string whole = line + "\n";
  std::lock_guard<std::mutex> lock(outputMutex());
  if (capturedOutput != nullptr) {
    *capturedOutput += whole;
    return;
  }
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

void writeErrorLine(const std::string& line) {
  const std::string whole = line + "\n";
  std::lock_guard<std::mutex> lock(outputMutex());
  std::cerr.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  std::cerr.flush();
}

void captureOutputLinesForTesting(std::string* sink) {
  std::lock_guard<std::mutex> lock(outputMutex());
  capturedOutput = sink;
}

std::string capturedOutputFromForTesting(const std::string& sink, std::size_t from) {
  std::lock_guard<std::mutex> lock(outputMutex());
  return from < sink.size() ? sink.substr(from) : std::string();
}

}  // namespace zuk::misc

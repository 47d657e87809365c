#include "core/platform.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace zuk {

std::int64_t nowMilliseconds() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::int64_t steadyMilliseconds() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace misc {
namespace {

long pageSize() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? size : 0;
}

// Reads a small /proc file whole with plain system calls: the search timer asks for the resident
// memory often, and a stream object per reading would cost more than the reading itself.
bool readSmallFile(const char* path, char* buffer, std::size_t capacity) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t used = 0;
  while (used + 1 < capacity) {
    const ssize_t got = ::read(fd, buffer + used, capacity - 1 - used);
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  buffer[used] = '\0';
  return used > 0;
}

// /proc/self/statm: "size resident shared ..." counted in pages.
std::size_t residentFromStatm() {
  char text[256];
  if (!readSmallFile("/proc/self/statm", text, sizeof text)) return 0;
  unsigned long long sizePages = 0, residentPages = 0;
  if (std::sscanf(text, "%llu %llu", &sizePages, &residentPages) != 2) return 0;
  return static_cast<std::size_t>(residentPages * static_cast<unsigned long long>(pageSize()));
}

// /proc/self/status: a "VmRSS:   1234 kB" line; used when statm is unavailable.
std::size_t residentFromStatus() {
  char text[4096];
  if (!readSmallFile("/proc/self/status", text, sizeof text)) return 0;
  const char* line = std::strstr(text, "VmRSS:");
  if (line == nullptr) return 0;
  unsigned long long kibibytes = 0;
  if (std::sscanf(line + 6, "%llu", &kibibytes) != 1) return 0;
  return static_cast<std::size_t>(kibibytes * 1024);
}

}  // namespace

std::size_t residentMemoryBytes() {
  const std::size_t bytes = residentFromStatm();
  return bytes != 0 ? bytes : residentFromStatus();
}

std::uint64_t totalPhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  if (pages <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize());
}

int processorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 0;
}

std::uint64_t readCycleCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count());
#endif
}

bool writeAll(int fd, const char* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace misc
}  // namespace zuk

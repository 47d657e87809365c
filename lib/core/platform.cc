#include "core/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace zuk::misc {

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

namespace {

std::int64_t microsecondsOf(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

std::int64_t steadyMicroseconds() { return microsecondsOf(CLOCK_MONOTONIC); }

std::int64_t threadProcessorMicroseconds() { return microsecondsOf(CLOCK_THREAD_CPUTIME_ID); }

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
    // A write that takes nothing sets no errno of its own: it counts as the device's refusal.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

std::string systemReason(int error) { return std::generic_category().message(error); }

std::string tooLargeReason(std::uint64_t size, std::uint64_t maxBytes) {
  return "the file holds " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
         " its format can hold";
}

}  // namespace

BoundedFile::BoundedFile(const std::string& path, std::uint64_t maxBytes, BeforeOpening beforeOpening)
    : path_(path), maxBytes_(maxBytes) {
  // The path first: a file that is not regular is never opened (opening a FIFO for reading waits
  // for a writer; opening a device may act on it).
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    const int error = errno;
    refuse(error == ENOENT ? Refusal::Missing : Refusal::Unopenable, systemReason(error));
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    refuse(Refusal::NotRegular, "not a regular file");
    return;
  }
  if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    refuse(Refusal::TooLarge, tooLargeReason(static_cast<std::uint64_t>(status.st_size), maxBytes));
    return;
  }
  if (beforeOpening != nullptr) beforeOpening(path);
  // Then what was opened, without waiting: the name may have been given to another file since.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    refuse(error == ENOENT ? Refusal::Missing : Refusal::Unopenable, systemReason(error));
    return;
  }
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    refuse(Refusal::NotRegular, "not a regular file");
    return;
  }
  if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    ::close(descriptor);
    refuse(Refusal::TooLarge, tooLargeReason(static_cast<std::uint64_t>(status.st_size), maxBytes));
    return;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  descriptor_ = descriptor;
  size_ = static_cast<std::uint64_t>(status.st_size);
}

BoundedFile::BoundedFile(BoundedFile&& other) noexcept
    : path_(std::move(other.path_)),
      maxBytes_(other.maxBytes_),
      descriptor_(std::exchange(other.descriptor_, -1)),
      size_(other.size_),
      refusal_(other.refusal_),
      reason_(std::move(other.reason_)),
      readError_(other.readError_) {}

BoundedFile& BoundedFile::operator=(BoundedFile&& other) noexcept {
  if (this == &other) return *this;
  if (descriptor_ >= 0) ::close(descriptor_);
  path_ = std::move(other.path_);
  maxBytes_ = other.maxBytes_;
  descriptor_ = std::exchange(other.descriptor_, -1);
  size_ = other.size_;
  refusal_ = other.refusal_;
  reason_ = std::move(other.reason_);
  readError_ = other.readError_;
  return *this;
}

BoundedFile::~BoundedFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void BoundedFile::refuse(Refusal refusal, std::string reason) {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  refusal_ = refusal;
  reason_ = std::move(reason);
}

std::size_t BoundedFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) const {
  if (descriptor_ < 0) return 0;
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(descriptor_, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError_ = errno;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool BoundedFile::readAll(std::string& text) {
  text.clear();
  if (descriptor_ < 0) return false;
  // The size found at the opening, and one byte more to see whether the file has grown since.
  text.resize(static_cast<std::size_t>(size_) + 1);
  std::size_t used = readAt(0, text.data(), text.size());
  // A file that grew within the bound is read on in pieces; past the bound it is refused.
  while (used == text.size() && text.size() <= maxBytes_) {
    text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes_ + 1, text.size() * 2 + 4096)));
    const std::size_t more = readAt(used, text.data() + used, text.size() - used);
    if (more == 0) break;
    used += more;
  }
  if (readError_ != 0 || used > maxBytes_) {
    text.clear();
    if (readError_ != 0)
      refuse(Refusal::ReadFailed, systemReason(readError_));
    else
      refuse(Refusal::TooLarge, tooLargeReason(used, maxBytes_));
    return false;
  }
  text.resize(used);
  return true;
}

}  // namespace zuk::misc

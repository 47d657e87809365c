#include "misc/counted_reads.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zuk::misc {
namespace {

ssize_t readOnce(int descriptor, char* into, std::size_t most) {
  for (;;) {
    const ssize_t got = ::read(descriptor, into, most);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool wouldBlock(ssize_t got) { return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK); }

}  // namespace

long CountedReads::waitingBytes() const {
  int count = 0;
  if (::ioctl(descriptor_, FIONREAD, &count) != 0) return -1;
  return count;
}

ssize_t CountedReads::read(char* into, std::size_t most) {
  for (;;) {
    // Waiting for input takes no lock: the other side may look while nothing has come.
    pollfd ready{descriptor_, POLLIN, 0};
    if (::poll(&ready, 1, -1) < 0 && errno == EINTR) continue;
    std::unique_lock<std::mutex> lock(mutex_);
    const long waiting = waitingBytes();
    if (waiting > 0) {
      const ssize_t got = readOnce(descriptor_, into, std::min<std::size_t>(most, static_cast<std::size_t>(waiting)));
      if (got > 0) taken_ += static_cast<std::uint64_t>(got);
      // Bytes another reader of a shared descriptor took first: wait again.
      if (wouldBlock(got)) continue;
      return got;
    }
    // The end (poll woke with nothing to count), or a descriptor that counts nothing.
    uncountedRead_ = true;
    lock.unlock();
    const ssize_t got = readOnce(descriptor_, into, most);
    const int error = errno;
    lock.lock();
    uncountedRead_ = false;
    if (got > 0) taken_ += static_cast<std::uint64_t>(got);
    if (wouldBlock(got)) continue;
    errno = error;
    return got;
  }
}

void CountedReads::decideAt(std::uint64_t offset, const std::function<void(bool writtenPast)>& decide) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Once closed, everything written was read.
  const bool waiting = !closed_ && (uncountedRead_ || waitingBytes() != 0);
  decide(taken_ > offset || waiting);
}

void CountedReads::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  closed_ = true;
  ::close(descriptor_);
}

}  // namespace zuk::misc

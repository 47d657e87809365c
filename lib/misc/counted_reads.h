#ifndef ZUK_MISC_COUNTED_READS_H
#define ZUK_MISC_COUNTED_READS_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

// The reads of an input descriptor, counted, so that another thread can tell at one instant
// whether anything was written past a given byte: what a read has taken and what still waits in
// the descriptor are looked at together, while no read can move bytes from the one to the other.
// A read therefore waits for input with poll, outside the lock, and takes the bytes under it
// without waiting: no more than the descriptor says are there. Where it cannot say (a device that
// answers no count, the end of the input), the read runs outside the lock, and while it runs
// nothing is known of what it takes: the question is answered "written" then.
namespace zuk::misc {

class CountedReads {
 public:
  // The descriptor is not owned until close().
  explicit CountedReads(int descriptor) : descriptor_(descriptor) {}

  // Up to `most` bytes once some have come, as read(2) returns them: the count, 0 at the end, -1
  // with errno on an error. An interrupted read is read again; a descriptor set not to block is
  // waited on rather than taken to have ended.
  ssize_t read(char* into, std::size_t most);
  // Runs `decide` with whether any byte past `offset` (counted from the first byte read) had been
  // written: read already, or waiting to be read. No read takes a byte while it runs, so a byte
  // read after it was written after it: what `decide` stores is seen by whatever looks at those
  // bytes once they are read.
  void decideAt(std::uint64_t offset, const std::function<void(bool writtenPast)>& decide) const;
  // Closes the descriptor: nothing more will be read.
  void close();

 private:
  // What waits in the descriptor: its count of bytes, or -1 where it gives none.
  long waitingBytes() const;

  const int descriptor_;
  mutable std::mutex mutex_;
  std::uint64_t taken_ = 0;
  // A read runs whose bytes could not be counted ahead.
  bool uncountedRead_ = false;
  bool closed_ = false;
};

}  // namespace zuk::misc

#endif

#ifndef ZUK_CORE_PLATFORM_H
#define ZUK_CORE_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <string>

// The few facts the library needs from the operating system, behind one small interface so that
// nothing else includes system headers: clocks, memory and processors, whole writes, and the one
// way the loaders open the files of the library's home. Every reading is best effort: a reading
// that fails gives 0, and callers treat 0 as "no measurement".
namespace zuk::misc {

// Wall-clock time in milliseconds since the epoch. It is wall time (not a steady clock) because
// the timers compare it with times taken by other parts of the program and logged with games.
std::int64_t nowMilliseconds();

// Milliseconds of a clock that never jumps (not the calendar's): for spans, such as the time since
// a move request was read.
std::int64_t steadyMilliseconds();

// Microseconds of a clock that never jumps, and microseconds of processor time the calling thread
// has had: the difference between two spans of them is the time the thread waited for a processor
// (or slept).
std::int64_t steadyMicroseconds();
std::int64_t threadProcessorMicroseconds();

// Bytes of this process currently resident in physical memory; 0 when they cannot be read.
std::size_t residentMemoryBytes();

// Total physical memory of the machine in bytes; 0 when it cannot be read.
std::uint64_t totalPhysicalMemoryBytes();

// Number of processors online; 0 when it cannot be read.
int processorCount();

// A fast, monotonically increasing tick count for benchmarks: the processor's time-stamp counter
// where the processor has one, else nanoseconds of a steady clock.
std::uint64_t readCycleCounter();

// Writes all of size bytes to the file descriptor, going on after interrupted and partial writes.
// False when the descriptor refuses (a closed pipe, a full device) before everything is written,
// with errno telling why.
bool writeAll(int fd, const char* data, std::size_t size);

// A file opened for reading only once it is known to be a regular file within the size its
// format can hold: every loader of the library's home opens its file with it. A FIFO (whose
// opening would wait for a writer for good), a directory or a device is refused before it is
// opened, and a file larger than the bound before a byte of it is read. The kind and the size
// are checked on the path first and again on what was opened, so a file swapped in between is
// refused too; opening never waits.
class BoundedFile {
 public:
  enum class Refusal {
    None,
    Missing,     // nothing of that name (ENOENT)
    Unopenable,  // there, but the system refuses to open it (no permission, a loop of links)
    NotRegular,  // a directory, a FIFO, a device, a socket
    TooLarge,    // more bytes than maxBytes
    ReadFailed,  // an error while reading (readAll)
  };

  // What runs between the check of the path and the opening, where another file may take the
  // name: a test hands in the swap it wants met there.
  using BeforeOpening = void (*)(const std::string& path);

  BoundedFile(const std::string& path, std::uint64_t maxBytes, BeforeOpening beforeOpening = nullptr);
  BoundedFile(BoundedFile&& other) noexcept;
  BoundedFile& operator=(BoundedFile&& other) noexcept;
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;
  ~BoundedFile();

  bool isOpen() const { return descriptor_ >= 0; }
  Refusal refusal() const { return refusal_; }
  // Why the file is not open, as a clause after its name: "not a regular file", "the file holds
  // N bytes, more than the M its format can hold", or the system's reason ("Permission denied",
  // "No such file or directory"); empty when it is open.
  const std::string& reason() const { return reason_; }
  const std::string& path() const { return path_; }
  // The size found when it was opened.
  std::uint64_t size() const { return size_; }

  // Reads up to `count` bytes at `offset`, going on after interrupted and partial reads: the
  // bytes read, fewer at the file's end or on an error (which readAll then reports). Nothing on a
  // file that is not open.
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) const;
  // The whole file, never more than the bound: false (ReadFailed, or TooLarge for a file that
  // grew past it) when it cannot be read whole.
  bool readAll(std::string& text);

 private:
  void refuse(Refusal refusal, std::string reason);

  std::string path_;
  std::uint64_t maxBytes_ = 0;
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
  Refusal refusal_ = Refusal::None;
  std::string reason_;
  mutable int readError_ = 0;  // errno of the first failed read
};

}  // namespace zuk::misc

#endif

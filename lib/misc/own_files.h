#ifndef ZUK_MISC_OWN_FILES_H
#define ZUK_MISC_OWN_FILES_H

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// The files a program writes for its user (a log of its input, a game's record) under names the
// user gives. A name may lead anywhere: to a FIFO, whose opening waits for a reader for good; to
// a device of endless bytes; to a directory; to a link swapped in while the file is written. So
// each file is opened without waiting and checked on what was opened, not only on its name, and
// once opened it is written through its own descriptor to the end, never reopened by name.
namespace zuk::misc {

// What stands at a path, its links followed.
enum class FileKind { Missing, Regular, Directory, Fifo, Device, Socket, Unreadable };

// The kind at the path; `error` gets the system's errno when it cannot be told (Unreadable).
FileKind fileKindAt(const std::string& path, int* error = nullptr);
// What a file that is not regular is, for a reason: "a directory", "a FIFO", "a device", "a
// socket"; empty for Missing, Regular and Unreadable.
std::string fileKindName(FileKind kind);
// The system's reason for an errno ("Permission denied").
std::string systemReason(int error);

// A file that whole lines are added to and nothing else: opened for appending (created when
// missing, never emptied), each line with its line feed handed to the system in one write, so
// that processes sharing the file (two engines with one input log) lose none of each other's
// lines and never cut one. Only a regular file is taken: a FIFO, a device, a directory or a
// socket is refused before it is opened and again on what was opened, and opening never waits.
class LineAppendFile {
 public:
  LineAppendFile() = default;
  explicit LineAppendFile(const std::string& path);
  LineAppendFile(LineAppendFile&& other) noexcept;
  LineAppendFile& operator=(LineAppendFile&& other) noexcept;
  LineAppendFile(const LineAppendFile&) = delete;
  LineAppendFile& operator=(const LineAppendFile&) = delete;
  ~LineAppendFile();

  bool isOpen() const { return descriptor_ >= 0; }
  // Why it is not open ("it is a FIFO, not a regular file", or the system's reason), or the
  // system's reason for the last line refused ("No space left on device").
  const std::string& reason() const { return reason_; }
  // The line and a line feed; false when the system refused them (a full disk), whose reason
  // reason() then gives. A line already holding a line feed is written as given.
  bool append(std::string_view line);
  void close();

 private:
  int descriptor_ = -1;
  std::string reason_;
};

// An output stream over a file descriptor that it owns and closes. Bytes are kept in a buffer
// until a flush (or a full buffer) hands them to the system; a write the system refuses sets the
// stream's badbit. A descriptor of -1 makes a stream that fails every write.
class DescriptorStream : public std::ostream {
 public:
  explicit DescriptorStream(int descriptor);
  ~DescriptorStream() override;
  DescriptorStream(const DescriptorStream&) = delete;
  DescriptorStream& operator=(const DescriptorStream&) = delete;

  // Writes the file again from its start: what is buffered is dropped, a regular file is emptied
  // through the descriptor (whatever its name now leads to is left alone) and the stream's state
  // cleared; other files (a device) are written on. False when the file could not be emptied.
  bool restart();
  // The system's reason for the first write (or emptying) the file refused ("No space left on
  // device"); empty while none was refused.
  std::string failure() const;

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int descriptor);
    ~Buffer() override;
    int descriptor() const { return descriptor_; }
    void drop() { setp(space_, space_ + sizeof space_); }
    // The errno of the first refusal, kept for the reason: a stream's state holds no errno.
    int error() const { return error_; }
    void keepError(int error) {
      if (error_ == 0) error_ = error;
    }

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool flushBuffer();

    int descriptor_;
    int error_ = 0;
    char space_[4096];
  };

  Buffer buffer_;
};

}  // namespace zuk::misc

#endif

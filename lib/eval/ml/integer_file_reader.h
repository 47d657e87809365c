#ifndef ZUK_EVAL_ML_INTEGER_FILE_READER_H
#define ZUK_EVAL_ML_INTEGER_FILE_READER_H

#include <cstdint>
#include <string>

namespace zuk::eval::ml {

// Reads the learned data's text files: decimal integers (an optional sign, then digits)
// separated by any whitespace. The whole file is read into memory first and parsed by hand,
// since four million integers through a stream's operator>> take several times as long.
//
// The file is opened as every file of the library's home is (misc::BoundedFile): a file that is
// not a regular file (a directory, a FIFO, a device) or that holds more bytes than its format can
// (maxBytes, integerFileMaxBytes below) is refused before anything is read.
//
// The first read that fails (no file, a directory or other non-regular file, a file too large
// for its format, end of text before
// a number, a character that cannot start a number, a value outside the signed 32-bit range or
// outside the range the caller gives) fails every read after it: those consume nothing and give
// 0, so a loader can run all its steps on a broken file and tell afterwards where reading
// stopped. A loader that has read all it expects calls expectEnd, which fails on anything but
// whitespace after the last integer: a file with more numbers than its format is not the file
// the loader was written for.
// The most bytes a file of `integers` integers can take: the longest integer the reader takes
// within 32 bits is 11 characters ("-2147483648"), and each is allowed 32 bytes, which leaves
// room for a sign, leading zeros, line ends of any kind and blank lines between them.
inline constexpr std::uint64_t INTEGER_FILE_BYTES_PER_INTEGER = 32;
constexpr std::uint64_t integerFileMaxBytes(long integers) {
  return static_cast<std::uint64_t>(integers) * INTEGER_FILE_BYTES_PER_INTEGER;
}

class IntegerFileReader {
 public:
  enum class Failure { None, NoFile, NotAFile, TooLarge, EndOfFile, NotANumber, OutOfRange, TooMany };

  IntegerFileReader(const std::string& path, std::uint64_t maxBytes);

  // The next integer, or 0 once reading has failed.
  std::int32_t next();
  // The next integer when it lies in low..high; otherwise reading fails with OutOfRange and the
  // failure text names the range.
  std::int32_t next(std::int32_t low, std::int32_t high);
  // Fails with TooMany unless only whitespace is left.
  void expectEnd();

  bool failed() const { return failure_ != Failure::None; }
  Failure failure() const { return failure_; }
  // How many integers were read before the failure (all of them when there was none).
  long integersRead() const { return count_; }
  // Where and why reading stopped, naming the file: empty when it did not.
  std::string failureText() const;

 private:
  std::string path_;
  std::string refusal_;  // why the file was refused unread: too large, or the system's reason
  std::string text_;
  std::size_t at_ = 0;
  long count_ = 0;
  Failure failure_ = Failure::None;
  std::int64_t low_ = INT32_MIN;  // the range of the read that failed OutOfRange
  std::int64_t high_ = INT32_MAX;
};

}  // namespace zuk::eval::ml

#endif

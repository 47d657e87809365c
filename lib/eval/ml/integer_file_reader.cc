/*
 * Loads a whole file through misc::BoundedFile in the constructor, then hands out its integers one
 * at a time. at_ marks the next unread character and count_ the integers handed out so far. Each
 * read first checks failed(), so the first failure recorded in failure_ ends all reading.
 * failureText builds its message from count_, the path and, for range failures, low_ and high_.
 */
#include "eval/ml/integer_file_reader.h"

#include "core/platform.h"

#include <limits>

namespace zuk::eval::ml {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

IntegerFileReader::IntegerFileReader(const std::string& path, std::uint64_t maxBytes) : path_(path) {
  misc::BoundedFile file(path, maxBytes);
  // Any refusal other than the two named below is reported as NoFile, together with the file's
  // reason.
  if (file.isOpen() && file.readAll(text_)) return;
  switch (file.refusal()) {
    case misc::BoundedFile::Refusal::NotRegular: failure_ = Failure::NotAFile; return;
    case misc::BoundedFile::Refusal::TooLarge:
      failure_ = Failure::TooLarge;
      refusal_ = file.reason();
      return;
    default:
      failure_ = Failure::NoFile;
      refusal_ = file.reason();
      return;
  }
}

std::int32_t IntegerFileReader::next() {
  if (failed()) return 0;
  const std::size_t size = text_.size();
  while (at_ < size && isSpace(text_[at_])) ++at_;
  if (at_ == size) {
    failure_ = Failure::EndOfFile;
    return 0;
  }
  std::size_t p = at_;
  const bool negative = text_[p] == '-';
  // A sign is taken only before digits: a lone sign, or a sign before a non-digit, fails with
  // NotANumber and leaves at_ where it was.
  if (text_[p] == '-' || text_[p] == '+') ++p;
  if (p == size || !isDigit(text_[p])) {
    failure_ = Failure::NotANumber;
    return 0;
  }
  // The magnitude of the most negative value is one more than the largest positive one.
  const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  for (; p < size && isDigit(text_[p]); ++p) {
    magnitude = magnitude * 10 + (text_[p] - '0');
    // Checking after each digit keeps magnitude below about 2.2e10, so long runs of digits never
    // overflow the 64-bit sum; leading zeros add nothing.
    if (magnitude > limit) {
      failure_ = Failure::OutOfRange;
      return 0;
    }
  }
  // at_ moves only on success, so a failed read leaves it at the start of the bad token.
  at_ = p;
  ++count_;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t IntegerFileReader::next(std::int32_t low, std::int32_t high) {
  const std::size_t start = at_;
  const std::int32_t value = next();
  if (failed() || (low <= value && value <= high)) return value;
  // The integer counts as not read: the failure text names its place and the range.
  at_ = start;
  --count_;
  failure_ = Failure::OutOfRange;
  low_ = low;
  high_ = high;
  return 0;
}

void IntegerFileReader::expectEnd() {
  if (failed()) return;
  while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
  if (at_ < text_.size()) failure_ = Failure::TooMany;
}

std::string IntegerFileReader::failureText() const {
  // count_ leaves out the failing integer, so it is that integer's index counting from 0; for
  // EndOfFile and TooMany it is the number of integers read.
  const std::string at = std::to_string(count_);
  switch (failure_) {
    case Failure::None: return "";
    case Failure::NoFile: return path_ + ": the file cannot be read (" + refusal_ + ")";
    case Failure::NotAFile: return path_ + ": not a regular file";
    case Failure::TooLarge: return path_ + ": " + refusal_;
    case Failure::EndOfFile: return path_ + ": the file ends after " + at + " integers";
    case Failure::NotANumber: return path_ + ": integer " + at + " (counting from 0) is not a number";
    case Failure::OutOfRange:
      // The default range remains only when the plain next() overflowed 32 bits.
      if (low_ == INT32_MIN && high_ == INT32_MAX)
        return path_ + ": integer " + at + " (counting from 0) is outside the 32-bit range";
      return path_ + ": integer " + at + " (counting from 0) is outside " + std::to_string(low_) + ".." +
             std::to_string(high_);
    case Failure::TooMany: return path_ + ": more than the " + at + " integers expected";
  }
  return "";
}

}  // namespace zuk::eval::ml

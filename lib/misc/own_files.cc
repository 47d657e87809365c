/*
 * Opens and writes the files a user names, checking what a path leads to before opening and again
 * on the opened descriptor, so that a FIFO, device, directory or socket is refused. LineAppendFile
 * owns an append-only descriptor and hands each line with its feed to writeAll in one call,
 * keeping the system's reason for a refusal in reason_. DescriptorStream is an ostream whose
 * Buffer collects up to 4096 bytes and passes them to writeAll when full, on flush and on
 * destruction, keeping the first errno so failure() can name it. fileKindAt, fileKindName and
 * systemReason supply the kinds and texts both classes use in their reasons.
 */
#include "misc/own_files.h"

#include "core/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace zuk::misc {
namespace {

// stat follows links, so this sees the final target; any mode that is not regular, directory, FIFO
// or socket is reported as a device.
FileKind kindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return FileKind::Regular;
  if (S_ISDIR(status.st_mode)) return FileKind::Directory;
  if (S_ISFIFO(status.st_mode)) return FileKind::Fifo;
  if (S_ISSOCK(status.st_mode)) return FileKind::Socket;
  return FileKind::Device;
}

std::string notRegularReason(FileKind kind) { return "it is " + fileKindName(kind) + ", not a regular file"; }

}  // namespace

// Only a failure other than ENOENT writes to error, and only when the pointer is not null; a
// missing path leaves it untouched.
FileKind fileKindAt(const std::string& path, int* error) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return kindOf(status);
  if (errno == ENOENT) return FileKind::Missing;
  if (error != nullptr) *error = errno;
  return FileKind::Unreadable;
}

std::string fileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Directory: return "a directory";
    case FileKind::Fifo: return "a FIFO";
    case FileKind::Device: return "a device";
    case FileKind::Socket: return "a socket";
    default: return "";
  }
}

std::string systemReason(int error) { return std::generic_category().message(error); }

// reason_ stays empty on success. Missing and Unreadable paths go on to open, which creates the
// file or gives the system's reason.
LineAppendFile::LineAppendFile(const std::string& path) {
  // The name first: a FIFO or a device is never opened (opening either may wait or act).
  const FileKind named = fileKindAt(path);
  if (named != FileKind::Missing && named != FileKind::Regular && named != FileKind::Unreadable) {
    reason_ = notRegularReason(named);
    return;
  }
  // Then what was opened, without waiting: the name may lead elsewhere since.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    reason_ = systemReason(errno);
    return;
  }
  struct stat status {};
  // Whatever the name led to, the opened descriptor must be a regular file, otherwise it is closed
  // at once and never kept.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    reason_ = notRegularReason(kindOf(status));
    return;
  }
  descriptor_ = descriptor;
}

// The moved-from object is left at -1, so its destructor closes nothing.
LineAppendFile::LineAppendFile(LineAppendFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), reason_(std::move(other.reason_)) {}

LineAppendFile& LineAppendFile::operator=(LineAppendFile&& other) noexcept {
  // Without this test a self-move would close its own descriptor and then keep -1.
  if (this == &other) return *this;
  close();
  descriptor_ = std::exchange(other.descriptor_, -1);
  reason_ = std::move(other.reason_);
  return *this;
}

LineAppendFile::~LineAppendFile() { close(); }

void LineAppendFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

bool LineAppendFile::append(std::string_view line) {
  if (descriptor_ < 0) return false;
  std::string whole(line);
  // "abc" becomes "abc\n", "abc\n" is kept as is, and an empty line becomes "\n" alone.
  if (whole.empty() || whole.back() != '\n') whole += '\n';
  // One call for the whole line: with O_APPEND the system puts it at the file's end as one piece.
  if (writeAll(descriptor_, whole.data(), whole.size())) return true;
  reason_ = systemReason(errno);
  return false;
}

DescriptorStream::Buffer::Buffer(int descriptor) : descriptor_(descriptor) { drop(); }

DescriptorStream::Buffer::~Buffer() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool DescriptorStream::Buffer::flushBuffer() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  // Nothing pending counts as written without a call; pending bytes on a -1 descriptor fail and
  // are kept as EBADF.
  const bool written = pending == 0 || (descriptor_ >= 0 && writeAll(descriptor_, pbase(), pending));
  if (!written) keepError(descriptor_ >= 0 ? errno : EBADF);
  // The put area is reset even after a refusal, so bytes that failed are discarded rather than
  // retried.
  drop();
  return written;
}

DescriptorStream::Buffer::int_type DescriptorStream::Buffer::overflow(int_type c) {
  if (!flushBuffer()) return traits_type::eof();
  // A flush request with eof succeeds without storing a byte; otherwise the emptied buffer always
  // has room for c.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

// A -1 here makes the ostream's flush set badbit.
int DescriptorStream::Buffer::sync() { return flushBuffer() ? 0 : -1; }

DescriptorStream::DescriptorStream(int descriptor) : std::ostream(nullptr), buffer_(descriptor) {
  // The buffer member is built after the ostream base, so it is attached here; rdbuf clears the
  // state, which is why badbit for -1 is set after it.
  rdbuf(&buffer_);
  if (descriptor < 0) setstate(std::ios::badbit);
}

// Pending bytes are flushed first; buffer_ is destroyed after this body and closes the descriptor
// then.
DescriptorStream::~DescriptorStream() { buffer_.pubsync(); }

bool DescriptorStream::restart() {
  // Dropped before truncating, so bytes buffered for the old content never land in the emptied
  // file.
  buffer_.drop();
  const int descriptor = buffer_.descriptor();
  if (descriptor < 0) return false;
  struct stat status {};
  // A non-regular file, or one fstat cannot read, is not truncated; only the stream's state is
  // cleared.
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    if (::ftruncate(descriptor, 0) != 0 || ::lseek(descriptor, 0, SEEK_SET) != 0) {
      buffer_.keepError(errno);
      setstate(std::ios::badbit);
      return false;
    }
  }
  clear();
  return true;
}

std::string DescriptorStream::failure() const {
  return buffer_.error() == 0 ? std::string() : systemReason(buffer_.error());
}

}  // namespace zuk::misc

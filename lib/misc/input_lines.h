#ifndef ZUK_MISC_INPUT_LINES_H
#define ZUK_MISC_INPUT_LINES_H

#include "misc/counted_reads.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Lines of a program's input (a pipe from a GUI, a file of commands), read in blocks with plain
// system calls. A stream read byte by byte (an unbuffered standard input) costs one system call
// a byte, which a busy machine charges to every command; a block of a few KiB costs one call for
// a whole exchange. A line has a bound: past it the line is refused and the rest of it skipped
// to its line end unread into memory, so that input without line ends (a device of zero bytes,
// a file of gigabytes) holds the reader's memory to the bound.
namespace zuk::misc {

// One line as the reader hands it on.
struct InputLine {
  enum class Kind {
    Line,     // a whole line, without its line feed
    TooLong,  // a line past the bound: `text` holds its first bytes, `length` all of them
    End,      // the end of the input (or a read that failed: `error`)
  };
  Kind kind = Kind::End;
  std::string text;
  std::uint64_t length = 0;
  int error = 0;
  // The steady clock (milliseconds) when the reading thread of InputLines took the line in, 0 from
  // a LineReader alone: on a busy machine the thread that carries the line out may run much later,
  // and a "go" is timed from when it came.
  std::int64_t readAt = 0;
  // Where the line's bytes lie in the input, its line feed included, counted from the input's first
  // byte: the next line begins where this one ends.
  std::uint64_t beginsAt = 0;
  std::uint64_t endsAt = 0;
};

// Reads the lines of a file descriptor it does not own, a block at a time. A descriptor set
// not to block is waited on (poll) rather than spun on; an interrupted read is read again. The
// last line may lack its line feed. A UTF-8 byte-order mark that opens the input (a file saved by
// an editor that writes one) is dropped from the first line; anywhere else it is a line's bytes.
class LineReader {
 public:
  static constexpr std::size_t BlockBytes = 4096;
  // Bytes read at once while a line past the bound is skipped: gigabytes without a line end pass
  // in a second, not in a read call every 4 KiB.
  static constexpr std::size_t SkippingBlockBytes = 64 * 1024;
  // The first bytes of a line past the bound that are kept to name it.
  static constexpr std::size_t KeptBytesOfALongLine = 256;

  LineReader(int descriptor, std::size_t longestLine);
  // Reads through the counted reads given, which outlive the reader.
  LineReader(CountedReads& reads, std::size_t longestLine);

  InputLine next();
  // Whether next() has its line without reading: a line end is in the block taken, or the input
  // has ended.
  bool holdsNextLine() const;

 private:
  // Takes the next block; false at the end of the input or on an error.
  bool fill();
  void append(const char* bytes, std::size_t count);
  // The line taken so far, ending at the offset given.
  InputLine finishLine(std::uint64_t endsAt);

  std::unique_ptr<CountedReads> ownReads_;
  CountedReads& reads_;
  std::size_t longestLine_;
  std::vector<char> block_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  // Bytes of the blocks before the one taken, and where the next line begins.
  std::uint64_t blockAt_ = 0;
  std::uint64_t lineAt_ = 0;
  bool ended_ = false;
  int error_ = 0;
  std::string line_;
  std::uint64_t length_ = 0;
  bool tooLong_ = false;
  bool firstLine_ = true;
};

// The lines of a descriptor read ahead on a thread of their own, so that the thread that carries
// the commands out can look at what has come while it is busy: a "quit" sent while a long
// command runs is seen at once, not once the command is done. The lines of one read come
// together: what was sent at once is never seen half come. The reader takes the descriptor
// and closes it when the input ends. It reads ahead a bounded amount (a GUI that writes faster
// than commands are carried out waits, as it would on a pipe) and outlives this object if it
// must: a read that waits for input is never interrupted, and the process may end under it.
class InputLines {
 public:
  // What is read ahead at most before the reader waits: lines, and bytes of them (one line is
  // always taken, whatever its length).
  static constexpr std::size_t MostLinesAhead = 1024;
  static constexpr std::size_t MostBytesAhead = std::size_t{16} << 20;

  // A look at each line on the reader's thread as soon as it is read, before it is queued behind
  // the lines not yet taken, and at the end of the input (an End line): for what must not wait
  // its turn behind a command that runs long (a "quit" while data load). It is called in the
  // input's order, outlives the owner with the reader, and must not wait; it may end the process.
  using LineWatch = std::function<void(const InputLine&)>;

  InputLines(int descriptor, std::size_t longestLine, LineWatch watch = {});
  ~InputLines();
  InputLines(const InputLines&) = delete;
  InputLines& operator=(const InputLines&) = delete;

  // The next line, once it has come; after the end, End again and again.
  InputLine next();
  // How many lines have come so far: a mark for the two calls below.
  std::uint64_t linesCome() const;
  // How many lines next() has handed on: a mark behind which every line not yet taken came, those
  // read before the mark was taken included (a command that looks out for the lines behind it).
  std::uint64_t linesTaken() const;
  // Whether a line that came after the mark and is not yet taken passes the test; does not wait.
  bool cameSince(std::uint64_t mark, const std::function<bool(const std::string&)>& test) const;
  // Waits up to `span` for such a line or for the end of the input; true once either has come.
  bool waitForLineOrEnd(std::uint64_t mark, const std::function<bool(const std::string&)>& test,
                        std::chrono::milliseconds span);
  // Runs `decide` with whether any byte past `offset` of the input (a line's `endsAt`) had been
  // written at the instant of the call: read ahead, or waiting to be read. No byte is read while
  // it runs: a line read after it was written after it, and its watch sees what `decide` stored.
  void decideAt(std::uint64_t offset, const std::function<void(bool writtenPast)>& decide) const;

 private:
  struct Shared;
  // The reader's loop: reads lines and queues them until the end, or until the owner has gone.
  static void readAhead(const std::shared_ptr<Shared>& shared, std::size_t longestLine, const LineWatch& watch);

  std::shared_ptr<Shared> shared_;
};

}  // namespace zuk::misc

#endif

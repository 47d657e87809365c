#include "misc/input_lines.h"

#include "core/platform.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace zuk::misc {

LineReader::LineReader(int descriptor, std::size_t longestLine)
    : ownReads_(std::make_unique<CountedReads>(descriptor)),
      reads_(*ownReads_),
      longestLine_(longestLine),
      block_(SkippingBlockBytes) {}

LineReader::LineReader(CountedReads& reads, std::size_t longestLine)
    : reads_(reads), longestLine_(longestLine), block_(SkippingBlockBytes) {}

bool LineReader::fill() {
  const ssize_t got = reads_.read(block_.data(), tooLong_ ? SkippingBlockBytes : BlockBytes);
  if (got > 0) {
    blockAt_ += end_;
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }
  if (got < 0) error_ = errno;
  ended_ = true;
  return false;
}

void LineReader::append(const char* bytes, std::size_t count) {
  length_ += count;
  if (!tooLong_ && line_.size() + count <= longestLine_) {
    line_.append(bytes, count);
    return;
  }
  // Past the bound: the first bytes name the line, the rest is counted and dropped.
  if (!tooLong_) {
    tooLong_ = true;
    line_.resize(std::min(line_.size(), KeptBytesOfALongLine));
    line_.shrink_to_fit();
  }
  if (line_.size() < KeptBytesOfALongLine) line_.append(bytes, std::min(count, KeptBytesOfALongLine - line_.size()));
}

namespace {

// UTF-8's byte-order mark, which editors and some GUIs put before the first line of a text.
constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";

}  // namespace

InputLine LineReader::finishLine(std::uint64_t endsAt) {
  // A mark before the input's first line is no part of its words: "usi" behind one is "usi".
  if (firstLine_ && std::string_view(line_).starts_with(BYTE_ORDER_MARK)) {
    line_.erase(0, BYTE_ORDER_MARK.size());
    length_ -= BYTE_ORDER_MARK.size();
  }
  firstLine_ = false;
  InputLine line;
  line.kind = tooLong_ ? InputLine::Kind::TooLong : InputLine::Kind::Line;
  line.text = std::move(line_);
  line.length = length_;
  line.beginsAt = lineAt_;
  line.endsAt = endsAt;
  lineAt_ = endsAt;
  line_.clear();
  length_ = 0;
  tooLong_ = false;
  return line;
}

InputLine LineReader::next() {
  for (;;) {
    while (begin_ < end_) {
      const char* start = block_.data() + begin_;
      const auto* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
      const std::size_t taken = feed != nullptr ? static_cast<std::size_t>(feed - start) : end_ - begin_;
      append(start, taken);
      begin_ += taken;
      if (feed != nullptr) {
        ++begin_;
        return finishLine(blockAt_ + begin_);
      }
    }
    if (!ended_ && fill()) continue;
    // The end: a last line without its line feed is a line all the same.
    if (length_ > 0) return finishLine(blockAt_ + end_);
    InputLine end;
    end.error = error_;
    end.beginsAt = end.endsAt = lineAt_;
    return end;
  }
}

bool LineReader::holdsNextLine() const {
  return ended_ || std::memchr(block_.data() + begin_, '\n', end_ - begin_) != nullptr;
}

struct InputLines::Shared {
  explicit Shared(int descriptor) : reads(descriptor) {}
  CountedReads reads;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<InputLine> lines;
  // Lines come in all (the last of `lines` is number come - 1), and the bytes of those queued.
  std::uint64_t come = 0;
  std::size_t bytes = 0;
  bool ended = false;
  // Set when the owner is gone: the reader stops at its next line.
  bool abandoned = false;
};

void InputLines::readAhead(const std::shared_ptr<Shared>& shared, std::size_t longestLine, const LineWatch& watch) {
  LineReader reader(shared->reads, longestLine);
  std::vector<InputLine> batch;
  for (bool end = false; !end;) {
    // Every line of the block read, queued at once.
    batch.clear();
    do {
      batch.push_back(reader.next());
      batch.back().readAt = steadyMilliseconds();
      if (watch) watch(batch.back());
      end = batch.back().kind == InputLine::Kind::End;
    } while (!end && reader.holdsNextLine());
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->changed.wait(lock, [&] {
      return shared->abandoned || shared->lines.empty() ||
             (shared->lines.size() < InputLines::MostLinesAhead && shared->bytes < InputLines::MostBytesAhead);
    });
    if (shared->abandoned) break;
    for (InputLine& line : batch) {
      shared->bytes += line.text.size();
      if (line.kind != InputLine::Kind::End) ++shared->come;
      shared->lines.push_back(std::move(line));
    }
    shared->changed.notify_all();
  }
  shared->reads.close();
}

InputLines::InputLines(int descriptor, std::size_t longestLine, LineWatch watch)
    : shared_(std::make_shared<Shared>(descriptor)) {
  // Detached: it owns what it uses (the shared queue, the descriptor, the watch) and may wait on
  // a read for as long as the process lives.
  std::thread([shared = shared_, longestLine, watch = std::move(watch)] {
    readAhead(shared, longestLine, watch);
  }).detach();
}

void InputLines::decideAt(std::uint64_t offset, const std::function<void(bool writtenPast)>& decide) const {
  shared_->reads.decideAt(offset, decide);
}

InputLines::~InputLines() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->abandoned = true;
  shared_->changed.notify_all();
}

InputLine InputLines::next() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->changed.wait(lock, [this] { return !shared_->lines.empty(); });
  // The end stays for every later call.
  if (shared_->lines.front().kind == InputLine::Kind::End) return shared_->lines.front();
  InputLine line = std::move(shared_->lines.front());
  shared_->lines.pop_front();
  shared_->bytes -= line.text.size();
  shared_->changed.notify_all();
  return line;
}

std::uint64_t InputLines::linesCome() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->come;
}

std::uint64_t InputLines::linesTaken() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // Every line come is taken or queued; the end, never a line, stays queued at the back.
  const std::deque<InputLine>& lines = shared_->lines;
  const bool endQueued = !lines.empty() && lines.back().kind == InputLine::Kind::End;
  return shared_->come - (lines.size() - (endQueued ? 1 : 0));
}

namespace {

// Whether a queued line numbered from the mark on passes the test; the lines queued are the last
// ones come, the end (never a line) perhaps behind them.
bool queuedSince(const std::deque<InputLine>& lines, std::uint64_t come, std::uint64_t mark,
                 const std::function<bool(const std::string&)>& test) {
  std::uint64_t number = come;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->kind == InputLine::Kind::End) continue;
    if (number-- <= mark) return false;
    if (line->kind == InputLine::Kind::Line && test(line->text)) return true;
  }
  return false;
}

}  // namespace

bool InputLines::cameSince(std::uint64_t mark, const std::function<bool(const std::string&)>& test) const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return queuedSince(shared_->lines, shared_->come, mark, test);
}

bool InputLines::waitForLineOrEnd(std::uint64_t mark, const std::function<bool(const std::string&)>& test,
                                  std::chrono::milliseconds span) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  const std::deque<InputLine>& lines = shared_->lines;
  return shared_->changed.wait_for(lock, span, [&] {
    const bool ended = !lines.empty() && lines.back().kind == InputLine::Kind::End;
    return ended || queuedSince(lines, shared_->come, mark, test);
  });
}

}  // namespace zuk::misc

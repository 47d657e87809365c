#include "support/stderr_capture.h"

#include <mutex>
#include <streambuf>

namespace zuk::test {

struct StderrCapture::Text {
  std::string text;
  std::string trigger;
  std::function<void()> action;
};

namespace {

// The buffer std::cerr points at for the whole life of the process, installed before main and
// never swapped back: a swap would change the stream under threads writing to it (a search, a run
// on the opponent's time). Every write goes, under its lock, into the text of the latest capture
// alive, or to the stream's own buffer when none is.
class CaptureHub : public std::streambuf {
 public:
  CaptureHub() : replaced_(std::cerr.rdbuf(this)) {}

  using Capture = std::list<StderrCapture::Text>::iterator;

  Capture push(std::string trigger, std::function<void()> action) {
    std::lock_guard<std::mutex> guard(mutex_);
    captures_.push_back({{}, std::move(trigger), std::move(action)});
    return std::prev(captures_.end());
  }

  void pop(Capture capture) {
    std::lock_guard<std::mutex> guard(mutex_);
    captures_.erase(capture);
  }

  std::string text(Capture capture) {
    std::lock_guard<std::mutex> guard(mutex_);
    return capture->text;
  }

  void clear(Capture capture) {
    std::lock_guard<std::mutex> guard(mutex_);
    capture->text.clear();
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize n) override {
    std::function<void()> action;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (captures_.empty()) return replaced_ != nullptr ? replaced_->sputn(text, n) : n;
      StderrCapture::Text& capture = captures_.back();
      capture.text.append(text, static_cast<std::size_t>(n));
      // Taken out under the lock, so that it runs once however many threads write the trigger.
      if (capture.action && capture.text.find(capture.trigger) != std::string::npos) std::swap(action, capture.action);
    }
    if (action) action();
    return n;
  }

  int sync() override {
    std::lock_guard<std::mutex> guard(mutex_);
    return captures_.empty() && replaced_ != nullptr ? replaced_->pubsync() : 0;
  }

 private:
  std::mutex mutex_;
  std::list<StderrCapture::Text> captures_;
  std::streambuf* const replaced_;
};

CaptureHub& hub() {
  // Never destroyed: a thread may write through it at any time, up to the end of the process.
  static CaptureHub* const only = new CaptureHub;
  return *only;
}

// Installed while the program starts, before any thread of it can write to the error stream
// (the stream itself is set up first: <iostream> comes before this in the file).
[[maybe_unused]] const bool hubInstalled = (hub(), true);

}  // namespace

StderrCapture::StderrCapture() : text_(hub().push({}, {})) {}

StderrCapture::StderrCapture(std::string trigger, std::function<void()> action)
    : text_(hub().push(std::move(trigger), std::move(action))) {}

StderrCapture::~StderrCapture() { hub().pop(text_); }

std::string StderrCapture::text() const { return hub().text(text_); }

void StderrCapture::clear() { hub().clear(text_); }

}  // namespace zuk::test

#ifndef ZUK_TESTS_SUPPORT_STDERR_CAPTURE_H
#define ZUK_TESTS_SUPPORT_STDERR_CAPTURE_H

#include <functional>
#include <iostream>
#include <list>
#include <sstream>
#include <string>

namespace zuk::test {

// Collects what is written to std::cerr while it lives, and puts the stream back afterwards.
//
// The engine's other threads (a run on the opponent's time, a search) write to the error stream
// while a test captures it, and may still be inside a write as the capture goes. The stream is
// therefore pointed, once and before the program's main, at one buffer of the process that is
// never destroyed nor swapped out: it takes each write under its own lock and hands it to the
// latest capture alive, or to the stream's own buffer when none is, so that no write lands in a
// capture that is gone or meets another one half done, and no capture changes the stream under a
// thread writing to it.
class StderrCapture {
 public:
  struct Text;

  StderrCapture();
  // Also runs `action` once, on the writing thread, as soon as the text holds `trigger`: a test
  // steps in at the moment a thread writes a given line. No lock of the capture is held then, but
  // the writer's own locks may be: the output's lock (misc::writeErrorLine), UsiMonitor's lines'
  // lock (a line also for the error stream), the speculative model's lock around a run's stopNow.
  // The action may therefore wait only for threads that need none of those locks; a thread that
  // silences a search player needs the lines' lock.
  StderrCapture(std::string trigger, std::function<void()> action);
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string text() const;
  // Forgets what was captured so far, so that a long run keeps only its latest text.
  void clear();

 private:
  std::list<Text>::iterator text_;
};

}  // namespace zuk::test

#endif

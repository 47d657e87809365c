// The tests' capture of the error stream while other threads write to it, as the runs on the
// opponent's time and the searches do: every line is kept whole, and a write that comes as a
// capture goes lands in the next capture or on the stream, never in the one that is gone.

#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zuk::test {
namespace {

constexpr int WRITERS = 4;
constexpr int LINES = 2000;

std::string lineOf(int writer, int i) { return "writer " + std::to_string(writer) + " line " + std::to_string(i); }

TEST(StderrCaptureTest, LinesOfSeveralThreadsAreKeptWhole) {
  StderrCapture capture;
  std::vector<std::thread> writers;
  for (int w = 0; w < WRITERS; ++w)
    writers.emplace_back([w] {
      // One write a line, as the engine's threads write theirs.
      for (int i = 0; i < LINES; ++i) std::cerr << lineOf(w, i) + "\n";
    });
  for (std::thread& writer : writers) writer.join();
  std::istringstream text(capture.text());
  std::set<std::string> seen;
  int lines = 0;
  for (std::string line; std::getline(text, line); ++lines) seen.insert(line);
  EXPECT_EQ(lines, WRITERS * LINES);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(WRITERS * LINES));
  for (int w = 0; w < WRITERS; ++w) {
    EXPECT_EQ(seen.count(lineOf(w, 0)), 1u);
    EXPECT_EQ(seen.count(lineOf(w, LINES - 1)), 1u);
  }
}

// Captures come and go on the test's thread while another thread writes all along: no write lands
// in a capture that is gone, and once the inner ones are gone the outer one takes every line.
TEST(StderrCaptureTest, CapturesComeAndGoWhileAnotherThreadWrites) {
  StderrCapture outer;
  std::atomic<bool> done{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    for (int i = 0; !done.load(); ++i) {
      std::cerr << lineOf(0, i) + "\n";
      ++written;
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 500; ++round) {
    StderrCapture inner;
    std::this_thread::yield();
  }
  const int after = written.load();
  while (written.load() < after + 100) std::this_thread::yield();
  done = true;
  writer.join();
  const std::string text = outer.text();
  EXPECT_NE(text.find("\n" + lineOf(0, after + 50) + "\n"), std::string::npos);
}

// A capture that came or went while another thread wrote would change the stream's buffer under
// that write: the stream keeps one buffer whatever captures come and go.
TEST(StderrCaptureTest, CapturesNeverSwapTheStreamsBuffer) {
  const std::streambuf* before = std::cerr.rdbuf();
  {
    StderrCapture first;
    EXPECT_EQ(std::cerr.rdbuf(), before);
    StderrCapture second;
    EXPECT_EQ(std::cerr.rdbuf(), before);
  }
  EXPECT_EQ(std::cerr.rdbuf(), before);
}

// A test steps in where a thread writes a given text: the action runs once, on the thread whose
// write completes the text (here split over two writes), and holds no lock of the capture, so it
// may write and wait for other writers.
TEST(StderrCaptureTest, TheTriggerRunsTheActionOnceOnTheWritingThread) {
  std::thread::id actedOn;
  int actions = 0;
  StderrCapture capture("stop here\n", [&] {
    actedOn = std::this_thread::get_id();
    ++actions;
    std::cerr << "the action's own line\n";
  });
  std::thread writer([] { std::cerr << "before, stop " << "here\n" << "stop here\n"; });
  const std::thread::id writerId = writer.get_id();
  writer.join();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(actedOn, writerId);
  EXPECT_EQ(capture.text(), "before, stop here\nthe action's own line\nstop here\n");
}

}  // namespace
}  // namespace zuk::test

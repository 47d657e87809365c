#ifndef DRAVIK_TOOLS_MATCH_ENGINE_LINK_H
#define DRAVIK_TOOLS_MATCH_ENGINE_LINK_H

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace match {

// The driver's own clock in milliseconds. Think times, allowances and the cut-off of a silent
// engine are all measured on it, so that tests can hand in a clock that only moves when a fake
// engine says so.
class MatchClock {
 public:
  virtual ~MatchClock() = default;
  virtual std::int64_t nowMs() = 0;
};

class SteadyClock : public MatchClock {
 public:
  std::int64_t nowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// What a read from an engine brought.
struct EngineLine {
  enum Status { LINE, TIMED_OUT, CLOSED };
  Status status = LINE;
  std::string text;
};

// One engine as the driver sees it: lines in, lines out. The driver never learns whether the
// engine is a child process or a test's script.
class EngineLink {
 public:
  virtual ~EngineLink() = default;
  // A write to an engine that has gone is dropped; the next read reports it.
  virtual void send(const std::string& line) = 0;
  // The next output line, waiting at most timeoutMs (never less than 0) on the driver's clock.
  virtual EngineLine readLine(std::int64_t timeoutMs) = 0;
  // How the engine ended ("exit status 3", "killed by signal 11"); empty while it runs.
  virtual std::string endText() = 0;
  // Waits up to timeoutMs for the engine to end after "quit", then kills it.
  virtual void finish(std::int64_t timeoutMs) = 0;
  // The engine's peak resident memory in KiB once it has ended (the largest of its process
  // tree); 0 when not known.
  virtual std::int64_t peakMemoryKb() { return 0; }
};

// How to start an engine program: a shell command line, the variables to set or replace in the
// driver's own environment, and the "setoption" lines sent after the handshake ("Name=Value"
// becomes "setoption name Name value Value").
struct EngineCommand {
  std::string commandLine;
  std::map<std::string, std::string> environment;
  std::vector<std::string> options;
};

// The engine as a child process (/bin/sh -c COMMAND) with pipes on its standard input and
// output; its standard error goes to errorFile (nothing kept when that is empty). Throws
// std::runtime_error when the process cannot be started.
class ProcessEngine : public EngineLink {
 public:
  ProcessEngine(const EngineCommand& command, const std::string& errorFile);
  ~ProcessEngine() override;
  ProcessEngine(const ProcessEngine&) = delete;
  ProcessEngine& operator=(const ProcessEngine&) = delete;

  void send(const std::string& line) override;
  EngineLine readLine(std::int64_t timeoutMs) override;
  std::string endText() override;
  void finish(std::int64_t timeoutMs) override;
  std::int64_t peakMemoryKb() override { return peakMemoryKb_; }

 private:
  bool takeLine(std::string& line);
  // Reaps the child if it has ended; with wait, blocks for it.
  void reap(bool wait);

  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::string ending_;
  std::int64_t peakMemoryKb_ = 0;
};

}  // namespace match

#endif

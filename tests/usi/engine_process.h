#ifndef ZUK_TESTS_USI_ENGINE_PROCESS_H
#define ZUK_TESTS_USI_ENGINE_PROCESS_H

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temporary_directory.h"

namespace zuk::test {

// The engine program built beside the test programs.
std::string enginePath();
// The same front end over the stand-in player, which answers at once: for the tests of what the
// front end does with a "go", whatever the player thinks.
std::string standInEnginePath();

// A sanitizer build runs the engine several times slower (reading the learned data at "isready"
// takes seconds there, a ThreadSanitizer build's most), while a wait's limit is only there to
// fail a hanging engine: in such a build every wait of EngineProcess lasts this many times the
// limit given.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int SANITIZER_WAIT_STRETCH = 10;
#else
inline constexpr int SANITIZER_WAIT_STRETCH = 1;
#endif

// The engine running as a child process with pipes on its three standard streams, driven line
// by line the way a GUI drives it. Every wait has a time limit, so a hanging engine fails the
// test instead of hanging it; the child is killed if it is still running at destruction.
class EngineProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Runs the program; the environment holds only the variables given (plus PATH).
  EngineProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment);
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  void send(const std::string& line);
  void closeInput();

  // The next standard-output line not yet taken; nothing when none came in time or the output
  // ended.
  std::optional<std::string> nextLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Takes lines until one satisfies the test and returns it; the lines passed over are kept in
  // skipped() for the caller to inspect.
  std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& test,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::optional<std::string> waitForPrefix(const std::string& prefix,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
  const std::vector<std::string>& skipped() const { return skipped_; }
  // Sends the handshake and consumes its answer up to "usiok".
  bool handshake();

  // What the engine wrote to standard error so far (reads what is pending first).
  std::string errorText();
  // Waits until standard error holds the text.
  bool waitForError(const std::string& text, std::chrono::milliseconds timeout);
  // Waits for the process to end and returns its exit status (-1 when killed by a signal);
  // nothing when it did not end in time. Output still pending is collected.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // All standard-output lines not yet taken (after the process has ended).
  std::vector<std::string> remainingLines();
  void kill();
  // The engine's process id, which names its temporary files (the option file's).
  int pid() const { return pid_; }

 private:
  // Reads whatever the pipes hold, waiting at most until the deadline for something to come.
  void pump(Clock::time_point deadline);
  std::optional<std::string> nextLineBefore(Clock::time_point deadline);
  bool takeLine(std::string& line);

  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outBuffer_;
  std::string errBuffer_;
  std::vector<std::string> skipped_;
  std::optional<int> status_;
};

// Runs the engine on a whole input, piped in one write (standard input closed after it), and
// collects everything.
struct EngineRun {
  std::vector<std::string> lines;
  std::string errors;
  std::optional<int> status;
};
EngineRun runEngine(const std::string& program, const std::vector<std::string>& arguments, const std::string& input,
                    const std::map<std::string, std::string>& environment,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace zuk::test

#endif

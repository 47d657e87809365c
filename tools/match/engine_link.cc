/*
 * Runs an engine as a `/bin/sh -c` child in its own process group, with pipes on its standard
 * input and output and its standard error sent to a file. The constructor builds the argument and
 * environment arrays, forks, and keeps the write end of the input pipe and the read end of the
 * output pipe. `send` writes whole lines, and `readLine` polls the output and splits it into lines
 * through `buffer_`, keeping a partial line for the next call. `reap` records the exit status and
 * peak memory once in `ending_`, which `endText`, `finish` and the destructor check before waiting
 * or killing.
 */
#include "match/engine_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace match {
namespace {

// The driver's environment with the engine's own variables set over it, as NAME=VALUE texts.
std::vector<std::string> environmentFor(const EngineCommand& command) {
  // A `std::map`, so a name in `command.environment` replaces the driver's value and the texts
  // come out sorted by name; an `environ` entry without '=' is dropped.
  std::map<std::string, std::string> merged;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : command.environment) merged[name] = value;
  std::vector<std::string> texts;
  for (const auto& [name, value] : merged) texts.push_back(name + "=" + value);
  return texts;
}

// Waits in this file run on the real steady clock, whatever `MatchClock` the driver uses.
std::int64_t steadyMs() { return SteadyClock().nowMs(); }

}  // namespace

ProcessEngine::ProcessEngine(const EngineCommand& command, const std::string& errorFile) {
  // A write to an engine that has ended must fail, not end the driver.
  ::signal(SIGPIPE, SIG_IGN);
  int inPipe[2], outPipe[2];
  // `O_CLOEXEC` keeps the driver's pipe ends out of the shell; the `dup2` copies onto 0, 1 and 2
  // do not carry the flag, so those survive `execve`.
  if (::pipe2(inPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot create a pipe: " + std::string(std::strerror(errno)));
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    ::close(inPipe[0]);
    ::close(inPipe[1]);
    throw std::runtime_error("cannot create a pipe: " + std::string(std::strerror(errno)));
  }
  // With no error file, descriptor 2 of the child still points somewhere valid.
  const std::string errorPath = errorFile.empty() ? "/dev/null" : errorFile;
  const int errorFd = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (errorFd < 0) {
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]}) ::close(fd);
    throw std::runtime_error("cannot open " + errorPath + ": " + std::strerror(errno));
  }
  // Everything the child needs is prepared before fork: other threads of the driver may hold
  // the allocator's lock at that moment.
  std::vector<std::string> argumentTexts{"/bin/sh", "-c", command.commandLine};
  std::vector<std::string> environmentTexts = environmentFor(command);
  std::vector<char*> argv, envp;
  for (auto& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (auto& text : environmentTexts) envp.push_back(text.data());
  envp.push_back(nullptr);

  // The child gets its own group so that `kill(-pid_)` reaches the shell and what it started;
  // `_exit(127)` after a failed `execve` skips the driver's destructors and buffered output.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setpgid(0, 0);
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errorFd, 2);
    ::execve("/bin/sh", argv.data(), envp.data());
    ::_exit(127);
  }
  // Saved now, because the `close` calls below may overwrite `errno`.
  const int forkError = errno;
  // Set in both processes, so that the group exists before either side relies on it.
  if (pid_ > 0) ::setpgid(pid_, pid_);
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errorFd);
  // On a failed fork these are set only for the closes below; the constructor then throws, so the
  // destructor never runs.
  in_ = inPipe[1];
  out_ = outPipe[0];
  if (pid_ < 0) {
    ::close(in_);
    ::close(out_);
    throw std::runtime_error("cannot start " + command.commandLine + ": " + std::strerror(forkError));
  }
}

ProcessEngine::~ProcessEngine() {
  // A child already reaped (`ending_` set) is left alone; otherwise its whole group is killed and
  // waited for.
  if (pid_ > 0 && ending_.empty()) {
    ::kill(-pid_, SIGKILL);
    reap(true);
  }
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
}

void ProcessEngine::send(const std::string& line) {
  // After `finish` the input is closed and every later line is dropped.
  if (in_ < 0) return;
  const std::string whole = line + "\n";
  std::size_t written = 0;
  while (written < whole.size()) {
    const ssize_t n = ::write(in_, whole.data() + written, whole.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // With `SIGPIPE` ignored, a write to an ended engine fails with `EPIPE`; the rest of the line
    // is dropped, and the next `readLine` finds the output closed.
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

bool ProcessEngine::takeLine(std::string& line) {
  // Bytes after the first newline stay in `buffer_` for later calls; a trailing '\r' is dropped,
  // so "\r\n" endings read the same.
  const std::size_t end = buffer_.find('\n');
  if (end == std::string::npos) return false;
  line = buffer_.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  buffer_.erase(0, end + 1);
  return true;
}

EngineLine ProcessEngine::readLine(std::int64_t timeoutMs) {
  // A negative timeout counts as 0; then `poll` usually just checks for data already waiting.
  const std::int64_t deadline = steadyMs() + std::max<std::int64_t>(timeoutMs, 0);
  for (;;) {
    std::string line;
    if (takeLine(line)) return {EngineLine::LINE, line};
    if (out_ < 0) return {EngineLine::CLOSED, ""};
    const std::int64_t left = deadline - steadyMs();
    if (left < 0) return {EngineLine::TIMED_OUT, ""};
    pollfd fd{out_, POLLIN, 0};
    // Capped at 2^30 ms so the cast to `int` cannot overflow.
    const int ready = ::poll(&fd, 1, static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return {EngineLine::TIMED_OUT, ""};
    char chunk[4096];
    const ssize_t n = ::read(out_, chunk, sizeof(chunk));
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // The output ended: a last line without its newline still counts.
      ::close(out_);
      out_ = -1;
      // The added newline lets `takeLine` return the last partial line; once `buffer_` is empty,
      // the next pass returns `CLOSED`.
      if (!buffer_.empty() && buffer_.back() != '\n') buffer_ += '\n';
    }
  }
}

void ProcessEngine::reap(bool wait) {
  // Idempotent: once `ending_` is set, the pid is never waited on again.
  if (pid_ <= 0 || !ending_.empty()) return;
  int status = 0;
  rusage usage{};
  pid_t done;
  do {
    done = ::wait4(pid_, &status, wait ? 0 : WNOHANG, &usage);
  } while (done < 0 && errno == EINTR);
  // With `WNOHANG`, 0 means the child still runs; a failed `wait4` also records nothing.
  if (done != pid_) return;
  peakMemoryKb_ = usage.ru_maxrss;
  if (WIFEXITED(status))
    ending_ = "exit status " + std::to_string(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    ending_ = "killed by signal " + std::to_string(WTERMSIG(status));
  else
    ending_ = "ended";
}

std::string ProcessEngine::endText() {
  // The wait happens only after the output has closed, when the process is about to end or has
  // ended.
  if (ending_.empty() && out_ < 0) {
    // The output has closed: give the process a moment to be reaped, so that the record says
    // how it ended.
    const std::int64_t deadline = steadyMs() + 1000;
    while (ending_.empty() && steadyMs() < deadline) {
      reap(false);
      if (ending_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  reap(false);
  return ending_;
}

// Closing the input gives the engine end-of-file, in addition to any "quit" already sent.
void ProcessEngine::finish(std::int64_t timeoutMs) {
  if (in_ >= 0) {
    ::close(in_);
    in_ = -1;
  }
  // A timeout of 0 or less skips the wait, so an engine not yet reaped is killed at once.
  const std::int64_t deadline = steadyMs() + timeoutMs;
  while (ending_.empty() && steadyMs() < deadline) {
    reap(false);
    if (ending_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ending_.empty()) {
    ::kill(-pid_, SIGKILL);
    reap(true);
  }
}

}  // namespace match

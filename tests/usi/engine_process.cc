#include "usi/engine_process.h"

#include "core/platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <boost/filesystem.hpp>

namespace zuk::test {
namespace {

EngineProcess::Clock::time_point deadlineAfter(std::chrono::milliseconds timeout) {
  return EngineProcess::Clock::now() + timeout * SANITIZER_WAIT_STRETCH;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Appends what a pipe holds; false once the pipe is closed.
bool drain(int& fd, std::string& buffer) {
  if (fd < 0) return false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n > 0) {
      buffer.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    ::close(fd);
    fd = -1;
    return false;
  }
}

}  // namespace

// The build passes the programs' paths (see the test_usi block of CMakeLists.txt).
std::string enginePath() { return DRAVIK_ENGINE_PATH; }

std::string standInEnginePath() { return STAND_IN_ENGINE_PATH; }

EngineProcess::EngineProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment) {
  // A write to an engine that has already ended must fail, not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  int inPipe[2], outPipe[2], errPipe[2];
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot create pipes");
  std::vector<std::string> argumentTexts{program};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentTexts{"PATH=/usr/bin:/bin"};
  // The ThreadSanitizer build's settings (a report ends the process) hold for the engine too.
  if (const char* sanitizer = std::getenv("TSAN_OPTIONS"); sanitizer != nullptr && !environment.count("TSAN_OPTIONS"))
    environmentTexts.push_back(std::string("TSAN_OPTIONS=") + sanitizer);
  for (const auto& [name, value] : environment) environmentTexts.push_back(name + "=" + value);

  // Relative file names that a test hands the engine (CSAFile, InputLogFile) must land in the
  // run's own directory, never in the source tree the test program runs from.
  const auto home = environment.find("HOME");
  const std::string workingDirectory = home != environment.end() ? home->second : std::string("/tmp");

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
    std::vector<char*> argv, envp;
    for (auto& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  in_ = inPipe[1];
  out_ = outPipe[0];
  err_ = errPipe[0];
  setNonBlocking(out_);
  setNonBlocking(err_);
}

EngineProcess::~EngineProcess() {
  kill();
  // A race that ThreadSanitizer found in the engine fails the test, whatever the test read: the
  // report is on the engine's error stream, which is read to its end now that the process is gone.
  const auto readUntil = Clock::now() + std::chrono::seconds(1);
  while (err_ >= 0 && Clock::now() < readUntil) pump(readUntil);
  if (errBuffer_.find("WARNING: ThreadSanitizer:") != std::string::npos)
    ADD_FAILURE() << "ThreadSanitizer in the engine program:\n" << errBuffer_;
  for (int fd : {in_, out_, err_})
    if (fd >= 0) ::close(fd);
}

void EngineProcess::send(const std::string& line) {
  if (in_ < 0) return;
  const std::string whole = line + "\n";
  // A false answer means the engine has gone; the test sees it in the answers.
  zuk::misc::writeAll(in_, whole.data(), whole.size());
}

void EngineProcess::closeInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void EngineProcess::pump(Clock::time_point deadline) {
  const std::size_t before = outBuffer_.size() + errBuffer_.size();
  drain(out_, outBuffer_);
  drain(err_, errBuffer_);
  if (outBuffer_.size() + errBuffer_.size() != before) return;
  std::vector<pollfd> fds;
  if (out_ >= 0) fds.push_back({out_, POLLIN, 0});
  if (err_ >= 0) fds.push_back({err_, POLLIN, 0});
  if (fds.empty()) return;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return;
  ::poll(fds.data(), fds.size(), static_cast<int>(left));
  drain(out_, outBuffer_);
  drain(err_, errBuffer_);
}

bool EngineProcess::takeLine(std::string& line) {
  const std::size_t end = outBuffer_.find('\n');
  if (end == std::string::npos) return false;
  line = outBuffer_.substr(0, end);
  outBuffer_.erase(0, end + 1);
  return true;
}

std::optional<std::string> EngineProcess::nextLine(std::chrono::milliseconds timeout) {
  return nextLineBefore(deadlineAfter(timeout));
}

std::optional<std::string> EngineProcess::nextLineBefore(Clock::time_point deadline) {
  std::string line;
  for (;;) {
    if (takeLine(line)) return line;
    if (out_ < 0 || Clock::now() >= deadline) return std::nullopt;
    pump(deadline);
  }
}

std::optional<std::string> EngineProcess::waitFor(const std::function<bool(const std::string&)>& test,
                                                  std::chrono::milliseconds timeout) {
  skipped_.clear();
  const auto deadline = deadlineAfter(timeout);
  for (;;) {
    const std::optional<std::string> line = nextLineBefore(deadline);
    if (!line) return std::nullopt;
    if (test(*line)) return line;
    skipped_.push_back(*line);
  }
}

std::optional<std::string> EngineProcess::waitForPrefix(const std::string& prefix, std::chrono::milliseconds timeout) {
  return waitFor([&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout);
}

bool EngineProcess::handshake() {
  send("usi");
  return waitFor([](const std::string& line) { return line == "usiok"; }).has_value();
}

std::string EngineProcess::errorText() {
  drain(err_, errBuffer_);
  return errBuffer_;
}

bool EngineProcess::waitForError(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = deadlineAfter(timeout);
  for (;;) {
    if (errorText().find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline || (err_ < 0 && out_ < 0)) return false;
    pump(std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
  }
}

std::optional<int> EngineProcess::waitExit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = deadlineAfter(timeout);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // The pipes close with the process; collect what is left in them.
      while (out_ >= 0 || err_ >= 0) pump(Clock::now() + std::chrono::milliseconds(100));
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return status_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    pump(std::min(deadline, Clock::now() + std::chrono::milliseconds(10)));
  }
}

std::vector<std::string> EngineProcess::remainingLines() {
  std::vector<std::string> lines;
  std::string line;
  while (takeLine(line)) lines.push_back(line);
  if (!outBuffer_.empty()) lines.push_back(outBuffer_);
  outBuffer_.clear();
  return lines;
}

void EngineProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

EngineRun runEngine(const std::string& program, const std::vector<std::string>& arguments, const std::string& input,
                    const std::map<std::string, std::string>& environment, std::chrono::milliseconds timeout) {
  EngineProcess engine(program, arguments, environment);
  // The whole input as one write, as a script pipes it (the process takes its last line feed as
  // its own).
  std::string text = input;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!input.empty()) engine.send(text);
  engine.closeInput();
  EngineRun run;
  run.status = engine.waitExit(timeout);
  run.lines = engine.remainingLines();
  run.errors = engine.errorText();
  return run;
}

}  // namespace zuk::test

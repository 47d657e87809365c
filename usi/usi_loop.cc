#include "usi_loop.h"

#include "front_end_constants.h"
#include "go_handler.h"
#include "options.h"
#include "output.h"
#include "search_thread.h"

#include "record/usi.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace front_end {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t DefaultClockMilliseconds = 1000;
constexpr int LongestMateSeconds = 60;
constexpr auto SleepCommandDuration = 60s;
constexpr auto EndOfFileGrace = 60s;
constexpr auto FileModePoll = 200ms;

// A line without its line end. Input from a Windows GUI ends its lines with a carriage return
// too, which is not part of any command.
bool readLine(std::istream& input, std::string& line) {
  if (!std::getline(input, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool startsWith(const std::string& line, const char* keyword) { return line.rfind(keyword, 0) == 0; }

std::string defaultText(const std::string& value) { return value.empty() ? "<empty>" : value; }

// The option lines announce the option file's values where it has them.
void writeHandshake(OptionValues& options) {
  writeLine(std::string("id name ") + engineName + " " + versionString);
  writeLine("id author corvane");
  readOptionFile(options);
  writeLine("option name LimitDepth type spin default " + std::to_string(options.limitDepth) + " min 4 max 10");
  writeLine("option name BookDepth type spin default " + std::to_string(options.bookDepth) + " min 0 max 100");
  writeLine("option name MultiPVWidth type spin default " + std::to_string(options.multiPVWidth) +
            " min 0 max 1000");
  writeLine("option name CSAFile type string default " + defaultText(options.csaFileName));
  writeLine("option name InputLogFile type string default " + defaultText(options.inputLogFileName));
  writeLine("usiok");
}

class CommandLoop {
 public:
  CommandLoop(FrontEndState& state, std::istream& in) : frontEnd(state), input(in) {}

  void run() {
    std::string line;
    readLine(input, line);
    writeHandshake(frontEnd.options);
    openInputLog(line);
    while (readLine(input, line)) {
      if (inputLog.is_open()) inputLog << line << "\n" << std::flush;
      if (!dispatch(line)) return;
    }
    endOfInput();
  }

 private:
  // The input log opens under the name in force when the handshake ends; a later "setoption"
  // takes effect at the next start.
  void openInputLog(const std::string& firstLine) {
    const std::string& name = frontEnd.options.inputLogFileName;
    if (name.empty()) return;
    inputLog.open(name, std::ios::out | std::ios::trunc);
    if (!inputLog) writeError("cannot open the input log " + name);
    inputLog << firstLine << "\n" << std::flush;
  }

  // One command; false after "quit".
  bool dispatch(const std::string& line) {
    try {
      return dispatchCommand(line);
    } catch (const std::exception& e) {
      reportFailure(line, e.what());
    } catch (...) {
      reportFailure(line, "unknown failure");
    }
    return true;
  }

  bool dispatchCommand(const std::string& line) {
    if (line == "isready") {
      // Staged: the learned evaluation, the progress weights and the move-rating model are
      // loaded here once their loaders exist.
      writeLine("readyok");
      return true;
    }
    if (startsWith(line, "setoption")) {
      setOption(frontEnd.options, line);
      return true;
    }
    if (startsWith(line, "usinewgame")) return true;
    if (startsWith(line, "stop")) {
      stopSearch(frontEnd);
      return true;
    }
    if (startsWith(line, "quit")) {
      endSearchThread(frontEnd, GameEnd::Quit);
      return false;
    }
    if (startsWith(line, "sleep")) std::this_thread::sleep_for(SleepCommandDuration);
    // Commands read from a file come faster than any search: each waits for the last answer.
    if (frontEnd.readFromFileMode) waitForSearch();
    if (startsWith(line, "position")) {
      position(line.substr(8));
    } else if (startsWith(line, "go mate")) {
      goMate(line.substr(7));
    } else if (startsWith(line, "go")) {
      goCommand(line);
    }
    return true;
  }

  void waitForSearch() {
    while (frontEnd.searchRunning.isSet() && frontEnd.searchThread && !frontEnd.searchThread->finished())
      frontEnd.searchRunning.waitClear(FileModePoll);
  }

  // A position is read into a fresh record and kept only when all of it could be read, so that a
  // refused text leaves nothing half-changed behind.
  void position(const std::string& text) {
    UsiGameRecord record;
    try {
      zuk::record::usi::parse(text, record.initialState, record.moves);
    } catch (const std::exception& e) {
      frontEnd.gameRecordRefused = true;
      const std::string message = "position refused: " + oneLine(e.what());
      writeError(message);
      writeLine("info string " + message);
      return;
    }
    frontEnd.gameRecord = std::move(record);
    frontEnd.gameRecordRefused = false;
  }

  // The time limit of a checkmate search: the milliseconds given, in whole seconds, at least one
  // and at most a minute; a minute when none are given.
  void goMate(const std::string& text) {
    std::istringstream is(text);
    long long milliseconds = 0;
    int seconds = LongestMateSeconds;
    if (is >> milliseconds) {
      const long long whole = std::min<long long>(milliseconds / 1000, LongestMateSeconds);
      seconds = whole <= 0 ? 1 : static_cast<int>(whole);
    }
    (void)seconds;
    // Staged: the proof-number checkmate search answers here once it exists.
    writeLine("checkmate notimplemented");
  }

  void goCommand(const std::string& line) {
    std::int32_t blackTime = DefaultClockMilliseconds;
    std::int32_t whiteTime = DefaultClockMilliseconds;
    std::int32_t byoyomi = 0;
    std::istringstream is(line);
    std::string word;
    while (is >> word) {
      std::int32_t* target = word == "btime" ? &blackTime : word == "wtime" ? &whiteTime
                           : word == "byoyomi"                     ? &byoyomi
                                                                   : nullptr;
      if (target) {
        std::int32_t value = 0;
        if (!(is >> value)) break;
        *target = value;
      } else if (word == "infinite") {
        byoyomi = InfiniteByoyomiMilliseconds;
      }
    }
    frontEnd.goBlackTime = blackTime;
    frontEnd.goWhiteTime = whiteTime;
    frontEnd.goByoyomi = byoyomi;
    try {
      go(frontEnd);
    } catch (...) {
      // No search will answer this "go": answer it here, so that the GUI is not left waiting.
      if (!frontEnd.searchThread || frontEnd.searchThread->finished()) {
        writeLine("bestmove resign");
        frontEnd.searchRunning.clear();
      }
      throw;
    }
  }

  void endOfInput() {
    if (frontEnd.readFromFileMode) {
      writeError("end of input");
      std::this_thread::sleep_for(EndOfFileGrace);
      endSearchThread(frontEnd, GameEnd::Quit);
    }
    // From standard input the loop returns at once; the entry ends a running game.
  }

  void reportFailure(const std::string& line, const std::string& what) {
    const std::string message = "command failed: " + oneLine(line) + ": " + oneLine(what);
    writeError(message);
    writeLine("info string " + message);
  }

  FrontEndState& frontEnd;
  std::istream& input;
  std::ofstream inputLog;
};

}  // namespace

void usiLoop(FrontEndState& frontEnd, std::istream& input) { CommandLoop(frontEnd, input).run(); }

}  // namespace front_end

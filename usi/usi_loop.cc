#include "usi_loop.h"

#include "go_mate.h"
#include "options.h"
#include "output.h"
#include "position_check.h"
#include "version.h"

#include "misc/input_lines.h"
#include "misc/own_files.h"
#include "record/usi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace front_end {
namespace {

using namespace std::chrono_literals;

constexpr int LongestMateSeconds = 60;
constexpr auto SleepCommandDuration = 60s;

// A line without its line end. Input from a Windows GUI ends its lines with a carriage return
// too, which is not part of any command.
std::string withoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A line as its words: a command is its whole first word, and words are parted by any run of
// blanks and tabs.
struct CommandWords {
  std::string command;
  // The second word ("mate" of "go mate"), if any.
  std::string second;
  // What follows the command word, and what follows the second word.
  std::string afterCommand;
  std::string afterSecond;
};

constexpr const char* Blanks = " \t";

// The word starting at or after `from`, and where the text after it starts.
std::string wordAt(const std::string& line, std::size_t& from) {
  const std::size_t start = line.find_first_not_of(Blanks, from);
  if (start == std::string::npos) {
    from = line.size();
    return "";
  }
  const std::size_t end = std::min(line.find_first_of(Blanks, start), line.size());
  from = end;
  return line.substr(start, end - start);
}

CommandWords wordsOf(const std::string& line) {
  CommandWords words;
  std::size_t at = 0;
  words.command = wordAt(line, at);
  words.afterCommand = line.substr(at);
  words.second = wordAt(line, at);
  words.afterSecond = line.substr(at);
  return words;
}

// A raw input line that is the command "quit", whatever follows its word.
bool isQuitLine(const std::string& line) {
  std::size_t at = 0;
  return wordAt(withoutCarriageReturn(line), at) == "quit";
}

// The watch over the first "isready", for a GUI that gives up on it. Its loading runs long
// (seconds on a busy machine), and a GUI that tires of waiting for "readyok" sends "quit" and
// nothing else: that "quit" ends the waiting at once, and the engine with it, without "readyok".
// Only a "quit" sent so is taken for one: the line right behind the first "isready", read while
// its loading runs, when nothing had been written behind the "isready" as the loading began. Any
// other line behind it, or input written ahead (a session piped at once, however its reads split
// it), keeps every line in its turn: the "isready" answers, and a "quit" comes after it. What was
// written, and when against the loading's start, decides; not how the input was read, nor how
// busy the machine is. The line itself is carried out in its turn all the same: the "quit"
// behind the "isready" that gave up is the next line. Shared with the input's thread, which may
// outlive the loop.
class FirstReadyWatch {
 public:
  // On the input's thread, each line as it is read.
  void look(const zuk::misc::InputLine& line) {
    if (line.kind != zuk::misc::InputLine::Kind::Line || !watching_.load(std::memory_order_acquire)) return;
    if (line.beginsAt != watchedAt_ || answered_.load() || !isQuitLine(line.text)) return;
    quitSeen_ = true;
  }
  // On the command thread: an "isready", whose line ends at `readyEndsAt`, begins; the first
  // begins the loading. The decision is taken while no byte is read, so that a line read after it
  // finds it; a later "isready" watches nothing.
  void readyBegins(const zuk::misc::InputLines& input, std::uint64_t readyEndsAt) {
    if (std::exchange(begun_, true)) return;
    input.decideAt(readyEndsAt, [&](bool writtenPast) {
      if (writtenPast) return;
      watchedAt_ = readyEndsAt;
      watching_.store(true, std::memory_order_release);
    });
  }
  // The first "isready" has answered (or failed): a "quit" sent after it waits its turn.
  void answered() { answered_ = true; }
  bool quitSeen() const { return quitSeen_; }

 private:
  // The command thread's own: the first "isready" has begun.
  bool begun_ = false;
  // Where the line watched begins; written once, before `watching_` is set.
  std::uint64_t watchedAt_ = 0;
  std::atomic<bool> watching_{false};
  std::atomic<bool> answered_{false};
  std::atomic<bool> quitSeen_{false};
};

// A file name as the "usi" answer announces it: whole, as the GUI sends it back, and shown as
// echoed words are, so that no character in it ends the line or hides in it.
std::string defaultText(const std::string& value) { return value.empty() ? "<empty>" : shownInputWhole(value); }

// The answer to "usi": the "id" lines, the options with their current values, "usiok". The
// option file is read before the first line is carried out, so that the first "usi" announces
// the file's values; a later "usi" (a GUI that connects again) hears the values as they are now.
void announce(const OptionValues& options) {
  writeLine(std::string("id name ") + engineName + " " + versionString);
  writeLine("id author corvane");
  writeLine("option name LimitDepth type spin default " + std::to_string(options.limitDepth) + " min 4 max 10");
  writeLine("option name BookDepth type spin default " + std::to_string(options.bookDepth) + " min 0 max 100");
  writeLine("option name MultiPVWidth type spin default " + std::to_string(options.multiPVWidth) + " min 0 max 1000");
  writeLine("option name CSAFile type string default " + defaultText(options.csaFileName));
  writeLine("option name InputLogFile type string default " + defaultText(options.inputLogFileName));
  writeLine("usiok");
}

class CommandLoop {
 public:
  // In file mode the commands come all at once, each waiting its turn: nothing is watched.
  CommandLoop(Engine& target, int inputDescriptor, bool fromFile)
      : engine_(target),
        firstReady_(fromFile ? nullptr : std::make_shared<FirstReadyWatch>()),
        input_(inputDescriptor, LongestCommandLine, watchOf(firstReady_)),
        readFromFile_(fromFile) {}

  // Every line is the command it says, the first as any other. The option file is read when the
  // first line has come, before that line is carried out: whatever it is ("usi", "setoption",
  // "isready", "go"), it finds the values the user kept.
  bool run() {
    bool first = true;
    for (;;) {
      const zuk::misc::InputLine input = input_.next();
      if (input.kind == zuk::misc::InputLine::Kind::End) {
        if (input.error != 0) tellUser("the input cannot be read (" + zuk::misc::systemReason(input.error) + ")");
        break;
      }
      const std::string line = withoutCarriageReturn(input.text);
      if (first) {
        startUp(input.kind == zuk::misc::InputLine::Kind::Line && wordsOf(line).command == "usi");
        first = false;
      }
      if (input.kind == zuk::misc::InputLine::Kind::TooLong) {
        refuseLongLine(input);
        continue;
      }
      logInput(line);
      lineReadAt_ = input.readAt;
      lineEndsAt_ = input.endsAt;
      if (!dispatch(line)) return !unusable_;
    }
    endOfInput();
    return true;
  }

 private:
  static zuk::misc::InputLines::LineWatch watchOf(const std::shared_ptr<FirstReadyWatch>& watch) {
    if (!watch) return {};
    return [watch](const zuk::misc::InputLine& line) { watch->look(line); };
  }

  // "isready". The first one's loading is given up (without "readyok") for a GUI's "quit" right
  // behind it (FirstReadyWatch); every other line waits for it. The watch ends before "readyok"
  // is written, so that a "quit" the GUI sends once it has read "readyok" waits its turn. A
  // file's commands come all at once: each waits its turn.
  void isReady() {
    if (!firstReady_) {
      engine_.isReady();
      return;
    }
    firstReady_->readyBegins(input_, lineEndsAt_);
    try {
      engine_.isReady([this] { return firstReady_->quitSeen(); }, [this] { firstReady_->answered(); });
    } catch (...) {
      firstReady_->answered();
      throw;
    }
  }

  // What the first line finds: the option file's values and the input log they name. What could
  // not be taken is told on standard error at once, and to the GUI once it has had its "usi"
  // answer (`heldForUsi`: the first line is that "usi"), or at once.
  void startUp(bool heldForUsi) {
    startNotices_ = readOptionFile(engine_.options());
    openInputLog();
    for (const std::string& notice : startNotices_) writeError(notice);
    if (!heldForUsi) tellStartNotices();
  }

  void tellStartNotices() {
    for (const std::string& notice : startNotices_) writeLine("info string " + oneLine(notice));
    startNotices_.clear();
  }

  // The input log opens under the option file's name when the first line has come, and logs
  // that line and every later one; a "setoption" takes effect at the next start. Lines are added
  // to what the log holds, whole, so that engines sharing it keep every line.
  void openInputLog() {
    inputLogName_ = engine_.options().inputLogFileName;
    if (inputLogName_.empty()) return;
    inputLog_ = zuk::misc::LineAppendFile(inputLogName_);
    if (!inputLog_.isOpen())
      startNotices_.push_back("cannot open the input log " + shownInput(inputLogName_) + ": " + inputLog_.reason());
  }

  // A log that cannot be written (a full disk) is told once and closed.
  void logInput(const std::string& line) {
    if (!inputLog_.isOpen() || inputLog_.append(line)) return;
    tellUser("cannot write the input log " + shownInput(inputLogName_) + " (" + inputLog_.reason() + ")");
    inputLog_.close();
  }

  // A line past the bound is no command: refused with its start and length, its rest unread.
  void refuseLongLine(const zuk::misc::InputLine& input) {
    tellUser("line refused: " + shownInput(input.text, input.length) + " is longer than the " +
             std::to_string(LongestCommandLine) + " bytes a command line may hold");
  }

  // One command; false after "quit".
  bool dispatch(const std::string& line) {
    try {
      return dispatchCommand(line);
    } catch (const EngineUnusable& e) {
      reportFailure(line, e.what());
      engine_.quit();
      unusable_ = true;
      return false;
    } catch (const std::exception& e) {
      reportFailure(line, e.what());
    } catch (...) {
      reportFailure(line, "unknown failure");
    }
    return true;
  }

  // A command is its whole first word, compared case-sensitively: "quitx" and "go_mate" are
  // no commands. A line of no command is told to the GUI and changes nothing; an empty line
  // is passed over.
  bool dispatchCommand(const std::string& line) {
    const CommandWords words = wordsOf(line);
    const std::string& command = words.command;
    if (command == "usi") {
      announce(engine_.options());
      tellStartNotices();
      return true;
    }
    if (command == "isready") {
      isReady();
      return true;
    }
    if (command == "setoption") {
      engine_.setOption(line);
      return true;
    }
    if (command == "usinewgame") {
      engine_.newGame();
      return true;
    }
    if (command == "stop") {
      engine_.stop();
      return true;
    }
    if (command == "ponderhit") {
      engine_.ponderhit();
      return true;
    }
    if (command == "quit") {
      // A file's "quit" comes right behind its last "go": the search runs to its answer first.
      if (readFromFile_) engine_.finishSearches();
      engine_.quit();
      return false;
    }
    if (command == "sleep") sleep();
    // Commands read from a file come faster than any search: each waits for the last answer. A
    // search that holds its answer would wait for a "stop" the file may hold only further down,
    // or never: it is stopped first, as a GUI that sends this command would stop it.
    if (readFromFile_) {
      engine_.stopHeldSearches();
      engine_.waitForAnswer();
    }
    if (command == "position") {
      position(words.afterCommand);
    } else if (command == "go" && words.second == "mate") {
      goMate(words.afterSecond);
    } else if (command == "go") {
      // A GUI's "go" is timed from when the input's thread read it, not from when this thread,
      // perhaps long held off its processor, took it; a file's lines are read long before their
      // turn.
      engine_.go(readFromFile_ || lineReadAt_ == 0 ? parseGo(line) : parseGo(line, lineReadAt_));
    } else if (command == "gameover") {
      gameover(words.afterCommand);
    } else if (!command.empty() && command != "sleep") {
      writeLine("info string unknown command " + shownInput(command) + ": ignored");
    }
    return true;
  }

  // A position is read into a fresh record and kept only when all of it could be read, so that a
  // refused text leaves nothing half-changed behind.
  void position(const std::string& text) {
    UsiGameRecord record;
    try {
      zuk::record::usi::parse(text, record.initialState, record.moves);
      checkReachable(text, record);
    } catch (const std::exception& e) {
      const std::string message = "position refused: " + refusalReason(text, e);
      engine_.refusePosition(message);
      tellUser(message);
      return;
    }
    engine_.setPosition(record);
  }

  void gameover(const std::string& text) {
    std::istringstream is(text);
    std::string word;
    is >> word;
    if (word == "win")
      engine_.gameover(GameResult::Win);
    else if (word == "lose")
      engine_.gameover(GameResult::Lose);
    else if (word == "draw")
      engine_.gameover(GameResult::Draw);
    else
      writeLine("info string gameover refused: the result must be win, lose or draw");
  }

  // The time limit of a checkmate search: the milliseconds given, in whole seconds, at least one
  // and at most a minute; none for "infinite" (the search runs until "stop"), and a minute when
  // nothing readable is given.
  void goMate(const std::string& text) {
    std::istringstream is(text);
    long long milliseconds = 0;
    std::int64_t limit = LongestMateSeconds * 1000;
    if (is >> milliseconds) {
      const long long whole = std::min<long long>(milliseconds / 1000, LongestMateSeconds);
      limit = (whole <= 0 ? 1 : whole) * 1000;
    } else if (text.find("infinite") != std::string::npos) {
      limit = UnlimitedMateTime;
    }
    engine_.goMate(limit);
  }

  // "sleep" holds the commands behind it for a while, but not a "quit" sent meanwhile, nor the end
  // of the input (a "quit" in its turn).
  void sleep() {
    if (readFromFile_) {
      std::this_thread::sleep_for(SleepCommandDuration);
      return;
    }
    // Every line still queued came behind the "sleep": a "quit" read before the sleep began counts.
    const std::uint64_t mark = input_.linesTaken();
    input_.waitForLineOrEnd(mark, isQuitLine, SleepCommandDuration);
  }

  // The end of the input is the "quit" of a script whose input simply ends, not of a GUI giving
  // up: it comes right behind the last command, so a timed search (and a "go mate" with a limit)
  // still runs to its answer; one that waits for "stop" or "ponderhit" is stopped. A command
  // file's end is told.
  void endOfInput() {
    if (readFromFile_) writeError("end of input");
    engine_.finishSearches();
    engine_.quit();
  }

  void reportFailure(const std::string& line, const std::string& what) {
    tellUser("command failed: " + shownInput(line) + ": " + oneLine(what));
  }

  Engine& engine_;
  // Null in file mode.
  const std::shared_ptr<FirstReadyWatch> firstReady_;
  zuk::misc::InputLines input_;
  const bool readFromFile_;
  zuk::misc::LineAppendFile inputLog_;
  // The name the log was opened under (a "setoption" names the next start's).
  std::string inputLogName_;
  // What the option file and the input log could not take, told to the GUI once "usi" is answered.
  std::vector<std::string> startNotices_;
  bool unusable_ = false;
  // When the input's thread read the line being carried out (0: not known), and where it ends in
  // the input.
  std::int64_t lineReadAt_ = 0;
  std::uint64_t lineEndsAt_ = 0;
};

}  // namespace

bool usiLoop(Engine& engine, int inputDescriptor, bool readFromFile) {
  return CommandLoop(engine, inputDescriptor, readFromFile).run();
}

}  // namespace front_end

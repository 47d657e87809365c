#include "options.h"

#include "output.h"

#include "core/library_config.h"
#include "core/platform.h"
#include "misc/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace front_end {
namespace {

constexpr std::uint64_t MinimumHashMebibytes = 300;
constexpr std::uint64_t BytesPerMebibyte = 1ull << 20;

// What a GUI sends back for a text option announced with the default "<empty>".
constexpr const char* EmptyText = "<empty>";

struct SpinOption {
  const char* name;
  std::int32_t OptionValues::*value;
  std::int32_t min;
  std::int32_t max;
};

constexpr SpinOption SpinOptions[] = {
    {"LimitDepth", &OptionValues::limitDepth, 4, 10},
    {"BookDepth", &OptionValues::bookDepth, 0, 100},
    {"MultiPVWidth", &OptionValues::multiPVWidth, 0, 1000},
};

// "USI_Hash" (mebibytes) is read as the other numbers are, up to the largest 32-bit value: far
// beyond any machine's memory, while a larger number is a GUI's mistake worth telling. It is not
// kept among the option values; it lowers the memory limit (lowerMemoryLimit).
constexpr SpinOption HashOption = {"USI_Hash", nullptr, 0, 2147483647};

// "Thread", not announced, sets the library's thread count, which the option file records for
// the library's other users: one thread at least, and no more than the library runs.
constexpr SpinOption ThreadOption = {"Thread", nullptr, 1, zuk::LibraryConfig::MaxThreads};

const SpinOption* findSpin(const std::string& name) {
  for (const SpinOption& option : SpinOptions)
    if (name == option.name) return &option;
  return nullptr;
}

std::string* findFileName(const std::string& name, OptionValues& options) {
  if (name == "CSAFile") return &options.csaFileName;
  if (name == "InputLogFile") return &options.inputLogFileName;
  return nullptr;
}

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The rest of the stream's line without the blanks around it (a number, a word); "<empty>"
// means the empty text.
std::string restOfLine(std::istream& is) {
  std::string rest;
  std::getline(is, rest);
  rest = trimmed(rest);
  return rest == EmptyText ? "" : rest;
}

// A file name: the whole rest of the stream's line behind the one blank (or tab) that parts it
// from the word before it, blanks at its ends included, since a file's name may begin or end
// with one; "<empty>" means no file. The option file writes a name the same way, so that it
// comes back as it was set.
std::string fileNameOfLine(std::istream& is) {
  if (is.peek() == ' ' || is.peek() == '\t') is.get();
  std::string rest;
  std::getline(is, rest);
  return rest == EmptyText ? "" : rest;
}

// A whole decimal number within the option's range; nothing for anything else.
std::optional<std::int32_t> spinValue(const SpinOption& option, const std::string& text) {
  std::istringstream is(text);
  long long value = 0;
  if (!(is >> value) || !(is >> std::ws).eof()) return std::nullopt;
  if (value < option.min || value > option.max) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string rangeText(const SpinOption& option) {
  return "a number from " + std::to_string(option.min) + " to " + std::to_string(option.max);
}

// Tells the GUI that a value was refused and why; the old value stays.
void refuseValue(const std::string& name, const std::string& text, const std::string& reason) {
  writeLine("info string option " + name + " refused: \"" + shownInput(text) + "\" " + reason);
}

void refuseSpinValue(const SpinOption& option, const std::string& text) {
  refuseValue(option.name, text, "is not " + rangeText(option));
}

// A file name holds no control byte: the system would take a name cut at a NUL, and the others
// make a name that no one can type or read.
constexpr const char* ControlByteReason = "holds a control byte, which no file name may hold";

// "USI_Hash" can only lower the memory limit, and never below 300 MiB by its own doing: the
// GUI's hash size is a wish for a table, while the limit guards the whole process.
void lowerMemoryLimit(std::int32_t mebibytes) {
  const std::uint64_t bytes = std::max(static_cast<std::uint64_t>(mebibytes), MinimumHashMebibytes) * BytesPerMebibyte;
  zuk::LibraryConfig::setMemoryUseLimit(std::min(zuk::LibraryConfig::memoryUseLimit(), bytes));
}

// Why a file option's value cannot name the file it is for; empty when it can. The record of a
// game (CSAFile) is a file of its own or a device ("/dev/null"), never a directory, whose name
// would only lead the games beside it; the input log is appended to, and only a regular file can
// take lines without waiting for a reader (a FIFO) or losing them (a device).
std::string fileValueProblem(const std::string& name, const std::string& value) {
  if (value.empty()) return "";
  if (name == "CSAFile") {
    if (value.back() == '/') return "ends in /, as only a directory's name does";
    if (zuk::misc::fileKindAt(value) == zuk::misc::FileKind::Directory) return "names a directory, not a file";
    return "";
  }
  const zuk::misc::FileKind kind = zuk::misc::fileKindAt(value);
  const std::string kindName = zuk::misc::fileKindName(kind);
  return kindName.empty() ? "" : "names " + kindName + ", not a regular file";
}

// The option file's path; nothing when the home it lies in cannot be inspected.
std::optional<std::string> optionFilePath() {
  try {
    return zuk::LibraryConfig::configFilePath();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> readOptionFile(OptionValues& options) {
  std::vector<std::string> notices;
  const std::optional<std::string> path = optionFilePath();
  if (!path) return notices;
  // Read as the home's data files are: never a FIFO (whose opening waits for a writer), a device
  // (endless bytes) or a directory, never more bytes than an option file can hold.
  zuk::misc::BoundedFile file(*path, OptionFileBytes);
  std::string text;
  if (file.refusal() == zuk::misc::BoundedFile::Refusal::Missing) return notices;
  if (!file.isOpen() || !file.readAll(text)) {
    const std::string kindName = zuk::misc::fileKindName(zuk::misc::fileKindAt(*path));
    const std::string reason = file.refusal() == zuk::misc::BoundedFile::Refusal::NotRegular && !kindName.empty()
                                   ? "it is " + kindName + ", not a regular file"
                                   : file.reason();
    notices.push_back("option file " + shownInput(*path) + " not read (" + reason +
                      "): the engine starts on its defaults");
    return notices;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // A line end of another system (a file edited elsewhere) is no part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream is(line);
    std::string name;
    if (!(is >> name)) continue;
    if (const SpinOption* spin = findSpin(name)) {
      // Whatever follows the number is ignored.
      std::string word;
      is >> word;
      if (const std::optional<std::int32_t> value = spinValue(*spin, word))
        options.*(spin->value) = *value;
      else
        writeError("option file: " + name + " " + shownInput(word) + " ignored: the value must be " + rangeText(*spin));
    } else if (std::string* fileName = findFileName(name, options)) {
      // The writer leaves the value out when it is empty: such a line keeps what is set.
      const std::string value = fileNameOfLine(is);
      if (holdsControlByte(value)) {
        writeError("option file: " + name + " " + shownInput(value) + " ignored: the value " + ControlByteReason);
      } else if (const std::string problem = fileValueProblem(name, value); !problem.empty()) {
        notices.push_back("option file: " + name + " " + shownInput(value) + " ignored: the value " + problem);
      } else if (!value.empty()) {
        *fileName = value;
      }
    }
  }
  return notices;
}

namespace {

// Why the option file's place cannot take a new file: only a missing file or one the engine
// could read as its option file is replaced, so that a FIFO, a device, a directory or a large
// file that stands under its name is kept as it is.
std::string optionFilePlaceProblem(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return "";
  if (!S_ISREG(status.st_mode))
    return "it is " + zuk::misc::fileKindName(zuk::misc::fileKindAt(path)) + ", not a regular file";
  if (static_cast<std::uint64_t>(status.st_size) > OptionFileBytes)
    return "it holds " + std::to_string(status.st_size) + " bytes, more than any option file";
  return "";
}

// Why a name that the option file is written under first cannot be created: whatever stands
// there is another's (a file of another run, a FIFO, a link) and is neither opened nor removed.
std::string temporaryTakenReason(const std::string& path) {
  struct stat status {};
  std::string holder = "a file";
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
    holder = "a link";
  else if (const std::string kind = zuk::misc::fileKindName(zuk::misc::fileKindAt(path)); !kind.empty())
    holder = kind;
  return "its temporary name " + shownInput(path) + " is taken by " + holder;
}

// Writes the text to a new file created at the path, here or not at all: the opening neither
// follows what stands at the name nor waits (a FIFO there would wait for a reader for good).
// The reason when it cannot; `created` tells whether the file is this run's to remove.
std::string writeNewFile(const std::string& path, const std::string& text, bool& created) {
  created = false;
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return errno == EEXIST ? temporaryTakenReason(path) : zuk::misc::systemReason(errno);
  created = true;
  const bool written = zuk::misc::writeAll(descriptor, text.data(), text.size());
  const int error = errno;
  if (::close(descriptor) != 0 || !written) return zuk::misc::systemReason(written ? errno : error);
  return "";
}

}  // namespace

void writeOptionFile(const OptionValues& options) {
  const std::optional<std::string> path = optionFilePath();
  if (!path) return;
  const std::string told = "cannot write the option file " + shownInput(*path);
  if (const std::string problem = optionFilePlaceProblem(*path); !problem.empty()) {
    tellUser(told + " (" + problem + "): the change holds for this run only");
    return;
  }
  std::ostringstream text;
  text << "LimitDepth " << options.limitDepth << "\n"
       << "BookDepth " << options.bookDepth << "\n"
       << "MultiPVWidth " << options.multiPVWidth << "\n"
       << "CSAFile " << options.csaFileName << "\n"
       << "InputLogFile " << options.inputLogFileName << "\n"
       << "Thread " << zuk::LibraryConfig::threadCount() << "\n";
  // Written aside and renamed into place: another engine sharing the home directory reads
  // either the old file or the new one, never half of one.
  const std::string temporary = *path + ".tmp" + std::to_string(::getpid());
  bool created = false;
  std::string problem = writeNewFile(temporary, text.str(), created);
  if (problem.empty() && std::rename(temporary.c_str(), path->c_str()) != 0) problem = zuk::misc::systemReason(errno);
  if (problem.empty()) return;
  if (created) std::remove(temporary.c_str());
  tellUser(told + " (" + problem + "): the change holds for this run only");
}

namespace {

// Whether the option is one the engine takes (announced or not).
bool isKnownOption(const std::string& name, OptionValues& options) {
  return name == HashOption.name || name == "USI_Ponder" || name == ThreadOption.name || findSpin(name) ||
         findFileName(name, options);
}

// Refuses a line whose keyword is missing or misspelt: nothing of it is taken.
void refuseLine(const std::string& keyword, const std::string& found) {
  writeLine("info string setoption refused: " +
            (found.empty() ? std::string("the line ends") : "\"" + shownInput(found) + "\"") + " where " + keyword +
            " was expected");
}

}  // namespace

void setOption(OptionValues& options, const std::string& line) {
  std::istringstream is(line);
  std::string command, nameWord, name, valueWord;
  is >> command >> nameWord;
  if (nameWord != "name") {
    refuseLine("name", nameWord);
    return;
  }
  if (!(is >> name)) {
    refuseLine("the option's name", "");
    return;
  }
  if (!isKnownOption(name, options)) {
    writeLine("info string option " + shownInput(name) + " unknown");
    return;
  }
  // A value comes behind its keyword; a line that ends after the name sets the empty value.
  if (is >> valueWord && valueWord != "value") {
    refuseLine("value", valueWord);
    return;
  }
  if (name == HashOption.name) {
    const std::string text = restOfLine(is);
    if (const std::optional<std::int32_t> mebibytes = spinValue(HashOption, text))
      lowerMemoryLimit(*mebibytes);
    else
      refuseSpinValue(HashOption, text);
    return;
  }
  if (name == "USI_Ponder") {
    const std::string text = restOfLine(is);
    if (text == "true" || text == "false")
      options.usiPonder = text == "true";
    else
      refuseValue("USI_Ponder", text, "is not true or false");
    return;
  }
  if (const SpinOption* spin = findSpin(name)) {
    const std::string text = restOfLine(is);
    const std::optional<std::int32_t> value = spinValue(*spin, text);
    if (!value) {
      refuseSpinValue(*spin, text);
      return;
    }
    options.*(spin->value) = *value;
  } else if (std::string* fileName = findFileName(name, options)) {
    const std::string text = fileNameOfLine(is);
    if (holdsControlByte(text)) {
      refuseValue(name, text, ControlByteReason);
      return;
    }
    if (const std::string problem = fileValueProblem(name, text); !problem.empty()) {
      refuseValue(name, text, problem);
      return;
    }
    *fileName = text;
  } else {
    // "Thread", the last option known.
    const std::string text = restOfLine(is);
    const std::optional<std::int32_t> count = spinValue(ThreadOption, text);
    if (!count) {
      refuseSpinValue(ThreadOption, text);
      return;
    }
    zuk::LibraryConfig::setThreadCount(*count);
  }
  writeOptionFile(options);
}

}  // namespace front_end

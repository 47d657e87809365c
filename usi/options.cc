#include "options.h"

#include "output.h"

#include "core/library_config.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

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

// The whole rest of the stream's line, blanks inside included; "<empty>" means the empty text.
std::string restOfLine(std::istream& is) {
  std::string rest;
  std::getline(is, rest);
  rest = trimmed(rest);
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

// Tells the GUI that a spin value was refused and what the option takes; the old value stays.
void refuseSpinValue(const SpinOption& option, const std::string& text) {
  writeLine("info string option " + std::string(option.name) + " refused: \"" + text + "\" is not " +
            rangeText(option));
}

// "USI_Hash" can only lower the memory limit, and never below 300 MiB by its own doing: the
// GUI's hash size is a wish for a table, while the limit guards the whole process.
void lowerMemoryLimit(std::int32_t mebibytes) {
  const std::uint64_t bytes = std::max(static_cast<std::uint64_t>(mebibytes), MinimumHashMebibytes) * BytesPerMebibyte;
  zuk::LibraryConfig::setMemoryUseLimit(std::min(zuk::LibraryConfig::memoryUseLimit(), bytes));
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

void readOptionFile(OptionValues& options) {
  const std::optional<std::string> path = optionFilePath();
  if (!path) return;
  std::ifstream file(*path);
  if (!file) return;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream is(line);
    std::string name;
    if (!(is >> name)) continue;
    if (const SpinOption* spin = findSpin(name)) {
      // Whatever follows the number is ignored.
      std::string text;
      is >> text;
      if (const std::optional<std::int32_t> value = spinValue(*spin, text))
        options.*(spin->value) = *value;
      else
        writeError("option file: " + name + " " + text + " ignored: the value must be " + rangeText(*spin));
    } else if (std::string* fileName = findFileName(name, options)) {
      // The writer leaves the value out when it is empty: such a line keeps what is set.
      const std::string value = restOfLine(is);
      if (!value.empty()) *fileName = value;
    }
  }
}

void writeOptionFile(const OptionValues& options) {
  const std::optional<std::string> path = optionFilePath();
  if (!path) return;
  // Written aside and renamed into place: another engine sharing the home directory reads
  // either the old file or the new one, never half of one.
  const std::string temporary = *path + ".tmp" + std::to_string(::getpid());
  std::ofstream file(temporary, std::ios::out | std::ios::trunc);
  file << "LimitDepth " << options.limitDepth << "\n"
       << "BookDepth " << options.bookDepth << "\n"
       << "MultiPVWidth " << options.multiPVWidth << "\n"
       << "CSAFile " << options.csaFileName << "\n"
       << "InputLogFile " << options.inputLogFileName << "\n"
       << "Thread " << zuk::LibraryConfig::threadCount() << "\n";
  file.close();
  if (!file || std::rename(temporary.c_str(), path->c_str()) != 0) {
    std::remove(temporary.c_str());
    writeError("cannot write the option file " + *path);
  }
}

void setOption(OptionValues& options, const std::string& line) {
  std::istringstream is(line);
  std::string command, nameWord, name, valueWord;
  is >> command >> nameWord >> name >> valueWord;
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
      writeLine("info string option USI_Ponder refused: \"" + text + "\" is not true or false");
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
    *fileName = restOfLine(is);
  } else if (name == ThreadOption.name) {
    const std::string text = restOfLine(is);
    const std::optional<std::int32_t> count = spinValue(ThreadOption, text);
    if (!count) {
      refuseSpinValue(ThreadOption, text);
      return;
    }
    zuk::LibraryConfig::setThreadCount(*count);
  } else {
    writeLine("info string option " + name + " unknown");
    return;
  }
  writeOptionFile(options);
}

}  // namespace front_end

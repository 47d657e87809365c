#include "options.h"

#include "output.h"

#include "core/library_config.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace front_end {
namespace {

constexpr std::uint64_t MinimumHashMebibytes = 300;
constexpr std::uint64_t BytesPerMebibyte = 1ull << 20;
// Above this many mebibytes the byte count would not fit 64 bits; no machine has that much.
constexpr std::uint64_t LargestHashMebibytes = ~0ull / BytesPerMebibyte;

void readInt(std::istream& is, std::int32_t& value) {
  std::int32_t read = 0;
  if (is >> read) value = read;
}

void readWord(std::istream& is, std::string& value) {
  std::string word;
  is >> word;
  value = word;
}

// The integer options read alike from the option file and from "setoption"; false for any other
// name.
bool readIntegerOption(const std::string& name, std::istream& is, OptionValues& options) {
  if (name == "LimitDepth")
    readInt(is, options.limitDepth);
  else if (name == "BookDepth")
    readInt(is, options.bookDepth);
  else if (name == "MultiPVWidth")
    readInt(is, options.multiPVWidth);
  else
    return false;
  return true;
}

// "USI_Hash" can only lower the memory limit, and never below 300 MiB by its own doing: the
// GUI's hash size is a wish for a table, while the limit guards the whole process.
void lowerMemoryLimit(std::istream& is) {
  std::string word;
  if (!(is >> word) || word.empty() || word.front() == '-') return;
  std::istringstream number(word);
  std::uint64_t mebibytes = 0;
  if (!(number >> mebibytes) || mebibytes > LargestHashMebibytes) return;
  const std::uint64_t bytes = std::max(mebibytes, MinimumHashMebibytes) * BytesPerMebibyte;
  zuk::LibraryConfig::setMemoryUseLimit(std::min(zuk::LibraryConfig::memoryUseLimit(), bytes));
}

}  // namespace

void readOptionFile(OptionValues& options) {
  std::ifstream file(zuk::LibraryConfig::configFilePath());
  if (!file) return;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream is(line);
    std::string name;
    if (!(is >> name) || readIntegerOption(name, is, options)) continue;
    if (name == "CSAFile" || name == "InputLogFile") {
      // The writer leaves the value out when it is empty: such a line keeps what is set.
      std::string word;
      if (is >> word) (name == "CSAFile" ? options.csaFileName : options.inputLogFileName) = word;
    }
  }
}

void writeOptionFile(const OptionValues& options) {
  const std::string path = zuk::LibraryConfig::configFilePath();
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  file << "LimitDepth " << options.limitDepth << "\n"
       << "BookDepth " << options.bookDepth << "\n"
       << "MultiPVWidth " << options.multiPVWidth << "\n"
       << "CSAFile " << options.csaFileName << "\n"
       << "InputLogFile " << options.inputLogFileName << "\n"
       << "Thread " << zuk::LibraryConfig::threadCount() << "\n";
  file.close();
  if (!file) writeError("cannot write the option file " + path);
}

void setOption(OptionValues& options, const std::string& line) {
  std::istringstream is(line);
  std::string command, nameWord, name, valueWord;
  is >> command >> nameWord >> name >> valueWord;
  if (name == "USI_Hash") {
    lowerMemoryLimit(is);
    return;
  }
  if (name == "USI_Ponder") {
    std::string word;
    is >> word;
    options.usiPonder = word == "true";
    return;
  }
  if (name == "CSAFile") {
    readWord(is, options.csaFileName);
  } else if (name == "InputLogFile") {
    readWord(is, options.inputLogFileName);
  } else if (name == "Thread") {
    std::int32_t count = 0;
    if (is >> count) zuk::LibraryConfig::setThreadCount(count);
  } else {
    readIntegerOption(name, is, options);
  }
  writeOptionFile(options);
}

}  // namespace front_end

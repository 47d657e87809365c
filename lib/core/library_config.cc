#include "core/library_config.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>

#include <boost/filesystem.hpp>

#include "core/platform.h"

namespace zuk {
namespace {

constexpr const char* DefaultHome = "/usr/local/share/zuk/";
constexpr const char* ConfigFileName = "/dravik.conf";
constexpr const char* DefaultBookName = "joseki.dat";

std::uint64_t startMemoryUseLimit() {
  const std::uint64_t total = misc::totalPhysicalMemoryBytes();
  // Without a measurement the front end must know it has none: the sentinel tells it so.
  return total != 0 ? total : LibraryConfig::MemoryLimitSentinel;
}

struct Settings {
  std::atomic<int> threadCount;
  std::atomic<bool> verbose{false};
  std::atomic<bool> usiMode{false};
  std::atomic<bool> usiSilent{false};
  std::atomic<std::uint64_t> memoryUseLimit;
  std::atomic<std::uint32_t> evaluationNoisePercent{0};

  Settings() : threadCount(0), memoryUseLimit(0) { reset(); }

  void reset() {
    // cpuCount may write its clamp message while static initialisers run, possibly before this
    // file's own stream initialiser: make the standard streams usable first.
    std::ios_base::Init streamsReady;
    threadCount = cpuCount();
    verbose = false;
    usiMode = false;
    usiSilent = false;
    memoryUseLimit = startMemoryUseLimit();
    evaluationNoisePercent = 0;
  }
};

// Built on first use so that static initialisers of other files may already read the settings.
Settings& settings() {
  static Settings instance;
  return instance;
}

// The start values must exist before the entry point runs even if nothing asks for them earlier.
[[maybe_unused]] const bool settingsBuiltAtStartUp = (settings(), true);

// Paths resolved once. A mutex rather than function-local statics, so that a resolution that
// throws leaves the path unresolved for the next caller, and so that tests can reset it.
struct ResolvedPaths {
  std::mutex mutex;
  std::optional<std::string> home;
  std::string homeNotice;
  std::optional<std::string> configFileHome;
  std::optional<std::string> bookDirectory;
  std::map<std::string, std::string> bookCache;  // node-based: references stay valid
};

ResolvedPaths& resolvedPaths() {
  static ResolvedPaths instance;
  return instance;
}

bool isExistingDirectory(const char* value) {
  // The throwing overloads: "not found" answers false, other errors (a name too long, a denied
  // search permission) reach the caller instead of silently choosing another home.
  const boost::filesystem::path candidate(value);
  return boost::filesystem::exists(candidate) && boost::filesystem::is_directory(candidate);
}

// A variable that is set but names no directory (a file, nothing, an empty value) is passed
// over, and must be said: the user meant a home, and whatever fails later names another one.
// `notice` gets the line naming each such variable and the home chosen instead.
std::string resolveHome(std::string& notice) {
  const bool verbose = LibraryConfig::verbose();
  std::string result;
  std::string chosenBy = "the default home";
  for (const char* variable : {"VELMORA_HOME", "ZUK_HOME"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    if (*value != '\0' && isExistingDirectory(value)) {
      result = value;
      chosenBy = variable;
      break;
    }
    notice += std::string(notice.empty() ? "" : "; ") + variable + "=\"" + value + "\" names no directory";
  }
  if (result.empty()) result = DefaultHome;
  if (!notice.empty()) notice += ": using " + chosenBy + " " + result;
  if (verbose) std::cerr << "using " << result << " as ZUK_HOME, word size " << sizeof(void*) * 8 << std::endl;
  return result;
}

// An empty HOME would put the option file at the root of the file system, which the front end
// rewrites after every option change: an empty value counts as unset.
const char* nonEmptyEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

const std::string& homeLocked(ResolvedPaths& paths) {
  if (!paths.home) {
    std::string notice;
    paths.home = resolveHome(notice);
    paths.homeNotice = notice;
    if (!notice.empty()) std::cerr << notice << std::endl;
  }
  return *paths.home;
}

}  // namespace

int LibraryConfig::clampCpuCount(int processors) {
  if (processors > MaxThreads) {
    std::cerr << "cpuCount " << processors << " > "
              << "MaxThreads " << MaxThreads << "\n";
    return MaxThreads;
  }
  return processors;
}

int cpuCount() {
  const int processors = misc::processorCount();
  return LibraryConfig::clampCpuCount(processors > 0 ? processors : 1);
}

std::size_t residentMemoryUse() {
  const std::size_t bytes = misc::residentMemoryBytes();
  if (bytes == 0) std::cerr << "Failed to get residentMemoryUse()" << std::endl;
  return bytes;
}

int LibraryConfig::threadCount() { return settings().threadCount; }

void LibraryConfig::setThreadCount(int count) {
  if (count > MaxThreads) {
    std::cerr << "ncpu " << count << " > "
              << "MaxThreads " << MaxThreads << "\n";
    count = MaxThreads;
  }
  settings().threadCount = count;
}

bool LibraryConfig::verbose() { return settings().verbose; }
void LibraryConfig::setVerbose(bool value) { settings().verbose = value; }
bool LibraryConfig::usiMode() { return settings().usiMode; }
void LibraryConfig::setUsiMode(bool value) { settings().usiMode = value; }
bool LibraryConfig::usiSilent() { return settings().usiSilent; }
void LibraryConfig::setUsiSilent(bool value) { settings().usiSilent = value; }
std::uint64_t LibraryConfig::memoryUseLimit() { return settings().memoryUseLimit; }
void LibraryConfig::setMemoryUseLimit(std::uint64_t bytes) { settings().memoryUseLimit = bytes; }
std::uint32_t LibraryConfig::evaluationNoisePercent() { return settings().evaluationNoisePercent; }
void LibraryConfig::setEvaluationNoisePercent(std::uint32_t percent) { settings().evaluationNoisePercent = percent; }

const std::string& LibraryConfig::home() {
  ResolvedPaths& paths = resolvedPaths();
  std::lock_guard<std::mutex> lock(paths.mutex);
  return homeLocked(paths);
}

std::string LibraryConfig::dataDirectory() {
  std::string directory = home();
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory + "/data";
}

std::string LibraryConfig::configFilePath() {
  const char* directory = nonEmptyEnvironment("HOME");
  if (directory == nullptr) directory = nonEmptyEnvironment("USERPROFILE");
  if (directory != nullptr) return std::string(directory) + ConfigFileName;
  ResolvedPaths& paths = resolvedPaths();
  std::lock_guard<std::mutex> lock(paths.mutex);
  // Its own resolution, kept apart from the home's; the home's resolution tells what it passed over.
  std::string notice;
  if (!paths.configFileHome) paths.configFileHome = resolveHome(notice);
  return *paths.configFileHome + ConfigFileName;
}

std::string LibraryConfig::homeNotice() {
  ResolvedPaths& paths = resolvedPaths();
  std::lock_guard<std::mutex> lock(paths.mutex);
  return paths.homeNotice;
}

const std::string& LibraryConfig::openingBookFile(const std::string& name) {
  ResolvedPaths& paths = resolvedPaths();
  std::lock_guard<std::mutex> lock(paths.mutex);
  if (!paths.bookDirectory) paths.bookDirectory = homeLocked(paths) + "/data" + "/";
  const auto cached = paths.bookCache.find(name);
  if (cached != paths.bookCache.end()) return cached->second;
  // Only a leading '/' makes a name absolute: book names are written the POSIX way.
  std::string path;
  if (!name.empty() && name.front() == '/')
    path = name;
  else
    path = *paths.bookDirectory + (name.empty() ? DefaultBookName : name);
  return paths.bookCache.emplace(name, std::move(path)).first->second;
}

void LibraryConfig::resetForTesting() {
  ResolvedPaths& paths = resolvedPaths();
  {
    std::lock_guard<std::mutex> lock(paths.mutex);
    paths.home.reset();
    paths.homeNotice.clear();
    paths.configFileHome.reset();
    paths.bookDirectory.reset();
    paths.bookCache.clear();
  }
  settings().reset();
}

}  // namespace zuk

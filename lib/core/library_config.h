#ifndef ZUK_CORE_LIBRARY_CONFIG_H
#define ZUK_CORE_LIBRARY_CONFIG_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace zuk {

// The processor count, at most LibraryConfig::MaxThreads; a count that cannot be read counts as
// one processor, so that the thread count never starts at 0.
int cpuCount();

// Bytes of this process resident in memory; 0 when they cannot be read, which callers take as
// "memory use cannot be watched". A failed reading also writes one line to std::cerr.
std::size_t residentMemoryUse();

// Process-wide configuration of the library: six settings, the home directory that holds the
// learned data, the option-file path and the opening-book paths. It has no instances.
//
// The settings get their start values during static initialisation (thread count from the
// processor count, memory limit from the physical memory) and are single atomic values, since
// search threads read what the command loop writes. Paths are resolved on first use and kept;
// the strings returned by reference stay valid for the rest of the process.
class LibraryConfig {
 public:
  static constexpr int MaxThreads = 16;
  // The memory limit that means "the machine's memory could not be measured"; the front end
  // compares the limit with it and then plays safe with threads and table sizes.
  static constexpr std::uint64_t MemoryLimitSentinel = 3000000000ull;

  LibraryConfig() = delete;

  static int threadCount();
  // Values above MaxThreads are clamped to it with a message on std::cerr; others are kept.
  static void setThreadCount(int count);

  static bool verbose();
  static void setVerbose(bool value);
  static bool usiMode();
  static void setUsiMode(bool value);
  static bool usiSilent();
  static void setUsiSilent(bool value);

  // Bytes; 64-bit since machines with more than 4 GiB are the rule.
  static std::uint64_t memoryUseLimit();
  static void setMemoryUseLimit(std::uint64_t bytes);

  // Standard deviation of the noise the quiescence searches add to static values, in percent of
  // a pawn; 0 (the start value) adds none. No option sets it: it is for library users who want
  // the engine to vary its play.
  static std::uint32_t evaluationNoisePercent();
  static void setEvaluationNoisePercent(std::uint32_t percent);

  // The library's home directory: "VELMORA_HOME", else "ZUK_HOME", when it names an existing
  // directory (taken verbatim), else "/usr/local/share/zuk/". Resolved once; a file-system
  // error while testing a candidate propagates and leaves it unresolved for the next call. A
  // variable that is set but names no directory (empty included) is passed over with one line on
  // std::cerr naming it and the home chosen instead: that line is homeNotice().
  static const std::string& home();
  // Empty when the home was resolved without passing over a variable (or is not resolved yet).
  static std::string homeNotice();
  // The home's "data" folder, without a trailing '/' and with one '/' before "data" whether or
  // not the home ends with one, so that paths built on it read well in messages.
  static std::string dataDirectory();

  // The option file "dravik.conf" in the directory named by HOME, else USERPROFILE, else the
  // home directory. Computed at every call; nothing is tested on disk.
  static std::string configFilePath();

  // Full path of an opening-book file: a name starting with '/' as given, any other name under
  // the home's "data" directory, the empty name meaning "joseki.dat". Each answer is kept, so
  // repeated calls with one name return the same string.
  static const std::string& openingBookFile(const std::string& name);

  // Test-only: forgets every resolved path and the book cache and puts the settings back to
  // their start values, so that tests can resolve again under other environment variables.
  // References returned earlier by home() or openingBookFile() become invalid.
  static void resetForTesting();

  // The clamp cpuCount applies to a processor count, with its message on std::cerr; public so
  // that the clamp can be checked on any machine.
  static int clampCpuCount(int processors);
};

}  // namespace zuk

#endif

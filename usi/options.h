#ifndef ZUK_USI_OPTIONS_H
#define ZUK_USI_OPTIONS_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The engine's options. They come from three places: the start values below, the option file
// (which keeps what the user set in earlier runs) and the USI "setoption" command. The option
// file follows every change of a kept option so that the next run starts with it; "USI_Hash" and
// "USI_Ponder", which the protocol itself defines and every GUI sends at each start, take effect
// without being kept.
namespace front_end {

struct OptionValues {
  // "LimitDepth": the search depth in nominal plies.
  std::int32_t limitDepth = 10;
  // "BookDepth": the number of moves after which the opening book is no longer consulted.
  std::int32_t bookDepth = 30;
  // "MultiPVWidth": passed to the search player.
  std::int32_t multiPVWidth = 0;
  // "CSAFile": the file that receives the CSA record of the next game; empty: no record.
  std::string csaFileName;
  // "InputLogFile": the file that receives a copy of every input line, from the next start on.
  std::string inputLogFileName;
  // "USI_Ponder": the search thread reads it while the command loop may change it.
  std::atomic<bool> usiPonder{false};
};

// The most bytes an option file may hold: six lines, two of them file names of up to 4,096 bytes
// (the system's longest path), fit many times over. A larger file is no option file.
inline constexpr std::uint64_t OptionFileBytes = 64 * 1024;

// Applies the option file (LibraryConfig::configFilePath), read through the bounded reader of the
// home's data files. A missing file changes nothing. A file that is not a regular file (a FIFO,
// a device, a directory) or holds more than OptionFileBytes is not read: the values stay the
// start values, and the returned notices say why, for the user to hear once "usi" is answered.
// The "Thread" line is written for the user's information and not read back. A number outside
// its option's range is ignored with a message on standard error (the default stays and is
// announced), and so is a file name that holds a control byte; a file name is the whole rest of
// its line behind the blank after the option's name, blanks at its ends included, as
// writeOptionFile writes it. A file name that cannot name its file (a CSAFile that is a
// directory or ends in "/", an InputLogFile that is a FIFO, a device or a directory) is ignored
// with a notice.
std::vector<std::string> readOptionFile(OptionValues& options);
// Replaces the option file's content with the six kept options. The file is written aside (under
// "<file>.tmp<pid>", created there and then or not at all: anything standing at that name, a FIFO
// too, is told and never opened or waited on) and renamed into place, and only over a missing
// file or one that readOptionFile could read: a FIFO, a device, a directory or an oversized file
// under the name is kept. A file that cannot be written is told to the user (standard error and
// "info string"); the values in memory stay.
void writeOptionFile(const OptionValues& options);
// Handles a whole "setoption name N value V" line. A line without the keyword "name" before the
// option's name, or with another word than "value" after it, is refused with an "info string"
// and changes nothing ("setoption name N" alone sets the empty value). A number outside the
// announced range (for "USI_Hash", which is not announced, 0 to 2147483647; for "Thread", 1 to
// the library's largest thread count), or no number, is refused with an "info string" naming
// the option and its range, and is not stored; so is a "USI_Ponder" value other than "true" and
// "false"; an unknown option gets an "info string" too. A file name is the whole rest of the
// line behind the blank (or tab) after "value", blanks at its ends included, and "<empty>" (the
// default the handshake announces) means no file; a name that holds a control byte is refused,
// and so is one that cannot name its file (a CSAFile that is a directory or ends in "/", an
// InputLogFile that is a FIFO, a device or a directory).
// Words of the line are echoed through shownInput.
// The option file is rewritten after every stored value but "USI_Hash" and "USI_Ponder".
void setOption(OptionValues& options, const std::string& line);

}  // namespace front_end

#endif

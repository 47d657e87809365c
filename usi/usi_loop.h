#ifndef ZUK_USI_USI_LOOP_H
#define ZUK_USI_USI_LOOP_H

#include "engine.h"

#include <cstddef>

namespace front_end {

// The longest command line, in bytes: a position of hundreds of thousands of moves fits. A longer
// line is refused with its length and its first bytes, and the rest of it is skipped unread.
inline constexpr std::size_t LongestCommandLine = std::size_t{4} << 20;

// The engine's side of the USI conversation: reads one command a line, the first as any other,
// and dispatches it by its first word, which must be a command's whole name; every "usi" is
// answered with the handshake. The input is the descriptor given (standard input, or a file of
// commands in file mode), read in blocks on a thread of its own, which closes it at its end. The
// option file is read when the first line comes, before that line is carried out; what it had
// to refuse is told on standard error at once and as "info string" once the first "usi" is
// answered (at once when the first line is another). A line of no command is told in an "info
// string", and so is a line longer than LongestCommandLine. Answers go to standard output,
// messages to standard error.
//
// Returns after "quit" or at the end of the input. A "quit" is carried out at once in every
// state: one that comes while the first "isready" loads ends that "isready" without its
// "readyok" (lines read before the loading began still wait their turn), one that comes during
// a "sleep" ends the sleep. In file mode (`readFromFile`) each command waits for the last answer, and the end of
// the file is reported and is taken as the file's "quit": a timed search answers first, then the
// engine ends.
//
// A command that fails (a position that cannot be read, a file that cannot be written) is
// reported and the loop reads on: nothing a GUI sends ends the engine but "quit" and the end of
// its input. The one exception is a failure that leaves the engine unable to play (a move-rating
// model that cannot be loaded): reported the same way, it ends the loop as "quit" would, and
// the result is false (true otherwise).
bool usiLoop(Engine& engine, int inputDescriptor, bool readFromFile);

}  // namespace front_end

#endif

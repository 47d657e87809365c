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
// Returns after "quit" or at the end of the input. Lines are carried out in the order they were
// written: a "quit", and the end of the input (a "quit" in its turn), come after every line before
// them. A "quit" stops whatever still runs at once (a search's answer, a held one too, still goes
// out before the loop returns); the end of the input lets a timed search, and a "go mate" with a
// limit, run to its answer, and stops those that wait for "stop" or "ponderhit". A "quit" or the
// end of the input behind a "sleep" ends the sleep.
//
// The one line acted on ahead of the others is a GUI's "quit" that gives up on the first
// "isready": the line right behind it, read while its loading runs, when nothing had been written
// behind the "isready" as the loading began. The "isready" then stops waiting for its loading and
// writes no "readyok", and the "quit" ends the loop at once. Any other line behind the first
// "isready" (another "isready", a "position", a "go", a "setoption", a "sleep"), and input written
// ahead of the loading (a whole session piped at once, however it is read), keeps every line in its
// turn: "readyok", each "go"'s "bestmove", each option. Every line waits for the loading: nothing
// runs on data being loaded. In file mode (`readFromFile`) each command waits for the last answer,
// nothing is acted on ahead of its turn, and the end of the file is told on standard error.
//
// A command that fails (a position that cannot be read, a file that cannot be written) is
// reported and the loop reads on: nothing a GUI sends ends the engine but "quit" and the end of
// its input. The one exception is a failure that leaves the engine unable to play (a move-rating
// model that cannot be loaded): reported the same way, it ends the loop as "quit" would, and
// the result is false (true otherwise).
bool usiLoop(Engine& engine, int inputDescriptor, bool readFromFile);

}  // namespace front_end

#endif

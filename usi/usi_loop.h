#ifndef ZUK_USI_USI_LOOP_H
#define ZUK_USI_USI_LOOP_H

#include "engine.h"

#include <cstddef>
#include <functional>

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
// written: a "quit", and the end of the input (a "quit" in its turn), come after every line read
// before them, and stop whatever still runs then (a search's answer still goes out before the
// loop returns). The one exception is a "quit" read while the first "isready" loads (the command
// thread has begun it and not yet written its "readyok"): a GUI giving up on it. That "quit" is
// acted on by the input's own thread as soon as it is read, whatever came between the "isready"
// and it (another "isready", a "go", a "sleep": none is carried out): `quitAtOnce` is called there
// (the engine program ends the process in it), and the loop carries out nothing more, ends the
// first "isready" without its "readyok" and returns (true) as after "quit". Every other line, a
// "go" or "isready" read while the first "isready" loads included, waits for the loading: nothing
// runs on data being loaded. A "quit" queued behind a "sleep" ends the sleep, whether it came
// during the sleep or before the sleep began. In file mode (`readFromFile`) each command waits for
// the last answer, nothing is acted on ahead of its turn, and the end of the file is reported and
// is taken as the file's "quit": a timed search answers first, then the engine ends.
//
// A command that fails (a position that cannot be read, a file that cannot be written) is
// reported and the loop reads on: nothing a GUI sends ends the engine but "quit" and the end of
// its input. The one exception is a failure that leaves the engine unable to play (a move-rating
// model that cannot be loaded): reported the same way, it ends the loop as "quit" would, and
// the result is false (true otherwise).
using QuitAtOnce = std::function<void()>;
bool usiLoop(Engine& engine, int inputDescriptor, bool readFromFile, QuitAtOnce quitAtOnce = {});

}  // namespace front_end

#endif

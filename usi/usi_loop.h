#ifndef ZUK_USI_USI_LOOP_H
#define ZUK_USI_USI_LOOP_H

#include "engine.h"

#include <istream>

namespace front_end {

// The engine's side of the USI conversation: reads one command a line, the first as any other,
// and dispatches it by its first word, which must be a command's whole name; every "usi" is
// answered with the handshake. The option file is read when the first line comes, before that
// line is carried out. A line of no command is told in an "info string". Answers go to standard
// output, messages to standard error. Returns after "quit" or at the end of the input; in file
// mode (`readFromFile`) each command waits for the last answer ("quit" for those that come
// without a "stop"), and the end of the input is reported and the last search gets a minute
// before the game is ended.
//
// A command that fails (a position that cannot be read, a file that cannot be written) is
// reported and the loop reads on: nothing a GUI sends ends the engine but "quit" and the end of
// its input. The one exception is a failure that leaves the engine unable to play (a move-rating
// model that cannot be loaded): reported the same way, it ends the loop as "quit" would, and
// the result is false (true otherwise).
bool usiLoop(Engine& engine, std::istream& input, bool readFromFile);

}  // namespace front_end

#endif

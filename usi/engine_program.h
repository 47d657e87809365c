#ifndef ZUK_USI_ENGINE_PROGRAM_H
#define ZUK_USI_ENGINE_PROGRAM_H

#include "player_factory.h"

namespace front_end {

// What makes one engine program: the name it gives with --version, the player of its games and
// whether those players search (the stand-in's never do).
struct EngineProgram {
  const char* name;
  PlayerMaker makePlayer;
  bool playersSearch = true;
};

// The engine program's main: reads its command line, then either prints help or its version,
// times searches of the benchmark player (whatever the program's own player), or plays through
// the USI protocol on standard input (or on the commands of a file). Returns the exit status.
int runEngineProgram(int argc, char** argv, const EngineProgram& program);

}  // namespace front_end

#endif

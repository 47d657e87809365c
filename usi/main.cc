// The engine program: the USI front end over the engine's own player.

#include "engine_program.h"
#include "player_factory.h"

int main(int argc, char** argv) { return front_end::runEngineProgram(argc, argv, {"dravik", front_end::makePlayer}); }

// The engine's front end over the stand-in player, which answers at once with a random legal move
// (a mate in one when it has one): the baseline that the engine's games are measured against.

#include "usi/engine_program.h"
#include "usi/stand_in_player.h"

int main(int argc, char** argv) {
  return front_end::runEngineProgram(argc, argv, {"stand_in_engine", front_end::makeStandInPlayer, false});
}

#ifndef ZUK_USI_GO_HANDLER_H
#define ZUK_USI_GO_HANDLER_H

#include "front_end_state.h"

namespace front_end {

// How a running game's search thread is ended.
enum class GameEnd {
  // "quit" or the end of the input: the search in progress is stopped and still answers.
  Quit,
  // A new game replaces the running one: the search in progress is stopped and its answer,
  // which is for a position the GUI has left, is dropped.
  Replace,
  // The program ends: the queue is closed, the search in progress stopped and answered.
  Exit,
};

// Hands the position of the last "position" command to the search thread. When it is the
// running game plus the opponent's reply, the reply goes to the running thread; otherwise the
// running game ends and a new one starts with a new player stack, CSA record and search thread.
// The clock values must be stored first. Returns at once; the search thread answers.
void go(FrontEndState& frontEnd);

// Asks the running search to stop. A search that has been asked for but has not reached the
// player yet gets the request as soon as it does, so that a "stop" right after "go" is not lost.
void stopSearch(FrontEndState& frontEnd);

// Ends the running game's search thread, if any, and joins it. A search in progress is stopped
// first, so that no ending waits out a long or unlimited search.
void endSearchThread(FrontEndState& frontEnd, GameEnd how);

}  // namespace front_end

#endif

#ifndef ZUK_USI_FRONT_END_STATE_H
#define ZUK_USI_FRONT_END_STATE_H

#include "front_end_constants.h"
#include "game_context.h"
#include "move_queue.h"
#include "options.h"

#include "game_playing/csa_logger.h"
#include "game_playing/opening_book.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>

namespace front_end {

class SearchThread;

// Everything the front end keeps while the program runs: the options, the clocks of the last
// "go", the game of the last "position", the game being played with its search thread, the move
// queue, the CSA record and the opening book. One object, owned by the program's entry.
//
// The search thread uses the game context, the queue, the CSA logger, the clocks and the flags;
// the command loop replaces the game context, the logger and the stream only after it has joined
// that thread. Members are declared so that their destruction runs in a safe order, and the
// destructor ends a running search thread before any member goes.
struct FrontEndState {
  FrontEndState();
  ~FrontEndState();
  FrontEndState(const FrontEndState&) = delete;
  FrontEndState& operator=(const FrontEndState&) = delete;

  OptionValues options;
  // Set once by the entry when the commands come from a file.
  bool readFromFileMode = false;

  // "btime", "wtime" and "byoyomi" of the last "go", in milliseconds; the search thread reads
  // them at each search.
  std::atomic<std::int32_t> goBlackTime{0};
  std::atomic<std::int32_t> goWhiteTime{0};
  std::atomic<std::int32_t> goByoyomi{0};
  SearchFlag searchRunning;
  // True while the search thread is inside the player's selectBestMove: a stop request is worth
  // sending only then.
  std::atomic<bool> inSearch{false};

  // The game of the last "position"; empty before the first one, which "go" then takes as the
  // initial position.
  std::optional<UsiGameRecord> gameRecord;
  // The last "position" was refused: "go" answers it with a resignation.
  bool gameRecordRefused = false;

  // The CSA record of the games played; a stream outlives the logger that writes to it.
  std::unique_ptr<std::ofstream> csaRecordStream;
  std::unique_ptr<zuk::game_playing::CsaGameLogger> csaLogger;
  // Wall clock (milliseconds) of the last move entered into the CSA record.
  std::atomic<std::int64_t> lastMoveTime{0};

  // The opening book, opened at the first new game; empty when there is none.
  std::unique_ptr<zuk::game_playing::WeightedBook> openingBook;
  bool openingBookTried = false;

  // The player stack in the context refers to the book, so the context goes first.
  std::unique_ptr<GameContext> gameContext;
  MoveQueue moveQueue;
  std::unique_ptr<SearchThread> searchThread;
};

}  // namespace front_end

#endif

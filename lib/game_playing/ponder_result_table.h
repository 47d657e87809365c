#ifndef ZUK_GAME_PLAYING_PONDER_RESULT_TABLE_H
#define ZUK_GAME_PLAYING_PONDER_RESULT_TABLE_H

#include "core/basic_type.h"
#include "game/computer_player.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace zuk::game_playing {

// The replies that thinking on the opponent's time has found: for each predicted opponent move
// that was searched, the engine's reply as the search returned it.
//
// One writer at a time (the run attached to the table) appends; the player's thread looks the
// opponent's real move up and empties the table at the start of a run, when no run is attached.
// Nothing here locks: the writer fills the entry past the end and then publishes the new end
// (a release store), and a lookup reads the end once (an acquire load) and scans below it, so a
// lookup never waits for a writer that was switched out halfway. Room for every entry is part of
// the object and entries never move, and an entry below the end is never written again, so a
// pointer that find answers stays valid until the next clear.
class SpeculativeResultTable {
 public:
  // One entry per move of a move list: a run predicts each move of its position at most once.
  static constexpr std::size_t CAPACITY = 600;

  struct Entry {
    Move move = MOVE_INVALID;
    MoveWithComment result;
  };
  // A predicted move and the move of its reply, as shown.
  using ShownPair = std::pair<Move, Move>;

  SpeculativeResultTable() = default;
  SpeculativeResultTable(const SpeculativeResultTable&) = delete;
  SpeculativeResultTable& operator=(const SpeculativeResultTable&) = delete;

  // Drops every entry (and the lines they own). Only while no writer is attached and no other
  // thread reads.
  void clear();
  // Appends the reply to the predicted move, moved in (the caller copies, outside any lock it
  // holds). A full table refuses the entry and answers false. One writer at a time.
  bool add(Move predicted, MoveWithComment result);
  // The reply of the first entry for exactly this move word, or null. From any thread.
  const MoveWithComment* find(Move predicted) const;
  // All entries on one line of the error stream (showPairs). Not beside a clear.
  void show() const;
  // "<predicted>=><reply>" in CSA text, separated by ", ", a missing reply as "%TORYO", on one
  // line of the error stream.
  static void showPairs(const std::vector<ShownPair>& pairs);

  std::size_t size() const { return size_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::size_t> size_{0};
  std::array<Entry, CAPACITY> entries_;
};

}  // namespace zuk::game_playing

#endif

#ifndef ZUK_GAME_PLAYING_PONDER_RESULT_TABLE_H
#define ZUK_GAME_PLAYING_PONDER_RESULT_TABLE_H

#include "core/basic_type.h"
#include "core/spin_lock.h"
#include "game/computer_player.h"

#include <array>
#include <cstddef>

namespace zuk::game_playing {

// The replies that thinking on the opponent's time has found: for each predicted opponent move
// that was searched, the engine's reply as the search returned it.
//
// The speculative thread appends and prints; the player's thread empties the table at the start
// of a run and looks the opponent's real move up. Every operation holds a spin lock for its whole
// body, since each is a copy or a scan of at most 600 words; show composes its line under the
// lock and writes it after, since a write can block for as long as the reader pleases. Room for
// every entry is part of the object and entries never move, and an entry below the end is never
// written again, so a pointer that find answers stays valid until the next clear, which only the
// thread that looks up calls.
class SpeculativeResultTable {
 public:
  // One entry per move of a move list: a run predicts each move of its position at most once.
  static constexpr std::size_t CAPACITY = 600;

  struct Entry {
    Move move = MOVE_INVALID;
    MoveWithComment result;
  };

  SpeculativeResultTable() = default;
  SpeculativeResultTable(const SpeculativeResultTable&) = delete;
  SpeculativeResultTable& operator=(const SpeculativeResultTable&) = delete;

  // Drops every entry (and the lines they own).
  void clear();
  // Appends a copy of the reply to the predicted move. A full table refuses the entry and answers
  // false; a failed copy adds nothing and passes its exception on.
  bool add(Move predicted, const MoveWithComment& result);
  // The reply of the first entry for exactly this move word, or null.
  const MoveWithComment* find(Move predicted) const;
  // All entries on one line of the error stream: "<predicted>=><reply>" in CSA text, separated by
  // ", ", a missing reply as "%TORYO".
  void show() const;

  std::size_t size() const;

 private:
  mutable SpinLock lock_;
  std::size_t size_ = 0;
  std::array<Entry, CAPACITY> entries_;
};

}  // namespace zuk::game_playing

#endif

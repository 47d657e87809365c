#ifndef ZUK_GAME_REPETITION_COUNTER_H
#define ZUK_GAME_REPETITION_COUNTER_H

#include "core/basic_type.h"
#include "game/sennichite.h"
#include "state/hash_key.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zuk::state {
class NumEffectState;
}

namespace zuk::game_playing {

// The repetition bookkeeping of a game or of a search path: the key of every position reached,
// in order, where each key occurred, and for each player the number of its latest moves in a row
// that gave check. With these a repeated position can be judged at once: a draw, or a loss for
// the player who gave check all the way around the cycle.
//
// Records are strictly last in, first out: the searches push a position when they enter it and
// pop it when they leave, so both push and pop are a hash probe and a few array appends/removals.
// Neither allocates once the arrays and the table have grown to the longest path met: the searches
// make one of each around every move they try.
//
// The player who moved into a recorded position is read from its key (the side-to-move bit):
// a key with WHITE to move was reached by a BLACK move. That holds for the first position too,
// whose entry goes to the player not to move.
class RepetitionCounter {
 public:
  RepetitionCounter();
  // Holds the starting position as its first record.
  explicit RepetitionCounter(const state::NumEffectState& start);
  RepetitionCounter(const RepetitionCounter& other);
  RepetitionCounter& operator=(const RepetitionCounter& other);
  ~RepetitionCounter();

  // Back to no records; each player's check run restarts at 0.
  void clear();

  // Records a position by its key; givesCheck says whether the move into it gave check.
  void pushKey(const hash::HashKey& key, bool givesCheck);
  // Records the position `key` describes; the move into it gave check when the side to move
  // there is in check.
  void push(const hash::HashKey& key, const state::NumEffectState& state);
  void push(const state::NumEffectState& state);
  // Records the position that `move` leads to from `before` (the side to move there is the
  // mover). Whether the move checks is worked out from `before` alone, without making it.
  void pushMove(const state::NumEffectState& before, Move move);
  // Takes back the newest record; there must be one.
  void pop();

  // Where the key occurred, as indices into hashHistory(); -1 when never.
  int firstOccurrence(const hash::HashKey& key) const;
  int lastOccurrence(const hash::HashKey& key) const;
  int occurrenceCount(const hash::HashKey& key) const;
  // Newest first.
  std::vector<int> occurrenceIndices(const hash::HashKey& key) const;
  // The indices, newest first, each followed by a blank, then a line end, on the error stream;
  // nothing when the key never occurred.
  void printOccurrences(const hash::HashKey& key) const;

  // One key per record, oldest first; the last one is the current position's.
  const std::vector<hash::HashKey>& hashHistory() const { return keys_; }
  // Number of p's latest moves in a row that gave check.
  int checkCount(Player p) const { return checkRuns_[playerToIndex(p)].back(); }

  // The verdict on the position `move` reaches from `before`, judged as if it were recorded
  // next: NORMAL until its fourth occurrence, then the perpetual-check rule. Changes nothing.
  Sennichite isSennichite(const state::NumEffectState& before, Move move) const;
  // The perpetual-check verdict for the key and how often it occurred; (NORMAL, 0) when never.
  // Unlike isSennichite it judges any earlier occurrence, which is what the searches want: a
  // position met again on the search path is treated as the repetition it would become.
  std::pair<Sennichite, int> repetitionStatus(const hash::HashKey& key) const;
  // The perpetual-check rule for a key first seen at `firstIndex` and about to be recorded at
  // index size(): a player whose check run covers every one of its moves since then loses.
  Sennichite perpetualCheckVerdict(int firstIndex) const;

  // Whether the move gives check in `before`, where the mover is to move.
  static bool isCheckingMove(const state::NumEffectState& before, Move move);

  // Every record can be taken back in order; on failure "oops, " and the counter's address go
  // to the error stream.
  bool isConsistent() const;

  bool operator==(const RepetitionCounter& other) const;

 private:
  // What record `index` adds to its key's occurrences. The occurrences of a key form a chain from
  // its newest record back through `previous`; `first` and `count` spare the lookups a walk.
  struct Occurrence {
    int previous;  // the key's record before this one, -1 when none
    int first;
    int count;  // occurrences up to and including this one
  };
  // One entry of the table from key to its newest record; `last` is -1 in an empty slot. The table
  // probes linearly and always looks as if its keys had been put in one at a time in the order of
  // their first records: records come and go last in, first out, so the key a take-back removes
  // was the last one put in, and emptying its slot is all the removal needs.
  struct Slot {
    hash::HashKey key;
    int last;
  };

  static constexpr std::size_t RESERVED_RECORDS = 256;
  // Kept at most half full, so that probes stay short; it grows, and never shrinks, beyond that.
  static constexpr std::size_t MIN_SLOTS = 2 * RESERVED_RECORDS;

  // A key with WHITE to move was reached by a BLACK move.
  static int moverIndex(const hash::HashKey& key) { return key.isTurnOf(WHITE) ? 0 : 1; }
  // The slot holding the key, or the empty slot where it would go.
  std::size_t slotOf(const hash::HashKey& key) const;
  std::size_t homeSlot(const hash::HashKey& key) const;
  // The index of the key's newest record, -1 when never.
  int newest(const hash::HashKey& key) const { return slots_[slotOf(key)].last; }
  void grow();

  std::vector<Slot> slots_;
  std::size_t usedSlots_ = 0;
  std::vector<Occurrence> occurrences_;  // one per record
  std::vector<int> checkRuns_[PLAYER_SIZE];
  std::vector<hash::HashKey> keys_;
};

}  // namespace zuk::game_playing

#endif

#include "game/repetition_counter.h"

#include "core/assert.h"
#include "core/board_table.h"
#include "core/offset32.h"
#include "core/ptype_table.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <iostream>

namespace zuk::game_playing {

RepetitionCounter::RepetitionCounter() : slots_(MIN_SLOTS, Slot{hash::HashKey(), -1}) {
  occurrences_.reserve(RESERVED_RECORDS);
  keys_.reserve(RESERVED_RECORDS);
  clear();
}

RepetitionCounter::RepetitionCounter(const state::NumEffectState& start) : RepetitionCounter() { push(start); }

RepetitionCounter::RepetitionCounter(const RepetitionCounter& other)
    : slots_(other.slots_),
      usedSlots_(other.usedSlots_),
      occurrences_(other.occurrences_),
      checkRuns_{other.checkRuns_[0], other.checkRuns_[1]},
      keys_(other.keys_) {
  const std::size_t reserved = std::max(keys_.size(), RESERVED_RECORDS);
  occurrences_.reserve(reserved);
  keys_.reserve(reserved);
  for (std::vector<int>& runs : checkRuns_) runs.reserve(reserved + 1);
}

RepetitionCounter& RepetitionCounter::operator=(const RepetitionCounter& other) {
  if (this != &other) {
    RepetitionCounter copy(other);
    slots_ = std::move(copy.slots_);
    usedSlots_ = copy.usedSlots_;
    occurrences_ = std::move(copy.occurrences_);
    for (int i = 0; i < PLAYER_SIZE; ++i) checkRuns_[i] = std::move(copy.checkRuns_[i]);
    keys_ = std::move(copy.keys_);
  }
  return *this;
}

RepetitionCounter::~RepetitionCounter() = default;

void RepetitionCounter::clear() {
  for (Slot& slot : slots_) slot.last = -1;
  usedSlots_ = 0;
  occurrences_.clear();
  keys_.clear();
  for (std::vector<int>& runs : checkRuns_) {
    runs.clear();
    runs.reserve(RESERVED_RECORDS);
    runs.push_back(0);
  }
}

std::size_t RepetitionCounter::homeSlot(const hash::HashKey& key) const {
  // Word 1 is spread over the upper bits by a multiplication, so that keys made by hand, which
  // differ in a few low bits, do not crowd into one run.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(key[1]) * 0x9E3779B97F4A7C15ull) >> 32) &
         (slots_.size() - 1);
}

std::size_t RepetitionCounter::slotOf(const hash::HashKey& key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = homeSlot(key);
  while (slots_[i].last >= 0 && !(slots_[i].key == key)) i = (i + 1) & mask;
  return i;
}

void RepetitionCounter::grow() {
  std::vector<Slot> larger(slots_.size() * 2, Slot{hash::HashKey(), -1});
  slots_.swap(larger);
  // Keys go back in the order of their first records, as pop needs; each then gets its newest.
  for (int i = 0; i < static_cast<int>(keys_.size()); ++i)
    if (occurrences_[i].previous < 0) slots_[slotOf(keys_[i])] = Slot{keys_[i], i};
  for (const Slot& slot : larger)
    if (slot.last >= 0) slots_[slotOf(slot.key)].last = slot.last;
}

void RepetitionCounter::pushKey(const hash::HashKey& key, bool givesCheck) {
  std::vector<int>& runs = checkRuns_[moverIndex(key)];
  runs.push_back(givesCheck ? runs.back() + 1 : 0);
  const int index = static_cast<int>(keys_.size());
  std::size_t slot = slotOf(key);
  const int previous = slots_[slot].last;
  if (previous < 0) {
    if (2 * (usedSlots_ + 1) > slots_.size()) {
      grow();
      slot = slotOf(key);
    }
    slots_[slot].key = key;
    ++usedSlots_;
    occurrences_.push_back({-1, index, 1});
  } else {
    const Occurrence before = occurrences_[previous];
    occurrences_.push_back({previous, before.first, before.count + 1});
  }
  slots_[slot].last = index;
  keys_.push_back(key);
}

void RepetitionCounter::push(const hash::HashKey& key, const state::NumEffectState& state) {
  const Player toMove = state.turn();
  const Position king = state.kingSquareOf(toMove);
  const bool inCheck = king.isOnBoard() && state.countEffect(alt(toMove), king) != 0;
  pushKey(key, inCheck);
}

void RepetitionCounter::push(const state::NumEffectState& state) { push(hash::HashKey::fromState(state), state); }

bool RepetitionCounter::isCheckingMove(const state::NumEffectState& before, Move move) {
  if (move.isPass()) return false;
  const Player mover = move.player();
  const Position king = before.kingSquareOf(alt(mover));
  if (!king.isOnBoard()) return false;
  const Position from = move.from();
  const Position to = move.to();

  const EffectContent reach = PtypeTable::effect(move.ptypeO(), to, king);
  if (reach.hasUnblockableEffect()) return true;
  if (reach.hasEffect()) {
    // The line is judged on the board as it will be after the move: the origin is vacated.
    const Offset step = reach.offset();
    bool open = true;
    for (Position p = to + step; p != king; p += step) {
      if (p != from && !before.boardWord(p).isEmptyCell()) {
        open = false;
        break;
      }
    }
    if (open) return true;
  }
  if (move.isDrop()) return false;

  // A discovered check: the piece stood alone on a line from one of the mover's long-range
  // pieces to the king, and it leaves that line.
  const int number = before.boardWord(from).number();
  if (!before.pinMask(alt(mover)).test(number)) return false;
  return BoardTable::longDirection(king, from) != BoardTable::longDirection(king, to);
}

void RepetitionCounter::pushMove(const state::NumEffectState& before, Move move) {
  const hash::HashKey key = hash::HashKey::fromState(before).newHashWithMove(move);
  pushKey(key, isCheckingMove(before, move));
}

void RepetitionCounter::pop() {
  ZUK_ASSERT(!keys_.empty());
  const hash::HashKey key = keys_.back();
  const int previous = occurrences_.back().previous;
  keys_.pop_back();
  occurrences_.pop_back();
  checkRuns_[moverIndex(key)].pop_back();
  const std::size_t slot = slotOf(key);
  ZUK_ASSERT(slots_[slot].last == static_cast<int>(keys_.size()));
  // A key whose only record goes was the last one put into the table: every key recorded after
  // it is gone already. Emptying its slot therefore leaves the table as it was before the key
  // came, with no probe run cut short.
  if (previous < 0) --usedSlots_;
  slots_[slot].last = previous;
}

int RepetitionCounter::firstOccurrence(const hash::HashKey& key) const {
  const int last = newest(key);
  return last < 0 ? -1 : occurrences_[last].first;
}

int RepetitionCounter::lastOccurrence(const hash::HashKey& key) const { return newest(key); }

int RepetitionCounter::occurrenceCount(const hash::HashKey& key) const {
  const int last = newest(key);
  return last < 0 ? 0 : occurrences_[last].count;
}

std::vector<int> RepetitionCounter::occurrenceIndices(const hash::HashKey& key) const {
  std::vector<int> indices;
  for (int i = newest(key); i >= 0; i = occurrences_[i].previous) indices.push_back(i);
  return indices;
}

void RepetitionCounter::printOccurrences(const hash::HashKey& key) const {
  const int last = newest(key);
  if (last < 0) return;
  for (int i = last; i >= 0; i = occurrences_[i].previous) std::cerr << i << " ";
  std::cerr << "\n";
}

Sennichite RepetitionCounter::perpetualCheckVerdict(int firstIndex) const {
  const int distance = (static_cast<int>(keys_.size()) - firstIndex) / 2;
  if (checkCount(BLACK) >= distance) return WHITE_WINS;
  if (checkCount(WHITE) >= distance) return BLACK_WINS;
  return DRAW;
}

Sennichite RepetitionCounter::isSennichite(const state::NumEffectState& before, Move move) const {
  const hash::HashKey key = hash::HashKey::fromState(before).newHashWithMove(move);
  const int last = newest(key);
  // Judged on the fourth occurrence: three earlier ones and the one this move would make.
  if (last < 0 || occurrences_[last].count <= 2) return NORMAL;
  return perpetualCheckVerdict(occurrences_[last].first);
}

std::pair<Sennichite, int> RepetitionCounter::repetitionStatus(const hash::HashKey& key) const {
  const int last = newest(key);
  if (last < 0) return {NORMAL, 0};
  return {perpetualCheckVerdict(occurrences_[last].first), occurrences_[last].count};
}

bool RepetitionCounter::isConsistent() const {
  RepetitionCounter copy(*this);
  while (!copy.keys_.empty()) {
    if (copy.newest(copy.keys_.back()) != static_cast<int>(copy.keys_.size()) - 1) {
      std::cerr << "oops, " << static_cast<const void*>(this) << "\n";
      return false;
    }
    copy.pop();
  }
  return true;
}

bool RepetitionCounter::operator==(const RepetitionCounter& other) const {
  // The table and the occurrence chains follow from the keys alone.
  return checkRuns_[0] == other.checkRuns_[0] && checkRuns_[1] == other.checkRuns_[1] && keys_ == other.keys_;
}

}  // namespace zuk::game_playing

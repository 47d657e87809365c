/*
 * Records the positions of a game line by their hash keys, to judge repetition and perpetual
 * check. Each push appends the key to keys_, adds that key's index in keys_ to its list in
 * occurrences_, and extends the check run for the key's mover index. pop undoes exactly the last
 * push, so pushes and pops must pair up like a stack. A key's index list stays in push order,
 * oldest first, and the lookups rely on that order.
 */
#include "game_playing/repetition_counter.h"

#include "core/assert.h"
#include "core/board_table.h"
#include "core/offset32.h"
#include "core/ptype_table.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <iostream>

namespace zuk::game_playing {

RepetitionCounter::RepetitionCounter() : occurrences_(std::make_unique<OccurrenceMap>(MIN_BUCKETS)) {
  keys_.reserve(RESERVED_RECORDS);
  clear();
}

RepetitionCounter::RepetitionCounter(const state::NumEffectState& start) : RepetitionCounter() { push(start); }

RepetitionCounter::RepetitionCounter(const RepetitionCounter& other)
    : occurrences_(std::make_unique<OccurrenceMap>(*other.occurrences_)),
      checkRuns_{other.checkRuns_[0], other.checkRuns_[1]},
      keys_(other.keys_) {
  // The copied vector keeps only its own capacity, so room is reserved again for RESERVED_RECORDS
  // keys, or for every copied key when there are more.
  keys_.reserve(std::max(keys_.size(), RESERVED_RECORDS));
}

RepetitionCounter& RepetitionCounter::operator=(const RepetitionCounter& other) {
  if (this != &other) {
    // The copy is built first, so an allocation that throws leaves this counter unchanged; only
    // moves follow.
    RepetitionCounter copy(other);
    occurrences_ = std::move(copy.occurrences_);
    for (int i = 0; i < PLAYER_SIZE; ++i) checkRuns_[i] = std::move(copy.checkRuns_[i]);
    keys_ = std::move(copy.keys_);
  }
  return *this;
}

RepetitionCounter::~RepetitionCounter() = default;

void RepetitionCounter::clear() {
  occurrences_->clear();
  keys_.clear();
  for (std::vector<int>& runs : checkRuns_) {
    runs.clear();
    runs.reserve(RESERVED_RECORDS);
    // The seed 0 lets pushKey read runs.back() before any push of its own; pop removes only what
    // pushKey appended, so the seed stays while pushes and pops pair up.
    runs.push_back(0);
  }
}

void RepetitionCounter::pushKey(const hash::HashKey& key, bool givesCheck) {
  std::vector<int>& runs = checkRuns_[moverIndex(key)];
  // Each entry is the length of the run of checking pushes for this mover index that ends here:
  // pushes giving check, check, no check, check leave 1, 2, 0, 1 after the seed.
  runs.push_back(givesCheck ? runs.back() + 1 : 0);
  (*occurrences_)[key].push_back(static_cast<int>(keys_.size()));
  keys_.push_back(key);
}

void RepetitionCounter::push(const hash::HashKey& key, const state::NumEffectState& state) {
  const Player toMove = state.turn();
  const Position king = state.kingSquareOf(toMove);
  // When the side to move is in check, the move that led to this position gave check; a board
  // without that king counts as no check.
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
    // Only squares strictly between the destination and the king are scanned, and any occupied one
    // other than the origin blocks the line.
    for (Position p = to + step; p != king; p += step) {
      if (p != from && !before.boardWord(p).isEmptyCell()) {
        open = false;
        break;
      }
    }
    if (open) return true;
  }
  // A dropped piece vacates no square, so it cannot uncover a line.
  if (move.isDrop()) return false;

  // A discovered check: the piece stood alone on a line from one of the mover's long-range
  // pieces to the king, and it leaves that line.
  const int number = before.boardWord(from).number();
  if (!before.pinMask(alt(mover)).test(number)) return false;
  // A move that stays in the same long direction from the king keeps the line blocked; only a
  // change of direction uncovers it.
  return BoardTable::longDirection(king, from) != BoardTable::longDirection(king, to);
}

void RepetitionCounter::pushMove(const state::NumEffectState& before, Move move) {
  // The key is that of the position after the move, worked out from the position before without
  // making the move.
  const hash::HashKey key = hash::HashKey::fromState(before).newHashWithMove(move);
  pushKey(key, isCheckingMove(before, move));
}

void RepetitionCounter::pop() {
  ZUK_ASSERT(!keys_.empty());
  const hash::HashKey key = keys_.back();
  keys_.pop_back();
  // The run is popped from the vector of the popped key's mover index, the one pushKey extended
  // for that key.
  checkRuns_[moverIndex(key)].pop_back();
  const auto entry = occurrences_->find(key);
  ZUK_ASSERT(entry != occurrences_->end());
  entry->second.pop_back();
  // An emptied list is erased, so a non-null result from find always has at least one index and
  // front() and back() are safe on it.
  if (entry->second.empty()) occurrences_->erase(entry);
}

const RepetitionCounter::IndexList* RepetitionCounter::find(const hash::HashKey& key) const {
  const auto entry = occurrences_->find(key);
  return entry == occurrences_->end() ? nullptr : &entry->second;
}

int RepetitionCounter::firstOccurrence(const hash::HashKey& key) const {
  const IndexList* list = find(key);
  // Gives -1 when the key was never pushed or all its pushes were popped.
  return list ? list->front() : -1;
}

int RepetitionCounter::lastOccurrence(const hash::HashKey& key) const {
  const IndexList* list = find(key);
  return list ? list->back() : -1;
}

int RepetitionCounter::occurrenceCount(const hash::HashKey& key) const {
  const IndexList* list = find(key);
  return list ? static_cast<int>(list->size()) : 0;
}

std::vector<int> RepetitionCounter::occurrenceIndices(const hash::HashKey& key) const {
  const IndexList* list = find(key);
  if (!list) return {};
  // The list is kept oldest first, so it is reversed to give the newest first.
  return std::vector<int>(list->rbegin(), list->rend());
}

void RepetitionCounter::printOccurrences(const hash::HashKey& key) const {
  const IndexList* list = find(key);
  if (!list) return;
  for (auto it = list->rbegin(); it != list->rend(); ++it) std::cerr << *it << " ";
  std::cerr << "\n";
}

Sennichite RepetitionCounter::perpetualCheckVerdict(int firstIndex) const {
  // This is half the plies from the first occurrence to the end: with 12 keys and the first at
  // index 4, distance is 4. BLACK's count is tested first, so when both counts reach it the
  // verdict is WHITE_WINS.
  const int distance = (static_cast<int>(keys_.size()) - firstIndex) / 2;
  if (checkCount(BLACK) >= distance) return WHITE_WINS;
  if (checkCount(WHITE) >= distance) return BLACK_WINS;
  return DRAW;
}

Sennichite RepetitionCounter::isSennichite(const state::NumEffectState& before, Move move) const {
  const hash::HashKey key = hash::HashKey::fromState(before).newHashWithMove(move);
  const IndexList* list = find(key);
  // Judged on the fourth occurrence: three earlier ones and the one this move would make.
  if (!list || list->size() <= 2) return NORMAL;
  return perpetualCheckVerdict(list->front());
}

std::pair<Sennichite, int> RepetitionCounter::repetitionStatus(const hash::HashKey& key) const {
  const IndexList* list = find(key);
  if (!list) return {NORMAL, 0};
  // Unlike isSennichite, the verdict is worked out for any count from one up and returned with
  // that count; an absent key gives NORMAL and 0.
  return {perpetualCheckVerdict(list->front()), static_cast<int>(list->size())};
}

bool RepetitionCounter::isConsistent() const {
  // A copy is popped key by key, so the check that each top key still finds its list runs at every
  // depth without touching this counter.
  RepetitionCounter copy(*this);
  while (!copy.keys_.empty()) {
    if (!copy.find(copy.keys_.back())) {
      std::cerr << "oops, " << static_cast<const void*>(this) << "\n";
      return false;
    }
    copy.pop();
  }
  return true;
}

bool RepetitionCounter::operator==(const RepetitionCounter& other) const {
  return *occurrences_ == *other.occurrences_ && checkRuns_[0] == other.checkRuns_[0] &&
         checkRuns_[1] == other.checkRuns_[1] && keys_ == other.keys_;
}

}  // namespace zuk::game_playing

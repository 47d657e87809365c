#include "game/move_stack.h"

#include "core/assert.h"
#include "record/csa.h"

#include <iostream>

namespace zuk::game_playing {

MoveStack::MoveStack() {
  moves_.reserve(INITIAL_ROOM);
  clear();
}

void MoveStack::clear() { moves_.assign(SENTINELS, MOVE_INVALID); }

void MoveStack::reserve(int entries) {
  if (entries > 0) moves_.reserve(static_cast<std::size_t>(entries));
}

void MoveStack::pop() {
  ZUK_ASSERT(size() > 0);
  moves_.pop_back();
}

void MoveStack::dump(std::ostream& os, int n) const {
  os << "move stack";
  // The walk starts at the upper bottom entry, so the last n + 1 entries of it hold the last
  // n moves and the entry before them.
  const int walked = static_cast<int>(moves_.size()) - 1;
  int first = 1;
  if (n > 0) first = n > size() ? static_cast<int>(moves_.size()) : walked - n;
  for (int i = first; i < static_cast<int>(moves_.size()); ++i) os << " " << record::csa::moveToStr(moves_[i]);
  os << "\n";
}

void MoveStack::dump(int n) const { dump(std::cerr, n); }

}  // namespace zuk::game_playing

#include "game_playing/ponder_result_table.h"

#include "record/csa.h"

#include <iostream>
#include <mutex>
#include <string>

namespace zuk::game_playing {

void SpeculativeResultTable::clear() {
  std::lock_guard<SpinLock> guard(lock_);
  const std::size_t used = size_;
  size_ = 0;
  for (std::size_t i = 0; i < used; ++i) entries_[i] = Entry();
}

bool SpeculativeResultTable::add(Move predicted, const MoveWithComment& result) {
  std::lock_guard<SpinLock> guard(lock_);
  if (size_ == CAPACITY) return false;
  Entry& entry = entries_[size_];
  entry.result = result;
  entry.move = predicted;
  ++size_;
  return true;
}

const MoveWithComment* SpeculativeResultTable::find(Move predicted) const {
  std::lock_guard<SpinLock> guard(lock_);
  for (std::size_t i = 0; i < size_; ++i)
    if (entries_[i].move == predicted) return &entries_[i].result;
  return nullptr;
}

void SpeculativeResultTable::show() const {
  std::string line;
  {
    std::lock_guard<SpinLock> guard(lock_);
    for (std::size_t i = 0; i < size_; ++i) {
      if (i > 0) line += ", ";
      line += record::csa::moveToStr(entries_[i].move);
      line += "=>";
      line += record::csa::moveToStr(entries_[i].result.move);
    }
  }
  // Written after the lock is released: a blocked error stream must not keep the other thread
  // spinning on it.
  line += '\n';
  std::cerr << line << std::flush;
}

std::size_t SpeculativeResultTable::size() const {
  std::lock_guard<SpinLock> guard(lock_);
  return size_;
}

}  // namespace zuk::game_playing

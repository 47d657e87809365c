/*
 * Keeps the replies found for predicted moves in a fixed array with an atomic count. add fills the
 * slot at the count and only then publishes the raised count; find and show read the count once
 * and scan below it, while clear zeroes the count and resets the slots that were filled.
 */
#include "game_playing/ponder_result_table.h"

#include "record/csa.h"

#include <iostream>
#include <string>

namespace zuk::game_playing {

void SpeculativeResultTable::clear() {
  // Only the slots below the old count are reset: with three entries, slots 0 to 2.
  const std::size_t used = size_.load(std::memory_order_relaxed);
  size_.store(0, std::memory_order_relaxed);
  for (std::size_t i = 0; i < used; ++i) entries_[i] = Entry();
}

bool SpeculativeResultTable::add(Move predicted, MoveWithComment result) {
  const std::size_t end = size_.load(std::memory_order_relaxed);
  if (end == CAPACITY) return false;
  Entry& entry = entries_[end];
  entry.result = std::move(result);
  entry.move = predicted;
  // The release store follows the entry's writes, so a reader whose acquire load sees end + 1 also
  // sees the filled entry.
  size_.store(end + 1, std::memory_order_release);
  return true;
}

const MoveWithComment* SpeculativeResultTable::find(Move predicted) const {
  const std::size_t end = size_.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < end; ++i)
    if (entries_[i].move == predicted) return &entries_[i].result;
  return nullptr;
}

void SpeculativeResultTable::show() const {
  const std::size_t end = size_.load(std::memory_order_acquire);
  std::vector<ShownPair> pairs;
  pairs.reserve(end);
  for (std::size_t i = 0; i < end; ++i) pairs.emplace_back(entries_[i].move, entries_[i].result.move);
  showPairs(pairs);
}

void SpeculativeResultTable::showPairs(const std::vector<ShownPair>& pairs) {
  std::string line;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) line += ", ";
    line += record::csa::moveToStr(pairs[i].first);
    line += "=>";
    line += record::csa::moveToStr(pairs[i].second);
  }
  // An empty list still writes a bare newline.
  line += '\n';
  std::cerr << line << std::flush;
}

}  // namespace zuk::game_playing

#include "search/simple_hash_table.h"

#include <algorithm>
#include <iostream>

namespace zuk::search {
namespace {

// The best moves of a walk stop at a move with no destination other than a pass: MOVE_INVALID,
// MOVE_DECLARE_WIN and the words between.
bool endsWalk(Move move) { return move.intValue() >= 1 && move.intValue() <= Move::DECLARE_WIN_VALUE; }

}  // namespace

SimpleHashTable::SimpleHashTable(std::uint32_t capacity, int minimumRecordLimit, int verbose)
    : PooledHashTable(capacity), minimumRecordLimit_(minimumRecordLimit), verbose_(verbose) {}

SimpleHashTable::~SimpleHashTable() {
  if (verbose_ > 1 && size() != 0) {
    const std::uint64_t megabytes = static_cast<std::uint64_t>(size()) * entryBytes() / 1048576;
    std::cerr << "SimpleHashTable size: " << size() << " (" << megabytes << "MB)"
              << ", cache hit " << cacheHitCount() << ", table full " << tableFullCount() << "\n";
  }
}

SimpleHashRecord* SimpleHashTable::allocate(const hash::HashKey& key, int limit) {
  if (limit < minimumRecordLimit_) return find(key);
  return PooledHashTable::allocate(key);
}

void SimpleHashTable::getPV(const hash::HashKey& start, std::vector<Move>& moves, int* quiescenceStart) {
  // A line cannot be longer than the number of records, each being visited once.
  std::vector<Move> line(std::max<std::size_t>(size(), 1));
  line.resize(collectPV(start, line.data(), line.size(), quiescenceStart));
  moves.insert(moves.end(), line.begin(), line.end());
}

std::size_t SimpleHashTable::collectPV(const hash::HashKey& start, Move* out, std::size_t room, int* quiescenceStart) {
  std::vector<const SimpleHashRecord*> visited;
  std::size_t count = 0;
  hash::HashKey key = start;
  bool quiescence = false;
  const SimpleHashRecord* record = find(key);
  while (record != nullptr) {
    const bool seen = std::find(visited.begin(), visited.end(), record) != visited.end();
    const Move move = quiescence ? record->qrecord.best_moves[0] : record->best_move.move;
    if (seen || endsWalk(move) || count == room) {
      // The alpha-beta line ends here; the quiescence search's line may go on from this record.
      if (quiescenceStart == nullptr || quiescence) break;
      *quiescenceStart = static_cast<int>(count);
      if (seen || count == room) break;
      quiescence = true;
      continue;
    }
    visited.push_back(record);
    out[count++] = move;
    key = key.newHashWithMove(move);
    record = find(key);
  }
  return count;
}

}  // namespace zuk::search

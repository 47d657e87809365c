/*
 * Stores DfpnRecords in a bucket-chained map from board key to a list of records, one per black
 * hand, with every node taken from process-wide pools. probe copies out the exact record, or takes
 * over a solved relative whose proof or refutation pieces the asked-for hand dominates, and
 * otherwise seeds fresh numbers from unsolved relatives. The writers go through findOrAdd, which
 * may add a board with no records. clear returns all nodes in one chain per pool; runGC drops
 * unsolved records below a node_count threshold and any board left empty. Only sub-table 0 is read
 * or written by these methods except showStats.
 */
#include "checkmate/dfpn_table.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <iostream>
#include <new>
#include <type_traits>
#include <vector>

#include "core/bucket_chains.h"
#include "core/fixed_size_pool.h"

namespace zuk::checkmate {
namespace {

// next comes first so a freed node can be linked by the pool through it, as clear asserts.
struct RecordNode {
  RecordNode* next;
  DfpnRecord record;
};

// What the map keeps per board; an entry adds the link of its bucket chain.
struct BoardValue {
  hash::BoardKey board;
  RecordNode* records;
};

struct BoardEntry {
  BoardEntry* next;
  BoardValue value;
};

// Each pool's first block holds 8 MiB of its pooled value; later blocks double.
constexpr std::size_t FIRST_BLOCK_BYTES = 8u << 20;

struct DfpnRecordPoolTag {};
struct DfpnBoardPoolTag {};
struct DfpnBucketPoolTag {};

using RecordPool = FixedSizePool<DfpnRecordPoolTag, sizeof(RecordNode), FIRST_BLOCK_BYTES / sizeof(DfpnRecord) + 1>;
using BoardPool = FixedSizePool<DfpnBoardPoolTag, sizeof(BoardEntry), FIRST_BLOCK_BYTES / sizeof(BoardValue) + 1>;
using BucketPool = FixedSizePool<DfpnBucketPoolTag, sizeof(BoardEntry*), FIRST_BLOCK_BYTES / sizeof(BoardValue) + 1>;

// Returns raw pool storage; callers construct in place with placement new.
RecordNode* takeRecordNode() { return static_cast<RecordNode*>(RecordPool::allocate()); }
BoardEntry* takeBoardEntry() { return static_cast<BoardEntry*>(BoardPool::allocate()); }
// The boards' bucket arrays, zeroed by the pool: every bucket starts empty.
struct BoardBuckets {
  // Word 1 of the board key picks the bucket, the same word find passes to chainOf.
  static std::uint64_t hashWord(const BoardEntry& entry) { return entry.value.board[1]; }
  static BoardEntry** take(std::size_t count) { return static_cast<BoardEntry**>(BucketPool::allocateArray(count)); }
  static void give(BoardEntry** buckets, std::size_t count) { BucketPool::releaseArray(buckets, count); }
};

// A map starts at the first bucket count not below this.
constexpr std::size_t INITIAL_BUCKETS_AT_LEAST = 100;

// The thread index is taken modulo 32: index 33 gets bit 1, the same as index 1, and -1 becomes 31
// after the unsigned cast.
std::uint32_t threadBit(int thread_index) { return 1u << (static_cast<std::uint32_t>(thread_index) & 31u); }

// A solved relative answers for the position asked for: its results, with the hands of that
// position and the per-node search marks cleared.
void takeOver(DfpnRecord& result, const DfpnRecord& relative) {
  // The asked-for hands are saved first because the whole record is overwritten next.
  const PieceStand black = result.black_hand;
  const PieceStand white = result.white_hand;
  result = relative;
  result.black_hand = black;
  result.white_hand = white;
  // The result, best move, pieces and last move are kept; counters and child bitmasks that index
  // the relative's move list are dropped.
  result.node_count = 0;
  result.solved_children = 0;
  result.repeated_path_children = 0;
  result.interposition_square = Position();
  result.all_escapes = 0;
  result.defense_flag = 0;
  result.repeated_path_marked = 0;
}

// These caps bound only the numbers derived from unsolved relatives, never stored or solved ones.
constexpr std::uint32_t UNKNOWN_PROOF_CAP = 35;
constexpr std::uint32_t UNKNOWN_DISPROOF_CAP = 110;

}  // namespace

// The boards hang in chains from a bucket array that is walked only where it holds something
// (BucketChains): the array of a table that once held many boards stays large, and a searcher
// cleared for every search of a game would otherwise walk all of it each time.
struct DfpnTable::SubTable {
  BucketChains<BoardEntry, BoardBuckets> chains;
  std::uint32_t board_count = 0;
  Player attack = BLACK;

  const BoardEntry* find(const HashKey& key) const {
    for (const BoardEntry* e = chains.chainOf(key[1]); e != nullptr; e = e->next)
      if (e->value.board == key.boardKey()) return e;
    return nullptr;
  }

  // Grows when the next board would make boards outnumber buckets.
  void growIfFull() {
    if (board_count + 1ul > chains.bucketCount()) chains.moveTo(bucketPrimeNotBelow(board_count + 1ul));
  }

  BoardEntry* findOrAdd(const HashKey& key) {
    growIfFull();
    // find takes the table as const, so the entry it returns is made writable again here.
    if (const BoardEntry* found = find(key)) return const_cast<BoardEntry*>(found);
    BoardEntry* entry = takeBoardEntry();
    new (entry) BoardEntry{nullptr, BoardValue{key.boardKey(), nullptr}};
    chains.link(entry);
    ++board_count;
    return entry;
  }
};

namespace {

RecordNode* findRecord(BoardEntry* board, PieceStand black_hand) {
  for (RecordNode* n = board->value.records; n != nullptr; n = n->next)
    if (n->record.black_hand == black_hand) return n;
  return nullptr;
}

void giveRecords(RecordNode* n) {
  while (n != nullptr) {
    RecordNode* next = n->next;
    n->~RecordNode();
    RecordPool::release(n);
    n = next;
  }
}

void giveBoard(BoardEntry* board) {
  board->~BoardEntry();
  BoardPool::release(board);
}

}  // namespace

DfpnTable::DfpnTable() : DfpnTable(BLACK) {}

// A throw inside the constructor skips the destructor, so the array is deleted before rethrowing.
DfpnTable::DfpnTable(Player attack) : sub_tables_(new SubTable[SUB_TABLE_COUNT]) {
  try {
    sub_tables_[0].chains.moveTo(bucketPrimeNotBelow(INITIAL_BUCKETS_AT_LEAST));
    sub_tables_[0].attack = attack;
  } catch (...) {
    delete[] sub_tables_;
    throw;
  }
}

DfpnTable::~DfpnTable() {
  clear();
  delete[] sub_tables_;
}

void DfpnTable::setAttack(Player attack) { sub_tables_[0].attack = attack; }
Player DfpnTable::attack() const { return sub_tables_[0].attack; }
std::size_t DfpnTable::bucketCount() const { return sub_tables_[0].chains.bucketCount(); }
std::uint32_t DfpnTable::boardCount() const { return sub_tables_[0].board_count; }

template <Player P>
DfpnRecord DfpnTable::probe(const HashKey& key, PieceStand white_hand) const {
  const PieceStand black_hand = key.blackStand();
  DfpnRecord result(black_hand, white_hand);
  // The walk below reads records newest first.
  const BoardEntry* board = sub_tables_[0].find(key);
  if (board == nullptr) return result;
  const PieceStand attacker = P == BLACK ? black_hand : white_hand;
  const PieceStand defender = P == BLACK ? white_hand : black_hand;
  std::uint32_t proof_bound = 1;
  std::uint32_t disproof_bound = 1;
  for (const RecordNode* n = board->value.records; n != nullptr; n = n->next) {
    const DfpnRecord& r = n->record;
    if (r.black_hand == black_hand) {
      result = r;
      // An unsolved exact record is kept, but the walk goes on so a later solved relative can
      // replace it.
      if (r.proof_disproof.isSolved()) break;
      continue;
    }
    if (r.proof_disproof.isProven()) {
      // A proof serves only when the asked attacker holds at least the pieces it needs.
      if (!attacker.dominates(r.proof_disproof_pieces)) continue;
      takeOver(result, r);
      break;
    }
    if (r.proof_disproof.isDisproven()) {
      if (!defender.dominates(r.proof_disproof_pieces)) continue;
      takeOver(result, r);
      break;
    }
    // An unsolved relative: an attacker holding more is no easier to prove, one holding less
    // no easier to disprove.
    const PieceStand relative = r.attackerHand<P>();
    // Example with BLACK attacking: asked hand one pawn, relative holding two pawns with proof
    // number 50, so proof_bound becomes 50; a relative holding none instead raises disproof_bound.
    if (relative.dominates(attacker))
      proof_bound = std::max(proof_bound, r.proof_disproof.proof());
    else if (attacker.dominates(relative))
      disproof_bound = std::max(disproof_bound, r.proof_disproof.disproof());
  }
  // Only a result still at (1, 1) takes the bounds: bounds (50, 3) become (35, 3) after the caps.
  if (result.proof_disproof == ProofDisproof(1, 1)) {
    result.proof_disproof =
        ProofDisproof(std::min(proof_bound, UNKNOWN_PROOF_CAP), std::min(disproof_bound, UNKNOWN_DISPROOF_CAP));
  }
  return result;
}

DfpnRecord DfpnTable::probe(const HashKey& key, PieceStand white_hand) const {
  return attack() == BLACK ? probe<BLACK>(key, white_hand) : probe<WHITE>(key, white_hand);
}

template <Player P>
DfpnRecord DfpnTable::findProofOracle(const HashKey& key, PieceStand white_hand, Move last_move) const {
  const PieceStand black_hand = key.blackStand();
  DfpnRecord result(black_hand, white_hand);
  const BoardEntry* board = sub_tables_[0].find(key);
  if (board == nullptr) return result;
  const PieceStand attacker = P == BLACK ? black_hand : white_hand;
  for (const RecordNode* n = board->value.records; n != nullptr; n = n->next) {
    const DfpnRecord& r = n->record;
    // With no exact-hand test, the record for the asked hand itself qualifies too.
    if (!r.proof_disproof.isProven() || !attacker.dominates(r.proof_disproof_pieces)) continue;
    takeOver(result, r);
    // Without a last_move match the last qualifying record in the list wins; when none qualifies,
    // a fresh record is returned.
    if (r.last_move == last_move) break;
  }
  result.white_hand = white_hand;
  result.black_hand = black_hand;
  return result;
}

DfpnRecord DfpnTable::findProofOracle(const HashKey& key, PieceStand white_hand, Move last_move) const {
  return attack() == BLACK ? findProofOracle<BLACK>(key, white_hand, last_move)
                           : findProofOracle<WHITE>(key, white_hand, last_move);
}

template DfpnRecord DfpnTable::probe<BLACK>(const HashKey&, PieceStand) const;
template DfpnRecord DfpnTable::probe<WHITE>(const HashKey&, PieceStand) const;
template DfpnRecord DfpnTable::findProofOracle<BLACK>(const HashKey&, PieceStand, Move) const;
template DfpnRecord DfpnTable::findProofOracle<WHITE>(const HashKey&, PieceStand, Move) const;

void DfpnTable::store(const HashKey& key, DfpnRecord& record, int thread_index) {
  BoardEntry* board = sub_tables_[0].findOrAdd(key);
  if (RecordNode* found = findRecord(board, record.black_hand)) {
    // An existing record is overwritten whole, working_threads included, with the caller's copy.
    found->record = record;
    return;
  }
  // Only on insertion is the caller's thread bit cleared, in the caller's copy as well as in the
  // stored node.
  record.working_threads &= ~threadBit(thread_index);
  RecordNode* node = takeRecordNode();
  new (node) RecordNode{board->value.records, record};
  board->value.records = node;
  ++total_size_;
}

void DfpnTable::markWorking(const HashKey& key, const DfpnRecord& record, int thread_index) {
  BoardEntry* board = sub_tables_[0].findOrAdd(key);
  if (RecordNode* found = findRecord(board, record.black_hand)) {
    found->record.working_threads |= threadBit(thread_index);
    return;
  }
  RecordNode* node = takeRecordNode();
  new (node) RecordNode{board->value.records, record};
  // A new record is stored with only this thread's bit added to the bits the caller's copy already
  // had.
  node->record.working_threads |= threadBit(thread_index);
  board->value.records = node;
  ++total_size_;
}

void DfpnTable::leaveWorking(const HashKey& key, int thread_index) {
  BoardEntry* board = sub_tables_[0].findOrAdd(key);
  // The record is matched by the key's own black stand; when none exists nothing changes beyond a
  // board possibly added.
  if (RecordNode* found = findRecord(board, key.blackStand()))
    found->record.working_threads &= ~threadBit(thread_index);
}

void DfpnTable::setRepeatedPathChildren(const HashKey& key, const DfpnRecord& record) {
  BoardEntry* board = sub_tables_[0].findOrAdd(key);
  if (RecordNode* found = findRecord(board, record.black_hand))
    found->record.repeated_path_children = record.repeated_path_children;
}

// Every board and record goes back to its pool as one chain, each pool's lock taken once, and
// only the buckets that hold a board are visited: clearing costs what the table holds.
void DfpnTable::clear() {
  static_assert(offsetof(RecordNode, next) == 0 && offsetof(BoardEntry, next) == 0,
                "the pools link free elements through their first word");
  static_assert(std::is_trivially_destructible_v<RecordNode> && std::is_trivially_destructible_v<BoardEntry>,
                "records and boards go back to their pools without a destructor");
  SubTable& sub = sub_tables_[0];
  RecordNode* first_record = nullptr;
  RecordNode* last_record = nullptr;
  // Each board's list is spliced in front of the collected chain; last_record is set once, from
  // the first non-empty list, which stays the tail. Boards A(a1, a2) then B(b1) give b1, a1, a2
  // with a2 last.
  const auto [first_board, last_board] = sub.chains.detachAll([&](const BoardEntry& board) {
    if (RecordNode* records = board.value.records) {
      RecordNode* end = records;
      while (end->next != nullptr) end = end->next;
      end->next = first_record;
      if (last_record == nullptr) last_record = end;
      first_record = records;
    }
  });
  // With no records both ends are null.
  RecordPool::releaseChain(first_record, last_record);
  BoardPool::releaseChain(first_board, last_board);
  sub.board_count = 0;
  total_size_ = 0;
}

// Visits the buckets that hold a board, and keeps in the list those that still do.
std::size_t DfpnTable::runGC(std::uint32_t threshold) {
  SubTable& sub = sub_tables_[0];
  std::size_t removed = 0;
  // Links are edited through pointers to the previous link, so unlinking needs no separate
  // predecessor.
  sub.chains.editEachChain([&](BoardEntry*& head) {
    BoardEntry** link = &head;
    while (BoardEntry* board = *link) {
      RecordNode** record_link = &board->value.records;
      while (RecordNode* n = *record_link) {
        // Solved records always survive, whatever their node_count.
        if (!n->record.proof_disproof.isSolved() && n->record.node_count < threshold) {
          *record_link = n->next;
          // The link is cut so giveRecords frees only this node.
          n->next = nullptr;
          giveRecords(n);
          ++removed;
        } else {
          record_link = &n->next;
        }
      }
      // Boards that held no records before the sweep are removed here as well.
      if (board->value.records == nullptr) {
        *link = board->next;
        --sub.board_count;
        giveBoard(board);
      } else {
        link = &board->next;
      }
    }
  });
  total_size_ -= static_cast<std::uint32_t>(removed);
  return removed;
}

void DfpnTable::showStats() const {
  // An empty table prints nothing.
  if (total_size_ == 0) return;
  std::cerr << "total " << total_size_ << '\n';
  for (int i = 0; i < SUB_TABLE_COUNT; ++i) std::cerr << "DfpnTable " << i << ' ' << sub_tables_[i].board_count << '\n';
}

void DfpnTable::dumpWorking() const {
  sub_tables_[0].chains.forEach([](const BoardEntry& e) {
    for (const RecordNode* n = e.value.records; n != nullptr; n = n->next)
      if (n->record.working_threads != 0) std::cerr << std::bitset<16>(n->record.working_threads & 0xffffu) << '\n';
  });
}

}  // namespace zuk::checkmate

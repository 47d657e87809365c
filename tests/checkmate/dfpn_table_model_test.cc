/*
 * Checks DfpnTable against TableModel, a slow reference built from a std::map of record lists.
 * Differential holds one table and one model for the same attacker and draws each step from a
 * single seeded generator, so both receive identical keys, hands, records and threads. After every
 * step it compares whatever the step returned, then total record counts and board counts. The
 * tests run this for both attackers and several seeds, for a thousand-board mix with rare clears,
 * and for two threads at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "checkmate/dfpn_table.h"
#include "dfpn_table_fixture.h"

// The table against a plain model: a map from board to a list of records, newest first, with
// hands compared kind by kind. Random sequences of every operation over a few boards (two of
// them in one bucket) and many hands must agree on every answer.

namespace zuk::checkmate {
namespace {

using table_fixture::keyOf;

class TableModel {
 public:
  explicit TableModel(Player attack) : attack_(attack) {}

  // True when a holds at least as many of every kind as b. For example, a = PPG covers b = PG but
  // not b = S. Every hand covers the empty hand.
  static bool covers(PieceStand a, PieceStand b) {
    for (Ptype t : PieceStand::order)
      if (a.get(t) < b.get(t)) return false;
    return true;
  }

  // Counts records over all boards; boards() counts the lists.
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& [board, list] : boards_) n += list.size();
    return n;
  }
  std::size_t boards() const { return boards_.size(); }

  // A record with the same BLACK hand is overwritten in place and keeps its list position.
  // Otherwise the thread's bit is cleared in the caller's r, which the caller can see, and the
  // record goes to the front, as the newest.
  void store(const HashKey& key, DfpnRecord& r, int thread) {
    std::vector<DfpnRecord>& list = boards_[boardOf(key)];
    if (DfpnRecord* found = find(list, r.black_hand)) {
      *found = r;
      return;
    }
    r.working_threads &= ~bit(thread);
    list.insert(list.begin(), r);
  }
  // An existing record for that BLACK hand only gains the thread bit, and its other fields stay. A
  // missing one is inserted at the front with the bit set.
  void markWorking(const HashKey& key, const DfpnRecord& r, int thread) {
    std::vector<DfpnRecord>& list = boards_[boardOf(key)];
    if (DfpnRecord* found = find(list, r.black_hand)) {
      found->working_threads |= bit(thread);
      return;
    }
    list.insert(list.begin(), r);
    list.front().working_threads |= bit(thread);
  }
  void leaveWorking(const HashKey& key, int thread) {
    std::vector<DfpnRecord>& list = boards_[boardOf(key)];
    if (DfpnRecord* found = find(list, key.blackStand())) found->working_threads &= ~bit(thread);
  }
  void setRepeatedPathChildren(const HashKey& key, const DfpnRecord& r) {
    std::vector<DfpnRecord>& list = boards_[boardOf(key)];
    if (DfpnRecord* found = find(list, r.black_hand)) found->repeated_path_children = r.repeated_path_children;
  }

  // Walks the list newest first. The record with the exact hand becomes the base and is returned
  // at once if solved. A solved record with another hand is taken over when the relevant hand
  // covers its pieces: the attacker's hand for a proof, the defender's for a disproof. Unsolved
  // records with other hands raise lower bounds. If their attacker hand covers ours, their proof
  // number counts; if ours covers theirs, their disproof number counts.
  DfpnRecord probe(const HashKey& key, PieceStand white) const {
    const PieceStand black = key.blackStand();
    const PieceStand attacker = attack_ == BLACK ? black : white;
    const PieceStand defender = attack_ == BLACK ? white : black;
    const std::vector<DfpnRecord>* list = lookup(key);
    DfpnRecord base(black, white);
    std::uint32_t proof = 1, disproof = 1;
    if (list != nullptr) {
      for (const DfpnRecord& r : *list) {
        const bool exact = r.black_hand == black;
        const std::uint32_t p = r.proof_disproof.proof(), d = r.proof_disproof.disproof();
        if (exact) {
          base = r;
          if (p == 0 || d == 0) return base;
        } else if (p == 0 || d == 0) {
          if (covers(p == 0 ? attacker : defender, r.proof_disproof_pieces)) return takenOver(base, r);
        } else {
          const PieceStand other = attack_ == BLACK ? r.black_hand : r.white_hand;
          if (covers(other, attacker))
            proof = std::max(proof, p);
          else if (covers(attacker, other))
            disproof = std::max(disproof, d);
        }
      }
    }
    // Bounds apply only while the base is still (1,1). They are capped: proofs of 20 and 50 give
    // max 50, stored as 35.
    if (base.proof_disproof == ProofDisproof(1, 1))
      base.proof_disproof = ProofDisproof(std::min(proof, 35u), std::min(disproof, 110u));
    return base;
  }

  // Only proofs whose pieces the attacker's hand covers qualify. The first one with the same last
  // move wins. Otherwise the last qualifying record is used, which is the oldest because lists run
  // newest first.
  DfpnRecord findProofOracle(const HashKey& key, PieceStand white, Move last_move) const {
    const PieceStand black = key.blackStand();
    const PieceStand attacker = attack_ == BLACK ? black : white;
    const DfpnRecord fresh(black, white);
    const std::vector<DfpnRecord>* list = lookup(key);
    if (list == nullptr) return fresh;
    const DfpnRecord* oldest = nullptr;
    for (const DfpnRecord& r : *list) {
      if (r.proof_disproof.proof() != 0 || !covers(attacker, r.proof_disproof_pieces)) continue;
      if (r.last_move == last_move) return takenOver(fresh, r);
      oldest = &r;
    }
    return oldest != nullptr ? takenOver(fresh, *oldest) : fresh;
  }

  // Removes unsolved records whose node_count is below threshold, so threshold 0 removes nothing.
  // A board whose list becomes empty is erased, which keeps boards() in step with boardCount.
  std::size_t runGC(std::uint32_t threshold) {
    std::size_t removed = 0;
    for (auto it = boards_.begin(); it != boards_.end();) {
      std::vector<DfpnRecord> kept;
      for (const DfpnRecord& r : it->second) {
        if (r.proof_disproof.proof() != 0 && r.proof_disproof.disproof() != 0 && r.node_count < threshold)
          ++removed;
        else
          kept.push_back(r);
      }
      it->second = kept;
      // Erasing returns the following iterator, so the loop advances only when the board is kept.
      it = kept.empty() ? boards_.erase(it) : std::next(it);
    }
    return removed;
  }

  void clear() { boards_.clear(); }

 private:
  using Board = std::array<std::uint32_t, 4>;
  // Only the four board words are used, so every hand on one board shares a single list.
  static Board boardOf(const HashKey& key) { return {key[0], key[1], key[2], key[3]}; }
  // Thread -1 maps to bit 31, since (-1 + 32) % 32 = 31, and threads 0 to 3 map to their own bits.
  static std::uint32_t bit(int thread) { return 1u << ((thread + 32) % 32); }
  static DfpnRecord* find(std::vector<DfpnRecord>& list, PieceStand black) {
    for (DfpnRecord& r : list)
      if (r.black_hand == black) return &r;
    return nullptr;
  }
  const std::vector<DfpnRecord>* lookup(const HashKey& key) const {
    auto it = boards_.find(boardOf(key));
    return it == boards_.end() ? nullptr : &it->second;
  }
  // Copies the solved result but takes the hands from base. It zeroes node count, child masks, the
  // interposition square and the flags.
  static DfpnRecord takenOver(const DfpnRecord& base, const DfpnRecord& r) {
    DfpnRecord result = r;
    result.black_hand = base.black_hand;
    result.white_hand = base.white_hand;
    result.node_count = 0;
    result.solved_children = result.repeated_path_children = 0;
    result.interposition_square = Position();
    result.all_escapes = result.defense_flag = result.repeated_path_marked = 0;
    return result;
  }

  Player attack_;
  std::map<Board, std::vector<DfpnRecord>> boards_;
};

// Formats records for failure messages. Hands print as their flag words.
std::string describeDfpnTableModel(const DfpnRecord& r) {
  std::ostringstream os;
  os << r.proof_disproof << " best " << r.best_move.intValue() << " nodes " << r.node_count << " black "
     << r.black_hand.getFlags() << " white " << r.white_hand.getFlags() << " working " << r.working_threads;
  return os.str();
}

// Drives a table and a model with one seeded stream of operations; returns the first
// disagreement, or an empty string.
class Differential {
 public:
  // boards: how many boards the operations choose from; clearOneIn: a step that would clear
  // clears only once in that many, so that many boards can gather between clears.
  Differential(Player attack, std::uint32_t seed, int boards = 5, int clearOneIn = 1)
      : table_(attack), model_(attack), random_(seed), boards_(boards), clearOneIn_(clearOneIn) {}

  std::string run(int steps) {
    for (int step = 0; step < steps; ++step) {
      const std::string failure = oneStep();
      if (!failure.empty()) return "step " + std::to_string(step) + ": " + failure;
    }
    return "";
  }
  std::size_t tableSize() const { return table_.size(); }
  std::size_t modelSize() const { return model_.size(); }

 private:
  // Uniform over 0 to n-1.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Hands of one board: BLACK holds up to two pawns, a gold, a silver and a rook; WHITE the rest
  // of that small set, so the board and BLACK's hand fix WHITE's.
  PieceStand blackHand(int code) const {
    // Code 0 to 23 is a mixed-radix number: pawns base 3, then gold, silver and rook base 2. Code
    // 17 gives two pawns, a gold and a rook.
    PieceStand h;
    h.add(PAWN, code % 3);
    h.add(GOLD, code / 3 % 2);
    h.add(SILVER, code / 6 % 2);
    h.add(ROOK, code / 12 % 2);
    return h;
  }
  // 23 has every digit at its maximum, so 23 - code is the complement digit by digit.
  // whiteHand(17) = blackHand(6), a lone silver, and together the two hands hold the whole set.
  PieceStand whiteHand(int code) const { return blackHand(23 - code); }
  PieceStand anyHand() { return blackHand(below(24)); }

  HashKey keyOf(int board, int code) const {
    // Boards 3 and 4 share a bucket with each other.
    return table_fixture::keyOf(board, blackHand(code), board == 3 || board == 4 ? 777u : 0u);
  }
  Move someMove() {
    // MOVE_INVALID is included so that last-move matching in findProofOracle also meets the
    // invalid move.
    static const Move moves[] = {MOVE_INVALID, Move(Position(5, 5), PAWN, BLACK), Move(Position(2, 3), GOLD, WHITE),
                                 Move(Position(8, 1), ROOK, BLACK)};
    return moves[below(4)];
  }

  // Each of four kinds is equally likely: fresh, unsolved with random numbers, proven, disproven.
  // Only solved records get proof pieces.
  DfpnRecord randomRecord(int code) {
    DfpnRecord r(blackHand(code), whiteHand(code));
    switch (below(4)) {
      case 0: break;
      case 1: r.proof_disproof = ProofDisproof(1 + below(60), 1 + below(250)); break;
      case 2: r.proof_disproof = ProofDisproof(0, 1 + below(9)); break;
      case 3: r.proof_disproof = ProofDisproof(1 + below(9), 0); break;
    }
    if (r.proof_disproof.isSolved()) r.proof_disproof_pieces = anyHand();
    r.solved_children = below(4);
    r.repeated_path_children = below(4);
    r.best_move = someMove();
    r.last_move = someMove();
    r.node_count = below(20);
    r.min_solved_child = below(100);
    // Bits 0 to 3 and bit 31 are exactly the bits that threads -1 to 3 set.
    r.working_threads = below(16) | (below(2) << 31);
    r.interposition_square = Position(1 + below(9), 1 + below(9));
    r.all_escapes = below(3);
    r.defense_flag = below(2);
    r.repeated_path_marked = below(2);
    return r;
  }

  // Out of 100, the split is 35 stores, 10 marks, 8 leaves, 5 repeated-path updates, 27 probes, 10
  // oracle lookups, 4 collections and 1 clear.
  std::string oneStep() {
    const int board = below(boards_), code = below(24);
    const HashKey key = keyOf(board, code);
    const int op = below(100);
    // Thread ranges over -1 to 3, and markWorking maps -1 to 0.
    const int thread = below(5) - 1;
    if (op < 35) {
      // r and s start as equal copies, so a store must change the caller's record the same way in
      // both.
      DfpnRecord r = randomRecord(code), s = r;
      table_.store(key, r, thread);
      model_.store(key, s, thread);
      if (!(r == s)) return "caller's record after store";
    } else if (op < 45) {
      const DfpnRecord r = randomRecord(code);
      table_.markWorking(key, r, thread < 0 ? 0 : thread);
      model_.markWorking(key, r, thread < 0 ? 0 : thread);
    } else if (op < 53) {
      table_.leaveWorking(key, thread);
      model_.leaveWorking(key, thread);
    } else if (op < 58) {
      const DfpnRecord r = randomRecord(code);
      table_.setRepeatedPathChildren(key, r);
      model_.setRepeatedPathChildren(key, r);
    } else if (op < 85) {
      const DfpnRecord got = table_.probe(key, whiteHand(code)), want = model_.probe(key, whiteHand(code));
      if (!(got == want))
        return "probe: " + describeDfpnTableModel(got) + " instead of " + describeDfpnTableModel(want);
    } else if (op < 95) {
      const Move last = someMove();
      const DfpnRecord got = table_.findProofOracle(key, whiteHand(code), last);
      const DfpnRecord want = model_.findProofOracle(key, whiteHand(code), last);
      if (!(got == want))
        return "oracle: " + describeDfpnTableModel(got) + " instead of " + describeDfpnTableModel(want);
    } else if (op < 99) {
      const std::uint32_t threshold = below(21);
      const std::size_t got = table_.runGC(threshold), want = model_.runGC(threshold);
      if (got != want) return "collected " + std::to_string(got) + " instead of " + std::to_string(want);
    } else if (clearOneIn_ == 1 || below(clearOneIn_) == 0) {
      table_.clear();
      model_.clear();
    }
    // Checked after every step, including steps that return nothing, so silent divergence in
    // stores or collections is caught early.
    if (table_.size() != model_.size()) return "size " + std::to_string(table_.size());
    if (table_.boardCount() != model_.boards()) return "boards " + std::to_string(table_.boardCount());
    return "";
  }

  DfpnTable table_;
  TableModel model_;
  std::mt19937 random_;
  int boards_;
  int clearOneIn_;
};

TEST(DfpnTableModelTest, RandomOperationSequencesAgreeWithThePlainModel) {
  for (Player attack : {BLACK, WHITE}) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::to_string(seed) + (attack == BLACK ? " BLACK" : " WHITE"));
      // Five boards by default, so boards 3 and 4 share a bucket.
      Differential differential(attack, seed);
      EXPECT_EQ(differential.run(20000), "");
    }
  }
}

// Over a thousand boards the bucket array grows several times between clears, and collections
// empty buckets that later boards fill again: clearing and collecting, which visit only the
// buckets that hold a board, must still reach every board.
TEST(DfpnTableModelTest, TablesThatGrowBetweenClearsAgreeWithThePlainModel) {
  for (Player attack : {BLACK, WHITE}) {
    for (std::uint32_t seed : {7u, 8u}) {
      SCOPED_TRACE(std::to_string(seed) + (attack == BLACK ? " BLACK" : " WHITE"));
      // 1200 boards and rare clears let many boards accumulate between clears.
      Differential differential(attack, seed, 1200, 12);
      EXPECT_EQ(differential.run(40000), "");
    }
  }
}

// Tables of two threads share only the element pools.
TEST(DfpnTableModelTest, TwoThreadsWithTablesOfTheirOwnAgreeWithTheirModels) {
  std::string failures[2];
  std::size_t sizes[2][2] = {};
  std::thread threads[2];
  for (int i = 0; i < 2; ++i) {
    // Each thread writes only its own slots of failures and sizes. These are read only after join.
    threads[i] = std::thread([&, i] {
      Differential differential(i == 0 ? BLACK : WHITE, 100 + i);
      failures[i] = differential.run(30000);
      sizes[i][0] = differential.tableSize();
      sizes[i][1] = differential.modelSize();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(failures[i], "");
    EXPECT_EQ(sizes[i][0], sizes[i][1]);
  }
}

}  // namespace
}  // namespace zuk::checkmate

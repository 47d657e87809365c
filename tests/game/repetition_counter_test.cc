#include "game/repetition_counter.h"

#include "game_fixture.h"
#include "move_generation/all_moves.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/stderr_capture.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>

namespace zuk::game_playing {
namespace {

using hash::BoardKey;
using hash::HashKey;

// A made-up key for position `id` with `toMove` to move (bit 0 of word 0 is the side to move).
HashKey syntheticKey(int id, Player toMove) {
  const std::uint32_t id32 = static_cast<std::uint32_t>(id);
  return HashKey(BoardKey(id32 * 2 + (toMove == WHITE ? 1u : 0u), id32 * 7919u, id32, 0), 0);
}

using test::textOf;

TEST(SennichiteTest, TextAndWinnerOfEachVerdict) {
  struct Case {
    int value;
    const char* text;
    bool hasWinner;
    Player winner;
  };
  const Case cases[] = {
      {0, "sennichite normal", false, BLACK},
      {1, "sennichite draw", false, BLACK},
      {2, "sennichite - win", true, WHITE},
      {3, "sennichite + win", true, BLACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Sennichite s(c.value);
    EXPECT_EQ(textOf(s), c.text);
    if (c.hasWinner) {
      EXPECT_EQ(s.winner(), c.winner);
    } else {
      EXPECT_THROW(s.winner(), std::runtime_error);
    }
  }
}

TEST(SennichiteTest, OutOfRangeValueThrowsNoWinnerAndWritesNothing) {
  std::ostringstream os;
  try {
    os << Sennichite(4);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "no winner");
  }
  EXPECT_EQ(os.str(), "");
}

// One cycle of four moves, X -> A -> B -> C -> X, repeated; `start` is to move in X. Each move
// of a player whose flag is set gives check, except the moves of one ply of the cycle (its
// number modulo 4), and so does the move that first led into X. A position is the same each time
// round, so whether a move into it checks is the same each time too.
struct CycleCase {
  const char* name;
  Player start;
  bool blackChecks;
  bool whiteChecks;
  int quietPly;  // ply modulo 4 whose moves never check, -1 for none
  Sennichite expected;
};

TEST(RepetitionCounterTest, PerpetualCheckRuleOnFourthOccurrence) {
  const CycleCase cases[] = {
      {"black checks every move", BLACK, true, false, -1, WHITE_WINS},
      {"white checks every move", WHITE, false, true, -1, BLACK_WINS},
      {"no check at all", BLACK, false, false, -1, DRAW},
      {"both check every move: black loses", BLACK, true, true, -1, WHITE_WINS},
      {"both check every move, white starts", WHITE, true, true, -1, WHITE_WINS},
      {"black checks every other move", BLACK, true, false, 1, DRAW},
      {"white checks every other move", WHITE, false, true, 3, DRAW},
      {"the checker makes the arriving move", BLACK, false, true, -1, BLACK_WINS},
      {"the checker makes the arriving move, white starts", WHITE, true, false, -1, WHITE_WINS},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checks = [&](int ply, Player mover) {
      return ply % 4 != c.quietPly && (mover == BLACK ? c.blackChecks : c.whiteChecks);
    };
    RepetitionCounter counter;
    counter.pushKey(syntheticKey(0, c.start), checks(0, alt(c.start)));
    Player mover = c.start;
    // Eleven moves: X is recorded at indices 0, 4 and 8, and the twelfth move would make its
    // fourth occurrence.
    for (int ply = 1; ply <= 11; ++ply) {
      counter.pushKey(syntheticKey(ply % 4, alt(mover)), checks(ply, mover));
      mover = alt(mover);
    }
    const HashKey x = syntheticKey(0, c.start);
    ASSERT_EQ(counter.occurrenceCount(x), 3);
    EXPECT_EQ(counter.perpetualCheckVerdict(counter.firstOccurrence(x)), c.expected);
    EXPECT_EQ(counter.repetitionStatus(x), std::make_pair(c.expected, 3));
  }
}

TEST(RepetitionCounterTest, CheckRunsCountConsecutiveChecksOfEachMover) {
  RepetitionCounter counter;
  EXPECT_EQ(counter.checkCount(BLACK), 0);
  EXPECT_EQ(counter.checkCount(WHITE), 0);
  // Keys with WHITE to move were reached by BLACK moves.
  struct Step {
    Player mover;
    bool checks;
    int blackRun;
    int whiteRun;
  };
  const Step steps[] = {
      {BLACK, true, 1, 0},  {WHITE, false, 1, 0}, {BLACK, true, 2, 0}, {WHITE, true, 2, 1},
      {BLACK, false, 0, 1}, {WHITE, true, 0, 2},  {BLACK, true, 1, 2}, {WHITE, false, 1, 0},
  };
  int id = 0;
  for (const Step& s : steps) {
    counter.pushKey(syntheticKey(++id, alt(s.mover)), s.checks);
    EXPECT_EQ(counter.checkCount(BLACK), s.blackRun) << id;
    EXPECT_EQ(counter.checkCount(WHITE), s.whiteRun) << id;
  }
  // Taking records back restores the runs as they were.
  for (int i = static_cast<int>(std::size(steps)) - 1; i > 0; --i) {
    counter.pop();
    EXPECT_EQ(counter.checkCount(BLACK), steps[i - 1].blackRun) << i;
    EXPECT_EQ(counter.checkCount(WHITE), steps[i - 1].whiteRun) << i;
  }
}

TEST(RepetitionCounterTest, PassRecordedWithoutCheckResetsTheMoversRun) {
  const state::NumEffectState start(test::stateFromSfen("8k/4R4/9/9/9/9/9/9/K8 b - 1"));
  RepetitionCounter counter(start);
  counter.pushKey(syntheticKey(5, WHITE), true);
  ASSERT_EQ(counter.checkCount(BLACK), 1);
  counter.pushMove(start, Move::makePass(BLACK));
  EXPECT_EQ(counter.checkCount(BLACK), 0);
}

TEST(RepetitionCounterTest, OccurrencesAreIndicesIntoTheHistory) {
  RepetitionCounter counter;
  const HashKey repeated = syntheticKey(42, WHITE);
  for (int i = 0; i < 8; ++i)
    counter.pushKey(i == 3 || i == 7 ? repeated : syntheticKey(100 + i, i % 2 ? BLACK : WHITE), false);
  EXPECT_EQ(counter.firstOccurrence(repeated), 3);
  EXPECT_EQ(counter.lastOccurrence(repeated), 7);
  EXPECT_EQ(counter.occurrenceCount(repeated), 2);
  EXPECT_EQ(counter.occurrenceIndices(repeated), (std::vector<int>{7, 3}));
  EXPECT_EQ(counter.hashHistory().size(), 8u);
  EXPECT_EQ(counter.hashHistory()[3], repeated);
  {
    test::StderrCapture capture;
    counter.printOccurrences(repeated);
    counter.printOccurrences(syntheticKey(999, BLACK));
    EXPECT_EQ(capture.text(), "7 3 \n");
  }

  counter.pop();
  EXPECT_EQ(counter.firstOccurrence(repeated), 3);
  EXPECT_EQ(counter.lastOccurrence(repeated), 3);
  EXPECT_EQ(counter.occurrenceIndices(repeated), (std::vector<int>{3}));

  const HashKey never = syntheticKey(999, BLACK);
  EXPECT_EQ(counter.firstOccurrence(never), -1);
  EXPECT_EQ(counter.lastOccurrence(never), -1);
  EXPECT_EQ(counter.occurrenceCount(never), 0);
  EXPECT_TRUE(counter.occurrenceIndices(never).empty());
}

TEST(RepetitionCounterTest, KeysDifferingInAnyWordAreDifferentPositions) {
  // Same hashing word (word 1), different other words: the lookups must compare whole keys.
  RepetitionCounter counter;
  const HashKey a(BoardKey(2, 5, 0, 0), 0);
  const HashKey b(BoardKey(2, 5, 0, 1), 0);
  const HashKey c(BoardKey(2, 5, 0, 0), 1);
  counter.pushKey(a, false);
  counter.pushKey(a, false);
  EXPECT_EQ(counter.occurrenceCount(a), 2);
  EXPECT_EQ(counter.occurrenceCount(b), 0);
  EXPECT_EQ(counter.occurrenceCount(c), 0);
}

TEST(RepetitionCounterTest, RepetitionStatusJudgesEvenASingleOccurrence) {
  RepetitionCounter counter;
  const HashKey key = syntheticKey(1, BLACK);
  EXPECT_EQ(counter.repetitionStatus(key), std::make_pair(NORMAL, 0));
  counter.pushKey(syntheticKey(0, WHITE), false);
  counter.pushKey(key, false);
  EXPECT_EQ(counter.repetitionStatus(key), std::make_pair(WHITE_WINS, 1));
}

TEST(RepetitionCounterTest, ClearLeavesNoRecordAndZeroRuns) {
  RepetitionCounter counter;
  counter.pushKey(syntheticKey(1, WHITE), true);
  counter.pushKey(syntheticKey(2, BLACK), true);
  counter.clear();
  EXPECT_TRUE(counter.hashHistory().empty());
  EXPECT_EQ(counter.checkCount(BLACK), 0);
  EXPECT_EQ(counter.checkCount(WHITE), 0);
  EXPECT_EQ(counter.occurrenceCount(syntheticKey(1, WHITE)), 0);
  EXPECT_EQ(counter, RepetitionCounter());
}

TEST(RepetitionCounterTest, StartingPositionIsRecordedForThePlayerNotToMove) {
  struct Case {
    const char* sfen;
    int blackRun;
    int whiteRun;
  };
  const Case cases[] = {
      // BLACK to move, not in check: WHITE's entry, no check.
      {"8k/9/9/9/9/9/9/9/K8 b - 1", 0, 0},
      // BLACK to move in check from the rook on 1i: WHITE's move into it gave check.
      {"8k/9/9/9/9/9/9/9/K7r b - 1", 0, 1},
      // WHITE to move in check: BLACK's entry.
      {"8k/8R/9/9/9/9/9/9/K8 w - 1", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sfen);
    const state::NumEffectState start(test::stateFromSfen(c.sfen));
    const RepetitionCounter counter(start);
    ASSERT_EQ(counter.hashHistory().size(), 1u);
    EXPECT_EQ(counter.hashHistory()[0], HashKey::fromState(start));
    EXPECT_EQ(counter.firstOccurrence(HashKey::fromState(start)), 0);
    EXPECT_EQ(counter.checkCount(BLACK), c.blackRun);
    EXPECT_EQ(counter.checkCount(WHITE), c.whiteRun);
  }
}

TEST(RepetitionCounterTest, CopiesAreDeepAndCompareEqualUntilOneChanges) {
  RepetitionCounter counter;
  for (int i = 0; i < 5; ++i) counter.pushKey(syntheticKey(i % 2, i % 2 ? BLACK : WHITE), i == 2);
  RepetitionCounter copy(counter);
  EXPECT_EQ(copy, counter);
  EXPECT_TRUE(copy.isConsistent());
  copy.pushKey(syntheticKey(7, WHITE), false);
  EXPECT_FALSE(copy == counter);
  EXPECT_EQ(counter.hashHistory().size(), 5u);
  EXPECT_EQ(counter.occurrenceCount(syntheticKey(7, WHITE)), 0);
  copy.pop();
  EXPECT_EQ(copy, counter);

  RepetitionCounter assigned;
  assigned = counter;
  EXPECT_EQ(assigned, counter);
  assigned.pop();
  EXPECT_EQ(counter.hashHistory().size(), 5u);
  EXPECT_TRUE(counter.isConsistent());
}

// Key `id` of the walk below. Ids below 1000 share word 1, the word the counter hashes on, in
// groups of 40, so that lookups meet long runs of other keys, which run into each other.
HashKey repetitionWalkKey(int id) {
  const std::uint32_t id32 = static_cast<std::uint32_t>(id);
  return HashKey(BoardKey(id32 * 2 + (id % 3 == 0 ? 1u : 0u), id < 1000 ? id32 % 25 : id32 * 7919u, id32, 0), 0);
}

// Where `key` occurs in `history`, newest first, found by reading every entry.
std::vector<int> occurrencesByScan(const std::vector<HashKey>& history, const HashKey& key) {
  std::vector<int> found;
  for (int i = static_cast<int>(history.size()) - 1; i >= 0; --i)
    if (history[i] == key) found.push_back(i);
  return found;
}

void expectOccurrencesOf(const RepetitionCounter& counter, const std::vector<HashKey>& history, const HashKey& key) {
  const std::vector<int> expected = occurrencesByScan(history, key);
  ASSERT_EQ(counter.occurrenceIndices(key), expected);
  EXPECT_EQ(counter.occurrenceCount(key), static_cast<int>(expected.size()));
  EXPECT_EQ(counter.lastOccurrence(key), expected.empty() ? -1 : expected.front());
  EXPECT_EQ(counter.firstOccurrence(key), expected.empty() ? -1 : expected.back());
  EXPECT_EQ(counter.repetitionStatus(key).second, static_cast<int>(expected.size()));
}

// A long random path of records and take-backs, with keys that repeat often, keys that collide
// in the hashed word, and more distinct keys than the counter first makes room for. After every
// step the occurrences of the key touched and of a few others match a scan of the path, so each
// take-back must bring back the earlier occurrences of its key in order.
TEST(RepetitionCounterTest, RandomPathOfRecordsAndTakeBacksAgreesWithAScanOfThePath) {
  std::mt19937 random(71);
  RepetitionCounter counter;
  std::vector<HashKey> path;
  RepetitionCounter copied;
  std::vector<HashKey> copiedPath;
  for (int step = 0; step < 6000; ++step) {
    SCOPED_TRACE(step);
    HashKey touched;
    const std::size_t limit = step < 3000 ? 900 : 60;
    if (path.empty() || (path.size() < limit && random() % 5 < 3)) {
      const int id = random() % 2 ? static_cast<int>(random() % 50) : static_cast<int>(random() % 2000);
      touched = repetitionWalkKey(id);
      counter.pushKey(touched, false);
      path.push_back(touched);
    } else {
      touched = path.back();
      counter.pop();
      path.pop_back();
    }
    ASSERT_EQ(counter.hashHistory(), path);
    expectOccurrencesOf(counter, path, touched);
    for (int probe = 0; probe < 3; ++probe) expectOccurrencesOf(counter, path, repetitionWalkKey(random() % 60));
    if (step == 2500) {
      copied = counter;
      copiedPath = path;
    }
  }
  // The copy taken half way kept its own records while the original went on.
  ASSERT_EQ(copied.hashHistory(), copiedPath);
  for (int id = 0; id < 2000; ++id) expectOccurrencesOf(copied, copiedPath, repetitionWalkKey(id));
  EXPECT_TRUE(copied.isConsistent());
  while (!copiedPath.empty()) {
    copied.pop();
    copiedPath.pop_back();
  }
  for (int id = 0; id < 60; ++id) EXPECT_EQ(copied.occurrenceCount(repetitionWalkKey(id)), 0);
  EXPECT_TRUE(counter.isConsistent());
}

// Whether the move checks, decided by playing it and looking for attacks on the opponent's king
// with plain board walks.
bool checksByReference(const state::NumEffectState& before, Move move) {
  state::SimpleState after(before);
  after.makeMove(move);
  return test::isKingAttacked(after, alt(move.player()));
}

// Random games from positions rich in long-range pieces and drops; every legal move of every
// position visited is classified both ways.
TEST(RepetitionCounterTest, CheckDetectionAgreesWithPlayingTheMove) {
  const char* starts[] = {
      "startpos",
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "4k4/9/4G4/9/4R4/9/2B6/9/4K4 b RBG2S2N2L9P2g2s2n2l9p 1",
      "k8/9/1R7/9/9/4B4/9/9/4K3L b GSNLP 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
  };
  std::mt19937 random(20240611);
  int checked = 0, checking = 0;
  for (const char* sfen : starts) {
    SCOPED_TRACE(sfen);
    state::NumEffectState position(test::stateFromSfen(sfen, WHITE));
    for (int ply = 0; ply < 60; ++ply) {
      move_generation::MoveVector moves;
      move_generation::generateAllLegalMoves(position, moves);
      if (moves.empty()) break;
      for (Move move : moves) {
        const bool expected = checksByReference(position, move);
        ASSERT_EQ(RepetitionCounter::isCheckingMove(position, move), expected) << record::usi::moveToStr(move);
        ++checked;
        checking += expected;
      }
      position.makeMove(moves[random() % moves.size()]);
    }
  }
  // The walk must have met checking moves for the comparison to mean anything.
  EXPECT_GT(checking, 50);
  EXPECT_GT(checked, 5000);
}

}  // namespace
}  // namespace zuk::game_playing

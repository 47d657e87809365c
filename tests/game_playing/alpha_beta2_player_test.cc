#include "game_playing/alpha_beta2_player.h"

#include "core/library_config.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/piece_pair_file.h"
#include "eval/progress_eval.h"
#include "game/game_fixture.h"
#include "game/game_state.h"
#include "rating/standard_set_fixture.h"
#include "record/csa.h"
#include "search/search_monitor.h"
#include "search/search_timer.h"
#include "search/simple_hash_table.h"
#include "state/num_effect_state.h"
#include "support/learned_piece_values.h"
#include "support/mate_reference.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zuk::game_playing {
// Named: the test programs build their files in one unit.
namespace alpha_beta2_player_test {
namespace {

using namespace std::chrono_literals;

// A pawn of both evaluations below, halved: the classic capture value of a pawn is 256 material
// units of 16, and the learned data gives the classic 128 at progress maximum 32, times 16.
constexpr int PAWN_VALUE = 2048;
constexpr int UNREACHABLE_DEPTH = 100000;
const char* const FREE_ROOK = "4k4/9/9/9/4r4/9/9/4R4/4K4 b - 1";

void unloadEvaluations() {
  test::clearLearnedPieceValues();
  eval::ml::OpenMidEndingEval::resetForTesting();
  eval::ProgressEval::resetForTesting();
}

// The protected pawn value reached for the test, and a player whose searcher cannot be allocated.
template <class Eval>
class PlayerUnderTest : public AlphaBeta2Player<Eval> {
 public:
  using AlphaBeta2Player<Eval>::signedPawnValue;
  bool failAllocation = false;

 protected:
  std::unique_ptr<search::SearchTimer> newSearcher(const GameState& game) override {
    if (failAllocation) throw std::bad_alloc();
    return AlphaBeta2Player<Eval>::newSearcher(game);
  }
};

bool isLegal(const GameState& game, Move move) { return test::isReferenceLegal(game.state(), move); }

// Both evaluations loaded: the classic one on a pair file of zeros, the learned one on a weight
// file of zeros with the classic piece values and a progress maximum of 32.
class AlphaBeta2PlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::loadNeutralStandardInstance();
    directory_ = new test::TemporaryDirectory;
    unloadEvaluations();
    const std::string pairPath = directory_->file("zero.pair");
    {
      std::ofstream out(pairPath, std::ios::binary);
      eval::writePiecePairFile(out, [](int, int, int, int) { return std::int8_t{0}; });
    }
    ASSERT_TRUE(eval::ProgressEval::setUp(pairPath));
    std::string zeros;
    for (int i = 0; i < eval::ml::OpenMidEndingEval::FILE_INTEGERS; ++i) zeros += "0\n";
    const std::string path = directory_->file("eval.txt");
    test::writeFile(path, zeros);
    ASSERT_TRUE(eval::ml::OpenMidEndingEval::load(path));
    test::setLearnedPieceValues(*directory_, test::classicPieceWeights(), 32);
    ASSERT_TRUE(eval::ml::OpenMidEndingEval::initialized());
  }
  static void TearDownTestSuite() {
    unloadEvaluations();
    delete directory_;
    directory_ = nullptr;
  }

 private:
  static inline test::TemporaryDirectory* directory_ = nullptr;
};

// What each test does with one evaluation's player, run for both.
template <class Test>
void forBothEvaluations(Test test) {
  {
    SCOPED_TRACE("classic");
    test(PlayerUnderTest<eval::ProgressEval>());
  }
  {
    SCOPED_TRACE("learned");
    test(PlayerUnderTest<eval::ml::OpenMidEndingEval>());
  }
}

TEST_F(AlphaBeta2PlayerTest, PawnValueIsHalfTheCaptureValueSignedByTheMover) {
  forBothEvaluations([](auto&& player) {
    EXPECT_EQ(player.signedPawnValue(state::NumEffectState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"))),
              PAWN_VALUE);
    EXPECT_EQ(player.signedPawnValue(state::NumEffectState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 w - 1"))),
              -PAWN_VALUE);
  });
}

TEST_F(AlphaBeta2PlayerTest, CloneKeepsTheClassAndTheSettings) {
  AlphaBeta2ProgressEvalPlayer classic;
  AlphaBeta2OpenMidEndingEvalPlayer learned;
  classic.setDepthLimit(300, 100, 100);
  learned.setDepthLimit(500, 100, 100);
  const std::unique_ptr<ComputerPlayer> classicCopy = classic.clone();
  const std::unique_ptr<ComputerPlayer> learnedCopy = learned.clone();
  const auto* classicClone = dynamic_cast<const AlphaBeta2ProgressEvalPlayer*>(classicCopy.get());
  const auto* learnedClone = dynamic_cast<const AlphaBeta2OpenMidEndingEvalPlayer*>(learnedCopy.get());
  ASSERT_NE(classicClone, nullptr);
  ASSERT_NE(learnedClone, nullptr);
  EXPECT_EQ(dynamic_cast<const AlphaBeta2OpenMidEndingEvalPlayer*>(classicCopy.get()), nullptr);
  EXPECT_EQ(classicClone->config().depthLimit, 300);
  EXPECT_EQ(learnedClone->config().depthLimit, 500);
}

// The free rook is taken with a value for the mover, and the result, with the root key, is saved. Skipping the capture leaves another legal move.
TEST_F(AlphaBeta2PlayerTest, SearchTakesAFreeRook) {
  forBothEvaluations([](auto&& player) {
    const GameState game(test::stateFromSfen(FREE_ROOK));
    player.setDepthLimit(400, 200, 200);
    const MoveWithComment result = player.search(game, TimeLimits{});
    EXPECT_EQ(record::usi::moveToStr(result.move), "5h5e");
    EXPECT_GT(result.value, 0);
    EXPECT_EQ(result.root_key, hash::HashKey::fromState(game.state()));
    EXPECT_EQ(player.savedResults()[static_cast<std::size_t>(game.moveStack().size() % 8)].move, result.move);
    EXPECT_FALSE(player.searchInProgress());

    move_generation::MoveVector skipped;
    skipped.push_back(test::usiMove(game, "5h5e"));
    player.setExcludedRootMoves(&skipped);
    const Move other = player.selectBestMove(game, MoveClock{0, 0, 60000}).move;
    EXPECT_TRUE(isLegal(game, other));
    EXPECT_NE(other, skipped[0]);
    player.setExcludedRootMoves(nullptr);
  });
}

TEST_F(AlphaBeta2PlayerTest, StopFromAnotherThreadEndsARunningSearchWithALegalMove) {
  forBothEvaluations([](auto&& player) {
    player.setDepthLimit(UNREACHABLE_DEPTH, 200, 200);
    player.setNodeLimit(0xffffffffu);
    const GameState game(test::stateFromSfen("startpos"));
    auto future = std::async(std::launch::async, [&] { return player.selectBestMove(game, MoveClock{0, 0, 3600000}); });
    while (!player.searchInProgress() && future.wait_for(1ms) != std::future_status::ready) {}
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(player.stopSearchNow());
    if (future.wait_for(30s) != std::future_status::ready) {
      ADD_FAILURE() << "the search did not stop";
      while (future.wait_for(100ms) != std::future_status::ready) player.stopSearchNow();
    }
    EXPECT_TRUE(isLegal(game, future.get().move));
  });
}

TEST_F(AlphaBeta2PlayerTest, FailedAllocationOfTheSearcherIsReportedAndAMoveStillAnswered) {
  forBothEvaluations([](auto&& player) {
    const GameState game(test::stateFromSfen(FREE_ROOK));
    player.failAllocation = true;
    testing::internal::CaptureStderr();
    const MoveWithComment result = player.search(game, TimeLimits{});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.move, MOVE_INVALID);
    EXPECT_NE(log.find("panic. allocation of AlphaBeta2 failed\n"), std::string::npos) << log;
    EXPECT_TRUE(isLegal(game, player.selectBestMove(game, MoveClock{0, 0, 60000}).move));
    player.failAllocation = false;
    player.setDepthLimit(200, 200, 200);
    EXPECT_EQ(record::usi::moveToStr(player.selectBestMove(game, MoveClock{0, 0, 60000}).move), "5h5e");
  });
}

// Stops the search as the first iteration after the quiescence step begins.
class StopAtFirstIteration : public search::SearchMonitor {
 public:
  explicit StopAtFirstIteration(SearchPlayer& player) : player_(player) {}
  void newDepth(int depth) override {
    if (depth >= 1) player_.stopSearchNow();
  }

 private:
  SearchPlayer& player_;
};

// The move that the search log names for the quiescence step ("=> quiesce " and a CSA move).
std::string quiescenceMoveInLog(const std::string& log) {
  const std::string mark = "=> quiesce ";
  const std::size_t at = log.find(mark);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + mark.size();
  return log.substr(begin, log.find('\n', begin) - begin);
}

// A search stopped before its first iteration found anything answers the quiescence step's move
// when it has one (the free rook, a rook drop), else some legal move (the initial position, where
// the step finds none).
TEST_F(AlphaBeta2PlayerTest, StopInTheFirstIterationAnswersTheQuiescenceMove) {
  struct Case {
    const char* sfen;
    bool quiescenceFindsAMove;
  };
  const Case cases[] = {
      {FREE_ROOK, true},
      {"ln5kl/6g2/p1ppp1np1/5pp1p/9/2P1P1P2/PP1P1P2P/2G6/LN3K1NL b RBGSrbgs2p 1", true},
      {"startpos", false},
  };
  // The searcher's statistics line must leave the error stream's precision as it found it.
  const std::streamsize precision = std::cerr.precision();
  forBothEvaluations([&](auto&& player) {
    player.setDepthLimit(UNREACHABLE_DEPTH, 200, 200);
    player.setVerbose(2);
    player.addMonitor(std::make_shared<StopAtFirstIteration>(player));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.sfen);
      const GameState game(test::stateFromSfen(c.sfen));
      testing::internal::CaptureStderr();
      const Move move = player.selectBestMove(game, MoveClock{0, 0, 60000}).move;
      const std::string log = testing::internal::GetCapturedStderr();
      player.clearStopRequest();
      EXPECT_TRUE(isLegal(game, move)) << record::usi::moveToStr(move);
      if (c.quiescenceFindsAMove) {
        EXPECT_EQ(record::csa::moveToStr(move), quiescenceMoveInLog(log)) << log;
      }
    }
  });
  EXPECT_EQ(std::cerr.precision(), precision);
}

// The search clock, moved by the test: the timers read it, and a monitor makes it jump.
std::atomic<std::int64_t> searchClock{0};
std::int64_t readSearchClock() { return searchClock.load(); }

// Makes the search clock jump ahead as the quiescence step begins, and keeps the lines shown by the
// iterations after it: their moves and depths.
class JumpAtQuiescence : public search::SearchMonitor {
 public:
  explicit JumpAtQuiescence(std::int64_t jump) : jump_(jump) {}
  void newDepth(int depth) override {
    if (depth == 0) searchClock += jump_;
  }
  void showPV(const search::ShownLine& line) override {
    if (line.depth > 0) lines.emplace_back(line.current, line.depth);
  }
  std::vector<std::pair<Move, int>> lines;

 private:
  std::int64_t jump_;
};

// A standard time that has passed when the search begins, with the maximum still ahead: the
// search runs until its first line all the same, then the standard stops it within its first
// iteration (once its root move is settled: a line may follow the first), and it answers its last
// line's move. Cut at the standard before its first line, it would answer without a line of its
// own, by the player's fallback. A short search (10 s a side, 73 ms of standard time, 365 at
// most), whose first iteration is of one ply, and a longer one (600 s, 4.99 s and 24.95 s), whose
// first is of two; the depth limit of five plies is reached only when nothing stops the search.
TEST_F(AlphaBeta2PlayerTest, StandardTimeWaitsForTheFirstLine) {
  struct Case {
    MoveClock clock;
    std::int64_t jump;
    int firstDepth;
  } clocks[] = {{{10000, 0, 0, 0}, 200, 1}, {{600000, 0, 0, 0}, 10000, 2}};
  const char* const positions[] = {
      FREE_ROOK,
      "startpos",
      "ln5kl/6g2/p1ppp1np1/5pp1p/9/2P1P1P2/PP1P1P2P/2G6/LN3K1NL b RBGSrbgs2p 1",
  };
  search::setTimerClockForTesting(&readSearchClock);
  for (const Case& c : clocks) {
    forBothEvaluations([&](auto&& player) {
      player.setDepthLimit(1000, 400, 200);
      auto monitor = std::make_shared<JumpAtQuiescence>(c.jump);
      player.addMonitor(monitor);
      for (const char* sfen : positions) {
        SCOPED_TRACE(std::string(sfen) + ", main time " + std::to_string(c.clock.mainTime));
        monitor->lines.clear();
        searchClock = 0;
        const GameState game(test::stateFromSfen(sfen));
        const Move answer = player.selectBestMove(game, c.clock).move;
        ASSERT_FALSE(monitor->lines.empty());
        EXPECT_EQ(answer, monitor->lines.back().first);
        for (const auto& [move, depth] : monitor->lines) EXPECT_EQ(depth, c.firstDepth) << record::usi::moveToStr(move);
      }
    });
  }
  search::setTimerClockForTesting(nullptr);
}

// A search whose maximum has passed before it found anything (held off its processor, or slowed by
// the quiescence step's mate tests) runs on until its first line, then stops and answers that
// line's move; only past the end the clock allows for that (byoyomi 1 s, margin 500: a maximum of
// 500 ms, a first line until 750) does it answer without a line, by the fallback.
TEST_F(AlphaBeta2PlayerTest, MaximumWaitsForTheFirstLineWhileTheClockAllows) {
  struct Case {
    std::int64_t jump;
    bool lineShown;
  } cases[] = {{600, true}, {800, false}};
  const MoveClock byoyomi{0, 0, 1000};
  search::setTimerClockForTesting(&readSearchClock);
  for (const Case& c : cases) {
    forBothEvaluations([&](auto&& player) {
      player.setDepthLimit(1000, 200, 200);
      player.setTimeMargin(500);
      auto monitor = std::make_shared<JumpAtQuiescence>(c.jump);
      player.addMonitor(monitor);
      for (const char* sfen : {FREE_ROOK, "startpos"}) {
        SCOPED_TRACE(std::string(sfen) + ", jump " + std::to_string(c.jump));
        monitor->lines.clear();
        searchClock = 0;
        const GameState game(test::stateFromSfen(sfen));
        const Move answer = player.selectBestMove(game, byoyomi).move;
        EXPECT_TRUE(isLegal(game, answer)) << record::usi::moveToStr(answer);
        if (!c.lineShown) {
          EXPECT_TRUE(monitor->lines.empty());
          continue;
        }
        ASSERT_FALSE(monitor->lines.empty());
        EXPECT_EQ(answer, monitor->lines.back().first);
        for (const auto& [move, depth] : monitor->lines) EXPECT_EQ(depth, 1) << record::usi::moveToStr(move);
      }
    });
  }
  search::setTimerClockForTesting(nullptr);
}

// A few plies of the player against itself at a small depth, every move legal; some positions
// lack a king.
TEST_F(AlphaBeta2PlayerTest, ShortSelfPlayPlaysOnlyLegalMoves) {
  const char* const starts[] = {
      "8k/9/7GP/9/9/9/9/9/K8 b RS 1", "3gk4/9/4P4/9/9/9/9/9/4K4 b GS 1",
      "k8/9/9/9/9/9/9/9/8K w rb 1",   "ln5kl/6g2/p1ppp1np1/5pp1p/9/2P1P1P2/PP1P1P2P/2G6/LN3K1NL b RBGSrbgs2p 1",
      "9/9/9/4p4/9/9/9/9/4K4 b P 1",
  };
  constexpr int PLIES = 6;
  forBothEvaluations([&](auto&& player) {
    for (const char* start : starts) {
      SCOPED_TRACE(start);
      GameState game(test::stateFromSfen(start));
      auto copy = cloneSearchPlayer(player);
      copy->setDepthLimit(200, 200, 200);
      for (int ply = 0; ply < PLIES && !test::referenceLegalMoves(game.state()).empty(); ++ply) {
        const Move move = copy->selectBestMove(game, MoveClock{0, 0, 60000}).move;
        ASSERT_TRUE(isLegal(game, move)) << "ply " << ply << ": " << record::usi::moveToStr(move);
        game.pushMove(move);
        copy->pushMove(move);
      }
    }
  });
}

// Puts the process-wide memory limit and the memory test's state back as they were.
class MemoryTestStateKeeper {
 public:
  MemoryTestStateKeeper()
      : limit_(LibraryConfig::memoryUseLimit()),
        mark_(search::memoryNodeMark()),
        threshold_(search::memoryRatioThreshold()),
        count_(search::timerTestCount()) {}
  ~MemoryTestStateKeeper() {
    LibraryConfig::setMemoryUseLimit(limit_);
    search::setMemoryTestStateForTesting(mark_, threshold_, count_);
  }
  MemoryTestStateKeeper(const MemoryTestStateKeeper&) = delete;
  MemoryTestStateKeeper& operator=(const MemoryTestStateKeeper&) = delete;

 private:
  std::uint64_t limit_;
  std::uint64_t mark_;
  double threshold_;
  int count_;
};

// A search that only memory can end (a table without capacity, no node limit, a depth it never
// reaches, a minute of byoyomi) started just below the memory limit stops as memory full and
// still answers a legal move. The table and checkmate pools belong to the process and keep their
// blocks, so a search after others in the process may not grow its use at all: the memory test's
// node mark is set as well, which stops it as memory full after a few thousand nodes either way.
TEST_F(AlphaBeta2PlayerTest, LongSearchNearTheMemoryLimitStopsAsMemoryFullWithALegalMove) {
  AlphaBeta2OpenMidEndingEvalPlayer player;
  player.setTableLimit(0xffffffffu, 200);
  player.setNodeLimit(0xffffffffu);
  const GameState game(test::stateFromSfen("startpos"));
  // A first short search brings the table and the checkmate searcher's pools in.
  player.setDepthLimit(400, 200, 200);
  const Move first = player.selectBestMove(game, MoveClock{0, 0, 60000}).move;
  ASSERT_TRUE(isLegal(game, first));
  player.setDepthLimit(UNREACHABLE_DEPTH, 200, 200);

  const MemoryTestStateKeeper keeper;
  const std::uint64_t use = residentMemoryUse();
  if (use == 0) GTEST_SKIP() << "the resident memory of this process cannot be read";
  LibraryConfig::setMemoryUseLimit(static_cast<std::uint64_t>(static_cast<double>(use) / 0.92));
  search::setMemoryTestStateForTesting(20000, 0.82, search::timerTestCount());

  testing::internal::CaptureStderr();
  auto future = std::async(std::launch::async, [&] { return player.selectBestMove(game, MoveClock{0, 0, 60000}); });
  const bool ended = future.wait_for(30s) == std::future_status::ready;
  if (!ended)
    while (future.wait_for(100ms) != std::future_status::ready) player.stopSearchNow();
  const MoveWithComment answer = future.get();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended) << "the search did not stop by itself";
  EXPECT_NE(log.find("stop by memory full "), std::string::npos) << log;
  EXPECT_TRUE(isLegal(game, answer.move)) << record::usi::moveToStr(answer.move);
  EXPECT_FALSE(player.searchInProgress());
}

// Real searches back to back, every third on a table so small that the search meets a full
// table, while another thread stops them and reads and changes their time: each operation
// reaches the running searcher or none, never one being replaced (the sanitizer builds show a
// fault here), every answer is legal and no search stays marked as running.
TEST_F(AlphaBeta2PlayerTest, CrossThreadOperationsDuringBackToBackRealSearches) {
  const char* const positions[] = {
      "startpos",
      FREE_ROOK,
      "ln5kl/6g2/p1ppp1np1/5pp1p/9/2P1P1P2/PP1P1P2P/2G6/LN3K1NL b RBGSrbgs2p 1",
  };
  constexpr int SEARCHES = 30;
  constexpr std::uint32_t TINY_TABLE = 5;
  AlphaBeta2OpenMidEndingEvalPlayer player;
  player.setDepthLimit(600, 200, 200);
  std::atomic<bool> done{false};
  testing::internal::CaptureStderr();
  std::thread other([&] {
    for (int round = 0; !done.load(); ++round) {
      std::this_thread::sleep_for(1ms);
      if (round % 10 == 9) player.stopSearchNow();
      player.setTimeLimits({2000, 4000});
      player.setNextIterationCoefficient(round % 2 == 0 ? 1.5 : 4.0);
      (void)player.searchStartTime();
      player.setVerbose(round % 2);
    }
  });
  std::vector<std::string> faults;
  int fullTables = 0;
  for (int i = 0; i < SEARCHES; ++i) {
    const bool tiny = i % 3 == 2;
    player.setTableLimit(tiny ? TINY_TABLE : 10000, 0);
    // The lines of earlier searches would fill the small table in the set-up, which takes its
    // refusal quietly; without them the search itself meets the full table.
    player.setStorePVBeforeSearch(!tiny);
    const GameState game(test::stateFromSfen(positions[(i + i / 3) % 3]));
    player.clearStopRequest();
    const Move move = player.selectBestMove(game, MoveClock{0, 0, 2000}).move;
    if (!isLegal(game, move)) faults.push_back(std::to_string(i) + ": " + record::usi::moveToStr(move));
    if (player.searchInProgress()) faults.push_back(std::to_string(i) + ": still marked as running");
    // The other thread's stop may come between clearStopRequest and the set-up: the request is
    // then answered without a search and without a table (setTableLimit gave the last one back),
    // so only a search that held a table can have met the small one full.
    const search::SimpleHashTable* table = player.table();
    if (tiny && table != nullptr && table->tableFullCount() != 0) ++fullTables;
  }
  done = true;
  other.join();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  EXPECT_GT(fullTables, 0) << log;
}

class AlphaBeta2PlayerWithoutDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::loadNeutralStandardInstance();
    unloadEvaluations();
  }
  void TearDown() override { unloadEvaluations(); }
};

TEST_F(AlphaBeta2PlayerWithoutDataTest, SearchRefusesUntilTheEvaluationIsLoaded) {
  forBothEvaluations([](auto&& player) {
    const GameState game(test::stateFromSfen("startpos"));
    try {
      player.search(game, TimeLimits{});
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "evaluation function not initialized");
    }
    EXPECT_FALSE(player.searchInProgress());
  });
}

// A move request owes a legal move all the same (a "go" before the data are loaded): the one-ply
// look needs no evaluation.
TEST_F(AlphaBeta2PlayerWithoutDataTest, MoveRequestAnswersALegalMoveWithoutTheEvaluation) {
  forBothEvaluations([](auto&& player) {
    const GameState game(test::stateFromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1"));
    test::StderrCapture capture;
    const MoveWithComment answer = player.selectBestMove(game, MoveClock{0, 0, 1000});
    EXPECT_EQ(game.isIllegal(answer.move), GameState::LEGAL) << answer.move;
    EXPECT_NE(capture.text().find("no search: evaluation function not initialized"), std::string::npos)
        << capture.text();
  });
}

// The classic evaluation is ready only with its pair table: the capture values alone are not enough.
TEST_F(AlphaBeta2PlayerWithoutDataTest, ClassicEvaluationNeedsItsPairTable) {
  try {
    eval::ProgressEval::setUp("/nonexistent/pair-file");
  } catch (const std::exception&) {}
  ASSERT_NE(eval::ProgressEval::captureValue(newPtypeO(BLACK, PAWN)), 0);
  AlphaBeta2ProgressEvalPlayer player;
  const GameState game(test::stateFromSfen("startpos"));
  try {
    player.search(game, TimeLimits{});
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "evaluation function not initialized");
  }
}

}  // namespace
}  // namespace alpha_beta2_player_test
}  // namespace zuk::game_playing

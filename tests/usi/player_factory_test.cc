// The player stack the engine builds for each new game, and the settings of its search player,
// taken from the options and the game's first "go".
#include "usi/player_factory.h"

#include "core/library_config.h"
#include "game/book_player.h"
#include "game/book_writer.h"
#include "game_playing/alpha_beta2_player.h"
#include "game_playing/ponder_search_player.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"
#include "usi/usi_game_record_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zuk::test {
namespace {

using game_playing::AlphaBeta2OpenMidEndingEvalPlayer;
using game_playing::BookPlayer;
using game_playing::ComputerPlayer;
using game_playing::SearchConfig;
using game_playing::SpeculativeSearchPlayer;

// Largest 32-bit value; the rows with memory watched expect it as both the table capacity and the
// node limit.
constexpr std::uint32_t FactoryAllOnes = ~std::uint32_t{0};
// 8 << 30 is 8589934592 bytes; a row that sets this as the memory use limit has memory watched.
constexpr std::uint64_t FactoryWatchedLimit = 8ull << 30;
constexpr const char* FactoryStandardSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
// The standard arrangement with WHITE to move; its row expects no book layer.
constexpr const char* FactoryStandardWhiteSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
// Without WHITE's lance on 1a, WHITE to move.
constexpr const char* FactoryHandicapSfen = "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
// A position far from any opening; both rows using it expect no book layer.
constexpr const char* FactoryProblemSfen = "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1";

// A one-move book, opened as the engine opens the home's.
std::unique_ptr<game_playing::WeightedBook> factoryBook(const TemporaryDirectory& directory) {
  game_playing::WeightedBookBuilder builder;
  // The book's only entry: 7g7f from the builder's start state.
  builder.addUsiMove(builder.startState(), "7g7f", 1);
  builder.writeFile(directory.file("joseki.dat"));
  // Written to a file and read back, so the factory sees the book as the engine would load it.
  return std::make_unique<game_playing::WeightedBook>(directory.file("joseki.dat"));
}

// Puts the memory limit back after each row.
class PlayerFactoryTest : public ::testing::Test {
 protected:
  // The memory use limit is library-wide and each row sets its own, so it is saved here and
  // restored in TearDown for the tests that follow.
  void SetUp() override { savedLimit_ = LibraryConfig::memoryUseLimit(); }
  void TearDown() override { LibraryConfig::setMemoryUseLimit(savedLimit_); }

 private:
  std::uint64_t savedLimit_ = 0;
};

// Each row sets options, the memory limit and a first go, builds the stack, then peels it from the
// outside: an optional book layer, an optional speculative layer, and in every row an alpha-beta
// search player whose config is checked.
TEST_F(PlayerFactoryTest, SearchPlayerSettingsAndLayers) {
  const struct {
    const char* name;
    int limitDepth;
    int multiPVWidth;
    bool ponder;
    std::int32_t btime;
    std::int32_t byoyomi;
    std::uint64_t memoryLimit;
    std::string sfen;
    std::vector<std::string> moves;
    // Expected.
    int depthLimit;
    // 1.7 only in the row with main time and no byoyomi; any byoyomi keeps 1.0.
    double coefficient;
    // 3000000, with the node limit left at the SearchConfig default, when the limit is the
    // sentinel; all ones when memory is watched.
    std::uint32_t tableCapacity;
    std::uint32_t nodeLimit;
    // 2 when pondering, 0 otherwise.
    int verbosity;
    // In these rows, true exactly for the games that start from the standard arrangement with
    // BLACK to move.
    bool bookLayer;
  } cases[] = {
      {"LimitDepth 4, byoyomi",
       4,
       0,
       false,
       0,
       1000,
       FactoryWatchedLimit,
       FactoryStandardSfen,
       {},
       800,
       1.0,
       FactoryAllOnes,
       FactoryAllOnes,
       0,
       true},
      {"LimitDepth 10, main time without byoyomi",
       10,
       0,
       false,
       60000,
       0,
       FactoryWatchedLimit,
       FactoryStandardSfen,
       {"7g7f"},
       2000,
       1.7,
       FactoryAllOnes,
       FactoryAllOnes,
       0,
       true},
      {"main time and byoyomi",
       7,
       0,
       false,
       30000,
       3000,
       FactoryWatchedLimit,
       FactoryStandardWhiteSfen,
       {},
       1400,
       1.0,
       FactoryAllOnes,
       FactoryAllOnes,
       0,
       false},
      {"memory not watched",
       4,
       0,
       false,
       0,
       1000,
       LibraryConfig::MemoryLimitSentinel,
       FactoryHandicapSfen,
       {},
       800,
       1.0,
       3000000,
       SearchConfig().nodeLimit,
       0,
       false},
      {"multi-PV width",
       4,
       150,
       false,
       0,
       1000,
       FactoryWatchedLimit,
       FactoryProblemSfen,
       {},
       800,
       1.0,
       FactoryAllOnes,
       FactoryAllOnes,
       0,
       false},
      {"pondering, standard start",
       5,
       0,
       true,
       0,
       2000,
       FactoryWatchedLimit,
       FactoryStandardSfen,
       {"2g2f", "8c8d"},
       1000,
       1.0,
       FactoryAllOnes,
       FactoryAllOnes,
       2,
       true},
      {"pondering, another start",
       5,
       0,
       true,
       0,
       2000,
       LibraryConfig::MemoryLimitSentinel,
       FactoryProblemSfen,
       {},
       1000,
       1.0,
       3000000,
       SearchConfig().nodeLimit,
       2,
       false},
  };
  // Declared before books, so the directory holding the book file is destroyed after it.
  TemporaryDirectory directory;
  front_end::OpeningBookSource books(factoryBook(directory));
  for (const auto& c : cases) {
    // Set before makePlayer so the stack is built under this row's limit.
    LibraryConfig::setMemoryUseLimit(c.memoryLimit);
    front_end::OptionValues options;
    options.limitDepth = c.limitDepth;
    options.multiPVWidth = c.multiPVWidth;
    options.usiPonder = c.ponder;
    options.bookDepth = 17;
    front_end::GoRequest go;
    // Both clocks alike, so the row's value reaches the search whichever side the engine plays.
    go.blackTime = go.whiteTime = c.btime;
    go.byoyomi = c.byoyomi;
    const front_end::UsiGameRecord record = usiGameRecord(c.sfen, c.moves);
    const Player side = front_end::engineSideOf(record);
    std::unique_ptr<ComputerPlayer> top = front_end::makePlayer(front_end::NewGame{books, options, side, record, go});

    // An absent optional layer leaves below unchanged, so the next cast looks at the same player.
    ComputerPlayer* below = top.get();
    const auto* book = dynamic_cast<const BookPlayer*>(below);
    EXPECT_EQ(book != nullptr, c.bookLayer) << c.name;
    if (book) {
      EXPECT_EQ(book->bookLimit(), 17) << c.name;
      // The book's tracer is verbose exactly in the pondering rows.
      EXPECT_EQ(book->tracer().isVerbose(), c.ponder) << c.name;
      below = &book->searcher();
    }
    const auto* speculative = dynamic_cast<const SpeculativeSearchPlayer*>(below);
    EXPECT_EQ(speculative != nullptr, c.ponder) << c.name;
    if (speculative) {
      EXPECT_TRUE(speculative->speculativeSearchAllowed()) << c.name;
      below = &speculative->searcher();
    }
    const auto* search = dynamic_cast<const AlphaBeta2OpenMidEndingEvalPlayer*>(below);
    ASSERT_NE(search, nullptr) << c.name;
    const SearchConfig& config = search->config();
    EXPECT_EQ(config.depthLimit, c.depthLimit) << c.name;
    // The same in every row: initial limit 400, deepening step 200 and table minimum record limit
    // 200.
    EXPECT_EQ(config.initialLimit, 400) << c.name;
    EXPECT_EQ(config.deepeningStep, 200) << c.name;
    EXPECT_EQ(config.nextIterationCoefficient.get(), c.coefficient) << c.name;
    EXPECT_EQ(config.tableCapacity, c.tableCapacity) << c.name;
    EXPECT_EQ(config.tableMinimumRecordLimit, 200) << c.name;
    EXPECT_EQ(config.nodeLimit, c.nodeLimit) << c.name;
    EXPECT_EQ(config.verbosity.get(), c.verbosity) << c.name;
    EXPECT_EQ(config.multiPVWidth, c.multiPVWidth) << c.name;
    // The clock reaches the search to the millisecond: no game keeps more than the one margin.
    EXPECT_EQ(config.timeMarginMilliseconds, 500) << c.name;
  }
}

// The settings are the game's: options changed after the stack is built reach none of them.
TEST_F(PlayerFactoryTest, LaterOptionsLeaveTheBuiltPlayerAlone) {
  LibraryConfig::setMemoryUseLimit(FactoryWatchedLimit);
  // No book at all, so the stack has no book layer whatever the start.
  front_end::OpeningBookSource books(nullptr);
  front_end::OptionValues options;
  options.limitDepth = 4;
  front_end::GoRequest go;
  go.byoyomi = 1000;
  const front_end::UsiGameRecord record = usiGameRecord(FactoryStandardSfen);
  std::unique_ptr<ComputerPlayer> top = front_end::makePlayer(front_end::NewGame{books, options, BLACK, record, go});
  // Changed after makePlayer returns; the checks below still see the values from the build,
  // including verbosity 0 although pondering is now on.
  options.limitDepth = 9;
  options.multiPVWidth = 300;
  options.usiPonder = true;
  go.byoyomi = 0;
  ASSERT_EQ(dynamic_cast<const BookPlayer*>(top.get()), nullptr) << "no book: no book layer";
  const auto* search = dynamic_cast<const AlphaBeta2OpenMidEndingEvalPlayer*>(top.get());
  ASSERT_NE(search, nullptr);
  // 800 is 4 × 200 from LimitDepth 4, not 9 × 200.
  EXPECT_EQ(search->config().depthLimit, 800);
  EXPECT_EQ(search->config().multiPVWidth, 0);
  EXPECT_EQ(search->config().verbosity.get(), 0);
  // 1.0 because byoyomi was 1000 when the stack was built, not the later 0.
  EXPECT_EQ(search->config().nextIterationCoefficient.get(), 1.0);
}

}  // namespace
}  // namespace zuk::test

/*
 * Tests BookPlayer, which puts a WeightTracer over the fixture book in front of a fallback player.
 * A FakeSearcher writes to a shared SearcherLog every move pushed, every request for a move and
 * every stop or speculative-search call. Each test can therefore tell book answers from the marker
 * answer and check that the game is passed on. The fixture book is written to a temporary file and
 * read back, and weighted picks are driven by fixed scripts or seeded generators.
 */
#include "game/book_player.h"

#include "book_fixture.h"
#include "game/game_state.h"
#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zuk::game_playing {
namespace {

using test::FixtureBook;
using test::TempBookFile;

// What the player behind the book saw and answered.
struct SearcherLog {
  // Moves the searcher was told, kept as a stack that popMove shrinks.
  std::vector<Move> moves;
  // How many times selectBestMove reached the searcher, that is, how often the book did not
  // answer.
  int selects = 0;
  int stops = 0;
  int stopClears = 0;
  bool speculative = false;
};

// The player behind the book: it follows the game and answers one marker word, so that a test
// can tell its answers from the book's.
class FakeSearcher : public ComputerPlayer {
 public:
  // The marker the searcher always answers with; tests compare the player's answer to it.
  static constexpr Move ANSWER = MOVE_DECLARE_WIN;

  explicit FakeSearcher(std::shared_ptr<SearcherLog> log) : log_(std::move(log)) {}
  std::unique_ptr<ComputerPlayer> clone() const override {
    // The clone gets its own copy of the log, so later moves on either player leave the other's
    // record alone; the copy starts with speculative search off.
    auto copy = std::make_shared<SearcherLog>(*log_);
    copy->speculative = false;
    return std::make_unique<FakeSearcher>(copy);
  }
  void pushMove(Move move) override { log_->moves.push_back(move); }
  void popMove() override { log_->moves.pop_back(); }
  MoveWithComment selectBestMove(const GameState&, const MoveClock&) override {
    ++log_->selects;
    return MoveWithComment(ANSWER);
  }
  void allowSpeculativeSearch(bool allowed) override {
    // The base call keeps the flag that the player reports; the log records that the request
    // arrived.
    ComputerPlayer::allowSpeculativeSearch(allowed);
    log_->speculative = allowed;
  }
  bool stopSearchNow() override {
    ++log_->stops;
    // Never stops, so the player's result shows whether it passes the searcher's answer through.
    return false;
  }
  void clearStopRequest() override { ++log_->stopClears; }
  const SearcherLog& log() const { return *log_; }

 private:
  std::shared_ptr<SearcherLog> log_;
};

class BookPlayerTest : public ::testing::Test {
 protected:
  BookPlayerTest() {
    // The file is written before the book opens it; fixture and file are declared before book, so
    // both exist when this body runs.
    file.write(fixture.builder);
    book = std::make_unique<WeightedBook>(file.path());
  }

  std::unique_ptr<BookPlayer> makePlayer(BookRandomSource random = test::countingSource(), bool verbose = false) {
    return makePlayerOver(*book, std::move(random), verbose);
  }
  std::unique_ptr<BookPlayer> makePlayerOver(WeightedBook& over, BookRandomSource random = test::countingSource(),
                                             bool verbose = false) {
    // Each new player gets a fresh log, and the log member points to it, so checks read only the
    // latest player's record.
    log = std::make_shared<SearcherLog>();
    return std::make_unique<BookPlayer>(std::make_unique<WeightTracer>(over, verbose, 16, 10, std::move(random)),
                                        std::make_unique<FakeSearcher>(log));
  }
  static const WeightTracer& tracerOf(const BookPlayer& player) {
    // A reference dynamic_cast throws std::bad_cast if the tracer is of another type.
    return dynamic_cast<const WeightTracer&>(player.tracer());
  }
  // Plays the USI moves in the game and tells the player.
  static void play(GameState& game, BookPlayer& player, const std::vector<std::string>& usi) {
    for (const std::string& text : usi) {
      const Move move = record::usi::strToMove(text, game.state());
      game.pushMove(move);
      player.pushMove(move);
    }
  }
  // Whether the answer is one of the current state's book moves (and not the searcher's).
  bool isBookMoveOf(int state, Move move) {
    for (const BookMove& record : book->moves(state, true))
      if (record.move == move) return true;
    return false;
  }

  FixtureBook fixture;
  TempBookFile file;
  std::unique_ptr<WeightedBook> book;
  std::shared_ptr<SearcherLog> log;
};

TEST_F(BookPlayerTest, AnswersFromTheBookAtTheStartWithoutAskingTheSearcher) {
  // At the start the weights are 100/10/9; the draw 0 falls on 7g7f, the weight-100 move.
  auto player = makePlayer(test::scriptedSource({0}));
  GameState game(state::SimpleState(state::HIRATE));
  const MoveWithComment answer = player->selectBestMove(game, MoveClock{1500000, 0, 10000});
  EXPECT_EQ(answer.move, fixture.move(fixture.start, "7g7f"));
  // A book answer carries no score, no line and no node count.
  EXPECT_EQ(answer.value, 0);
  EXPECT_TRUE(answer.moves.empty());
  EXPECT_EQ(answer.node_count, 0u);
  EXPECT_EQ(log->selects, 0);
}

TEST_F(BookPlayerTest, TheDepthLimitCountsTheMovesOfBothSides) {
  struct Case {
    int limit;
    std::vector<std::string> moves;
    bool fromBook;
  };
  // A limit of -1 never stops the book. Otherwise the book answers while the plies played, by
  // either side, are fewer than the limit: with limit 2, one ply still consults the book and two
  // do not.
  const std::vector<Case> cases = {
      {-1, {}, true},
      {0, {}, false},
      {0, {"7g7f"}, false},
      {1, {}, true},
      {1, {"7g7f"}, false},
      {2, {"7g7f"}, true},
      {2, {"7g7f", "3c3d"}, false},  // still in the book, but the limit is reached
      {3, {"7g7f", "3c3d"}, true},
      {-1, {"7g7f", "3c3d"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.moves) + " limit " + std::to_string(c.limit));
    auto player = makePlayer();
    player->setBookLimit(c.limit);
    GameState game(state::SimpleState(state::HIRATE));
    play(game, *player, c.moves);
    // The tracer follows the game whatever the limit.
    const int state = tracerOf(*player).stateIndex();
    // The tracer's state is the one the book gives for the moves the searcher heard, so both parts
    // saw the same game.
    ASSERT_EQ(state, book->stateIndex(log->moves));
    ASSERT_GE(state, 0);
    EXPECT_EQ(player->movesPlayed(), static_cast<int>(c.moves.size()));
    EXPECT_EQ(player->consultsBook(), c.fromBook);
    const Move answer = player->selectBestMove(game, MoveClock{0, 0, 0}).move;
    if (c.fromBook) {
      EXPECT_TRUE(isBookMoveOf(state, answer));
      EXPECT_EQ(log->selects, 0);
    } else {
      EXPECT_EQ(answer, FakeSearcher::ANSWER);
      EXPECT_EQ(log->selects, 1);
    }
  }
}

TEST_F(BookPlayerTest, FallsBackWhereTheBookHasNothingToOffer) {
  // After 2g2f both replies have weight 0, and after 5g5f there are none. After 1c1d the player
  // stays out of the book even though 2g2f is a book move elsewhere.
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"a move the book does not know", {"1g1f"}},
      {"a state with zero weights only", {"2g2f"}},
      {"a state without moves", {"5g5f"}},
      {"left the book earlier", {"7g7f", "1c1d", "2g2f"}},
  };
  for (const auto& [name, moves] : cases) {
    auto player = makePlayer();
    GameState game(state::SimpleState(state::HIRATE));
    play(game, *player, moves);
    EXPECT_EQ(player->selectBestMove(game, MoveClock{0, 0, 0}).move, FakeSearcher::ANSWER) << name;
    // The searcher hears every move, whether it is a book move or not.
    EXPECT_EQ(log->moves.size(), moves.size()) << name;
  }
}

TEST_F(BookPlayerTest, TakingBackAMoveReturnsToTheBook) {
  // Every draw is 0; after 7g7f it falls on 3c3d, the weight-100 reply.
  auto player = makePlayer(test::scriptedSource({0}));
  GameState game(state::SimpleState(state::HIRATE));
  play(game, *player, {"7g7f", "1c1d"});
  EXPECT_EQ(player->selectBestMove(game, MoveClock{0, 0, 0}).move, FakeSearcher::ANSWER);
  // Taking back 1c1d on both the game and the player puts the tracer on the state after 7g7f
  // again.
  game.popMove();
  player->popMove();
  EXPECT_EQ(player->movesPlayed(), 1);
  EXPECT_EQ(log->moves.size(), 1u);
  EXPECT_EQ(tracerOf(*player).stateIndex(), fixture.afterP76);
  EXPECT_EQ(player->selectBestMove(game, MoveClock{0, 0, 0}).move, fixture.move(fixture.afterP76, "3c3d"));
}

TEST_F(BookPlayerTest, ATakeBackWithoutAMoveChangesNothing) {
  auto player = makePlayer();
  // Popping with no move played throws, and neither the move count nor the tracer state changes.
  EXPECT_THROW(player->popMove(), std::logic_error);
  EXPECT_EQ(player->movesPlayed(), 0);
  EXPECT_EQ(tracerOf(*player).stateIndex(), fixture.start);
}

TEST_F(BookPlayerTest, BookMovesThatAreNotLegalGoToTheSearcher) {
  const std::vector<std::pair<const char*, Move>> cases = {
      // A pawn cannot step two squares.
      {"illegal move", Move(Position(7, 7), Position(7, 5), PAWN, PTYPE_EMPTY, false, BLACK)},
      // WHITE's move when BLACK is to move.
      {"wrong side", Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE)},
      // The stored word 0 has no destination.
      {"no destination", Move::makeDirect(0)},
  };
  for (const auto& [name, bad] : cases) {
    WeightedBookBuilder builder;
    // A one-record book whose start state offers only the bad move; the player must find that move
    // unusable in the position and ask the searcher.
    builder.addRecord(0, bad, 0, 100);
    TempBookFile badFile;
    badFile.write(builder);
    WeightedBook badBook(badFile.path());
    auto player = makePlayerOver(badBook, test::scriptedSource({0}));
    GameState game(state::SimpleState(state::HIRATE));
    ASSERT_EQ(dynamic_cast<const WeightTracer&>(player->tracer()).stateIndex(), 0);
    EXPECT_EQ(player->selectBestMove(game, MoveClock{0, 0, 0}).move, FakeSearcher::ANSWER) << name;
    EXPECT_EQ(log->selects, 1) << name;
  }
}

TEST_F(BookPlayerTest, OnlyGamesFromTheStandardStartUseTheBook) {
  const std::string standardSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL";
  state::SimpleState whiteToMove(state::HIRATE);
  whiteToMove.setTurn(WHITE);
  state::SimpleState afterOneMove(state::HIRATE);
  afterOneMove.makeMove(record::usi::strToMove("7g7f", afterOneMove));
  struct Case {
    const char* name;
    state::SimpleState initial;
    bool inBook;
  };
  // The same board read from SFEN still counts as the standard start; a changed turn, a move
  // already played or a missing piece does not.
  const std::vector<Case> cases = {
      {"standard", state::SimpleState(state::HIRATE), true},
      {"standard from text, other piece numbers", test::stateFromSfen(standardSfen + " b - 1"), true},
      {"standard board, WHITE to move", whiteToMove, false},
      {"after a move", afterOneMove, false},
      {"rook handicap", test::stateFromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b - 1"), false},
  };
  for (const Case& c : cases) {
    // Verbose, so leaving the book prints to standard error, which the capture compares.
    auto player = makePlayer(test::countingSource(), true);
    test::StderrCapture capture;
    player->setInitialState(c.initial);
    EXPECT_EQ(player->inBook(), c.inBook) << c.name;
    EXPECT_EQ(capture.text(), c.inBook ? "" : "book: end\n") << c.name;
    if (c.inBook) continue;
    // The tracer hears nothing more, the searcher everything, and answers every request.
    GameState game(c.initial);
    // Any legal move will do, so the first one from the brute-force generator is used.
    const Move move = test::bruteForceLegalMoves(c.initial).front();
    game.pushMove(move);
    player->pushMove(move);
    // The tracer stays at depth 0 once out of the book.
    EXPECT_EQ(tracerOf(*player).depth(), 0) << c.name;
    EXPECT_EQ(log->moves.size(), 1u) << c.name;
    EXPECT_EQ(player->selectBestMove(game, MoveClock{0, 0, 0}).move, FakeSearcher::ANSWER) << c.name;
    player->popMove();
    EXPECT_TRUE(log->moves.empty()) << c.name;
    EXPECT_EQ(player->movesPlayed(), 0) << c.name;
  }
}

TEST_F(BookPlayerTest, StopAndSpeculativeSearchReachThePlayerBehind) {
  auto player = makePlayer();
  // Each call is passed on: the searcher's false comes back, and its counters each rise by one.
  EXPECT_FALSE(player->stopSearchNow());
  EXPECT_EQ(log->stops, 1);
  player->clearStopRequest();
  EXPECT_EQ(log->stopClears, 1);
  player->allowSpeculativeSearch(true);
  EXPECT_TRUE(player->speculativeSearchAllowed());
  EXPECT_TRUE(log->speculative);
  EXPECT_TRUE(player->isReasonableMove(GameState(state::SimpleState(state::HIRATE)), MOVE_INVALID, 0));
}

TEST_F(BookPlayerTest, ClonesCopyTheWholeStackInItsPresentState) {
  auto player = makePlayer();
  // The limit, the speculative flag and one book move are set up so the clone can be checked for
  // each.
  player->setBookLimit(5);
  player->allowSpeculativeSearch(true);
  GameState game(state::SimpleState(state::HIRATE));
  play(game, *player, {"7g7f"});
  std::unique_ptr<ComputerPlayer> copy = player->clone();
  auto& clone = dynamic_cast<BookPlayer&>(*copy);
  EXPECT_EQ(clone.bookLimit(), 5);
  EXPECT_EQ(clone.movesPlayed(), 1);
  EXPECT_TRUE(clone.inBook());
  // The clone does not inherit permission to search speculatively.
  EXPECT_FALSE(clone.speculativeSearchAllowed());
  EXPECT_EQ(tracerOf(clone).stateIndex(), fixture.afterP76);
  auto& searcherCopy = dynamic_cast<FakeSearcher&>(clone.searcher());
  EXPECT_EQ(searcherCopy.log().moves.size(), 1u);

  const Move reply = fixture.move(fixture.afterP76, "3c3d");
  // Pushing a book reply onto the clone alone moves only the clone's tracer and log; the original
  // still stands after 7g7f.
  clone.pushMove(reply);
  EXPECT_EQ(tracerOf(clone).stateIndex(), fixture.afterP34);
  EXPECT_EQ(tracerOf(*player).stateIndex(), fixture.afterP76);
  EXPECT_EQ(player->movesPlayed(), 1);
  EXPECT_EQ(log->moves.size(), 1u);

  // Once the original is out of the book, its clone is out too.
  player->setInitialState(test::stateFromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b - 1"));
  EXPECT_FALSE(dynamic_cast<BookPlayer&>(*player->clone()).inBook());
}

TEST_F(BookPlayerTest, NeedsBothParts) {
  // A null in either part is refused at construction.
  EXPECT_THROW(BookPlayer(nullptr, std::make_unique<ResignPlayer>()), std::invalid_argument);
  EXPECT_THROW(BookPlayer(std::make_unique<NullBook>(), nullptr), std::invalid_argument);
}

TEST_F(BookPlayerTest, GamesPlayedFromTheBookStayOnItsLines) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    // Each seed gives its own draws, from a generator shared by the lambda's copies.
    auto player = makePlayer([rng] { return static_cast<std::uint32_t>((*rng)()); });
    GameState game(state::SimpleState(state::HIRATE));
    std::vector<Move> played;
    for (int ply = 0; ply < 20; ++ply) {
      const Move move = player->selectBestMove(game, MoveClock{0, 0, 0}).move;
      if (move == FakeSearcher::ANSWER) break;
      // Every answer drawn from the book is legal and is one of the current state's book moves,
      // and the tracer then sits on the book's state for the moves played.
      ASSERT_EQ(game.isIllegal(move), GameState::LEGAL);
      const int before = tracerOf(*player).stateIndex();
      ASSERT_TRUE(isBookMoveOf(before, move));
      game.pushMove(move);
      player->pushMove(move);
      played.push_back(move);
      ASSERT_EQ(tracerOf(*player).stateIndex(), book->stateIndex(played));
    }
    // Every line of the fixture ends where no positive weight is left.
    const int last = tracerOf(*player).stateIndex();
    ASSERT_GE(last, 0);
    for (const BookMove& record : book->moves(last, true)) {
      if (record.weight <= 0) continue;
      // The only positive moves left are lighter than a tenth of the heaviest.
      int heaviest = 0;
      for (const BookMove& other : book->moves(last, true)) heaviest = std::max(heaviest, other.weight);
      EXPECT_LT(record.weight * 10, heaviest);
    }
    // Exactly one search request: each game left the book before 20 plies, and the loop stopped at
    // the searcher's marker.
    EXPECT_EQ(log->selects, 1);
  }
}

}  // namespace
}  // namespace zuk::game_playing

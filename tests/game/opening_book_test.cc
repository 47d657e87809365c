/*
 * Tests the weighted opening book reader and the pieces it is built from. A fixture book is
 * written to a temporary file and read back: state by state against the builder, by move sequence
 * and by position, and through its parent lists. Damage is then applied to bad indices, header
 * words, state and move records, board words, truncations, wrong file sizes and random byte flips;
 * every query either answers inside the book's tables or throws a runtime error, and a tracer
 * walking a damaged book stops cleanly. Further tests cover the compact board's piece order,
 * equality, base64 and binary forms, the stored move word, big-endian words and the older
 * win-count format.
 */
#include "game/opening_book.h"

#include "book_fixture.h"
#include "core/base64.h"
#include "game/book_tracer.h"
#include "record/csa.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iostream>
#include <random>
#include <sstream>

namespace zuk::game_playing {
namespace {

using test::FixtureBook;
using test::TempBookFile;

using StderrSilencer = test::StderrCapture;

// --- The book file read back -------------------------------------------------------------------

class WeightedBookTest : public ::testing::Test {
 protected:
  // Each test gets the fixture book written to its own temporary file and opened there. Tests may
  // rewrite the file to read another book.
  WeightedBookTest() {
    file.write(fixture.builder);
    book = std::make_unique<WeightedBook>(file.path());
  }
  // The builder together with the indices of the named states the tests refer to.
  FixtureBook fixture;
  TempBookFile file;
  std::unique_ptr<WeightedBook> book;
};

TEST_F(WeightedBookTest, HeaderCountsMatchTheWrittenBook) {
  EXPECT_EQ(book->stateCount(), fixture.builder.stateCount());
  EXPECT_EQ(book->moveCount(), fixture.builder.moveCount());
  EXPECT_EQ(book->startState(), 0);
  // The fixture holds 13 states, and other tests rely on that count, for example 13 as the first
  // index out of range.
  EXPECT_EQ(book->stateCount(), 13);
}

TEST_F(WeightedBookTest, EveryStateReadsBackItsMovesBoardAndCounts) {
  for (int state = 0; state < fixture.builder.stateCount(); ++state) {
    SCOPED_TRACE(state);
    // true asks for every move including zero weights, so the list read back can match the
    // builder's list entry for entry.
    const std::vector<BookMove> read = book->moves(state, true);
    const std::vector<BookMove>& written = fixture.builder.moves(state);
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].move, written[i].move) << i;
      EXPECT_EQ(read[i].next_state, written[i].next_state) << i;
      EXPECT_EQ(read[i].weight, written[i].weight) << i;
    }
    const state::SimpleState& position = fixture.builder.position(state);
    EXPECT_EQ(book->compactBoard(state), CompactBoard(position));
    const state::SimpleState board = book->board(state);
    EXPECT_TRUE(board == position);
    // operator== of positions ignores hands; the compact board does not.
    EXPECT_EQ(CompactBoard(board), CompactBoard(position));
    EXPECT_TRUE(board.isConsistent(false));
  }
  // The counts stored for a state are read back; the start state's first count is 0.
  EXPECT_EQ(book->firstCount(fixture.afterP76), 12);
  EXPECT_EQ(book->secondCount(fixture.afterP76), 34);
  EXPECT_EQ(book->firstCount(fixture.start), 0);
}

TEST_F(WeightedBookTest, FixtureHasTheShapeTheOtherTestsRelyOn) {
  // Weights at the start and after 7g7f, in file order.
  auto weights = [&](int state) {
    std::vector<int> out;
    for (const BookMove& m : book->moves(state, true)) out.push_back(m.weight);
    return out;
  };
  EXPECT_EQ(weights(fixture.start), (std::vector<int>{100, 10, 9}));
  EXPECT_EQ(weights(fixture.afterP76), (std::vector<int>{100, 10, 9}));
  // afterP26 has two moves of weight zero and afterP56 has no moves at all.
  EXPECT_EQ(weights(fixture.afterP26), (std::vector<int>{0, 0}));
  EXPECT_TRUE(book->moves(fixture.afterP56, true).empty());
  // After 7g7f WHITE is to move; at afterP34 BLACK is.
  EXPECT_EQ(book->compactBoard(fixture.afterP76).turn(), WHITE);
  EXPECT_EQ(book->compactBoard(fixture.afterP34).turn(), BLACK);
  // The first move from afterP34 captures a bishop and promotes; ptype reports the type after
  // promotion.
  const Move promotion = book->moves(fixture.afterP34, true).front().move;
  EXPECT_TRUE(promotion.isPromotion());
  EXPECT_EQ(promotion.capturePtype(), BISHOP);
  EXPECT_EQ(promotion.ptype(), PBISHOP);
  // The first move from afterSx is a bishop drop, and its ptype is the dropped type.
  const Move drop = book->moves(fixture.afterSx, true).front().move;
  EXPECT_TRUE(drop.isDrop());
  EXPECT_EQ(drop.ptype(), BISHOP);
}

TEST_F(WeightedBookTest, MovesWithoutAllDropZeroWeightsAndKeepNegativeOnes) {
  WeightedBookBuilder builder;
  // A fresh book: one state with three moves of weight 0, -3 and 4. Each call returns the new
  // move's next-state index.
  const int a = builder.addUsiMove(0, "7g7f", 0);
  const int b = builder.addUsiMove(0, "2g2f", -3);
  const int c = builder.addUsiMove(0, "5g5f", 4);
  // Reuses the test's temporary file for this book.
  file.write(builder);
  WeightedBook signedBook(file.path());
  // With the flag clear, only the zero weight is dropped: -3 and 4 stay, in file order.
  const std::vector<BookMove> kept = signedBook.moves(0, false);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].next_state, b);
  EXPECT_EQ(kept[0].weight, -3);
  EXPECT_EQ(kept[1].next_state, c);
  EXPECT_EQ(signedBook.moves(0, true).size(), 3u);
  EXPECT_EQ(signedBook.moves(0, true)[0].next_state, a);
}

TEST_F(WeightedBookTest, FollowingMovesFromTheStart) {
  struct Case {
    std::vector<std::string> usi;
    int expected;
  };
  // Each case is a move sequence from the start and the state it reaches, or -1 once a move leaves
  // the book.
  const std::vector<Case> cases = {
      {{}, fixture.start},
      {{"7g7f"}, fixture.afterP76},
      {{"7g7f", "3c3d", "8h2b+", "3a2b", "B*5e"}, fixture.afterDrop},
      {{"2g2f", "8c8d"}, fixture.zeroChild},  // zero weights are followed too
      {{"2g2f", "3c3d", "7g7f"}, fixture.transposed},
      {{"1g1f"}, -1},                  // first move not in the book
      {{"7g7f", "1c1d"}, -1},          // a later one not in the book
      {{"7g7f", "3c3d", "8h2b"}, -1},  // the same move without promotion is another move
  };
  for (const Case& c : cases) {
    // Each move is parsed in the position it is played from, so every sequence must be legal.
    state::SimpleState position(state::HIRATE);
    std::vector<Move> moves;
    for (const std::string& text : c.usi) {
      moves.push_back(record::usi::strToMove(text, position));
      position.makeMove(moves.back());
    }
    EXPECT_EQ(book->stateIndex(moves), c.expected) << ::testing::PrintToString(c.usi);
  }
}

// Every state is also found from its position alone, without a move path.
TEST_F(WeightedBookTest, FindingEveryStateByItsPosition) {
  for (int state = 0; state < fixture.builder.stateCount(); ++state)
    EXPECT_EQ(book->stateIndex(fixture.builder.position(state)), state) << state;
  state::SimpleState elsewhere(state::HIRATE);
  elsewhere.makeMove(record::usi::strToMove("1g1f", elsewhere));
  EXPECT_EQ(book->stateIndex(elsewhere), -1);
  // The start board with the other side to move is another position.
  state::SimpleState whiteToMove(state::HIRATE);
  whiteToMove.setTurn(WHITE);
  EXPECT_EQ(book->stateIndex(whiteToMove), -1);
}

TEST_F(WeightedBookTest, ZeroWeightMovesAreFollowedOnlyWhereTheOtherSideMoves) {
  // zeroChild is reached only by 8c8d, weight 0, played by WHITE in afterP26.
  const state::SimpleState& target = fixture.builder.position(fixture.zeroChild);
  // With the flag set, zero weights are followed. With it clear, they are followed only for moves
  // of the side other than the player given: WHITE played 8c8d, so BLACK finds zeroChild and WHITE
  // does not.
  EXPECT_EQ(book->stateIndex(target, true, WHITE), fixture.zeroChild);
  EXPECT_EQ(book->stateIndex(target, false, BLACK), fixture.zeroChild);
  EXPECT_EQ(book->stateIndex(target, false, WHITE), -1);
  // A state reached by positive weights is found either way.
  EXPECT_EQ(book->stateIndex(fixture.builder.position(fixture.afterP84), false, WHITE), fixture.afterP84);
}

TEST_F(WeightedBookTest, ParentsListEveryMoveIntoAState) {
  auto sorted = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_TRUE(book->parents(fixture.start).empty());
  EXPECT_EQ(book->parents(fixture.afterP76), std::vector<int>{fixture.start});
  // transposed has two parents, one for each move order. The list order is not fixed, so both
  // sides are sorted.
  EXPECT_EQ(sorted(book->parents(fixture.transposed)), sorted({fixture.afterP34, fixture.afterP26P34}));
  EXPECT_EQ(book->parents(fixture.afterDrop), std::vector<int>{fixture.afterSx});
  // parents checks its index: -1 and stateCount both throw out_of_range.
  EXPECT_THROW(book->parents(-1), std::out_of_range);
  EXPECT_THROW(book->parents(book->stateCount()), std::out_of_range);
}

TEST_F(WeightedBookTest, StateIndicesOutsideTheBookAreRefused) {
  // 13 is the first index past the fixture's states, and the extreme ints must be refused as well.
  for (const int bad : {-1, 13, INT_MAX, INT_MIN}) {
    EXPECT_THROW(book->moves(bad, true), std::out_of_range) << bad;
    EXPECT_THROW(book->compactBoard(bad), std::out_of_range) << bad;
    EXPECT_THROW(book->firstCount(bad), std::out_of_range) << bad;
  }
}

TEST(WeightedBookOpen, MissingFileWritesTheMessageAndThrows) {
  TempBookFile file;
  const std::string path = file.missingPath();
  // Captures stderr, where the reader also writes its message.
  StderrSilencer capture;
  try {
    WeightedBook book(path);
    FAIL() << "opened a missing file";
  } catch (const BookFormatError&) {
    FAIL() << "a missing file is not a format error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "WeightedBook: open failed " + path);
  }
  // The same message goes to stderr, ended by a newline.
  EXPECT_EQ(capture.text(), "WeightedBook: open failed " + path + "\n");
  try {
    // The older reader names its own class in the message.
    WinCountBook book(path);
    FAIL() << "opened a missing file";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "WinCountBook: open failed " + path);
  }
}

TEST(WeightedBookOpen, BadHeadersAreRefusedAtOnce) {
  const FixtureBook fixture;
  // The fixture as raw file bytes. Each case patches one 32-bit header word: offset 4 holds the
  // state count, 8 the move count and 12 the start state.
  const std::vector<unsigned char> good = test::bookBytes(fixture.builder);
  const int states = fixture.builder.stateCount();
  const int moves = fixture.builder.moveCount();
  struct Case {
    const char* name;
    std::size_t offset;
    std::int32_t value;
  };
  const std::vector<Case> cases = {
      {"no states", 4, 0},
      {"negative state count", 4, -1},
      {"more states than the file holds", 4, states + 1},
      {"huge state count", 4, INT_MAX},
      {"negative move count", 8, -1},
      {"more moves than the file holds", 8, moves + 14},  // 14 * 12 > 164: past the boards
      {"huge move count", 8, INT_MAX},
      {"negative start", 12, -1},
      {"start past the states", 12, states},
  };
  TempBookFile file;
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = good;
    test::patchWord(bytes, c.offset, c.value);
    file.write(bytes);
    // Each bad header is refused in the constructor, before any query.
    EXPECT_THROW(WeightedBook book(file.path()), BookFormatError) << c.name;
  }
}

// Damage inside one state's records passes opening and throws only when that state is read; the
// message must contain the file path.
TEST(WeightedBookRecords, BadRecordsRaiseFormatErrorsNamingTheFile) {
  const FixtureBook fixture;
  const std::vector<unsigned char> good = test::bookBytes(fixture.builder);
  const int states = fixture.builder.stateCount();
  const int moves = fixture.builder.moveCount();
  const int s = fixture.afterP76;
  // The index of afterP76's first move, which locates that move's record among the move records.
  const int firstMove = test::wordAt(good, test::stateRecordOffset(s));
  struct Case {
    const char* name;
    std::size_t offset;
    std::int32_t value;
  };
  // In a state record the first move index is at offset 0 and the move count at 4. In a move
  // record the move word is at 0 and the next state at 4.
  const std::vector<Case> cases = {
      {"negative move count", test::stateRecordOffset(s) + 4, -1},
      {"moves past the table", test::stateRecordOffset(s) + 4, moves},
      {"negative first move", test::stateRecordOffset(s), -1},
      {"first move past the table", test::stateRecordOffset(s), moves},
      {"next state negative", test::moveRecordOffset(states, firstMove) + 4, -1},
      {"next state past the states", test::moveRecordOffset(states, firstMove) + 4, states},
      {"move word with a square off the board", test::moveRecordOffset(states, firstMove),
       static_cast<std::int32_t>(0x0f00'9f00u)},  // destination byte 0x9f is file 9, rank 15
      {"move word with a bad piece type", test::moveRecordOffset(states, firstMove),
       static_cast<std::int32_t>(0x0100'7677u)},  // PTYPE_EDGE moving
      {"move word capturing a king", test::moveRecordOffset(states, firstMove),
       static_cast<std::int32_t>(0x0a80'7677u)},
  };
  TempBookFile file;
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = good;
    test::patchWord(bytes, c.offset, c.value);
    file.write(bytes);
    // Opening succeeds because only the records of s are damaged.
    WeightedBook book(file.path());
    try {
      book.moves(s, true);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BookFormatError& error) {
      EXPECT_NE(std::string(error.what()).find(file.path()), std::string::npos) << c.name << ": " << error.what();
    }
    // Other states are still readable after the failure.
    EXPECT_EQ(book.moves(fixture.start, true).size(), 3u) << c.name;
  }

  // Words written into the piece word at offset 8 of s's board.
  const std::vector<std::pair<const char*, std::int32_t>> boardCases = {
      {"square byte off the board", static_cast<std::int32_t>(0x000a'00aau)},
      {"square byte 0xff", static_cast<std::int32_t>(0x000a'00ffu)},
      {"bits 8-15 set", static_cast<std::int32_t>(0x000a'0112u)},
      {"no piece type", static_cast<std::int32_t>(0x0000'0012u)},
      {"edge type", static_cast<std::int32_t>(0xfff1'0012u)},
      {"owner out of range", static_cast<std::int32_t>(0x001a'0012u)},
  };
  for (const auto& [name, word] : boardCases) {
    std::vector<unsigned char> bytes = good;
    test::patchWord(bytes, test::boardOffset(states, moves, s) + 8, word);
    file.write(bytes);
    WeightedBook book(file.path());
    EXPECT_THROW(book.compactBoard(s), BookFormatError) << name;
    EXPECT_THROW(book.board(s), BookFormatError) << name;
  }
  std::vector<unsigned char> badTurn = good;
  // Offset 160 is the turn word after the 40 piece words, and a turn word of 1 is refused.
  test::patchWord(badTurn, test::boardOffset(states, moves, s) + 160, 1);
  file.write(badTurn);
  WeightedBook book(file.path());
  EXPECT_THROW(book.compactBoard(s), BookFormatError);
}

// Whatever a damaged copy of the fixture holds, every query either answers with numbers inside
// the book's tables or throws a runtime error (format errors, or the position set-up errors of
// an impossible board); nothing else escapes and nothing is read out of bounds (the suite runs
// under AddressSanitizer too).
void exerciseDamagedBook(const std::string& path, const FixtureBook& fixture) {
  std::unique_ptr<WeightedBook> opened;
  // A book refused at opening is an accepted outcome, and then nothing more is checked.
  try {
    opened = std::make_unique<WeightedBook>(path);
  } catch (const std::runtime_error&) {
    return;
  }
  WeightedBook& book = *opened;
  const int states = book.stateCount();
  ASSERT_GT(states, 0);
  // An opened book must have a start state inside its state range.
  ASSERT_GE(book.startState(), 0);
  ASSERT_LT(book.startState(), states);
  // Runs a query and swallows runtime errors only. Any other exception fails the test, and an
  // ASSERT inside returns from the lambda alone.
  auto guarded = [](auto&& query) {
    try {
      query();
    } catch (const std::runtime_error&) {}
  };
  for (int s = 0; s < states; ++s) {
    guarded([&] {
      for (const BookMove& m : book.moves(s, true)) {
        ASSERT_GE(m.next_state, 0);
        ASSERT_LT(m.next_state, states);
        // A stored zero word is allowed and decodes to the zero move; any other move must be
        // valid.
        ASSERT_TRUE(m.move.intValue() == 0 || m.move.isValid());
      }
    });
    guarded([&] { book.moves(s, false); });
    guarded([&] {
      const CompactBoard board = book.compactBoard(s);
      // A board that reads must have 40 valid words, but turning it into a position may still
      // throw.
      ASSERT_EQ(board.pieces().size(), 40u);
      for (const std::int32_t word : board.pieces()) ASSERT_TRUE(CompactBoard::isValidWord(word));
      book.board(s);
    });
    guarded([&] { book.firstCount(s); });
    guarded([&] { book.parents(s); });
  }
  // Looks up fixture positions only, for indices that both books hold.
  for (int s = 0; s < std::min(states, fixture.builder.stateCount()); ++s)
    guarded([&] { book.stateIndex(fixture.builder.position(s)); });
  guarded([&] { book.stateIndex(std::vector<Move>{fixture.move(fixture.start, "7g7f")}); });

  // A tracer walking the damaged book never fails: it leaves the book instead.
  WeightTracer tracer(book, false, 16, 10, [] { return 7u; });
  state::SimpleState position(state::HIRATE);
  for (int ply = 0; ply < 6 && !tracer.isOutOfBook(); ++ply) {
    const Move move = tracer.selectMove();
    // A move taken from damaged data may not fit the real position; the walk stops there instead
    // of applying it.
    if (!position.isValidMove(move, false)) break;
    tracer.update(move);
    position.makeMove(move);
  }
}

TEST(WeightedBookDamage, EveryTruncationIsRefusedAtOpening) {
  const FixtureBook fixture;
  const std::vector<unsigned char> good = test::bookBytes(fixture.builder);
  TempBookFile file;
  // Every prefix shorter than the full file, from zero bytes up, must be refused at opening.
  for (std::size_t length = 0; length < good.size(); ++length) {
    file.write(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
    EXPECT_THROW(WeightedBook book(file.path()), BookFormatError) << length;
  }
}

// A file of another size than its header promises is not the book the header describes, whether
// it was cut short or has bytes after its last board: both are refused at opening, in the same
// words.
TEST(WeightedBookDamage, FilesOfAnotherSizeThanPromisedAreRefusedAlike) {
  const FixtureBook fixture;
  const std::vector<unsigned char> good = test::bookBytes(fixture.builder);
  // Appends extra bytes of 0xab after a good book.
  const auto longer = [&](std::size_t extra) {
    std::vector<unsigned char> bytes = good;
    bytes.resize(good.size() + extra, 0xab);
    return bytes;
  };
  // Two copies back to back: the first header describes its own half, so the file is twice the
  // size it promises.
  std::vector<unsigned char> twice = good;
  twice.insert(twice.end(), good.begin(), good.end());
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  const std::vector<Case> cases = {
      {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"one byte after the last board", longer(1)},
      {"a word after the last board", longer(4)},
      {"two books run together", twice},
  };
  TempBookFile file;
  for (const Case& c : cases) {
    file.write(c.bytes);
    try {
      WeightedBook book(file.path());
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const BookFormatError& error) {
      // The message gives the actual size and the size computed from the header, which here is
      // always the good book's size.
      EXPECT_EQ(std::string(error.what()), "WeightedBook: " + file.path() + ": file holds " +
                                               std::to_string(c.bytes.size()) + " bytes, its header promises " +
                                               std::to_string(good.size()))
          << c.name;
    }
  }
  file.write(good);
  // The untouched bytes still open, so each refusal above comes from the size alone.
  EXPECT_NO_THROW(WeightedBook book(file.path()));
}

TEST(WeightedBookDamage, RandomByteFlipsGiveErrorsOrSaneAnswers) {
  const FixtureBook fixture;
  const std::vector<unsigned char> good = test::bookBytes(fixture.builder);
  TempBookFile file;
  // A fixed seed, so the trials repeat exactly.
  std::mt19937 rng(20240611);
  StderrSilencer quiet;  // the tracer reports the books it leaves
  for (int trial = 0; trial < 1500; ++trial) {
    std::vector<unsigned char> bytes = good;
    // One to four bit flips per trial.
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) {
      // Half of the flips hit the header and state records, where one byte matters most.
      const std::size_t limit =
          (rng() % 2 == 0) ? test::moveRecordOffset(fixture.builder.stateCount(), 0) : bytes.size();
      bytes[rng() % limit] ^= static_cast<unsigned char>(1u << (rng() % 8));
    }
    // One trial in eight also cuts the file to a random shorter length.
    if (rng() % 8 == 0) bytes.resize(rng() % bytes.size());
    file.write(bytes);
    SCOPED_TRACE(trial);
    exerciseDamagedBook(file.path(), fixture);
    // Stops after a fatal failure, since the ASSERTs in exerciseDamagedBook return only from the
    // lambda or that function.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// --- Compact board -----------------------------------------------------------------------------

TEST(CompactBoardTest, InitialPositionRoundTripsAndIsSorted) {
  const state::SimpleState initial(state::HIRATE);
  const CompactBoard board(initial);
  // One word for each of the 40 pieces, and the turn is BLACK.
  ASSERT_EQ(board.pieces().size(), 40u);
  EXPECT_EQ(board.turn(), BLACK);
  // First word: file 1 rank 1, WHITE's lance: PtypeO -5 in the upper half, square 0x11.
  EXPECT_EQ(board.pieces().front(), static_cast<std::int32_t>(0xfffb'0011u));
  // Last word: file 9 rank 9, BLACK's lance.
  EXPECT_EQ(board.pieces().back(), static_cast<std::int32_t>(0x000b'0099u));
  EXPECT_TRUE(board.state() == initial);
  // Board to position and position back to board give the same board again.
  EXPECT_EQ(CompactBoard(board.state()), board);
}

TEST(CompactBoardTest, PieceOrderPutsHandsFirstWhiteBeforeBlackThenFilesAndRanks) {
  // Pieces listed out of order on purpose; the board must sort them.
  const state::SimpleState position = test::placePieces(
      {
          {BLACK, 5, 9, KING},
          {BLACK, 0, 0, PAWN},
          {WHITE, 5, 1, KING},
          {WHITE, 0, 0, ROOK},
          {BLACK, 0, 0, GOLD},
          {WHITE, 0, 0, PAWN},
          {BLACK, 1, 7, PPAWN},
          {WHITE, 1, 3, SILVER},
      },
      BLACK);
  // Pieces in hand, with square byte 0, come first, WHITE's before BLACK's. Board pieces follow by
  // stored square, file in the high half of the byte and rank in the low half, so 0x13 precedes
  // 0x17 and 0x51.
  const CompactBoard board(position);
  // The expected word: owner and type in the upper 16 bits and the stored square in the low bits,
  // 0 for a piece in hand.
  auto word = [](Player owner, Ptype type, int stored) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(newPtypeO(owner, type)) << 16) |
                                     static_cast<std::uint32_t>(stored));
  };
  const std::vector<std::int32_t> expected = {
      word(WHITE, PAWN, 0),      word(WHITE, ROOK, 0),     word(BLACK, GOLD, 0),    word(BLACK, PAWN, 0),
      word(WHITE, SILVER, 0x13), word(BLACK, PPAWN, 0x17), word(WHITE, KING, 0x51), word(BLACK, KING, 0x59),
  };
  EXPECT_EQ(board.pieces(), expected);
  for (const std::int32_t w : board.pieces()) {
    EXPECT_TRUE(CompactBoard::isValidWord(w));
    // squareOf gives STAND exactly when the low byte is 0.
    EXPECT_EQ(CompactBoard::squareOf(w) == Position::STAND(), (w & 0xff) == 0);
  }
  EXPECT_EQ(CompactBoard::ownerOf(board.pieces()[0]), WHITE);
  EXPECT_EQ(CompactBoard::ptypeOf(board.pieces()[0]), PAWN);
  EXPECT_EQ(CompactBoard::squareOf(board.pieces()[4]), Position(1, 3));
}

TEST(CompactBoardTest, EqualityIgnoresPieceNumbersButNotTurnOrHands) {
  // The same position with its pieces placed in two orders: different piece numbers.
  const state::SimpleState a = test::placePiecesRestInHand(
      {{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 7, 7, PAWN}, {BLACK, 3, 7, PAWN}, {WHITE, 2, 2, GOLD}}, BLACK);
  const state::SimpleState b = test::placePiecesRestInHand(
      {{WHITE, 2, 2, GOLD}, {BLACK, 3, 7, PAWN}, {BLACK, 7, 7, PAWN}, {WHITE, 5, 1, KING}, {BLACK, 5, 9, KING}}, BLACK);
  // Placing the pieces in another order gives the pawn on 7g another piece number. The boards
  // still compare equal because the words carry no numbers.
  ASSERT_NE(a.boardWord(Position(7, 7)).number(), b.boardWord(Position(7, 7)).number());
  EXPECT_EQ(CompactBoard(a), CompactBoard(b));

  state::SimpleState otherTurn = a;
  otherTurn.setTurn(WHITE);
  // The turn is part of the board.
  EXPECT_FALSE(CompactBoard(a) == CompactBoard(otherTurn));

  // The same board with the rest of the pieces in the other hand.
  const state::SimpleState otherHands = test::placePiecesRestInHand(
      {{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 7, 7, PAWN}, {BLACK, 3, 7, PAWN}, {WHITE, 2, 2, GOLD}}, WHITE);
  EXPECT_TRUE(a == otherHands);  // positions compare boards only
  EXPECT_FALSE(CompactBoard(a) == CompactBoard(otherHands));
}

TEST(CompactBoardTest, RandomPositionsRoundTripThroughStateBase64AndBinary) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    state::SimpleState position = test::randomPosition(rng);
    position.setTurn(trial % 2 == 0 ? BLACK : WHITE);
    const CompactBoard board(position);
    SCOPED_TRACE(board.toBase64());
    ASSERT_EQ(board.pieces().size(), 40u);
    // Adjacent words never run backwards under precedes, so the order holds for every random
    // position.
    for (std::size_t i = 1; i < board.pieces().size(); ++i)
      ASSERT_FALSE(CompactBoard::precedes(board.pieces()[i], board.pieces()[i - 1]));

    EXPECT_EQ(CompactBoard(board.state()), board);
    EXPECT_TRUE(board.state() == position);

    const std::string text = board.toBase64();
    // The text always has 220 characters, and decoded it is 1312 bits, which is 41 words of 32
    // bits.
    EXPECT_EQ(text.size(), 220u);
    EXPECT_EQ(CompactBoard::fromBase64(text), board);

    std::stringstream binary;
    writeCompactBoard(binary, board);
    // The binary form is 41 four-byte words, 40 pieces then the turn.
    EXPECT_EQ(binary.str().size(), 164u);
    EXPECT_EQ(readCompactBoard(binary), board);
  }
}

TEST(CompactBoardTest, Base64PutsTheFirstWordInTheHighestBits) {
  const CompactBoard board{state::SimpleState(state::HIRATE)};
  // The bitset holds the words in reverse order, least significant bit first. The first piece word
  // occupies bits 1280 to 1311, that is 40 × 32 onwards, and the turn word bits 0 to 31.
  const boost::dynamic_bitset<> bits = misc::decodeBase64(board.toBase64());
  ASSERT_EQ(bits.size(), 1312u);
  std::uint32_t first = 0;
  for (std::size_t bit = 0; bit < 32; ++bit) first |= static_cast<std::uint32_t>(bits[1280 + bit]) << bit;
  EXPECT_EQ(static_cast<std::int32_t>(first), board.pieces().front());
  std::uint32_t turn = 0;
  for (std::size_t bit = 0; bit < 32; ++bit) turn |= static_cast<std::uint32_t>(bits[bit]) << bit;
  // BLACK's turn is stored as 0.
  EXPECT_EQ(turn, 0u);
}

TEST(CompactBoardTest, MalformedBase64AndIncompleteBoardsAreRefused) {
  const std::string good = CompactBoard{state::SimpleState(state::HIRATE)}.toBase64();
  // Empty text, too short text, text cut to 216 characters, four extra characters and a character
  // outside base64 all throw invalid_argument.
  for (const std::string& text :
       {std::string(), std::string("AAAA"), good.substr(0, 216), good + "AAAA", std::string(good).replace(3, 1, "*")})
    EXPECT_THROW(CompactBoard::fromBase64(text), std::invalid_argument) << text;
  // A turn word of 1.
  CompactBoard initial{state::SimpleState(state::HIRATE)};
  std::stringstream binary;
  writeCompactBoard(binary, initial);
  std::string bytes = binary.str();
  // Byte 163 is the last byte of the turn word.
  bytes[163] = 1;
  std::stringstream damaged(bytes);
  EXPECT_THROW(readCompactBoard(damaged), BookFormatError);
  // A board cut to 100 bytes is also a format error.
  std::stringstream truncated(bytes.substr(0, 100));
  EXPECT_THROW(readCompactBoard(truncated), BookFormatError);

  const state::SimpleState sparse = test::placePieces({{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}});
  EXPECT_EQ(CompactBoard(sparse).pieces().size(), 2u);
  // A board with only the two kings holds two words. It can be built but not encoded, since both
  // encoded forms need all 40 words.
  EXPECT_THROW(CompactBoard(sparse).toBase64(), std::invalid_argument);
  std::stringstream out;
  EXPECT_THROW(writeCompactBoard(out, CompactBoard(sparse)), std::invalid_argument);
}

TEST(CompactBoardTest, ImpossibleBoardsThrowWhenTurnedIntoPositions) {
  // Three kings of one side, and two unpromoted pawns on a file: readable words, no position.
  std::vector<unsigned char> bytes(164, 0);
  auto put = [&](int index, std::int32_t word) { test::patchWord(bytes, 4 * static_cast<std::size_t>(index), word); };
  // Every slot first gets the same hand word; slots 0 and 1 are then overwritten. Each word is
  // valid on its own, so reading succeeds and only state() throws.
  for (int i = 0; i < 40; ++i) put(i, static_cast<std::int32_t>(0x000a'0000u));  // BLACK pawns in hand
  put(0, static_cast<std::int32_t>(0x0008'0011u));
  put(1, static_cast<std::int32_t>(0x0008'0021u));
  std::stringstream kings(std::string(bytes.begin(), bytes.end()));
  const CompactBoard threeKings = readCompactBoard(kings);
  EXPECT_THROW(threeKings.state(), std::runtime_error);
}

TEST(CompactBoardTest, OrderingIsAStrictTotalOrder) {
  std::mt19937 rng(11);
  std::vector<CompactBoard> boards;
  for (int i = 0; i < 40; ++i) {
    state::SimpleState position = test::randomPosition(rng);
    position.setTurn(i % 3 == 0 ? WHITE : BLACK);
    boards.emplace_back(position);
  }
  // A duplicate of one board makes equality occur. For each pair exactly one of <, > and == must
  // hold.
  boards.push_back(boards[5]);
  for (const CompactBoard& a : boards) {
    EXPECT_FALSE(a < a);
    for (const CompactBoard& b : boards) {
      const int relations = int(a < b) + int(b < a) + int(a == b);
      EXPECT_EQ(relations, 1);
    }
  }
}

// --- Stored move words -------------------------------------------------------------------------

TEST(BookMoveWordTest, ConversionTable) {
  struct Case {
    const char* name;
    std::uint32_t stored;
    std::uint32_t move;
  };
  // As traced on the pawn push, the stored word holds the destination then the origin in its low
  // two bytes, each one below the square, while the move word holds the origin then the
  // destination. A drop keeps origin 0.
  const std::vector<Case> cases = {
      // 7g7f: from square 0x78 (stored 0x77), to 0x77 (stored 0x76), BLACK pawn.
      {"pawn push", 0x0a00'7677u, 0x0a00'7877u},
      // 8h2b+ capturing a bishop: from 0x89, to 0x23; PBISHOP after the move.
      {"promotion with capture", 0x06e8'2288u, 0x068e'8923u},
      // WHITE gold drop on 5e: origin byte 0.
      {"drop", 0xf900'5500u, 0xf900'0056u},
      {"stored zero", 0u, 0u},
  };
  for (const Case& c : cases) {
    const Move move = bookMoveWordToMove(static_cast<std::int32_t>(c.stored));
    EXPECT_EQ(move.uintValue(), c.move) << c.name;
    EXPECT_TRUE(isValidBookMoveWord(static_cast<std::int32_t>(c.stored))) << c.name;
    // Each row is checked both ways: decoding, validity, and encoding back to the same stored
    // word.
    EXPECT_EQ(static_cast<std::uint32_t>(moveToBookMoveWord(move)), c.stored) << c.name;
  }
  EXPECT_TRUE(bookMoveWordToMove(static_cast<std::int32_t>(0xf900'5500u)).isDrop());
  // Stored zero decodes to a move whose destination is STAND.
  EXPECT_EQ(bookMoveWordToMove(0).to(), Position::STAND());
}

TEST(BookMoveWordTest, EveryValidMoveOfRandomPositionsRoundTrips) {
  std::mt19937 rng(3);
  int checked = 0;
  for (int trial = 0; trial < 30; ++trial) {
    state::SimpleState position = test::randomPosition(rng);
    position.setTurn(trial % 2 == 0 ? BLACK : WHITE);
    for (const Move move : test::bruteForceValidMoves(position)) {
      // Random positions leave kings open to capture; no book holds such a move.
      if (move.capturePtype() == KING) continue;
      const std::int32_t stored = moveToBookMoveWord(move);
      ASSERT_TRUE(isValidBookMoveWord(stored)) << move;
      ASSERT_EQ(bookMoveWordToMove(stored), move) << move;
      ++checked;
    }
  }
  // Guards against a loop that silently checks almost nothing.
  EXPECT_GT(checked, 1000);
}

TEST(BookMoveWordTest, WordsABookCannotHoldAreRefused) {
  // Each word breaks one rule: a destination, origin, piece type, owner or captured type that no
  // book move can have.
  const std::vector<std::pair<const char*, std::uint32_t>> cases = {
      {"destination byte 0 with other bits", 0x0a00'0077u},
      {"destination off the board", 0x0a00'0a77u},
      {"destination byte 0xff", 0x0a00'ff77u},
      {"origin off the board", 0x0a00'7609u},
      {"origin byte 0xff", 0x0a00'76ffu},
      {"empty type moving", 0x0000'7677u},
      {"edge type moving", 0x0100'7677u},
      {"owner out of range", 0x1a00'7677u},
      {"king captured", 0x0a80'7677u},
      {"edge captured", 0x0a10'7677u},
  };
  for (const auto& [name, word] : cases) EXPECT_FALSE(isValidBookMoveWord(static_cast<std::int32_t>(word))) << name;
  // Moves that change no square cannot be stored, and encoding them throws.
  EXPECT_THROW(moveToBookMoveWord(MOVE_INVALID), std::invalid_argument);
  EXPECT_THROW(moveToBookMoveWord(Move::makePass(WHITE)), std::invalid_argument);
}

TEST(BigEndianWordTest, WritesMostSignificantByteFirstAndReadsBack) {
  // Each value is written and then read back from the same stream. -16 * 65536 + 0x11 gives a
  // negative upper half with a small low half.
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {0, std::string("\x00\x00\x00\x00", 4)},
      {0x01020304, std::string("\x01\x02\x03\x04", 4)},
      {-1, std::string("\xff\xff\xff\xff", 4)},
      {INT_MIN, std::string("\x80\x00\x00\x00", 4)},
      {-16 * 65536 + 0x11, std::string("\xff\xf0\x00\x11", 4)},
  };
  for (const auto& [value, bytes] : cases) {
    std::stringstream stream;
    writeIntBigEndian(stream, value);
    EXPECT_EQ(stream.str(), bytes) << value;
    EXPECT_EQ(readIntBigEndian(stream), value);
  }
  // Two bytes do not make a word, so reading throws BookFormatError.
  std::stringstream shortStream(std::string("\x01\x02", 2));
  EXPECT_THROW(readIntBigEndian(shortStream), BookFormatError);
}

// --- The older format ----------------------------------------------------------------------------

TEST(WinCountBookTest, ReadsCountsAndMovesAndChecksIndices) {
  // Two states; state 0 has one move to state 1.
  const Move move = Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
  // The layout: the state count; then four words per state, namely the two counts, the move count
  // and the first move index; then two words per move, namely the move and the next state.
  std::vector<std::int32_t> words = {2, 5, 3, 1, 0, 0, 0, 0, 0, move.intValue(), 1};
  // Writes each word into four bytes with patchWord.
  auto bytesOf = [](const std::vector<std::int32_t>& w) {
    std::vector<unsigned char> bytes(w.size() * 4);
    for (std::size_t i = 0; i < w.size(); ++i) test::patchWord(bytes, 4 * i, w[i]);
    return bytes;
  };
  TempBookFile file;
  file.write(bytesOf(words));
  {
    WinCountBook book(file.path());
    EXPECT_EQ(book.stateCount(), 2);
    EXPECT_EQ(book.firstCount(0), 5);
    EXPECT_EQ(book.secondCount(0), 3);
    const auto moves = book.moves(0);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, move);
    EXPECT_EQ(moves[0].second, 1);
    // State 1 has no moves, and 2 is out of range.
    EXPECT_TRUE(book.moves(1).empty());
    EXPECT_THROW(book.moves(2), std::out_of_range);
  }
  const std::vector<std::pair<std::size_t, std::int32_t>> damage = {
      {3, 2},   // two moves where the file holds one
      {3, -1},  // negative count
      {4, -1},  // negative first move
      {10, 2},  // next state past the states
  };
  for (const auto& [index, value] : damage) {
    std::vector<std::int32_t> bad = words;
    bad[index] = value;
    file.write(bytesOf(bad));
    // Each damaged file opens, and the damage shows only when state 0's moves are read.
    WinCountBook book(file.path());
    EXPECT_THROW(book.moves(0), BookFormatError) << index << " " << value;
  }
  std::vector<std::int32_t> tooMany = words;
  // A state count of 3 promises more than the eleven words hold, so opening refuses the file.
  tooMany[0] = 3;
  file.write(bytesOf(tooMany));
  EXPECT_THROW(WinCountBook book(file.path()), BookFormatError);
}

}  // namespace
}  // namespace zuk::game_playing

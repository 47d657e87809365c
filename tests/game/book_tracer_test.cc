/*
 * Checks the opening-book tracers against small books that are built in memory, written to
 * temporary files and read back. WeightTracer is driven along a game line with update and popMove.
 * Its selectMove is checked against counting, scripted or seeded random sources, so each test can
 * predict the choice either exactly or by frequency. Other tests damage the written bytes,
 * pointing a move record at a missing state or at a state that holds another board, and expect the
 * tracer to leave the book with a message on stderr. DeterminateWeightTracer and NullBook get
 * shorter checks of selection, verbose output and cloning.
 */
#include "game/book_tracer.h"

#include "book_fixture.h"
#include "game/book_writer.h"
#include "record/csa.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <regex>

namespace zuk::game_playing {
namespace {

using test::FixtureBook;
using test::TempBookFile;

// A book file written from a builder and opened, alive as long as the object.
struct OpenedBook {
  explicit OpenedBook(const WeightedBookBuilder& builder) {
    file.write(builder);
    book = std::make_unique<WeightedBook>(file.path());
  }
  explicit OpenedBook(const std::vector<unsigned char>& bytes) {
    file.write(bytes);
    book = std::make_unique<WeightedBook>(file.path());
  }
  // Declared before book, so the file exists when the book opens it and is destroyed only after
  // the book.
  TempBookFile file;
  std::unique_ptr<WeightedBook> book;
};

// A book whose start state has the given weights on the first moves of this list, in order.
WeightedBookBuilder startWeights(const std::vector<int>& weights) {
  // Callers give at most six weights, one for each entry here.
  static const char* const MOVES[] = {"7g7f", "2g2f", "5g5f", "1g1f", "9g9f", "6g6f"};
  WeightedBookBuilder builder;
  // All moves are added from state 0 in list order, and the builder keeps that order, which the
  // DeterminateWeightTracer test relies on when it reads builder.moves(0) by index.
  for (std::size_t i = 0; i < weights.size(); ++i) builder.addUsiMove(0, MOVES[i], weights[i]);
  return builder;
}

// How often each move is chosen in `draws` selections.
std::map<std::int32_t, int> tally(OpeningBookTracer& tracer, int draws) {
  std::map<std::int32_t, int> counts;
  // Moves are keyed by intValue so the map can order them. A move that is never chosen gets no
  // entry, which callers read as zero.
  for (int i = 0; i < draws; ++i) ++counts[tracer.selectMove().intValue()];
  return counts;
}

class WeightTracerTest : public ::testing::Test {
 protected:
  // fixture is declared before opened, so its builder exists when OpenedBook writes it.
  WeightTracerTest() : opened(fixture.builder) {}
  Move move(int state, const std::string& usi) const { return fixture.move(state, usi); }
  FixtureBook fixture;
  OpenedBook opened;
};

TEST_F(WeightTracerTest, ChoosesEachCandidateExactlyAsOftenAsItsWeight) {
  struct Case {
    const char* name;
    std::vector<std::string> path;
    int state;
    std::vector<std::pair<std::string, int>> expected;
  };
  const std::vector<Case> cases = {
      // Ratio 16 at the start: 9 * 16 >= 100 keeps all three.
      {"start", {}, fixture.start, {{"7g7f", 100}, {"2g2f", 10}, {"5g5f", 9}}},
      // Ratio 10 elsewhere: 9 * 10 < 100 drops the third.
      {"after 7g7f", {"7g7f"}, fixture.afterP76, {{"3c3d", 100}, {"8c8d", 10}, {"4c4d", 0}}},
  };
  for (const Case& c : cases) {
    // Each case builds its own tracer and source, so the draws of one case do not shift those of
    // the next.
    WeightTracer tracer(*opened.book, false, 16, 10, test::countingSource());
    int state = fixture.start;
    for (const std::string& usi : c.path) {
      const Move m = move(state, usi);
      tracer.update(m);
      // The state is read back from the tracer, so the ASSERT below checks that update followed
      // the book's links.
      state = tracer.stateIndex();
    }
    ASSERT_EQ(state, c.state) << c.name;
    int sum = 0;
    for (const auto& entry : c.expected) sum += entry.second;
    // Drawing exactly the sum of the weights (at the start 100 + 10 + 9 = 119) is one full pass.
    // In it each kept candidate is expected its weight's number of times, and 4c4d, dropped by the
    // ratio, none.
    const std::map<std::int32_t, int> counts = tally(tracer, sum);
    for (const auto& [usi, times] : c.expected) {
      const auto found = counts.find(move(c.state, usi).intValue());
      EXPECT_EQ(found == counts.end() ? 0 : found->second, times) << c.name << " " << usi;
    }
  }
}

TEST_F(WeightTracerTest, SeededSourcesRepeatTheirChoicesAndFollowTheWeights) {
  // Each call makes its own generator. Two sources from one seed therefore give the same sequence,
  // and the shared_ptr lets the lambda be copied while all copies share one state.
  auto seeded = [](unsigned seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng] { return static_cast<std::uint32_t>((*rng)()); };
  };
  WeightTracer first(*opened.book, false, 16, 10, seeded(99));
  WeightTracer second(*opened.book, false, 16, 10, seeded(99));
  std::vector<Move> a, b;
  for (int i = 0; i < 50; ++i) {
    a.push_back(first.selectMove());
    b.push_back(second.selectMove());
  }
  // Same seed, same book and same state, so the 50 choices must match one for one.
  EXPECT_EQ(a, b);

  WeightTracer tracer(*opened.book, false, 16, 10, seeded(2024));
  // 11900 draws make 100 passes over the weights 100, 10 and 9.
  const std::map<std::int32_t, int> counts = tally(tracer, 11900);
  // Expected 10000, 1000 and 900; the bounds are several standard deviations wide.
  EXPECT_NEAR(counts.at(move(0, "7g7f").intValue()), 10000, 300);
  EXPECT_NEAR(counts.at(move(0, "2g2f").intValue()), 1000, 150);
  EXPECT_NEAR(counts.at(move(0, "5g5f").intValue()), 900, 150);

  // The library's own generator is the default.
  WeightTracer byDefault(*opened.book, false, 16, 10);
  const Move chosen = byDefault.selectMove();
  // Only membership among the three start moves is checked, since the default generator's output
  // is not fixed here.
  EXPECT_TRUE(chosen == move(0, "7g7f") || chosen == move(0, "2g2f") || chosen == move(0, "5g5f"));
}

TEST_F(WeightTracerTest, StatesWithoutPositiveWeightsOfferNothing) {
  int draws = 0;
  // The source counts its calls. The check after the loop expects none, so a state with nothing to
  // offer must return MOVE_INVALID without drawing.
  WeightTracer tracer(*opened.book, false, 16, 10, [&draws] {
    ++draws;
    return 0u;
  });
  struct Case {
    const char* name;
    std::vector<std::string> path;
  };
  const std::vector<Case> cases = {
      {"only zero weights", {"2g2f"}},
      {"no moves at all", {"5g5f"}},
      {"out of the book", {"1g1f"}},
  };
  for (const Case& c : cases) {
    state::SimpleState position(state::HIRATE);
    for (const std::string& usi : c.path) {
      const Move m = record::usi::strToMove(usi, position);
      tracer.update(m);
      position.makeMove(m);
    }
    EXPECT_EQ(tracer.selectMove(), MOVE_INVALID) << c.name;
    // Popping as many moves as were played takes the tracer back to the start for the next case,
    // including after a path that left the book.
    for (std::size_t i = 0; i < c.path.size(); ++i) tracer.popMove();
  }
  EXPECT_EQ(draws, 0);

  // A negative and a zero weight: neither is positive, so there is still no candidate.
  WeightedBookBuilder negative = startWeights({-5, 0});
  OpenedBook negativeBook(negative);
  WeightTracer onNegative(*negativeBook.book, false, 16, 10, test::countingSource());
  EXPECT_EQ(onNegative.selectMove(), MOVE_INVALID);
}

TEST_F(WeightTracerTest, WeightProductsDoNotOverflow) {
  // After 7g7f: INT_MAX, 300000000 (x10 passes INT_MAX, still a candidate), 200000000 (x10 is
  // below INT_MAX, not a candidate). Their sum does not fit 32 bits either.
  WeightedBookBuilder builder;
  const int s1 = builder.addUsiMove(0, "7g7f", 1);
  builder.addUsiMove(s1, "3c3d", INT_MAX);
  builder.addUsiMove(s1, "8c8d", 300000000);
  builder.addUsiMove(s1, "4c4d", 200000000);
  OpenedBook heavy(builder);
  // Summing the candidates in order, 3c3d covers draws 0 to INT_MAX - 1 and 8c8d the next
  // 300000000. INT_MAX - 1 is the last draw of 3c3d, INT_MAX the first of 8c8d, and 2447483646 =
  // INT_MAX + 300000000 - 1 its last, so each boundary is hit from both sides.
  const std::vector<std::uint32_t> draws = {static_cast<std::uint32_t>(INT_MAX) - 1u,
                                            static_cast<std::uint32_t>(INT_MAX), 2447483646u};
  WeightTracer tracer(*heavy.book, false, 16, 10, test::scriptedSource(draws));
  tracer.update(record::usi::strToMove("7g7f", builder.position(0)));
  ASSERT_EQ(tracer.stateIndex(), s1);
  const state::SimpleState& position = builder.position(s1);
  EXPECT_EQ(tracer.selectMove(), record::usi::strToMove("3c3d", position));
  EXPECT_EQ(tracer.selectMove(), record::usi::strToMove("8c8d", position));
  EXPECT_EQ(tracer.selectMove(), record::usi::strToMove("8c8d", position));
}

TEST_F(WeightTracerTest, UpdatesFollowTheGameAndPopsTakeThemBack) {
  WeightTracer tracer(*opened.book, false, 16, 10, test::countingSource());
  EXPECT_EQ(tracer.stateIndex(), fixture.start);
  EXPECT_EQ(tracer.turn(), BLACK);
  struct Step {
    int from;
    const char* usi;
    int expected;  // -1: out of the book
  };
  const std::vector<Step> steps = {
      {fixture.start, "7g7f", fixture.afterP76},
      {fixture.afterP76, "3c3d", fixture.afterP34},
      {fixture.afterP34, "8h2b", -1},  // the book has the promotion only
  };
  // seen[i] holds the state after i moves (-1 once out of the book), for checking the pops in
  // reverse.
  std::vector<int> seen{tracer.stateIndex()};
  for (const Step& step : steps) {
    tracer.update(move(step.from, step.usi));
    EXPECT_EQ(tracer.stateIndex(), step.expected) << step.usi;
    EXPECT_EQ(tracer.isOutOfBook(), step.expected < 0);
    seen.push_back(tracer.stateIndex());
  }
  EXPECT_EQ(tracer.turn(), WHITE);
  // Once out, later moves keep it out, even one the start state knows.
  tracer.update(move(fixture.start, "7g7f"));
  EXPECT_EQ(tracer.stateIndex(), -1);
  // Taking back the move played after leaving still gives -1, because the tracer stays out until
  // the move that left the book is itself taken back.
  tracer.popMove();
  EXPECT_EQ(tracer.stateIndex(), -1);
  // i runs from 3 down to 1, so the pops return through afterP34, afterP76 and the start.
  for (int i = static_cast<int>(steps.size()); i > 0; --i) {
    tracer.popMove();
    EXPECT_EQ(tracer.stateIndex(), seen[i - 1]);
  }
  EXPECT_EQ(tracer.turn(), BLACK);
  EXPECT_EQ(tracer.depth(), 0);
  // A pop with nothing played throws std::logic_error and, as the next checks show, leaves the
  // tracer at the start with BLACK to move.
  EXPECT_THROW(tracer.popMove(), std::logic_error);
  EXPECT_EQ(tracer.stateIndex(), fixture.start);
  EXPECT_EQ(tracer.turn(), BLACK);
}

TEST_F(WeightTracerTest, ClonesCarryTheirStateAndMoveOnTheirOwn) {
  WeightTracer tracer(*opened.book, false, 16, 10, test::countingSource());
  tracer.update(move(fixture.start, "7g7f"));
  // clone returns the base type. The reference cast throws std::bad_cast if the clone has another
  // dynamic type, which fails the test.
  std::unique_ptr<OpeningBookTracer> copy = tracer.clone();
  auto& clone = dynamic_cast<WeightTracer&>(*copy);
  EXPECT_EQ(clone.stateIndex(), fixture.afterP76);
  EXPECT_EQ(clone.turn(), WHITE);
  // Moving the clone must not move the original, which stays at afterP76.
  clone.update(move(fixture.afterP76, "3c3d"));
  EXPECT_EQ(clone.stateIndex(), fixture.afterP34);
  EXPECT_EQ(tracer.stateIndex(), fixture.afterP76);
  // The clone also carries the history of 7g7f: two pops bring it to the start, and a third
  // throws.
  clone.popMove();
  clone.popMove();
  EXPECT_EQ(clone.stateIndex(), fixture.start);
  EXPECT_THROW(clone.popMove(), std::logic_error);
  EXPECT_EQ(tracer.depth(), 1);
}

TEST_F(WeightTracerTest, VerboseLinesDescribeEachStep) {
  // The single scripted draw 5 falls in the share of 7g7f, whose weight is 100.
  WeightTracer tracer(*opened.book, true, 16, 10, test::scriptedSource({5}));
  {
    test::StderrCapture capture;
    tracer.update(move(fixture.start, "7g7f"));
    // The update line gives the move in CSA form and a loosely matched time stamp, then the state
    // link 0->1.
    EXPECT_TRUE(std::regex_match(capture.text(),
                                 std::regex("WeightTracer  Move: \\+7776FU [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d "
                                            "\\d\\d:\\d\\d:\\d\\d \\d{4}\n\nbook: 0->1\n")))
        << capture.text();
  }
  {
    test::StderrCapture capture;
    // 1c1d has no record in afterP76, so the tracer reports that the book ends.
    tracer.update(move(fixture.afterP76, "1c1d"));
    EXPECT_NE(capture.text().find("\nbook: end\n"), std::string::npos) << capture.text();
  }
  {
    test::StderrCapture capture;
    tracer.popMove();
    std::ostringstream expected;
    // The expected line is built by streaming the tracer's address as a void pointer, the same
    // formatting the tracer's output is compared against.
    expected << "WeightTracer " << static_cast<const void*>(&tracer) << " pop: -\n";
    EXPECT_EQ(capture.text(), expected.str());
  }
  // This pop, left uncaptured, brings the tracer back to the start before the verbose choice.
  tracer.popMove();
  {
    test::StderrCapture capture;
    EXPECT_EQ(tracer.selectMove(), move(fixture.start, "7g7f"));
    // The percentage is the chosen weight over the candidates' total: 100 / (100 + 10 + 9) =
    // 84.0336%.
    EXPECT_EQ(capture.text(), "book 3 candidates\n\nrandom number: 5\nbook 84.0336%\n");
  }
}

TEST_F(WeightTracerTest, VerboseChoiceOfALighterMoveNamesTheFirstHeaviest) {
  WeightedBookBuilder builder;
  const int s1 = builder.addUsiMove(0, "7g7f", 1);
  builder.addUsiMove(s1, "3c3d", 50);
  builder.addUsiMove(s1, "8c8d", 50);
  builder.addUsiMove(s1, "4c4d", 20);
  OpenedBook tied(builder);
  // The draw 110 passes 3c3d (0-49) and 8c8d (50-99) and lands in 4c4d's range, 100-119.
  WeightTracer tracer(*tied.book, true, 16, 10, test::scriptedSource({110}));
  {
    test::StderrCapture quiet;
    tracer.update(record::usi::strToMove("7g7f", builder.position(0)));
  }
  test::StderrCapture capture;
  EXPECT_EQ(tracer.selectMove(), record::usi::strToMove("4c4d", builder.position(s1)));
  // 4c4d holds 20 / 120 = 16.6667%. The comparison names 3c3d, the first of the two moves tied at
  // 50 / 120 = 41.6667%, not 8c8d.
  EXPECT_EQ(capture.text(), "book 3 candidates\n\nrandom number: 110\nbook 16.6667% (c.f. 41.6667 -3334FU)\n");
}

TEST_F(WeightTracerTest, ABookThatCannotBeReadIsLeftWithAMessage) {
  std::vector<unsigned char> bytes = test::bookBytes(fixture.builder);
  const int states = fixture.builder.stateCount();
  // The first record of the state after 7g7f leads nowhere.
  const int first = test::wordAt(bytes, test::stateRecordOffset(fixture.afterP76));
  // Offset 4 in a move record is its next state, as the writer test checks, and 999 names no state
  // of the fixture.
  test::patchWord(bytes, test::moveRecordOffset(states, first) + 4, 999);
  OpenedBook broken(bytes);
  WeightTracer tracer(*broken.book, false, 16, 10, test::countingSource());
  tracer.update(move(fixture.start, "7g7f"));
  // Entering afterP76 still works; the damage is met only when selectMove reads that state's move
  // records.
  ASSERT_EQ(tracer.stateIndex(), fixture.afterP76);
  {
    test::StderrCapture capture;
    EXPECT_EQ(tracer.selectMove(), MOVE_INVALID);
    EXPECT_TRUE(tracer.isOutOfBook());
    EXPECT_NE(
        capture.text().find("WeightTracer: leaving a book that cannot be read: WeightedBook: " + broken.file.path()),
        std::string::npos)
        << capture.text();
  }
  // Popping past the point of leaving returns to the start, and the book can be entered again.
  tracer.popMove();
  EXPECT_EQ(tracer.stateIndex(), fixture.start);
  {
    test::StderrCapture capture;
    // 3c3d's record is the damaged one, so following it leaves the book. The capture keeps the
    // message out of the test output.
    tracer.update(move(fixture.start, "7g7f"));
    tracer.update(move(fixture.afterP76, "3c3d"));
    EXPECT_TRUE(tracer.isOutOfBook());
  }
  tracer.popMove();
  // Taking back 3c3d returns to afterP76, so the tracer left the book at that move and not
  // earlier.
  EXPECT_EQ(tracer.stateIndex(), fixture.afterP76);
}

// Redirects the record of `usi` in state `from` to the state `to`, in a book's bytes.
void relink(std::vector<unsigned char>& bytes, int states, const FixtureBook& fixture, int from, const std::string& usi,
            int to) {
  // Records are matched by the stored word produced by the writer's own conversion, so the search
  // finds the record as it was written.
  const std::int32_t stored = moveToBookMoveWord(fixture.move(from, usi));
  const int first = test::wordAt(bytes, test::stateRecordOffset(from));
  const int count = test::wordAt(bytes, test::stateRecordOffset(from) + 4);
  // A state's records are the range first to first + count - 1, read from its state record.
  for (int j = first; j < first + count; ++j) {
    if (test::wordAt(bytes, test::moveRecordOffset(states, j)) != stored) continue;
    test::patchWord(bytes, test::moveRecordOffset(states, j) + 4, to);
    return;
  }
  // FAIL returns from this void function, so a move with no record ends the patching with a test
  // failure.
  FAIL() << "no record of " << usi << " in state " << from;
}

std::size_t occurrencesOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search restarts one character after each hit, so overlapping occurrences are counted too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A link rewritten to another valid state reads well, but that state stores another board than
// the game's: the tracer leaves the book on entering it, says so once, and offers nothing more.
TEST_F(WeightTracerTest, AStateThatDoesNotHoldTheGamesPositionIsLeftWithOneMessage) {
  struct Link {
    int from;
    const char* usi;
    int to;
  };
  const int states = fixture.builder.stateCount();
  const struct {
    const char* name;
    std::vector<Link> rewritten;
    bool everyLinkShifted;
    std::vector<std::pair<int, const char*>> line;  // (state the move is read in, move)
    int leftAt;                                     // the step that leaves the book; -1: none
  } cases[] = {
      {"the first move leads to another opening",
       {{fixture.start, "7g7f", fixture.afterP56}},
       false,
       {{fixture.start, "7g7f"}, {fixture.afterP76, "3c3d"}},
       0},
      {"a reply leads to a sibling with the same side to move",
       {{fixture.afterP76, "3c3d", fixture.afterP84}},
       false,
       {{fixture.start, "7g7f"}, {fixture.afterP76, "3c3d"}, {fixture.afterP34, "8h2b+"}},
       1},
      {"every link shifted by one state", {}, true, {{fixture.start, "7g7f"}}, 0},
      {"a transposition holds its position",
       {},
       false,
       {{fixture.start, "2g2f"}, {fixture.afterP26, "3c3d"}, {fixture.afterP26P34, "7g7f"}},
       -1},
  };
  // In the sibling case the wrong state has the side to move the game expects, so only comparing
  // boards tells them apart. In the transposition case the shared state really holds the reached
  // board.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = test::bookBytes(fixture.builder);
    // Each rewrite keeps the link a valid state index, so the book still opens and reads.
    for (const Link& link : c.rewritten) relink(bytes, states, fixture, link.from, link.usi, link.to);
    if (c.everyLinkShifted) {
      for (int j = 0; j < fixture.builder.moveCount(); ++j) {
        const std::size_t at = test::moveRecordOffset(states, j) + 4;
        // Adding one modulo the state count keeps every link in range but sends each move to the
        // wrong state; with 10 states, for example, a link to 9 becomes 0.
        test::patchWord(bytes, at, (test::wordAt(bytes, at) + 1) % states);
      }
    }
    OpenedBook damaged(bytes);
    WeightTracer tracer(*damaged.book, false, 16, 10, test::countingSource());
    test::StderrCapture capture;
    // Two rounds over the same line check that the tracer leaves at the same step each time, while
    // the message, counted after both rounds, is printed only once.
    for (int round = 0; round < 2; ++round) {
      for (std::size_t step = 0; step < c.line.size(); ++step) {
        tracer.update(move(c.line[step].first, c.line[step].second));
        // From leftAt onward the tracer must be out of the book; with leftAt -1 it never is.
        const bool left = c.leftAt >= 0 && static_cast<int>(step) >= c.leftAt;
        EXPECT_EQ(tracer.isOutOfBook(), left) << "step " << step;
        if (left) {
          EXPECT_EQ(tracer.selectMove(), MOVE_INVALID);
        }
      }
      // Taken back to the start and played again: still left at the same step.
      while (tracer.depth() > 0) tracer.popMove();
      EXPECT_EQ(tracer.stateIndex(), fixture.start);
    }
    EXPECT_EQ(occurrencesOf(capture.text(), "does not hold the position"), c.leftAt >= 0 ? 1u : 0u) << capture.text();
    if (c.leftAt >= 0) {
      EXPECT_NE(capture.text().find("WeightTracer: leaving the book " + damaged.file.path() + ": state "),
                std::string::npos)
          << capture.text();
    }
  }
}

TEST(DeterminateWeightTracerTest, KeepsTheHeaviestWeightLevels) {
  struct Case {
    const char* name;
    std::vector<int> weights;
    int levels;
    std::vector<int> expected;  // times each move is chosen over one pass of r
  };
  const std::vector<Case> cases = {
      {"two levels", {5, 5, 3, 3, 1}, 2, {5, 5, 3, 3, 0}},
      {"one level", {5, 5, 3, 3, 1}, 1, {5, 5, 0, 0, 0}},
      {"levels beyond the weights", {5, 5, 3, 3, 1}, 9, {5, 5, 3, 3, 1}},
      {"file order does not matter", {1, 3, 5, 3, 5}, 2, {0, 3, 5, 3, 5}},
      {"zero weights are never kept", {5, 0, 3}, 3, {5, 0, 3}},
      {"negative weights are never kept", {4, -2}, 2, {4, 0}},
      {"no levels", {5, 3}, 0, {0, 0}},
      {"only zero weights", {0, 0}, 2, {0, 0}},
  };
  for (const Case& c : cases) {
    const WeightedBookBuilder builder = startWeights(c.weights);
    OpenedBook opened(builder);
    // levels counts distinct positive weights, from the heaviest down, that stay candidates. For
    // example, {5, 5, 3, 3, 1} with 2 levels keeps the weights 5 and 3 and drops the 1.
    DeterminateWeightTracer tracer(*opened.book, false, c.levels, test::countingSource());
    int sum = 0;
    for (const int times : c.expected) sum += times;
    // When nothing is kept, the case is checked as MOVE_INVALID rather than by tallying zero
    // draws.
    if (sum == 0) {
      EXPECT_EQ(tracer.selectMove(), MOVE_INVALID) << c.name;
      continue;
    }
    const std::map<std::int32_t, int> counts = tally(tracer, sum);
    // Expected counts are matched to moves by the builder's record order, the order in which
    // startWeights added them.
    const std::vector<BookMove>& records = builder.moves(0);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto found = counts.find(records[i].move.intValue());
      EXPECT_EQ(found == counts.end() ? 0 : found->second, c.expected[i]) << c.name << " move " << i;
    }
  }
}

TEST(DeterminateWeightTracerTest, VerboseCountAndClone) {
  const WeightedBookBuilder builder = startWeights({5, 5, 3, 3, 1});
  OpenedBook opened(builder);
  // Two levels of {5, 5, 3, 3, 1} keep four of the five moves, as the verbose line reports, and
  // the draw 0 picks the first record.
  DeterminateWeightTracer tracer(*opened.book, true, 2, test::scriptedSource({0}));
  {
    test::StderrCapture capture;
    EXPECT_EQ(tracer.selectMove(), builder.moves(0)[0].move);
    EXPECT_EQ(capture.text().rfind("book: there remain 4 candidates of 5 moves\n", 0), 0u) << capture.text();
  }
  // The clone must keep the level count, the verbosity and the state.
  std::unique_ptr<OpeningBookTracer> copy = tracer.clone();
  auto& clone = dynamic_cast<DeterminateWeightTracer&>(*copy);
  EXPECT_EQ(clone.weightLevels(), 2);
  EXPECT_TRUE(clone.isVerbose());
  EXPECT_EQ(clone.stateIndex(), 0);
}

TEST(NullBookTest, IsAlwaysOutOfTheBook) {
  NullBook tracer;
  // The move is built by hand because no book is opened; NullBook ignores it.
  tracer.update(Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK));
  EXPECT_TRUE(tracer.isOutOfBook());
  EXPECT_EQ(tracer.selectMove(), MOVE_INVALID);
  tracer.popMove();
  tracer.popMove();  // nothing to take back, nothing happens
  const std::unique_ptr<OpeningBookTracer> clone = tracer.clone();
  EXPECT_TRUE(clone->isOutOfBook());
  EXPECT_FALSE(clone->isVerbose());
}

}  // namespace
}  // namespace zuk::game_playing

/*
 * Tests NumEffectState's self-checks, isConsistent and isConsistentAfterMove, along with its
 * equality operator and printWithEffects. DamagedState reaches the protected fields and flips
 * single bits in them. This covers attack sets, effected-piece entries, pin masks, the promoted
 * mask, King8Info, pawn files and the change sets, so each kind of damage can be shown to be
 * reported. consistencyReport captures standard error during a verbose check. Each test compares
 * the captured text with a known beginning, or requires it to be empty. Quiet checks must reach
 * the same result while printing nothing.
 */
#include "state/num_effect_state.h"

#include "support/brute_force_moves.h"
#include "support/position_builder.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>

namespace zuk::state {
namespace {

using test::placePiecesRestInHand;

// A state whose kept fields a test may damage, to show that the self-check notices.
class DamagedState : public NumEffectState {
 public:
  using NumEffectState::NumEffectState;
  // XOR flips one bit of the square's attack set; doing it twice restores the state.
  void flipAttackBit(Position square, int number) {
    effectTable_.effects[square.index()] =
        EffectSet(effectTable_.effects[square.index()].toU64() ^ (std::uint64_t{1} << number));
  }
  void setEffectedPiece(int number, int direction, int longPiece) {
    effectTable_.effectedPieceTable.set(number, direction, longPiece);
  }
  // Flipping a pinMask_ bit adds or drops one pin without touching the board, so the recomputed
  // pins will differ.
  void flipPinBit(Player p, int number) { pinMask_[playerToIndex(p)] ^= PieceMask(std::uint64_t{1} << number); }
  void flipPromotedBit(int number) { promotedMask_ ^= PieceMask(std::uint64_t{1} << number); }
  void flipKing8InfoBit(Player p, int bit) { king8Infos_[playerToIndex(p)] ^= std::uint64_t{1} << bit; }
  void flipPawnFile(Player p, int x) { pawnMask_[playerToIndex(p)] ^= 1u << x; }
  void clearChangedEffects(Player p) { effectTable_.changedEffects[playerToIndex(p)].clear(); }
  void clearChangedPieces() { effectTable_.changedPieces.clearAll(); }
  // Every change set fully set covers any move. This is the start from which the change-set test
  // clears one set at a time.
  void markEverythingChanged() {
    for (SquareSet& squares : effectTable_.changedEffects) squares.words[0] = squares.words[1] = ~std::uint64_t{0};
    effectTable_.changedPieces = PieceMask(~std::uint64_t{0});
    effectTable_.effectedChanged[0] = effectTable_.effectedChanged[1] = PieceMask(~std::uint64_t{0});
  }
  void clearEffectedChanged() {
    effectTable_.effectedChanged[0].clearAll();
    effectTable_.effectedChanged[1].clearAll();
  }
};

// The verbose check writes its findings to standard error. The capture turns them into the
// returned text, and the result goes back through result.
std::string consistencyReport(const NumEffectState& state, bool* result) {
  test::StderrCapture capture;
  *result = state.isConsistent(true);
  return capture.text();
}

void expectSilentlyConsistent(const SimpleState& s, const char* what) {
  const NumEffectState state(s);
  bool consistent = false;
  const std::string report = consistencyReport(state, &consistent);
  EXPECT_TRUE(consistent) << what << "\n" << report << s;
  // A consistent state must also print nothing, even in verbose mode.
  EXPECT_EQ(report, "") << what;
}

TEST(ConsistencyTest, SilentOnInitialOneKingAndRandomPositions) {
  expectSilentlyConsistent(SimpleState(HIRATE), "initial");
  expectSilentlyConsistent(
      placePiecesRestInHand({{BLACK, 5, 9, KING}, {WHITE, 5, 5, ROOK}, {BLACK, 5, 7, GOLD}}, BLACK), "no WHITE king");
  expectSilentlyConsistent(placePiecesRestInHand({{WHITE, 5, 1, KING}, {BLACK, 5, 8, LANCE}}, WHITE), "no BLACK king");
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    test::RandomPositionOptions options;
    // Every 7th seed leaves out BLACK's king and every 5th leaves out WHITE's; seeds such as 35
    // leave out both, so the checks run with one king and with none.
    options.blackKing = seed % 7 != 0;
    options.whiteKing = seed % 5 != 0;
    expectSilentlyConsistent(test::randomPosition(rng, options), "random placement");
  }
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    // Random games of 10 to 200 plies, growing with the seed.
    expectSilentlyConsistent(test::randomGamePosition(rng, 10 * static_cast<int>(seed)), "random game");
  }
}

struct Damage {
  const char* name;
  std::function<void(DamagedState&)> apply;
  const char* expectedStart;  // the report begins with this text
  const char* expectedPart;   // and holds this one
};

TEST(ConsistencyTest, EachKindOfDamageIsReported) {
  // BLACK's silver on 5g is pinned by WHITE's rook; BLACK's pawn on 3c is promoted.
  const SimpleState base = placePiecesRestInHand({{BLACK, 5, 9, KING},
                                                  {BLACK, 5, 7, SILVER},
                                                  {WHITE, 5, 2, ROOK},
                                                  {WHITE, 1, 1, KING},
                                                  {BLACK, 3, 3, PPAWN},
                                                  {WHITE, 7, 3, PAWN}},
                                                 WHITE);
  const NumEffectState clean(base);
  // Piece numbers are read from an undamaged copy, since each damage targets a piece by its
  // number.
  const int silver = clean.boardWord(Position(5, 7)).number();
  const int rook = clean.boardWord(Position(5, 2)).number();
  const int tokin = clean.boardWord(Position(3, 3)).number();
  const int whitePawn = clean.boardWord(Position(7, 3)).number();
  // Each entry damages a fresh copy of base. An empty expectedPart matches any report, because
  // find of an empty string returns 0.
  const Damage damages[] = {
      {"attack bit", [&](DamagedState& s) { s.flipAttackBit(Position(4, 4), 5); }, "Effect error 1\n",
       "Position(44),real="},
      {"effected-piece entry", [&](DamagedState& s) { s.setEffectedPiece(tokin, U, 38); }, "Effect error 1\n",
       ",d=U,v1=38,v2=128\n"},
      {"pin bit", [&](DamagedState& s) { s.flipPinBit(BLACK, silver); }, "pin for + differs ", ""},
      {"pin bit of a WHITE piece", [&](DamagedState& s) { s.flipPinBit(WHITE, whitePawn); }, "pin for - differs ", ""},
      {"promoted bit", [&](DamagedState& s) { s.flipPromotedBit(tokin); }, "promoted differs ", " 0\n"},
      {"promoted bit of an unpromoted piece", [&](DamagedState& s) { s.flipPromotedBit(rook); }, "promoted differs ",
       " 1\n"},
      {"King8Info lane of BLACK", [&](DamagedState& s) { s.flipKing8InfoBit(BLACK, 8 + U); },
       "king8info for + differs \n", ""},
      {"King8Info count of WHITE", [&](DamagedState& s) { s.flipKing8InfoBit(WHITE, 48); },
       "king8info for - differs \n", ""},
      {"plain position", [&](DamagedState& s) { s.flipPawnFile(WHITE, 2); }, "pawnMask ", "error before effect\n"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    DamagedState state(base);
    damage.apply(state);
    bool consistent = true;
    const std::string report = consistencyReport(state, &consistent);
    EXPECT_FALSE(consistent);
    // rfind with start 0 equals 0 only when the report begins with expectedStart.
    EXPECT_EQ(report.rfind(damage.expectedStart, 0), 0u) << report;
    EXPECT_NE(report.find(damage.expectedPart), std::string::npos) << report;
    // The same damage in quiet mode must still fail but print nothing.
    test::StderrCapture quiet;
    EXPECT_FALSE(state.isConsistent(false));
    EXPECT_EQ(quiet.text(), "");
  }
}

TEST(ConsistencyTest, King8InfoReportShowsStoredThenRecomputedValue) {
  DamagedState state(placePiecesRestInHand({{BLACK, 1, 9, KING}, {WHITE, 5, 1, KING}}, WHITE));
  // Bit 0 is flipped, so the first printed line is the stored value with that bit set, and the
  // second is the recomputed value without it.
  state.flipKing8InfoBit(BLACK, 0);
  bool consistent = true;
  EXPECT_EQ(consistencyReport(state, &consistent),
            "king8info for + differs \n"
            "00000000 00001011 00001011 00000001\n"
            "00000000 00001011 00001011 00000000\n");
}

TEST(ConsistencyTest, PinReportShowsStoredThenRecomputedMask) {
  DamagedState state(placePiecesRestInHand(
      {{BLACK, 5, 9, KING}, {BLACK, 5, 7, SILVER}, {WHITE, 5, 2, ROOK}, {WHITE, 1, 1, KING}}, WHITE));
  const int silver = state.boardWord(Position(5, 7)).number();
  state.flipPinBit(BLACK, silver);
  std::ostringstream expected;
  PieceMask pinned;
  pinned.set(silver);
  // The silver is truly pinned, so the flip clears its bit: the stored mask prints empty and the
  // recomputed one holds the silver.
  expected << "pin for + differs " << PieceMask() << " " << pinned << "\n";
  bool consistent = true;
  EXPECT_EQ(consistencyReport(state, &consistent), expected.str());
}

// The states before and after each move of a random game. The after state is a rebuild whose
// change sets are then marked all changed, so they cover the move; clearing one of them must
// be reported whenever the move changed what it covers.
TEST(ConsistencyAfterMoveTest, ClearedChangeSetsAreReported) {
  std::mt19937 rng(11);
  SimpleState s(HIRATE);
  struct Counts {
    int squares = 0, blackSquares = 0, pieces = 0, effected = 0;
  } reports;
  int plies = 0;
  for (; plies < 60; ++plies) {
    const std::vector<Move> moves = test::bruteForceLegalMoves(s);
    if (moves.empty()) break;
    const Move move = moves[rng() % moves.size()];
    // Built from the plain position before the move, so it serves as the before state for the move
    // check.
    const NumEffectState previous(s);
    s.makeMove(move);
    DamagedState after(s);
    after.markEverythingChanged();
    auto reportOf = [&](const DamagedState& damaged) {
      test::StderrCapture capture;
      const bool ok = damaged.isConsistentAfterMove(previous, move, true);
      // Verbose result and report must agree: a failing check prints something and a passing one
      // prints nothing.
      EXPECT_EQ(ok, capture.text().empty());
      test::StderrCapture quiet;
      EXPECT_EQ(damaged.isConsistentAfterMove(previous, move, false), ok);
      EXPECT_EQ(quiet.text(), "");
      return capture.text();
    };
    // With every change set marked, the rebuilt after state passes the check.
    EXPECT_EQ(reportOf(after), "");

    DamagedState noSquares = after;
    noSquares.clearChangedEffects(BLACK);
    noSquares.clearChangedEffects(WHITE);
    const std::string squares = reportOf(noSquares);
    // Clearing both players' squares must be reported on every ply, and the report must begin with
    // this text; an empty report would fail the rfind too.
    EXPECT_EQ(squares.rfind("changedEffects unset\n", 0), 0u) << squares;
    reports.squares += !squares.empty();

    DamagedState noBlackSquares = after;
    noBlackSquares.clearChangedEffects(BLACK);
    const std::string blackSquares = reportOf(noBlackSquares);
    // Clearing only BLACK's squares may pass when the move changed no BLACK attack, so only
    // reports that do appear are checked.
    if (!blackSquares.empty()) {
      EXPECT_EQ(blackSquares.rfind("changedEffects unset for +\n", 0), 0u) << blackSquares;
      ++reports.blackSquares;
    }

    DamagedState noPieces = after;
    noPieces.clearChangedPieces();
    const std::string pieces = reportOf(noPieces);
    EXPECT_EQ(pieces.rfind("changedPieces() unset\n", 0), 0u) << pieces;
    reports.pieces += !pieces.empty();

    DamagedState noEffected = after;
    noEffected.clearEffectedChanged();
    const std::string effected = reportOf(noEffected);
    if (!effected.empty()) {
      // Either player's effected set may be the one named first.
      EXPECT_TRUE(effected.rfind("effectedChanged(+) unset\n", 0) == 0 ||
                  effected.rfind("effectedChanged(-) unset\n", 0) == 0)
          << effected;
      ++reports.effected;
    }
  }
  // Every move changes some attack and moves some piece's attacks; BLACK's attacks and the
  // attacked pieces change often enough over a game.
  EXPECT_EQ(reports.squares, plies);
  EXPECT_EQ(reports.pieces, plies);
  // Thresholds are lower bounds over at most 60 plies: more than a third for BLACK's squares and
  // more than a sixth for effected pieces.
  EXPECT_GT(reports.blackSquares, plies / 3);
  EXPECT_GT(reports.effected, plies / 6);
}

TEST(NumEffectStateEqualityTest, ComparesBookkeepingButNotChangeSetsOrSummaries) {
  const NumEffectState clean;
  DamagedState other{SimpleState(HIRATE)};
  other.clearChangedPieces();
  other.clearChangedEffects(BLACK);
  other.flipKing8InfoBit(WHITE, 3);
  // Equality ignores change sets and King8Info, so these three damages leave the states equal to a
  // fresh initial state.
  EXPECT_TRUE(clean == other);
  DamagedState pinned{SimpleState(HIRATE)};
  pinned.flipPinBit(BLACK, 3);
  EXPECT_FALSE(clean == pinned);
  DamagedState attacked{SimpleState(HIRATE)};
  attacked.flipAttackBit(Position(5, 5), 1);
  EXPECT_FALSE(clean == attacked);
  DamagedState promoted{SimpleState(HIRATE)};
  promoted.flipPromotedBit(0);
  EXPECT_FALSE(clean == promoted);
  SimpleState moved(HIRATE);
  moved.makeMove(Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK));
  // One pawn move changes the board, so the rebuilt state differs.
  EXPECT_FALSE(clean == NumEffectState(moved));
}

TEST(PrintWithEffectsTest, RowsHoldPiecesWithTheirAttackSetsThenHands) {
  const NumEffectState state(test::placePieces(
      {{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 0, 0, PAWN}, {WHITE, 0, 0, ROOK}, {WHITE, 0, 0, GOLD}}));
  std::ostringstream out;
  state.printWithEffects(out);
  std::ostringstream board;
  board << static_cast<const SimpleState&>(state);
  const std::string text = out.str();
  // The output begins with the plain board as printed for SimpleState; the effect rows follow it.
  ASSERT_EQ(text.rfind(board.str(), 0), 0u);
  std::istringstream rest(text.substr(board.str().size()));
  std::string line;
  for (int y = 1; y <= 9; ++y) {
    ASSERT_TRUE(std::getline(rest, line));
    std::ostringstream expected;
    expected << "P" << y;
    for (int x = 9; x >= 1; --x) {
      // Each cell is the piece text, or " * " when empty, followed by that square's effect set.
      // Files run from 9 down to 1, as on the printed board.
      expected << (x == 5 && y == 1 ? "-OU" : x == 5 && y == 9 ? "+OU" : " * ");
      expected << state.effectSet(Position(x, y));
    }
    EXPECT_EQ(line, expected.str());
  }
  std::string hands;
  while (std::getline(rest, line)) hands += line + "\n";
  // Pieces placed at 0-0 are in hand and are listed after the rows, BLACK's first; WHITE's gold is
  // printed before its rook.
  EXPECT_EQ(hands, "P+00FU\nP-00KI\nP-00HI\n");
}

}  // namespace
}  // namespace zuk::state

/*
 * Checks the dominance test `isDominatedByEarlierPosition` and the `PositionDifference`
 * bookkeeping it uses. A table of searches runs twice: once as written, and once with the whole
 * fixture turned round, and both runs must give the same verdict. `verdict` replays each case's
 * USI path on an unturned board so the text parses as written, flips each parsed move when the
 * case is turned, and applies it to the board actually searched. Two further tests drive
 * `PositionDifference` directly, through its square lists, its hand counters and its printer.
 */
#include "search/position_difference.h"

#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

// A search from `root`: the moves since the root (USI text, "pass" for a null move), then the
// move m under test, with the mover's alpha and the opponent's checking run.
struct DominanceCase {
  const char* name;
  const char* root;
  std::vector<std::string> path;
  std::string move;
  int alpha;
  int opponentChecks;
  bool dominated;
};

// Text is always parsed against the unturned board, because the USI strings describe the fixture
// as written; "pass" becomes a null move for the side to move there.
Move parse(const std::string& text, const state::SimpleState& position) {
  return text == "pass" ? Move::makePass(position.turn()) : record::usi::strToMove(text, position);
}

// The verdict for the case as given, or with the whole fixture turned round (the root flipped,
// every move rotated, the alpha negated since values are from BLACK's side).
bool verdict(const DominanceCase& c, bool turned) {
  state::SimpleState start =
      std::string(c.root) == "startpos" ? state::SimpleState(state::HIRATE) : zuk::test::stateFromSfen(c.root, WHITE);
  if (turned) start = zuk::test::flipped(start);
  state::NumEffectState position(start);
  game_playing::MoveStack path;
  // A second, unflipped copy of the root is kept, because `start` may already have been turned
  // round and cannot be used to parse the case's text.
  const state::SimpleState original =
      std::string(c.root) == "startpos" ? state::SimpleState(state::HIRATE) : zuk::test::stateFromSfen(c.root, WHITE);
  // `replay` stays unturned to parse each text move, while `position` and `path` receive the
  // possibly flipped move, so both boards advance in step.
  state::NumEffectState replay(original);
  for (const std::string& text : c.path) {
    const Move move = parse(text, replay);
    replay.makeMove(move);
    const Move played = turned ? zuk::test::flipped(move) : move;
    path.push(played);
    position.makeMove(played);
  }
  Move m = parse(c.move, replay);
  if (turned) m = zuk::test::flipped(m);
  const int count = static_cast<int>(c.path.size());
  // Values are from BLACK's side, so turning the board round negates alpha: a case's -1 becomes 1.
  const int alpha = turned ? -c.alpha : c.alpha;
  // The generator is chosen by the side to move after the path; the startpos cases with two moves
  // leave BLACK to move when not turned.
  return position.turn() == BLACK
             ? isDominatedByEarlierPosition<BLACK>(position, path, count, m, alpha, c.opponentChecks)
             : isDominatedByEarlierPosition<WHITE>(position, path, count, m, alpha, c.opponentChecks);
}

const char* const GOLD_ON_5E = "4k4/9/9/9/4G4/9/9/9/4K4 b - 1";
const char* const ROOK_ON_1E = "4k4/9/9/9/8R/9/9/9/4K4 b - 1";
const char* const BISHOP_ON_9E = "4k4/9/9/9/B8/9/9/9/4K4 b - 1";
const char* const BISHOP_ON_8D = "4k4/9/9/1B7/9/9/9/9/4K4 b - 1";

// Paired cases differ in one input. "pawn cannot step back" and "gold steps back" differ only in
// the opponent's reply, and the latter becomes false with alpha -1 or one opponent check.
const DominanceCase CASES[] = {
    {"one move since the root", "startpos", {"2h3h"}, "7g7f", 0, 0, false},
    {"pawn cannot step back", "startpos", {"2h3h", "3c3d"}, "3h2h", 0, 0, false},
    {"gold steps back", "startpos", {"2h3h", "4a4b"}, "3h2h", 0, 0, true},
    {"gold steps back, losing window is strict", "startpos", {"2h3h", "4a4b"}, "3h2h", -1, 0, false},
    {"gold steps back, opponent checking is strict", "startpos", {"2h3h", "4a4b"}, "3h2h", 0, 1, false},
    {"gold reaches its square in one step", GOLD_ON_5E, {"5e5d", "pass"}, "5d6d", 0, 0, true},
    {"gold goes back where it came from", GOLD_ON_5E, {"5e5d", "pass"}, "5d5e", 0, 0, true},
    {"rook cannot pass its own square", ROOK_ON_1E, {"1e2e", "pass"}, "2e3e", 0, 0, false},
    {"promotion only on the middle square", BISHOP_ON_9E, {"9e7c", "pass"}, "7c8d+", 0, 0, false},
    {"promotion on the last square", BISHOP_ON_8D, {"8d9e", "pass"}, "9e7c+", 0, 0, true},
    {"repetition ends the walk", "startpos", {"4i4h", "pass", "4h5h", "8b7b", "2h3h", "7b8b"}, "3h2h", -1, 0, false},
    {"older position matches without the repetition", "startpos", {"4i4h", "pass"}, "4h5h", 0, 0, true},
    {"back to the root is a pass", "startpos", {"2h3h", "pass"}, "3h2h", 0, 0, true},
    {"back to a deeper position", "startpos", {"6i6h", "3c3d", "2h3h", "pass"}, "3h2h", 0, 0, false},
};

TEST(DominanceTest, ScenariosOnBothSidesOfTheBoard) {
  for (const DominanceCase& c : CASES) {
    EXPECT_EQ(verdict(c, false), c.dominated) << c.name;
    EXPECT_EQ(verdict(c, true), c.dominated) << c.name << " (turned round)";
  }
}

TEST(DominanceTest, DifferenceCancelsPiecesThatCameBack) {
  PositionDifference d;
  const Move out(Position(2, 8), Position(3, 8), ROOK, PTYPE_EMPTY, false, BLACK);
  const Move back(Position(3, 8), Position(2, 8), ROOK, PTYPE_EMPTY, false, BLACK);
  // Moves are added newest first (`back` before `out`); after both, the rook's plus and minus
  // entries cancel.
  d.addMyMove(back);
  EXPECT_EQ(d.MyOnboardPlus.size(), 1u);
  EXPECT_EQ(d.MyOnboardMinus.size(), 1u);
  d.addMyMove(out);
  EXPECT_TRUE(d.boardUnchanged());
  // A capture and a drop move the hands: the mover's gain counts against it.
  const Move capture(Position(2, 2), Position(3, 3), BISHOP, PAWN, false, BLACK);
  const Move drop(Position(5, 5), PAWN, WHITE);
  d.addMyMove(capture);
  d.addOpMove(drop);
  // Hand entries start at 128, and the mover's capture and the opponent's drop each take one pawn
  // off: 128 - 2 = 126.
  EXPECT_EQ(d.stand[PAWN - 8], 128 - 2);
  EXPECT_EQ(d.OpOnboardMinus.size(), 1u) << "the captured pawn stood there before";
  EXPECT_EQ(d.OpOnboardPlus.size(), 1u) << "the dropped pawn";
}

TEST(DominanceTest, PrinterWritesListsAndHands) {
  PositionDifference d;
  d.addMyPiece(Position(5, 5), newPtypeO(BLACK, GOLD));
  d.removeOpPiece(Position(3, 3), newPtypeO(WHITE, PPAWN));
  d.removeOpPiece(Position(1, 1), newPtypeO(WHITE, LANCE));
  d.stand[PAWN - 8] = 129;
  d.stand[ROOK - 8] = 127;
  std::ostringstream os;
  os << d;
  // Hand entries print as signed bytes, so 129 appears as -127, 127 as 127, and untouched entries
  // at 128 as -128.
  EXPECT_EQ(os.str(),
            "[ MyOnboardPlus([Position(55),PtypeO(+,GOLD)],\n"
            "),[ MyOnboardMinus(),[ OpOnboardPlus(),[ OpOnboardMinus([Position(33),PtypeO(-,PPAWN)],\n"
            "[Position(11),PtypeO(-,LANCE)],\n"
            "),Stand([-128,-128,-127,-128,-128,-128,-128,127,]) ]\n\n");
}

}  // namespace
}  // namespace zuk::search

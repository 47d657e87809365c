/*
 * Checks the df-pn check and escape generators against reference move lists from the test support
 * code. Each hand-picked position also runs flipped, so both players are covered. The helpers turn
 * a generator's MoveVector into a std::vector, picking the template argument from the side to
 * move. asSet compares contents without order or count, so hasDuplicates checks repeats on its
 * own. The hand-picked cases cover the pawn-drop-mate flag, checks while in check, where promotion
 * twins stand, a list near its capacity, the capture square of the narrow escape list and how the
 * full-width list grows; two seeded runs over random endgames then compare the whole lists.
 */
#include "checkmate/dfpn_move_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checkmate/dfpn.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using move_generation::MoveVector;
using state::NumEffectState;
using state::SimpleState;

// after is the piece type once the move is made, so a promoting step passes the promoted type and
// true, e.g. PPAWN for a pawn that promotes.
Move step(Player p, int fx, int fy, int tx, int ty, Ptype after, Ptype captured = PTYPE_EMPTY, bool promote = false) {
  return Move(Position(fx, fy), Position(tx, ty), after, captured, promote, p);
}
Move drop(Player p, int x, int y, Ptype t) { return Move(Position(x, y), t, p); }

// The flag goes in and comes out by reference, because the generator may leave it as it was; the
// check cases preset it to tell untouched from cleared.
std::vector<Move> checksOf(const SimpleState& s, bool& pawnDropMateLeftOut) {
  const NumEffectState state(s);
  MoveVector moves;
  if (s.turn() == BLACK)
    Dfpn::generateCheck<BLACK>(state, moves, pawnDropMateLeftOut);
  else
    Dfpn::generateCheck<WHITE>(state, moves, pawnDropMateLeftOut);
  return std::vector<Move>(moves.begin(), moves.end());
}

// The escapes of the side to move from the check of the other side.
std::vector<Move> escapesOf(const SimpleState& s, bool fullWidth, Position captureSquare = Position()) {
  const NumEffectState state(s);
  MoveVector moves;
  // The template argument is the attacker, i.e. the side not to move: with WHITE to move the
  // escapes come from generateEscape<BLACK>. The default Position() leaves the narrow list
  // unrestricted.
  if (s.turn() == WHITE)
    Dfpn::generateEscape<BLACK>(state, fullWidth, captureSquare, moves);
  else
    Dfpn::generateEscape<WHITE>(state, fullWidth, captureSquare, moves);
  return std::vector<Move>(moves.begin(), moves.end());
}

std::set<int> asSet(const std::vector<Move>& moves) {
  std::set<int> result;
  // The set keeps no order and no repeats, so equal sets say nothing about duplicates.
  for (Move m : moves) result.insert(m.intValue());
  return result;
}

bool contains(const std::vector<Move>& moves, Move m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

std::string describe(const SimpleState& s, const std::vector<Move>& moves) {
  std::ostringstream os;
  os << s;
  for (Move m : moves) m.print(os);
  return os.str();
}

// Taken by value so the sort does not reorder the caller's list; after sorting, equal moves are
// neighbours.
bool hasDuplicates(std::vector<Move> moves) {
  std::sort(moves.begin(), moves.end());
  return std::adjacent_find(moves.begin(), moves.end()) != moves.end();
}

struct CheckCase {
  const char* name;
  const char* sfen;  // BLACK to move; each case also runs turned round for WHITE
  bool flagBefore;
  bool flagAfter;
  int size;  // -1: not checked
  std::vector<Move> required;
  std::vector<Move> forbidden;
};

TEST(DfpnMoveListsTest, CheckListsFollowTheTwinAndInCheckRules) {
  // With the king on 5a, a rook moved to 4b checks only as a dragon, by its diagonal step. In the
  // discovered-check case the bishop on 9e sees 5a once the rook leaves 6b, so the unpromoted move
  // checks too.
  const Move rook_6b_4b_promoted = step(BLACK, 6, 2, 4, 2, PROOK, PTYPE_EMPTY, true);
  const Move rook_6b_4b = step(BLACK, 6, 2, 4, 2, ROOK);
  const std::vector<CheckCase> cases = {
      {"no check: empty, flag as the generator leaves it", "4k4/9/9/9/9/9/9/9/4K4 b - 1", false, false, 0, {}, {}},
      {"only check a pawn-drop mate: empty, flag set", "7lk/7p1/8K/9/9/9/9/9/9 b P 1", false, true, 0, {}, {}},
      {"in check, no escape checks: empty, flag untouched", "k8/9/9/9/9/9/9/9/4K3r b - 1", true, true, 0, {}, {}},
      {"in check: only the escape that checks",
       "9/9/9/9/9/9/5k3/5g3/4K1S2 b - 1",
       true,
       true,
       1,
       {step(BLACK, 3, 9, 4, 8, SILVER, GOLD)},
       {}},
      {"promoting pawn on the third rank: twin",
       "9/4k4/9/4P4/9/9/9/9/K8 b - 1",
       false,
       false,
       2,
       {step(BLACK, 5, 4, 5, 3, PPAWN, PTYPE_EMPTY, true), step(BLACK, 5, 4, 5, 3, PAWN)},
       {}},
      {"promoting pawn on the last rank: no twin",
       "3k5/4P4/9/9/9/9/9/9/K8 b - 1",
       false,
       false,
       1,
       {step(BLACK, 5, 2, 5, 1, PPAWN, PTYPE_EMPTY, true)},
       {}},
      {"promoting lance on the second rank: twin",
       "4k4/9/9/9/4L4/9/9/9/K8 b - 1",
       false,
       false,
       -1,
       {step(BLACK, 5, 5, 5, 2, PLANCE, PTYPE_EMPTY, true), step(BLACK, 5, 5, 5, 2, LANCE)},
       {}},
      {"promoting rook checking by its diagonal step only: no twin",
       "4k4/3R5/9/9/9/9/9/9/K8 b - 1",
       false,
       false,
       -1,
       {rook_6b_4b_promoted},
       {rook_6b_4b}},
      {"the same rook as a discovered-check candidate: twin",
       "4k4/3R5/9/9/B8/9/9/9/K8 b - 1",
       false,
       false,
       -1,
       {rook_6b_4b_promoted, rook_6b_4b},
       {}},
  };
  for (const CheckCase& c : cases) {
    for (const bool turned : {false, true}) {
      const SimpleState base = test::stateFromSfen(c.sfen);
      const SimpleState s = turned ? test::flipped(base) : base;
      // Starting from flagBefore lets a case with true before and true after show the generator
      // left the flag alone.
      bool flag = c.flagBefore;
      const std::vector<Move> list = checksOf(s, flag);
      const std::string where = std::string(c.name) + (turned ? " (WHITE)" : " (BLACK)") + describe(s, list);
      EXPECT_EQ(flag, c.flagAfter) << where;
      if (c.size >= 0) {
        EXPECT_EQ(static_cast<int>(list.size()), c.size) << where;
      }
      for (Move m : c.required) EXPECT_TRUE(contains(list, turned ? test::flipped(m) : m)) << where;
      for (Move m : c.forbidden) EXPECT_FALSE(contains(list, turned ? test::flipped(m) : m)) << where;
      // A promoting move and its twin stand side by side.
      for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        // Whenever a promoting move's twin is in the list at all, it must be the very next move.
        if (list[i].isPromotion() && contains(list, move_generation::promoteTwin(list[i]))) {
          EXPECT_EQ(list[i + 1], move_generation::promoteTwin(list[i])) << where;
        }
      }
    }
  }
}

// Two pinned rooks in the promotion zone, whose every move checks and has a twin, beside a hand of
// every kind but rook and bishop.
constexpr const char* DFPN_MOVE_LISTS_MANY_CHECKS = "B7B/9/2R3R2/9/4k4/9/4G4/9/4L4 b 3G4S4N3LP 1";

TEST(DfpnMoveListsTest, AListFullOfChecksIsExactlyTheLegalChecks) {
  for (const bool turned : {false, true}) {
    const SimpleState base = test::stateFromSfen(DFPN_MOVE_LISTS_MANY_CHECKS);
    const SimpleState s = turned ? test::flipped(base) : base;
    bool flag = false;
    const std::vector<Move> list = checksOf(s, flag);
    // More than 64 moves makes sure the list is not a small one that happens to match.
    EXPECT_GT(list.size(), 64u);
    EXPECT_EQ(asSet(list), asSet(test::referenceChecks(s))) << describe(s, list);
    EXPECT_FALSE(hasDuplicates(list));
  }
}

// The list appends behind what it holds; the twins appended here stop at the list's end.
TEST(DfpnMoveListsTest, TwinsNeverRunPastTheListsEnd) {
  const NumEffectState state(test::stateFromSfen(DFPN_MOVE_LISTS_MANY_CHECKS));
  bool flag = false;
  MoveVector alone;
  // Generated into an empty list to count twins: unpromoted moves whose promoting twin is also
  // listed.
  Dfpn::generateCheck<BLACK>(state, alone, flag);
  int twins = 0;
  for (Move m : alone)
    twins +=
        (!m.isPromotion() && contains(std::vector<Move>(alone.begin(), alone.end()), move_generation::promoteTwin(m)))
            ? 1
            : 0;
  ASSERT_GT(twins, 4);
  // generated is the list without those twins.
  const std::size_t generated = alone.size() - twins;
  MoveVector crowded;
  while (crowded.size() + generated + 3 < MoveVector::capacity()) crowded.pushBack(Move::makePass(BLACK));
  const std::size_t before = crowded.size();
  Dfpn::generateCheck<BLACK>(state, crowded, flag);
  // The generator fills the list to capacity and stops there.
  EXPECT_EQ(crowded.size(), MoveVector::capacity());
  std::vector<Move> appended(crowded.begin() + before, crowded.end());
  for (Move m : appended) EXPECT_TRUE(contains(std::vector<Move>(alone.begin(), alone.end()), m));
  // The passes already in the list stay in front, unchanged.
  for (std::size_t i = 0; i < before; ++i) ASSERT_EQ(crowded[i], Move::makePass(BLACK));
}

struct CaptureSquareCase {
  const char* name;
  const char* sfen;  // WHITE to move and in check; also run turned round
  Position square;
  std::vector<Move> restricted;  // the narrow list with the square; empty: as with square 0
};

TEST(DfpnMoveListsTest, TheCaptureSquareRestrictsTheNarrowListOnlyWhenTheDefenderCanTake) {
  const Position checker(5, 2);
  const std::vector<CaptureSquareCase> cases = {
      {"defended checker that only the king attacks: no restriction", "4k4/4S4/9/9/4L4/9/9/9/K8 w - 1", checker, {}},
      {"defended checker that a gold attacks: only its capture",
       "4k4/4Sg3/9/9/4L4/9/9/9/K8 w - 1",
       checker,
       {step(WHITE, 4, 2, 5, 2, GOLD, SILVER)}},
      {"undefended checker: the king takes it",
       "4k4/4S4/9/9/9/9/9/9/K8 w - 1",
       checker,
       {step(WHITE, 5, 1, 5, 2, KING, SILVER)}},
  };
  for (const CaptureSquareCase& c : cases) {
    for (const bool turned : {false, true}) {
      const SimpleState base = test::stateFromSfen(c.sfen);
      const SimpleState s = turned ? test::flipped(base) : base;
      // The checker's square is flipped along with the position.
      const Position square = turned ? test::flipped(c.square) : c.square;
      const std::vector<Move> unrestricted = escapesOf(s, false);
      const std::vector<Move> narrow = escapesOf(s, false, square);
      const std::string where = std::string(c.name) + (turned ? " (turned)" : "") + describe(s, narrow);
      // At least two unrestricted escapes, so a restriction to one capture shows.
      ASSERT_GT(unrestricted.size(), 1u) << where;
      // An empty restricted list means the square must change nothing.
      const std::vector<Move> expected =
          c.restricted.empty() ? unrestricted : (turned ? test::flipped(c.restricted) : c.restricted);
      EXPECT_EQ(narrow, expected) << where;
      // The square never narrows the full-width list, which is still every legal move.
      EXPECT_EQ(asSet(escapesOf(s, true, square)), asSet(test::referenceLegalMoves(s))) << where;
    }
  }
}

TEST(DfpnMoveListsTest, FullWidthAddsTheRestBehindTheNarrowListWithTwinsLast) {
  struct Case {
    const char* name;
    const char* sfen;  // WHITE to move and in check
    std::vector<Move> onlyInFullWidth;
    std::vector<Move> twins;
  };
  const std::vector<Case> cases = {
      {"costlier drops on the blocking squares",
       "4k4/9/9/9/4R4/9/9/9/K8 w gs 1",
       {drop(WHITE, 5, 2, GOLD), drop(WHITE, 5, 3, GOLD), drop(WHITE, 5, 4, GOLD)},
       {}},
      {"a promoting bishop capture and its twin",
       "K8/9/9/9/9/9/2b6/4k4/4G4 w - 1",
       {step(WHITE, 7, 7, 5, 9, BISHOP, GOLD)},
       {step(WHITE, 7, 7, 5, 9, BISHOP, GOLD)}},
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      const SimpleState base = test::stateFromSfen(c.sfen);
      const SimpleState s = turned ? test::flipped(base) : base;
      const std::vector<Move> narrow = escapesOf(s, false);
      const std::vector<Move> full = escapesOf(s, true);
      const std::string where = std::string(c.name) + (turned ? " (turned)" : "") + describe(s, full);
      ASSERT_GE(full.size(), narrow.size()) << where;
      // The narrow list must be a prefix of the full-width one, so full width only appends.
      EXPECT_TRUE(std::equal(narrow.begin(), narrow.end(), full.begin())) << where;
      EXPECT_FALSE(hasDuplicates(full)) << where;
      EXPECT_EQ(asSet(full), asSet(test::referenceLegalMoves(s))) << where;
      for (Move m : c.onlyInFullWidth) {
        const Move mine = turned ? test::flipped(m) : m;
        EXPECT_FALSE(contains(narrow, mine)) << where;
        EXPECT_TRUE(contains(full, mine)) << where;
      }
      // Twins stand at the very end, in the order of their promoting moves.
      for (std::size_t i = 0; i < c.twins.size(); ++i) {
        const Move twin = turned ? test::flipped(c.twins[i]) : c.twins[i];
        // Twins are the last c.twins.size() moves. In the bishop case the unpromoted capture of
        // the gold on 5i is both missing from the narrow list and last in the full one.
        EXPECT_EQ(full[full.size() - c.twins.size() + i], twin) << where;
      }
    }
  }
}

// On seeded endgames with the attacker not in check: the listed checks are the legal checks, each
// once; a pawn-drop mate is the only legal-looking check left out, and then it is flagged.
TEST(DfpnMoveListsTest, ChecksOfSeededEndgamesAreTheLegalChecks) {
  // Fixed seeds make every run test the same endgames.
  std::mt19937 rng(2301);
  int flagged = 0, tested = 0;
  for (int i = 0; i < 4000; ++i) {
    const SimpleState s = test::randomEndgame(rng);
    // Positions where the side to move is in check are skipped, as this test is about the attacker
    // not in check.
    if (test::isKingAttacked(s, s.turn())) continue;
    ++tested;
    bool flag = false;
    const std::vector<Move> list = checksOf(s, flag);
    ASSERT_EQ(asSet(list), asSet(test::referenceChecks(s))) << describe(s, list);
    ASSERT_FALSE(hasDuplicates(list)) << describe(s, list);
    flagged += flag ? 1 : 0;
  }
  // At least 3000 of the 4000 positions must be used, and the pawn-drop-mate flag must be set at
  // least once, so that path is exercised.
  EXPECT_GT(tested, 3000);
  EXPECT_GT(flagged, 0);
}

// After every legal check of seeded endgames: the full-width escapes are the legal escapes, each
// once, the narrow list first; the narrow list with the checker as capture square holds only
// captures of it or is the unrestricted narrow list.
TEST(DfpnMoveListsTest, EscapesOfSeededEndgamesAreTheLegalEscapes) {
  std::mt19937 rng(2302);
  int restricted = 0;
  for (int i = 0; i < 1500; ++i) {
    const SimpleState s = test::randomEndgame(rng);
    if (test::isKingAttacked(s, s.turn())) continue;
    // Every reference check is played, and the defender's escapes are checked in the position it
    // leaves.
    for (const Move check : test::referenceChecks(s)) {
      SimpleState after = s;
      after.makeMove(check);
      const std::vector<Move> narrow = escapesOf(after, false);
      const std::vector<Move> full = escapesOf(after, true);
      const std::string where = describe(after, full);
      ASSERT_TRUE(std::equal(narrow.begin(), narrow.end(), full.begin())) << where;
      ASSERT_FALSE(hasDuplicates(full)) << where;
      ASSERT_EQ(asSet(full), asSet(test::referenceLegalMoves(after))) << where;
      // check.to() is where the checking move landed. Restricted to it, the narrow list either
      // stays as it was or holds only moves to that square.
      const std::vector<Move> onChecker = escapesOf(after, false, check.to());
      if (onChecker != narrow) {
        ++restricted;
        for (Move m : onChecker) ASSERT_EQ(m.to(), check.to()) << where;
      }
    }
  }
  // More than 20 restricted lists makes sure the capture square took effect often enough to count.
  EXPECT_GT(restricted, 20);
}

}  // namespace
}  // namespace zuk::checkmate

/*
 * Checks the hash-table record used by the search and its quiescence part: the values a fresh
 * record starts with, how setLowerBound and setUpperBound settle bounds that cross, what
 * setAbsoluteValue stores, how addBestMove orders the best moves, how DualThreatmateState::inherit
 * derives a child's threatmate states, and the text the stream operators and dump write. Each test
 * builds its own record, so nothing carries between tests. The bound tests read raw values, so the
 * same numbers mean opposite things for the two sides: a crossing is a lower bound above the upper
 * one for BLACK and below it for WHITE.
 */
#include "opening_moves.h"
#include "search/simple_hash_record.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

// Three BLACK moves used beside the shared opening moves. The dumps print them as +4958KI, +7968GI
// and +0055FU, so their squares cannot change without changing the expected strings.
const Move GOLD_58(Position(4, 9), Position(5, 8), GOLD, PTYPE_EMPTY, false, BLACK);
const Move SILVER_68(Position(7, 9), Position(6, 8), SILVER, PTYPE_EMPTY, false, BLACK);
const Move PAWN_DROP_55(Position(5, 5), PAWN, BLACK);

// The dumps print each record's address with operator<<, so the expected text must format the
// pointer the same way to match.
std::string addressOf(const void* p) {
  std::ostringstream os;
  os << p;
  return os.str();
}

// A limit of -1 on both bounds marks a record with no bound. The quiescence depths start at -128
// and sendoffs at 255, which the dumps below show as "(-128)" and "sendoffs 255".
TEST(SearchRecordTest, NewRecordHoldsNoBoundNoMoveAndNoThreat) {
  const SimpleHashRecord record;
  EXPECT_EQ(record.best_move, rating::MoveLogProb(MOVE_INVALID, 0));
  EXPECT_EQ(record.lower_limit, -1);
  EXPECT_EQ(record.upper_limit, -1);
  EXPECT_EQ(record.node_count, 0u);
  const QuiescenceRecord& q = record.qrecord;
  EXPECT_EQ(q.lower_depth, -128);
  EXPECT_EQ(q.upper_depth, -128);
  EXPECT_EQ(q.static_value_depth, -128);
  EXPECT_EQ(q.static_value_type, 0);
  EXPECT_EQ(q.in_check, 0u);
  EXPECT_EQ(q.sendoffs, 255);
  EXPECT_EQ(q.checkmate_read, 0);
  EXPECT_EQ(q.threatmate_read, 0);
  for (Move m : q.best_moves) EXPECT_EQ(m, MOVE_INVALID);
  EXPECT_EQ(q.threat1.move, MOVE_INVALID);
  EXPECT_EQ(q.threat2.move, MOVE_INVALID);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(q.threatmate.status[i], NO_THREATMATE);
    EXPECT_EQ(q.threatmate.threatmate_move[i], MOVE_INVALID);
  }
}

// in_check and static_value_type are bit fields in one byte. Storing a negative type must not
// spill into the flag, and rewriting the type must leave the flag set.
TEST(SearchRecordTest, InCheckAndStaticValueTypeShareOneByte) {
  QuiescenceRecord q;
  q.in_check = 1;
  q.static_value_type = -1;
  EXPECT_EQ(q.in_check, 1u);
  EXPECT_EQ(q.static_value_type, -1);
  q.static_value_type = 2;
  EXPECT_EQ(q.in_check, 1u);
  // The distance from sendoffs to threatmate_read is pinned at four bytes. Widening either field,
  // or adding one between them, changes the layout and fails here.
  EXPECT_EQ(offsetof(QuiescenceRecord, threatmate_read) - offsetof(QuiescenceRecord, sendoffs), 4u)
      << "sendoffs, the shared byte and two bytes of padding before the next word";
}

// A bound call on a record that may already hold the other bound.
struct BoundCase {
  const char* name;
  Player turn;
  // When false, the lower bound is stored first and the upper bound second.
  bool upperFirst;  // the bound stored first is the upper one
  int firstLimit, firstValue;
  int secondLimit, secondValue;
  // The record's four bound fields as they stand after both calls.
  int lowerLimit, lowerBound, upperLimit, upperBound;
};

// The bound with the deeper limit keeps its value, and the other bound is moved onto it; limits
// are never changed. In the first case BLACK stores upper 100 at limit 400, then lower 300 at
// limit 200. Since 300 is above 100 the bounds cross, so the shallower lower bound becomes 100
// while its limit stays 200. With equal limits, the bound stored second wins.
TEST(SearchRecordTest, BoundsCrossingSettledByTheLargerLimit) {
  const BoundCase cases[] = {
      {"black deeper upper wins", BLACK, true, 400, 100, 200, 300, 200, 100, 400, 100},
      {"black deeper lower wins", BLACK, true, 400, 100, 600, 300, 600, 300, 400, 300},
      {"black equal limits: the new bound wins", BLACK, true, 400, 100, 400, 300, 400, 300, 400, 300},
      {"black no crossing", BLACK, true, 400, 300, 200, 100, 200, 100, 400, 300},
      {"white lower not crossing", WHITE, true, 400, -100, 200, -50, 200, -50, 400, -100},
      {"white lower crossing", WHITE, true, 400, -100, 200, -300, 200, -100, 400, -100},
      {"white lower crossing deeper", WHITE, true, 400, -100, 600, -300, 600, -300, 400, -300},
      {"black upper crossing a deeper lower", BLACK, false, 400, 300, 200, 100, 400, 300, 200, 300},
      {"black upper crossing a shallower lower", BLACK, false, 200, 300, 400, 100, 200, 100, 400, 100},
      {"white upper crossing", WHITE, false, 400, -300, 200, -100, 400, -300, 200, -300},
  };
  for (const BoundCase& c : cases) {
    SimpleHashRecord r;
    if (c.upperFirst) {
      r.setUpperBound(c.turn, c.firstLimit, c.firstValue);
      r.setLowerBound(c.turn, c.secondLimit, c.secondValue);
    } else {
      r.setLowerBound(c.turn, c.firstLimit, c.firstValue);
      r.setUpperBound(c.turn, c.secondLimit, c.secondValue);
    }
    EXPECT_EQ(r.lower_limit, c.lowerLimit) << c.name;
    EXPECT_EQ(r.lower_bound, c.lowerBound) << c.name;
    EXPECT_EQ(r.upper_limit, c.upperLimit) << c.name;
    EXPECT_EQ(r.upper_bound, c.upperBound) << c.name;
  }
}

// A bound whose limit is below the stored one is dropped, while one at the same limit replaces it.
TEST(SearchRecordTest, BoundBelowTheStoredLimitIsIgnoredAndAtItReplaces) {
  SimpleHashRecord r;
  r.setLowerBound(BLACK, 300, 50);
  r.setLowerBound(BLACK, 299, 70);
  EXPECT_EQ(r.lower_bound, 50);
  EXPECT_EQ(r.lower_limit, 300);
  r.setLowerBound(BLACK, 300, 80);
  EXPECT_EQ(r.lower_bound, 80);
  r.setUpperBound(WHITE, 500, -20);
  r.setUpperBound(WHITE, 499, -90);
  EXPECT_EQ(r.upper_bound, -20);
  EXPECT_EQ(r.upper_limit, 500);
  // For WHITE a lower bound crosses only by lying below the upper one, so a lower bound of 80
  // above an upper bound of -20 stays.
  EXPECT_EQ(r.lower_bound, 80) << "a lower bound on the other side of the upper one does not cross for WHITE";
}

// setAbsoluteValue pins both bounds to the value at limit 10000, overriding the lower bound stored
// before. A pass by either side, or MOVE_INVALID, leaves no best move and clears its weight to 0.
TEST(SearchRecordTest, AbsoluteValueKeepsOnlyRealMoves) {
  const struct {
    Move move;
    rating::MoveLogProb expected;
  } cases[] = {
      {PAWN_76, {PAWN_76, 100}},
      {Move::makePass(BLACK), {MOVE_INVALID, 0}},
      {Move::makePass(WHITE), {MOVE_INVALID, 0}},
      {MOVE_INVALID, {MOVE_INVALID, 0}},
  };
  for (const auto& c : cases) {
    SimpleHashRecord r;
    r.best_move = rating::MoveLogProb(GOLD_58, 100);
    r.setLowerBound(BLACK, 200, 5);
    r.setAbsoluteValue(c.move, -249999998);
    EXPECT_EQ(r.best_move, c.expected) << c.move.intValue();
    EXPECT_EQ(r.lower_bound, -249999998);
    EXPECT_EQ(r.upper_bound, -249999998);
    EXPECT_EQ(r.lower_limit, 10000);
    EXPECT_EQ(r.upper_limit, 10000);
  }
}

// The four slots act as a move-to-front list. A move already present is taken out before the
// others shift down one, and a new move added to a full list pushes the fourth one off.
TEST(SearchRecordTest, AddBestMoveBringsTheMoveToTheFront) {
  const Move A = PAWN_76, B = PAWN_26, C = GOLD_58, D = SILVER_68, E = PAWN_DROP_55;
  const Move X = MOVE_INVALID;
  const struct {
    const char* name;
    std::vector<Move> before;
    Move added;
    std::vector<Move> after;
  } cases[] = {
      {"into an empty record", {X, X, X, X}, A, {A, X, X, X}},
      {"before the others", {A, B, X, X}, C, {C, A, B, X}},
      {"already first", {A, B, X, X}, A, {A, B, X, X}},
      {"from the middle", {A, B, C, X}, C, {C, A, B, X}},
      {"from the last slot", {A, B, C, D}, D, {D, A, B, C}},
      {"a full record drops its last move", {A, B, C, D}, E, {E, A, B, C}},
  };
  for (const auto& c : cases) {
    QuiescenceRecord q;
    for (int i = 0; i < 4; ++i) q.best_moves[i] = c.before[i];
    q.addBestMove(c.added);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.best_moves[i], c.after[i]) << c.name << " slot " << i;
  }
}

// Only the threatened player's state takes part, so the other player's stays NO_THREATMATE. The
// player to move makes no difference here because the child holds no states of its own. A threat,
// or a possible threat, becomes MAY_HAVE_CHECKMATE, or CHECK_AFTER_THREATMATE if the child is in
// check. CHECK_AFTER_THREATMATE falls back to MAYBE_THREATMATE without check and to no threat with
// it.
TEST(SearchRecordTest, InheritFollowsTheTenTransitions) {
  // Parent state and check flag → the child's state, for both players of a child whose own
  // states are NO_THREATMATE.
  const struct {
    ThreatmateState parent;
    bool inCheck;
    ThreatmateState expected;
  } cases[] = {
      {NO_THREATMATE, false, NO_THREATMATE},
      {NO_THREATMATE, true, NO_THREATMATE},
      {THREATMATE, false, MAY_HAVE_CHECKMATE},
      {THREATMATE, true, CHECK_AFTER_THREATMATE},
      {MAYBE_THREATMATE, false, MAY_HAVE_CHECKMATE},
      {MAYBE_THREATMATE, true, CHECK_AFTER_THREATMATE},
      {CHECK_AFTER_THREATMATE, false, MAYBE_THREATMATE},
      {CHECK_AFTER_THREATMATE, true, NO_THREATMATE},
      {MAY_HAVE_CHECKMATE, false, NO_THREATMATE},
      {MAY_HAVE_CHECKMATE, true, NO_THREATMATE},
  };
  for (const auto& c : cases) {
    for (Player turn : {BLACK, WHITE}) {
      for (Player threatened : {BLACK, WHITE}) {
        DualThreatmateState parent;
        parent.setStatus(threatened, c.parent);
        // A mating move is set on the parent so the test can see that it is not carried to the
        // child.
        parent.threatmate_move[playerToIndex(threatened)] = PAWN_76;
        DualThreatmateState child;
        child.inherit(parent, turn, c.inCheck);
        EXPECT_EQ(child.statusOf(threatened), c.expected)
            << "parent " << c.parent << " check " << c.inCheck << " turn " << turn << " threatened " << threatened;
        EXPECT_EQ(child.statusOf(alt(threatened)), NO_THREATMATE);
        EXPECT_EQ(child.threatmateMove(threatened), MOVE_INVALID) << "the mating move is never inherited";
      }
    }
  }
}

TEST(SearchRecordTest, InheritKeepsTheRecordsOwnThreats) {
  // WHITE to move: WHITE is the mover S, BLACK the player L who just moved. The parent holds
  // THREATMATE for both, which would otherwise become MAY_HAVE_CHECKMATE.
  const struct {
    ThreatmateState own;
    ThreatmateState expectedS, expectedL;
  } cases[] = {
      {NO_THREATMATE, MAY_HAVE_CHECKMATE, MAY_HAVE_CHECKMATE},
      {THREATMATE, THREATMATE, THREATMATE},
      {MAYBE_THREATMATE, MAYBE_THREATMATE, MAYBE_THREATMATE},
      {CHECK_AFTER_THREATMATE, MAY_HAVE_CHECKMATE, MAY_HAVE_CHECKMATE},
      {MAY_HAVE_CHECKMATE, MAY_HAVE_CHECKMATE, MAY_HAVE_CHECKMATE},
  };
  DualThreatmateState parent;
  parent.setStatus(BLACK, THREATMATE);
  parent.setStatus(WHITE, THREATMATE);
  // Only a THREATMATE or MAYBE_THREATMATE held by the child survives. An own
  // CHECK_AFTER_THREATMATE yields to the MAY_HAVE_CHECKMATE derived from the parent.
  for (const auto& c : cases) {
    DualThreatmateState child;
    child.setStatus(BLACK, c.own);
    child.setStatus(WHITE, c.own);
    child.inherit(parent, WHITE, false);
    EXPECT_EQ(child.statusOf(WHITE), c.expectedS) << c.own;
    EXPECT_EQ(child.statusOf(BLACK), c.expectedL) << c.own;
  }
  // MAY_HAVE_CHECKMATE is replaced for the mover but kept for the player who just moved.
  DualThreatmateState calm;
  DualThreatmateState child;
  child.setStatus(BLACK, MAY_HAVE_CHECKMATE);
  child.setStatus(WHITE, MAY_HAVE_CHECKMATE);
  child.inherit(calm, WHITE, false);
  EXPECT_EQ(child.statusOf(WHITE), NO_THREATMATE);
  EXPECT_EQ(child.statusOf(BLACK), MAY_HAVE_CHECKMATE);
}

// Values 1 to 4 print their names, THREATMATE with a trailing space, while 0 and any value outside
// that range print "unkown" as spelled. A DualThreatmateState prints BLACK's state after "+" and
// WHITE's after "-".
TEST(SearchRecordTest, ThreatmateStateNames) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "unkown"},
               {1, "THREATMATE "},
               {2, "maybe threatmate"},
               {3, "check after threatmate"},
               {4, "may have checkmate"},
               {5, "unkown"},
               {-1, "unkown"}};
  for (const auto& c : cases) {
    std::ostringstream os;
    os << static_cast<ThreatmateState>(c.value);
    EXPECT_EQ(os.str(), c.text) << c.value;
  }
  DualThreatmateState dual;
  dual.setStatus(WHITE, CHECK_AFTER_THREATMATE);
  std::ostringstream os;
  os << dual;
  EXPECT_EQ(os.str(), "+ unkown - check after threatmate");
}

// MOVE_INVALID prints as %TORYO, and bounds without a limit print as "* < *". Each quiescence
// bound prints as its value followed by its depth in brackets. With static_value_type 0 the static
// value and both threats are left out.
TEST(SearchRecordTest, DumpOfADefaultRecord) {
  const SimpleHashRecord record;
  std::ostringstream os;
  record.dump(os);
  EXPECT_EQ(os.str(), "SimpleHashRecord " + addressOf(&record) +
                          " node_count 0\n"
                          "best move %TORYO 0\tlimit: l -1 u -1\n"
                          "in_check 0\n"
                          "* < *\n"
                          "QuiescenceRecord " +
                          addressOf(&record.qrecord) +
                          "\n"
                          "0 (-128)0 (-128)\n"
                          "checkmate read 0\tthreatmate read 0\n"
                          "best move %TORYO\n"
                          "threatmate + unkown - unkown\n"
                          "sendoffs 255\n"
                          "moves 0\n");
}

// Calling addBestMove in the order 26, 55, 76 leaves the list as 76, 55, 26. The dump names the
// first as the quiescence best move and lists the other two after "moves 2". The record's own
// bounds print as "-40 < 60", with their limits 300 and 500 on the best-move line.
TEST(SearchRecordTest, DumpOfARecordWithThreeBestMoves) {
  SimpleHashRecord record;
  record.node_count = 1234;
  record.best_move = rating::MoveLogProb(PAWN_76, 100);
  record.setLowerBound(BLACK, 300, -40);
  record.setUpperBound(BLACK, 500, 60);
  QuiescenceRecord& q = record.qrecord;
  q.in_check = 1;
  q.lower_bound = -40;
  q.lower_depth = 2;
  q.upper_bound = 60;
  q.upper_depth = 127;
  q.static_value = 15;
  q.static_value_type = 2;
  q.threat1 = {-700, GOLD_58};
  q.threat2 = {-300, SILVER_68};
  q.checkmate_read = 120;
  q.threatmate_read = 2;
  q.threatmate.setStatus(BLACK, THREATMATE);
  q.sendoffs = 5;
  q.addBestMove(PAWN_26);
  q.addBestMove(PAWN_DROP_55);
  q.addBestMove(PAWN_76);
  std::ostringstream os;
  record.dump(os);
  EXPECT_EQ(os.str(), "SimpleHashRecord " + addressOf(&record) +
                          " node_count 1234\n"
                          "best move +7776FU 100\tlimit: l 300 u 500\n"
                          "in_check 1\n"
                          "-40 < 60\n"
                          "QuiescenceRecord " +
                          addressOf(&record.qrecord) +
                          "\n"
                          "-40 (2)60 (127) s 15= t1 -700 +4958KI t2 -300 +7968GI\n"
                          "checkmate read 120\tthreatmate read 2\n"
                          "best move +7776FU\n"
                          "threatmate + THREATMATE  - unkown\n"
                          "sendoffs 5\n"
                          "moves 2 +0055FU +2726FU\n");
}

// A non-zero static_value_type brings in the static value, its mark and both threats, here the
// default zeros and MOVE_INVALID. Types 1, 2 and -3 give the marks ">", "=" and "!".
TEST(SearchRecordTest, StaticValueMarks) {
  const struct {
    int type;
    const char* mark;
  } cases[] = {{1, ">"}, {2, "="}, {-3, "!"}};
  for (const auto& c : cases) {
    QuiescenceRecord q;
    q.static_value_type = static_cast<std::int8_t>(c.type);
    std::ostringstream os;
    q.dump(os);
    EXPECT_NE(os.str().find("(-128) s 0" + std::string(c.mark) + " t1 0 %TORYO t2 0 %TORYO\n"), std::string::npos)
        << c.type;
  }
}

}  // namespace
}  // namespace zuk::search

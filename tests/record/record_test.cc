/*
 * Tests the game record and the visitor that fills it: a new record as the empty standard game,
 * the main line built and played move by move, the appending getMoves, observer timing,
 * initial-state set-up with its hand recount and two failure paths, and the stream printers. The
 * VisitedRecord fixture hands one Record and one position to a RecordVisitor. Each test then adds
 * moves only through addMoveAndAdvance and inspects the record, the position or the printed text.
 * Boards are compared by their printed text rather than field by field.
 */
#include "record/record.h"

#include "record/csa.h"
#include "record/record_visitor.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zuk::record {
namespace {

using state::SimpleState;

// From the standard position: BLACK's pawn 77 to 76, WHITE's pawn 33 to 34, then BLACK's bishop
// from 88 captures the bishop on 22 and promotes, so the third move carries PBISHOP as its type
// and BISHOP as the captured type.
const Move P7776(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
const Move P3334(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE);
const Move B8822(Position(8, 8), Position(2, 2), PBISHOP, BISHOP, true, BLACK);

// Printed text is the comparison key for boards here, and the printer test builds its expected
// output from it.
std::string printedBoard(const SimpleState& s) {
  std::ostringstream os;
  os << s;
  return os.str();
}

// Members are declared before the visitor, so both pointers given in the constructor refer to
// members that already exist; the visitor writes into this record and plays on this position.
struct VisitedRecord {
  Record record;
  SimpleState position{state::HIRATE};
  RecordVisitor visitor;
  VisitedRecord() {
    visitor.setRecord(&record);
    visitor.setState(&position);
  }
};

// A new record holds only the root node. moveRecord answers null for any index with no move, -1
// included, while nodeRecord throws out_of_range, so the two accessors differ on bad indices.
TEST(RecordTest, NewRecordIsTheEmptyStandardGame) {
  const Record record;
  EXPECT_TRUE(record.moves().empty());
  std::vector<Move> moves;
  std::vector<int> seconds;
  record.getMoves(moves, seconds);
  EXPECT_TRUE(moves.empty() && seconds.empty());
  EXPECT_EQ(printedBoard(record.initialState()), printedBoard(SimpleState(state::HIRATE)));
  EXPECT_EQ(record.initialState().turn(), BLACK);
  EXPECT_EQ(record.result(), RESULT_UNKNOWN);
  EXPECT_EQ(record.player(BLACK), "");
  EXPECT_EQ(record.player(WHITE), "");
  EXPECT_EQ(record.version(), "");
  EXPECT_EQ(record.nodeCount(), 1);
  EXPECT_EQ(record.moveRecord(0), nullptr);
  EXPECT_EQ(record.moveRecord(-1), nullptr);
  EXPECT_THROW(record.nodeRecord(1), std::out_of_range);
  EXPECT_THROW(record.nodeRecord(-1), std::out_of_range);
}

// Each addMoveAndAdvance adds one move and one node. Three moves therefore give four nodes: node k
// lists move k as its only child, and move k leads to node k+1. The visitor ends at lastMoveIndex
// 2 and currentNodeIndex 3, and node 3 has no child.
TEST(RecordTest, VisitorBuildsTheMainLineAndPlaysIt) {
  VisitedRecord v;
  for (Move m : {P7776, P3334, B8822}) v.visitor.addMoveAndAdvance(m);
  const Record& record = v.record;
  EXPECT_EQ(record.nodeCount(), 4);
  EXPECT_EQ(record.moveRecordCount(), 3);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(record.nodeRecord(k).moveIndices(), std::vector<int>{k});
    EXPECT_EQ(record.moveRecord(k)->nodeIndex(), k + 1);
  }
  EXPECT_TRUE(record.nodeRecord(3).moveIndices().empty());
  EXPECT_EQ(v.visitor.lastMoveIndex(), 2);
  EXPECT_EQ(v.visitor.currentNodeIndex(), 3);
  EXPECT_EQ(record.moves(), (std::vector<Move>{P7776, P3334, B8822}));
  EXPECT_EQ(record.moveRecord(-1), nullptr);
  EXPECT_EQ(record.moveRecord(3), nullptr);

  // The visitor's position followed the moves: the capture put a bishop into BLACK's hand.
  EXPECT_EQ(v.position.turn(), WHITE);
  EXPECT_EQ(v.position.handCount(BLACK, BISHOP), 1);
  // The promoted bishop stands where the captured one stood.
  EXPECT_EQ(v.position.boardWord(Position(2, 2)).ptypeO(), newPtypeO(BLACK, PBISHOP));
  EXPECT_TRUE(v.position.isConsistent(true));
}

// A pass changes only the side to move, so turning the side back must give the board text from
// before the pass.
TEST(RecordTest, PassFlipsTheSideOnly) {
  VisitedRecord v;
  const std::string before = printedBoard(v.position);
  v.visitor.addMoveAndAdvance(Move::makePass(BLACK));
  EXPECT_EQ(v.position.turn(), WHITE);
  SimpleState flipped = v.position;
  flipped.setTurn(BLACK);
  EXPECT_EQ(printedBoard(flipped), before);
  EXPECT_EQ(v.record.moves(), std::vector<Move>{Move::makePass(BLACK)});
}

// getMoves appends after what the lists already hold. The second move had no time, comment or info
// set, so it contributes 0, "" and value 0: seconds become {-1, 7, 0}.
TEST(RecordTest, GetMovesAppendsToTheCallersLists) {
  VisitedRecord v;
  v.visitor.addMoveAndAdvance(P7776);
  v.record.moveRecord(0)->setTime(7);
  v.record.moveRecord(0)->comment() = "note";
  v.record.moveRecord(0)->info().value = 85;
  v.visitor.addMoveAndAdvance(P3334);
  std::vector<Move> moves = {MOVE_INVALID};
  std::vector<int> seconds = {-1};
  std::vector<std::string> comments = {"old"};
  std::vector<SearchInfo> infos(1);
  v.record.getMoves(moves, seconds, comments, infos);
  EXPECT_EQ(moves, (std::vector<Move>{MOVE_INVALID, P7776, P3334}));
  EXPECT_EQ(seconds, (std::vector<int>{-1, 7, 0}));
  EXPECT_EQ(comments, (std::vector<std::string>{"old", "note", ""}));
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[1].value, 85);
  EXPECT_EQ(infos[2].value, 0);
}

// Notes the side to move at each notification, which shows whether update runs before or after the
// move is played.
class CountingObserver : public RecordVisitorObserver {
 public:
  explicit CountingObserver(std::vector<Player>* seen) : seen_(seen) {}
  void update(RecordVisitor* visitor) override { seen_->push_back(visitor->state()->turn()); }

 private:
  std::vector<Player>* seen_;
};

// After P7776 WHITE is to move, and after P3334 BLACK is, so {WHITE, BLACK} means update runs
// after each move. The null observer must be accepted without adding a call or crashing.
TEST(RecordTest, ObserversSeeEachMoveAfterItIsPlayed) {
  std::vector<Player> seen;
  VisitedRecord v;
  v.visitor.addObserver(std::make_unique<CountingObserver>(&seen));
  v.visitor.addObserver(nullptr);
  v.visitor.addMoveAndAdvance(P7776);
  v.visitor.addMoveAndAdvance(P3334);
  EXPECT_EQ(seen, (std::vector<Player>{WHITE, BLACK}));
}

// Only the two kings and one BLACK gold are placed; WHITE receives every unused piece, so it holds
// 4 - 1 = 3 golds and all 18 pawns. setInitialState recounts the hands and keeps WHITE to move.
TEST(RecordTest, SetInitialStateRecountsTheHands) {
  SimpleState s;
  s.setPiece(BLACK, Position(5, 9), KING);
  s.setPiece(WHITE, Position(5, 1), KING);
  s.setPiece(BLACK, Position(), GOLD);
  s.putRemainingPiecesInHand(WHITE);
  s.setTurn(WHITE);
  Record record;
  record.setInitialState(s);
  const state::NumEffectState initial = record.initialState();
  EXPECT_EQ(initial.handCount(BLACK, GOLD), 1);
  EXPECT_EQ(initial.handCount(WHITE, GOLD), 3);
  EXPECT_EQ(initial.handCount(WHITE, PAWN), 18);
  EXPECT_EQ(initial.turn(), WHITE);
}

// setInitialState itself throws during the recount, while the promoted-in-hand case throws only
// later, from initialState, and also writes a line to stderr.
TEST(RecordTest, InconsistentInitialStateIsReportedAndThrown) {
  // Two unpromoted pawns of one player on a file: the recount of setInitialState refuses them.
  SimpleState twoPawns;
  twoPawns.setPiece(BLACK, Position(5, 5), PAWN);
  twoPawns.setPiece(BLACK, Position(5, 7), PAWN);
  Record record;
  try {
    record.setInitialState(twoPawns);
    FAIL() << "no exception";
  } catch (const csa::CsaIOError& e) {
    EXPECT_STREQ(e.what(), "2FU!");
  }

  // A promoted piece in hand passes the recount but not the consistency check.
  SimpleState promotedInHand;
  promotedInHand.setPiece(BLACK, Position(5, 9), KING);
  promotedInHand.setPiece(WHITE, Position(5, 1), KING);
  promotedInHand.setPiece(BLACK, Position(), PPAWN);
  promotedInHand.putRemainingPiecesInHand(WHITE);
  Record bad;
  bad.setInitialState(promotedInHand);
  // Captures stderr so that the report can be checked instead of printed.
  test::StderrCapture err;
  try {
    (void)bad.initialState();
    FAIL() << "no exception";
  } catch (const csa::CsaIOError& e) {
    EXPECT_STREQ(e.what(), "Record: bad initial state");
  }
  const std::string text = err.text();
  // Only the tail of the captured text is compared, because other output may come before this last
  // line.
  const std::string last = "Record: bad initial state lib/record/record 69\n";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

// Expected layout: the header fields, the initial board, one line per move with its time and
// comment, then the board after the moves and the initial board again. A move with no time or
// comment prints 0 and an empty comment.
TEST(RecordTest, PrinterShowsHeaderMovesAndBothPositions) {
  VisitedRecord v;
  v.record.setVersion("2.2");
  v.record.setPlayer(BLACK, "sente");
  v.record.setPlayer(WHITE, "gote");
  v.visitor.addMoveAndAdvance(P7776);
  v.record.moveRecord(0)->setTime(5);
  v.record.moveRecord(0)->comment() = "first";
  v.visitor.addMoveAndAdvance(P3334);
  std::ostringstream os;
  os << v.record;
  const SimpleState initial(state::HIRATE);
  const std::string expected = "Record(version=2.2,BLACK=sente,WHITE=gote,initial=\n" + printedBoard(initial) + "\n" +
                               "Move(+,PAWN,Position(77)->Position(76)),5,first\n" +
                               "Move(-,PAWN,Position(33)->Position(34)),0,\n" + printedBoard(v.position) +
                               printedBoard(initial) + ")";
  EXPECT_EQ(os.str(), expected);

  std::ostringstream moveRecordText;
  moveRecordText << *v.record.moveRecord(1);
  // A MoveRecord prints the node it leads to; the second move leads to node 2.
  EXPECT_EQ(moveRecordText.str(), "MoveRecord(2)");
}

}  // namespace
}  // namespace zuk::record

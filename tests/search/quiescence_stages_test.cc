// The node body's gates seen through the stage hook: a searcher on the classic evaluation whose
// hook records every step a node runs. This file is the only one that compiles the search with
// that hook.
#include "search/quiescence_search_impl.h"

#include "search/quiescence_search_fixture.h"

#include "checkmate/dual_dfpn.h"
#include "search/quiescence_values.h"
#include "search/simple_hash_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zuk::search {

struct RecordingStageTrace {
  std::vector<std::pair<int, QuiescenceStage>> steps;
  void stage(int ply, QuiescenceStage s) { steps.emplace_back(ply, s); }
  std::vector<QuiescenceStage> at(int ply) const {
    std::vector<QuiescenceStage> out;
    for (const auto& [p, s] : steps)
      if (p == ply) out.push_back(s);
    return out;
  }
};

ZUK_INSTANTIATE_TRACED_QUIESCENCE_SEARCH(eval::ProgressEval, RecordingStageTrace);

namespace {

using namespace quiescence_search_fixture;
using eval::ProgressEval;
using S = QuiescenceStage;
using TracedSearch = QuiescenceSearch<ProgressEval, RecordingStageTrace>;

class QuiescenceStages : public QuiescenceEvalFixture {
 protected:
  void SetUp() override { setUpEvaluations(test::classicPieceWeights(), 256); }
};

std::string names(const std::vector<S>& stages) {
  std::string out;
  for (const S s : stages) out += std::to_string(static_cast<int>(s)) + " ";
  return out;
}

// A position reached by moves made inside the search: the searcher starts `before` plies above
// the first of them, so the node's ply is `before` plus the number of moves.
struct TracedNode {
  TracedNode(const std::string& sfen, const std::vector<std::string>& moves, bool turned, int before,
             checkmate::DualDfpn* dfpn = nullptr)
      : state(after(sfen, {}, turned), dfpn), table(1000), searcher(state, table) {
    for (int i = 0; i < before; ++i) state.pathKey.pushMove(Move::makePass(BLACK));
    NumEffectState original(test::stateFromSfen(sfen));
    for (const std::string& text : moves) {
      const Move m = record::usi::strToMove(text, original);
      original.makeMove(m);
      last = turned ? test::flipped(m) : m;
      state.pushPath(last);
      state.state.makeMove(last);
      state.repetitionCounter.push(state.state);
    }
    if (moves.empty()) last = Move::makePass(alt(state.state.turn()));
  }
  // The node searched on the window given in BLACK's view and turned for WHITE.
  int search(int depthLimit, int alpha, int beta, int additionalDepth) {
    searcher.setDepthLimit(depthLimit);
    ProgressEval eval(state.state);
    const StateSnapshot snapshot(state);
    const int value = state.state.turn() == BLACK
                          ? searcher.searchNode<BLACK>(alpha, beta, eval, last, additionalDepth, 0)
                          : searcher.searchNode<WHITE>(-alpha, -beta, eval, last, additionalDepth, 0);
    snapshot.expectUnchanged(state, "traced node");
    return value;
  }
  int ply() const { return searcher.depth(); }
  std::vector<S> stages() { return searcher.trace().at(ply()); }

  SearchState2Core state;
  SimpleHashTable table;
  TracedSearch searcher;
  Move last;
};

constexpr int FULL = quiescence_values::WINDOW_BOUND;

// The depth gate: how the node stands, by remaining depth r, additional depth and the kind of
// the move that led to it. The searcher starts 4 plies above the node, so r = limit - 5.
TEST_F(QuiescenceStages, DepthGate) {
  struct Row {
    const char* name;
    int r, additional;
    const char* sfen;  // WHITE moves the last move
    const char* lastMove;
    S expected;
  };
  const char* quietSfen = "3gk4/9/9/9/9/9/9/9/4K4 w - 1";
  const char* captureSfen = "3gk4/3P5/9/9/9/9/9/9/4K4 w - 1";
  const char* kingCaptureSfen = "4k4/4P4/9/9/9/9/9/9/4K4 w - 1";
  const Row rows[] = {
      {"far below the horizon", -2, 0, quietSfen, "6a6b", S::FINAL_VALUE},
      {"additional depth capped at 2", -4, 3, quietSfen, "5a4a", S::FINAL_VALUE},
      {"depth left", 1, 0, captureSfen, "6a6b", S::MAIN_STAND},
      {"no additional depth", 0, 0, quietSfen, "6a6b", S::FINAL_VALUE},
      {"quiet king move", -1, 1, quietSfen, "5a4a", S::TAKE_BACK_STAND},
      {"additional depth used up", -1, 1, quietSfen, "6a6b", S::FINAL_VALUE},
      {"quiet move", 0, 1, quietSfen, "6a6b", S::TAKE_BACK_STAND},
      {"king capture", 0, 1, kingCaptureSfen, "5a5b", S::TAKE_BACK_STAND},
      {"other capture", 0, 1, captureSfen, "6a6b", S::FINAL_VALUE},
  };
  for (const Row& row : rows) {
    for (bool turned : {false, true}) {
      TracedNode node(row.sfen, {row.lastMove}, turned, 4);
      node.search(row.r + 5, -FULL, FULL, row.additional);
      const std::vector<S> stages = node.stages();
      ASSERT_FALSE(stages.empty()) << row.name;
      EXPECT_EQ(stages.front(), row.expected) << row.name << (turned ? " (turned)" : "") << ": " << names(stages);
      if (row.expected == S::FINAL_VALUE) {
        EXPECT_EQ(stages.size(), 1u) << row.name << ": no move stage after it";
      }
    }
  }
}

// Which stages run, by ply q and remaining depth r (the moves that led to the node given).
TEST_F(QuiescenceStages, StageGating) {
  const std::vector<S> root = {S::MAIN_STAND,
                               S::KILLERS,
                               S::CAPTURE_ROOK,
                               S::CAPTURE_BISHOP,
                               S::CAPTURE_GOLD,
                               S::CAPTURE_SILVER,
                               S::CAPTURE_KNIGHT,
                               S::CAPTURE_LANCE,
                               S::CHECKS,
                               S::ATTACK_PINNED,
                               S::DROP_MAJOR,
                               S::CAPTURE_PAWN,
                               S::PROMOTIONS,
                               S::ESCAPE_ATTACKED,
                               S::ATTACK_MAJOR,
                               S::ATTACK_KING_NEIGHBOURHOOD,
                               S::ATTACK_GOLD_SILVER,
                               S::ATTACK_KNIGHT,
                               S::ADVANCE_BISHOP};
  std::vector<S> rootFive = root;
  std::erase(rootFive, S::ATTACK_PINNED);
  std::vector<S> plyTwo = {S::MAIN_STAND,     S::KILLERS,      S::RECAPTURES,     S::CAPTURE_ROOK,
                           S::CAPTURE_BISHOP, S::CAPTURE_GOLD, S::CAPTURE_SILVER, S::CAPTURE_KNIGHT,
                           S::CAPTURE_LANCE,  S::CHECKS,       S::PROMOTIONS,     S::ESCAPE_FROM_LAST_MOVE};
  std::vector<S> plyTwoKingOut = plyTwo;
  plyTwoKingOut.push_back(S::KING_MOVES);
  struct Row {
    const char* name;
    const char* sfen;
    std::vector<std::string> moves;
    int before, limit, additional;
    std::vector<S> expected;
  };
  const char* kings = "3gk4/9/9/9/9/9/9/r8/R3K4 b - 1";
  const std::vector<Row> rows = {
      // (At eight plies the root has a record.)
      {"root, seven plies", kings, {}, 0, 7, 0, root},
      {"root, five plies: no pinned pieces", kings, {}, 0, 5, 0, rootFive},
      {"ply 2, r = 2, the king moved in its camp", kings, {"5i4i", "6a6b"}, 0, 4, 0, plyTwo},
      {"ply 2, r = 2, the king moved out of its camp",
       "3gk4/9/9/9/9/9/4K4/r8/R8 b - 1",
       {"5g5f", "6a6b"},
       0,
       4,
       0,
       plyTwoKingOut},
      {"horizon: captures only",
       kings,
       {"5i4i", "6a6b"},
       1,
       3,
       1,
       {S::TAKE_BACK_STAND, S::KILLERS, S::RECAPTURES, S::CAPTURE_ROOK, S::CAPTURE_BISHOP, S::CAPTURE_GOLD,
        S::CAPTURE_SILVER}},
      {"horizon after a rook was taken: the checks too",
       kings,
       {"9i9h", "6a6b"},
       1,
       3,
       1,
       {S::TAKE_BACK_STAND, S::KILLERS, S::RECAPTURES, S::CAPTURE_ROOK, S::CAPTURE_BISHOP, S::CAPTURE_GOLD,
        S::CAPTURE_SILVER, S::CHECKS}},
  };
  for (const Row& row : rows) {
    for (bool turned : {false, true}) {
      TracedNode node(row.sfen, row.moves, turned, row.before);
      node.search(row.limit, -FULL, FULL, row.additional);
      EXPECT_EQ(names(node.stages()), names(row.expected)) << row.name << (turned ? " (turned)" : "");
    }
  }
}

// On a null window a node far below alpha tries only the king moves: the margin at r = 1 is
// 1200 pawn captures over 200, 24576 on the classic evaluation.
TEST_F(QuiescenceStages, NullWindowFutilitySkip) {
  for (bool turned : {false, true}) {
    for (const int gap : {24576, 24577}) {
      TracedNode node("4k4/9/9/9/9/9/9/9/4K4 b - 1", {}, turned, 0);
      const int v = QuiescenceEval<ProgressEval>::value(*std::make_unique<ProgressEval>(node.state.state));
      const int sign = turned ? -1 : 1;
      // BLACK's view: the null window at v + gap; for WHITE the mirror.
      const int bound = sign * (sign * v + gap);
      node.searcher.setDepthLimit(1);
      ProgressEval eval(node.state.state);
      const int value = turned ? node.searcher.searchNode<WHITE>(bound, bound, eval, node.last, 0, 0)
                               : node.searcher.searchNode<BLACK>(bound, bound, eval, node.last, 0, 0);
      EXPECT_EQ(value, v) << gap;
      const std::vector<S> stages = node.stages();
      const bool quiet = std::find(stages.begin(), stages.end(), S::PROMOTIONS) != stages.end();
      EXPECT_EQ(quiet, gap == 24576) << gap << (turned ? " (turned)" : "") << ": " << names(stages);
      EXPECT_NE(std::find(stages.begin(), stages.end(), S::CHECKS), stages.end()) << gap;
    }
  }
}

// A node whose stand value carries a mate threat and that no move improves searches for its own
// mate at the end, with a budget of at least 200 nodes kept in the record it makes for it. A
// null window skips the search.
TEST_F(QuiescenceStages, LateMateSearchBudget) {
  // WHITE threatens G*8h mate; BLACK has no piece to answer with.
  const char* sfen = "8k/9/9/9/9/9/1p7/9/K8 b g 1";
  for (bool turned : {false, true}) {
    const std::string context = turned ? "WHITE" : "BLACK";
    const int sign = turned ? -1 : 1;
    checkmate::DualDfpn dfpn;
    TracedNode node(sfen, {}, turned, 0, &dfpn);
    const int v = ProgressEval(node.state.state).value();
    const int threatened = v - sign * quiescence_values::THREATMATE_SHIFT;
    EXPECT_EQ(node.search(4, -FULL, FULL, 0), threatened) << context;
    std::vector<S> stages = node.stages();
    ASSERT_FALSE(stages.empty()) << context;
    EXPECT_EQ(stages.back(), S::LATE_MATE_SEARCH) << context << ": " << names(stages);
    SimpleHashRecord* record = node.state.recordStack.back();
    ASSERT_NE(record, nullptr) << context;
    EXPECT_EQ(record->qrecord.checkmate_read, 200) << context;
    EXPECT_NE(record->qrecord.lower_depth, 127) << context << ": no mate stored";

    TracedNode narrow(sfen, {}, turned, 0, &dfpn);
    EXPECT_EQ(narrow.search(4, threatened + sign, threatened + sign, 0), threatened) << context;
    stages = narrow.stages();
    EXPECT_EQ(std::find(stages.begin(), stages.end(), S::LATE_MATE_SEARCH), stages.end()) << context;
  }
}

// A node whose position already has a record runs the record's stages: the stored best move
// first, the killers and the stored further moves, the recaptures only while the record holds
// no second move; at r <= 0 nothing runs after the checks near the king.
TEST_F(QuiescenceStages, RecordStageOrder) {
  const char* kings = "3gk4/9/9/9/9/9/9/r8/R3K4 b - 1";
  const std::vector<S> captures = {S::CAPTURE_ROOK,   S::CAPTURE_BISHOP, S::CAPTURE_GOLD, S::CAPTURE_SILVER,
                                   S::CAPTURE_KNIGHT, S::CAPTURE_LANCE,  S::CHECKS};
  auto join = [](std::vector<S> head, const std::vector<S>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<S> plyTwoTail = join(captures, {S::PROMOTIONS, S::ESCAPE_FROM_LAST_MOVE});
  struct Row {
    const char* name;
    std::vector<std::string> moves;
    int before, limit, additional;
    std::vector<std::string> stored;  // the record's moves, in the node's position
    std::vector<S> expected;
  };
  const std::vector<Row> rows = {
      {"root, seven plies, empty record",
       {},
       0,
       7,
       0,
       {},
       join({S::KILLERS, S::RECORD_MOVES},
            join(captures,
                 {S::ATTACK_PINNED, S::DROP_MAJOR, S::CAPTURE_PAWN, S::PROMOTIONS, S::ESCAPE_ATTACKED, S::ATTACK_MAJOR,
                  S::ATTACK_KING_NEIGHBOURHOOD, S::ATTACK_GOLD_SILVER, S::ATTACK_KNIGHT, S::ADVANCE_BISHOP}))},
      {"ply 2, a stored best move: recaptures too",
       {"5i4i", "6a6b"},
       0,
       4,
       0,
       {"9i9h"},
       join({S::BEST_MOVE, S::KILLERS, S::RECORD_MOVES, S::RECAPTURES}, plyTwoTail)},
      {"ply 2, a second stored move: no recaptures",
       {"5i4i", "6a6b"},
       0,
       4,
       0,
       {"9i9h", "4i5i"},
       join({S::BEST_MOVE, S::KILLERS, S::RECORD_MOVES}, plyTwoTail)},
      {"r = 0 after a rook was taken: the checks, then nothing",
       {"9i9h", "6a6b"},
       1,
       3,
       1,
       {},
       {S::KILLERS, S::RECORD_MOVES, S::RECAPTURES, S::CAPTURE_ROOK, S::CAPTURE_BISHOP, S::CAPTURE_GOLD,
        S::CAPTURE_SILVER, S::CHECKS}},
  };
  for (const Row& row : rows) {
    for (bool turned : {false, true}) {
      TracedNode node(kings, row.moves, turned, row.before);
      NumEffectState position(test::stateFromSfen(kings));
      for (const std::string& text : row.moves) position.makeMove(record::usi::strToMove(text, position));
      SimpleHashRecord* record = node.table.allocate(node.state.repetitionCounter.hashHistory().back(), 0);
      ASSERT_NE(record, nullptr);
      for (std::size_t i = 0; i < row.stored.size(); ++i) {
        const Move m = record::usi::strToMove(row.stored[i], position);
        record->qrecord.best_moves[i] = turned ? test::flipped(m) : m;
      }
      node.search(row.limit, -FULL, FULL, row.additional);
      // The depth gate's verdict comes first (each row searches on); the record's stages follow.
      std::vector<S> stages = node.stages();
      ASSERT_FALSE(stages.empty()) << row.name;
      EXPECT_TRUE(stages.front() == S::MAIN_STAND || stages.front() == S::TAKE_BACK_STAND) << row.name;
      stages.erase(stages.begin());
      EXPECT_EQ(names(stages), names(row.expected)) << row.name << (turned ? " (turned)" : "");
    }
  }
}

// With a stored best move, a wide-window node probes each move on a null window at alpha and
// searches it again on the whole window only when the reply beats alpha. The gold takes a
// loose pawn at depth limit 1; the reply is the position's value v after the capture. With
// alpha at v the probe answers v: no second search and no write; with alpha one short of v
// (in the mover's favour) the reply beats it: one more child node (each child visit passes the
// depth gate once), and the bound and the move are written. Without a stored move, or on a
// null window, the capture is searched once.
TEST_F(QuiescenceStages, NullWindowProbeBeforeTheWholeWindow) {
  const char* sfen = "4k4/9/9/9/9/9/4p4/4G4/4K4 b - 1";
  struct Row {
    const char* name;
    bool stored;
    int short_;  // alpha is v less this, in the mover's favour
    bool nullWindow;
    int visits;  // child visits beyond those of the first row; on a null window, in all
    bool written;
  } const rows[] = {
      {"probe answers alpha", true, 0, false, 0, false},
      {"probe beats alpha", true, 1, false, 1, true},
      {"no stored move", false, 1, false, 0, true},
      // The capture cuts at once: one child, no probe.
      {"null window", true, 1, true, 1, true},
  };
  for (bool turned : {false, true}) {
    const int sign = turned ? -1 : 1;
    const NumEffectState root = after(sfen, {}, turned);
    const Move plain = record::usi::strToMove("5h5g", test::stateFromSfen(sfen));
    const Move take = turned ? test::flipped(plain) : plain;
    NumEffectState taken(root);
    taken.makeMove(take);
    ProgressEval afterTake(taken);
    const int v = QuiescenceEval<ProgressEval>::value(afterTake);
    std::size_t base = 0;
    for (const Row& row : rows) {
      const std::string context = std::string(row.name) + (turned ? " (WHITE)" : "");
      TracedNode node(sfen, {}, turned, 0);
      SimpleHashRecord* record = node.table.allocate(node.state.repetitionCounter.hashHistory().back(), 0);
      ASSERT_NE(record, nullptr);
      if (row.stored) record->qrecord.best_moves[0] = take;
      ProgressEval eval(node.state.state);
      const int alpha = v - sign * row.short_;
      const int beta = row.nullWindow ? alpha : sign * FULL;
      ASSERT_LT(sign * QuiescenceEval<ProgressEval>::value(eval), sign * alpha) << context;
      node.searcher.setDepthLimit(1);
      const int value = turned ? node.searcher.searchNode<WHITE>(alpha, beta, eval, node.last, 0, 0)
                               : node.searcher.searchNode<BLACK>(alpha, beta, eval, node.last, 0, 0);
      EXPECT_EQ(value, v) << context;
      const std::size_t visits = node.searcher.trace().at(1).size();
      if (&row == rows) base = visits;
      EXPECT_EQ(visits, (row.nullWindow ? 0 : base) + row.visits) << context;
      if (row.written) {
        EXPECT_EQ(record->qrecord.lower_bound, v) << context;
        EXPECT_EQ(record->qrecord.lower_depth, 1) << context;
        EXPECT_EQ(record->qrecord.best_moves[0], take) << context;
      } else {
        EXPECT_EQ(record->qrecord.lower_depth, QuiescenceRecord::NO_DEPTH) << context;
      }
    }
  }
}

// Under a mate threat stored in the record, a null-window node far below alpha still tries the
// moves that break the threat and the king moves, though it skips every stage between; one
// step closer to alpha the quiet stages run again. WHITE threatens G*8h mate; the margin at
// r = 1 is 24576 on the classic evaluation.
TEST_F(QuiescenceStages, StoredThreatKeepsItsRepliesUnderFutility) {
  const char* sfen = "8k/9/9/9/9/9/1p7/9/K8 b g 1";
  for (bool turned : {false, true}) {
    for (const int gap : {24576, 24577}) {
      const std::string context = std::to_string(gap) + (turned ? " (WHITE)" : "");
      TracedNode node(sfen, {}, turned, 0);
      const Player p = node.state.state.turn();
      SimpleHashRecord* record = node.table.allocate(node.state.repetitionCounter.hashHistory().back(), 0);
      ASSERT_NE(record, nullptr);
      const Move threat = record::usi::strToMove("G*8h", test::stateFromSfen("8k/9/9/9/9/9/1p7/9/K8 w g 1"));
      record->qrecord.threatmate.setStatus(p, THREATMATE);
      record->qrecord.threatmate.threatmate_move[playerToIndex(p)] = turned ? test::flipped(threat) : threat;
      ProgressEval eval(node.state.state);
      const int v = QuiescenceEval<ProgressEval>::value(eval);
      const int sign = turned ? -1 : 1;
      const int bound = sign * (sign * v + gap);
      node.searcher.setDepthLimit(1);
      if (turned)
        node.searcher.searchNode<WHITE>(bound, bound, eval, node.last, 0, 0);
      else
        node.searcher.searchNode<BLACK>(bound, bound, eval, node.last, 0, 0);
      const std::vector<S> stages = node.stages();
      auto ran = [&](S stage) { return std::find(stages.begin(), stages.end(), stage) != stages.end(); };
      EXPECT_TRUE(ran(S::BREAK_THREATMATE)) << context << ": " << names(stages);
      EXPECT_TRUE(ran(S::KING_MOVES)) << context << ": " << names(stages);
      EXPECT_EQ(ran(S::PROMOTIONS), gap == 24576) << context << ": " << names(stages);
      EXPECT_FALSE(ran(S::CHECKS)) << context << ": no checks on a null window under a threat";
    }
  }
}

}  // namespace
}  // namespace zuk::search

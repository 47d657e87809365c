// The staged move generator of the alpha-beta nodes: phase order and the driver protocol, the
// cost rules of every phase under a rating model whose ratings the tests script per move, the
// marker, exchange mode, the root list and the rating inputs taken from the evaluations.
#include "search/move_generator.h"

#include "eval/ml/learned_data_fixture.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "eval/see.h"
#include "move_generation/break_threatmate.h"
#include "record/usi.h"
#include "search/move_generator_fixture.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using state::NumEffectState;
using state::SimpleState;
using move_generator_fixture::drainNode;
using move_generator_fixture::HandedMove;
using move_generator_fixture::ModelScope;
using move_generator_fixture::movesOfPhase;
using move_generator_fixture::Node;
using move_generator_fixture::occurrences;
using move_generator_fixture::ScriptedModel;
using move_generator_fixture::TacticalScene;
using zuk::test::flipped;
using zuk::test::placePiecesRestInHand;

// Reads a move in USI notation against s. The mirrored runs parse on the BLACK position and pass
// the result through flipped, so one text names the same move for either side.
Move usi(const SimpleState& s, const std::string& text) { return record::usi::strToMove(text, s); }

// Every test builds its generator here. The marker tests and the set-up tests reuse one generator
// across several initGenerator calls on purpose, because the marker's stamp carries over from one
// set-up to the next.
std::unique_ptr<MoveGenerator> newGenerator() { return std::make_unique<MoveGenerator>(); }

// One expected handed move and the cost it must carry. A list of these is compared entry by entry,
// in the order the generator hands the moves out.
struct MoveGeneratorExpected {
  Move move;
  int cost;
};

// Order matters: cheapest-first and phase order are part of what is checked. The size check is an
// ASSERT, so a wrong count returns from this helper only and the calling test goes on to its next
// row.
void expectHanded(const std::vector<HandedMove>& handed, const std::vector<MoveGeneratorExpected>& expected,
                  const std::string& label) {
  ASSERT_EQ(handed.size(), expected.size()) << label;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(handed[i].move, expected[i].move) << label << " #" << i;
    EXPECT_EQ(handed[i].cost, expected[i].cost) << label << " #" << i;
  }
}

TEST(MoveGeneratorPhases, NamesInPhaseOrder) {
  // The names are listed in the order the generator runs its phases. Index p must be the name of
  // phase p.
  const char* names[] = {"INITIAL",  "KING_ESCAPE", "TAKEBACK", "BREAK_THREATMATE",
                         "TACTICAL", "SENTINEL",    "TESUJI",   "ALL"};
  for (int p = 0; p < MoveGenerator::PHASE_COUNT; ++p) EXPECT_STREQ(MoveGenerator::phaseName(p), names[p]);
}

// BLACK's king in the corner, checked by a knight that only the pawn in front can take; without
// the gold beside the king it may also step aside.
SimpleState knightCheck(bool kingCanStep) {
  // The WHITE knight on 2g attacks 1i and 3i, so BLACK's king on 1i is in check. A knight check
  // cannot be blocked; the lance on 1h takes that square from the king, and the pawn on 2h is the
  // only piece that can capture.
  std::vector<zuk::test::PlacedPiece> pieces = {
      {BLACK, 1, 9, KING}, {WHITE, 9, 1, KING}, {BLACK, 2, 8, PAWN}, {BLACK, 1, 8, LANCE}, {WHITE, 2, 7, KNIGHT}};
  // With the gold on 2i the king has no free square left, so the pawn capture 2h2g is the single
  // escape.
  if (!kingCanStep) pieces.push_back({BLACK, 2, 9, GOLD});
  SimpleState s = zuk::test::placePieces(pieces);
  // Every piece not placed goes to WHITE's hand, so BLACK has nothing to drop.
  s.putRemainingPiecesInHand(WHITE);
  s.recomputeHandsAndPawnFiles();
  return s;
}

TEST(MoveGeneratorPhases, NodeInCheckYieldsItsEscapesAndThenNothing) {
  const struct {
    const char* label;
    bool kingCanStep;
    int limit;
    int captureRating;
    std::vector<std::pair<const char*, int>> expected;
  } rows[] = {
      // One escape costs 20 whatever the model says of it.
      {"single", false, 150, 0, {{"2h2g", 20}}},
      // Several: the model's escape costs, never above the limit, cheapest first.
      {"two at 150", true, 150, 900, {{"2h2g", 122}, {"1i2i", 150}}},
      {"two at 1000", true, 1000, 900, {{"2h2g", 122}, {"1i2i", 203}}},
  };
  // Each row runs twice: on the BLACK position and on its mirror, where WHITE is the side in
  // check. Both colours of the templated code are covered by the same expectations.
  for (const auto& row : rows) {
    for (const bool mirrored : {false, true}) {
      const SimpleState black = knightCheck(row.kingCanStep);
      const SimpleState s = mirrored ? flipped(black) : black;
      const auto moveOf = [&](const char* text) { return mirrored ? flipped(usi(black, text)) : usi(black, text); };
      // Only the pawn capture gets the row's rating; every other move keeps the model's default.
      // In the "two at" rows, 900 on the capture gives 122, and the king step costs 203. At limit
      // 150 that 203 is cut to 150, while at limit 1000 it stays 203.
      const ScriptedModel model({{moveOf("2h2g"), row.captureRating}});
      const ModelScope scope(model);
      const Node node(s);
      // A precondition of the rows: the node must be in check, or the KING_ESCAPE phase would not
      // be the one under test.
      ASSERT_EQ(node.record.qrecord.in_check, 1);
      auto generator = newGenerator();
      node.initGenerator(*generator, row.limit);
      std::vector<HandedMove> handed;
      move_generator_fixture::pull(*generator, *node.search, true, handed);
      std::vector<MoveGeneratorExpected> expected;
      for (const auto& [text, cost] : row.expected) expected.push_back({moveOf(text), cost});
      const std::string label = std::string(row.label) + (mirrored ? " WHITE" : " BLACK");
      expectHanded(handed, expected, label);
      for (const HandedMove& h : handed) EXPECT_EQ(h.phase, MoveGenerator::KING_ESCAPE) << label;
      // Once the escapes are handed out the generator is FINISHED. A further nextMove returns the
      // pair (MOVE_INVALID, 0), and tried equals the number of moves handed out.
      EXPECT_EQ(generator->phase, MoveGenerator::FINISHED) << label;
      const rating::MoveLogProb after =
          mirrored ? generator->nextMove<WHITE>(*node.search) : generator->nextMove<BLACK>(*node.search);
      EXPECT_EQ(after, rating::MoveLogProb(MOVE_INVALID, 0)) << label;
      EXPECT_EQ(generator->tried, static_cast<int>(handed.size())) << label;
    }
  }
}

TEST(MoveGeneratorPhases, TakebackKeepsCostsUpToTheSmallerOfLimitAnd200) {
  const TacticalScene scene;
  const Move pawn = scene.move("4f4e");
  const Move gold = scene.move("3f4e");
  const struct {
    int limit;
    // The rows follow from these costs. At limit 150 the pawn's 190 is over the cap, so only the
    // gold's 137 is kept. A rating of 0 gives 223, which is over 200 and drops out even at limit
    // 1000. When both moves are kept, the cheaper one comes first.
    int pawnRating;  // take-back costs: rating 0 -> 223, 300 -> 190, 500 -> 137
    int goldRating;
    std::vector<MoveGeneratorExpected> expected;
  } rows[] = {
      {150, 300, 500, {{gold, 137}}},
      {500, 300, 0, {{pawn, 190}}},
      {500, 300, 500, {{gold, 137}, {pawn, 190}}},
      {500, 500, 300, {{pawn, 137}, {gold, 190}}},
      {1000, 0, 0, {}},
  };
  for (const auto& row : rows) {
    const ScriptedModel model({{pawn, row.pawnRating}, {gold, row.goldRating}});
    const ModelScope scope(model);
    const Node node = scene.node();
    auto generator = newGenerator();
    node.initGenerator(*generator, row.limit);
    const std::vector<HandedMove> handed = drainNode(*generator, *node.search);
    const std::string label = "limit " + std::to_string(row.limit) + " ratings " + std::to_string(row.pawnRating) +
                              "/" + std::to_string(row.goldRating);
    // Only the TAKEBACK moves are compared, since a recapture left out here may still come from a
    // later phase.
    expectHanded(movesOfPhase(handed, MoveGenerator::TAKEBACK), row.expected, label);
    // Nothing comes before the take-backs at a node not in check.
    if (!row.expected.empty()) {
      EXPECT_EQ(handed.front().phase, MoveGenerator::TAKEBACK) << label;
    }
  }
}

TEST(MoveGeneratorPhases, NoTakebackAfterAPassOrWithoutHistory) {
  const TacticalScene scene;
  // Every move rates 900, so costs cannot keep the recaptures out. If TAKEBACK hands out nothing,
  // the cause is the missing or passed last move.
  const ScriptedModel model({}, 900);
  const ModelScope scope(model);
  // WHITE is put to move and then passes, so the node has BLACK to move and a pass as its last
  // move.
  SimpleState whiteToMove = scene.after;
  whiteToMove.setTurn(WHITE);
  const Node afterPass(whiteToMove, Move::makePass(WHITE));
  // The same position with no last move at all.
  const Node noHistory(scene.after);
  for (const Node* node : {&afterPass, &noHistory}) {
    auto generator = newGenerator();
    node->initGenerator(*generator, 1000);
    const std::vector<HandedMove> handed = drainNode(*generator, *node->search);
    EXPECT_TRUE(movesOfPhase(handed, MoveGenerator::TAKEBACK).empty());
    // The recaptures are still found, by the later phases.
    EXPECT_EQ(occurrences(handed, scene.move("4f4e")), 1);
  }
}

TEST(MoveGeneratorPhases, TacticalTakesAttackedPiecesButNoPawnAndNothingAbove200) {
  const TacticalScene scene;
  const Move bishop = scene.move("7f7e");
  const Move pawn = scene.move("8f8e");
  const Move gold = scene.move("2h2c+");
  // Plain costs: rating 900 -> 120, 500 -> 200, 400 -> 230; the take-backs stay out (rating 0).
  const ScriptedModel model({{bishop, 500}, {pawn, 900}, {gold, 400}});
  const ModelScope scope(model);
  const Node node = scene.node();
  auto generator = newGenerator();
  node.initGenerator(*generator, 1000);
  const std::vector<HandedMove> handed = drainNode(*generator, *node.search);
  expectHanded(movesOfPhase(handed, MoveGenerator::TACTICAL), {{bishop, 200}}, "tactical");
  for (const Move m : {pawn, gold}) {
    ASSERT_EQ(occurrences(handed, m), 1) << m;
    const auto found = std::find_if(handed.begin(), handed.end(), [&](const HandedMove& h) { return h.move == m; });
    EXPECT_EQ(found->phase, MoveGenerator::ALL) << m;
  }
  EXPECT_TRUE(movesOfPhase(handed, MoveGenerator::TESUJI).empty());
}

TEST(MoveGeneratorPhases, DearCaptureComesFromAllLoweredTo400FromLimit400) {
  const TacticalScene scene;
  const Move bishop = scene.move("7f7e");
  // Plain cost 262 keeps it out of TACTICAL; every other move rates higher, so in ALL it ranks
  // low enough to cost more than the limit before the lowering.
  const ScriptedModel model({{bishop, 300}}, 1000);
  const ModelScope scope(model);
  const struct {
    int limit;
    int expectedCost;  // -1: not handed out
  } rows[] = {{400, 400}, {399, -1}};
  for (const auto& row : rows) {
    const Node node = scene.node();
    auto generator = newGenerator();
    node.initGenerator(*generator, row.limit);
    const std::vector<HandedMove> handed = drainNode(*generator, *node.search);
    const auto found =
        std::find_if(handed.begin(), handed.end(), [&](const HandedMove& h) { return h.move == bishop; });
    if (row.expectedCost < 0) {
      EXPECT_EQ(found, handed.end()) << row.limit;
      continue;
    }
    ASSERT_NE(found, handed.end()) << row.limit;
    EXPECT_EQ(found->phase, MoveGenerator::ALL);
    EXPECT_EQ(found->cost, row.expectedCost);
  }
}

// WHITE's king on 5a faces BLACK's rook on 5i through BLACK's silver on 5e; BLACK's gold on 3c
// can step next to the king.
SimpleState lineToTheKing() {
  // The silver on 5e stands between the rook on 5i and WHITE's king on 5a. Moving the silver off
  // file 5 uncovers a check.
  return placePiecesRestInHand(
      {{BLACK, 9, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 5, 9, ROOK}, {BLACK, 5, 5, SILVER}, {BLACK, 3, 3, GOLD}},
      WHITE, BLACK);
}

TEST(MoveGeneratorPhases, AllLowersQuietChecksOnlyWithRelaxedCosts) {
  const SimpleState black = lineToTheKing();
  const struct {
    const char* move;
    bool check;
  } moves[] = {
      {"3c4b", true},   // the gold steps next to the king
      {"5e4d", true},   // the silver leaves the line and uncovers the rook
      {"5e6f", true},   // the same, backward
      {"5e5d", false},  // the silver stays on the line
      {"9i9h", false},
  };
  for (const bool mirrored : {false, true}) {
    const SimpleState s = mirrored ? flipped(black) : black;
    const auto moveOf = [&](const char* text) { return mirrored ? flipped(usi(black, text)) : usi(black, text); };
    // Rated below every other move, so each costs more than the limit of 450 before lowering.
    std::vector<std::pair<Move, int>> ratings;
    for (const auto& m : moves) ratings.push_back({moveOf(m.move), -100});
    // Every move outside the list rates 0 and the listed moves rate -100. The listed moves
    // therefore rank last, and their plain costs exceed the limit of 450.
    const ScriptedModel model(ratings, 0);
    const ModelScope scope(model);
    for (const bool relax : {true, false}) {
      const Node node(s);
      auto generator = newGenerator();
      node.initGenerator(*generator, 450, relax);
      const std::vector<HandedMove> handed = drainNode(*generator, *node.search);
      for (const auto& m : moves) {
        const std::string label = std::string(m.move) + (relax ? " relaxed" : " strict") + (mirrored ? " WHITE" : "");
        const Move move = moveOf(m.move);
        const auto found =
            std::find_if(handed.begin(), handed.end(), [&](const HandedMove& h) { return h.move == move; });
        // With relaxed costs, a checking move is lowered to 400, under the limit, and comes from
        // ALL. In strict mode, and for non-checks in either mode, the cost stays over 450 and the
        // move is never handed out.
        if (relax && m.check) {
          ASSERT_NE(found, handed.end()) << label;
          EXPECT_EQ(found->cost, 400) << label;
          EXPECT_EQ(found->phase, MoveGenerator::ALL) << label;
        } else {
          EXPECT_EQ(found, handed.end()) << label;
        }
      }
    }
  }
}

// The cases cover two kinds of check: a direct attack (3c4b lands next to the king) and an
// uncovered line (the silver leaves file 5). A move counts as no check when the silver stays on
// the file, when the rook moves along or off the file behind the silver, or when the gold lands
// out of the king's reach.
TEST(MoveGeneratorPhases, ChecksForCostsFollowTheAttackAndTheUncoveredLine) {
  const SimpleState black = lineToTheKing();
  const struct {
    const char* move;
    bool check;
  } rows[] = {
      {"3c4b", true},  {"3c3b", false}, {"5e4d", true},  {"5e6f", true},
      {"5e5d", false}, {"5i5h", false}, {"5i4i", false},
  };
  for (const bool mirrored : {false, true}) {
    const NumEffectState state(mirrored ? flipped(black) : black);
    for (const auto& row : rows) {
      const Move move = mirrored ? flipped(usi(black, row.move)) : usi(black, row.move);
      const bool check = mirrored ? givesCheckForCosts<WHITE>(state, move) : givesCheckForCosts<BLACK>(state, move);
      EXPECT_EQ(check, row.check) << row.move << (mirrored ? " WHITE" : "");
    }
  }
  // No opponent king, no check.
  const NumEffectState kingless(zuk::test::placePieces({{BLACK, 9, 9, KING}, {BLACK, 3, 3, GOLD}}));
  EXPECT_FALSE(givesCheckForCosts<BLACK>(kingless, usi(kingless, "3c4b")));
}

// One generator serves all three rows. Each set-up with the table move must hand that move out
// nowhere. The following set-up without a table move must hand it out exactly once, from its own
// phase. This shows the mark does not outlive its set-up.
TEST(MoveGeneratorMarker, TableMoveNeverComesFromTheMarkingPhasesAndIsForgottenAtTheNextNode) {
  const TacticalScene scene;
  const struct {
    const char* move;
    int phase;
  } rows[] = {{"4f4e", MoveGenerator::TAKEBACK}, {"7f7e", MoveGenerator::TACTICAL}, {"5i6h", MoveGenerator::ALL}};
  std::vector<std::pair<Move, int>> ratings;
  // All three moves rate 500 and the rest rate 0, so each one reaches its own phase within the
  // limit of 1000.
  for (const auto& row : rows) ratings.push_back({scene.move(row.move), 500});
  const ScriptedModel model(ratings, 0);
  const ModelScope scope(model);
  const Node node = scene.node();
  auto generator = newGenerator();
  for (const auto& row : rows) {
    const Move tableMove = scene.move(row.move);
    node.initGenerator(*generator, 1000, true, tableMove);
    EXPECT_EQ(occurrences(drainNode(*generator, *node.search), tableMove), 0) << row.move;
    node.initGenerator(*generator, 1000);
    const std::vector<HandedMove> next = drainNode(*generator, *node.search);
    ASSERT_EQ(occurrences(next, tableMove), 1) << row.move;
    EXPECT_EQ(occurrences(movesOfPhase(next, row.phase), tableMove), 1) << row.move;
  }
}

TEST(MoveGeneratorMarker, MarksLastOneGenerationAndTheTableClearsAfterStamp255) {
  const TacticalScene scene;
  const Move pawn = scene.move("4f4e");
  const Move drop = usi(scene.before, "G*5e");  // WHITE's drop onto the same row of squares
  const Move promoting = scene.move("2h2c+");
  const Move late = usi(scene.after, "9e8c+");
  MoveMarker marker;
  // A fresh marker starts at stamp 1. registerIfNew returns true the first time it sees a move and
  // false on a repeat within the same generation.
  EXPECT_EQ(marker.stamp(), 1);
  EXPECT_TRUE(marker.registerIfNew(scene.after, pawn));
  EXPECT_FALSE(marker.registerIfNew(scene.after, pawn));
  EXPECT_TRUE(marker.isMarked(scene.after, pawn));
  // Other pieces onto the same square, and the other promotion form, are other moves.
  EXPECT_FALSE(marker.isMarked(scene.after, scene.move("3f4e")));
  EXPECT_FALSE(marker.isMarked(scene.after, Move::makeDirect(promoting.intValue() ^ move_generation::PROMOTE_FLIP)));
  EXPECT_TRUE(marker.registerIfNew(scene.after, promoting));
  // The drop is looked up and registered against the position before WHITE's move. A drop counts
  // as a move apart from the board moves marked on the same square.
  EXPECT_FALSE(marker.isMarked(scene.before, drop));
  EXPECT_TRUE(marker.registerIfNew(scene.before, drop));
  // Each new generation forgets the marks of the one before. 254 steps take the stamp from 1 to
  // 255.
  for (int i = 0; i < 254; ++i) {
    marker.newGeneration();
    ASSERT_FALSE(marker.isMarked(scene.after, pawn)) << i;
  }
  EXPECT_EQ(marker.stamp(), 255);
  EXPECT_TRUE(marker.registerIfNew(scene.after, late));
  // Past 255 the stamp wraps back to 1 and the table is cleared. Without the clearing, the pawn
  // mark made under the earlier stamp 1 would count as marked again.
  marker.newGeneration();
  EXPECT_EQ(marker.stamp(), 1);
  // Marked under stamp 1 before the wrap: gone, as is the mark of the last generation.
  EXPECT_FALSE(marker.isMarked(scene.after, pawn));
  EXPECT_FALSE(marker.isMarked(scene.after, promoting));
  EXPECT_FALSE(marker.isMarked(scene.before, drop));
  EXPECT_FALSE(marker.isMarked(scene.after, late));
}

TEST(MoveGeneratorMarker, EverySetUpStartsAGeneration) {
  const TacticalScene scene;
  const Node node = scene.node();
  auto generator = newGenerator();
  EXPECT_EQ(generator->marker.stamp(), 1);
  const Move tableMove = scene.move("4f4e");
  // The first set-up moves the stamp from 1 to 2 and marks the table move under 2.
  node.initGenerator(*generator, 1000, true, tableMove);
  EXPECT_EQ(generator->marker.stamp(), 2);
  EXPECT_TRUE(generator->marker.isMarked(node.state, tableMove));
  // 253 more set-ups take the stamp from 2 to 255. The next one wraps to 1 and clears the table,
  // so the table move marked earlier is gone.
  for (int i = 0; i < 253; ++i) node.initGenerator(*generator, 1000);
  EXPECT_EQ(generator->marker.stamp(), 255);
  node.initGenerator(*generator, 1000);
  EXPECT_EQ(generator->marker.stamp(), 1);
  EXPECT_FALSE(generator->marker.isMarked(node.state, tableMove));
}

// BLACK's gold beside its king can take the pawn WHITE just pushed to 4g; WHITE threatens a gold
// drop on 5g.
struct ThreatScene {
  // The position before WHITE's pawn push, with WHITE to move. Both the last move and the threat
  // are parsed against it.
  SimpleState before;
  Move lastMove;
  Move threat;

  ThreatScene() {
    before = placePiecesRestInHand({{BLACK, 5, 9, KING},
                                    {WHITE, 5, 1, KING},
                                    {BLACK, 5, 8, GOLD},
                                    {WHITE, 4, 6, PAWN},
                                    {BLACK, 9, 7, PAWN},
                                    {BLACK, 2, 8, ROOK}},
                                   WHITE, WHITE);
    lastMove = usi(before, "4f4g");
    // A WHITE drop. It is stored as the threat recorded for BLACK, the side to move at the node.
    threat = usi(before, "G*5g");
  }
};

TEST(MoveGeneratorPhases, BreakThreatmateMayRepeatEarlierMovesAndHidesItsOwnFromLaterPhases) {
  const ThreatScene scene;
  Node node(scene.before, scene.lastMove);
  const Move recapture = usi(node.state, "5h4g");
  const ScriptedModel model({{recapture, 500}}, 500);
  const ModelScope scope(model);
  // The threat is stored after the Node is built and before the set-up, so the set-up reads it.
  node.record.qrecord.threatmate.threatmate_move[playerToIndex(BLACK)] = scene.threat;
  auto generator = newGenerator();
  node.initGenerator(*generator, 1000, true, recapture);
  const std::vector<HandedMove> handed = drainNode(*generator, *node.search);
  // The table move is kept out of TAKEBACK but not out of BREAK_THREATMATE.
  EXPECT_TRUE(movesOfPhase(handed, MoveGenerator::TAKEBACK).empty());
  rating::LogProbVector reference;
  // BREAK_THREATMATE must hand out exactly this list, in this order and at these costs.
  move_generation::generateBreakThreatmate<BLACK>(1000, node.state, scene.threat, reference);
  const std::vector<HandedMove> breaking = movesOfPhase(handed, MoveGenerator::BREAK_THREATMATE);
  ASSERT_EQ(breaking.size(), reference.size());
  for (std::size_t i = 0; i < breaking.size(); ++i) {
    EXPECT_EQ(breaking[i].move, reference[i].move) << i;
    EXPECT_EQ(breaking[i].cost, reference[i].logProb) << i;
  }
  EXPECT_GE(occurrences(breaking, recapture), 1);
  // Moves handed out in BREAK_THREATMATE never come again from a later phase. Moves from earlier
  // phases may still repeat in it.
  for (const HandedMove& h : handed) {
    if (h.phase <= MoveGenerator::BREAK_THREATMATE) continue;
    EXPECT_EQ(occurrences(breaking, h.move), 0) << h.move << " again in phase " << h.phase;
  }

  // Without the table move the recapture comes from TAKEBACK and again from BREAK_THREATMATE.
  node.initGenerator(*generator, 1000);
  const std::vector<HandedMove> again = drainNode(*generator, *node.search);
  EXPECT_EQ(occurrences(movesOfPhase(again, MoveGenerator::TAKEBACK), recapture), 1);
  EXPECT_GE(occurrences(movesOfPhase(again, MoveGenerator::BREAK_THREATMATE), recapture), 1);
}

TEST(MoveGeneratorDrivers, AfterTheTacticalPhasesNextMoveRunsTesujiThenAll) {
  const TacticalScene scene;
  // All moves rate 500 and no table move is set, so the late phases have moves to hand out.
  const ScriptedModel model({}, 500);
  const ModelScope scope(model);
  const Node node = scene.node();
  const struct {
    bool exchange;
    int firstLatePhase;
  } rows[] = {{false, MoveGenerator::ALL}, {true, MoveGenerator::TESUJI}};
  for (const auto& row : rows) {
    auto generator = newGenerator();
    node.initGenerator(*generator, 1000, true, MOVE_INVALID, row.exchange);
    std::vector<HandedMove> handed;
    // Pulling through the tactical stage leaves the generator at SENTINEL. The first call after
    // that decides which late phase runs first: ALL without exchange mode, TESUJI with it.
    move_generator_fixture::pull(*generator, *node.search, true, handed);
    EXPECT_EQ(generator->phase, MoveGenerator::SENTINEL) << row.exchange;
    const rating::MoveLogProb first = generator->nextMove<BLACK>(*node.search);
    ASSERT_TRUE(first.move.isNormal()) << row.exchange;
    EXPECT_EQ(generator->phase, row.firstLatePhase) << row.exchange;
  }
}

// The exchange value is taken from the point of view of the side to move; WHITE's value is
// negated, so a gain is positive for both colours. A gain of 0 costs exactly EXCHANGE_COST_BASE,
// and each point of gain lowers the cost by one. A move that loses material gets -1, a value no
// handed cost may match.
int exchangeCost(const NumEffectState& state, Move move) {
  const int value = state.turn() == BLACK ? eval::computeSeeWithPins<BLACK>(state, move)
                                          : -eval::computeSeeWithPins<WHITE>(state, move);
  return value >= 0 ? MoveGenerator::EXCHANGE_COST_BASE - value : -1;
}

TEST(MoveGeneratorPhases, ExchangeModeKeepsMovesThatLoseNothingAt20000LessTheirGain) {
  const TacticalScene scene;
  std::vector<HandedMove> perSide[2];
  for (const bool mirrored : {false, true}) {
    // The mirror node flips both the position and the last move, so WHITE recaptures in it.
    const Node node = mirrored ? Node(flipped(scene.before), flipped(scene.lastMove)) : scene.node();
    auto generator = newGenerator();
    node.initGenerator(*generator, 1000, true, MOVE_INVALID, true);
    const std::vector<HandedMove> handed = drainNode(*generator, *node.search);
    const auto moveOf = [&](const char* text) { return mirrored ? flipped(scene.move(text)) : scene.move(text); };
    // The gold guarded by a silver costs the rook more than it brings.
    EXPECT_EQ(occurrences(handed, moveOf("2h2c+")), 0);
    EXPECT_TRUE(movesOfPhase(handed, MoveGenerator::ALL).empty());
    // Nothing is marked in this mode: a take-back of an attacked piece comes again from TACTICAL.
    for (const char* text : {"4f4e", "3f4e"}) EXPECT_EQ(occurrences(handed, moveOf(text)), 2) << text << mirrored;
    for (const char* text : {"7f7e", "8f8e", "9e8c+"})
      EXPECT_EQ(occurrences(handed, moveOf(text)), 1) << text << mirrored;
    // Every handed cost must equal the base less that move's exchange gain, in either colour.
    for (const HandedMove& h : handed) EXPECT_EQ(h.cost, exchangeCost(node.state, h.move)) << h.move << mirrored;
    // Take-backs largest cost first.
    const std::vector<HandedMove> takeBacks = movesOfPhase(handed, MoveGenerator::TAKEBACK);
    EXPECT_TRUE(std::is_sorted(takeBacks.begin(), takeBacks.end(),
                               [](const HandedMove& a, const HandedMove& b) { return a.cost > b.cost; }));
    // Costs are compared as sorted lists, because the two sides may hand out equal moves in
    // different orders.
    perSide[mirrored ? 1 : 0] = handed;
  }
  // Each side's costs are its own gains: the mirrored node costs the same.
  ASSERT_EQ(perSide[0].size(), perSide[1].size());
  std::vector<int> costs[2];
  for (int side = 0; side < 2; ++side) {
    for (const HandedMove& h : perSide[side]) costs[side].push_back(h.cost);
    std::sort(costs[side].begin(), costs[side].end());
  }
  EXPECT_EQ(costs[0], costs[1]);
}

TEST(MoveGeneratorDrivers, DumpWritesTheCountersAndTheList) {
  const TacticalScene scene;
  const ScriptedModel model({{scene.move("4f4e"), 500}, {scene.move("3f4e"), 300}});
  const ModelScope scope(model);
  const Node node = scene.node();
  auto generator = newGenerator();
  // Only the two take-backs are rated, at 500 and 300. After one tactical move the counters are
  // fixed.
  node.initGenerator(*generator, 500);
  generator->nextTacticalMove<BLACK>(*node.search);
  std::ostringstream list;
  list << generator->moves;
  zuk::test::StderrCapture capture;
  generator->dump();
  // The whole text is pinned down: a counter line, a second line, then the list exactly as its own
  // operator<< prints it. The next check makes sure that printout starts with its type name.
  EXPECT_EQ(capture.text(), "generator 2 index 1 limit 500 tried 1\n2\n" + list.str());
  EXPECT_EQ(list.str().rfind("LogProbVector", 0), 0u);
}

// BLACK's rook on 5f is pinned by WHITE's lance on 5b; WHITE's gold on 3h guards 4h and 4i.
SimpleState pinnedRook(bool checked) {
  // The WHITE gold on 3h guards 4h and 4i, so neither is a square BLACK's king may step onto.
  std::vector<zuk::test::PlacedPiece> pieces = {{BLACK, 5, 9, KING},  {WHITE, 1, 1, KING}, {BLACK, 5, 6, ROOK},
                                                {WHITE, 5, 2, LANCE}, {WHITE, 3, 8, GOLD}, {BLACK, 9, 7, PAWN}};
  // The WHITE knight on 6g attacks 5i and 7i, so it checks BLACK's king.
  if (checked) pieces.push_back({WHITE, 6, 7, KNIGHT});
  SimpleState s = zuk::test::placePieces(pieces);
  s.putRemainingPiecesInHand(WHITE);
  s.recomputeHandsAndPawnFiles();
  return s;
}

TEST(MoveGeneratorRoot, FilterDropsKingStepsOntoAttackedSquaresAndPinnedPiecesLeavingTheirLine) {
  const SimpleState black = pinnedRook(false);
  const struct {
    const char* move;
    bool passes;
  } rows[] = {
      {"5i4h", false}, {"5i6h", true},  {"5f5b+", true}, {"5f5c+", true},
      {"5f5g", true},  {"5f4f", false}, {"5f1f", false}, {"9g9f", true},
  };
  for (const bool mirrored : {false, true}) {
    const NumEffectState state(mirrored ? flipped(black) : black);
    for (const auto& row : rows) {
      const Move move = mirrored ? flipped(usi(black, row.move)) : usi(black, row.move);
      const bool passes = mirrored ? passesRootFilter<WHITE>(state, move) : passesRootFilter<BLACK>(state, move);
      EXPECT_EQ(passes, row.passes) << row.move << (mirrored ? " WHITE" : "");
    }
  }
}

// Sorted, so the std::includes, binary_search and equality checks below can work on the result.
std::vector<Move> movesOf(const rating::LogProbVector& list) {
  std::vector<Move> out;
  for (const rating::MoveLogProb& m : list) out.push_back(m.move);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(MoveGeneratorRoot, GenerateAllGivesLegalMovesOnlyAndInCheckTheEscapes) {
  const ScriptedModel model({}, 200);
  const ModelScope scope(model);
  for (const bool checked : {true, false}) {
    for (const bool mirrored : {false, true}) {
      const SimpleState black = pinnedRook(checked);
      const SimpleState s = mirrored ? flipped(black) : black;
      const Node node(s);
      auto generator = newGenerator();
      // Pin masks left empty, as a stale evaluation might give them: the root filter alone must
      // keep the rook on its line.
      generator->initWith(1200, &node.record, RatingInputs{}, node.state, true, MOVE_INVALID, false);
      rating::LogProbVector out;
      generator->generateAll(node.state.turn(), *node.search, out);
      const std::vector<Move> legal = move_generator_fixture::legalAsGenerated(s);
      const std::vector<Move> got = movesOf(out);
      const std::string label = std::string(checked ? "checked" : "quiet") + (mirrored ? " WHITE" : " BLACK");
      EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << label;
      // In check, the root list must be exactly the legal escapes, and nothing should be left to
      // generate afterwards.
      if (checked) {
        EXPECT_EQ(got, legal) << label;
        EXPECT_EQ(generator->phase, MoveGenerator::FINISHED) << label;
      } else {
        // Three checks run in turn: that the list holds only legal moves, that it holds the
        // capture of the pinner, and finally that it holds every legal move.
        EXPECT_TRUE(std::includes(legal.begin(), legal.end(), got.begin(), got.end())) << label;
        const Move pinnerCapture = mirrored ? flipped(usi(black, "5f5b+")) : usi(black, "5f5b+");
        EXPECT_TRUE(std::binary_search(got.begin(), got.end(), pinnerCapture)) << label;
        // At this limit the model's costs are all affordable: every legal move is there.
        EXPECT_EQ(got, legal) << label;
      }
    }
  }
}

TEST(MoveGeneratorRoot, ACostOfZeroEndsTheTacticalStageAndTheLateStageGoesOnWithTesuji) {
  const TacticalScene scene;
  const ScriptedModel model({}, 500);
  const ModelScope scope(model);
  const Node node = scene.node();
  auto generator = newGenerator();
  node.initGenerator(*generator, 1000);
  // A take-back listed at cost 0 ahead of the others.
  generator->phase = MoveGenerator::TAKEBACK;
  generator->takeBackPhase<BLACK>(*node.search);
  ASSERT_GE(generator->moves.size(), 2u);
  generator->moves[0].logProb = 0;
  const Move stopped = generator->moves[0].move;
  const Move other = generator->moves[1].move;
  rating::LogProbVector out;
  generator->generateAll<BLACK>(*node.search, out);
  const std::vector<Move> got = movesOf(out);
  // The cost-0 entry is not handed out. It ends the take-backs at that point.
  EXPECT_FALSE(std::binary_search(got.begin(), got.end(), stopped));
  // The later take-back is still handed out; the tactical capture comes from ALL instead.
  EXPECT_TRUE(std::binary_search(got.begin(), got.end(), other));
  EXPECT_TRUE(std::binary_search(got.begin(), got.end(), scene.move("7f7e")));
  // generateAll runs past ALL to the end.
  EXPECT_EQ(generator->phase, MoveGenerator::ALL + 1);
}

TEST(MoveGeneratorRoot, GenerateByPhaseListsEachPhaseOnItsOwn) {
  const TacticalScene scene;
  const ScriptedModel model({}, 500);
  const ModelScope scope(model);
  const Node node = scene.node();
  auto generator = newGenerator();
  node.initGenerator(*generator, 1000);
  std::vector<MoveGenerator::PhaseMoves> phases;
  // generateByPhase lists one entry per phase it runs, under that phase's name. INITIAL and
  // SENTINEL never show up. TAKEBACK holds the two recaptures.
  generator->generateByPhase(BLACK, *node.search, phases);
  std::vector<std::string> names;
  for (const auto& p : phases) names.push_back(p.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"KING_ESCAPE", "TAKEBACK", "BREAK_THREATMATE", "TACTICAL", "TESUJI", "ALL"}));
  EXPECT_EQ(phases[1].moves.size(), 2u);
  // Listing by phase leaves the generator's own move list empty.
  EXPECT_TRUE(generator->moves.empty());

  const SimpleState checked = knightCheck(true);
  const Node inCheck(checked);
  inCheck.initGenerator(*generator, 1000);
  phases.clear();
  generator->generateByPhase(BLACK, *inCheck.search, phases);
  // In check only KING_ESCAPE runs. Its two moves are the pawn capture and the king step of
  // knightCheck(true).
  ASSERT_EQ(phases.size(), 1u);
  EXPECT_STREQ(phases[0].name, "KING_ESCAPE");
  EXPECT_EQ(phases[0].moves.size(), 2u);
}

TEST(MoveGeneratorPhases, AFullListTakesNoMore) {
  // More than 500 moves for BLACK, and a take-back onto the pawn WHITE just dropped on 4d.
  const SimpleState before = zuk::test::stateFromSfen("R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 w RBGSNLP3g3n17p 1");
  const Move lastMove = usi(before, "P*4d");
  const ScriptedModel model({}, 1500);
  const ModelScope scope(model);
  const Node node(before, lastMove);
  const struct {
    const char* label;
    bool exchange;
    // Each phase is called through a member pointer, so all four rows take the same fill-and-run
    // steps.
    void (MoveGenerator::*phase)(const SearchState2Core&);
  } rows[] = {
      {"ALL", false, &MoveGenerator::allMovesPhase<BLACK>},
      {"TAKEBACK", false, &MoveGenerator::takeBackPhase<BLACK>},
      {"TAKEBACK by exchange", true, &MoveGenerator::takeBackPhase<BLACK>},
      {"TESUJI by exchange", true, &MoveGenerator::tesujiPhase<BLACK>},
  };
  for (const auto& row : rows) {
    auto generator = newGenerator();
    // The limit of 5000 is over every cost this model gives, so only the full list can stop the
    // phase from adding moves.
    node.initGenerator(*generator, 5000, true, MOVE_INVALID, row.exchange);
    // Entries of an earlier phase, leaving room for one move.
    while (generator->moves.size() < rating::LogProbVector::capacity() - 1)
      generator->moves.pushBack(rating::MoveLogProb(MOVE_INVALID, 1));
    generator->phase = MoveGenerator::ALL;
    (generator.get()->*row.phase)(*node.search);
    EXPECT_EQ(generator->moves.size(), rating::LogProbVector::capacity()) << row.label;
    // Running a phase on its own leaves the phase, the cursor and the limit as they were set.
    EXPECT_EQ(generator->phase, MoveGenerator::ALL) << row.label;
    EXPECT_EQ(generator->cursor, 0u) << row.label;
    EXPECT_EQ(generator->limit, 5000) << row.label;
  }
}

TEST(MoveGeneratorInputs, ProgressFromBothEvaluationsStaysWithin0To15) {
  const struct {
    int blackSide;
    int whiteSide;
    int progress;
  } classic[] = {{0, 0, 0}, {7, 0, 0}, {4, 4, 1}, {60, 67, 15}, {65, 65, 15}, {500, 500, 15}};
  for (const auto& row : classic) {
    eval::ProgressEval e;
    const int stand[2] = {row.blackSide, row.whiteSide};
    const int area[2] = {0, 0};
    static_cast<eval::KingAreaProgress&>(e.progressRecord) = eval::KingAreaProgress(stand, area);
    EXPECT_EQ(ratingInputsOf(e, BLACK).progress, row.progress) << row.blackSide << "+" << row.whiteSide;
  }
  const struct {
    int sum;
    int max;
    int progress;
  } learned[] = {
      {0, 100, 0}, {-40, 100, 0}, {50, 100, 8}, {98, 100, 15}, {1000, 100, 15}, {99, 101, 15},    {2, 4, 8},
      {0, 2, 0},   {1000, 2, 0},  {5, 1, 0},    {5, 0, 0},     {5, -3, 0},      {3000, 3000, 15}, {1499, 3000, 7},
  };
  for (const auto& row : learned)
    EXPECT_EQ(learnedRatingProgress(row.sum, row.max), row.progress) << row.sum << " of " << row.max;
}

TEST(MoveGeneratorInputs, SetUpTakesPinsFromTheEvaluationAndHistoryFromThePath) {
  const TacticalScene scene;
  const ScriptedModel model({}, 500);
  const ModelScope scope(model);
  const Node node = scene.node();
  eval::ProgressEval e;
  // The masks are made up and need not match the position. The test checks they are copied into
  // the context as given, not worked out again from the state.
  e.pinnedPieces[playerToIndex(BLACK)] = PieceMask(0x5);
  e.pinnedPieces[playerToIndex(WHITE)] = PieceMask(0x30);
  const int stand[2] = {40, 50};
  const int area[2] = {10, 0};
  static_cast<eval::KingAreaProgress&>(e.progressRecord) = eval::KingAreaProgress(stand, area);
  auto generator = newGenerator();
  // This set-up uses init with the evaluation. Its arguments pass strict costs, no table move and
  // no exchange mode.
  generator->init(700, &node.record, e, node.state, false, MOVE_INVALID, false);
  EXPECT_EQ(generator->context.myPinned, PieceMask(0x5));
  EXPECT_EQ(generator->context.opPinned, PieceMask(0x30));
  EXPECT_EQ(generator->context.progress, 12);
  EXPECT_EQ(generator->limit, 700);
  EXPECT_FALSE(generator->relaxCosts);
  // The history is compared only after the first tactical move has been requested.
  generator->nextTacticalMove<BLACK>(*node.search);
  EXPECT_EQ(generator->context.history, node.search->path);
}

// The learned evaluation's loaded flags are process-wide: cleared before and after.
class MoveGeneratorLearnedInputs : public zuk::test::LearnedDataTest {};

TEST_F(MoveGeneratorLearnedInputs, PinsComeFromTheObjectAndWithoutProgressWeightsTheStageIsTheOpening) {
  for (const bool mirrored : {false, true}) {
    const SimpleState black = pinnedRook(false);
    const NumEffectState state(mirrored ? flipped(black) : black);
    const Player turn = state.turn();
    const eval::ml::OpenMidEndingEval e(state);
    const RatingInputs inputs = ratingInputsOf(e, turn);
    // The rook's square on 5f, mirrored for the WHITE run. Its piece number must be set in the
    // mask of pinned pieces of the side to move.
    const Position rookSquare = mirrored ? flipped(Position(5, 6)) : Position(5, 6);
    EXPECT_TRUE(inputs.myPinned.test(state.boardWord(rookSquare).number())) << mirrored;
    // With this evaluation, both masks must equal the state's own pinned pieces for each side.
    EXPECT_EQ(inputs.myPinned, state.pinnedPieces(turn)) << mirrored;
    EXPECT_EQ(inputs.opPinned, state.pinnedPieces(alt(turn))) << mirrored;
    // No progress file loaded: a maximum of 0, which must not divide.
    ASSERT_EQ(eval::ml::NewProgress::maxProgress(), 0);
    EXPECT_EQ(inputs.progress, 0) << mirrored;

    const Node node(mirrored ? flipped(black) : black);
    auto generator = newGenerator();
    // A set-up with the learned evaluation must carry the same pins and progress 0 into the
    // generator's context.
    generator->init(800, &node.record, e, node.state, true, MOVE_INVALID, false);
    EXPECT_EQ(generator->context.myPinned, inputs.myPinned) << mirrored;
    EXPECT_EQ(generator->context.progress, 0) << mirrored;
  }
}

}  // namespace
}  // namespace zuk::search

// The move picker of the alpha-beta tree through the real staged generator: the order of its
// stages against a second generator set up the same way, the limits below which it offers
// nothing and at which the pass costs more, the table move (passed over, or a key collision),
// nodes in check or under a mate threat, and the generator pool.
#include "search/alpha_beta2_tree.h"

#include "checkmate/dual_dfpn.h"
#include "record/usi.h"
#include "search/move_generator_fixture.h"
#include "search/simple_hash_table.h"
#include "support/flip.h"
#include "support/position_builder.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

using eval::ProgressEval;
using eval::ml::OpenMidEndingEval;
using rating::MoveLogProb;
using state::SimpleState;
using move_generator_fixture::HandedMove;
using Scene = move_generator_fixture::TacticalScene;

// The answer the picker gives once it has nothing left. pickAll stops at the first answer whose
// logProb is not above zero and then checks that a further pick still gives exactly this value.
const MoveLogProb NO_MOVE(MOVE_INVALID, 0);

// USI text is read against the state it is passed, so a move must be parsed in the position where
// it is played, for example the knight's check against `before` and the replies against `after`.
Move pickerUsiMove(const SimpleState& s, const std::string& text) { return record::usi::strToMove(text, s); }

// The tree holds a reference to the checkmate searcher and the recorder and a pointer to the
// table, so these parts have to outlive it.
struct PickerParts {
  checkmate::DualDfpn dfpn;
  SimpleHashTable table{1000};
  CountRecorder recorder;
};

// A tree at the scene's node (ply 0, the last move on its path), its record on the stack.
template <class Eval>
struct TreeAtNode {
  // Members are built in declaration order and destroyed in reverse, so these parts exist before
  // the tree that refers to them and are still there when it is destroyed.
  PickerParts parts;
  std::unique_ptr<AlphaBeta2Tree<Eval>> tree;
  // The record lives in this struct, and ply 0 of the tree's record stack points at it, so the
  // struct must outlive every pick made through the tree.
  SimpleHashRecord record;

  TreeAtNode(const Scene& scene, int limit) {
    // The tree starts at the position after the scene's last move, so the mover here is the
    // opponent of whoever played `lastMove`.
    tree = std::make_unique<AlphaBeta2Tree<Eval>>(state::NumEffectState(scene.after), parts.dfpn, &parts.table,
                                                  parts.recorder);
    game_playing::MoveStack history;
    // A one-move history gives the tree the last move that setKillers keys its bigram killers by.
    history.push(scene.lastMove);
    tree->setHistory(history);
    tree->recordStack.back() = &record;
    // The check flag is filled from the position here; the in-check test asserts that it came out
    // as 1.
    record.qrecord.in_check = rating::FeatureSet::isInCheck(tree->state) ? 1 : 0;
    startNode(limit);
  }
  // Setting a new limit and putting the stage of the current ply back to 0 restarts the picker at
  // that ply. The child node and each later iteration rely on this.
  void startNode(int limit) {
    tree->curLimit = limit;
    tree->pickerStage[static_cast<std::size_t>(tree->curDepth())] = 0;
  }
  MoveLogProb pick() {
    // pickNextMove is a template on the mover, so the call is chosen by the side to move.
    return tree->state.turn() == BLACK ? tree->template pickNextMove<BLACK>() : tree->template pickNextMove<WHITE>();
  }
  // Every answer up to the end, which must then stay.
  std::vector<MoveLogProb> pickAll() {
    std::vector<MoveLogProb> out;
    // A cost of 0 or less ends the list, so a real move with such a cost would also stop the
    // collection here.
    for (MoveLogProb m = pick(); m.logProb > 0; m = pick()) out.push_back(m);
    EXPECT_EQ(pick(), NO_MOVE) << "the end answer stays";
    return out;
  }
  // What a second generator, set up as the picker sets up its own, hands out in its tactical
  // and late phases.
  void referencePhases(Move tableMove, std::vector<MoveLogProb>& tactical, std::vector<MoveLogProb>& late) {
    MoveGenerator reference;
    // This mirrors the picker's own set-up from the tree's limit, record, evaluation and state.
    // The table move is passed in so that the reference skips it just as the picker's generator
    // does.
    reference.init<Eval>(tree->curLimit, &record, tree->eval, tree->state, true, tableMove, false);
    std::vector<HandedMove> handed;
    // With true, pull takes the tactical phases; the second call, with false, takes the late ones.
    // Each handed cost becomes the logProb, so the lists can be compared with the picker's answers
    // as they are.
    move_generator_fixture::pull(reference, *tree, true, handed);
    for (const HandedMove& h : handed) tactical.emplace_back(h.move, h.cost);
    handed.clear();
    move_generator_fixture::pull(reference, *tree, false, handed);
    for (const HandedMove& h : handed) late.emplace_back(h.move, h.cost);
  }
  void setKillers(const Scene& scene) {
    // Bigram killers come newest first, so do the two of the ply.
    tree->shared->bigramKillers.setMove(scene.lastMove, scene.move("5i4h"));
    tree->shared->bigramKillers.setMove(scene.lastMove, scene.move("5i5h"));
    // Plain killers sit at ply 0 and also come newest first: 5i6h before 2h2g. With the bigram
    // ones this gives the order 5i5h, 5i4h, 5i6h, 2h2g.
    tree->shared->killers.setMove(0, scene.move("2h2g"));
    tree->shared->killers.setMove(0, scene.move("5i6h"));
  }
};

// Counts equal entries, used to show that a move is offered twice, once, or not at all.
int occurrences(const std::vector<MoveLogProb>& moves, Move m) {
  int n = 0;
  for (const MoveLogProb& entry : moves) n += entry.move == m ? 1 : 0;
  return n;
}

bool hasPass(const std::vector<MoveLogProb>& moves) {
  for (const MoveLogProb& entry : moves)
    if (entry.move.isPass()) return true;
  return false;
}

template <class Eval>
class AlphaBeta2PickerTest : public testing::Test {
 protected:
  // The model is declared before the scope that takes it, so it is built first and destroyed last.
  move_generator_fixture::ScriptedModel model_{{}, 300};
  move_generator_fixture::ModelScope scope_{model_};
};
using Evaluations = testing::Types<ProgressEval, OpenMidEndingEval>;
TYPED_TEST_SUITE(AlphaBeta2PickerTest, Evaluations);

TYPED_TEST(AlphaBeta2PickerTest, StagesComeInOrderForBothPlayers) {
  for (const bool mirrored : {false, true}) {
    const Scene scene(mirrored);
    TreeAtNode<TypeParam> node(scene, 1000);
    node.setKillers(scene);
    const Move tableMove = scene.move("7f7e");
    node.record.best_move = MoveLogProb(tableMove, 150);
    std::vector<MoveLogProb> tactical, late;
    node.referencePhases(tableMove, tactical, late);

    // The expected order is the table move at its stored cost 150, then the tactical phases, then
    // the bigram and plain killers at 300, then the pass at 300, then the late phases.
    std::vector<MoveLogProb> expected{MoveLogProb(tableMove, 150)};
    expected.insert(expected.end(), tactical.begin(), tactical.end());
    for (const char* killer : {"5i5h", "5i4h", "5i6h", "2h2g"}) expected.emplace_back(scene.move(killer), 300);
    expected.emplace_back(Move::makePass(scene.after.turn()), 300);
    expected.insert(expected.end(), late.begin(), late.end());

    const std::vector<MoveLogProb> picked = node.pickAll();
    const std::string label = mirrored ? "WHITE" : "BLACK";
    EXPECT_EQ(picked, expected) << label;
    EXPECT_FALSE(tactical.empty()) << label << ": the scene has captures";
    EXPECT_EQ(occurrences(picked, tableMove), 1) << label << ": the generator skips the table move";
    EXPECT_EQ(occurrences(picked, scene.move("4f4e")), 1) << label << ": the take-back comes once";
    // Killers are not marked in the generator: a killer that the late phases also produce is
    // offered, and searched, twice.
    for (const char* killer : {"5i5h", "5i6h", "2h2g"})
      EXPECT_EQ(occurrences(picked, scene.move(killer)), 2) << label << " " << killer;
    // A pass's encoding depends on the player, so each run checks the pass of its own mover.
    EXPECT_EQ(Move::makePass(scene.after.turn()).intValue(), mirrored ? static_cast<int>(0xF0000000) : 0);
  }
}

// The cases mark the edges: 299 gives nothing, 300 gives moves with a pass at 200, 799 still gives
// 200, and 800 raises the pass to 300.
TEST(AlphaBeta2PickerLimits, NothingBelow300AndAPassThatCostsMoreFrom800) {
  const move_generator_fixture::ScriptedModel model({}, 300);
  const move_generator_fixture::ModelScope scope(model);
  const Scene scene(false);
  const struct {
    int limit;
    bool offersMoves;
    int passCost;
  } cases[] = {{0, false, 0}, {299, false, 0}, {300, true, 200}, {799, true, 200}, {800, true, 300}, {5000, true, 300}};
  for (const auto& c : cases) {
    TreeAtNode<ProgressEval> node(scene, c.limit);
    node.record.best_move = MoveLogProb(scene.move("7f7e"), 100);
    MoveGenerator& generator = node.tree->moveGenerator();
    // The generator is first given values that no set-up produces. If they survive, the picker
    // never set it up.
    generator.limit = -7;
    generator.phase = MoveGenerator::TESUJI;
    const std::vector<MoveLogProb> picked = node.pickAll();
    if (!c.offersMoves) {
      EXPECT_TRUE(picked.empty()) << c.limit;
      EXPECT_EQ(generator.limit, -7) << c.limit << ": the generator is not set up";
      EXPECT_EQ(generator.phase, MoveGenerator::TESUJI) << c.limit;
      // Below the limit the stage goes straight to PICK_END, with no table move, killer or pass
      // offered first.
      EXPECT_EQ(node.tree->pickerStage[0], AlphaBeta2Tree<ProgressEval>::PICK_END) << c.limit;
      continue;
    }
    ASSERT_FALSE(picked.empty()) << c.limit;
    // A table move of cost 100, within every limit that offers moves, comes first at its stored
    // cost.
    EXPECT_EQ(picked.front(), MoveLogProb(scene.move("7f7e"), 100)) << c.limit;
    EXPECT_EQ(generator.limit, c.limit);
    int passes = 0;
    for (const MoveLogProb& m : picked) {
      if (!m.move.isPass()) continue;
      ++passes;
      EXPECT_EQ(m.logProb, c.passCost) << c.limit;
    }
    EXPECT_EQ(passes, 1) << c.limit;
  }
}

TEST(AlphaBeta2PickerTableMove, PassedOverUnlessItFitsAndCollisionsThrow) {
  const move_generator_fixture::ScriptedModel model({}, 300);
  const move_generator_fixture::ModelScope scope(model);
  const Scene scene(false);
  const Move capture = scene.move("7f7e");
  // Only a stored move that is normal, belongs to the mover and has a cost above 0 and within the
  // limit of 1000 is offered. Costs 0 and 1001 fall just outside that range. A move of the wrong
  // player or from an empty square counts as a key collision.
  const struct {
    const char* name;
    MoveLogProb stored;
    bool collision;
  } cases[] = {
      {"cost 0", MoveLogProb(capture, 0), false},
      {"cost above the limit", MoveLogProb(capture, 1001), false},
      {"a stored pass", MoveLogProb(Move::makePass(BLACK), 100), false},
      {"no move", MoveLogProb(MOVE_INVALID, 100), false},
      {"a move of the other player",
       MoveLogProb(Move(Position(5, 1), Position(4, 1), KING, PTYPE_EMPTY, false, WHITE), 100), true},
      {"a move from an empty square",
       MoveLogProb(Move(Position(9, 9), Position(9, 8), LANCE, PTYPE_EMPTY, false, BLACK), 100), true},
  };
  for (const auto& c : cases) {
    TreeAtNode<ProgressEval> node(scene, 1000);
    node.record.best_move = c.stored;
    if (c.collision) {
      zuk::test::StderrCapture log;
      // The collision shows in the very first pick, as an exception, before any move is offered.
      EXPECT_THROW(node.pick(), hash::HashCollision) << c.name;
      // rfind at position 0 returning 0 means the log text starts with this prefix.
      EXPECT_EQ(log.text().rfind("?? invalid move in table ", 0), 0u) << c.name << ": " << log.text();
      continue;
    }
    std::vector<MoveLogProb> tactical, late;
    // Only a normal stored move is handed to the reference, which matches the moves the picker
    // itself tells its generator to skip.
    node.referencePhases(c.stored.move.isNormal() ? c.stored.move : MOVE_INVALID, tactical, late);
    zuk::test::StderrCapture log;
    const std::vector<MoveLogProb> picked = node.pickAll();
    // A stored move that is passed over is dropped silently, unlike a collision.
    EXPECT_EQ(log.text(), "") << c.name;
    ASSERT_FALSE(picked.empty()) << c.name;
    ASSERT_FALSE(tactical.empty()) << c.name;
    EXPECT_EQ(picked.front(), tactical.front()) << c.name << ": the first move comes from the tactical phases";
    EXPECT_TRUE(hasPass(picked)) << c.name;
    // A stored move of the mover that the position allows is marked in the generator even when
    // it is not offered, so that no phase brings it.
    EXPECT_EQ(occurrences(picked, capture), c.stored.move == capture ? 0 : 1) << c.name;
  }
}

TEST(AlphaBeta2PickerNodes, InCheckOnlyTheTableMoveAndTheEscapes) {
  const move_generator_fixture::ScriptedModel model({}, 300);
  const move_generator_fixture::ModelScope scope(model);
  // BLACK's king in the corner, checked by a knight that the pawn in front can take; the king
  // can also step aside.
  SimpleState before = zuk::test::placePiecesRestInHand(
      {{BLACK, 1, 9, KING}, {WHITE, 9, 1, KING}, {BLACK, 2, 8, PAWN}, {BLACK, 1, 8, LANCE}, {WHITE, 3, 5, KNIGHT}},
      WHITE, WHITE);
  Scene scene(false);
  // The scene is rebuilt by hand from this position: `after` is `before` with the check played, so
  // the tree starts with BLACK in check.
  scene.before = before;
  scene.lastMove = pickerUsiMove(before, "3e2g");
  scene.after = before;
  scene.after.makeMove(scene.lastMove);
  TreeAtNode<ProgressEval> node(scene, 1000);
  ASSERT_EQ(node.record.qrecord.in_check, 1);
  const Move takeKnight = pickerUsiMove(scene.after, "2h2g");
  const Move step = pickerUsiMove(scene.after, "1i2i");
  node.record.best_move = MoveLogProb(takeKnight, 100);
  // The king's step is set as both a plain and a bigram killer. It still appears only once among
  // the escapes, which shows that no killer stage runs in check.
  node.tree->shared->killers.setMove(0, step);
  node.tree->shared->bigramKillers.setMove(scene.lastMove, step);
  std::vector<MoveLogProb> escapes, late;
  node.referencePhases(takeKnight, escapes, late);
  std::vector<MoveLogProb> expected{MoveLogProb(takeKnight, 100)};
  expected.insert(expected.end(), escapes.begin(), escapes.end());
  // In check the picker gives the table move and then the escapes only.
  EXPECT_EQ(node.pickAll(), expected) << "no killer, no pass, nothing late";
  EXPECT_EQ(occurrences(escapes, step), 1);
  // Every legal reply is an escape, so the reference has nothing left for its late phases.
  EXPECT_TRUE(late.empty());
}

TEST(AlphaBeta2PickerNodes, AMateThreatAgainstTheMoverLeavesOutKillersAndPass) {
  const move_generator_fixture::ScriptedModel model({}, 300);
  const move_generator_fixture::ModelScope scope(model);
  const Scene scene(false);
  const struct {
    ThreatmateState mover;
    ThreatmateState opponent;
    bool killersAndPass;
  } cases[] = {
      {NO_THREATMATE, NO_THREATMATE, true},      {THREATMATE, NO_THREATMATE, false},
      {MAYBE_THREATMATE, NO_THREATMATE, false},  {CHECK_AFTER_THREATMATE, NO_THREATMATE, true},
      {MAY_HAVE_CHECKMATE, NO_THREATMATE, true}, {NO_THREATMATE, THREATMATE, true},
  };
  for (const auto& c : cases) {
    TreeAtNode<ProgressEval> node(scene, 1000);
    node.setKillers(scene);
    node.record.qrecord.threatmate.setStatus(BLACK, c.mover);
    node.record.qrecord.threatmate.setStatus(WHITE, c.opponent);
    // Only THREATMATE and MAYBE_THREATMATE against the mover turn off killers and the pass; the
    // other states, and any threat against the opponent, leave them on.
    EXPECT_EQ(AlphaBeta2Tree<ProgressEval>::noCheckNoThreatmate(node.record, BLACK), c.killersAndPass);
    std::vector<MoveLogProb> tactical, late;
    node.referencePhases(MOVE_INVALID, tactical, late);
    const std::vector<MoveLogProb> picked = node.pickAll();
    // Five extra answers: the four killers set by setKillers and one pass.
    const std::size_t extra = c.killersAndPass ? 5 : 0;
    EXPECT_EQ(picked.size(), tactical.size() + late.size() + extra) << int{c.mover} << "/" << int{c.opponent};
    EXPECT_EQ(hasPass(picked), c.killersAndPass);
    // With killers on, 5i5h comes as a killer and again from the late phases; with them off it
    // comes only once.
    EXPECT_EQ(occurrences(picked, scene.move("5i5h")), c.killersAndPass ? 2 : 1) << "a killer the late phases repeat";
  }
}

TEST(AlphaBeta2PickerPool, OneGeneratorPerPlyServesEveryNodeAndIteration) {
  const move_generator_fixture::ScriptedModel model({}, 300);
  const move_generator_fixture::ModelScope scope(model);
  const Scene scene(false);
  TreeAtNode<ProgressEval> node(scene, 1000);
  node.pickAll();
  const MoveGenerator* rootGenerator = node.tree->generatorAt(0);
  ASSERT_NE(rootGenerator, nullptr);
  // pushPath and makeMove are separate steps, so the path and the state both move to the child
  // here.
  node.tree->pushPath(scene.move("5i5h"));
  node.tree->state.makeMove(scene.move("5i5h"));
  SimpleHashRecord child;
  // After pushPath, the back of the record stack is the ply-1 slot. Pointing it at a child record
  // keeps the root's record untouched.
  node.tree->recordStack.back() = &child;
  node.startNode(700);
  EXPECT_FALSE(node.pickAll().empty());
  const MoveGenerator* childGenerator = node.tree->generatorAt(1);
  EXPECT_NE(childGenerator, nullptr);
  EXPECT_NE(childGenerator, rootGenerator);
  node.tree->popPath();
  // The state is put back by copying the root state, since only the path was popped.
  node.tree->state = node.tree->rootState;
  for (const int limit : {600, 1200}) {  // the next iterations
    node.startNode(limit);
    EXPECT_FALSE(node.pickAll().empty());
    EXPECT_EQ(node.tree->generatorAt(0), rootGenerator);
    // The same root generator is set up again with each iteration's limit: 600 after 1000, then
    // 1200.
    EXPECT_EQ(node.tree->generatorAt(0)->limit, limit);
  }
  // One slot per ply used, root and child, however many iterations run.
  EXPECT_EQ(node.tree->generatorSlots(), 2);
}

}  // namespace
}  // namespace zuk::search

// AlphaBeta3's node search, watched through the nodes it enters: futility pruning, late-move and
// scout reductions, internal deepening, mate distance and the best-move memory.
#include "search/alpha_beta3_fixture.h"

#include "support/brute_force_moves.h"

#include <algorithm>

namespace zuk::search::alpha_beta3_test {
namespace {

constexpr int FULL = AlphaBeta3::FULL_WINDOW;

// A null window 20 pawns above the static value, which no move reaches; an open window from
// there; the full window.
const auto HOPELESS = [](int e) { return std::pair{e + 20 * PAWN + 1, e + 20 * PAWN + 1}; };
const auto HOPELESS_OPEN = [](int e) { return std::pair{e + 20 * PAWN + 1, FULL}; };
const auto FULL_WINDOW = [](int) { return std::pair{-FULL, FULL}; };

class AlphaBeta3NodeTest : public AlphaBeta3Test {
 protected:
  // Sets up the node at ply 1 below a root reached by a pass, with the window from BLACK's side
  // made from the static value, and searches it; the visits of the node and of its children are
  // logged.
  template <class Window>
  AlphaBeta3::NodeRecord& searchAt(const Side& side, const std::string& sfen, int limit, int nodeType, Window window) {
    AlphaBeta3& s = searcherOn(side.position(sfen));
    AlphaBeta3::shared().resetForSearch();
    const auto [alpha, beta] = window(side.value(eval::ml::OpenMidEndingEval(s.position()).value()));
    s.setUpNodeForTesting(0, Move::makePass(side.mover()), limit + 100, side.value(-FULL), side.value(FULL), 0);
    AlphaBeta3::NodeRecord& node = s.setUpNodeForTesting(1, Move::makePass(alt(side.mover())), limit, side.value(alpha),
                                                         side.value(beta), nodeType);
    log_ = VisitLog();
    log_.attach(s);
    searchNodeFor(s, side.mover());
    return node;
  }
  std::vector<Visit> children() const { return log_.atPly(2); }

  VisitLog log_;
};

// Near the horizon, once a capture has raised the best value, quiet moves that cannot come near it
// are skipped: below limit 100 from phase 3 on (the killer of phase 5 included), below 200 from
// phase 6 on.
TEST_F(AlphaBeta3NodeTest, FutilityPruningBelowLimits100And200) {
  const std::string sfen = "8k/9/9/4g4/4G4/9/9/9/4K4 b - 1";
  struct Case {
    int limit;
    bool killerSearched;
    bool laterQuietSearched;
  };
  for (const Case c : {Case{99, false, false}, Case{100, true, false}, Case{199, true, false}, Case{200, true, true}}) {
    for (const Side& side : BOTH_SIDES) {
      SCOPED_TRACE(side.name() + " " + std::to_string(c.limit));
      const Move killer = side.turned ? test::flipped(move("5i4i", test::stateFromSfen(sfen)))
                                      : move("5i4i", test::stateFromSfen(sfen));
      AlphaBeta3::shared().killers.setMove(1, killer);
      searchAt(side, sfen, c.limit, -1, HOPELESS);
      const std::vector<Visit> visited = children();
      const auto capture =
          std::find_if(visited.begin(), visited.end(), [](const Visit& v) { return v.move.isCapture(); });
      ASSERT_NE(capture, visited.end());
      EXPECT_EQ(capture + 1 != visited.end() && capture[1].move == killer, c.killerSearched);
      const auto laterQuiet = std::count_if(capture, visited.end(),
                                            [&](const Visit& v) { return !v.move.isCapture() && v.move != killer; });
      if (c.laterQuietSearched)
        EXPECT_GT(laterQuiet, 5);
      else
        EXPECT_EQ(laterQuiet, 0);
    }
  }
}

// Below the parent's check the node answers a check: a futile move that checks the king directly
// is searched all the same.
TEST_F(AlphaBeta3NodeTest, FutileChecksAreSearchedAfterACheck) {
  // The rook checks along rank 1 from 5a, not along file 1 past the pawn on 1c.
  const std::string sfen = "8k/9/8p/9/4R4/6g2/6G2/9/K8 b - 1";
  for (const Side& side : BOTH_SIDES) {
    for (const bool previousInCheck : {false, true}) {
      SCOPED_TRACE(side.name() + (previousInCheck ? " after a check" : ""));
      const SimpleState position = side.position(sfen);
      AlphaBeta3& s = searcherOn(position);
      AlphaBeta3::shared().resetForSearch();
      const int staticValue = side.value(eval::ml::OpenMidEndingEval(s.position()).value());
      s.setUpNodeForTesting(0, Move::makePass(side.mover()), 199, 0, 0, 0).inCheck = previousInCheck;
      s.setUpNodeForTesting(1, Move::makePass(alt(side.mover())), 99, side.value(staticValue + 20 * PAWN + 1),
                            side.value(staticValue + 20 * PAWN + 1), -1);
      log_ = VisitLog();
      log_.attach(s);
      searchNodeFor(s, side.mover());
      const std::vector<Visit> visited = children();
      const auto capture =
          std::find_if(visited.begin(), visited.end(), [](const Visit& v) { return v.move.isCapture(); });
      ASSERT_NE(capture, visited.end());
      int checks = 0;
      for (auto it = capture + 1; it != visited.end(); ++it) {
        SimpleState after = position;
        after.makeMove(it->move);
        EXPECT_TRUE(previousInCheck && test::isKingAttacked(after, after.turn())) << text(it->move);
        ++checks;
      }
      EXPECT_EQ(checks > 0, previousInCheck);
    }
  }
}

// Quiet moves at a null window lose 75 per four moves taken before them, at most 400; a scout
// search of a child expected to fail high loses 50 per four, only from limit 300, and never goes
// below 200. Checks, captures and promotions are not reduced.
TEST_F(AlphaBeta3NodeTest, LateMoveReductions) {
  // Pawn drops are quiet moves (one of them a check), the king's steps too.
  const std::string sfen = "kg7/9/9/9/9/9/9/9/8K b P 1";
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    searchAt(side, sfen, 200, 0, HOPELESS);
    const SimpleState position = side.position(sfen);
    std::vector<int> reductions;
    for (const Visit& v : children()) {
      SimpleState after = position;
      after.makeMove(v.move);
      const bool check = test::isKingAttacked(after, after.turn());
      const bool quiet = !check && !v.move.isPromotion();
      const int reduction = quiet ? std::min(75 * (v.parentMoveIndex / 4), 400) : 0;
      EXPECT_EQ(v.limit, 100 - reduction + (check ? 100 : 0)) << text(v.move) << " " << v.parentMoveIndex;
      reductions.push_back(reduction);
    }
    EXPECT_GT(std::count(reductions.begin(), reductions.end(), 75), 0);
    EXPECT_GT(std::count(reductions.begin(), reductions.end(), 400), 0);

    searchAt(side, sfen, 500, 0, HOPELESS_OPEN);
    int scouts = 0;
    for (const Visit& v : children()) {
      if (v.alpha != v.beta || v.parentMoveIndex == 0) continue;
      SimpleState after = position;
      after.makeMove(v.move);
      const bool check = test::isKingAttacked(after, after.turn());
      if (check || v.move.isPromotion()) continue;
      ++scouts;
      EXPECT_EQ(v.limit, std::max(400 - std::min(50 * (v.parentMoveIndex / 4), 400), 200)) << text(v.move);
    }
    EXPECT_GT(scouts, 30);
  }
}

// An open window below a limit of 400 is first searched at 200, 400, ... while the limit is
// more than 100 above.
TEST_F(AlphaBeta3NodeTest, InternalDeepeningPasses) {
  struct Case {
    int childLimit;
    std::vector<int> passes;
  };
  const Case cases[] = {{400, {200, 400}}, {500, {200, 500}}, {501, {200, 400, 501}}};
  for (const Case& c : cases) {
    for (const Side& side : BOTH_SIDES) {
      SCOPED_TRACE(side.name() + " " + std::to_string(c.childLimit));
      searchAt(side, "k8/9/9/9/9/9/9/9/4K3G b - 1", c.childLimit + 100, 0, FULL_WINDOW);
      const std::vector<Visit> visited = children();
      ASSERT_FALSE(visited.empty());
      std::vector<int> limits;
      for (const Visit& v : visited) {
        if (v.move != visited[0].move) break;
        limits.push_back(v.limit);
      }
      EXPECT_EQ(limits, c.passes);
    }
  }
}

// Mate distance: a node at ply 3 can do no worse than being mated there, 249999998 - 6 below
// zero for BLACK. A beta below that ends the node; an alpha below it is raised to it.
TEST_F(AlphaBeta3NodeTest, MateDistanceBoundsTheWindow) {
  const int lowest = 6 - AlphaBeta3::MATE_VALUE;
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    AlphaBeta3& s = searcherOn(side.position("k8/9/9/9/9/9/9/9/4K3G b - 1"));
    for (int ply = 0; ply < 3; ++ply) s.setUpNodeForTesting(ply, Move::makePass(side.mover()), 300, 0, 0, 0);
    AlphaBeta3::NodeRecord& ended =
        s.setUpNodeForTesting(3, Move::makePass(alt(side.mover())), 300, side.value(-FULL), side.value(lowest - 1), 0);
    log_ = VisitLog();
    log_.attach(s);
    searchNodeFor(s, side.mover());
    EXPECT_EQ(ended.value, side.value(lowest));
    EXPECT_TRUE(log_.atPly(4).empty());

    AlphaBeta3::NodeRecord& raised =
        s.setUpNodeForTesting(3, Move::makePass(alt(side.mover())), 0, side.value(-FULL), side.value(FULL), 0);
    searchNodeFor(s, side.mover());
    ASSERT_FALSE(log_.atPly(4).empty());
    EXPECT_EQ(log_.atPly(4)[0].beta, side.value(lowest + 1));
    EXPECT_NE(raised.value, side.value(lowest));
  }
}

// A move of phase 6 or 7 that raised alpha becomes a killer of the ply; a null move never does,
// nor a move of an earlier phase.
TEST_F(AlphaBeta3NodeTest, KillersAreTheMovesOfTheLatePhasesThatRaisedAlpha) {
  struct Case {
    int ply;
    std::string sfen;
    int nodeType;
    bool killer;
  };
  const std::string quiet = "8k/9/9/9/9/9/9/9/4K3G b - 1";
  const std::string capture = "8k/9/9/4g4/4G4/9/9/9/4K4 b - 1";
  for (const Side& side : BOTH_SIDES) {
    for (const Case& c : {Case{40, quiet, 0, true}, Case{42, quiet, 1, false}, Case{44, capture, 0, false}}) {
      SCOPED_TRACE(side.name() + " " + std::to_string(c.ply));
      AlphaBeta3& s = searcherOn(side.position(c.sfen));
      // Killers of earlier searches give way to two that are impossible here.
      AlphaBeta3::shared().resetForSearch();
      for (const int x : {1, 2})
        AlphaBeta3::shared().killers.setMove(
            c.ply, Move(Position(x, 1), Position(x, 2), SILVER, PTYPE_EMPTY, false, side.mover()));
      const Move before = AlphaBeta3::shared().killers.move(c.ply, 0);
      const int staticValue = side.value(eval::ml::OpenMidEndingEval(s.position()).value());
      const Move last = Move::makePass(alt(side.mover()));
      s.setUpNodeForTesting(c.ply - 1, Move::makePass(side.mover()), 300, 0, 0, 0);
      // A null window just below the static value: the first move searched cuts.
      AlphaBeta3::NodeRecord& node =
          s.setUpNodeForTesting(c.ply, last, 200, side.value(staticValue - 1), side.value(staticValue - 1), c.nodeType);
      log_ = VisitLog();
      log_.attach(s);
      searchNodeFor(s, side.mover());
      const std::vector<Visit> children = log_.atPly(c.ply + 1);
      ASSERT_EQ(children.size(), 1u);
      EXPECT_EQ(children[0].move.isPass(), c.nodeType != 0);
      EXPECT_EQ(children[0].move.isCapture(), c.sfen == capture);
      EXPECT_EQ(node.phase > 5, c.killer);
      EXPECT_EQ(AlphaBeta3::shared().killers.move(c.ply, 0), c.killer ? children[0].move : before);
    }
  }
}

// The last record of the stack gets no moves: its node answers the static value, in check too,
// so that no sequence of checks runs past the stack.
TEST_F(AlphaBeta3NodeTest, AtTheLastRecordANodeAnswersItsStaticValue) {
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    AlphaBeta3& s = searcherOn(side.position("4k4/9/9/9/9/9/1s7/g8/K7R b G 1"));
    const int staticValue = eval::ml::OpenMidEndingEval(s.position()).value();
    for (const int limit : {500, -1}) {
      AlphaBeta3::NodeRecord& node = s.setUpNodeForTesting(AlphaBeta3::LAST_PLY, Move::makePass(alt(side.mover())),
                                                           limit, side.value(-FULL), side.value(FULL), 0);
      ASSERT_TRUE(node.inCheck);
      recorder_.resetNodeCount();
      searchNodeFor(s, side.mover());
      EXPECT_EQ(node.value, staticValue);
      EXPECT_EQ(recorder_.nodeCount, 1u);
      EXPECT_EQ(recorder_.quiescenceNodeCount, 0u);
    }
  }
}

// The best-move memory from limit 400: a remembered move comes first and the next move is taken
// as the second (its child expected to fail high); at a null window an entry searched at least as
// deep answers the node; a mate in one is still found after the remembered move; below limit
// 400 the memory is not used.
TEST_F(AlphaBeta3NodeTest, TheBestMoveMemory) {
  const std::string sfen = "4k4/9/4P4/9/9/9/9/4K4/8R b - 1";
  const SimpleState black = test::stateFromSfen(sfen);
  for (const Side& side : BOTH_SIDES) {
    SCOPED_TRACE(side.name());
    const SimpleState position = side.position(sfen);
    const Move remembered = side.turned ? test::flipped(move("1i2i", black)) : move("1i2i", black);
    const hash::HashKey key = hash::HashKey::fromState(position);
    struct Case {
      int nodeLimit;
      int storedLimit;
      bool answers;
    };
    for (const Case c : {Case{400, 400, true}, Case{400, 300, false}, Case{399, 400, false}}) {
      SCOPED_TRACE(c.nodeLimit * 1000 + c.storedLimit);
      AlphaBeta3& s = searcherOn(position);
      AlphaBeta3::shared().resetForSearch();
      const int staticValue = side.value(eval::ml::OpenMidEndingEval(s.position()).value());
      // Remembered as failing low below a null window that no move reaches.
      AlphaBeta3::shared().bestMoveMemory[key] = {remembered, side.value(staticValue - 2), c.storedLimit,
                                                  AlphaBeta3::FAILED_LOW};
      s.setUpNodeForTesting(0, Move::makePass(side.mover()), c.nodeLimit + 100, side.value(-FULL), side.value(FULL), 0);
      AlphaBeta3::NodeRecord& node =
          s.setUpNodeForTesting(1, Move::makePass(alt(side.mover())), c.nodeLimit,
                                side.value(staticValue + 20 * PAWN + 1), side.value(staticValue + 20 * PAWN + 1), 0);
      log_ = VisitLog();
      log_.attach(s);
      searchNodeFor(s, side.mover());
      if (c.answers) {
        EXPECT_EQ(node.value, side.value(staticValue - 2));
        EXPECT_TRUE(children().empty());
      } else if (c.nodeLimit >= 400) {
        ASSERT_GE(children().size(), 2u);
        EXPECT_EQ(children()[0].move, remembered);
        EXPECT_EQ(children()[1].nodeType, 1);
        EXPECT_EQ(AlphaBeta3::shared().bestMoveMemory[key].limit, 400);
      } else {
        EXPECT_FALSE(children().empty());
        EXPECT_EQ(AlphaBeta3::shared().bestMoveHits + AlphaBeta3::shared().bestMoveMisses, 0);
        EXPECT_EQ(AlphaBeta3::shared().bestMoveMemory.size(), 1u);
        EXPECT_EQ(AlphaBeta3::shared().bestMoveMemory[key].limit, c.storedLimit);
      }
    }

    // With a gold in hand BLACK mates at 5b (WHITE mated at ply 2); the remembered move is
    // searched first all the same.
    const std::string mateSfen = "4k4/9/4P4/9/9/9/9/4K4/8R b G 1";
    const SimpleState mating = side.position(mateSfen);
    const Move rememberedThere = side.turned ? test::flipped(move("1i2i", test::stateFromSfen(mateSfen)))
                                             : move("1i2i", test::stateFromSfen(mateSfen));
    AlphaBeta3& s = searcherOn(mating);
    AlphaBeta3::shared().resetForSearch();
    const hash::HashKey mateKey = hash::HashKey::fromState(mating);
    AlphaBeta3::shared().bestMoveMemory[mateKey] = {rememberedThere, 0, 300, AlphaBeta3::EXACT};
    s.setUpNodeForTesting(0, Move::makePass(side.mover()), 500, side.value(-FULL), side.value(FULL), 0);
    AlphaBeta3::NodeRecord& node =
        s.setUpNodeForTesting(1, Move::makePass(alt(side.mover())), 400, side.value(-FULL), side.value(FULL), 0);
    log_ = VisitLog();
    log_.attach(s);
    searchNodeFor(s, side.mover());
    EXPECT_EQ(node.value, side.value(AlphaBeta3::MATE_VALUE - 4));
    ASSERT_FALSE(children().empty());
    EXPECT_EQ(children()[0].move, rememberedThere);
    EXPECT_EQ(AlphaBeta3::shared().bestMoveMemory[mateKey].limit, 300);
  }
}

}  // namespace
}  // namespace zuk::search::alpha_beta3_test

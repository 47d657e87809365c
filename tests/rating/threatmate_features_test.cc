#include "rating/threatmate_features.h"

#include "rating/checkmate_if_capture.h"
#include "rating/rating_consistency.h"
#include "rating/rating_corpus.h"
#include "state/apply_move.h"
#include "state/hash_key.h"
#include "support/brute_force_moves.h"
#include "support/mate_reference.h"
#include "support/text_of.h"
#include "threat_scene.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

using zuk::test::forBothPlayers;
using zuk::test::NO_LAST_MOVE;
using zuk::test::ThreatScene;

TEST(ThreatmateFeatures, Layout) {
  ThreatmateGroup group;
  EXPECT_EQ(static_cast<int>(group.size()), zuk::test::standardSize(group.name()));
  for (const Feature& feature : group) EXPECT_EQ(feature.name(), "Tm");
  EXPECT_FALSE(group.effectiveInCheck());
}

struct PreTestRow {
  const char* rule;
  const char* sfen;  // BLACK to move
  const char* move;
  bool passes;
};

// Each row is decided by the rule its label names; the rows marked "control" change one thing so that
// the rule no longer applies and nothing later lets the move through.
const std::vector<PreTestRow> PRE_TEST_ROWS = {
    // WHITE's king on 1a: its block is 1a, 2a, 1b, 2b.
    {"reach: a step into the king's block", "8k/9/9/9/9/9/9/9/K8 b G 1", "G*2c", true},
    {"reach: a line open to the block", "8k/9/9/9/9/9/9/9/K8 b R 1", "R*2i", true},
    {"reach: the line's first piece attacks the entry square", "8k/9/9/9/7L1/9/9/9/K8 b R 1", "R*2i", true},
    {"reach: control: the first piece does not", "8k/9/9/9/7P1/9/9/9/K8 b R 1", "R*2i", false},
    {"reach: the only piece between the rook and the king", "8k/9/9/9/8p/9/9/9/K8 b R 1", "R*1i", true},
    {"reach: control: two pieces between", "8k/9/8s/9/8p/9/9/9/K8 b R 1", "R*1i", false},
    {"next to the king: a knight reaching nothing", "9/9/9/9/4k4/9/9/9/K8 b N 1", "N*4d", true},
    {"next to the king: control: the knight one square further", "9/9/9/9/4k4/9/9/9/K8 b N 1", "N*4c", false},
    {"blocking: a rook's line", "8k/9/9/4r4/9/9/9/9/K8 b P 1", "P*5f", true},
    {"blocking: control: off the line", "8k/9/9/4r4/9/9/9/9/K8 b P 1", "P*6f", false},
    {"opening: a lance's line", "8k/9/9/9/S8/9/9/9/L3K4 b - 1", "9e8d", true},
    {"opening: control: no line behind", "8k/9/9/9/1S7/9/9/9/L3K4 b - 1", "8e8d", false},
    // WHITE's king on 5a.
    {"capture: taking a guard of the king's block", "4k4/9/9/1b7/1P7/9/9/9/K8 b - 1", "8e8d", true},
    {"capture: control: the guard's line is blocked", "4k4/9/2P6/1b7/1P7/9/9/9/K8 b - 1", "8e8d", false},
    {"capture: while a free neighbour is attacked", "4k4/9/9/p8/P7B/9/9/9/K8 b - 1", "9e9d", true},
    {"capture: control: the same step without a capture", "4k4/9/9/9/P7B/9/9/9/K8 b - 1", "9e9d", false},
    // WHITE's king on 1a boxed in by its gold, knight and lance: no free neighbour.
    {"capture: taking the last guard of a knight check, knight in hand", "7gk/7nl/6g2/6P2/9/9/9/9/K8 b N 1", "3d3c",
     true},
    {"capture: taking the last guard, a knight ready on the board", "7gk/7nl/6g2/6P2/6N2/9/9/9/K8 b - 1", "3d3c", true},
    {"capture: control: no knight to check with", "7gk/7nl/6g2/6P2/9/9/9/9/K8 b - 1", "3d3c", false},
    // BLACK's king on 9i.
    {"in check: a free neighbour of the king attacked", "l7k/9/9/9/5B3/9/9/9/K8 b - 1", "9i8h", true},
    {"in check: the king free and nothing attacked", "l7k/9/9/9/9/9/9/9/K8 b - 1", "9i8h", false},
    {"in check: the king without a free neighbour", "l6gk/7nl/9/9/9/9/9/9/K8 b - 1", "9i8h", true},
    {"no free neighbour: control: not in check, the king has free neighbours", "8k/9/9/9/5B3/9/9/9/K8 b - 1", "9i8h",
     false},
    {"no free neighbour: a knight four ranks from the king, two files aside", "7gk/7nl/9/9/9/9/9/9/K8 b N 1", "N*3e",
     true},
    {"no free neighbour: a knight drop anywhere else", "7gk/7nl/9/9/9/9/9/9/K8 b N 1", "N*2e", false},
    {"no free neighbour: leaving a knight-check square, knight in hand", "7gk/7nl/7G1/9/9/9/9/9/K8 b N 1", "2c2d",
     true},
    {"no free neighbour: control: no knight in hand", "7gk/7nl/7G1/9/9/9/9/9/K8 b - 1", "2c2d", false},
    {"no free neighbour: leaving a square a knight attacks", "7gk/7nl/7G1/9/6N2/9/9/9/K8 b - 1", "2c2d", true},
    {"no free neighbour: control: the knight is promoted", "7gk/7nl/7G1/9/6+N2/9/9/9/K8 b - 1", "2c2d", false},
    {"no opponent king", "9/9/9/9/9/9/9/9/K8 b G 1", "G*2c", false},
};

TEST(ThreatmateFeatures, PreTestRulesForBothPlayers) {
  for (const PreTestRow& row : PRE_TEST_ROWS) {
    forBothPlayers(row.sfen, NO_LAST_MOVE, row.move, 0, [&](ThreatScene& scene, const char* player) {
      EXPECT_EQ(threatmatePreTest(scene.state, scene.move), row.passes) << row.rule << " (" << player << ")";
    });
  }
}

TEST(ThreatmateFeatures, KnightTestOfTheTwoKnightSquares) {
  const struct {
    const char* label;
    const char* sfen;
    bool holds;
  } rows[] = {
      {"the captured gold alone guarded 2c, knight in hand", "7gk/7nl/6g2/6P2/9/9/9/9/K8 b N 1", true},
      {"a knight on 3e attacks 2c", "7gk/7nl/6g2/6P2/6N2/9/9/9/K8 b - 1", true},
      {"no knight", "7gk/7nl/6g2/6P2/9/9/9/9/K8 b - 1", false},
      {"2c guarded by a second gold", "7gk/7nl/6g2/6Pg1/9/9/9/9/K8 b N 1", false},
  };
  for (const auto& row : rows) {
    forBothPlayers(row.sfen, NO_LAST_MOVE, "3d3c", 0, [&](ThreatScene& scene, const char* player) {
      const Position king = scene.state.kingSquareOf(alt(scene.state.turn()));
      EXPECT_EQ(threatmateKnightTest(scene.state, scene.move, king), row.holds) << row.label << " (" << player << ")";
    });
  }
}

// The position after the move with the mover to move again.
state::SimpleState afterMoveMoverAgain(const state::NumEffectState& before, Move move) {
  state::SimpleState after = before;
  after.makeMove(move);
  after.changeTurn();
  return after;
}

TEST(ThreatmateFeatures, MatchesOnlyQuietMovesThatLeaveAMateInOne) {
  // WHITE's king on 5a between its lances; BLACK's knight on 4d guards 5b. The rook lines up
  // with the king through the pawn on 5d.
  const char* rookLinesUp = "3lkl3/9/9/4pN3/8R/9/9/9/K8 b G 1";
  const struct {
    const char* label;
    const char* sfen;
    const char* move;
    bool matches;
  } rows[] = {
      {"the rook lines up, a gold drop on 5b mates", rookLinesUp, "1e5e", true},
      {"the same without the gold: no mate in one", "3lkl3/9/9/4pN3/8R/9/9/9/K8 b - 1", "1e5e", false},
      {"the same while BLACK's own king is in check", "l2lkl3/9/9/4pN3/8R/9/9/9/K8 b G 1", "1e5e", false},
      {"a check, though a mate in one would follow", "8k/9/9/9/9/9/9/9/K8 b LG 1", "L*1e", false},
  };
  ThreatmateGroup group;
  for (const auto& row : rows) {
    forBothPlayers(row.sfen, NO_LAST_MOVE, row.move, 12, [&](ThreatScene& scene, const char* player) {
      const std::string where = std::string(row.label) + " (" + player + ")";
      ASSERT_TRUE(threatmatePreTest(scene.state, scene.move)) << where;
      EXPECT_EQ(Threatmate().match(scene.state, scene.move, scene.context), row.matches) << where;
      EXPECT_EQ(group.findMatch(scene.state, scene.move, scene.context), row.matches ? 6 : -1) << where;
    });
  }
  // The reference agrees on the mate in one that the first two rows differ by, and the check of
  // the last row is followed by one.
  for (const auto& row : rows) {
    const state::NumEffectState state(zuk::test::stateFromSfen(row.sfen));
    const Move move = record::usi::strToMove(row.move, state);
    const state::SimpleState after = afterMoveMoverAgain(state, move);
    if (zuk::test::isKingAttacked(after, BLACK)) continue;
    EXPECT_EQ(zuk::test::referenceMatesWithin(after, 1), row.matches || zuk::test::isKingAttacked(after, WHITE))
        << row.label;
  }
}

// The callback alone, on a position after a move that checks or leaves the mover in check: it
// neither asks for a mate nor writes the result.
TEST(ThreatmateFeatures, CallbackRunsNoMateSearchAfterAnIllegalOrCheckingMove) {
  const struct {
    const char* label;
    const char* sfen;
    const char* move;
  } rows[] = {
      {"a check", "8k/9/9/9/9/9/9/9/K8 b LG 1", "L*1e"},
      {"the mover's king left in check", "l2lkl3/9/9/4pN3/8R/9/9/9/K8 b G 1", "1e5e"},
      {"a capture that checks", "8k/9/9/9/8p/9/9/9/K7L b G 1", "1i1e"},
      {"a capture that leaves the mover's king in check", "l2lkl3/9/9/4pN3/6p1R/9/9/9/K8 b G 1", "1e3e"},
  };
  for (const auto& row : rows) {
    forBothPlayers(row.sfen, NO_LAST_MOVE, row.move, 0, [&](ThreatScene& scene, const char* player) {
      // The mover, moving again, would have a mate in one here, so a search would write true over
      // false: start from false and expect it untouched.
      const Player mover = scene.move.player();
      bool mateAfterwards = false;
      state::makeUnmakeMove(scene.state, scene.move, [&](Position) {
        scene.state.setTurn(mover);
        mateAfterwards = checkmate::ImmediateCheckmate::hasCheckmateMove(mover, scene.state);
        scene.state.setTurn(alt(mover));
      });
      ASSERT_TRUE(mateAfterwards) << row.label << " (" << player << ")";
      bool result = false;
      const state::NumEffectState before = scene.state;
      if (scene.move.player() == BLACK)
        state::makeUnmakeMove<BLACK>(scene.state, scene.move, ThreatmateCallback<BLACK>{&scene.state, &result});
      else
        state::makeUnmakeMove<WHITE>(scene.state, scene.move, ThreatmateCallback<WHITE>{&scene.state, &result});
      EXPECT_FALSE(result) << row.label << " (" << player << "): a mate search ran";
      EXPECT_TRUE(scene.state == before) << row.label << " (" << player << ")";
      EXPECT_EQ(scene.state.turn(), before.turn()) << row.label << " (" << player << ")";
    });
  }
}

// A pass is made and undone like any move: the test runs on the position itself.
TEST(ThreatmateFeatures, APassAsksTheSameQuestionOfTheUnchangedPosition) {
  // WHITE's king boxed in, BLACK in check: the pass passes the filter by its king rules.
  forBothPlayers("l6gk/7nl/9/9/9/9/9/9/K8 b N 1", NO_LAST_MOVE, "9i8h", 0, [](ThreatScene& scene, const char* player) {
    const Move pass = Move::makePass(scene.state.turn());
    EXPECT_TRUE(threatmatePreTest(scene.state, pass)) << player;
    // The mover's own king is attacked, so no threat is counted.
    EXPECT_FALSE(isThreatmate(scene.state, pass)) << player;
  });
  forBothPlayers("7gk/7nl/9/9/9/9/9/9/9 b N 1", NO_LAST_MOVE, "N*2c", 0, [](ThreatScene& scene, const char* player) {
    const Move pass = Move::makePass(scene.state.turn());
    // No free neighbour and a knight in hand, but the last rules see a pass as a drop that is no
    // knight: the filter stops it.
    EXPECT_FALSE(threatmatePreTest(scene.state, pass)) << player;
  });
}

// Everything a rating test may not leave changed.
struct ThreatmateFeaturesPositionRecord {
  state::NumEffectState state;
  hash::HashKey key;
  std::uint32_t pawnFiles[2];
  std::uint64_t king8[2];

  explicit ThreatmateFeaturesPositionRecord(const state::NumEffectState& s)
      : state(s),
        key(hash::HashKey::fromState(s)),
        pawnFiles{s.pawnFileMask(BLACK), s.pawnFileMask(WHITE)},
        king8{s.king8Info(BLACK), s.king8Info(WHITE)} {}
  bool operator==(const ThreatmateFeaturesPositionRecord& o) const {
    if (!(state == o.state) || state.turn() != o.state.turn() || !(key == o.key)) return false;
    for (int t = PTYPE_BASIC_MIN; t <= PTYPE_MAX; ++t)
      for (const Player p : {BLACK, WHITE})
        if (state.handCount(p, static_cast<Ptype>(t)) != o.state.handCount(p, static_cast<Ptype>(t))) return false;
    return pawnFiles[0] == o.pawnFiles[0] && pawnFiles[1] == o.pawnFiles[1] && king8[0] == o.king8[0] &&
           king8[1] == o.king8[1];
  }
};

TEST(ThreatmateFeatures, MateTestsLeaveEveryCorpusPositionAsTheyFoundIt) {
  long threats = 0, sacrifices = 0;
  for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) {
    state::NumEffectState state(entry.position);
    const MoveRatingContext context = zuk::test::corpusContext(entry, state);
    const ThreatmateFeaturesPositionRecord before(state);
    for (const Move move : zuk::test::corpusMoves(entry)) {
      threats += Threatmate().match(state, move, context);
      ASSERT_TRUE(ThreatmateFeaturesPositionRecord(state) == before)
          << entry.label << " after Tm " << record::usi::moveToStr(move);
      sacrifices += checkmateIfCapture(state, move, 0);
      ASSERT_TRUE(ThreatmateFeaturesPositionRecord(state) == before)
          << entry.label << " after CC " << record::usi::moveToStr(move);
    }
  }
  EXPECT_GT(threats, 0);
  EXPECT_GT(sacrifices, 0);
}

// Over seeded endgames: a threat found is a real one. The move gives no check, leaves the
// mover's king safe, and the mover, moving again, mates in one by the reference search.
TEST(ThreatmateFeatures, EveryThreatFoundIsAMateInOneByTheReference) {
  std::mt19937 rng(5150);
  int threats = 0;
  for (int positions = 0; positions < 300; ++positions) {
    const state::SimpleState s = zuk::test::randomEndgame(rng);
    state::NumEffectState state(s);
    for (const Move move : zuk::test::referenceLegalMoves(s)) {
      if (!isThreatmate(state, move)) continue;
      ++threats;
      state::SimpleState after = s;
      after.makeMove(move);
      const std::string where = zuk::test::textOf(s) + record::usi::moveToStr(move);
      ASSERT_FALSE(zuk::test::isKingAttacked(after, alt(move.player()))) << where;
      ASSERT_FALSE(zuk::test::isKingAttacked(after, move.player())) << where;
      after.changeTurn();
      ASSERT_TRUE(zuk::test::referenceMatesWithin(after, 1)) << where;
    }
  }
  EXPECT_GT(threats, 20);
}

}  // namespace
}  // namespace zuk::rating

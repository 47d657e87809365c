#include "rating/checkmate_if_capture.h"

#include "rating/rating_consistency.h"
#include "rating/rating_corpus.h"
#include "record/usi.h"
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

TEST(CheckmateIfCapture, Layout) {
  CheckmateIfCaptureGroup group;
  EXPECT_EQ(static_cast<int>(group.size()), zuk::test::standardSize(group.name()));
  for (const Feature& feature : group) EXPECT_EQ(feature.name(), "CC");
  EXPECT_FALSE(group.effectiveInCheck());
}

struct FilterRow {
  const char* step;
  const char* sfen;  // BLACK to move
  const char* move;
  bool passes;
};

// Each row is decided by the step its label names; a "control" row changes one thing so that the step
// no longer lets the move through and a later step stops it.
const std::vector<FilterRow> FILTER_ROWS = {
    // WHITE's king on 5a.
    {"unattacked: a destination WHITE does not attack", "4k4/9/9/9/9/9/9/9/K8 b G 1", "G*5c", false},
    {"next to the king: any piece", "4k4/9/9/9/9/9/9/9/K8 b G 1", "G*5b", true},
    {"capture: taking a bishop that guards the king's block", "1l2k4/9/9/1b7/1P7/9/9/9/K8 b - 1", "8e8d", true},
    {"origin: leaving a square on BLACK's lance line", "1l2k4/9/9/9/S8/9/9/9/L3K4 b - 1", "9e8d", true},
    {"origin: leaving a guarded square next to the king", "4k2g1/5R3/5G3/9/9/9/9/9/K8 b - 1", "4b3b", true},
    {"capture: while a free neighbour is attacked", "l3k4/9/9/p8/P7B/9/9/9/K8 b - 1", "9e9d", true},
    {"every taker: control: the same step without a capture", "l3k4/9/9/9/P7B/9/9/9/K8 b - 1", "9e9d", false},
    {"every taker: every taker guards the king's block", "4k4/3g5/9/9/9/9/9/9/K8 b G 1", "G*7c", true},
    {"every taker: one taker of two guards nothing", "4k4/1s1g5/9/9/9/9/9/9/K8 b G 1", "G*7c", false},
    {"every taker: a taker next to the king", "4k4/5l3/9/9/9/9/9/9/K8 b G 1", "G*4d", true},
    {"every taker: control: the taker one file further", "4k4/6l2/9/9/9/9/9/9/K8 b G 1", "G*3d", false},
    {"every taker: a taker on BLACK's rook line", "4k4/6l2/9/9/9/9/9/9/K5R2 b G 1", "G*3d", true},
    // BLACK's king on 9i in check from the lance on 9a; WHITE's king on 1a.
    {"in check: a free neighbour of the king attacked", "l7k/9/9/9/5B3/9/9/9/K8 b G 1", "G*9e", true},
    {"every taker: control: in check with nothing attacked near the king", "l7k/9/9/9/9/9/9/9/K8 b G 1", "G*9e", false},
    // WHITE's king on 1a boxed in by its gold, knight and lance; 2c is the knight-check square.
    {"capture: taking the knight that alone guarded 2c", "6ngk/7nl/9/9/6L2/9/9/9/K8 b - 1", "3e3a+", true},
    {"every taker: the pawn taking stands on 2c, knight in hand", "7gk/7nl/7p1/9/9/9/9/9/K8 b NG 1", "G*2d", true},
    {"every taker: control: no knight in hand", "7gk/7nl/7p1/9/9/9/9/9/K8 b G 1", "G*2d", false},
    {"every taker: the gold taking alone guards 2c, knight in hand", "7gk/7nl/6g2/9/9/9/9/9/K8 b NG 1", "G*3d", true},
    {"every taker: control: no knight in hand", "7gk/7nl/6g2/9/9/9/9/9/K8 b G 1", "G*3d", false},
    {"no opponent king", "9/9/9/9/9/9/9/7p1/K8 b G 1", "G*2i", false},
};

TEST(CheckmateIfCapture, FilterStepsForBothPlayers) {
  for (const FilterRow& row : FILTER_ROWS) {
    forBothPlayers(row.sfen, NO_LAST_MOVE, row.move, 0, [&](ThreatScene& scene, const char* player) {
      EXPECT_EQ(checkmateIfCapturePreTest(scene.state, scene.move), row.passes) << row.step << " (" << player << ")";
    });
  }
}

TEST(CheckmateIfCapture, TheFullTestAndTheFeature) {
  // WHITE's king on 1a boxed in; a knight dropped on 2c mates unless WHITE's gold on 3b guards
  // it. The gold dropped on 4c draws that gold away.
  const struct {
    const char* label;
    const char* sfen;
    const char* move;
    bool holds;
  } rows[] = {
      {"the only taker leaves the knight check open", "7gk/6gnl/9/9/9/9/9/9/K8 b NG 1", "G*4c", true},
      {"the same while BLACK's own king is in check", "l6gk/6gnl/9/9/9/9/9/9/K8 b NG 1", "G*4c", false},
      {"the same without the knight to mate with", "7gk/6gnl/9/9/9/9/9/9/K8 b G 1", "G*4c", false},
      {"the only taker is pinned off the square", "R6gk/9/9/9/9/9/9/9/K8 b G 1", "G*3b", false},
  };
  CheckmateIfCaptureGroup group;
  for (const auto& row : rows) {
    forBothPlayers(row.sfen, NO_LAST_MOVE, row.move, 7, [&](ThreatScene& scene, const char* player) {
      const std::string where = std::string(row.label) + " (" + player + ")";
      EXPECT_EQ(checkmateIfCapture(scene.state, scene.move, 0), row.holds) << where;
      EXPECT_EQ(group.findMatch(scene.state, scene.move, scene.context), row.holds ? 3 : -1) << where;
    });
  }
}

TEST(CheckmateIfCapture, DepthZeroAsksForAMateInOneOnly) {
  // WHITE drops a lance next to BLACK's king; the king takes it, and WHITE then mates in three
  // but not in one.
  const state::SimpleState white = zuk::test::stateFromSfen("1k7/9/9/9/5p3/9/7K1/9/7g1 w rgl 1");
  const Move whiteDrop = record::usi::strToMove("L*1h", white);
  for (const bool turned : {false, true}) {
    const state::SimpleState s = turned ? zuk::test::flipped(white) : white;
    const Move lanceDrop = turned ? zuk::test::flipped(whiteDrop) : whiteDrop;
    state::NumEffectState state(s);
    EXPECT_FALSE(checkmateIfCapture(state, lanceDrop, 0)) << zuk::test::textOf(s);
    EXPECT_TRUE(checkmateIfCapture(state, lanceDrop, 2)) << zuk::test::textOf(s);
    state::SimpleState afterDrop = s;
    afterDrop.makeMove(lanceDrop);
    const std::vector<Move> captures = zuk::test::referenceLegalMoves(afterDrop);
    int taken = 0;
    for (const Move capture : captures) {
      if (capture.to() != lanceDrop.to()) continue;
      ++taken;
      state::SimpleState afterCapture = afterDrop;
      afterCapture.makeMove(capture);
      EXPECT_EQ(zuk::test::referenceMateLength(afterCapture, 3), 3) << zuk::test::textOf(afterCapture);
    }
    EXPECT_GT(taken, 0);
  }
}

// The step after the move, asked directly of positions with WHITE to move after BLACK's move.
TEST(CheckmateIfCapture, InCheckOnlyTheKingsCapturesAreTried) {
  const struct {
    const char* label;
    const char* sfen;  // WHITE to move
    const char* to;
    bool holds;
  } rows[] = {
      // Two checkers (the rook on 5i and the gold on 5a): only the king's capture of the gold is
      // tried, and it would leave the king on the rook's file: answered.
      {"two checkers, the king's capture is illegal", "4G4/4ks3/9/9/9/9/9/9/4R3K w - 1", "5a", true},
      // The rook checks; the silver could take the gold on 3h but only king captures are tried,
      // and there is none.
      {"checked by another piece, no king capture", "4k4/9/9/9/9/9/5s3/6G2/4R3K w - 1", "3h", true},
      {"nothing can take", "4k4/9/9/9/9/9/9/6G2/4R3K w - 1", "3h", false},
      {"BLACK's own king attacked", "4k4/9/9/9/9/9/5s3/6G2/7rK w - 1", "3h", false},
  };
  for (const auto& row : rows) {
    const state::SimpleState white = zuk::test::stateFromSfen(row.sfen);
    const Position to = record::usi::strToMove(std::string("G*") + row.to, white).to();
    state::NumEffectState forWhite(white);
    EXPECT_EQ(checkmateIfCaptureAfterMove(forWhite, to, 0), row.holds) << row.label;
    state::NumEffectState forBlack(zuk::test::flipped(white));
    EXPECT_EQ(checkmateIfCaptureAfterMove(forBlack, zuk::test::flipped(to), 0), row.holds) << row.label << " (turned)";
  }
}

// The reference for what the test claims: where it holds for a move that gives no check, the
// opponent has a legal capture of the moved piece and after each one the mover mates in one.
// Over the corpus and seeded endgames; also, a capture onto a square the opponent does not
// attack never matches the feature.
TEST(CheckmateIfCapture, EveryCaptureOfTheOfferedPieceLosesToAMateInOne) {
  std::vector<state::SimpleState> positions;
  std::vector<MoveRatingContext> contexts;
  for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) positions.push_back(entry.position);
  std::mt19937 rng(8080);
  for (int i = 0; i < 1500; ++i) positions.push_back(zuk::test::randomEndgame(rng));
  CheckmateIfCaptureGroup group;
  int offers = 0;
  for (const state::SimpleState& s : positions) {
    state::NumEffectState state(s);
    MoveRatingContext context;
    context.make(state, state.pinnedPieces(state.turn()), state.pinnedPieces(alt(state.turn())), 0);
    for (const Move move : zuk::test::referenceLegalMoves(s)) {
      const std::string where = zuk::test::textOf(s) + record::usi::moveToStr(move);
      if (move.isCapture() && !zuk::test::isSquareAttacked(s, alt(move.player()), move.to())) {
        ASSERT_EQ(group.findMatch(state, move, context), -1) << where;
      }
      if (!checkmateIfCapture(state, move, 0)) continue;
      state::SimpleState after = s;
      after.makeMove(move);
      if (zuk::test::isKingAttacked(after, alt(move.player()))) continue;
      ++offers;
      int captures = 0;
      for (const Move capture : zuk::test::referenceLegalMoves(after)) {
        if (capture.to() != move.to()) continue;
        ++captures;
        state::SimpleState afterCapture = after;
        afterCapture.makeMove(capture);
        ASSERT_TRUE(zuk::test::referenceMatesWithin(afterCapture, 1))
            << where << " " << record::usi::moveToStr(capture);
      }
      ASSERT_GT(captures, 0) << where;
    }
  }
  EXPECT_GT(offers, 5);
}

}  // namespace
}  // namespace zuk::rating

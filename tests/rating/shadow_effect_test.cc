/*
 * Tests the shadow-effect count and the capture set that rates with it. The first test checks
 * countShadowEffect on hand-made rows, and again on the board turned round for WHITE, and checks
 * hasShadowEffect as count >= 1. The second test compares both with a reference built by walking
 * the board, over every corpus square and both players. HomeDirectory points VELMORA_HOME at a
 * temporary directory and resets LibraryConfig so that CaptureSet reads weight files from there.
 * The last two tests use it to check the loaded groups and weights, and the exception and stderr
 * text when a file is missing.
 */
#include "rating/shadow_effect.h"
#include "rating/capture_features.h"
#include "rating/capture_set.h"
#include "rating/move_rating_context.h"
#include "rating/rating_corpus.h"
#include "record/usi.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include "core/library_config.h"
#include "state/num_effect_state.h"

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

TEST(ShadowEffect, CountsThePlayersPiecesHiddenBehindOpponentAttackers) {
  struct Row {
    const char* label;
    const char* sfen;
    Position square;
    int count;
  };
  // Counts stop at 2: the last row hides three of the player's pieces behind two attackers and
  // still expects 2.
  const std::vector<Row> rows = {
      {"no opponent attacker", "k8/9/9/9/9/9/4R4/9/K8 b - 1", Position(5, 5), 0},
      {"only a knight attacks", "k8/9/9/4n4/9/9/9/9/K8 b - 1", Position(4, 6), 0},
      {"a gold with the player's rook behind", "k8/9/9/4g4/9/4R4/9/9/K8 b - 1", Position(5, 3), 1},
      {"and a lance behind the rook", "k8/9/9/4g4/9/4R4/4L4/9/K8 b - 1", Position(5, 3), 2},
      {"an opponent lance between hides the rook", "k8/9/9/4R4/4l4/4r4/9/9/K8 b - 1", Position(5, 7), 0},
      {"the player's gold behind is no line piece", "k8/9/9/4g4/9/4G4/9/9/K8 b - 1", Position(5, 3), 0},
      {"two attackers on two lines", "k8/4R4/6B2/4gs3/9/9/9/9/K8 b - 1", Position(5, 5), 2},
      {"three hidden pieces still count 2", "k8/9/9/3sg4/9/1B2R4/4L4/9/K8 b - 1", Position(5, 3), 2},
  };
  for (const Row& row : rows) {
    const state::SimpleState black = zuk::test::stateFromSfen(row.sfen);
    // turned is the same board rotated, so the count must match for WHITE at the rotated square.
    const state::NumEffectState state(black), turned(zuk::test::flipped(black));
    EXPECT_EQ(countShadowEffect(state, row.square, BLACK), row.count) << row.label;
    EXPECT_EQ(countShadowEffect(turned, row.square.rotate180(), WHITE), row.count) << row.label << " (WHITE)";
    // hasShadowEffect is checked only for BLACK here and must hold exactly when the count is at
    // least 1.
    EXPECT_EQ(hasShadowEffect(state, row.square, BLACK), row.count >= 1) << row.label;
  }
}

// Whether the piece reaches `front` along one of its sliding lines (a step that does not slide,
// such as a dragon's diagonal step, is no line).
bool slidesOnto(const state::SimpleState& s, Piece piece, Position front, Offset toward) {
  // A piece that cannot attack front at all cannot slide onto it, so its steps need no check.
  if (!zuk::test::pieceAttacks(s, piece, front)) return false;
  // sign negates the listed steps for a WHITE piece, so they are compared with toward in board
  // terms.
  const int sign = piece.owner() == BLACK ? 1 : -1;
  for (const zuk::test::PieceStep& step : zuk::test::stepsOf(piece.ptype()))
    if (step.slides && Offset(sign * step.dx, sign * step.dy) == toward) return true;
  return false;
}

// Reference by board walks: from each opponent attacker on a line through the square, step away
// from the square; each piece met counts while it is the player's and slides onto the piece in
// front of it.
int shadowCountByWalk(const state::SimpleState& s, Position square, Player p) {
  int count = 0;
  for (int x = 1; x <= 9; ++x) {
    for (int y = 1; y <= 9; ++y) {
      const Position a(x, y);
      const Piece attacker = s.boardWord(a);
      // Only opponent pieces that attack the square can hide anything behind them.
      if (!attacker.isPlayerPiece(alt(p)) || !zuk::test::pieceAttacks(s, attacker, square)) continue;
      const int dx = x - square.x(), dy = y - square.y();
      // Only attackers on a file, rank or diagonal through the square can hide a piece; a knight's
      // jump, with dx=1 and dy=2, fails the test, which is why the knight row expects 0.
      if (!(dx == 0 || dy == 0 || dx == dy || dx == -dy)) continue;
      // step is the unit direction from the square toward the attacker; for example, dx=0 and
      // dy=-2 give (0,-1), so the walk goes on past the attacker and away from the square.
      const Offset step((dx > 0) - (dx < 0), (dy > 0) - (dy < 0));
      Position front = a;
      for (Position behind = a + step; zuk::test::onBoard(behind.x(), behind.y()); behind += step) {
        const Piece piece = s.boardWord(behind);
        // Empty cells are passed over, so a gap between the hidden pieces does not end the chain.
        if (piece.isEmptyCell()) continue;
        // The chain ends at any opponent piece, or at a piece of p that cannot slide back toward
        // the square onto the piece in front of it; this gives 0 for a gold behind, and 0 when an
        // opponent lance stands between.
        if (!piece.isPlayerPiece(p) || !slidesOnto(s, piece, front, -step)) break;
        ++count;
        // The next piece must reach this one, not the attacker: a lance behind a rook counts only
        // by sliding onto the rook.
        front = behind;
      }
    }
  }
  // Chains behind all attackers are summed and then capped at 2, the most countShadowEffect is
  // expected to give.
  return std::min(count, 2);
}

TEST(ShadowEffect, AgreesWithBoardWalksOnEverySquareOfTheCorpus) {
  int seen[3] = {0, 0, 0};
  for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) {
    const state::NumEffectState state(entry.position);
    for (int x = 1; x <= 9; ++x) {
      for (int y = 1; y <= 9; ++y) {
        for (const Player p : {BLACK, WHITE}) {
          const int expected = shadowCountByWalk(entry.position, Position(x, y), p);
          ASSERT_EQ(countShadowEffect(state, Position(x, y), p), expected) << entry.label << " " << x << y;
          ASSERT_EQ(hasShadowEffect(state, Position(x, y), p), expected >= 1);
          // expected is 0, 1 or 2 after the cap, so it is always a valid index into seen.
          ++seen[expected];
        }
      }
    }
  }
  // The corpus must produce each count at least once, or the comparison would leave a case
  // untested.
  for (int c = 0; c < 3; ++c) EXPECT_GT(seen[c], 0) << c;
}

// Points the library's home at a directory for the life of the object.
class HomeDirectory {
 public:
  explicit HomeDirectory(const std::string& path) {
    const char* saved = std::getenv("VELMORA_HOME");
    // getenv gives null when the variable is unset; that case is restored with unsetenv, not with
    // an empty value.
    hadValue_ = saved != nullptr;
    if (hadValue_) saved_ = saved;
    ::setenv("VELMORA_HOME", path.c_str(), 1);
    // The reset makes the library read the home again, so the new path takes effect in this scope.
    LibraryConfig::resetForTesting();
  }
  ~HomeDirectory() {
    if (hadValue_)
      ::setenv("VELMORA_HOME", saved_.c_str(), 1);
    else
      ::unsetenv("VELMORA_HOME");
    // Resetting again after the restore keeps later tests from seeing the temporary home.
    LibraryConfig::resetForTesting();
  }

 private:
  bool hadValue_ = false;
  std::string saved_;
};

TEST(CaptureSet, HoldsTheCaptureGroupAndTheShadowGroup) {
  zuk::test::TemporaryDirectory home;
  ASSERT_TRUE(boost::filesystem::create_directories(home.file("data/rating")));
  std::string ones;
  // 104 weight lines fill the Capture group; the standard set also gives that group features 0 to
  // 104.
  for (int i = 0; i < 104; ++i) ones += "1\n";
  zuk::test::writeFile(home.file("data/rating/Capture.txt"), ones);
  zuk::test::writeFile(home.file("data/rating/ShadowEffect.txt"), "2\n3\n");
  zuk::test::writeFile(home.file("data/rating/statistics.txt"), "Capture 0 100 0 0 1\nShadowEffect 0 100 0 0 1\n");
  const HomeDirectory use(home.path());
  const CaptureSet set(false);
  ASSERT_EQ(set.groupCount(), 2);
  EXPECT_EQ(set.captureGroup(), 0);
  EXPECT_EQ(set.group(0).name(), "Capture");
  EXPECT_FALSE(set.isNormalGroup(0));
  EXPECT_EQ(set.group(1).name(), "ShadowEffect");
  EXPECT_TRUE(set.isNormalGroup(1));
  EXPECT_FALSE(set.effectiveInCheck(1));
  // The shadow group starts after the 104 capture features, so feature 105 is its second one, with
  // the weight 3 from the second line of its file.
  EXPECT_EQ(set.weight(105), 3.0);

  // A drop with two hidden supporters: the shadow rating counts out of check only.
  const state::NumEffectState state(zuk::test::stateFromSfen("k8/9/9/9/9/9/4g4/4R4/4L3K b P 1"));
  MoveRatingContext context;
  context.make(state);
  const Move drop = record::usi::strToMove("P*5f", state);
  // The drop at 5f has the opponent gold in front and the rook and lance behind. The in-check
  // rating leaves the shadow group out, so the difference of exactly ratingOf(3.0) shows that the
  // feature with weight 3 matched.
  EXPECT_EQ(set.rate(state, false, context, drop).rating() - set.rate(state, true, context, drop).rating(),
            FeatureSet::ratingOf(3.0));
}

TEST(CaptureSet, AFailedLoadThrowsUnlessAllowed) {
  zuk::test::TemporaryDirectory home;
  const HomeDirectory use(home.path());
  const std::string directory = home.path() + "/data/rating";
  {
    zuk::test::StderrCapture errors;
    try {
      CaptureSet set(false);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "load failed " + directory + ": " + directory +
                                           "/Capture.txt: the file cannot be read (No such file or directory)");
    }
    const std::string text = errors.text();
    const std::string last = "error: unable to load rating from " + directory;
    // Without this guard, the size subtraction below would wrap around, and substr would throw
    // instead of reporting a mismatch.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << "the error line ends the output, without a line end";
  }
  zuk::test::StderrCapture errors;
  // With failure allowed, both groups are still built and no error line is printed.
  const CaptureSet set(true);
  EXPECT_EQ(set.groupCount(), 2);
  EXPECT_EQ(errors.text().find("error:"), std::string::npos);
}

}  // namespace
}  // namespace zuk::rating

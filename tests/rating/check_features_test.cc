/*
 * Checks the check, open and block rating features against hand-written positions and against
 * independent board walks. Each fixture is written for BLACK and run again on the flipped board
 * for WHITE. Check features hold eight progress bands per check property, so an index is
 * 8*property + progress/2. Open and block indexes are 4*mover's value + opponent's value. The
 * walkers rebuild attackers from raw piece words, so random positions can cross-check
 * checkProperty, every Check(p) and all three group searches.
 */
#include "rating/check_features.h"

#include "move_generation/all_moves.h"
#include "rating/move_rating_context.h"
#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

using state::NumEffectState;
using state::SimpleState;

// Both pin masks are empty, so no feature here sees a pinned piece; only the progress differs
// between calls.
MoveRatingContext contextFor(const NumEffectState& state, int progress) {
  MoveRatingContext context;
  context.make(state, PieceMask(), PieceMask(), progress);
  return context;
}

// A fixture row is written for BLACK to move and also run on the flipped board for WHITE.
template <class Check>
void forBothPlayersCheckFeatures(const std::string& sfen, const std::string& moveText, Check&& check) {
  const SimpleState black = zuk::test::stateFromSfen(sfen);
  const Move blackMove = record::usi::strToMove(moveText, black);
  check(NumEffectState(black), blackMove, "BLACK");
  // The move is parsed against the BLACK position and flipped with the board, so both runs test
  // the same move.
  const SimpleState white = zuk::test::flipped(black);
  check(NumEffectState(white), zuk::test::flipped(blackMove), "WHITE");
}

TEST(CheckFeatures, NamesAndGroupLayout) {
  CheckGroup check;
  // Four check properties times eight progress bands.
  ASSERT_EQ(check.size(), 32u);
  const char* names[4] = {"Di", "DO", "OC", "Bo"};
  for (int i = 0; i < 32; ++i) {
    // Entries are property-major: i = 8*property + band, so i / 8 recovers the property. For
    // example, entry 17 is property 2, named OC.
    EXPECT_EQ(check[i].name(), names[i / 8]) << i;
    EXPECT_EQ(static_cast<const Check&>(check[i]).property(), i / 8);
  }
  OpenGroup open;
  BlockGroup block;
  ASSERT_EQ(open.size(), 16u);
  ASSERT_EQ(block.size(), 16u);
  // Open and Block index as 4 * mover's value + opponent's value. Entry 6 = 4*1 + 2 is Open12, and
  // entry 9 = 4*2 + 1 is B21; the entries are built with the mover's count in the outer loop.
  EXPECT_EQ(open[6].name(), "Open12");
  EXPECT_EQ(open[9].name(), "Open21");
  EXPECT_EQ(open[15].name(), "Open33");
  EXPECT_EQ(block[9].name(), "B21");
  EXPECT_EQ(block[0].name(), "B00");
  EXPECT_EQ(block[4].name(), "B10") << "the mover's count is the outer loop";
  EXPECT_EQ(Block(2, 1).name(), "B21");
  EXPECT_EQ(Open(6).name(), "Open12");
  EXPECT_EQ(check.name(), "Check");
  EXPECT_EQ(open.name(), "Open");
  EXPECT_EQ(block.name(), "Block");
  // All three groups and their single features stay active when the mover is in check.
  for (const Group* g : std::vector<const Group*>{&check, &open, &block}) EXPECT_TRUE(g->effectiveInCheck());
  EXPECT_TRUE(Check(0).effectiveInCheck());
  EXPECT_TRUE(Open(0).effectiveInCheck());
  EXPECT_TRUE(Block(0, 0).effectiveInCheck());
}

struct CheckRow {
  const char* label;
  const char* sfen;
  const char* move;
  int property;  // -1: no check
};

// The WHITE king stands on 5a in every row.
const std::vector<CheckRow> CHECK_ROWS = {
    {"pawn drop in front of the king", "4k4/9/9/9/9/9/9/9/K8 b P 1", "P*5b", 0},
    {"distant rook drop", "4k4/9/9/9/9/9/9/9/K8 b R 1", "R*1a", 0},
    {"silver from an unbacked square", "K3k4/9/5S3/9/9/9/9/9/9 b - 1", "4c4b", 0},
    {"silver backed by the mover's rook", "K3k4/9/5S3/9/9/9/9/9/5R3 b - 1", "4c4b", 1},
    {"silver backed by the mover's dragon", "K3k4/9/5S3/9/9/9/9/9/5+R3 b - 1", "4c4b", 1},
    {"silver backed by the mover's lance", "K3k4/9/5S3/9/9/9/9/9/5L3 b - 1", "4c4b", 1},
    {"silver backed by the mover's bishop", "K3k4/9/5S3/9/9/8B/9/9/9 b - 1", "4c4b", 1},
    {"promoting silver backed by the mover's rook", "K3k4/9/5S3/9/9/9/9/9/5R3 b - 1", "4c4b+", 1},
    {"silver backed only by the opponent's rook", "K3k4/9/5S3/9/9/9/9/9/5r3 b - 1", "4c4b", 0},
    {"silver defended by a gold, no long piece", "K3k4/9/5S3/5G3/9/9/9/9/9 b - 1", "4c4b", 0},
    {"gold leaves the rook's line and checks", "4k4/9/4G4/9/9/9/9/4R4/K8 b - 1", "5c4b", 3},
    {"gold leaves the rook's line to the other side", "4k4/9/4G4/9/9/9/9/4R4/K8 b - 1", "5c6b", 3},
    {"gold leaves the rook's line without checking", "4k4/9/4G4/9/9/9/9/4R4/K8 b - 1", "5c4c", 2},
    {"gold steps along the line toward the king", "4k4/9/4G4/9/9/9/9/4R4/K8 b - 1", "5c5b", 1},
    {"gold steps back along the line", "4k4/9/4G4/9/9/9/9/4R4/K8 b - 1", "5c5d", -1},
    {"silver leaves the bishop's diagonal", "4k4/9/2S6/9/B8/9/9/9/K8 b - 1", "7c7b", 2},
    {"silver steps along the diagonal and checks", "4k4/9/2S6/9/B8/9/9/9/K8 b - 1", "7c6b", 1},
    {"rook checks along the rank from an unbacked square", "4k4/9/2R6/9/9/9/9/9/K8 b - 1", "7c7a", 0},
    {"quiet pawn push", "4k4/9/9/9/9/9/4P4/9/K8 b - 1", "5g5f", -1},
};

TEST(CheckFeatures, PropertyOfEachFixtureForBothPlayers) {
  CheckGroup group;
  for (const CheckRow& row : CHECK_ROWS) {
    forBothPlayersCheckFeatures(row.sfen, row.move, [&](const NumEffectState& state, Move move, const char* player) {
      const std::string where = std::string(row.label) + " (" + player + ")";
      EXPECT_EQ(checkProperty(state, move), row.property) << where;
      for (int progress : {0, 5, 15}) {
        const MoveRatingContext context = contextFor(state, progress);
        const int index = group.findMatch(state, move, context);
        if (row.property < 0) {
          // With no check the group still adds the band to a base of -8, so progress 0, 5 and 15
          // give -8, -6 and -1.
          EXPECT_EQ(index, -8 + progress / 2) << where;
        } else {
          // For example, property 1 at progress 5 gives 8 + 5/2 = 10.
          EXPECT_EQ(index, 8 * row.property + progress / 2) << where;
        }
        // Only the feature for the row's property matches, and none matches when the move gives no
        // check.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(Check(p).match(state, move, context), p == row.property) << where;
      }
    });
  }
}

TEST(CheckFeatures, NoCheckWithoutAnOpponentKing) {
  forBothPlayersCheckFeatures("9/9/9/9/9/9/9/9/K8 b P 1", "P*5b",
                              [](const NumEffectState& state, Move move, const char* player) {
                                // With no WHITE king, a pawn drop in front of where the king would
                                // stand has property -1, and the group search reports a negative
                                // index.
                                EXPECT_EQ(checkProperty(state, move), -1) << player;
                                EXPECT_LT(CheckGroup().findMatch(state, move, contextFor(state, 0)), 0) << player;
                              });
}

struct SquareCountRow {
  const char* label;
  const char* sfen;
  const char* move;
  int index;
};

TEST(CheckFeatures, BlockCountsLongKindsOnTheDestination) {
  // Each side's count is rook-kind + bishop-kind + 1 for the lance part, where the lance part
  // needs the lowest-numbered lance-kind attacker to be unpromoted. The mover's rook and bishop
  // with the opponent's lance give 4*2 + 1 = 9.
  const std::vector<SquareCountRow> rows = {
      {"no long piece bears on it", "4k4/9/9/9/9/3G5/9/9/K8 b - 1", "6f5e", 0},
      {"mover's rook and bishop, opponent's lance", "B3l2k1/9/9/9/8R/3G5/9/9/K8 b - 1", "6f5e", 9},
      {"opponent's promoted lance does not count", "B6k1/9/9/4+l4/8R/3G5/9/9/K8 b - 1", "6f5e", 8},
      {"the moving rook counts itself", "8k/9/9/9/9/9/9/9/K3R4 b - 1", "5i5e", 4},
      {"dragon and horse count as rook and bishop", "+B6k1/9/9/9/8+R/3G5/9/9/K8 b - 1", "6f5e", 8},
      {"lower-numbered lance promoted: lance part 0", "8k/9/9/5S3/9/3+L5/4L4/9/K8 b - 1", "4d5e", 0},
      {"lower-numbered lance unpromoted: lance part 1", "8k/9/9/3S5/9/4L+L3/9/9/K8 b - 1", "6d5e", 4},
  };
  BlockGroup group;
  for (const SquareCountRow& row : rows) {
    forBothPlayersCheckFeatures(row.sfen, row.move, [&](const NumEffectState& state, Move move, const char* player) {
      const MoveRatingContext context = contextFor(state, 0);
      EXPECT_EQ(group.findMatch(state, move, context), row.index) << row.label << " (" << player << ")";
      // The group's own search and the base Group search must give the same index.
      EXPECT_EQ(group.Group::findMatch(state, move, context), row.index) << row.label << " (" << player << ")";
    });
  }
}

TEST(CheckFeatures, OpenCodesOfTheOrigin) {
  // An open code adds 2 for a bishop-kind piece and 1 for a rook- or lance-kind piece bearing on
  // the origin. The king between the opponent's rook (1) and its own bishop (2) gives 4*2 + 1 = 9.
  // A drop has no origin, so it gives -1.
  const std::vector<SquareCountRow> rows = {
      {"a drop opens nothing", "B3r3k/9/9/9/9/9/9/9/K8 b G 1", "G*5e", -1},
      {"king between the opponent's rook and its own bishop", "B3r3k/9/9/9/4K4/9/9/9/9 b - 1", "5e4e", 9},
      {"lance of the mover, horse of the opponent", "8k/9/9/9/4S4/4L4/9/9/+b7K b - 1", "5e5d", 6},
      {"nothing bears on the origin", "8k/9/9/9/4S4/9/9/9/K8 b - 1", "5e5d", 0},
  };
  OpenGroup group;
  for (const SquareCountRow& row : rows) {
    forBothPlayersCheckFeatures(row.sfen, row.move, [&](const NumEffectState& state, Move move, const char* player) {
      const MoveRatingContext context = contextFor(state, 0);
      EXPECT_EQ(group.findMatch(state, move, context), row.index) << row.label << " (" << player << ")";
      EXPECT_EQ(group.Group::findMatch(state, move, context), row.index) << row.label << " (" << player << ")";
    });
  }
}

// References built from plain board walks, sharing nothing with the attack bookkeeping.
std::vector<int> attackersByWalk(const SimpleState& s, Player owner, Position target) {
  std::vector<int> numbers;
  // Scans every piece number in ascending order and keeps those in use, on the board, owned by
  // owner and reaching target by the brute-force attack test.
  for (int n = 0; n < Piece::SIZE; ++n) {
    const Piece p = s.pieceWord(n);
    if (s.isPieceInUse(n) && p.isOnBoard() && p.owner() == owner && zuk::test::pieceAttacks(s, p, target))
      numbers.push_back(n);
  }
  return numbers;
}

// Mirrors the block count: one for any rook-kind attacker, one for any bishop-kind attacker, and
// one more only if the lowest-numbered lance-kind attacker is still unpromoted. A promoted lance
// with a lower number therefore hides an unpromoted one with a higher number.
int lineCountByWalk(const SimpleState& s, Player owner, Position target) {
  bool rook = false, bishop = false;
  int lowestLance = -1;
  for (const int n : attackersByWalk(s, owner, target)) {
    const Ptype basic = unpromote(s.pieceWord(n).ptype());
    rook = rook || basic == ROOK;
    bishop = bishop || basic == BISHOP;
    // The attackers arrive in ascending number, so the first lance-kind hit is the lowest-numbered
    // one.
    if (basic == LANCE && lowestLance < 0) lowestLance = n;
  }
  return rook + bishop + (lowestLance >= 0 && s.pieceWord(lowestLance).ptype() == LANCE);
}

// Sets bit 2 for any bishop-kind attacker and bit 1 for any rook- or lance-kind attacker, so both
// together give 3.
int openCodeByWalk(const SimpleState& s, Player owner, Position target) {
  int code = 0;
  for (const int n : attackersByWalk(s, owner, target)) {
    const Ptype basic = unpromote(s.pieceWord(n).ptype());
    if (basic == BISHOP) code |= 2;
    if (basic == ROOK || basic == LANCE) code |= 1;
  }
  return code;
}

// After the move, the attackers of the opponent king are split into the moved piece (direct) and
// all others (discovered). Both gives 3, discovered only gives 2, neither gives -1. A direct drop
// gives 0, and a direct board move gives 1 if a long piece of the mover bore on its origin
// beforehand, else 0.
int checkPropertyByWalk(const SimpleState& before, Move move) {
  const Player mover = move.player();
  SimpleState after = before;
  after.makeMove(move);
  const Position king = after.kingSquareOf(alt(mover));
  // The moved piece keeps its number, so it is identified by reading the destination square after
  // the move.
  const int moved = after.boardWord(move.to()).number();
  bool direct = false, discovered = false;
  for (const int n : attackersByWalk(after, mover, king)) (n == moved ? direct : discovered) = true;
  if (direct && discovered) return 3;
  if (discovered) return 2;
  if (!direct) return -1;
  if (move.isDrop()) return 0;
  // Backing is judged on the position before the move, and a promoted rook, bishop or lance counts
  // through unpromote.
  for (const int n : attackersByWalk(before, mover, move.from())) {
    const Ptype basic = unpromote(before.pieceWord(n).ptype());
    if (basic == ROOK || basic == BISHOP || basic == LANCE) return 1;
  }
  return 0;
}

TEST(CheckFeatures, AgreeWithBoardWalksOverRandomPositions) {
  // The fixed seed keeps the random corpus repeatable.
  std::mt19937 rng(4711);
  CheckGroup check;
  OpenGroup open;
  BlockGroup block;
  int positions = 0, checks[4] = {0, 0, 0, 0};
  while (positions < 150) {
    const SimpleState s = zuk::test::randomPosition(rng);
    // Positions where the side not to move already has its king attacked cannot arise in play, so
    // they are skipped.
    if (zuk::test::isKingAttacked(s, alt(s.turn()))) continue;
    ++positions;
    const NumEffectState state(s);
    const MoveRatingContext context = contextFor(state, 0);
    move_generation::MoveVector moves;
    move_generation::generateAllLegalMoves(state, moves);
    for (const Move move : moves) {
      const Player mover = move.player();
      const int expected = checkPropertyByWalk(s, move);
      int matching = 0;
      // A check must match exactly one Check(p), and a non-check must match none.
      for (int p = 0; p < 4; ++p) matching += Check(p).match(state, move, context);
      ASSERT_EQ(matching, expected < 0 ? 0 : 1) << zuk::test::textOf(s) << record::usi::moveToStr(move);
      ASSERT_EQ(checkProperty(state, move), expected) << zuk::test::textOf(s) << record::usi::moveToStr(move);
      // At progress 0 the base search gives 8*property for a check and -1 for no check.
      ASSERT_EQ(check.Group::findMatch(state, move, context), expected < 0 ? -1 : 8 * expected);
      if (expected >= 0) ++checks[expected];

      // The block reference counts attackers of the destination in the position before the move.
      const int blockIndex = 4 * lineCountByWalk(s, mover, move.to()) + lineCountByWalk(s, alt(mover), move.to());
      ASSERT_EQ(block.findMatch(state, move, context), blockIndex)
          << zuk::test::textOf(s) << record::usi::moveToStr(move);
      ASSERT_EQ(block.Group::findMatch(state, move, context), blockIndex);
      // A drop has no origin, so its expected open index is -1.
      const int openIndex =
          move.isDrop() ? -1 : 4 * openCodeByWalk(s, mover, move.from()) + openCodeByWalk(s, alt(mover), move.from());
      ASSERT_EQ(open.findMatch(state, move, context), openIndex)
          << zuk::test::textOf(s) << record::usi::moveToStr(move);
      ASSERT_EQ(open.Group::findMatch(state, move, context), openIndex);
    }
  }
  // Every check property must occur at least once, so the corpus exercises all four kinds.
  for (int p = 0; p < 4; ++p) EXPECT_GT(checks[p], 0) << "the corpus holds no check of kind " << p;
}

}  // namespace
}  // namespace zuk::rating

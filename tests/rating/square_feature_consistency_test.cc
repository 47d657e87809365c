/*
 * Checks the square-based rating groups four ways. Their names, sizes and in-check flags must
 * agree with the standard composition table. Each group must be consistent with its own features
 * over the corpus. Their indices must not depend on a warm context or on turning the board round.
 * CountEffect2 is also compared with a reference count built from direct board walks (piecesOf,
 * the attacker scan, the pin test and effectCountByWalk). squareGroups makes new group instances
 * on each call, so no test shares group objects with another.
 */
#include "rating/king8_features.h"
#include "rating/pattern_features.h"
#include "rating/pattern_long_features.h"
#include "rating/position_features.h"
#include "rating/rating_consistency.h"
#include "rating/rating_corpus.h"
#include "rating/standard_groups.h"
#include "record/usi.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

struct SquareFeatureConsistencyGroupCase {
  std::shared_ptr<Group> group;
  // bandCopies is passed as it stands to checkGroupConsistency: 8 for the position and
  // king-relative groups, 1 for the pattern groups.
  int bandCopies;
};

std::vector<SquareFeatureConsistencyGroupCase> squareGroups() {
  std::vector<SquareFeatureConsistencyGroupCase> groups = {
      {std::make_shared<PositionXGroup>(), 8},         {std::make_shared<PositionYGroup>(), 8},
      {std::make_shared<RelativeKingXGroup>(true), 8}, {std::make_shared<RelativeKingXGroup>(false), 8},
      {std::make_shared<RelativeKingYGroup>(true), 8}, {std::make_shared<RelativeKingYGroup>(false), 8},
      {std::make_shared<AttackKing8Group>(), 8},       {std::make_shared<DefenseKing8Group>(), 8},
      {std::make_shared<PatternBlockGroup>(LANCE), 1}, {std::make_shared<PatternBlockGroup>(BISHOP), 1},
      {std::make_shared<PatternBlockGroup>(ROOK), 1},
  };
  // Each pair names one PatternGroup; NO_SECOND_DIRECTION gives a pattern on a single direction.
  const std::pair<Direction, Direction> patterns[] = {
      {U, NO_SECOND_DIRECTION},
      {D, NO_SECOND_DIRECTION},
      {U, U},
      {DR, NO_SECOND_DIRECTION},
      {L, NO_SECOND_DIRECTION},
      {UL, NO_SECOND_DIRECTION},
      {UR, NO_SECOND_DIRECTION},
      {R, NO_SECOND_DIRECTION},
      {DL, NO_SECOND_DIRECTION},
      {R, R},
      {UUL, NO_SECOND_DIRECTION},
      {UUR, NO_SECOND_DIRECTION},
      {L, L},
      {UR, R},
      {UL, L},
  };
  for (const auto& [first, second] : patterns) groups.push_back({std::make_shared<PatternGroup>(first, second), 1});
  // Each of the four indices adds one group of each long-pattern kind: 11 fixed groups, 15
  // patterns and 8 long groups make 34 groups.
  for (int index = 0; index < 4; ++index) {
    groups.push_back({std::make_shared<PatternLongGroup>(index), 1});
    groups.push_back({std::make_shared<PatternLongGroup2>(index), 1});
  }
  return groups;
}

// The composition table of the standard set is written independently of the group classes:
// every group here must carry one of its names, with its size and in-check flag.
TEST(SquareFeatureGroups, NamesSizesAndInCheckFlagsAreThoseOfTheStandardSet) {
  int features = 0;
  for (const SquareFeatureConsistencyGroupCase& c : squareGroups()) {
    const StandardGroupRow* row = nullptr;
    // The whole table is scanned, so if two rows had the same name, the last one would be used.
    for (const StandardGroupRow& r : standardGroupTable())
      if (c.group->name() == r.name) row = &r;
    ASSERT_NE(row, nullptr) << c.group->name();
    EXPECT_EQ(static_cast<int>(c.group->size()), row->featureCount) << row->name;
    EXPECT_EQ(c.group->effectiveInCheck(), row->effectiveInCheck) << row->name;
    features += static_cast<int>(c.group->size());
  }
  // The sum of the sizes of all 34 groups must equal this total.
  EXPECT_EQ(features, 209416);
}

TEST(SquareFeatureGroups, AgreeWithTheirOwnFeaturesOverTheCorpus) {
  for (const SquareFeatureConsistencyGroupCase& c : squareGroups()) {
    SCOPED_TRACE(c.group->name());
    zuk::test::checkGroupConsistency(*c.group,
                                     {.bandCopies = c.bandCopies, .mayAlsoHold = {}, .anyNegativeMeansNone = false});
  }
}

// Reference counts from board walks: the attackers of P, less those that stand alone between
// P's king and an opponent line piece (taking one off lets that piece reach the king), and a
// lone attacker counts twice when taking some attacker off (a knight excepted) lets another
// piece of P reach the square.
std::vector<Position> piecesOf(const state::SimpleState& s, Player p) {
  std::vector<Position> squares;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      if (s.boardWord(Position(x, y)).isPlayerPiece(p)) squares.push_back(Position(x, y));
  return squares;
}

std::vector<Position> attackersByWalkSquareFeatureConsistency(const state::SimpleState& s, Player p, Position square) {
  std::vector<Position> attackers;
  for (const Position from : piecesOf(s, p))
    if (zuk::test::pieceAttacks(s, s.boardWord(from), square)) attackers.push_back(from);
  return attackers;
}

bool isPinnedByWalk(const state::SimpleState& s, Position piece) {
  const Player p = s.boardWord(piece).owner();
  const Position king = s.kingSquareOf(p);
  // With no king on the board, or when the piece is the king itself, there is nothing to pin
  // against.
  if (king.isPieceStand() || piece == king) return false;
  const state::SimpleState without = zuk::test::withoutPieceAt(s, piece);
  // The piece is pinned when some opponent piece reaches the king only once the piece is gone,
  // that is, when it was the lone blocker.
  for (const Position from : piecesOf(without, alt(p)))
    if (zuk::test::pieceAttacks(without, without.boardWord(from), king) &&
        !zuk::test::pieceAttacks(s, s.boardWord(from), king))
      return true;
  return false;
}

int effectCountByWalk(const state::SimpleState& s, Player p, Position square) {
  const std::vector<Position> attackers = attackersByWalkSquareFeatureConsistency(s, p, square);
  int effective = 0;
  // A pinned attacker adds nothing to the effective count.
  for (const Position a : attackers) effective += isPinnedByWalk(s, a) ? 0 : 1;
  // Counts of 0, or of 2 and more, are final after the cap at 2; only a single effective attacker
  // can be raised to 2.
  if (effective != 1) return std::min(effective, 2);
  for (const Position a : attackers) {
    // Taking off a knight is never tried.
    if (s.boardWord(a).ptype() == KNIGHT) continue;
    const state::SimpleState without = zuk::test::withoutPieceAt(s, a);
    // A new attacker after a removal stands behind the removed piece: a rook behind a gold on the
    // same file makes a lone gold count 2.
    for (const Position b : attackersByWalkSquareFeatureConsistency(without, p, square))
      if (std::find(attackers.begin(), attackers.end(), b) == attackers.end()) return 2;
  }
  return 1;
}

TEST(CountEffect2, EqualsTheBoardWalkCountOnEverySquareOfTheCorpus) {
  int seen[3] = {0, 0, 0};
  for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) {
    const state::NumEffectState state(entry.position);
    const MoveRatingContext context = zuk::test::corpusContext(entry, state);
    for (int x = 1; x <= 9; ++x) {
      for (int y = 1; y <= 9; ++y) {
        const Position square(x, y);
        for (const Player p : {BLACK, WHITE}) {
          // expected is 0, 1 or 2, which matches the three slots of seen.
          const int expected = effectCountByWalk(entry.position, p, square);
          ASSERT_EQ(CountEffect2::count(state, square, p, context), expected)
              << entry.label << " " << square << " " << p;
          ++seen[expected];
        }
        const Player turn = state.turn();
        // countClass packs both counts into 0..8 with the side to move weighted 3; counts of 2 and
        // 1 give 7.
        EXPECT_EQ(CountEffect2::countClass(state, square, context),
                  3 * CountEffect2::count(state, square, turn, context) +
                      CountEffect2::count(state, square, alt(turn), context));
      }
    }
  }
  for (int c = 0; c < 3; ++c) EXPECT_GT(seen[c], 0) << c;
  EXPECT_EQ(CountEffect2::name(2, 1), "21");
}

// The groups that keep per-square codes in the context.
std::vector<std::shared_ptr<Group>> cachingGroups() {
  std::vector<std::shared_ptr<Group>> groups;
  for (const SquareFeatureConsistencyGroupCase& c : squareGroups()) {
    const std::string& name = c.group->name();
    // rfind with position 0 is a prefix test, so the PatternBlock groups are included as well.
    if (name.rfind("Pattern", 0) == 0 || name.rfind("PatLong", 0) == 0 || name == "AttackKing8")
      groups.push_back(c.group);
  }
  return groups;
}

TEST(SquareFeatureGroups, AFreshAndAWarmContextGiveTheSameIndex) {
  const auto groups = cachingGroups();
  for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) {
    const state::NumEffectState state(entry.position);
    const MoveRatingContext warm = zuk::test::corpusContext(entry, state);
    for (const Move move : zuk::test::corpusMoves(entry)) {
      for (const auto& group : groups) {
        // A new context for each group and move carries no codes from earlier calls, while warm is
        // reused for every move and group of the position.
        const MoveRatingContext fresh = zuk::test::corpusContext(entry, state);
        ASSERT_EQ(group->findMatch(state, move, warm), group->findMatch(state, move, fresh))
            << group->name() << " " << entry.label << " " << record::usi::moveToStr(move);
      }
    }
  }
}

TEST(SquareFeatureGroups, ATurnedRoundPositionAndMoveGiveTheSameIndex) {
  const auto groups = squareGroups();
  for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) {
    // The turned entry flips the start, the history and the position, and keeps the label and the
    // progress.
    const zuk::test::CorpusPosition turned{entry.label, zuk::test::flipped(entry.start),
                                           zuk::test::flipped(entry.history), zuk::test::flipped(entry.position),
                                           entry.progress};
    const state::NumEffectState state(entry.position), turnedState(turned.position);
    const MoveRatingContext context = zuk::test::corpusContext(entry, state);
    const MoveRatingContext turnedContext = zuk::test::corpusContext(turned, turnedState);
    for (const Move move : zuk::test::corpusMoves(entry)) {
      for (const SquareFeatureConsistencyGroupCase& c : groups) {
        // The flipped move must give the same index on the flipped board, under that board's own
        // context.
        ASSERT_EQ(c.group->findMatch(state, move, context),
                  c.group->findMatch(turnedState, zuk::test::flipped(move), turnedContext))
            << c.group->name() << " " << entry.label << " " << record::usi::moveToStr(move);
      }
    }
  }
}

}  // namespace
}  // namespace zuk::rating

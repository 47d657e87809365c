// The mating line read out of a proof table: checked by replaying it with the reference's own
// legal moves, never with the generators the extraction uses.

#include "checkmate/mate_pv_extractor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"
#include "mate_fixtures.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using hash::HashKey;
using state::NumEffectState;
using state::SimpleState;

SimpleState fixture(const std::string& sfen, bool turned) {
  const SimpleState base = test::stateFromSfen(sfen);
  return turned ? test::flipped(base) : base;
}

// The line of an extraction over a table that holds nothing: only the short searches answer.
std::vector<Move> lineOverAnEmptyTable(const SimpleState& s) {
  const DfpnTable table(s.turn());
  std::vector<Move> line{MOVE_INVALID};
  MatePvExtractor(table).extract(NumEffectState(s), true, line);
  return line;
}

// The line the proof-number root hands back with its proof.
std::vector<Move> lineAfterProof(const SimpleState& s, ProofDisproof& answer) {
  Dfpn& dfpn = test::sharedDfpn();
  DfpnTable table(s.turn());
  dfpn.setTable(&table);
  const NumEffectState state(s);
  Move best;
  std::vector<Move> line;
  answer = dfpn.hasCheckmateMove(state, HashKey::fromState(state), PathEncoding(s.turn()), 500000, best, MOVE_INVALID,
                                 &line);
  dfpn.setTable(nullptr);
  return line;
}

TEST(MatePvExtractorTest, ShortMatesNeedNoTable) {
  struct Case {
    const char* sfen;
    std::size_t length;  // 0: no line
  };
  const Case cases[] = {
      {"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 1},    {"7lk/7p1/9/9/9/9/9/9/4K4 b R 1", 1},  // only distant rook drops mate
      {"8R/6k2/9/5K3/9/9/9/9/9 b R 1", 3},     {"7R1/3+B4K/5k3/9/9/9/9/9/9 b Rs 1", 3},
      {"9/9/9/9/9/9/1k5l1/7r1/6K2 w bp 1", 3}, {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 0},
      {"k8/9/9/9/9/9/9/2K6/9 b RBL 1", 0},  // a mate in 7: beyond the short searches
  };
  for (const Case& c : cases) {
    for (const bool turned : {false, true}) {
      const SimpleState s = fixture(c.sfen, turned);
      const std::vector<Move> line = lineOverAnEmptyTable(s);
      ASSERT_EQ(line.size(), c.length) << c.sfen << " turned " << turned;
      std::string why;
      if (c.length > 0) {
        EXPECT_TRUE(test::isMatingLine(s, line, &why)) << c.sfen << " turned " << turned << ": " << why;
      }
    }
  }
}

// Every escape of a mate in three runs into a mate in one: the line takes the first escape of
// the full-width list, whichever escape the defender has.
TEST(MatePvExtractorTest, EqualEscapesKeepTheFirst) {
  for (const char* sfen : {"8R/6k2/9/5K3/9/9/9/9/9 b R 1", "7R1/3+B4K/5k3/9/9/9/9/9/9 b Rs 1"}) {
    for (const bool turned : {false, true}) {
      const SimpleState s = fixture(sfen, turned);
      const std::vector<Move> line = lineOverAnEmptyTable(s);
      ASSERT_EQ(line.size(), 3u) << sfen;
      NumEffectState afterCheck(s);
      afterCheck.makeMove(line[0]);
      move_generation::MoveVector escapes;
      if (s.turn() == BLACK)
        Dfpn::generateEscape<BLACK>(afterCheck, true, Position(), escapes);
      else
        Dfpn::generateEscape<WHITE>(afterCheck, true, Position(), escapes);
      ASSERT_GT(escapes.size(), 1u) << sfen;
      EXPECT_EQ(line[1], escapes[0]) << sfen << " turned " << turned;
    }
  }
}

// Longer mates come out of the table of a proof; every line must replay as a mate.
TEST(MatePvExtractorTest, LinesOfProvenFrozenMatesReplayAsMates) {
  for (const test::MateFixture& f : test::MATE_FIXTURES) {
    if (f.mateLength == 0) continue;
    for (const bool turned : {false, true}) {
      const SimpleState s = fixture(f.sfen, turned);
      ProofDisproof answer;
      const std::vector<Move> line = lineAfterProof(s, answer);
      ASSERT_TRUE(answer.isProven()) << f.sfen;
      std::string why;
      EXPECT_TRUE(test::isMatingLine(s, line, &why)) << f.sfen << " turned " << turned << ": " << why;
      EXPECT_GE(line.size(), static_cast<std::size_t>(f.mateLength)) << f.sfen;
    }
  }
}

TEST(MatePvExtractorTest, TheRecursionStopsAtDepth256) {
  const DfpnTable table(BLACK);
  MatePvExtractor extractor(table);
  const HashKey key = HashKey::fromState(NumEffectState(test::stateFromSfen("4k4/9/4P4/9/9/9/9/9/4K4 b G 1")));
  Move best = Move(Position(5, 2), GOLD, BLACK);
  EXPECT_EQ(extractor.findAttackMove(key, best, MatePvExtractor::MAX_DEPTH), -1);
  EXPECT_EQ(best, MOVE_INVALID);
  best = Move(Position(5, 2), GOLD, BLACK);
  EXPECT_EQ(extractor.findDefenseMove(key, best, MatePvExtractor::MAX_DEPTH), -1);
  EXPECT_EQ(best, MOVE_INVALID);
}

// The covering test over the positions already met on the escape's board, newest first. The
// defender's hand is BLACK's (word 4) when BLACK escapes and the rest of the pieces when WHITE
// does, so for WHITE a position with fewer BLACK pieces in hand covers.
struct Seen {
  PieceStand black_hand;
  std::int32_t value;
};
struct CoveringCase {
  const char* name;
  Player defender;
  std::vector<Seen> oldestFirst;
  PieceStand child;
  std::int32_t best;
  bool skips;
};

void PrintTo(const CoveringCase& c, std::ostream* os) { *os << c.name; }

class CoveringTest : public ::testing::TestWithParam<CoveringCase> {};

TEST_P(CoveringTest, DecidesWhetherAnEscapeIsSearched) {
  const CoveringCase& c = GetParam();
  const DfpnTable table(alt(c.defender));
  MatePvExtractor extractor(table);
  // Any board with the attacker to move; only the hands differ.
  HashKey board = HashKey::fromState(NumEffectState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b 2G2S 1")));
  board.setTurn(alt(c.defender));
  for (const Seen& seen : c.oldestFirst) {
    HashKey key = board;
    key.setBlackStand(seen.black_hand);
    extractor.recordForTesting(key, seen.value, MOVE_INVALID);
  }
  HashKey child = board;
  child.setBlackStand(c.child);
  EXPECT_EQ(extractor.skipsEscape(child, c.best), c.skips);
}

const PieceStand G = test::stand({{GOLD, 1}});
const PieceStand GG = test::stand({{GOLD, 2}});
const PieceStand GS = test::stand({{GOLD, 1}, {SILVER, 1}});
const PieceStand S = test::stand({{SILVER, 1}});

INSTANTIATE_TEST_SUITE_P(
    Cases, CoveringTest,
    ::testing::Values(CoveringCase{"NothingSeenOnTheBoard", BLACK, {}, G, 3, false},
                      // A return to a position still under evaluation, with no more pieces: skipped.
                      CoveringCase{"BlackReturnsIntoTheLine", BLACK, {{G, -1}}, G, 1, true},
                      CoveringCase{"WhiteReturnsIntoTheLine", WHITE, {{G, -1}}, G, 1, true},
                      // The defender held more there and still fell short of the best.
                      CoveringCase{"BlackHeldMoreAndFellShort", BLACK, {{GG, 3}}, G, 5, true},
                      CoveringCase{"WhiteHeldMoreAndFellShort", WHITE, {{G, 3}}, GG, 5, true},
                      // Holding more is no cover in the other colour's hand.
                      CoveringCase{"BlackHeldLessIsNoCover", BLACK, {{G, 3}}, GG, 5, false},
                      CoveringCase{"WhiteHeldLessIsNoCover", WHITE, {{GG, 3}}, G, 5, false},
                      // A covering position that reached the best does not decide; the walk goes on.
                      CoveringCase{"CoverReachingTheBestGoesOn", BLACK, {{GG, 1}, {GS, 5}}, G, 5, true},
                      // The newest position decides first: one that does not cover but reached the best stops
                      // the walk before an older covering one that fell short.
                      CoveringCase{"NewestNonCoverStopsTheWalk", BLACK, {{GG, 1}, {S, 7}}, G, 5, false},
                      CoveringCase{"NonCoverBelowTheBestGoesOn", BLACK, {{GG, 1}, {S, 2}}, G, 5, true}));

}  // namespace
}  // namespace zuk::checkmate

#include "checkmate/immediate_checkmate.h"

#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk::checkmate {
namespace {

struct MateCase {
  const char* name;
  const char* sfen;  // the attacker to move
  const char* mate;  // the move the test reports, in USI text; empty when it answers false
};

// Every fixture is also run turned round, with WHITE attacking.
const MateCase MATE_CASES[] = {
    {"drop on the head", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b"},
    {"a gold is dropped before every other kind", "4k4/9/4P4/9/9/9/9/9/4K4 b GSBRL 1", "G*5b"},
    {"only a rook drop from a distance mates", "7lk/7p1/9/9/9/9/9/9/4K4 b R 1", ""},
    {"only a pawn drop would mate", "7lk/7p1/8K/9/9/9/9/9/9 b P 1", ""},
    // The king steps next to the other king with a knight's support: it covers every escape,
    // but a king never gives check.
    {"the king is no candidate", "9/9/9/R8/4k4/9/4K4/5N3/9 b - 1", ""},
    {"a pawn that can promote moves promoted", "4k4/9/4PG3/9/9/9/9/9/4K4 b - 1", "5c5b+"},
    // Promoted, the silver would not attack the king diagonally backwards; its only support is
    // the bishop behind it on the line of its move.
    {"a silver tried unpromoted after promoted, supported from behind", "8l/6Spk/7sp/4B4/9/9/9/9/K8 b - 1", "3b2a"},
    // The silver (tried first) would open the rook's file onto the target; the gold does not.
    {"a move opening a defender's line onto the target", "4k4/9/4SG3/9/9/9/8K/9/4r4 b - 1", "4c5b"},
    {"a pinned piece leaving its pin line", "4k1b2/9/4G4/9/2K6/9/9/9/4L4 b - 1", ""},
    // The defender's pawn beside the king cuts the promoted rook's rank, so the far corner
    // needs an attacker of its own: the knight.
    {"promoted rook with an uncovered far corner", "4k4/2S1p4/9/9/9/9/9/5R3/K4L3 b - 1", ""},
    {"promoted rook with a covered far corner", "4k4/2S1p4/9/2N6/9/9/9/5R3/K4L3 b - 1", "4h4b+"},
    // Knight checks. The first: with a liberty no knight check is tried, although the knight
    // leaving opens the lance onto that liberty and mates.
    {"knight check with a liberty", "7nk/7n1/9/9/8N/9/9/9/K7L b - 1", ""},
    {"the board knight before the hand knight", "7sk/7np/9/9/6N2/9/9/9/K8 b N 1", "3e2c"},
    {"a knight drop", "7sk/7np/9/9/9/9/9/9/K8 b N 1", "N*2c"},
    {"a pinned knight", "7sk/7np/6l2/9/6N2/9/9/9/6K2 b - 1", ""},
    {"a promoted knight", "7sk/7np/9/7+N1/9/9/9/9/K8 b - 1", ""},
    {"the knight square guarded by a pinned defender", "7sk/7gp/9/5B3/9/9/9/9/K8 b N 1", "N*2c"},
    {"the knight square guarded by a free defender", "7sk/7gp/9/9/9/9/9/9/K8 b N 1", ""},
    {"the knight would cut the only lance line onto the square ahead", "8k/8p/9/9/9/9/9/9/K6L1 b N 1", ""},
    {"the knight cuts a lance line ending on a defender", "7nk/7np/9/9/9/9/9/9/K6L1 b N 1", "N*2c"},
    {"the knight would cut the only bishop line in front of the king", "4kn3/3n1n3/3P5/6B2/9/9/9/9/K8 b N 1", ""},
};

struct ImmediateCheckmateAnswer {
  bool yesNo;
  bool withMove;
  Move move;
};

ImmediateCheckmateAnswer ask(const state::SimpleState& s) {
  const state::NumEffectState state(s);
  ImmediateCheckmateAnswer answer{};
  answer.yesNo = ImmediateCheckmate::hasCheckmateMove(s.turn(), state);
  answer.withMove = ImmediateCheckmate::hasCheckmateMoveWithBest(s.turn(), state, answer.move);
  return answer;
}

TEST(ImmediateCheckmateTest, FixturesForBothPlayers) {
  for (const MateCase& c : MATE_CASES) {
    SCOPED_TRACE(c.name);
    const state::SimpleState black = test::stateFromSfen(c.sfen);
    const bool mates = std::string(c.mate) != "";
    const Move expected = mates ? record::usi::strToMove(c.mate, black) : MOVE_INVALID;
    // The expectations hold by the rules, not only by the test's own design.
    if (mates) {
      EXPECT_TRUE(test::isMatingLine(black, {expected}));
    }
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(turned ? "WHITE attacks" : "BLACK attacks");
      const state::SimpleState s = turned ? test::flipped(black) : black;
      const ImmediateCheckmateAnswer answer = ask(s);
      EXPECT_EQ(answer.yesNo, mates);
      EXPECT_EQ(answer.withMove, mates);
      if (mates) {
        EXPECT_EQ(answer.move, turned ? test::flipped(expected) : expected);
      }
    }
  }
}

TEST(ImmediateCheckmateTest, TheMoveIsWrittenOnlyOnAMate) {
  const state::NumEffectState state(test::stateFromSfen("7lk/7p1/9/9/9/9/9/9/4K4 b R 1"));
  Move untouched = MOVE_DECLARE_WIN;
  EXPECT_FALSE(ImmediateCheckmate::hasCheckmateMoveWithBest<BLACK>(state, untouched));
  EXPECT_EQ(untouched, MOVE_DECLARE_WIN);
}

TEST(ImmediateCheckmateTest, TheEntriesTakingTheKingInfoAnswerAlike) {
  const state::NumEffectState state(test::stateFromSfen("7sk/7np/9/9/6N2/9/9/9/K8 b N 1"));
  const state::King8Info info(state.king8Info(WHITE));
  Move move;
  EXPECT_TRUE(ImmediateCheckmate::hasCheckmateMove<BLACK>(state, info));
  EXPECT_TRUE(ImmediateCheckmate::findCheckmateMove<BLACK>(state, info, state.kingSquareOf(WHITE), move));
  EXPECT_EQ(record::usi::moveToStr(move), "3e2c");
  // With a king summary that leaves the king a liberty the knight check is not tried.
  const state::King8Info withLiberty(info.uint64Value() | (1ull << (8 + U)));
  EXPECT_FALSE(ImmediateCheckmate::hasCheckmateMove<BLACK>(state, withLiberty));
}

// A defender without a king is never mated; nothing near square 0 is read.
TEST(ImmediateCheckmateTest, NoDefendingKingMeansNoMate) {
  for (const char* sfen : {"9/9/4P4/9/9/9/9/9/4K4 b GSNLBR 1", "9/9/4P4/9/9/9/9/9/9 b 2G2N 1"}) {
    for (const bool turned : {false, true}) {
      const state::SimpleState s = turned ? test::flipped(test::stateFromSfen(sfen)) : test::stateFromSfen(sfen);
      const ImmediateCheckmateAnswer answer = ask(s);
      EXPECT_FALSE(answer.yesNo) << sfen;
      EXPECT_FALSE(answer.withMove) << sfen;
    }
  }
}

}  // namespace
}  // namespace zuk::checkmate

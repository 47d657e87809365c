#include "move_generation/all_moves.h"

#include "move_generation/escape.h"
#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using state::SimpleState;

std::vector<Move> toVector(const MoveVector& moves) { return std::vector<Move>(moves.begin(), moves.end()); }

std::vector<Move> allLegal(const NumEffectState& state) {
  MoveVector moves;
  generateAllLegalMoves(state, moves);
  return toVector(moves);
}

std::vector<Move> legal(const NumEffectState& state) {
  MoveVector moves;
  generateLegalMoves(state, moves);
  return toVector(moves);
}

std::vector<Move> all(const NumEffectState& state, Player p) {
  MoveVector moves;
  generateAllMoves(p, state, moves);
  return toVector(moves);
}

bool contains(const std::vector<Move>& moves, Move m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

std::vector<Move> sorted(std::vector<Move> moves) {
  std::sort(moves.begin(), moves.end());
  return moves;
}

std::string describe(const SimpleState& s, const std::vector<Move>& missing, const std::vector<Move>& extra) {
  std::ostringstream os;
  os << s << "missing:";
  for (Move m : missing) os << ' ' << m;
  os << "\nextra:";
  for (Move m : extra) os << ' ' << m;
  return os.str();
}

// The whole legal list against the reference enumerator: the same set, no move twice.
void expectSameAsReference(const NumEffectState& state, const std::string& where) {
  const std::vector<Move> got = allLegal(state);
  const std::vector<Move> gotSorted = sorted(got);
  ASSERT_EQ(std::adjacent_find(gotSorted.begin(), gotSorted.end()), gotSorted.end()) << where << " duplicate move";
  const std::vector<Move> expected = sorted(test::bruteForceLegalMoves(state));
  if (gotSorted == expected) return;
  std::vector<Move> missing, extra;
  std::set_difference(expected.begin(), expected.end(), gotSorted.begin(), gotSorted.end(),
                      std::back_inserter(missing));
  std::set_difference(gotSorted.begin(), gotSorted.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  FAIL() << where << "\n" << describe(state, missing, extra);
}

TEST(LegalMoves, InitialPositionListsThirtyBoardMovesBySlotGroup) {
  const NumEffectState state{test::stateFromSfen("startpos")};
  const std::vector<Move> moves = legal(state);
  ASSERT_EQ(moves.size(), 30u);
  std::vector<Ptype> kinds;
  for (Move m : moves) kinds.push_back(m.ptype());
  std::vector<Ptype> expectedKinds;
  for (auto [t, n] : {std::pair{PAWN, 9}, {LANCE, 2}, {SILVER, 4}, {GOLD, 6}, {ROOK, 6}, {KING, 3}})
    expectedKinds.insert(expectedKinds.end(), n, t);
  EXPECT_EQ(kinds, expectedKinds);
  std::vector<Position> rookAndKing;
  for (Move m : moves)
    if (m.ptype() == ROOK || m.ptype() == KING) rookAndKing.push_back(m.to());
  EXPECT_EQ(rookAndKing,
            (std::vector<Position>{Position(3, 8), Position(4, 8), Position(5, 8), Position(6, 8), Position(7, 8),
                                   Position(1, 8), Position(6, 8), Position(5, 8), Position(4, 8)}));
  // Nothing promotes yet, so the complete list is the same.
  EXPECT_EQ(allLegal(state), moves);
}

// A pawn dropped in front of the king with everything else decided by the row.
struct PawnDropCase {
  const char* name;
  const char* sfen;
  Position drop;
  bool mates;
};

TEST(LegalMoves, PawnDropMateIsLeftOutOfTheLegalMovesOnly) {
  const std::vector<PawnDropCase> cases = {
      {"supported, no escape, no capturer", "8k/9/8G/9/9/9/9/9/K6L1 b P 1", Position(1, 2), true},
      {"a free neighbour", "8k/9/8G/9/9/9/9/9/K8 b P 1", Position(1, 2), false},
      {"the drop square is not supported", "8k/9/9/9/9/9/9/9/K6L1 b P 1", Position(1, 2), false},
      {"another defender takes the pawn", "7sk/9/8G/9/9/9/9/9/K6L1 b P 1", Position(1, 2), false},
      {"the only capturer is pinned off the line", "4R2sk/9/8G/9/9/9/9/9/K8 b P 1", Position(1, 2), true},
      {"white drops the mating pawn", "1l6k/9/9/9/9/9/g8/9/K8 w p 1", Position(9, 8), true},
      // The rook on 92 is the only attacker of 42, through the drop square 52.
      {"the pawn cuts the line to the only escape", "4k4/R5S2/9/5N3/9/9/9/9/3L4K b P 1", Position(5, 2), false},
  };
  for (const PawnDropCase& c : cases) {
    const NumEffectState state{test::stateFromSfen(c.sfen)};
    const Move drop(c.drop, PAWN, state.turn());
    EXPECT_TRUE(contains(all(state, state.turn()), drop)) << c.name;
    EXPECT_EQ(contains(legal(state), drop), !c.mates) << c.name;
    EXPECT_EQ(state.turn() == BLACK ? isPawnDropMate<BLACK>(state, c.drop) : isPawnDropMate<WHITE>(state, c.drop),
              c.mates)
        << c.name;
    expectSameAsReference(state, c.name);
  }
}

TEST(LegalMoves, InCheckTheListIsTheEscapeList) {
  // BLACK king 59 in check from a WHITE rook on 51; gold 49 and a pawn in hand.
  const NumEffectState state{test::stateFromSfen("4r4/9/9/9/9/9/9/9/4KG3 b P 1")};
  MoveVector escapes;
  generateEscapeMoves(state, escapes);
  EXPECT_EQ(legal(state), toVector(escapes));
  expectSameAsReference(state, "rook check");
}

TEST(LegalMoves, InCheckAPawnDropThatBlocksAndMatesIsLeftOut) {
  // BLACK king 95 checked along rank 5 by the WHITE rook on 45, which BLACK's bishop pins to the
  // WHITE king on 54; a pawn on 55 blocks the check and mates that king.
  const NumEffectState state{test::stateFromSfen("9/9/3ppp3/3lkl3/K4r3/4G4/7B1/9/9 b P 1")};
  const Move block(Position(5, 5), PAWN, BLACK);
  MoveVector escapes;
  generateEscapeMoves(state, escapes);
  ASSERT_TRUE(contains(toVector(escapes), block));
  std::vector<Move> expected;
  for (Move m : escapes)
    if (m != block) expected.push_back(m);
  EXPECT_EQ(legal(state), expected);
  EXPECT_EQ(allLegal(state).size(), 11u);
  expectSameAsReference(state, "blocking pawn-drop mate");
}

TEST(LegalMoves, PinnedPiecesKeepToTheirLine) {
  // A silver pinned on its file by a rook ahead steps only forward; a pawn pinned on its rank
  // cannot move.
  {
    const NumEffectState state{test::stateFromSfen("4r4/9/9/9/9/9/4S4/9/4K4 b - 1")};
    std::vector<Move> silverMoves;
    for (Move m : legal(state))
      if (m.ptype() == SILVER || m.ptype() == PSILVER) silverMoves.push_back(m);
    EXPECT_EQ(silverMoves,
              (std::vector<Move>{Move(Position(5, 7), Position(5, 6), SILVER, PTYPE_EMPTY, false, BLACK)}));
    MoveVector pieceMoves;
    generatePieceMovesOfPlayer(BLACK, state, state.boardWord(Position(5, 7)), pieceMoves);
    EXPECT_EQ(toVector(pieceMoves), silverMoves);
    expectSameAsReference(state, "pinned silver");
  }
  {
    const NumEffectState state{test::stateFromSfen("9/9/9/9/r2P1K3/9/9/9/9 b - 1")};
    for (Move m : legal(state)) EXPECT_NE(m.ptype(), PAWN) << m;
    expectSameAsReference(state, "pinned pawn");
  }
}

// Promoting moves and whether the complete list holds their plain twin too.
struct TwinCase {
  const char* name;
  const char* sfen;
  Move promoting;
  bool plainListed;
};

Move boardMove(Position from, Position to, Ptype after, bool promote, Player p) {
  return Move(from, to, after, PTYPE_EMPTY, promote, p);
}

TEST(AllLegalMoves, NonPromotingTwins) {
  const std::vector<TwinCase> cases = {
      {"pawn onto rank 3", "4k4/9/9/4P4/9/9/9/9/K8 b - 1",
       boardMove(Position(5, 4), Position(5, 3), PPAWN, true, BLACK), true},
      {"pawn onto rank 2", "k8/9/4P4/9/9/9/9/9/K8 b - 1", boardMove(Position(5, 3), Position(5, 2), PPAWN, true, BLACK),
       true},
      {"pawn onto rank 1", "k8/4P4/9/9/9/9/9/9/K8 b - 1", boardMove(Position(5, 2), Position(5, 1), PPAWN, true, BLACK),
       false},
      {"lance onto rank 2", "k8/9/9/9/9/9/9/9/K3L4 b - 1",
       boardMove(Position(5, 9), Position(5, 2), PLANCE, true, BLACK), true},
      {"lance onto rank 1", "k8/9/9/9/9/9/9/9/K3L4 b - 1",
       boardMove(Position(5, 9), Position(5, 1), PLANCE, true, BLACK), false},
      {"bishop into the zone", "9/k8/9/9/4B4/9/9/9/K8 b - 1",
       boardMove(Position(5, 5), Position(3, 3), PBISHOP, true, BLACK), true},
      {"rook out of the zone", "k8/9/4R4/9/9/9/9/9/K8 b - 1",
       boardMove(Position(5, 3), Position(5, 8), PROOK, true, BLACK), true},
      {"white pawn onto rank 7", "k8/9/9/9/9/4p4/9/9/8K w - 1",
       boardMove(Position(5, 6), Position(5, 7), PPAWN, true, WHITE), true},
      {"white pawn onto rank 9", "k8/9/9/9/9/9/9/4p4/8K w - 1",
       boardMove(Position(5, 8), Position(5, 9), PPAWN, true, WHITE), false},
      {"white lance onto rank 8", "k3l4/9/9/9/9/9/9/9/8K w - 1",
       boardMove(Position(5, 1), Position(5, 8), PLANCE, true, WHITE), true},
  };
  for (const TwinCase& c : cases) {
    const NumEffectState state{test::stateFromSfen(c.sfen)};
    const std::vector<Move> moves = allLegal(state);
    ASSERT_TRUE(contains(moves, c.promoting)) << c.name;
    EXPECT_EQ(contains(moves, promoteTwin(c.promoting)), c.plainListed) << c.name;
    // The twins come behind every move of the legal list.
    const std::vector<Move> legalMoves = legal(state);
    EXPECT_TRUE(std::equal(legalMoves.begin(), legalMoves.end(), moves.begin())) << c.name;
    expectSameAsReference(state, c.name);
  }
}

TEST(AllLegalMoves, MovesAlreadyInTheListAreLeftAlone) {
  const NumEffectState state{test::stateFromSfen("4k4/9/9/4P4/9/9/9/9/K8 b - 1")};
  const Move earlier = boardMove(Position(5, 4), Position(5, 3), PPAWN, true, BLACK);
  MoveVector moves;
  moves.pushBack(earlier);
  generateAllLegalMoves(state, moves);
  const std::vector<Move> fresh = allLegal(state);
  ASSERT_EQ(moves.size(), fresh.size() + 1);
  EXPECT_EQ(moves[0], earlier);
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), moves.begin() + 1));
}

// Positions without a king to move (checkmate problems), and with kings in odd places.
TEST(LegalMoves, ProblemPositionsWithoutTheMoversKing) {
  for (const char* sfen : {"4k4/9/9/9/9/9/9/9/9 b 2GS 1", "9/9/9/9/9/9/9/9/4K4 w RB 1", "4k4/9/9/9/9/9/9/9/9 b K 1"}) {
    const NumEffectState state{test::stateFromSfen(sfen)};
    expectSameAsReference(state, sfen);
  }
}

// Random walks through positions: the complete legal list equals the reference enumerator's at
// every step. The walks start from the opening, from hands full of pieces and from checks and
// pins, and prefer checks and captures so that the positions on the way are sharp.
struct WalkStart {
  const char* sfen;
  int walks;
  int plies;
};

// What the positions of the walks held, so that the test can tell it covered them.
struct WalkCoverage {
  int inCheck = 0;
  int doubleCheck = 0;
  int withPins = 0;
};

// One walk: compare, then play a random move, preferring a check or capture half of the time.
void walkAndCompare(const WalkStart& start, int walk, std::mt19937& random, WalkCoverage& coverage) {
  NumEffectState state{test::stateFromSfen(start.sfen)};
  for (int ply = 0; ply < start.plies; ++ply) {
    const std::string where = std::string(start.sfen) + " walk " + std::to_string(walk) + " ply " + std::to_string(ply);
    expectSameAsReference(state, where);
    if (::testing::Test::HasFailure()) return;
    // The list does not depend on how the position was reached.
    EXPECT_EQ(allLegal(state), allLegal(NumEffectState(static_cast<const SimpleState&>(state)))) << where;
    const Player p = state.turn();
    if (!state.kingSquareOf(p).isPieceStand()) {
      const PieceMask checkers = state.attackersOf(alt(p), state.kingSquareOf(p));
      coverage.inCheck += checkers.any();
      coverage.doubleCheck += checkers.hasMultipleBit();
    }
    coverage.withPins += (state.pinMask(p) & state.onBoardMask(p)).any();

    const std::vector<Move> moves = allLegal(state);
    if (moves.empty()) return;
    std::vector<Move> sharp;
    for (Move m : moves) {
      SimpleState next = state;
      next.makeMove(m);
      if (m.isCapture() || test::isKingAttacked(next, alt(p))) sharp.push_back(m);
    }
    const std::vector<Move>& pool = !sharp.empty() && random() % 2 ? sharp : moves;
    state.makeMove(pool[random() % pool.size()]);
  }
}

TEST(AllLegalMoves, EqualsTheReferenceOnRandomWalks) {
  const std::vector<WalkStart> starts = {
      {"startpos", 6, 120},
      {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 4, 60},
      {"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 2, 40},
      {"4k4/9/9/9/9/9/9/9/4K4 b RBGSNLPrbgsnlp 1", 4, 60},
      {"4k4/9/9/9/9/9/9/9/4K4 w 2G2S2N2L9P2R2B2g2s2n2l9p 1", 4, 60},
      {"9/9/3ppp3/3lkl3/K4r3/4G4/7B1/9/9 b P 1", 3, 30},
      {"3lkl3/3n1n3/4gS3/9/9/9/9/9/K3R4 b P 1", 3, 30},
      {"lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 3, 80},
      // Double checks: rook and bishop, lance and knight aim at the BLACK king together.
      {"4r4/9/9/9/9/9/2b6/9/4K4 b G 1", 2, 20},
      {"4l4/9/9/9/9/9/5n3/9/4K4 b GP 1", 2, 20},
  };
  std::mt19937 random(1234567);
  WalkCoverage coverage;
  for (const WalkStart& start : starts)
    for (int walk = 0; walk < start.walks; ++walk) {
      walkAndCompare(start, walk, random, coverage);
      if (HasFailure()) return;
    }
  // The walks did reach the situations they are meant to cover.
  EXPECT_GT(coverage.inCheck, 100);
  EXPECT_GE(coverage.doubleCheck, 4);
  EXPECT_GT(coverage.withPins, 50);
}

}  // namespace
}  // namespace zuk::move_generation

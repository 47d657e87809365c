#include "checkmate/fixed_depth_searcher.h"

#include "checkmate/proof_number_table.h"
#include "record/usi.h"
#include "state/king_area_tables.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

namespace zuk::checkmate {
namespace {

using Pd = ProofDisproof;

// Runs the check on the fixture and on the fixture turned round (the other player attacking);
// `move` turns a move of the fixture into the move of the position at hand.
void forBothPlayersFixedDepthSearcher(
    const char* sfen,
    const std::function<void(state::NumEffectState&, const std::function<Move(const char*)>&)>& check) {
  const state::SimpleState black = test::stateFromSfen(sfen);
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned round" : "as written");
    state::NumEffectState state(turned ? test::flipped(black) : black);
    const auto move = [&](const char* text) {
      const Move m = record::usi::strToMove(text, black);
      return turned ? test::flipped(m) : m;
    };
    check(state, move);
  }
}

PieceStand standFixedDepthSearcher(std::initializer_list<Ptype> kinds) {
  PieceStand result;
  for (Ptype t : kinds) result.add(t);
  return result;
}

TEST(FixedDepthSearcherTest, DepthZeroFindsAMateInOneUnlessTheOwnKingIsInCheck) {
  forBothPlayersFixedDepthSearcher("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", [](state::NumEffectState& state, auto move) {
    FixedDepthSearcher searcher(state);
    Move best;
    EXPECT_EQ(searcher.attackOfTurn(0, best), Pd::Checkmate());
    EXPECT_EQ(best, move("G*5b"));
  });
  // The rook on 9i checks the attacker's king: the table estimate instead.
  forBothPlayersFixedDepthSearcher("4k4/9/4P4/9/9/9/9/9/r3K4 b G 1", [](state::NumEffectState& state, auto) {
    FixedDepthSearcher searcher(state);
    Move best;
    const Player defender = alt(state.turn());
    const Position king = state.kingSquareOf(defender);
    std::uint64_t info = state.king8Info(defender) & King8InfoMaskTable::mask(defender, king);
    info = (info & ~(0xfull << 48)) | static_cast<std::uint64_t>(std::popcount((info >> 8) & 0xff)) << 48;
    const Pd expected = ProofNumberTable::estimateProofDisproof(state, state.turn(), state::King8Info(info), king);
    EXPECT_EQ(searcher.attackOfTurn(0, best), expected);
    EXPECT_FALSE(expected.isSolved());
    EXPECT_EQ(best, MOVE_INVALID);
  });
}

TEST(FixedDepthSearcherTest, OnlyAPawnDropWouldMate) {
  forBothPlayersFixedDepthSearcher("7lk/7p1/8K/9/9/9/9/9/9 b P 1", [](state::NumEffectState& state, auto) {
    for (int depth : {1, 2, 3}) {
      FixedDepthSearcher searcher(state);
      Move best;
      EXPECT_EQ(searcher.attackOfTurn(depth, best), Pd::PawnCheckmate()) << depth;
    }
  });
}

TEST(FixedDepthSearcherTest, DefenseWithoutEscapes) {
  // A pawn dropped with check and no escape is no mate; a gold dropped so is.
  forBothPlayersFixedDepthSearcher("7lk/7pP/8K/9/9/9/9/9/9 w - 1", [](state::NumEffectState& state, auto move) {
    for (int depth : {0, 1, 2}) {
      FixedDepthSearcher searcher(state);
      EXPECT_EQ(searcher.defenseAgainstTurn(move("P*1b"), depth), Pd::PawnCheckmate()) << depth;
      EXPECT_EQ(searcher.defenseAgainstTurn(MOVE_INVALID, depth), Pd::NoEscape()) << depth;
    }
  });
  forBothPlayersFixedDepthSearcher("4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1", [](state::NumEffectState& state, auto move) {
    for (int depth : {0, 1, 2}) {
      FixedDepthSearcher searcher(state);
      EXPECT_EQ(searcher.defenseAgainstTurn(move("G*5b"), depth), Pd::NoEscape()) << depth;
    }
  });
}

TEST(FixedDepthSearcherTest, AChecksThatLeavesTheOwnKingAttackedIsNoMate) {
  forBothPlayersFixedDepthSearcher("4k4/4G4/4P4/9/9/9/9/9/r3K4 w - 1", [](state::NumEffectState& state, auto) {
    for (int depth : {0, 1, 2}) {
      FixedDepthSearcher searcher(state);
      EXPECT_EQ(searcher.defenseAgainstTurn(MOVE_INVALID, depth), Pd::NoCheckmate()) << depth;
    }
  });
}

// One ply above the leaves a defense with many escapes is answered without searching.
TEST(FixedDepthSearcherTest, DepthOneShortcuts) {
  struct Case {
    const char* name;
    const char* sfen;
    Pd expected;  // (1, 1) here: searched
    bool searched;
  };
  const Case cases[] = {
      // The rook on 5h checks the king on 5e: the bishop can take it, six king moves; a long
      // check adds one.
      {"a capture and six king moves", "K8/9/9/9/4k2b1/9/9/4R4/9 w - 1", Pd(8, 1), false},
      {"five king moves, no gold or silver in hand", "K8/9/9/5p3/4k4/9/9/4R4/9 w - 1", Pd(5, 1), false},
      {"five king moves, a gold in hand", "K8/9/9/5p3/4k4/9/9/4R4/9 w G 1", Pd(), true},
      {"five king moves, a silver in hand", "K8/9/9/5p3/4k4/9/9/4R4/9 w S 1", Pd(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forBothPlayersFixedDepthSearcher(c.sfen, [&](state::NumEffectState& state, auto) {
      FixedDepthSearcher searcher(state);
      const Pd result = searcher.defenseAgainstTurn(MOVE_INVALID, 1);
      if (c.searched) {
        EXPECT_GT(searcher.nodeCount(), 1u);
      } else {
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(searcher.nodeCount(), 1u);
      }
    });
  }
}

// The bishop dropped on 1a checks along the long diagonal; both king moves are mated at once,
// but a rook or silver put in between is not: that check does not mate in three (another may).
TEST(FixedDepthSearcherTest, InterpositionsAreSearchedAfterTheMatedKingMoves) {
  forBothPlayersFixedDepthSearcher("9/9/9/9/9/9/b8/9/K5k2 w RSb 1", [](state::NumEffectState& state, auto move) {
    Move best;
    if (FixedDepthSearcher(state).attackOfTurn(2, best).isProven()) {
      EXPECT_NE(best, move("B*1a"));
    }
    state.makeMove(move("B*1a"));
    EXPECT_FALSE(FixedDepthSearcher(state).defenseAgainstTurn(move("B*1a"), 1).isProven());
  });
}

// Knight and rook check together: the one king move is mated by a gold drop, and the silver in
// hand could interpose against the rook alone, but not against both.
TEST(FixedDepthSearcherTest, NoInterpositionAgainstADoubleCheck) {
  forBothPlayersFixedDepthSearcher("8k/9/6GN1/9/K8/9/9/9/8R w Gs 1", [](state::NumEffectState& state, auto) {
    FixedDepthSearcher searcher(state);
    EXPECT_EQ(searcher.defenseAgainstTurn(MOVE_INVALID, 1), Pd::Checkmate());
    EXPECT_EQ(searcher.nodeCount(), 2u);
  });
}

// The first escape that is not mated ends the search: as the last escape of the list with its
// own numbers, otherwise with one more for each escape not searched and for a long check.
TEST(FixedDepthSearcherTest, NumbersOfTheFirstUnmatedEscape) {
  forBothPlayersFixedDepthSearcher("8k/9/6G2/9/K8/9/9/9/8R w - 1", [](state::NumEffectState& state, auto move) {
    FixedDepthSearcher searcher(state);
    const Pd only = FixedDepthSearcher(state).attackAfterMoveWithoutProofPiecesOfTurn(move("1a2a"), 0);
    EXPECT_FALSE(only.isProven());
    EXPECT_EQ(searcher.defenseAgainstTurn(MOVE_INVALID, 1), only);
  });
  forBothPlayersFixedDepthSearcher("8k/9/9/9/K8/9/9/9/8R w - 1", [](state::NumEffectState& state, auto move) {
    FixedDepthSearcher searcher(state);
    const Pd result = searcher.defenseAgainstTurn(MOVE_INVALID, 1);
    EXPECT_EQ(searcher.nodeCount(), 2u);
    EXPECT_EQ(result.disproof(), 1u);
    // Two king moves, the first searched: its proof + 1 unsearched + 1 for the long check.
    bool matched = false;
    for (const char* escape : {"1a2a", "1a2b"}) {
      const Pd child = FixedDepthSearcher(state).attackAfterMoveWithoutProofPiecesOfTurn(move(escape), 0);
      matched = matched || result.proof() == child.proof() + 2;
    }
    EXPECT_TRUE(matched) << result;
  });
}

TEST(FixedDepthSearcherTest, AfterAnIllegalDefenderMoveNoEscape) {
  // The king stepping to 5b walks into the gold on 4c.
  forBothPlayersFixedDepthSearcher("4k4/9/5G3/9/9/9/9/9/4K4 w - 1", [](state::NumEffectState& state, auto move) {
    FixedDepthSearcher searcher(state);
    Move best = move("5a4a");
    PieceStand pieces = standFixedDepthSearcher({GOLD});
    EXPECT_EQ(searcher.attackAfterMoveOfTurn(move("5a5b"), 0, best, pieces), Pd::NoEscape());
    EXPECT_EQ(best, MOVE_INVALID);
    EXPECT_EQ(pieces, PieceStand());
    EXPECT_EQ(searcher.attackAfterMoveWithoutProofPiecesOfTurn(move("5a5b"), 2), Pd::NoEscape());
    EXPECT_NE(searcher.attackAfterMoveWithoutProofPiecesOfTurn(move("5a6a"), 0), Pd::NoEscape());
  });
}

TEST(FixedDepthSearcherTest, ProofPieces) {
  // A drop mate in one needs the dropped piece only.
  forBothPlayersFixedDepthSearcher("4k4/9/4P4/9/9/9/9/9/4K4 b 2GSR 1", [](state::NumEffectState& state, auto move) {
    FixedDepthSearcher searcher(state);
    Move best;
    PieceStand pieces;
    EXPECT_EQ(searcher.attackWithProofPiecesOfTurn(2, best, pieces), Pd::Checkmate());
    EXPECT_EQ(best, move("G*5b"));
    EXPECT_EQ(pieces, standFixedDepthSearcher({GOLD}));
  });
  // A rook dropped on the file from a distance mates; the defender holds nothing, so with any
  // piece of the attacker's hand it could have interposed: the whole hand is needed.
  forBothPlayersFixedDepthSearcher("7lk/7p1/9/9/9/9/9/9/4K4 b RGS 1", [](state::NumEffectState& state, auto move) {
    FixedDepthSearcher searcher(state);
    Move best;
    PieceStand pieces;
    EXPECT_EQ(searcher.attackWithProofPiecesOfTurn(2, best, pieces), Pd::Checkmate());
    EXPECT_EQ(best.ptype(), ROOK);
    EXPECT_TRUE(best.isDrop());
    EXPECT_EQ(pieces, standFixedDepthSearcher({ROOK, GOLD, SILVER}));
  });
}

TEST(FixedDepthSearcherTest, NoDefendingKingIsNoMate) {
  forBothPlayersFixedDepthSearcher("9/9/4P4/9/9/9/9/9/4K4 b GSR 1", [](state::NumEffectState& state, auto) {
    FixedDepthSearcher searcher(state);
    Move best;
    PieceStand pieces;
    EXPECT_EQ(searcher.attackOfTurn(2, best), Pd::NoCheckmate());
    EXPECT_EQ(searcher.attackWithProofPiecesOfTurn(2, best, pieces), Pd::NoCheckmate());
  });
}

}  // namespace
}  // namespace zuk::checkmate

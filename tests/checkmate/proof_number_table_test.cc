#include "checkmate/proof_number_table.h"

#include "core/board_table.h"
#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

namespace zuk::checkmate {
namespace {

constexpr Ptype HAND_KINDS[] = {GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK};
constexpr int PLACES = ProofNumberTable::PLACES;

// The reference: which neighbours of a king a BLACK piece reaches from each place, found by
// walking the piece's steps on an empty board (the king is not on it, so lines run through its
// square). Neighbour d is the king's square minus BLACK's step d.
struct Reach {
  unsigned covered[PTYPE_SIZE][PLACES] = {};
  bool checks[PTYPE_SIZE][PLACES] = {};

  Reach() {
    const Position king(5, 5);
    for (int t = PPAWN; t <= ROOK; ++t) {
      for (int place = 0; place < PLACES; ++place) {
        if (place == UUL || place == UUR) continue;
        const bool longPlace = place >= LONG_UL;
        const BoardStep step = blackStep(static_cast<Direction>(longPlace ? place - 10 : place));
        const int distance = longPlace ? 2 : 1;
        state::SimpleState board;
        const Position square(king.x() - distance * step.dx, king.y() - distance * step.dy);
        board.setPiece(BLACK, square, static_cast<Ptype>(t));
        const Piece piece = board.boardWord(square);
        for (int d = 0; d < 8; ++d) {
          const BoardStep n = blackStep(static_cast<Direction>(d));
          const Position neighbour(king.x() - n.dx, king.y() - n.dy);
          if (neighbour != square && test::pieceAttacks(board, piece, neighbour)) covered[t][place] |= 1u << d;
        }
        checks[t][place] = test::pieceAttacks(board, piece, king);
      }
    }
  }

  bool filled(int t, int place) const {
    return t >= PPAWN && place != UUL && place != UUR && !(t == KING && place <= DR);
  }
  int left(unsigned liberties, int t, int place) const {
    const unsigned own = place <= DR ? 1u << place : 0u;
    return std::max(1, std::popcount(liberties & ~covered[t][place] & ~own));
  }
  // The fewest liberties a drop of kind k with check on a safe candidate leaves (g when none).
  int bestDrop(unsigned pattern, Ptype k) const {
    const unsigned liberties = pattern >> 8;
    int best = std::popcount(liberties);
    for (int d = 0; d < 8; ++d)
      if (((pattern >> d) & 1) && !((liberties >> d) & 1) && checks[k][d]) best = std::min(best, left(liberties, k, d));
    return best;
  }
};

const Reach& reach() {
  static const Reach instance;
  return instance;
}

TEST(ProofNumberTableTest, CheckLibertiesMatchTheReferenceOnEveryEntry) {
  const Reach& r = reach();
  int mismatches = 0;
  for (unsigned liberties = 0; liberties < 256; ++liberties)
    for (int t = 0; t < PTYPE_SIZE; ++t)
      for (int place = 0; place < PLACES; ++place) {
        const auto entry = ProofNumberTable::checkLiberty(liberties, static_cast<Ptype>(t), place);
        const int expectedLeft = r.filled(t, place) ? r.left(liberties, t, place) : 0;
        const int expectedCheck = r.filled(t, place) ? r.checks[t][place] : 0;
        if (entry.libertiesLeft != expectedLeft || entry.givesCheck != expectedCheck) {
          if (++mismatches < 5)
            ADD_FAILURE() << "liberties " << liberties << " type " << t << " place " << place << ": "
                          << int(entry.libertiesLeft) << "," << int(entry.givesCheck) << " expected " << expectedLeft
                          << "," << expectedCheck;
        }
        if (r.filled(t, place)) {
          ASSERT_GE(entry.libertiesLeft, 1);
          ASSERT_LE(entry.libertiesLeft, 8);
        }
      }
  EXPECT_EQ(mismatches, 0);
  // Anchors worked out by hand: a gold in front of the king leaves the three squares behind
  // it; a rook two squares out on the file covers the two squares of that file.
  EXPECT_EQ(ProofNumberTable::checkLiberty(0xff, GOLD, U).libertiesLeft, 3);
  EXPECT_EQ(ProofNumberTable::checkLiberty(0xff, ROOK, LONG_U).libertiesLeft, 6);
  EXPECT_EQ(ProofNumberTable::checkLiberty(0xff, ROOK, LONG_U).givesCheck, 1);
  EXPECT_EQ(ProofNumberTable::checkLiberty(0xff, KNIGHT, U).givesCheck, 0);
}

TEST(ProofNumberTableTest, DropReductionMatchesTheReferenceOnEveryPattern) {
  const Reach& r = reach();
  for (unsigned pattern = 0; pattern < 65536; ++pattern) {
    const int g = std::popcount(pattern >> 8);
    for (int m = 0; m < 8; ++m) {
      unsigned expected = 0;
      if (g >= 3)
        for (Ptype k : HAND_KINDS)
          if (r.bestDrop(pattern, k) <= m && m < g) expected |= 1u << (k - GOLD);
      ASSERT_EQ(ProofNumberTable::dropReduction(pattern, m), expected) << "pattern " << pattern << " byte " << m;
    }
  }
}

TEST(ProofNumberTableTest, MoveTablesMatchTheReference) {
  const Reach& r = reach();
  for (unsigned liberties = 0; liberties < 256; ++liberties) {
    const int g = std::popcount(liberties);
    for (unsigned moves = 0; moves < 256; ++moves) {
      int major = 8, any = 8, noGoldHead = 8;
      if ((liberties & moves) == 0) {
        major = any = noGoldHead = g < 3 ? 1 : g - 1;
        for (int d = 0; g >= 3 && d < 8; ++d) {
          if (!((moves >> d) & 1)) continue;
          major = std::min({major, r.left(liberties, PROOK, d), r.left(liberties, PBISHOP, d)});
          for (Ptype t : HAND_KINDS) {
            if (!r.checks[t][d]) continue;
            any = std::min(any, r.left(liberties, t, d));
            if (!(t == GOLD && d == U)) noGoldHead = std::min(noGoldHead, r.left(liberties, t, d));
          }
        }
      }
      ASSERT_EQ(ProofNumberTable::majorMoveLiberties(liberties, moves), major) << liberties << " " << moves;
      ASSERT_EQ(ProofNumberTable::moveLiberties(liberties, moves), any) << liberties << " " << moves;
      ASSERT_EQ(ProofNumberTable::moveLibertiesNoGoldHead(liberties, moves), noGoldHead) << liberties << " " << moves;
    }
  }
}

state::King8Info info(unsigned candidates, unsigned liberties, unsigned targets, int count) {
  return state::King8Info(candidates | liberties << 8 | static_cast<std::uint64_t>(targets) << 24 |
                          static_cast<std::uint64_t>(count) << 48);
}

// Neighbours as the defender sees them: UL 0, U 1, UR 2, L 3, R 4, DL 5, D 6, DR 7. For BLACK
// attacking, U is the square below the king and D the square above it.
TEST(ProofNumberTableTest, DropScanCases) {
  struct Case {
    const char* name;
    const char* hand;
    state::King8Info info;
    unsigned drops;
    unsigned proof;
  };
  const Case cases[] = {
      // A rook dropped above the king covers the square below it and the two upper corners.
      {"best drop leaves 2", "R", info(1u << D, 0xa7, 0, 5), 2, 2},
      {"best drop leaves 4: no lowering below 4", "R", info(1u << D, 0x1f, 0, 5), 4, 4},
      // A gold below the king covers both sides and both lower corners.
      {"best drop leaves 1", "G", info(1u << U, 0x3d, 0, 5), 1, 1},
      {"nothing in hand", "", info(1u << U, 0x3d, 0, 5), 4, 4},
      {"two liberties", "", info(0, 0x03, 0, 2), 1, 1},
      {"no liberty", "R", info(0, 0, 0, 0), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool white : {false, true}) {
      const std::string hand = c.hand[0] == 0 ? "-" : (white ? std::string(c.hand) == "R" ? "r" : "g" : c.hand);
      const state::NumEffectState state(
          test::stateFromSfen("9/9/9/9/4k4/9/9/9/K8 " + std::string(white ? "w " : "b ") + hand + " 1"));
      const Player attacker = white ? WHITE : BLACK;
      const Position king(5, 5);
      EXPECT_EQ(ProofNumberTable::estimateProofByDrops(state, attacker, c.info), c.drops);
      EXPECT_EQ(ProofNumberTable::estimateProofDisproof(state, attacker, c.info, king).proof(), c.proof);
    }
  }
}

// The scan over every pattern, one held kind at a time: the number of liberties the best drop
// leaves, never above n - 1 and never below 1.
TEST(ProofNumberTableTest, DropScanEqualsTheBestDropOfEveryPattern) {
  const Reach& r = reach();
  for (Ptype k : HAND_KINDS) {
    const char letter = record::usi::ptypeToChar(k);
    const state::NumEffectState state(test::stateFromSfen(std::string("9/9/9/9/4k4/9/9/9/K8 b ") + letter + " 1"));
    for (unsigned pattern = 0; pattern < 65536; ++pattern) {
      const int n = std::popcount(pattern >> 8);
      const state::King8Info word(pattern | static_cast<std::uint64_t>(n) << 48);
      const unsigned expected =
          n <= 2 ? 1 : static_cast<unsigned>(std::max(1, std::min(n - 1, r.bestDrop(pattern, k))));
      ASSERT_EQ(ProofNumberTable::estimateProofByDrops(state, BLACK, word), expected) << k << " " << pattern;
    }
  }
}

TEST(ProofNumberTableTest, DisproofEstimateIsNeverZero) {
  const state::NumEffectState empty(test::stateFromSfen("9/9/9/9/4k4/9/9/9/K8 b - 1"));
  const state::NumEffectState goldAndSilver(test::stateFromSfen("9/9/9/9/4k4/9/9/9/K8 b GS 1"));
  EXPECT_EQ(ProofNumberTable::estimateDisproof(empty, BLACK, info(0, 0, 0, 0)), 1u);
  EXPECT_EQ(ProofNumberTable::estimateDisproof(empty, BLACK, info(0x07, 0, 0, 0)), 1u);
  // Three drop candidates, counted once per held kind of gold and silver.
  EXPECT_EQ(ProofNumberTable::estimateDisproof(goldAndSilver, BLACK, info(0x07, 0, 0, 0)), 6u);
  std::mt19937 rng(105);
  for (int i = 0; i < 2000; ++i) {
    const state::NumEffectState state(test::randomEndgame(rng));
    const Player attacker = state.turn();
    const state::King8Info word(state.king8Info(alt(attacker)));
    ASSERT_GE(ProofNumberTable::estimateDisproof(state, attacker, word), 1u);
    ASSERT_GE(ProofNumberTable::estimateProofDisproofOfTurn(state).disproof(), 1u);
    ASSERT_GE(ProofNumberTable::estimateProofDisproofOfTurn(state).proof(), 1u);
  }
}

struct ProofNumberTableCheckCase {
  const char* name;
  const char* sfen;
  const char* move;
  state::King8Info info;
  std::uint32_t proof;
  std::uint32_t disproof;
};

TEST(ProofNumberTableTest, CheckEstimates) {
  const state::King8Info allFree = info(0, 0xff, 0, 3);
  const ProofNumberTableCheckCase cases[] = {
      // Knight: liberties plus defenders of the square (the silver on 5b guards 4c); guarded at
      // least as often as attacked, a move capturing nothing gets one more.
      {"knight drop", "4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*4c", allFree, 3, 2},
      {"knight drop on a guarded square", "4k4/4s4/9/9/9/9/9/9/4K4 b N 1", "N*4c", allFree, 5, 1},
      // Far line pieces as if two squares out: a rook or lance on the file leaves 6 of 8,
      // a bishop on the diagonal 6 of 8; plus 1 for a distant check; unguarded drop: disproof 2.
      {"far lance", "4k4/9/9/9/9/9/9/9/4K4 b L 1", "L*5e", allFree, 7, 2},
      {"far rook", "4k4/9/9/9/9/9/9/9/4K4 b R 1", "R*5e", allFree, 7, 2},
      {"far bishop", "4k4/9/9/9/9/9/9/9/4K4 b B 1", "B*1e", allFree, 7, 2},
      // A promoted lance far away has no entry: max(1, n - 1); the square is attacked (by the
      // piece itself) and unguarded: disproof 2.
      {"far promoted lance", "4k4/9/9/9/9/4+L4/9/9/4K4 b - 1", "5f5e", allFree, 2, 2},
      // Promoted rook in front of the king leaves 2; guarded twice (king, silver): 2 + 2, the
      // capture is not supported; one more for two defenders.
      {"capture of a gold", "3sk4/4g4/9/9/9/9/9/4R4/K8 b - 1", "5h5b+", allFree, 5, 2},
      {"capture of a pawn", "3sk4/4p4/9/9/9/9/9/4R4/K8 b - 1", "5h5b+", allFree, 6, 1},
      {"no capture", "3sk4/9/9/9/9/9/9/4R4/K8 b - 1", "5h5b+", allFree, 6, 1},
      // Attacked three times, guarded twice: supported (-1), disproof 2, no final increment.
      {"more attackers than defenders", "3sk4/4p4/3S1G3/9/9/9/9/4R4/K8 b - 1", "5h5b+", allFree, 4, 2},
  };
  for (const ProofNumberTableCheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const state::SimpleState s = test::stateFromSfen(c.sfen);
    const Move move = record::usi::strToMove(c.move, s);
    const state::NumEffectState state(s);
    std::uint32_t proof = 0, disproof = 0;
    estimateCheckProofNumber(BLACK, state, c.info, move, proof, disproof);
    EXPECT_EQ(proof, c.proof);
    EXPECT_EQ(disproof, c.disproof);
  }
}

}  // namespace
}  // namespace zuk::checkmate

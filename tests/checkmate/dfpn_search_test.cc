#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "checkmate/dfpn.h"
#include "checkmate/dfpn_fixtures.h"
#include "mate_fixtures.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

namespace zuk::checkmate {
namespace {

using hash::HashKey;
using state::NumEffectState;
using state::SimpleState;

Dfpn& searcherDfpnSearch() { return test::sharedDfpn(); }

struct Answer {
  ProofDisproof result;
  Move best;
  PieceStand pieces;
  std::uint32_t nodes;
};

// A fresh table for the side to move, one attack root search.
Answer attackOf(const SimpleState& s, std::uint32_t limit) {
  Dfpn& dfpn = searcherDfpnSearch();
  DfpnTable table(s.turn());
  dfpn.setTable(&table);
  const NumEffectState state(s);
  Answer answer{ProofDisproof(), MOVE_INVALID, PieceStand(), 0};
  answer.result = dfpn.hasCheckmateMoveWithProofPieces(state, HashKey::fromState(state), PathEncoding(s.turn()), limit,
                                                       answer.best, answer.pieces, MOVE_INVALID);
  answer.nodes = dfpn.nodeCount();
  dfpn.setTable(nullptr);
  return answer;
}

ProofDisproof escapeOf(const SimpleState& s, Move lastMove, std::uint32_t limit) {
  Dfpn& dfpn = searcherDfpnSearch();
  DfpnTable table(alt(s.turn()));
  dfpn.setTable(&table);
  const NumEffectState state(s);
  const ProofDisproof result =
      dfpn.hasEscapeMove(state, HashKey::fromState(state), PathEncoding(s.turn()), limit, lastMove);
  dfpn.setTable(nullptr);
  return result;
}

// Proven, disproven, or neither (a LoopDetection at the root is no disproof: the search only
// found its own line running in a circle).
enum class Verdict { PROVEN, DISPROVEN, OPEN };
Verdict verdictOf(ProofDisproof pd) {
  if (pd.isProven()) return Verdict::PROVEN;
  if (pd.isDisproven() && !pd.isLoop()) return Verdict::DISPROVEN;
  return Verdict::OPEN;
}

std::string describeDfpnSearch(const SimpleState& s, const Answer& a) {
  std::ostringstream os;
  os << s << a.result << " " << a.best << " nodes " << a.nodes;
  return os.str();
}

TEST(DfpnSearchTest, FixturesAreProvenOrDisprovenForBothPlayers) {
  const std::vector<Move> headGold = {Move(Position(5, 2), GOLD, BLACK)};
  std::vector<Move> rookDrops;
  for (int y = 3; y <= 9; ++y) rookDrops.push_back(Move(Position(1, y), ROOK, BLACK));
  struct Fixture {
    const char* sfen;
    bool proven;
    ProofDisproof disproof;  // when not proven
    std::vector<Move> mates;
  };
  const Fixture fixtures[] = {
      {"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", true, ProofDisproof(), headGold},
      {"7lk/7p1/9/9/9/9/9/9/4K4 b R 1", true, ProofDisproof(), rookDrops},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", false, ProofDisproof::NoCheckmate(), {}},
      {"7lk/7p1/8K/9/9/9/9/9/9 b P 1", false, ProofDisproof::PawnCheckmate(), {}},
  };
  for (const Fixture& f : fixtures) {
    for (const bool turned : {false, true}) {
      const SimpleState base = test::stateFromSfen(f.sfen);
      const SimpleState s = turned ? test::flipped(base) : base;
      const Answer a = attackOf(s, 100000);
      if (f.proven) {
        EXPECT_TRUE(a.result.isProven()) << f.sfen << describeDfpnSearch(s, a);
        const Move mine = turned ? test::flipped(a.best) : a.best;
        EXPECT_NE(std::find(f.mates.begin(), f.mates.end(), mine), f.mates.end()) << describeDfpnSearch(s, a);
      } else {
        EXPECT_EQ(a.result, f.disproof) << describeDfpnSearch(s, a);
      }
    }
  }
}

TEST(DfpnSearchTest, FrozenMatesAreProvenAndNoMateIsProvenWhereTheReferenceFindsNone) {
  int proven = 0, disproven = 0;
  for (const test::MateFixture& f : test::MATE_FIXTURES) {
    for (const bool turned : {false, true}) {
      const SimpleState base = test::stateFromSfen(f.sfen);
      const SimpleState s = turned ? test::flipped(base) : base;
      const Answer a = attackOf(s, 200000);
      if (f.mateLength > 0) {
        ASSERT_TRUE(a.result.isProven()) << f.sfen << describeDfpnSearch(s, a);
        ++proven;
        // Not always the shortest mate: the proof is checked a few plies deeper.
        bool mates = false;
        for (int plies = f.mateLength; plies <= f.mateLength + 4 && !mates; plies += 2)
          mates = test::referenceMoveMatesWithin(s, a.best, plies);
        ASSERT_TRUE(mates) << describeDfpnSearch(s, a);
      } else {
        ASSERT_FALSE(a.result.isProven()) << describeDfpnSearch(s, a);
        disproven += a.result.isDisproven();
      }
    }
  }
  EXPECT_GT(proven, 0);
  EXPECT_GT(disproven, 0);
}

// A lone rook checks for ever: the root's own line ends in a loop, and the root says so rather
// than giving a number or a disproof; the best move is not written.
TEST(DfpnSearchTest, ARootWhoseOwnLineLoopsAnswersLoopDetection) {
  // One for each attacker (the generators' orders differ, so the two are not each other turned).
  for (const char* sfen : {"9/9/3k5/9/9/9/7K1/9/9 w r 1", "9/9/3K5/9/9/9/7k1/9/9 b R 1"}) {
    const SimpleState s = test::stateFromSfen(sfen);
    Dfpn& dfpn = searcherDfpnSearch();
    DfpnTable table(s.turn());
    dfpn.setTable(&table);
    const NumEffectState state(s);
    const Move sentinel = Move(Position(5, 5), GOLD, BLACK);
    Move best = sentinel;
    EXPECT_EQ(
        dfpn.hasCheckmateMove(state, HashKey::fromState(state), PathEncoding(s.turn()), 20000, best, MOVE_INVALID),
        ProofDisproof::LoopDetection());
    EXPECT_EQ(best, sentinel);
    dfpn.setTable(nullptr);
  }
}

TEST(DfpnSearchTest, TheEscapeRootTellsAPawnDropMateFromAMateByAPawnMove) {
  const SimpleState base = test::stateFromSfen("7lk/7pP/8K/9/9/9/9/9/9 w - 1");
  const Move dropped = Move(Position(1, 2), PAWN, BLACK);
  const Move moved = Move(Position(1, 3), Position(1, 2), PAWN, PTYPE_EMPTY, false, BLACK);
  for (const bool turned : {false, true}) {
    const SimpleState s = turned ? test::flipped(base) : base;
    auto mine = [turned](Move m) { return turned ? test::flipped(m) : m; };
    EXPECT_EQ(escapeOf(s, mine(dropped), 1000), ProofDisproof::PawnCheckmate());
    EXPECT_EQ(escapeOf(s, mine(moved), 1000), ProofDisproof::NoEscape());
    // Not mated: the king takes the pawn.
    const SimpleState free = turned ? test::flipped(test::stateFromSfen("8k/8P/9/9/9/9/9/9/4K4 w - 1"))
                                    : test::stateFromSfen("8k/8P/9/9/9/9/9/9/4K4 w - 1");
    EXPECT_TRUE(escapeOf(free, mine(dropped), 1000).isDisproven());
  }
}

// A body that finds itself deep below the root ends the search; the searcherDfpnSearch answers the next
// question normally.
TEST(DfpnSearchTest, TheDepthLimitAbandonsTheSearchAndTheNextRootIsSound) {
  struct Deepen {
    static void run(Dfpn& dfpn, void*) {
      DfpnSearchTree& tree = dfpn.tree();
      const int depth = tree.depth;
      tree.frames[Dfpn::MAX_ATTACK_DEPTH].path_entry = tree.frames[depth].path_entry;
      tree.frames[Dfpn::MAX_ATTACK_DEPTH + 1].key = tree.frames[depth].key;
      tree.depth = Dfpn::MAX_ATTACK_DEPTH + 1;
      if (tree.state.turn() == BLACK)
        dfpn.attack<WHITE>();
      else
        dfpn.attack<BLACK>();
    }
  };
  for (const bool turned : {false, true}) {
    // Not settled by the root's short try: the search must descend.
    const SimpleState base = test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    const SimpleState s = turned ? test::flipped(base) : base;
    searcherDfpnSearch().setDefenseScriptForTesting(&Deepen::run, nullptr);
    {
      test::StderrCapture captured;
      EXPECT_EQ(attackOf(s, 1000).result, ProofDisproof(1, 1));
      EXPECT_EQ(captured.text(), "throw -1\n");
    }
    searcherDfpnSearch().setDefenseScriptForTesting(nullptr, nullptr);
    const Answer a = attackOf(s, 100000);
    EXPECT_EQ(verdictOf(a.result), Verdict::DISPROVEN) << describeDfpnSearch(s, a);
  }
}

// Every root search writes a frame's fields before it reads them, so a searcher kept from
// search to search (and cleared between them) answers as a new one: here its tree is filled with
// values no search writes before every search, against a searcher built for the test. Attack
// roots on the frozen endgames with their mating lines, escape roots after their mating checks
// (which replay the proofs of interpositions), both players, small and large budgets.
TEST(DfpnSearchTest, NoSearchReadsAFrameItHasNotWritten) {
  struct Told {
    ProofDisproof result;
    Move best;
    PieceStand pieces;
    std::vector<Move> line;
    std::uint32_t nodes;
    std::uint32_t records;
    bool operator==(const Told&) const = default;
  };
  const auto attack = [](Dfpn& dfpn, const SimpleState& s, std::uint32_t limit) {
    DfpnTable table(s.turn());
    dfpn.setTable(&table);
    const NumEffectState state(s);
    Told told{ProofDisproof(), MOVE_INVALID, PieceStand(), {}, 0, 0};
    told.result = dfpn.hasCheckmateMoveWithProofPieces(state, HashKey::fromState(state), PathEncoding(s.turn()), limit,
                                                       told.best, told.pieces, MOVE_INVALID, &told.line);
    told.nodes = dfpn.nodeCount();
    told.records = table.size();
    dfpn.setTable(nullptr);
    return told;
  };
  const auto escape = [](Dfpn& dfpn, const SimpleState& s, Move lastMove, std::uint32_t limit) {
    DfpnTable table(alt(s.turn()));
    dfpn.setTable(&table);
    const NumEffectState state(s);
    Told told{ProofDisproof(), MOVE_INVALID, PieceStand(), {}, 0, 0};
    told.result = dfpn.hasEscapeMove(state, HashKey::fromState(state), PathEncoding(s.turn()), limit, lastMove);
    told.nodes = dfpn.nodeCount();
    told.records = table.size();
    dfpn.setTable(nullptr);
    return told;
  };
  // The reference is built anew for every search, so that no frame of it was ever written.
  std::unique_ptr<Dfpn> fresh;
  Dfpn& kept = searcherDfpnSearch();
  int escapes = 0;
  for (const test::MateFixture& f : test::MATE_FIXTURES) {
    for (const bool turned : {false, true}) {
      const SimpleState base = test::stateFromSfen(f.sfen);
      const SimpleState s = turned ? test::flipped(base) : base;
      for (const std::uint32_t limit : {30u, 300u, 20000u}) {
        test::poisonTree(kept);
        fresh = std::make_unique<Dfpn>();
        const Told expected = attack(*fresh, s, limit);
        const Told told = attack(kept, s, limit);
        ASSERT_EQ(told, expected) << f.sfen << (turned ? " turned " : " ") << limit;
        if (!expected.result.isProven()) continue;
        NumEffectState after(s);
        after.makeMove(expected.best);
        test::poisonTree(kept);
        fresh = std::make_unique<Dfpn>();
        ASSERT_EQ(escape(kept, after, expected.best, limit), escape(*fresh, after, expected.best, limit))
            << f.sfen << (turned ? " turned " : " ") << limit;
        ++escapes;
      }
    }
  }
  EXPECT_GT(escapes, 10);
}

// Seeded endgames against the reference: proofs are sound and found within 5 plies, no
// disproof meets a mate, the turned-round position gets the same verdict, and a search repeats
// exactly.
TEST(DfpnSearchTest, SeededEndgamesAgreeWithTheReference) {
  std::mt19937 rng(2501);
  constexpr std::uint32_t LIMIT = 1000;
  int proofs = 0, disproofs = 0, open = 0, unsettledTurned = 0;
  for (int i = 0; i < 800; ++i) {
    const SimpleState s = test::randomEndgame(rng);
    if (test::isKingAttacked(s, s.turn())) continue;
    const Answer a = attackOf(s, LIMIT);
    const Verdict verdict = verdictOf(a.result);
    if (verdict == Verdict::PROVEN) {
      ++proofs;
      const std::vector<Move> checks = test::referenceChecks(s);
      ASSERT_NE(std::find(checks.begin(), checks.end(), a.best), checks.end()) << describeDfpnSearch(s, a);
    } else {
      // Every mate within 5 plies is proven; so no disproof meets one either.
      ASSERT_FALSE(test::referenceMatesWithin(s, 5)) << describeDfpnSearch(s, a);
      ++(verdict == Verdict::DISPROVEN ? disproofs : open);
    }
    // Turned round the generators list moves in another order, so a search may stop elsewhere
    // within its budget; settled verdicts agree.
    const Answer turned = attackOf(test::flipped(s), LIMIT);
    const Verdict turnedVerdict = verdictOf(turned.result);
    if (verdict != Verdict::OPEN && turnedVerdict != Verdict::OPEN) {
      ASSERT_EQ(turnedVerdict, verdict) << describeDfpnSearch(s, a) << describeDfpnSearch(test::flipped(s), turned);
    } else if (verdict != turnedVerdict) {
      ++unsettledTurned;
    }
    if (i % 10 == 0) {
      const Answer again = attackOf(s, LIMIT);
      ASSERT_EQ(again.nodes, a.nodes) << describeDfpnSearch(s, a);
      ASSERT_EQ(again.result, a.result) << describeDfpnSearch(s, a);
    }
  }
  EXPECT_GT(proofs, 40);
  EXPECT_GT(disproofs, 60);
  RecordProperty("open", open);
  RecordProperty("settled one way round only", unsettledTurned);
}

}  // namespace
}  // namespace zuk::checkmate

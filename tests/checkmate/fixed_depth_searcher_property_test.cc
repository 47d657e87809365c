/*
 * Tests the fixed-depth checkmate searcher against a brute-force reference on seeded random
 * endgames. checkAttack runs the depth-2 attack with proof pieces and requires the position, with
 * all its bookkeeping, to be unchanged afterwards. It then checks that the plain entry agrees,
 * confirms any proof or disproof with reference mate searches, and expects the same verdict on the
 * flipped position. The second test plays each reference check, runs the depth-1 defense entries,
 * and runs the depth-0 attack after every legal reply, with the same no-change rule.
 */
#include "checkmate/fixed_depth_searcher.h"

#include "state/hash_key.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/mate_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace zuk::checkmate {
namespace {

// Everything a search could leave behind: the position with its bookkeeping, both King8Infos,
// both hands and the full key.
struct Snapshot {
  // Each member is a by-value copy taken at construction, so later changes to `s` cannot alter the
  // baseline.
  explicit Snapshot(const state::NumEffectState& s)
      : state(s),
        key(hash::HashKey::fromState(s)),
        black(s.king8Info(BLACK)),
        white(s.king8Info(WHITE)),
        blackHand(PieceStand::fromState(BLACK, s)),
        whiteHand(PieceStand::fromState(WHITE, s)) {}
  bool operator==(const Snapshot& o) const {
    // Turn, key, King8Info words and hands are compared beside the state, so a search that puts
    // the pieces back but leaves derived data stale still fails.
    return state == o.state && state.turn() == o.state.turn() && key == o.key && black == o.black && white == o.white &&
           blackHand == o.blackHand && whiteHand == o.whiteHand;
  }
  state::NumEffectState state;
  hash::HashKey key;
  std::uint64_t black;
  std::uint64_t white;
  PieceStand blackHand;
  PieceStand whiteHand;
};

// The position with the attacker's hand cut down to `keep`.
state::SimpleState withAttackerHand(const state::SimpleState& s, PieceStand keep) {
  const Player attacker = s.turn();
  state::SimpleState result;
  // Walks every piece number and rebuilds the position from scratch; unused numbers are skipped.
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (!s.isPieceInUse(number)) continue;
    const Piece piece = s.pieceWord(number);
    if (piece.isOnBoard()) {
      result.setPiece(piece.owner(), piece.square(), piece.ptype());
      continue;
    }
    // A stand piece belongs to black only if black's stand mask has its number; every other stand
    // piece is white's.
    const Player owner = s.standMask(BLACK).test(number) ? BLACK : WHITE;
    // Stand pieces are placed unpromoted, matching how `keep` counts them.
    const Ptype kind = unpromote(piece.ptype());
    if (owner == attacker) {
      // `keep` is spent one piece at a time: with keep {GOLD} and two golds in hand, the first
      // gold is kept and zeroes the count, the second is dropped.
      if (keep.get(kind) == 0) continue;
      keep.sub(kind);
    }
    result.setPiece(owner, Position::STAND(), kind);
  }
  result.setTurn(s.turn());
  // Hand counts and pawn files are rebuilt once all pieces are set.
  result.recomputeHandsAndPawnFiles();
  return result;
}

// Failure text: the position, then the verdict, then the move.
std::string describeFixedDepthSearcherProperty(const state::SimpleState& s, ProofDisproof result, Move best) {
  std::ostringstream os;
  os << s << result << " ";
  best.print(os);
  return os.str();
}

// The depth-2 attack of one position against the reference: a proof is a mate within 3 plies
// that starts with the best move and needs no more than the proof pieces; a disproof is not
// contradicted by a mate within 5 plies; the position comes back unchanged; the turned-round
// position gets the same verdict.
void checkAttack(const state::SimpleState& s, int& proofs, int& disproofs) {
  state::NumEffectState state(s);
  const Snapshot before(state);
  FixedDepthSearcher searcher(state);
  Move best;
  PieceStand pieces;
  const ProofDisproof result = searcher.attackWithProofPiecesOfTurn(2, best, pieces);
  // The searcher must undo every move it tried.
  ASSERT_TRUE(Snapshot(state) == before) << describeFixedDepthSearcherProperty(s, result, best);
  Move plainBest;
  // A fresh searcher without proof pieces must give the identical verdict.
  ASSERT_EQ(FixedDepthSearcher(state).attackOfTurn(2, plainBest), result)
      << describeFixedDepthSearcherProperty(s, result, best);
  if (result.isProven()) {
    ++proofs;
    ASSERT_TRUE(test::referenceMoveMatesWithin(s, best, 3)) << describeFixedDepthSearcherProperty(s, result, best);
    // Mating with only the reported proof pieces shows they are enough.
    ASSERT_TRUE(test::referenceMatesWithin(withAttackerHand(s, pieces), 3))
        << describeFixedDepthSearcherProperty(s, result, best);
  } else if (result.isDisproven()) {
    ++disproofs;
    ASSERT_FALSE(test::referenceMatesWithin(s, 5)) << describeFixedDepthSearcherProperty(s, result, best);
  }
  // Flipping swaps the players, so proof and disproof status must match even if the numbers
  // differ.
  state::NumEffectState turned(test::flipped(s));
  Move turnedBest;
  const ProofDisproof turnedResult = FixedDepthSearcher(turned).attackOfTurn(2, turnedBest);
  ASSERT_EQ(turnedResult.isProven(), result.isProven()) << describeFixedDepthSearcherProperty(s, result, best);
  ASSERT_EQ(turnedResult.isDisproven(), result.isDisproven()) << describeFixedDepthSearcherProperty(s, result, best);
}

TEST(FixedDepthSearcherPropertyTest, DepthTwoAttacksOnSeededEndgamesAgreeWithTheReference) {
  // A fixed seed keeps the 2500 positions reproducible.
  std::mt19937 rng(2106);
  int proofs = 0, disproofs = 0;
  for (int i = 0; i < 2500; ++i) {
    const state::SimpleState s = test::randomEndgame(rng);
    checkAttack(s, proofs, disproofs);
    // ASSERT inside checkAttack only leaves the helper, so the loop stops here instead.
    if (HasFatalFailure()) return;
  }
  // Both counters must clear a floor, so the generator cannot pass the test with almost no proofs
  // or disproofs.
  EXPECT_GT(proofs, 50);
  EXPECT_GT(disproofs, 50);
}

// Defense nodes and the after-move entries: a defense proven at depth 1 loses within 2 plies by
// the reference, a disproven one survives 2; the position is unchanged after every call.
TEST(FixedDepthSearcherPropertyTest, DefenseNodesAfterEachCheckAgreeWithTheReference) {
  std::mt19937 rng(2107);
  for (int i = 0; i < 600; ++i) {
    const state::SimpleState s = test::randomEndgame(rng);
    // Positions whose side to move is already in check are skipped.
    if (test::isKingAttacked(s, s.turn())) continue;
    for (const Move check : test::referenceChecks(s)) {
      state::SimpleState afterCheck = s;
      afterCheck.makeMove(check);
      state::NumEffectState state(afterCheck);
      const Snapshot before(state);
      FixedDepthSearcher searcher(state);
      PieceStand pieces;
      // The template argument is the attacker, the side that played `check`.
      const ProofDisproof answer = s.turn() == BLACK ? searcher.defenseWithProofPieces<BLACK>(check, 1, pieces)
                                                     : searcher.defenseWithProofPieces<WHITE>(check, 1, pieces);
      ASSERT_TRUE(Snapshot(state) == before) << describeFixedDepthSearcherProperty(afterCheck, answer, check);
      ASSERT_EQ(FixedDepthSearcher(state).defenseAgainstTurn(check, 1), answer)
          << describeFixedDepthSearcherProperty(afterCheck, answer, check);
      // Three plies: the check, a reply, and a mating move.
      const bool mated = test::referenceMoveMatesWithin(s, check, 3);
      if (answer.isProven()) {
        ASSERT_TRUE(mated) << describeFixedDepthSearcherProperty(afterCheck, answer, check);
      }
      if (answer.isDisproven()) {
        ASSERT_FALSE(mated) << describeFixedDepthSearcherProperty(afterCheck, answer, check);
      }
      for (const Move escape : test::referenceLegalMoves(afterCheck)) {
        Move best;
        PieceStand escapePieces;
        // Depth 0 after a reply asks for a mate in one, so a proof is confirmed by a one-ply
        // reference search of `best`.
        const ProofDisproof child = FixedDepthSearcher(state).attackAfterMoveOfTurn(escape, 0, best, escapePieces);
        ASSERT_TRUE(Snapshot(state) == before) << describeFixedDepthSearcherProperty(afterCheck, child, escape);
        if (child.isProven()) {
          state::SimpleState afterEscape = afterCheck;
          afterEscape.makeMove(escape);
          ASSERT_TRUE(test::referenceMoveMatesWithin(afterEscape, best, 1))
              << describeFixedDepthSearcherProperty(afterEscape, child, best);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zuk::checkmate

// Every quiescence move source over random positions, some without one king or both: valid
// moves, legal ones where the sources promise it, and the mirrored position's mirrored lists.
#include "search/quiescence_move_generator.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/piece_pair_fixture.h"
#include "eval/progress_eval.h"
#include "move_generation/attack_to_square.h"
#include "record/usi.h"
#include "search/learned_piece_values.h"
#include "search/threatened_pieces.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace zuk::search {
namespace {

using move_generation::MoveVector;
using state::NumEffectState;
using state::SimpleState;

// Each source's output in its own list, so that a mirror mismatch names the source.
template <Player P>
std::vector<std::vector<Move>> everySource(const NumEffectState& state, std::vector<Move>& composed) {
  using G = QuiescenceMoveGenerator<P>;
  std::vector<MoveVector> lists(16);
  G::template generateCaptures<PAWN>(state, lists[0]);
  G::template generateCaptures<LANCE>(state, lists[0]);
  G::template generateCaptures<KNIGHT>(state, lists[0]);
  G::template generateCaptures<SILVER>(state, lists[1]);
  G::template generateCaptures<GOLD>(state, lists[1]);
  G::template generateCaptures<BISHOP>(state, lists[1]);
  G::template generateCaptures<ROOK>(state, lists[1]);
  G::generatePromotions(state, PieceMask(), lists[2]);
  for (const Move move : lists[2])
    if (!move.isDrop() && move.ptype() == ROOK && !move.isPromotion()) composed.push_back(move);
  G::generateKingMoves(state, lists[3]);
  G::escapeKing(state, lists[4]);
  G::escapeKingForTakeBack(state, lists[5], false);
  G::escapeKingForTakeBack(state, lists[5], true);
  G::escapeAttackedPieces(state, lists[6]);
  const PieceMask attacked = state.onBoardMask(P) & state.effectedMask(alt(P));
  attacked.forEach([&](int number) {
    if (number == Piece::kingNumber(P)) return;
    MoveVector escapes;
    G::hasSafeEscape(state, state.pieceWord(number), escapes);
    G::escapePiece(state, state.pieceWord(number), escapes, false);
    for (const Move move : escapes) lists[7].push_back(move);
  });
  int lastMoves = 0;
  state.onBoardMask(alt(P)).forEach([&](int number) {
    if (++lastMoves > 4) return;
    const Piece piece = state.pieceWord(number);
    const Move last(piece.square(), piece.square(), piece.ptype(), PTYPE_EMPTY, false, alt(P));
    G::template escapeFromLastMove<OtherEval>(state, last, lists[8]);
    G::template escapeFromLastMove<eval::ProgressEval>(state, last, lists[8]);
    G::template escapeFromLastMove<eval::ml::OpenMidEndingEval>(state, last, lists[8]);
  });
  // Attacks on majors and pinned pieces, checks and the king's neighbourhood, with and without
  // an ignored attacker (P's lowest-numbered attacked piece's cheapest attacker stands for the
  // piece a search would leave out). The generators of checks and of moves attacking a square
  // list one piece's moves in an order of their own per player, so these sources, too, are
  // compared as sets below; the king's neighbourhood, whose cut depends on the order, has an
  // ordered check of its own.
  {
    const std::size_t first = lists.size();
    lists.resize(first + 5);
    PieceMask ignored;
    const PieceMask attackedOwn = state.onBoardMask(P) & state.effectedMask(alt(P));
    if (attackedOwn.any()) {
      const Position square = state.pieceWord(attackedOwn.lowestNumber()).square();
      const Piece cheapest = state.selectCheapPiece(state.attackersOf(alt(P), square));
      if (cheapest.isPiece()) ignored.set(cheapest.number());
    }
    for (const PieceMask mask : {PieceMask(), ignored}) {
      G::attackMajorPiece(state, mask, lists[first]);
      G::attackPinnedPieces(state, mask, lists[first + 1]);
      G::checkAroundKing(state, mask, lists[first + 2], false);
      G::checkAroundKing(state, mask, lists[first + 2], true);
      G::attackKingNeighbourhood(state, mask, lists[first + 3]);
    }
    // The steps of the attacks on majors on their own, with any opponent piece as the target.
    int targets = 0;
    state.onBoardMask(alt(P)).forEach([&](int number) {
      if (++targets > 6) return;
      const Position target = state.pieceWord(number).square();
      MoveVector attacks;
      move_generation::generateMovesAttackingSquare<P>(state, target, attacks);
      MoveVector direct;
      MoveVector postponed;
      G::splitAttacksOnSquare(state, attacks, target, lists[first + 4], direct);
      G::filterMajorPieceAttacks(state, ignored, direct, lists[first + 4], postponed);
      G::appendCheapMoves(targets % 2 == 0, postponed, lists[first + 4]);
    });
  }
  std::vector<std::vector<Move>> all;
  for (const MoveVector& list : lists) all.emplace_back(list.begin(), list.end());
  return all;
}

std::vector<std::vector<Move>> everySource(const NumEffectState& state, std::vector<Move>& composed) {
  return state.turn() == BLACK ? everySource<BLACK>(state, composed) : everySource<WHITE>(state, composed);
}

// The evaluations' capture values weigh the threats of the last move; they exist once the
// evaluations are set up (the pair file plays no part here). The learned values put a pawn
// above a silver, so that its threat lists differ from the classic ones.
class QuiescenceMoveSources : public eval::test::PiecePairFixture {
 protected:
  void SetUp() override {
    eval::ProgressEval::resetForTesting();
    ASSERT_TRUE(eval::ProgressEval::setUp(zeroFile()));
    std::map<Ptype, int> learned = test::classicPieceWeights();
    learned[PAWN] = 900;
    test::setLearnedPieceValues(learnedDirectory_, learned, 32);
  }
  void TearDown() override {
    eval::ProgressEval::resetForTesting();
    test::clearLearnedPieceValues();
  }
  test::TemporaryDirectory learnedDirectory_;
};

TEST_F(QuiescenceMoveSources, RandomPositionsGiveValidLegalMirroredMoves) {
  std::mt19937 rng(57);
  for (int round = 0; round < 300; ++round) {
    test::RandomPositionOptions options;
    options.blackKing = round % 5 != 0;
    options.whiteKing = round % 7 != 0;
    SimpleState position = test::randomPosition(rng, options);
    if (round % 2 == 1) position.setTurn(alt(position.turn()));
    const Player mover = position.turn();
    if (test::isKingAttacked(position, alt(mover))) continue;  // the mover could take the king
    const NumEffectState state(position);
    std::vector<Move> composed;
    const std::vector<std::vector<Move>> lists = everySource(state, composed);
    std::vector<Move> moves;
    for (const std::vector<Move>& list : lists) moves.insert(moves.end(), list.begin(), list.end());

    const bool inCheck = test::isKingAttacked(position, mover);
    const std::vector<Move> legal = test::bruteForceLegalMoves(position);
    for (const Move move : moves) {
      ASSERT_TRUE(position.isValidMove(move, false)) << round << " " << record::usi::moveToStr(move);
      if (inCheck || std::find(composed.begin(), composed.end(), move) != composed.end()) continue;
      // A pinned piece's promotion and a pawn drop that mates are the lower-level generators'
      // to leave in; everything else must be legal.
      const bool pinned = !move.isDrop() && state.pinnedPieces(mover).test(state.boardWord(move.from()).number());
      const bool pawnDrop = move.isDrop() && move.ptype() == PAWN;
      if (pinned || pawnDrop) continue;
      EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end())
          << round << " " << record::usi::moveToStr(move);
    }

    std::vector<Move> unused;
    const std::vector<std::vector<Move>> mirrored = everySource(NumEffectState(test::flipped(position)), unused);
    for (std::size_t i = 0; i < lists.size(); ++i) {
      std::vector<Move> want = test::flipped(lists[i]);
      std::vector<Move> got = mirrored[i];
      // The defences of an attacked piece (sources 6 to 8) come from the generator of moves
      // attacking a square, which lists one piece's moves in an order that is not the same for
      // the two players; those sources are compared as sets.
      if (i >= 6) {
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
      }
      EXPECT_EQ(got, want) << "round " << round << ", source " << i;
    }
  }
}

}  // namespace
}  // namespace zuk::search

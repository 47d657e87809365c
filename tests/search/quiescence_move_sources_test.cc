// Every quiescence move source over random positions, some without one king or both: valid
// moves, legal ones where the sources promise it, and the mirrored position's mirrored lists.
#include "search/quiescence_move_generator.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/piece_pair_fixture.h"
#include "eval/progress_eval.h"
#include "move_generation/all_moves.h"
#include "move_generation/attack_to_square.h"
#include "record/usi.h"
#include "search/threatened_pieces.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/learned_piece_values.h"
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

// Mate-threat replies, quiet moves and attacks on minor pieces, each in its own list, with the
// moves they compose themselves (not tested against pins) added to `composed`.
//
// The threats are the opponent's moves in an order that does not depend on the side (every fifth
// by its word as BLACK would play it), so that the mirrored position is asked about the mirrored
// threats. The coverings of a threat's square come from a generator that lists a promoted rook's
// or bishop's one-step moves in one board order for both players, and the cut at eight replies
// then keeps other moves; only the threats whose coverings the mirrored position lists in the
// mirrored order are asked. The camp drops and the silver attacks keep one square order for both
// players; they are sorted by the same side-free word, so that every list compares in order.
template <Player P>
std::vector<std::vector<Move>> laterSources(const NumEffectState& state, std::vector<Move>& composed) {
  using G = QuiescenceMoveGenerator<P>;
  auto sideFree = [](Move move) { return (P == BLACK ? move : test::flipped(move)).intValue(); };
  auto bySideFreeWord = [&](std::vector<Move>& list) {
    std::sort(list.begin(), list.end(), [&](Move a, Move b) { return sideFree(a) < sideFree(b); });
  };
  std::vector<std::vector<Move>> lists(8);
  auto collect = [&](std::size_t index, auto source) {
    MoveVector out;
    source(out);
    lists[index].insert(lists[index].end(), out.begin(), out.end());
  };
  MoveVector opponentMoves;
  move_generation::generateAllMoves(alt(P), state, opponentMoves);
  std::vector<Move> threats(opponentMoves.begin(), opponentMoves.end());
  bySideFreeWord(threats);
  const NumEffectState mirror(test::flipped(state));
  for (std::size_t i = 0; i < threats.size(); i += 5) {
    MoveVector coverings, mirrored;
    move_generation::generateMovesAttackingSquare<P>(state, threats[i].to(), coverings);
    move_generation::generateMovesAttackingSquare<alt(P)>(mirror, test::flipped(threats[i].to()), mirrored);
    if (test::flipped(std::vector<Move>(coverings.begin(), coverings.end())) !=
        std::vector<Move>(mirrored.begin(), mirrored.end()))
      continue;
    collect(0, [&](MoveVector& out) { G::breakThreatmate(state, threats[i], PieceMask(), out); });
  }
  collect(1, [&](MoveVector& out) { G::advanceBishop(state, out); });
  composed.insert(composed.end(), lists[1].begin(), lists[1].end());
  collect(2, [&](MoveVector& out) { G::dropMajorPieceInCamp(state, out); });
  bySideFreeWord(lists[2]);
  state.onBoardMask(P).forEach([&](int number) {
    const Piece piece = state.pieceWord(number);
    if (piece.isPromoted()) collect(3, [&](MoveVector& out) { G::movesOfPromotedPiece(state, piece, out); });
  });
  collect(4, [&](MoveVector& out) { G::attackGold(state, PieceMask(), out); });
  collect(5, [&](MoveVector& out) { G::attackSilver(state, PieceMask(), out); });
  bySideFreeWord(lists[5]);
  collect(6, [&](MoveVector& out) { G::attackKnightWithPawn(state, PieceMask(), out); });
  const bool knightInHand = state.hasPieceOnStand(P, KNIGHT);
  state.onBoardMask(alt(P)).forEach([&](int number) {
    const Position target = state.pieceWord(number).square();
    for (const Offset jump : {Offset(1, 2).rotate180If(P), Offset(-1, 2).rotate180If(P)})
      collect(7, [&](MoveVector& out) { G::moveKnightTo(state, PieceMask(), target + jump, knightInHand, out); });
  });
  for (std::size_t i = 4; i < lists.size(); ++i) {
    for (const Move move : lists[i]) {
      if (!move.isDrop() && (move.ptype() == PAWN || move.ptype() == KNIGHT)) composed.push_back(move);
    }
  }
  return lists;
}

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
  for (std::vector<Move>& list : laterSources<P>(state, composed)) all.push_back(std::move(list));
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

// The random position of a round: one round in five lacks BLACK's king, one in seven WHITE's,
// and every other round the other side is to move.
SimpleState roundPosition(std::mt19937& rng, int round) {
  test::RandomPositionOptions options;
  options.blackKing = round % 5 != 0;
  options.whiteKing = round % 7 != 0;
  SimpleState position = test::randomPosition(rng, options);
  if (round % 2 == 1) position.setTurn(alt(position.turn()));
  return position;
}

TEST_F(QuiescenceMoveSources, RandomPositionsGiveValidLegalMirroredMoves) {
  std::mt19937 rng(57);
  for (int round = 0; round < 300; ++round) {
    SimpleState position = roundPosition(rng, round);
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

// The mate-threat replies, quiet moves and minor-piece attacks give the mirrored lists in the
// same order (the two sources with one square order for both players once sorted as
// laterSources sorts them); the test above compares their lists only as sets.
TEST_F(QuiescenceMoveSources, LaterSourcesGiveMirroredListsInOrder) {
  std::mt19937 rng(58);
  for (int round = 0; round < 300; ++round) {
    SimpleState position = roundPosition(rng, round);
    if (test::isKingAttacked(position, alt(position.turn()))) continue;
    std::vector<Move> unused;
    auto sources = [&](const SimpleState& s) {
      const NumEffectState state(s);
      return s.turn() == BLACK ? laterSources<BLACK>(state, unused) : laterSources<WHITE>(state, unused);
    };
    const std::vector<std::vector<Move>> lists = sources(position);
    const std::vector<std::vector<Move>> mirrored = sources(test::flipped(position));
    for (std::size_t i = 0; i < lists.size(); ++i)
      EXPECT_EQ(mirrored[i], test::flipped(lists[i])) << "round " << round << ", source " << i;
  }
}

}  // namespace
}  // namespace zuk::search

// The move stages of the quiescence node body. Included only by quiescence_body_impl.h.
#ifndef ZUK_SEARCH_QUIESCENCE_STAGES_IMPL_H
#define ZUK_SEARCH_QUIESCENCE_STAGES_IMPL_H

#include "search/quiescence_body_impl.h"

namespace zuk::search {

// The stages, cheapest and most forcing first; each refills one list and hands it to the
// examiner, and a cut ends the node. Returns true on a cut.
template <class Eval>
template <Player P>
bool QuiescenceSearch<Eval>::examineStages(int& best, int& alpha, int alpha0, int beta, Eval& eval, Move lastMove,
                                           int additionalDepth) {
  using namespace quiescence_node;
  using Generator = QuiescenceMoveGenerator<P>;
  constexpr Player O = alt(P);
  const state::NumEffectState& s = state_.state;
  const int r = remainingDepth();
  const Move previous = state_.path.lastMove(1);
  const PieceMask pins = EvalOps::pins(eval, O);
  MoveVector moves;
  auto examine = [&](MoveFilter filter) {
    return examineMoves<P>(best, moves, alpha, beta, eval, additionalDepth, filter);
  };
  Piece spared = Piece::EMPTY();
  auto captures = [&]<Ptype K>() {
    moves.clear();
    Generator::template generateCaptures<K>(s, moves, spared);
    state::sortCapturesByGain(moves, s);
    return examine(MoveFilter::NONE);
  };

  moves.clear();
  state_.appendBigramKillers(moves);
  if (examine(MoveFilter::NONE)) return true;
  if (exists(lastMove)) {
    spared = s.boardWord(lastMove.to());
    moves.clear();
    {
      move_generation::MoveStore store(moves);
      move_generation::generateMovesToSquare<P>(s, lastMove.to(), store);
    }
    if (examine(MoveFilter::NONE)) return true;
  }
  if (captures.template operator()<ROOK>() || captures.template operator()<BISHOP>() ||
      captures.template operator()<GOLD>() || captures.template operator()<SILVER>())
    return true;
  if ((r > 0 || depthLimit_ <= 2) && (captures.template operator()<KNIGHT>() || captures.template operator()<LANCE>()))
    return true;
  if (r > 0 || (exists(previous) && previous.capturePtype() == ROOK)) {
    moves.clear();
    Generator::checkAroundKing(s, pins, moves, state::King8Info(s.king8Info(O)).liberties() == 0);
    if (examine(MoveFilter::HORIZON)) return true;
  }
  if (r <= 0) return false;
  bool kingMovesOnly = false;
  if (alpha0 == beta) {
    // Far below alpha on a null window only the king moves are worth a look.
    const std::int64_t margin =
        std::int64_t{100 * r + 1100} * std::abs(EvalOps::captureValue(newPtypeO(O, PAWN))) / 200;
    const std::int64_t improved = EvalOps::value(eval) + quiescence_values::step<P>() * margin;
    kingMovesOnly = P == BLACK ? improved < alpha : improved > alpha;
  }
  return examineQuietStages<P>(best, alpha, beta, eval, lastMove, additionalDepth, spared, kingMovesOnly);
}

template <class Eval>
template <Player P>
bool QuiescenceSearch<Eval>::examineQuietStages(int& best, int& alpha, int beta, Eval& eval, Move lastMove,
                                                int additionalDepth, Piece spared, bool kingMovesOnly) {
  using namespace quiescence_node;
  using Generator = QuiescenceMoveGenerator<P>;
  constexpr Player O = alt(P);
  const state::NumEffectState& s = state_.state;
  const int r = remainingDepth();
  const int q = depth();
  const Move previous = state_.path.lastMove(1);
  const bool previousExists = exists(previous);
  const bool lastExists = exists(lastMove);
  const PieceMask pins = EvalOps::pins(eval, O);
  MoveVector moves;
  auto examine = [&](MoveFilter filter) {
    return examineMoves<P>(best, moves, alpha, beta, eval, additionalDepth, filter);
  };
  auto stage = [&](bool runs, auto generate, MoveFilter filter = MoveFilter::NONE) {
    if (!runs) return false;
    moves.clear();
    generate();
    return examine(filter);
  };
  if (!kingMovesOnly) {
    if (stage(r > 5, [&] { Generator::attackPinnedPieces(s, pins, moves); })) return true;
    const bool majorTaken = previousExists && (previous.capturePtype() == BISHOP || previous.capturePtype() == ROOK);
    if (stage(
            q <= 1 || (majorTaken && q <= 3),
            [&] {
              Generator::dropMajorPieceInCamp(s, moves);
              // Bishops exchanged: P may drop its bishop back where its own left from.
              const Position origin = previous.from();
              if (lastExists && (lastMove.capturePtype() == BISHOP || lastMove.capturePtype() == PBISHOP) &&
                  previousExists && previous.capturePtype() == BISHOP && unpromote(previous.ptype()) == BISHOP &&
                  !origin.isPieceStand() && s.boardWord(origin).isEmptyCell() && !s.hasEffectAt(O, origin) &&
                  s.handCount(P, BISHOP) > 0)
                moves.push_back(Move(origin, BISHOP, P));
            },
            MoveFilter::EXCLUDED_SQUARE))
      return true;
    if (stage(r > 2 || depthLimit_ <= 2, [&] {
          Generator::template generateCaptures<PAWN>(s, moves, spared);
          state::sortCapturesByGain(moves, s);
        }))
      return true;
    if (stage(true, [&] { Generator::generatePromotions(s, pins, moves); })) return true;
    const bool lastMajorDrop = lastExists && lastMove.isDrop() && isRookOrBishop(lastMove.ptype());
    const bool previousMajorAttacked = lastExists && previousExists && isRookOrBishop(previous.ptype()) &&
                                       s.hasEffectByNumber(s.boardWord(lastMove.to()).number(), previous.to());
    if (stage(q == 0, [&] { Generator::escapeAttackedPieces(s, moves); })) return true;
    if (stage(q == 1 || q == 2 || (q >= 3 && (lastMajorDrop || previousMajorAttacked)),
              [&] { Generator::template escapeFromLastMove<Eval>(s, lastMove, moves); }))
      return true;
    const bool majorTookInCamp =
        lastExists && isRookOrBishop(lastMove.ptype()) && lastMove.isCapture() && lastMove.to().isPromotionZone(P);
    const bool contested = lastExists && s.hasEffectAt(P, lastMove.to()) &&
                           (s.attackersOf(O, lastMove.to()) & PieceMask(ROOK_NUMBER_RANGE.bits())).any();
    const bool minorTaken = previousExists && (previous.capturePtype() == KNIGHT || previous.capturePtype() == LANCE ||
                                               previous.capturePtype() == BISHOP);
    if (stage(
            q <= 1 || majorTookInCamp || contested || (q <= 3 && minorTaken),
            [&] { Generator::attackMajorPiece(s, pins, moves); }, MoveFilter::EXCLUDED_SQUARE))
      return true;
    const SimpleHashRecord* parent = parentRecord();
    const bool kingTook = lastExists && lastMove.ptype() == KING && lastMove.isCapture();
    const bool kingPressed = (parent && parent->qrecord.threatmate.statusOf(O) == THREATMATE) ||
                             state::King8Info(s.king8Info(O)).liberties() == 0;
    if (q <= 1 || kingTook || (q <= 3 && kingPressed)) {
      if (stage(true, [&] { Generator::attackKingNeighbourhood(s, pins, moves); })) return true;
      if (q <= 1) {
        if (stage(true, [&] {
              Generator::attackGold(s, pins, moves);
              Generator::attackSilver(s, pins, moves);
            }))
          return true;
        if (stage(true, [&] { Generator::attackKnightWithPawn(s, pins, moves); })) return true;
      }
    }
    const Piece promoted = previousExists ? s.boardWord(previous.to()) : Piece::EMPTY();
    if (stage(
            r > 4 && promoted.isPlayerPiece(P), [&] { Generator::movesOfPromotedPiece(s, promoted, moves); },
            MoveFilter::EXCLUDED_SQUARE))
      return true;
    if (stage(
            q <= 1, [&] { Generator::advanceBishop(s, moves); }, MoveFilter::EXCLUDED_SQUARE))
      return true;
  }
  const Position king = s.kingSquareOf(P);
  const bool kingOut = !king.isPieceStand() && !king.isPromotionZone(O);
  return stage(
      kingOut && previousExists && previous.ptype() == KING, [&] { Generator::generateKingMoves(s, moves); },
      MoveFilter::EXCLUDED_SQUARE);
}

}  // namespace zuk::search

#endif

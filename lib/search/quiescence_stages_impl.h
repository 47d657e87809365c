// The move stages of the quiescence node body. Included only by quiescence_body_impl.h.
#ifndef ZUK_SEARCH_QUIESCENCE_STAGES_IMPL_H
#define ZUK_SEARCH_QUIESCENCE_STAGES_IMPL_H

#include "core/non_adjacent_neighbour_table.h"
#include "search/quiescence_body_impl.h"
#include "state/king_neighbour_squares.h"

namespace zuk::search {

// The stages, cheapest and most forcing first; each refills one list and hands it to the
// examiner, and a cut ends the node. Returns true on a cut.
template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::examineStages(int& best, int& alpha, int alpha0, int beta, Eval& eval,
                                                  Move lastMove, int additionalDepth) {
  using namespace quiescence_node;
  using Generator = QuiescenceMoveGenerator<P>;
  constexpr Player O = alt(P);
  const state::NumEffectState& s = state_.state;
  // The remaining depth r gates the costlier stages; at r <= 0 only the forcing stages down to the
  // checks run.
  const int r = remainingDepth();
  // The move before lastMove, so it was made by the side now to move.
  const Move previous = state_.path.lastMove(1);
  // The opponent's pinned pieces, passed to the generators that attack or check.
  const PieceMask pins = EvalOps::pins(eval, O);
  MoveVector moves;
  auto examine = [&](MoveFilter filter) {
    return examineMoves<P>(best, moves, alpha, beta, eval, additionalDepth, filter);
  };
  // Stays empty until the recaptures stage sets it to the piece on the last move's square; each
  // later capture generator receives it.
  Piece spared = Piece::EMPTY();
  // One capture stage per target kind. The || chains below rely on short-circuiting, so each kind
  // is generated only if the ones before did not cut.
  auto captures = [&]<Ptype K>() {
    trace_.stage(depth(), captureStage(K));
    moves.clear();
    Generator::template generateCaptures<K>(s, moves, spared);
    state::sortCapturesByGain(moves, s);
    return examine(MoveFilter::NONE);
  };

  trace_.stage(depth(), QuiescenceStage::KILLERS);
  moves.clear();
  state_.appendBigramKillers(moves);
  if (examine(MoveFilter::NONE)) return true;
  // Recaptures run only when there was a last move; that move's piece is its one target.
  if (exists(lastMove)) {
    trace_.stage(depth(), QuiescenceStage::RECAPTURES);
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
  // Knight and lance captures are skipped at the horizon unless the whole search is limited to two
  // plies or fewer.
  if ((r > 0 || depthLimit_ <= 2) && (captures.template operator()<KNIGHT>() || captures.template operator()<LANCE>()))
    return true;
  // At the horizon, checks are still tried right after a rook was captured. The generator is told
  // when the opponent's king has no free neighbour squares.
  if (r > 0 || (exists(previous) && previous.capturePtype() == ROOK)) {
    trace_.stage(depth(), QuiescenceStage::CHECKS);
    moves.clear();
    Generator::checkAroundKing(s, pins, moves, state::King8Info(s.king8Info(O)).liberties() == 0);
    if (examine(MoveFilter::HORIZON)) return true;
  }
  if (r <= 0) return false;
  bool kingMovesOnly = false;
  // The null-window test uses the alpha the node started with, since alpha may have risen during
  // the stages above.
  if (alpha0 == beta) {
    // Far below alpha on a null window only the king moves are worth a look.
    kingMovesOnly = farBelowAlpha<P>(eval, alpha, r);
  }
  // The node has no record, so the quiet stages get none and no stored mate threat.
  return examineQuietStages<P>(nullptr, best, alpha, beta, eval, lastMove, additionalDepth, spared, kingMovesOnly);
}

template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::examineQuietStages(SimpleHashRecord* record, int& best, int& alpha, int beta,
                                                       Eval& eval, Move lastMove, int additionalDepth, Piece spared,
                                                       bool kingMovesOnly) {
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
    return examineWith<P>(record, best, moves, alpha, beta, eval, additionalDepth, filter, Position::STAND());
  };
  // Without a record the side to move is treated as under no mate threat, so the king-moves stage
  // depends only on the previous move.
  const ThreatmateState own = record ? record->qrecord.threatmate.statusOf(P) : NO_THREATMATE;
  // Runs one stage only if its gate holds: clears the shared list, fills it and examines it,
  // returning true on a cut.
  auto stage = [&](QuiescenceStage name, bool runs, auto generate, MoveFilter filter = MoveFilter::NONE) {
    if (!runs) return false;
    trace_.stage(q, name);
    moves.clear();
    generate();
    return examine(filter);
  };
  if (!kingMovesOnly) {
    // Attacks on pinned pieces are only worth the cost with more than five plies remaining.
    if (stage(QuiescenceStage::ATTACK_PINNED, r > 5, [&] { Generator::attackPinnedPieces(s, pins, moves); }))
      return true;
    // The side to move captured a bishop or rook with its previous move.
    const bool majorTaken = previousExists && (previous.capturePtype() == BISHOP || previous.capturePtype() == ROOK);
    // With a record, the drops also come further down while its last move slot is free.
    const bool lastSlotFree = record && !exists(record->qrecord.best_moves[3]);
    // Major drops run at the first two plies, or deeper after a bishop or rook was taken. With a
    // record, "deeper" extends past ply 3 while the record's fourth move slot is empty.
    if (stage(
            QuiescenceStage::DROP_MAJOR, q <= 1 || (majorTaken && (q <= 3 || lastSlotFree)),
            [&] {
              Generator::dropMajorPieceInCamp(s, moves);
              // Bishops exchanged: P may drop its bishop back where its own left from.
              const Position origin = previous.from();
              // Added only when the opponent's last move took a bishop or horse and P's previous
              // move was a bishop capturing a bishop. The vacated origin must be empty and
              // unattacked by O, and P must hold a bishop.
              if (lastExists && (lastMove.capturePtype() == BISHOP || lastMove.capturePtype() == PBISHOP) &&
                  previousExists && previous.capturePtype() == BISHOP && unpromote(previous.ptype()) == BISHOP &&
                  !origin.isPieceStand() && s.boardWord(origin).isEmptyCell() && !s.hasEffectAt(O, origin) &&
                  s.handCount(P, BISHOP) > 0)
                moves.push_back(Move(origin, BISHOP, P));
            },
            MoveFilter::EXCLUDED_SQUARE))
      return true;
    if (stage(QuiescenceStage::CAPTURE_PAWN, r > 2 || depthLimit_ <= 2, [&] {
          Generator::template generateCaptures<PAWN>(s, moves, spared);
          state::sortCapturesByGain(moves, s);
        }))
      return true;
    if (stage(QuiescenceStage::PROMOTIONS, true, [&] { Generator::generatePromotions(s, pins, moves); })) return true;
    const bool lastMajorDrop = lastExists && lastMove.isDrop() && isRookOrBishop(lastMove.ptype());
    const bool previousMajorAttacked = lastExists && previousExists && isRookOrBishop(previous.ptype()) &&
                                       s.hasEffectByNumber(s.boardWord(lastMove.to()).number(), previous.to());
    // Moving attacked pieces away is tried only at the search's first ply.
    if (stage(QuiescenceStage::ESCAPE_ATTACKED, q == 0, [&] { Generator::escapeAttackedPieces(s, moves); }))
      return true;
    // At plies 1 and 2 this stage always runs; deeper it runs only after a rook or bishop drop, or
    // after the last move's piece attacks where P's previous rook or bishop move landed.
    if (stage(QuiescenceStage::ESCAPE_FROM_LAST_MOVE,
              q == 1 || q == 2 || (q >= 3 && (lastMajorDrop || previousMajorAttacked)),
              [&] { Generator::template escapeFromLastMove<Eval>(s, lastMove, moves); }))
      return true;
    const bool majorTookInCamp =
        lastExists && isRookOrBishop(lastMove.ptype()) && lastMove.isCapture() && lastMove.to().isPromotionZone(P);
    // The last move's square is attacked by P and also defended by one of O's rook-numbered
    // pieces.
    const bool contested = lastExists && s.hasEffectAt(P, lastMove.to()) &&
                           (s.attackersOf(O, lastMove.to()) & PieceMask(ROOK_NUMBER_RANGE.bits())).any();
    const bool minorTaken = previousExists && (previous.capturePtype() == KNIGHT || previous.capturePtype() == LANCE ||
                                               previous.capturePtype() == BISHOP);
    if (stage(
            QuiescenceStage::ATTACK_MAJOR, q <= 1 || majorTookInCamp || contested || (q <= 3 && minorTaken),
            [&] { Generator::attackMajorPiece(s, pins, moves); }, MoveFilter::EXCLUDED_SQUARE))
      return true;
    const SimpleHashRecord* parent = parentRecord();
    const bool kingTook = lastExists && lastMove.ptype() == KING && lastMove.isCapture();
    // The opponent's king counts as pressed if the parent node recorded a mate threat against it,
    // or if it has no free neighbour squares.
    const bool kingPressed = (parent && parent->qrecord.threatmate.statusOf(O) == THREATMATE) ||
                             state::King8Info(s.king8Info(O)).liberties() == 0;
    // King attacks run at the first two plies, after O's king made a capture, or up to ply 3 when
    // that king is pressed. Gold, silver and knight attacks are limited to the first two plies.
    if (q <= 1 || kingTook || (q <= 3 && kingPressed)) {
      if (stage(QuiescenceStage::ATTACK_KING_NEIGHBOURHOOD, true,
                [&] { Generator::attackKingNeighbourhood(s, pins, moves); }))
        return true;
      if (q <= 1) {
        if (stage(QuiescenceStage::ATTACK_GOLD_SILVER, true, [&] {
              Generator::attackGold(s, pins, moves);
              Generator::attackSilver(s, pins, moves);
            }))
          return true;
        if (stage(QuiescenceStage::ATTACK_KNIGHT, true, [&] { Generator::attackKnightWithPawn(s, pins, moves); }))
          return true;
      }
    }
    // The piece that P's previous move left on its destination, or empty. Its own moves are a
    // stage only with more than four plies remaining.
    const Piece promoted = previousExists ? s.boardWord(previous.to()) : Piece::EMPTY();
    if (stage(
            QuiescenceStage::PROMOTED_PIECE_MOVES, r > 4 && promoted.isPlayerPiece(P),
            [&] { Generator::movesOfPromotedPiece(s, promoted, moves); }, MoveFilter::EXCLUDED_SQUARE))
      return true;
    if (stage(
            QuiescenceStage::ADVANCE_BISHOP, q <= 1, [&] { Generator::advanceBishop(s, moves); },
            MoveFilter::EXCLUDED_SQUARE))
      return true;
  }
  const Position king = s.kingSquareOf(P);
  // The king stands on the board outside O's promotion zone.
  const bool kingOut = !king.isPieceStand() && !king.isPromotionZone(O);
  // Under a stored mate threat the king may have to run.
  return stage(
      QuiescenceStage::KING_MOVES, own == THREATMATE || (kingOut && previousExists && previous.ptype() == KING),
      [&] { Generator::generateKingMoves(s, moves); }, MoveFilter::EXCLUDED_SQUARE);
}

// The stages of a node with a record: the stored best move, the killers merged with the stored
// moves, recaptures only while the record holds one move, the replies to a stored mate threat,
// the captures sparing the square already taken on, and the checks aimed at the king's weak
// squares kept in the record; then the quiet stages.
template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::examineRecordStages(SimpleHashRecord* record, int& best, int& alpha, int beta,
                                                        Eval& eval, Move lastMove, int additionalDepth) {
  using namespace quiescence_node;
  using Generator = QuiescenceMoveGenerator<P>;
  constexpr Player O = alt(P);
  const state::NumEffectState& s = state_.state;
  // The record's quiescence part is changed here: stored moves are merged and the king-square
  // cache is filled.
  QuiescenceRecord& q = record->qrecord;
  const int r = remainingDepth();
  const Move previous = state_.path.lastMove(1);
  const PieceMask pins = EvalOps::pins(eval, O);
  const ThreatmateState own = q.threatmate.statusOf(P);
  MoveVector moves;
  // The capture stages pass an excluded square; every other stage excludes nothing.
  auto examine = [&](MoveFilter filter, Position excluded = Position::STAND()) {
    return examineWith<P>(record, best, moves, alpha, beta, eval, additionalDepth, filter, excluded);
  };
  Piece spared = Piece::EMPTY();
  auto captures = [&]<Ptype K>() {
    trace_.stage(depth(), captureStage(K));
    moves.clear();
    Generator::template generateCaptures<K>(s, moves, spared);
    state::sortCapturesByGain(moves, s);
    // Captures exclude the square of the spared piece, so a target already tried by the best move
    // or recaptures is skipped.
    return examine(MoveFilter::EXCLUDED_SQUARE, spared.isPiece() ? spared.square() : Position::STAND());
  };

  // The stored best move is examined alone first. Afterwards the piece on its destination becomes
  // the spared piece.
  if (exists(q.best_moves[0])) {
    trace_.stage(depth(), QuiescenceStage::BEST_MOVE);
    ZUK_DEBUG_ASSERT(s.isValidMove(q.best_moves[0], false));
    moves.clear();
    moves.push_back(q.best_moves[0]);
    if (examine(MoveFilter::NONE)) return true;
    spared = s.boardWord(q.best_moves[0].to());
  }
  MoveVector killers, further, fresh;
  state_.appendBigramKillers(killers);
  // The stored moves past the best one, stopping at the first empty slot.
  for (int i = 1; i < QuiescenceRecord::BEST_MOVE_SLOTS && exists(q.best_moves[i]); ++i)
    further.push_back(q.best_moves[i]);
  // Killers already stored in the record are dropped here, so no move is examined twice between
  // the two lists. The remaining killers are merged into the record and examined before the stored
  // moves.
  for (const Move k : killers)
    if (std::find(further.begin(), further.end(), k) == further.end()) fresh.push_back(k);
  mergeMoves(q, fresh);
  trace_.stage(depth(), QuiescenceStage::KILLERS);
  moves = fresh;
  if (examine(MoveFilter::NONE)) return true;
  trace_.stage(depth(), QuiescenceStage::RECORD_MOVES);
  moves = further;
  if (examine(MoveFilter::NONE)) return true;
  // Recaptures are tried only while the record holds at most its best move. On a cut they are
  // merged into the record.
  if (!exists(q.best_moves[1]) && exists(lastMove)) {
    trace_.stage(depth(), QuiescenceStage::RECAPTURES);
    spared = s.boardWord(lastMove.to());
    moves.clear();
    {
      move_generation::MoveStore store(moves);
      move_generation::generateMovesToSquare<P>(s, lastMove.to(), store);
    }
    if (examine(MoveFilter::NONE)) {
      mergeMoves(q, moves);
      return true;
    }
  }
  if (own == THREATMATE) {
    trace_.stage(depth(), QuiescenceStage::BREAK_THREATMATE);
    moves.clear();
    // Replies aimed at the mate threat the record stored against P.
    Generator::breakThreatmate(s, q.threatmate.threatmateMove(P), pins, moves);
    if (examine(MoveFilter::NONE)) return true;
  }
  if (captures.template operator()<ROOK>() || captures.template operator()<BISHOP>() ||
      captures.template operator()<GOLD>() || captures.template operator()<SILVER>())
    return true;
  if ((r > 0 || depthLimit_ <= 2) && (captures.template operator()<KNIGHT>() || captures.template operator()<LANCE>()))
    return true;
  const bool threatened = own == THREATMATE || own == MAYBE_THREATMATE;
  // Checks run with more than two plies left. With one or two left they run only if P is not under
  // a stored or possible mate threat. A previous rook capture also enables them. For example, with
  // r = 1 and MAYBE_THREATMATE, checks need that rook capture. On a null window, any mate threat
  // skips them.
  const bool checks =
      r > 2 || ((r == 1 || r == 2) && !threatened) || (exists(previous) && previous.capturePtype() == ROOK);
  if (checks && !(alpha == beta && threatened)) {
    trace_.stage(depth(), QuiescenceStage::CHECKS);
    const Position king = s.kingSquareOf(O);
    state::KingNeighbourSquareList squares;
    // 255 marks the cache as empty. The first visit collects the king's weak squares and stores
    // their direction mask; later visits rebuild the squares from that mask.
    if (q.sendoffs == 255)
      q.sendoffs = state::collectKingNeighbourSquares<P>(s, king, squares);
    else
      NonAdjacentNeighbourTable::appendSquaresByDirectionMask(q.sendoffs, king, squares);
    moves.clear();
    Generator::checkWithKingFlags(s, pins, state::King8Info(s.king8Info(O)).liberties() == 0, squares, moves);
    if (examine(MoveFilter::HORIZON)) return true;
  }
  if (r <= 0) return false;
  bool kingMovesOnly = false;
  // This test uses the current alpha, which the stages above may have raised.
  if (alpha == beta) {
    kingMovesOnly = farBelowAlpha<P>(eval, alpha, r);
  }
  return examineQuietStages<P>(record, best, alpha, beta, eval, lastMove, additionalDepth, spared, kingMovesOnly);
}

}  // namespace zuk::search

#endif

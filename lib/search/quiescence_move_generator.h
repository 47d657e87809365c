#ifndef ZUK_SEARCH_QUIESCENCE_MOVE_GENERATOR_H
#define ZUK_SEARCH_QUIESCENCE_MOVE_GENERATOR_H

#include "core/basic_type.h"
#include "core/piece_vector.h"
#include "core/ptype_eval_table.h"
#include "move_generation/move_list.h"
#include "search/quiescence_square_terms.h"
#include "search/threatened_pieces.h"
#include "state/king_neighbour_squares.h"
#include "state/num_effect_state.h"

namespace zuk::search {

// The selective move sources of the quiescence search. A quiescence node never lists every
// legal move: it asks for one short class at a time (captures of one kind, safe promotions,
// safe king moves, escapes) and looks at each list before asking for the next, so each source
// filters a lower-level generator by cheap attack counts rather than by making moves.
//
// All of them share one frame (the helpers at the top of the class): own and opponent attack
// counts read before the move, a drop counting itself as one more supporter, an opponent count
// that may leave out some attackers, and the long-range supporters behind P's attackers added
// only when they could change the comparison. Keeping the frame in one place keeps every
// source's notion of "safe" the same.
//
// Sources only append to the caller's list, never past its 600 slots, and generate nothing
// that needs P's king when that king is off the board. Moves a source composes itself (the
// rook moves behind a promoting pawn) are not tested against pins; the searches refuse them.
template <Player P>
class QuiescenceMoveGenerator {
 public:
  using MoveVector = move_generation::MoveVector;

  QuiescenceMoveGenerator() = delete;

  // Frame: counts and tests
  static int ownCount(const state::NumEffectState& state, Position square) { return state.countEffect(P, square); }
  static int opponentCount(const state::NumEffectState& state, Position square) {
    return state.countEffect(alt(P), square);
  }
  // P's attackers of the destination with the mover counted once.
  static int supporters(const state::NumEffectState& state, Move move) {
    return ownCount(state, move.to()) + (move.isDrop() ? 1 : 0);
  }
  // The opponent's count without the attackers named in `ignoredAttackers`.
  static int discountedOpponentCount(const state::NumEffectState& state, Position square, PieceMask ignoredAttackers) {
    const PieceMask ignored = state.attackersOf(alt(P), square) & ignoredAttackers;
    return opponentCount(state, square) - ignored.countBit();
  }
  // P's count raised by the supporters standing behind P's attackers, when the opponent's
  // count would otherwise match or beat it.
  static int withXraySupport(const state::NumEffectState& state, Position square, int own, int opponent) {
    return opponent >= own ? own + state::countAdditionalEffects(state, square, P) : own;
  }
  // Appends when there is room: a full list is left as it is.
  static void append(MoveVector& out, Move move) {
    if (out.size() < MoveVector::capacity()) out.push_back(move);
  }

  // Captures and promotions
  //
  // Every capture of the opponent's attacked pieces of kind T (promoted ones included), but
  // none of `sparedPiece` when it is an unpromoted T. For KNIGHT and BISHOP the pawn moves in
  // `out` onto defended squares are then backed by lance drops behind the pawn.
  template <Ptype T>
  static void generateCaptures(const state::NumEffectState& state, MoveVector& out, Piece sparedPiece);
  template <Ptype T>
  static void generateCaptures(const state::NumEffectState& state, MoveVector& out) {
    generateCaptures<T>(state, out, Piece::EMPTY());
  }
  static void generateCapturesOnSquare(const state::NumEffectState& state, Position square, MoveVector& out);
  // Quiet promotions that hold their square (a pawn's also when the counts are level), with
  // a rook or lance behind a contested promoting pawn.
  static void generatePromotions(const state::NumEffectState& state, PieceMask ignoredAttackers, MoveVector& out);
  // King moves onto squares the opponent does not attack.
  static void generateKingMoves(const state::NumEffectState& state, MoveVector& out);

  // Escapes
  //
  // Check evasions that capture, move the king or block with support.
  static void escapeKing(const state::NumEffectState& state, MoveVector& out);
  // For the take-back value: true when the king has a way out (a king move, or with
  // `kingMovesOnly` false a safe block against a lone checker); else the captures and then the
  // useful blocks (first per square) are appended.
  static bool escapeKingForTakeBack(const state::NumEffectState& state, MoveVector& out, bool kingMovesOnly);
  // Whether `piece` has a non-capturing move out of attack; the unsafe moves met before the
  // first safe one are appended.
  static bool hasSafeEscape(const state::NumEffectState& state, Piece piece, MoveVector& out);
  // Non-capturing escapes of an attacked piece (unless `defendOnly`) and moves that defend it.
  static void escapePiece(const state::NumEffectState& state, Piece piece, MoveVector& out, bool defendOnly);
  // Answers to the opponent's last move: escapes of the piece a pawn push attacks, or of the
  // first two pieces the moved piece threatens.
  template <class Eval>
  static void escapeFromLastMove(const state::NumEffectState& state, Move lastMove, MoveVector& out);
  template <class Eval>
  static void escapeThreatenedPieces(const state::NumEffectState& state, Move lastMove, MoveVector& out);
  // Escapes of the attacked rooks and bishops, or else of the most valuable attacked piece.
  static void escapeAttackedPieces(const state::NumEffectState& state, MoveVector& out);

  // Attacks on rooks, bishops and pinned pieces; checks and the opponent king's neighbourhood
  //
  // One step towards the opponent's side on the file (ahead) and one step back (behind); for an
  // opponent piece, behind() is the square in front of it as its owner sees it.
  static Position ahead(Position square) { return quiescence_terms::ahead<P>(square); }
  static Position behind(Position square) { return quiescence_terms::behind<P>(square); }
  // An unpromoted opponent pawn on ahead(square): the square is one a pawn can take on.
  static bool opponentPawnAhead(const state::NumEffectState& state, Position square) {
    const Piece piece = state.boardWord(ahead(square));
    return piece.isOpponentPiece(P) && piece.ptype() == PAWN;
  }
  // A board move that attacks `target` by opening a line of P's lance, bishop or rook: P's
  // long-range piece attacks the origin and the moved piece does not reach `target` itself.
  static bool isDiscoveredAttack(const state::NumEffectState& state, Move move, Position target);
  // Quiet attacks on the opponent's bishops and rooks: discovered attacks first, then direct
  // ones that hold their square; the dear pieces' attacks only while few moves were found.
  static void attackMajorPiece(const state::NumEffectState& state, PieceMask ignoredAttackers, MoveVector& out);
  // Attacks on opponent pieces pinned against their king that hold their square.
  static void attackPinnedPieces(const state::NumEffectState& state, PieceMask ignoredAttackers, MoveVector& out);
  // Sorts attacks on `target` into discovered ones (captures and promotions only onto squares
  // the opponent attacks) and quiet direct ones; the rest is dropped.
  static void splitAttacksOnSquare(const state::NumEffectState& state, const MoveVector& moves, Position target,
                                   MoveVector& discoveredOut, MoveVector& directOut);
  // The direct attacks on a major that are not simply lost: cheap ones into `out`, drops of
  // pieces above a knight and contested moves of pieces above a bishop into `postponed`.
  static void filterMajorPieceAttacks(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                      const MoveVector& moves, MoveVector& out, MoveVector& postponed);
  // The moves in order; with `cheapOnly` only those of pieces worth less than a gold.
  static void appendCheapMoves(bool cheapOnly, const MoveVector& moves, MoveVector& out);
  // Checks that are not plainly lost, with the weak squares next to the opponent king found
  // here first.
  static void checkAroundKing(const state::NumEffectState& state, PieceMask ignoredAttackers, MoveVector& out,
                              bool kingHasNoMove);
  // The same with the weak squares given (a search keeps them in its record). Checks onto a
  // weak square always pass; an immobile king lends every check one more supporter.
  static void checkWithKingFlags(const state::NumEffectState& state, PieceMask ignoredAttackers, bool kingHasNoMove,
                                 const state::KingNeighbourSquareList& weakSquares, MoveVector& out);
  // A few quiet moves that add an attack next to the opponent king and hold their square.
  static void attackKingNeighbourhood(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                      MoveVector& out);

 private:
  static void escapeFromPawnPush(const state::NumEffectState& state, Move lastMove, MoveVector& out);

 public:
  // Replies to a mating threat
  //
  // Moves that may stop the mate `threat` (the opponent's move) would give: cheap coverings of
  // its destination, a drop onto it when it is a drop, one safe block of its lines, the moves
  // of the unattacked pieces beside P's king, then the costlier coverings while the list is
  // short (up to eight moves).
  static void breakThreatmate(const state::NumEffectState& state, Move threat, PieceMask ignoredAttackers,
                              MoveVector& out);

  // Quiet moves
  //
  // The bishop advances here, and the knight moves and pawn pushes of the attacks below, are
  // composed moves: like the rook moves behind a promoting pawn they are not tested against pins.
  //
  // Plain forward moves of P's unattacked bishops onto unattacked empty squares short of the
  // opponent's camp.
  static void advanceBishop(const state::NumEffectState& state, MoveVector& out);
  // Rook and bishop drops on the empty unattacked squares of the opponent's camp, by file 1 to 9
  // and by rank number within a file, for both players alike.
  static void dropMajorPieceInCamp(const state::NumEffectState& state, MoveVector& out);
  // The non-captures of one of P's promoted pieces that hold their square; the others follow
  // when a supporter behind was seen and the piece can take nothing dearer than a pawn.
  static void movesOfPromotedPiece(const state::NumEffectState& state, Piece piece, MoveVector& out);

  // Attacks on golds, silvers and knights
  //
  // Pawns pushed or dropped in front of the opponent's golds, lances and silvers dropped there,
  // lances dropped further back on the file, and knights onto the squares that fork the gold.
  static void attackGold(const state::NumEffectState& state, PieceMask ignoredAttackers, MoveVector& out);
  // The same in front of the opponent's silvers (promoted ones too), with the knight squares
  // and the empty squares beside the silver (the higher file first for both players).
  static void attackSilver(const state::NumEffectState& state, PieceMask ignoredAttackers, MoveVector& out);
  // Pawns pushed or dropped in front of the opponent's unpromoted knights.
  static void attackKnightWithPawn(const state::NumEffectState& state, PieceMask ignoredAttackers, MoveVector& out);
  // A knight drop (when `knightInHand`) and plain moves of P's unpromoted knights onto the empty
  // square, when P holds it at least as often as the opponent (the moves: more often). The
  // square is one from which a knight attacks a target two ranks ahead, so that both are valid.
  static void moveKnightTo(const state::NumEffectState& state, PieceMask ignoredAttackers, Position square,
                           bool knightInHand, MoveVector& out);
};

template <Player P>
template <class Eval>
void QuiescenceMoveGenerator<P>::escapeThreatenedPieces(const state::NumEffectState& state, Move lastMove,
                                                        MoveVector& out) {
  if (lastMove.to().isPieceStand()) return;
  PieceVector threatened;
  listThreatenedPieces<Eval>(state, lastMove.to(), lastMove.ptypeO(), threatened);
  const bool pawnMoved = lastMove.ptype() == PAWN;
  for (std::size_t i = 0; i < threatened.size() && i < 2; ++i) {
    const Piece piece = threatened[i];
    const bool defendOnly = !pawnMoved && PtypeEvalTable::value(piece.ptype()) <= 512;
    escapePiece(state, piece, out, defendOnly);
  }
}

template <Player P>
template <class Eval>
void QuiescenceMoveGenerator<P>::escapeFromLastMove(const state::NumEffectState& state, Move lastMove,
                                                    MoveVector& out) {
  if (lastMove.to().isPieceStand()) return;
  if (lastMove.ptype() != PAWN) {
    escapeThreatenedPieces<Eval>(state, lastMove, out);
    return;
  }
  escapeFromPawnPush(state, lastMove, out);
}

extern template class QuiescenceMoveGenerator<BLACK>;
extern template class QuiescenceMoveGenerator<WHITE>;

}  // namespace zuk::search

#endif

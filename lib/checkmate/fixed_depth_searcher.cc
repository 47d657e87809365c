/*
 * Runs a depth-limited checkmate search on one NumEffectState, which it changes and restores.
 * attackNode tries each check of the attacker and defenseNode each answer of the defender; they
 * alternate through makeUnmakeMove and the callbacks below, each of which takes one ply off the
 * depth. Results are proof and disproof numbers: proof 0 is a mate, disproof 0 a refuted attack,
 * and at depth 0 both nodes return estimates from the king's neighbourhood instead of searching.
 * The WithPieces forms also build the proof pieces, the least hand with which the mate holds, from
 * the leaves upward. Every node visited adds one to nodeCount_.
 */
#include "checkmate/fixed_depth_searcher.h"

#include "checkmate/dfpn_move_lists.h"
#include "checkmate/immediate_checkmate.h"
#include "checkmate/proof_number_table.h"
#include "core/board_table.h"
#include "core/ptype_table.h"
#include "move_generation/escape.h"
#include "move_generation/generate_checks.h"
#include "move_generation/move_to.h"
#include "move_generation/piece_on_board.h"
#include "state/apply_move.h"
#include "state/king_area_tables.h"

#include <bit>
#include <cstdlib>

namespace zuk::checkmate {

using move_generation::MoveStore;
using move_generation::MoveVector;
using state::King8Info;
using state::NumEffectState;

// The children of the search, one functor per kind of node below a move; each is run by the
// make/unmake templates on the position after the move and leaves its answer where it points.

// After P's check: the defense against it, one ply shallower.
template <Player P>
struct FixedDepthDefenseCallback {
  FixedDepthSearcher* searcher;
  Move check;
  int depth;
  ProofDisproof* result;
  // The check is passed on as the defense's last move, so that a pawn-drop mate can be told apart
  // from others.
  void operator()(Position) { *result = searcher->defense<P>(check, depth - 1); }
};

template <Player P>
struct FixedDepthDefenseWithProofPiecesCallback {
  FixedDepthSearcher* searcher;
  Move check;
  int depth;
  ProofDisproof* result;
  PieceStand* proofPieces;
  void operator()(Position) { *result = searcher->defenseWithProofPieces<P>(check, depth - 1, *proofPieces); }
};

// After the defender's move: P's attack, one ply shallower. The IfLegal forms first answer
// NoEscape when the defender's move left its own king attacked.
template <Player P, bool IfLegal>
struct FixedDepthAttackCallbackOf {
  FixedDepthSearcher* searcher;
  int depth;
  ProofDisproof* result;
  PieceStand* stand;
  // The attacker's best move below this node, read back by attackAfterMove once the move is
  // undone.
  Move best = MOVE_INVALID;
  void operator()(Position) {
    // The defender's move left its own king attacked, so it is answered as NoEscape without a
    // search.
    if (IfLegal && defenderInCheck(searcher->state())) {
      *result = ProofDisproof::NoEscape();
      return;
    }
    *result = searcher->attack<P>(depth - 1, best, *stand);
  }
  static bool defenderInCheck(const NumEffectState& state) {
    const Position king = state.kingSquareOf(alt(P));
    return king.isOnBoard() && state.hasEffectAt(P, king);
  }
};
template <Player P>
using FixedDepthAttackCallback = FixedDepthAttackCallbackOf<P, false>;
template <Player P>
using FixedDepthAttackIfLegalCallback = FixedDepthAttackCallbackOf<P, true>;

template <Player P, bool IfLegal>
struct FixedDepthAttackWithProofPiecesCallbackOf {
  FixedDepthSearcher* searcher;
  int depth;
  ProofDisproof* result;
  PieceStand* proofPieces;
  Move best = MOVE_INVALID;
  void operator()(Position) {
    if (IfLegal && FixedDepthAttackCallbackOf<P, true>::defenderInCheck(searcher->state())) {
      *result = ProofDisproof::NoEscape();
      return;
    }
    *result = searcher->attackWithProofPieces<P>(depth - 1, best, *proofPieces);
  }
};
template <Player P>
using FixedDepthAttackWithProofPiecesCallback = FixedDepthAttackWithProofPiecesCallbackOf<P, false>;
template <Player P>
using FixedDepthAttackWithProofPiecesIfLegalCallback = FixedDepthAttackWithProofPiecesCallbackOf<P, true>;

namespace {

// The seven kinds a hand can hold, in the order in which the proof-piece loops walk them.
constexpr Ptype STAND_ORDER[] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};

bool isPawnDrop(Move move) { return move.isValid() && move.isDrop() && move.ptype() == PAWN; }

// Sets the count of t to count, whatever it was before.
void setCount(PieceStand& stand, Ptype t, unsigned count) {
  stand.sub(t, stand.get(t));
  stand.add(t, count);
}

// The attacker's hand restricted to the kinds of which the defender holds none: the pieces a
// long check must keep, since the defender could interpose any piece it held.
template <Player P>
PieceStand handOfKindsDefenderLacks(const NumEffectState& state) {
  PieceStand pieces;
  for (Ptype t : STAND_ORDER)
    if (!state.hasPieceOnStand(alt(P), t)) setCount(pieces, t, static_cast<unsigned>(state.handCount(P, t)));
  return pieces;
}

// The proof pieces of a mate starting with check m, from those of the position after it.
template <Player P>
PieceStand proofPiecesBeforeCheck(const NumEffectState& state, PieceStand after, Move m) {
  // state is the position before the check, restored by makeUnmakeMove. A drop needs one more of
  // its kind unless the pieces after it already match the attacker's hand: after {1 gold}, a gold
  // drop with two golds in hand gives {2 gold}. A capture supplies one piece of the unpromoted
  // captured kind, so one fewer is needed.
  if (m.isDrop()) {
    const Ptype k = m.ptype();
    if (after.get(k) < static_cast<unsigned>(state.handCount(P, k))) after.add(k);
  } else if (m.isCapture()) {
    const Ptype k = unpromote(m.capturePtype());
    if (after.get(k) > 0) after.sub(k);
  }
  return after;
}

}  // namespace

template <Player P>
ProofDisproof FixedDepthSearcher::attackLeafEstimate(Position defenderKing) const {
  constexpr Player D = alt(P);
  // The masked king8 info has its liberty-count field rewritten to the number of set bits in bits
  // 8 to 15 before the proof number table reads it; three such bits give a count of 3.
  std::uint64_t info = state_->king8Info(D) & King8InfoMaskTable::mask(D, defenderKing);
  const std::uint64_t liberties = std::popcount((info >> 8) & 0xff);
  info =
      (info & ~(std::uint64_t{0xf} << King8Info::LIBERTY_COUNT_SHIFT)) | (liberties << King8Info::LIBERTY_COUNT_SHIFT);
  return ProofNumberTable::estimateProofDisproof(*state_, P, King8Info(info), defenderKing);
}

template <Player P, bool WithPieces>
ProofDisproof FixedDepthSearcher::attackNode(int depth, Move& best, PieceStand& proofPieces, const Move* guide) {
  // Counted on entry, so leaves and cut-off nodes count as well.
  ++nodeCount_;
  constexpr Player D = alt(P);
  NumEffectState& state = *state_;
  const Position defenderKing = state.kingSquareOf(D);
  if (!defenderKing.isOnBoard()) return ProofDisproof::NoCheckmate();
  const Position ownKing = state.kingSquareOf(P);
  // The immediate mate test runs only when the attacker's own king is absent or unattacked;
  // otherwise only the generated checks are tried.
  if (!ownKing.isOnBoard() || !state.hasEffectAt(D, ownKing)) {
    Move mate;
    if (ImmediateCheckmate::findCheckmateMove<P>(state, King8Info(state.king8Info(D)), defenderKing, mate)) {
      best = mate;
      if constexpr (WithPieces) {
        // An immediate mate needs in hand only the piece it drops, and none for a board move.
        proofPieces = PieceStand();
        if (mate.isDrop()) proofPieces.add(mate.ptype());
      }
      return ProofDisproof::Checkmate();
    }
  }
  if (depth <= 0) return attackLeafEstimate<P>(defenderKing);

  // Searches one check; true when it mates (best and the proof pieces are then written).
  std::uint32_t minProof = PROOF_NUMBER_INFINITY;
  std::uint32_t disproofSum = 0;
  // An OR node: one mating check proves the node, so it keeps the smallest proof and sums the
  // disproofs of the checks tried.
  auto searchCheck = [&](Move m) {
    ProofDisproof result;
    PieceStand childPieces;
    if constexpr (WithPieces)
      state::makeUnmakeMove<P>(state, m,
                               FixedDepthDefenseWithProofPiecesCallback<P>{this, m, depth, &result, &childPieces});
    else
      state::makeUnmakeMove<P>(state, m, FixedDepthDefenseCallback<P>{this, m, depth, &result});
    if (result.proof() < minProof) {
      if (result.proof() == 0) {
        best = m;
        if constexpr (WithPieces) proofPieces = proofPiecesBeforeCheck<P>(state, childPieces, m);
        return true;
      }
      minProof = result.proof();
    }
    disproofSum += result.disproof();
    return false;
  };

  // The guide is searched first, always with proof pieces; when it does not mate, its numbers seed
  // minProof and disproofSum, and the loop below skips it.
  if (guide != nullptr) {
    const Move first = *guide;
    minProof = PROOF_NUMBER_INFINITY;
    ProofDisproof result;
    PieceStand childPieces;
    state::makeUnmakeMove<P>(state, first,
                             FixedDepthDefenseWithProofPiecesCallback<P>{this, first, depth, &result, &childPieces});
    if (result.isProven()) {
      best = first;
      if constexpr (WithPieces) proofPieces = proofPiecesBeforeCheck<P>(state, childPieces, first);
      return ProofDisproof::Checkmate();
    }
    minProof = result.proof();
    disproofSum = result.disproof();
  }

  MoveVector moves;
  bool pawnDropMateLeftOut = false;
  move_generation::generateChecks<P>(state, defenderKing, moves, pawnDropMateLeftOut);
  // With no check generated, a pawn-drop mate left out of the list gives PawnCheckmate, and
  // anything else gives no mate.
  if (moves.empty()) return pawnDropMateLeftOut ? ProofDisproof::PawnCheckmate() : ProofDisproof::NoCheckmate();
  const std::uint32_t pawnCheckmateProof = ProofDisproof::PawnCheckmate().proof();
  // With checks to try, a left-out pawn-drop mate sets minProof to PawnCheckmate's proof number,
  // unless a guide already gave a proof below NoCheckmate's.
  if (pawnDropMateLeftOut && (guide == nullptr || minProof >= ProofDisproof::NoCheckmate().proof()))
    minProof = pawnCheckmateProof;
  for (const Move m : moves) {
    if (guide != nullptr && m == *guide) continue;
    if (searchCheck(m)) return ProofDisproof::Checkmate();
  }
  // No check mated: the smallest proof and the summed disproof.
  return ProofDisproof(minProof, disproofSum);
}

template <Player P, bool WithPieces>
ProofDisproof FixedDepthSearcher::defenseNode(Move lastMove, int depth, PieceStand& proofPieces) {
  ++nodeCount_;
  constexpr Player D = alt(P);
  NumEffectState& state = *state_;
  const Position ownKing = state.kingSquareOf(P);
  // A check that leaves the attacker's own king attacked is answered as no mate.
  if (ownKing.isOnBoard() && state.hasEffectAt(D, ownKing)) return ProofDisproof::NoCheckmate();
  const Piece king = state.kingPiece(D);
  const PieceMask checkers = state.attackersOf(P, king.square());
  // A double check leaves checker empty and longCheck false, so only king moves answer it.
  const bool single = checkers.any() && !checkers.hasMultipleBit();
  const Piece checker = single ? state.pieceWord(checkers.lowestNumber()) : PIECE_EMPTY;
  // A long check has an effect that runs over squares between checker and king, so it can be
  // interposed.
  const bool longCheck =
      single && PtypeTable::effect(checker.ptypeO(), checker.square(), king.square()).hasBlockableEffect();

  auto noEscape = [&] {
    // Against a long check the mate holds only while the attacker keeps every piece of the kinds
    // the defender lacks, since any held piece could be interposed; otherwise no pieces are
    // needed.
    if constexpr (WithPieces) proofPieces = longCheck ? handOfKindsDefenderLacks<P>(state) : PieceStand();
    return ProofDisproof::NoEscape();
  };
  // A pawn drop that leaves no escape gives PawnCheckmate instead of NoEscape.
  auto noEscapeOrPawnMate = [&] { return isPawnDrop(lastMove) ? ProofDisproof::PawnCheckmate() : noEscape(); };

  // The leaf estimate counts liberties, plus the defenders attacking a single checker (one fewer
  // when it stands next to the king), plus one for a long check. Example: 2 liberties and 2
  // defenders on an adjacent, short checker give 2 + 2 - 1 = 3, so (3, 1).
  if (depth <= 0) {
    const int liberties = King8Info(state.king8Info(D)).libertyCount();
    if (!single) return liberties == 0 ? noEscape() : ProofDisproof(liberties, 1);
    const Position c = checker.square();
    const bool adjacent = std::abs(c.x() - king.square().x()) <= 1 && std::abs(c.y() - king.square().y()) <= 1;
    const int escapes = liberties + state.countEffect(D, c) - (adjacent ? 1 : 0) + (longCheck ? 1 : 0);
    return escapes == 0 ? noEscapeOrPawnMate() : ProofDisproof(escapes, 1);
  }

  MoveVector moves;
  int captures = 0;
  {
    MoveStore store(moves);
    if (single) {
      // Captures of the checker by pieces other than the king go in first, so that captures counts
      // only them.
      move_generation::generateMovesToSquareExcept<D>(state, checker.square(), king, store);
      captures = static_cast<int>(store.end() - moves.data());
    }
    move_generation::generatePtypeMoves<D, KING>(state, king, store);
  }
  // first counts the captures and king moves, the answers before any interposition.
  const int first = static_cast<int>(moves.size());
  if (single) {
    // At depth 1, a capture among four or more such answers is taken as holding out; the estimate
    // counts them, plus one for a long check.
    if (depth == 1 && captures > 0 && first >= 4) return ProofDisproof(first + (longCheck ? 1 : 0), 1);
    // With no capture or king move, only the interpositions the defender backs are added here.
    if (first == 0) generateSupportedBlocks<P>(king, checker.square(), moves);
  }
  // A long check goes on with an empty list, because its interpositions are appended in the loop.
  if (moves.empty() && !longCheck) return noEscapeOrPawnMate();
  const bool attackerHoldsGoldOrSilver = state.hasPieceOnStand(P, GOLD) || state.hasPieceOnStand(P, SILVER);
  // The second depth-1 cut-off: one answer is discounted when the attacker holds a gold or a
  // silver.
  if (depth == 1 && first - (attackerHoldsGoldOrSilver ? 1 : 0) > 4) return ProofDisproof(first, 1);

  std::uint32_t minDisproof = PROOF_NUMBER_INFINITY;
  std::uint32_t proofSum = 0;
  PieceStand accumulated;
  bool interpositionsAdded = false;
  // An AND node: every answer must be mated. Once the list runs out against a long check, the
  // blocking moves are appended once and the loop goes on over them.
  for (std::size_t i = 0;; ++i) {
    if (i == moves.size()) {
      if (!longCheck || interpositionsAdded) break;
      interpositionsAdded = true;
      {
        MoveStore store(moves);
        move_generation::generateBlockingMoves<D>(state, king, checker.square(), store);
      }
      if (i == moves.size()) break;
    }
    const Move escape = moves[i];
    ProofDisproof result;
    PieceStand childPieces;
    if constexpr (WithPieces)
      state::makeUnmakeMove<D>(state, escape,
                               FixedDepthAttackWithProofPiecesCallback<P>{this, depth, &result, &childPieces});
    else
      state::makeUnmakeMove<D>(state, escape, FixedDepthAttackCallback<P>{this, depth, &result, &childPieces});
    if (result.disproof() < minDisproof) {
      // An answer that refutes the attack refutes the node, so its numbers are returned unchanged.
      if (result.disproof() == 0) return result;
      minDisproof = result.disproof();
    }
    proofSum += result.proof();
    // The first answer not yet mated ends the loop. Unless it was the last, the proof adds one for
    // each capture or king move not yet tried and one for a long check, with disproof 1. Example:
    // first 3, proof 2 at i = 0 against a long check gives 2 + 2 + 1 = 5.
    if (proofSum != 0) {
      if (i + 1 == moves.size()) return ProofDisproof(proofSum, minDisproof);
      if (static_cast<int>(i) < first) proofSum += static_cast<std::uint32_t>(first - 1 - static_cast<int>(i));
      if (longCheck) proofSum += 1;
      return ProofDisproof(proofSum, 1);
    }
    // The proof pieces must cover every answer, so they are the kind-wise maximum over the
    // children.
    if constexpr (WithPieces) accumulated = PieceStand::max(accumulated, childPieces);
  }
  // Only a long check with no answer and no interposition gets here with an empty list.
  if (moves.empty()) return noEscape();
  if constexpr (WithPieces) {
    // Against a long check the attacker keeps its whole hand of each kind the defender lacks, as
    // in noEscape.
    if (longCheck)
      for (Ptype t : STAND_ORDER)
        if (!state.hasPieceOnStand(D, t)) setCount(accumulated, t, static_cast<unsigned>(state.handCount(P, t)));
    proofPieces = accumulated;
  }
  // Every answer was mated: proof 0 with the smallest disproof seen.
  return ProofDisproof(0, minDisproof);
}

template <Player P>
void FixedDepthSearcher::generateSupportedBlocks(Piece defenderKing, Position checker, MoveVector& out) {
  constexpr Player D = alt(P);
  const NumEffectState& state = *state_;
  MoveVector blocks;
  {
    MoveStore store(blocks);
    move_generation::generateBlockingMoves<D>(state, defenderKing, checker, store);
  }
  const Position king = defenderKing.square();
  MoveStore store(out);
  // Keeps only interpositions the defender backs: a drop needs at least one defender effect on its
  // square, and a board move must come from next to the king or have at least two.
  for (const Move m : blocks) {
    const int defenders = state.countEffect(D, m.to());
    const bool nextToKing =
        !m.isDrop() && std::abs(m.from().x() - king.x()) <= 1 && std::abs(m.from().y() - king.y()) <= 1;
    if (m.isDrop() ? defenders >= 1 : nextToKing || defenders >= 2) store.push(m);
  }
}

template <Player P>
bool FixedDepthSearcher::givesCheck(Move move) const {
  return moveGivesCheck<P>(*state_, move);
}

template <Player P>
ProofDisproof FixedDepthSearcher::attack(int depth, Move& best, PieceStand& unused) {
  return attackNode<P, false>(depth, best, unused, nullptr);
}

template <Player P>
ProofDisproof FixedDepthSearcher::attackWithProofPieces(int depth, Move& best, PieceStand& proofPieces) {
  return attackNode<P, true>(depth, best, proofPieces, nullptr);
}

template <Player P>
ProofDisproof FixedDepthSearcher::attackWithProofPiecesGuided(int depth, Move& guide, PieceStand& proofPieces) {
  // guide is also the best-move output, so its first value is copied before the node writes to it.
  const Move first = guide;
  return attackNode<P, true>(depth, guide, proofPieces, &first);
}

template <Player P>
ProofDisproof FixedDepthSearcher::attackWithGuide(int depth, Move& guide, PieceStand& proofPieces) {
  const NumEffectState& state = *state_;
  // A board move takes its capture kind from the piece now on its target square, so a guide
  // carried over from another position fits this board; a move onto a king is left as it is.
  if (guide.isValid() && !guide.isDrop()) {
    const Piece target = state.boardWord(guide.to());
    if (!(target.isPiece() && target.ptype() == KING))
      guide = Move(guide.from(), guide.to(), guide.ptype(), target.isPiece() ? target.ptype() : PTYPE_EMPTY,
                   guide.isPromotion(), guide.player());
  }
  // The guide is followed only when it is P's, playable here and gives check; otherwise the
  // unguided search runs and writes its best move into guide.
  if (guide.isValid() && guide.player() == P && state.isMovePossibleQuiet(guide) && givesCheck<P>(guide))
    return attackWithProofPiecesGuided<P>(depth, guide, proofPieces);
  return attackWithProofPieces<P>(depth, guide, proofPieces);
}

template <Player P>
ProofDisproof FixedDepthSearcher::defense(Move lastMove, int depth) {
  PieceStand unused;
  return defenseNode<P, false>(lastMove, depth, unused);
}

template <Player P>
ProofDisproof FixedDepthSearcher::defenseWithProofPieces(Move lastMove, int depth, PieceStand& proofPieces) {
  return defenseNode<P, true>(lastMove, depth, proofPieces);
}

template <Player P>
ProofDisproof FixedDepthSearcher::attackAfterMove(Move m, int depth, Move& best, PieceStand& proofPieces) {
  proofPieces = PieceStand();
  ProofDisproof result;
  // depth + 1 makes the attack run at depth after the callback's decrement; a move m that leaves
  // the defender's king attacked gives NoEscape.
  FixedDepthAttackWithProofPiecesIfLegalCallback<P> child{this, depth + 1, &result, &proofPieces};
  state::makeUnmakeMove<alt(P)>(*state_, m, child);
  best = child.best;
  return result;
}

template <Player P>
ProofDisproof FixedDepthSearcher::attackAfterMoveWithoutProofPieces(Move m, int depth) {
  ProofDisproof result;
  PieceStand unused;
  FixedDepthAttackIfLegalCallback<P> child{this, depth + 1, &result, &unused};
  state::makeUnmakeMove<alt(P)>(*state_, m, child);
  return result;
}

ProofDisproof FixedDepthSearcher::attackOfTurn(int depth, Move& best) {
  PieceStand unused;
  return state_->turn() == BLACK ? attack<BLACK>(depth, best, unused) : attack<WHITE>(depth, best, unused);
}

ProofDisproof FixedDepthSearcher::attackWithProofPiecesOfTurn(int depth, Move& best, PieceStand& proofPieces) {
  return state_->turn() == BLACK ? attackWithProofPieces<BLACK>(depth, best, proofPieces)
                                 : attackWithProofPieces<WHITE>(depth, best, proofPieces);
}

ProofDisproof FixedDepthSearcher::attackWithGuideOfTurn(int depth, Move& guide, PieceStand& proofPieces) {
  return state_->turn() == BLACK ? attackWithGuide<BLACK>(depth, guide, proofPieces)
                                 : attackWithGuide<WHITE>(depth, guide, proofPieces);
}

// The side to move defends: the attacker is the other side.
ProofDisproof FixedDepthSearcher::defenseAgainstTurn(Move lastMove, int depth) {
  return state_->turn() == BLACK ? defense<WHITE>(lastMove, depth) : defense<BLACK>(lastMove, depth);
}

ProofDisproof FixedDepthSearcher::attackAfterMoveOfTurn(Move m, int depth, Move& best, PieceStand& proofPieces) {
  // The side to move plays m and the other side attacks.
  return state_->turn() == BLACK ? attackAfterMove<WHITE>(m, depth, best, proofPieces)
                                 : attackAfterMove<BLACK>(m, depth, best, proofPieces);
}

ProofDisproof FixedDepthSearcher::attackAfterMoveWithoutProofPiecesOfTurn(Move m, int depth) {
  return state_->turn() == BLACK ? attackAfterMoveWithoutProofPieces<WHITE>(m, depth)
                                 : attackAfterMoveWithoutProofPieces<BLACK>(m, depth);
}

// Instantiates every template member for both players.
#define ZUK_INSTANTIATE_FIXED_DEPTH_SEARCHER(P)                                                       \
  template ProofDisproof FixedDepthSearcher::attack<P>(int, Move&, PieceStand&);                      \
  template ProofDisproof FixedDepthSearcher::attackWithProofPieces<P>(int, Move&, PieceStand&);       \
  template ProofDisproof FixedDepthSearcher::attackWithGuide<P>(int, Move&, PieceStand&);             \
  template ProofDisproof FixedDepthSearcher::attackWithProofPiecesGuided<P>(int, Move&, PieceStand&); \
  template ProofDisproof FixedDepthSearcher::defense<P>(Move, int);                                   \
  template ProofDisproof FixedDepthSearcher::defenseWithProofPieces<P>(Move, int, PieceStand&);       \
  template ProofDisproof FixedDepthSearcher::attackAfterMove<P>(Move, int, Move&, PieceStand&);       \
  template ProofDisproof FixedDepthSearcher::attackAfterMoveWithoutProofPieces<P>(Move, int);         \
  template void FixedDepthSearcher::generateSupportedBlocks<P>(Piece, Position, MoveVector&);
ZUK_INSTANTIATE_FIXED_DEPTH_SEARCHER(BLACK)
ZUK_INSTANTIATE_FIXED_DEPTH_SEARCHER(WHITE)
#undef ZUK_INSTANTIATE_FIXED_DEPTH_SEARCHER

}  // namespace zuk::checkmate

#ifndef ZUK_CHECKMATE_FIXED_DEPTH_SEARCHER_H
#define ZUK_CHECKMATE_FIXED_DEPTH_SEARCHER_H

#include "checkmate/proof_disproof.h"
#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::checkmate {

// Does the attacker P mate within a few plies? An exhaustive AND/OR search to a fixed depth,
// without any table: every check at an attack node, every escape at a defense node, each child
// played in place on the caller's position through the make/unmake templates and undone, so the
// position is exactly as before when a call returns, and nothing is allocated (each node keeps
// its move list in its own frame). A mate in one is asked first at every attack node; at depth 0
// the proof-number tables give the answer, and two shortcuts one ply above the leaves skip
// defense nodes with many escapes.
//
// Depth counts plies below the node: an attack at depth 2 tries every check, every escape to
// it, and after each escape a mate in one or the table estimate. The answer is a ProofDisproof
// in P's view; the variants also give the mating move and the proof pieces (the part of P's
// hand the mate needs; meaningful only on a proof). A position where the defender has no king
// is never searched: the attack entries answer NoCheckmate.
//
// Callers build one on their stack for one question and drop it; the node count only grows.
class FixedDepthSearcher {
 public:
  explicit FixedDepthSearcher(state::NumEffectState& state) : state_(&state), nodeCount_(0) {}

  std::uint32_t nodeCount() const { return nodeCount_; }
  state::NumEffectState& state() const { return *state_; }

  // Attack nodes, P to move. The mating move goes into best on a proof. The stand slot of
  // attack<P> is passed down and never read.
  template <Player P>
  ProofDisproof attack(int depth, Move& best, PieceStand& unused);
  template <Player P>
  ProofDisproof attackWithProofPieces(int depth, Move& best, PieceStand& proofPieces);
  // The guide (the best move of a similar position) is tried first when it fits and checks; it
  // becomes the mating move on a proof.
  template <Player P>
  ProofDisproof attackWithGuide(int depth, Move& guide, PieceStand& proofPieces);
  template <Player P>
  ProofDisproof attackWithProofPiecesGuided(int depth, Move& guide, PieceStand& proofPieces);

  // Defense nodes: the defender to move after P's check lastMove.
  template <Player P>
  ProofDisproof defense(Move lastMove, int depth);
  template <Player P>
  ProofDisproof defenseWithProofPieces(Move lastMove, int depth, PieceStand& proofPieces);

  // The attack of P after the defender's move m (made here, not tested beforehand): NoEscape
  // with MOVE_INVALID as best move when m leaves the defender's king attacked.
  template <Player P>
  ProofDisproof attackAfterMove(Move m, int depth, Move& best, PieceStand& proofPieces);
  template <Player P>
  ProofDisproof attackAfterMoveWithoutProofPieces(Move m, int depth);

  // The defender's interpositions between its king and the checker on `checker` that stay
  // defended once played, appended in generation order. Not the supported-block generator of
  // the escape family: any defended move counts here, not only the cheapest.
  template <Player P>
  void generateSupportedBlocks(Piece defenderKing, Position checker, move_generation::MoveVector& out);

  // The side to move attacks (or, for the after-move entries, defends).
  ProofDisproof attackOfTurn(int depth, Move& best);
  ProofDisproof attackWithProofPiecesOfTurn(int depth, Move& best, PieceStand& proofPieces);
  ProofDisproof attackWithGuideOfTurn(int depth, Move& guide, PieceStand& proofPieces);
  ProofDisproof defenseAgainstTurn(Move lastMove, int depth);
  ProofDisproof attackAfterMoveOfTurn(Move m, int depth, Move& best, PieceStand& proofPieces);
  ProofDisproof attackAfterMoveWithoutProofPiecesOfTurn(Move m, int depth);

 private:
  template <Player P, bool WithPieces>
  ProofDisproof attackNode(int depth, Move& best, PieceStand& proofPieces, const Move* guide);
  template <Player P, bool WithPieces>
  ProofDisproof defenseNode(Move lastMove, int depth, PieceStand& proofPieces);
  template <Player P>
  ProofDisproof attackLeafEstimate(Position defenderKing) const;
  template <Player P>
  bool givesCheck(Move move) const;

  state::NumEffectState* state_;
  std::uint32_t nodeCount_;
};

}  // namespace zuk::checkmate

#endif

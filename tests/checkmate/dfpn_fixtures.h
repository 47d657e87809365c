// Pieces shared by the df-pn tests: one searcher for the whole test program (its search tree is
// large, so the tests do not build one each), a scripted node that records what it was handed
// and answers a chosen value, and a hand written as counts.
#ifndef ZUK_TESTS_CHECKMATE_DFPN_FIXTURES_H
#define ZUK_TESTS_CHECKMATE_DFPN_FIXTURES_H

#include "checkmate/dfpn.h"
#include "core/piece_stand.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace zuk::test {

inline checkmate::Dfpn& sharedDfpn() {
  static checkmate::Dfpn shared;
  return shared;
}

// Stands in for the node bodies of the other side: what each call saw (threshold, last move),
// and the same answer written into each call's record.
struct ScriptedNode {
  checkmate::ProofDisproof answer = checkmate::ProofDisproof(50, 50);
  std::vector<checkmate::ProofDisproof> thresholds;
  std::vector<Move> moves;

  static void run(checkmate::Dfpn& dfpn, void* context) {
    auto* script = static_cast<ScriptedNode*>(context);
    checkmate::DfpnFrame& frame = dfpn.tree().frames[dfpn.tree().depth];
    script->thresholds.push_back(frame.threshold);
    script->moves.push_back(frame.last_move);
    frame.record.proof_disproof = script->answer;
  }
};

inline PieceStand stand(std::initializer_list<std::pair<Ptype, unsigned>> counts) {
  PieceStand result;
  for (const auto& [kind, n] : counts) result.add(kind, n);
  return result;
}

}  // namespace zuk::test

#endif

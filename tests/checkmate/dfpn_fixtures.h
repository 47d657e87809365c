// Pieces shared by the df-pn tests: one searcher for the whole test program (its search tree is
// large, so the tests do not build one each), a scripted node that records what it was handed
// and answers a chosen value, a tree filled with values no search writes, and a hand written as
// counts.
#ifndef ZUK_TESTS_CHECKMATE_DFPN_FIXTURES_H
#define ZUK_TESTS_CHECKMATE_DFPN_FIXTURES_H

#include "checkmate/dfpn.h"
#include "core/piece_stand.h"

#include <cstdint>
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

// Fills every frame of the searcher's tree with what no search of the tests' positions writes:
// keys of no position, a proven record with every child solved, 40 drops of a gold with proven
// child records, child path entries on the path, large check penalties, depth 100. A search that
// read a frame before writing it would answer or count otherwise than on a new searcher.
inline void poisonTree(checkmate::Dfpn& dfpn) {
  static checkmate::DfpnPathEntry onPath;
  onPath.on_path = true;
  onPath.distance = 0;
  const hash::HashKey junkKey(hash::BoardKey(0x1234, 0x5678, 0x9abc, 0xdef0), 0x11);
  const Move junkMove(Position(5, 5), GOLD, BLACK);
  checkmate::DfpnRecord proven;
  proven.proof_disproof = checkmate::ProofDisproof::Checkmate();
  proven.solved_state = checkmate::DfpnRecord::PROVEN;
  proven.solved_children = ~std::uint64_t{0};
  proven.best_move = junkMove;
  proven.last_move = junkMove;
  proven.node_count = 12345;
  proven.all_escapes = 2;
  checkmate::DfpnSearchTree& tree = dfpn.tree();
  tree.depth = 100;
  for (checkmate::DfpnFrame& frame : tree.frames) {
    frame.key = junkKey;
    frame.path = checkmate::PathEncoding(WHITE, 99);
    frame.threshold = checkmate::ProofDisproof(1, 1);
    frame.last_move = junkMove;
    frame.white_hand = PieceStand();
    frame.white_hand.add(GOLD, 4);
    frame.record = proven;
    frame.path_entry = &onPath;
    frame.clearLists();
    for (int i = 0; i < 40; ++i) {
      frame.moves.pushBack(junkMove);
      frame.child_records.pushBack(proven);
      frame.child_path_entries.pushBack(&onPath);
      frame.child_cost.pushBack(100);
    }
    for (hash::HashKey& key : frame.child_keys) key = junkKey;
  }
}

inline PieceStand stand(std::initializer_list<std::pair<Ptype, unsigned>> counts) {
  PieceStand result;
  for (const auto& [kind, n] : counts) result.add(kind, n);
  return result;
}

}  // namespace zuk::test

#endif

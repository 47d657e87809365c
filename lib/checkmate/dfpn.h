#ifndef ZUK_CHECKMATE_DFPN_H
#define ZUK_CHECKMATE_DFPN_H

// The depth-first proof-number checkmate searcher.
//
// A search descends and climbs back thousands of times per second, so nothing in a node is
// allocated: one block holds the working position and 256 frames, one per distance from the
// root, each with room for a full move list and a child record, key, path entry and cost per
// move. A node's lists live in its frame while its children search the frames below. The block
// takes about 16 MB; owners build a searcher once and reuse it for many
// questions. Node lists have the move generators' full capacity of 600 moves, because a
// constructed position can have more checks than the 150 a real game ever reaches.
//
// The searcher reads and writes a transposition table that its owner attaches (one per
// attacking side) and keeps its own path table of the positions met in the current root search:
// which lie on the current path (to cut loops), how near the root each was met, and at which
// paths each ran into a loop.
//
// Each node body opens with the same entry: it registers its position in the path table, and
// returns (1, 1) at once when it finds an earlier position of the path with the same board in
// which the attacker held at least its present pieces (going round in a circle cannot help the
// attacker, so the line is treated as unproven without searching it).

#include <cstdint>
#include <memory>
#include <vector>

#include "checkmate/dfpn_path_table.h"
#include "checkmate/dfpn_record.h"
#include "checkmate/dfpn_table.h"
#include "checkmate/dual_dfpn.h"
#include "checkmate/path_encoding.h"
#include "checkmate/proof_disproof.h"
#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

namespace zuk::checkmate {

struct DfpnFrame {
  static constexpr int CAPACITY = move_generation::MoveVector::capacity();

  hash::HashKey key;
  PathEncoding path{BLACK};
  ProofDisproof threshold;  // proof threshold and disproof threshold in one
  Move last_move;           // the move that led here
  PieceStand white_hand;    // BLACK's is word 4 of key
  DfpnRecord record;        // the node's working record, and its answer when it returns
  DfpnPathEntry* path_entry = nullptr;
  move_generation::MoveVector moves;  // checks at an attack node, escapes at a defence node
  FixedVector<DfpnRecord, CAPACITY> child_records;
  FixedVector<DfpnPathEntry*, CAPACITY> child_path_entries;
  hash::HashKey child_keys[CAPACITY];
  FixedVector<std::int8_t, CAPACITY> child_cost;  // check penalties at attack nodes

  void clearLists() {
    moves.clear();
    child_records.clear();
    child_path_entries.clear();
    child_cost.clear();
  }
};

struct DfpnSearchTree {
  static constexpr int FRAME_COUNT = 256;

  state::NumEffectState state;  // the position of frame `depth`
  int depth = 0;
  DfpnFrame frames[FRAME_COUNT];
};

// A proven position whose proof a replay follows: its key and WHITE's hand.
struct DfpnOracle {
  hash::HashKey key;
  PieceStand white_hand;
};

class Dfpn {
 public:
  // Attack nodes deeper than this end the search.
  static constexpr int MAX_ATTACK_DEPTH = 253;
  static constexpr std::uint32_t ROOT_THRESHOLD = 0x4000000;
  static constexpr std::uint32_t ORACLE_NODE_LIMIT = 1000000;

  // Thrown by an attack node at a depth above MAX_ATTACK_DEPTH; the roots catch it.
  struct DepthLimitReached {};

  Dfpn();
  ~Dfpn();
  Dfpn(const Dfpn&) = delete;
  Dfpn& operator=(const Dfpn&) = delete;

  // Returns the searcher to its state after construction as far as any later answer, count or
  // distance is concerned, keeping its memory: the path table of the last root search emptied
  // (in time proportional to what it holds), the node count and limit 0, no table attached, full
  // escape verification on, not stopped by a poll. The search tree is kept as it is: every root
  // search writes each frame's fields before it reads them (the root's in the root entry, a
  // child's by its parent and its own node entry, a node's lists and child slots by the node),
  // so no frame left by an earlier search is ever read. The stop poll, the proof simulations and
  // the test scripts are the caller's settings and stay.
  void clear();

  // The table of the attacker of the next questions (not owned; null: no search).
  void setTable(DfpnTable* table) { table_ = table; }
  DfpnTable* table() const { return table_; }
  bool verifyFullEscapes() const { return verify_full_escapes_; }
  void setVerifyFullEscapes(bool verify) { verify_full_escapes_ = verify; }
  int threadIndex() const { return thread_index_; }
  std::uint32_t nodeCount() const { return node_count_; }
  std::uint32_t nodeLimit() const { return node_limit_; }

  // A caller that must answer on time (a stop request, a deadline) asks to be polled: every
  // `interval` nodes of a root search the poll is called, and once it says stop the search winds
  // up as if its node limit had been reached, storing what it learned, so the root returns an
  // unsolved answer soon after. Null: never polled.
  using StopPoll = bool (*)(void* context);
  void setStopPoll(StopPoll stopPoll, void* context, std::uint32_t interval) {
    stop_poll_ = stopPoll;
    stop_poll_context_ = context;
    poll_interval_ = interval;
  }
  // Whether the last root search was ended by its poll.
  bool stoppedByPoll() const { return stopped_by_poll_; }

  // Can the side to move force mate? The answer in the attacker's view; best move, proof pieces
  // and the mating line (when pv is given) are written only on a proof (best move also
  // otherwise), never when no table is attached or the search was abandoned. A defender
  // without a king: NoCheckmate.
  ProofDisproof hasCheckmateMoveWithProofPieces(const state::NumEffectState& state, const hash::HashKey& key,
                                                const PathEncoding& path, std::uint32_t limit, Move& best,
                                                PieceStand& proofPieces, Move lastMove,
                                                std::vector<Move>* pv = nullptr);
  ProofDisproof hasCheckmateMove(const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                                 std::uint32_t limit, Move& best, Move lastMove, std::vector<Move>* pv = nullptr);
  // Is the side to move, in check, mated? The answer in the attacker's view; NoCheckmate when the
  // side to move is not in check.
  ProofDisproof hasEscapeMove(const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                              std::uint32_t limit, Move lastMove);

  // Tries to prove the side to move's mate by replaying the stored proof of the oracle's
  // position. Cheap: only the oracle's moves are played, plus a 2-ply try per fresh position.
  // The light form writes nothing outside the searcher; the full form keeps path entries,
  // stores what it proves and stores the root record. No replay when the root is already solved
  // or its record's oracle level is above the level.
  ProofDisproof tryProofLight(const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                              const DualDfpn::OracleEntry& oracle, std::uint32_t level, Move& best, Move lastMove);
  ProofDisproof tryProof(const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                         const DualDfpn::OracleEntry& oracle, std::uint32_t level, Move& best, Move lastMove);

  // The replay nodes, on the frame at the tree's depth, attacker P.
  template <Player P>
  void proofOracleAttackLight(const DfpnOracle& oracle);
  template <Player P>
  void proofOracleAttack(const DfpnOracle& oracle);
  template <Player P>
  void proofOracleDefenseLight(const DfpnOracle& oracle);
  template <Player P>
  void proofOracleDefense(const DfpnOracle& oracle);

  // The oracle's move m adapted to the working position (attacker P to move); false when it
  // does not fit.
  template <Player P>
  bool adaptOracleMove(Move& m, PieceStand oracleAttackerHand) const;

  // Proof simulations at a defence node of the main search (frame at the tree's depth, after its
  // first pass): replay the proof of the proven escape a on every other open escape onto its
  // square; replay, for escape i, the proof of move j of another frame.
  template <Player P>
  void simulateSameSquareEscapes(int a, const DfpnOracle& oracle);
  template <Player P>
  void simulateEscape(int i, const DfpnFrame& other, int j);
  // On by default; off only to measure what the simulations save.
  void setSimulateProofs(bool on) { simulate_proofs_ = on; }
  bool simulateProofs() const { return simulate_proofs_; }

  // The smallest distance at which the last root search reached the position, or -1.
  int pathTableDistance(const hash::HashKey& key) const;

  // Enters an earlier position of the game (key, and WHITE's hand there) as not mated: its path
  // entry on the path at distance 0, and a disproven record in the table whose disproof pieces
  // are the defender's hand. Between searches only; the table must be set.
  void markHistoryPosition(const hash::HashKey& key, PieceStand whiteHand);

  // The node lists of attacker P, in the order the nodes try them.
  template <Player P>
  static void generateCheck(const state::NumEffectState& state, move_generation::MoveVector& moves,
                            bool& pawnDropMateLeftOut);
  template <Player P>
  static void generateEscape(const state::NumEffectState& state, bool fullWidth, Position captureSquare,
                             move_generation::MoveVector& moves);
  template <Player P>
  static void sortMoves(const state::NumEffectState& state, Move* first, Move* last);

  // The node bodies, on the frame at the tree's depth, attacker P.
  template <Player P>
  void attack();
  template <Player P>
  void defense();

  // Node entry on the frame at the tree's depth (its key, path and white_hand filled; for a
  // deeper frame the parent's path_entry set): takes or creates the position's path entry,
  // lowers its distance, gives the frame a fresh record, and marks the entry on the path. True
  // for an inferior loop: the frame's path is then pushed on the entry's loop paths and the
  // entry is left off the path; the node answers (1, 1) without counting or storing.
  template <Player P>
  bool enterNode();

  // Clears the on-path mark of a node's entry when the node returns or an exception leaves it.
  class Visit {
   public:
    explicit Visit(DfpnPathEntry* entry) : entry_(entry) {}
    ~Visit() { entry_->on_path = false; }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

   private:
    DfpnPathEntry* entry_;
  };

  // At a defence node: the attacker's check has just taken, with the piece that gave the
  // previous check, a piece the defender had put on that square without capturing.
  bool capturesInterposition() const;

  // Developer's diagnostic: replays moves from the position and writes, for each position on the
  // way and each of its node moves, what the table and the path table know, then the board.
  void analyze(const PathEncoding& path, const state::NumEffectState& state, const std::vector<Move>& moves) const;

  // Test seam: while a script is set, the body of every defence (or attack) node after its entry
  // and count is the script, which writes the frame's record. Production code never sets one;
  // the nodes test one pointer, and nothing is called indirectly otherwise.
  using NodeScript = void (*)(Dfpn& dfpn, void* context);
  void setDefenseScriptForTesting(NodeScript script, void* context) {
    defense_script_ = script;
    defense_script_context_ = context;
  }
  void setAttackScriptForTesting(NodeScript script, void* context) {
    attack_script_ = script;
    attack_script_context_ = context;
  }

  // For the node at the tree's depth whose table record was last reached by another move: walks
  // the recorded line back through the table to an ancestor of the same side to move and marks,
  // in the ancestor's record, the two children that lead towards this position.
  void markRepeatedPath();

  // Test seam: sets up a search as a root entry does (the path table emptied, the count 0, the
  // limit, the position copied, frame 0 filled) without running a node, so that a test can
  // adjust the frames and call a node body itself.
  void beginSearchForTesting(const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                             std::uint32_t limit, Move lastMove) {
    prepareRoot(state, key, path, limit, lastMove);
  }

  DfpnSearchTree& tree() { return *tree_; }
  const DfpnSearchTree& tree() const { return *tree_; }
  DfpnPathTable& pathTable() { return path_table_; }

 private:
  void prepareRoot(const state::NumEffectState& state, const hash::HashKey& key, const PathEncoding& path,
                   std::uint32_t limit, Move lastMove);
  void runDefenseRoot(Player defender);
  // Called at the node that reaches next_poll_.
  void poll();

  // Parts of the attack node body.
  struct AttackPass {
    std::uint32_t best;    // smallest proof number
    std::uint32_t second;  // the next smallest
    int chosen;            // the check holding best, or -1
    std::uint32_t total;   // the node's disproof number
    int farthest;          // bound on the node's distance from its children's entries
  };
  template <Player P>
  AttackPass scanChecks();
  template <Player P>
  void searchCheck(const AttackPass& pass, std::uint32_t average);
  template <Player P>
  bool setUpAttackChildren(std::uint32_t entryCount, std::uint32_t& average);
  template <Player P>
  void attackPasses(std::uint32_t entryCount, std::uint32_t average);
  template <Player P>
  void finishProvenByCheck(int index, std::uint32_t entryCount, int threadIndex);
  template <Player P>
  void finishDisproven(PieceStand candidate);

  // Parts of the defence node body.
  struct DefensePass {
    enum Ended { NOT_ENDED, DISPROVEN_BY, LOOP };
    std::uint32_t minimum;  // smallest disproof number
    std::uint32_t second;   // the next smallest
    int best;               // the escape holding minimum, or -1 (the disproving escape when ended so)
    std::uint32_t total;    // the node's proof number
    int maxDist;            // bound on the node's distance from its children's entries
    Ended ended;
  };
  template <Player P>
  bool setUpDefenseChildren(std::uint32_t entryCount, std::int32_t& average);
  template <Player P>
  DefensePass scanEscapes();
  template <Player P>
  void searchEscape(const DefensePass& pass, std::int32_t average);
  template <Player P>
  void defensePasses(std::uint32_t entryCount, std::int32_t average);
  template <Player P>
  void finishDisprovenByEscape(int index, std::uint32_t entryCount, bool addNodes, bool store = true);
  template <Player P>
  void refuteEscape(int index);
  void finishAsLoop();

  // The replay.
  ProofDisproof tryProofRoot(bool full, const state::NumEffectState& state, const hash::HashKey& key,
                             const PathEncoding& path, const DualDfpn::OracleEntry& oracle, std::uint32_t level,
                             Move& best, Move lastMove);
  template <Player P, bool Full>
  void oracleAttackNode(const DfpnOracle& oracle);
  template <Player P, bool Full>
  void oracleDefenseNode(const DfpnOracle& oracle);
  template <Player P, bool Full>
  void searchOracleCheck(const DfpnOracle& oracle, Move m, std::uint32_t entryCount);
  template <Player P, bool Full>
  bool oracleDefenseFirstPass(std::uint32_t entryCount);
  template <Player P>
  void replayEscape(int index, const DfpnOracle& childOracle, bool full);
  template <Player P>
  void simulateProvenDrops();
  template <Player P>
  void simulateFromGrandparent(int index);
  template <Player P>
  PieceStand interpositionPieces(PieceStand pieces) const;

  DfpnTable* table_ = nullptr;
  std::unique_ptr<DfpnSearchTree> tree_;
  DfpnPathTable path_table_;
  std::uint32_t node_count_ = 0;
  std::uint32_t node_limit_ = 0;
  StopPoll stop_poll_ = nullptr;
  void* stop_poll_context_ = nullptr;
  std::uint32_t poll_interval_ = 0;
  std::uint32_t next_poll_ = UINT32_MAX;
  bool stopped_by_poll_ = false;
  int thread_index_ = -1;
  bool verify_full_escapes_ = true;
  bool simulate_proofs_ = true;
  NodeScript defense_script_ = nullptr;
  void* defense_script_context_ = nullptr;
  NodeScript attack_script_ = nullptr;
  void* attack_script_context_ = nullptr;
};

// The make/unmake callbacks through which a node searches its child.
template <Player P>
struct DfpnDefenseCallback {
  Dfpn* dfpn;
  void operator()(Position) const { dfpn->defense<P>(); }
};
template <Player P>
struct DfpnAttackCallback {
  Dfpn* dfpn;
  void operator()(Position) const { dfpn->attack<P>(); }
};

template <Player P>
struct DfpnProofOracleAttackLightCallback {
  Dfpn* dfpn;
  const DfpnOracle* oracle;
  void operator()(Position) const { dfpn->proofOracleAttackLight<P>(*oracle); }
};
template <Player P>
struct DfpnProofOracleAttackCallback {
  Dfpn* dfpn;
  const DfpnOracle* oracle;
  void operator()(Position) const { dfpn->proofOracleAttack<P>(*oracle); }
};
template <Player P>
struct DfpnProofOracleDefenseLightCallback {
  Dfpn* dfpn;
  const DfpnOracle* oracle;
  void operator()(Position) const { dfpn->proofOracleDefenseLight<P>(*oracle); }
};
template <Player P>
struct DfpnProofOracleDefenseCallback {
  Dfpn* dfpn;
  const DfpnOracle* oracle;
  void operator()(Position) const { dfpn->proofOracleDefense<P>(*oracle); }
};

}  // namespace zuk::checkmate

#endif

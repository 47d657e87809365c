/*
 * Reads a mating line move by move out of a proof table through three mutually recursive steps.
 * extract calls findAttackMove or findDefenseMove on slot 0 for each ply, and these steps call
 * each other one slot deeper; followShortMate takes over when a two-ply search proves a mate.
 * Every answer passes through record into visited_, which is keyed by the full hash, and into
 * visited_by_board_, which is keyed by the board alone and is what skipsEscape reads to prune
 * escapes. A position is marked -1 before its children are searched, so a step that reaches it
 * again through visited_ gets -1 instead of recursing.
 */
#include "checkmate/mate_pv_extractor.h"

#include "checkmate/dfpn.h"
#include "checkmate/fixed_depth_searcher.h"

namespace zuk::checkmate {

using state::NumEffectState;

namespace {

constexpr std::size_t INITIAL_BUCKETS = 100;

// Proves a mate of the side to move within depth plies of the fixed-depth search.
bool shortMate(NumEffectState& state, int depth, Move& best) {
  FixedDepthSearcher searcher(state);
  return searcher.attackOfTurn(depth, best).isProven();
}

// Escapes are generated for the side to move, so the template argument is the other side. The
// vector is cleared first because each slot reuses its own vector on every visit.
void generateEscapes(const NumEffectState& state, move_generation::MoveVector& escapes) {
  escapes.clear();
  if (state.turn() == BLACK)
    Dfpn::generateEscape<WHITE>(state, true, Position(), escapes);
  else
    Dfpn::generateEscape<BLACK>(state, true, Position(), escapes);
}

}  // namespace

MatePvExtractor::MatePvExtractor(const DfpnTable& table) : slots_(MAX_DEPTH, Slot()), table_(table) {
  visited_.reserve(INITIAL_BUCKETS);
  visited_by_board_.reserve(INITIAL_BUCKETS);
}

MatePvExtractor::~MatePvExtractor() = default;

// insert_or_assign overwrites an earlier value for the same key, yet the element pointer is pushed
// again, so a board list can hold one position more than once. Pointers into an unordered_map stay
// valid when it rehashes, which lets the lists keep them.
void MatePvExtractor::record(const HashKey& key, std::int32_t value, Move move) {
  const auto [entry, added] = visited_.insert_or_assign(key, Visited{value, move});
  visited_by_board_[key.boardKey()].push_back(&*entry);
}

void MatePvExtractor::extract(const NumEffectState& state, bool rootIsAttack, std::vector<Move>& line) {
  NumEffectState& position = slots_[0].position;
  position = state;
  HashKey key = HashKey::fromState(position);
  line.clear();
  // With rootIsAttack the attacker moves on the even plies (0, 2, ...) and the defender on the odd
  // ones; otherwise it is the reverse.
  const int defenseParity = rootIsAttack ? 1 : 0;
  for (int ply = 0; ply < MAX_DEPTH; ++ply) {
    Move move;
    if (ply % 2 == defenseParity)
      findDefenseMove(key, move, 0);
    else
      findAttackMove(key, move, 0);
    if (!move.isNormal()) return;
    line.push_back(move);
    position.makeMove(move);
    key = key.newHashWithMove(move);
  }
}

std::int32_t MatePvExtractor::findAttackMove(const HashKey& key, Move& best, int depth) {
  best = MOVE_INVALID;
  if (depth >= MAX_DEPTH) return -1;
  NumEffectState& position = slots_[depth].position;
  Move shortest;
  if (shortMate(position, 0, shortest)) {
    record(key, 1, shortest);
    best = shortest;
    return 1;
  }
  if (shortMate(position, 2, shortest)) return followShortMate(key, shortest, best, depth);
  const PieceStand whiteHand = PieceStand::fromState(WHITE, position);
  const DfpnRecord stored = table_.probe(key, whiteHand);
  // Not proven in the table: the line stops here, counted as longer than a short search finds.
  if (!stored.proof_disproof.isProven()) {
    record(key, 5, MOVE_INVALID);
    return 5;
  }
  if (const auto found = visited_.find(key); found != visited_.end()) {
    best = found->second.move;
    return found->second.value;
  }
  // The mark is replaced by the final length at the end, but it stays when the step returns 0
  // early below.
  record(key, -1, MOVE_INVALID);
  const Move move = stored.best_move;
  if (!move.isNormal()) {
    record(key, 1, MOVE_INVALID);
    return 1;
  }
  const HashKey childKey = key.newHashWithMove(move);
  const PieceStand childWhiteHand = whiteHand.nextStand(WHITE, move);
  if (!table_.probe(childKey, childWhiteHand).proof_disproof.isProven() &&
      !table_.findProofOracle(childKey, childWhiteHand, move).proof_disproof.isProven())
    return 0;
  if (depth + 1 >= MAX_DEPTH) return 0;
  NumEffectState& child = slots_[depth + 1].position;
  child = position;
  child.makeMove(move);
  Move reply;
  const std::int32_t length = findDefenseMove(childKey, reply, depth + 1);
  if (length < 0) return 0;
  best = move;
  record(key, length + 1, move);
  return length + 1;
}

std::int32_t MatePvExtractor::followShortMate(const HashKey& key, Move mate, Move& best, int depth) {
  // Three plies at most, but the search also proves mates in one that the quick test misses (a
  // check from afar): the length is the longest reply's line, so that a defender choosing among
  // escapes sees real lengths, not the bound.
  if (const auto found = visited_.find(key); found != visited_.end()) {
    best = found->second.move;
    return found->second.value;
  }
  best = mate;
  std::int32_t length = 3;
  if (depth + 1 < MAX_DEPTH) {
    record(key, -1, MOVE_INVALID);
    NumEffectState& child = slots_[depth + 1].position;
    child = slots_[depth].position;
    child.makeMove(mate);
    Move reply;
    const std::int32_t replies = findDefenseMove(key.newHashWithMove(mate), reply, depth + 1);
    // A mate that the quick test misses leaves no escape, so findDefenseMove returns 0 and the
    // length becomes 1. If the reply search fails with -1, the bound of 3 stays.
    if (replies >= 0) length = replies + 1;
  }
  record(key, length, mate);
  return length;
}

std::int32_t MatePvExtractor::findDefenseMove(const HashKey& key, Move& best, int depth) {
  best = MOVE_INVALID;
  if (depth >= MAX_DEPTH) return -1;
  if (const auto found = visited_.find(key); found != visited_.end()) {
    best = found->second.move;
    return found->second.value;
  }
  record(key, -1, MOVE_INVALID);
  const NumEffectState& position = slots_[depth].position;
  move_generation::MoveVector& escapes = slots_[depth].escapes;
  generateEscapes(position, escapes);
  std::int32_t longest = 0;
  Move chosen = MOVE_INVALID;
  for (std::size_t i = 0; i < escapes.size(); ++i) {
    const Move escape = escapes[i];
    const HashKey childKey = key.newHashWithMove(escape);
    // The first escape is always searched, and when that search succeeds chosen is set, since its
    // length + 1 is at least 1, which is more than 0.
    if (i > 0 && skipsEscape(childKey, longest)) continue;
    if (depth + 1 >= MAX_DEPTH) return -1;
    NumEffectState& child = slots_[depth + 1].position;
    child = position;
    child.makeMove(escape);
    Move reply;
    const std::int32_t length = findAttackMove(childKey, reply, depth + 1);
    if (length < 0) return length;
    // The strict comparison keeps the first of equally long escapes; for example, children of
    // lengths 3 and 5 give longest 6. A node with no escapes records 0 and MOVE_INVALID.
    if (length + 1 > longest) {
      longest = length + 1;
      chosen = escape;
    }
  }
  record(key, longest, chosen);
  best = chosen;
  return longest;
}

bool MatePvExtractor::skipsEscape(const HashKey& child, std::int32_t best) const {
  const auto board = visited_by_board_.find(child.boardKey());
  if (board == visited_by_board_.end()) return false;
  // The escape was the defender's move; its hand is BLACK's hand (word 4) or the rest.
  const bool blackDefends = child.turn() == WHITE;
  const PieceStand childHand = child.blackStand();
  // The list is scanned newest first. A covering entry that held out less than best, including one
  // still marked -1, allows the skip, while an earlier non-covering entry with at least best stops
  // the scan. Example with best 4: a covering entry of 2 skips, but a non-covering entry of 5 met
  // first does not.
  for (auto cell = board->second.rbegin(); cell != board->second.rend(); ++cell) {
    const PieceStand seenHand = (*cell)->first.blackStand();
    const std::int32_t seenValue = (*cell)->second.value;
    // For a black defender the earlier position's black hand must dominate; for a white defender
    // the child's black hand must dominate, so that white, holding the rest, had at least as much
    // there.
    const bool covers = blackDefends ? seenHand.dominates(childHand) : childHand.dominates(seenHand);
    if (covers) {
      // The defender held at least these pieces there and still did not reach the best line.
      if (seenValue < best) return true;
    } else if (seenValue >= best) {
      return false;
    }
  }
  return false;
}

}  // namespace zuk::checkmate

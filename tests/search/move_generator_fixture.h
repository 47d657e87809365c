#ifndef ZUK_TESTS_SEARCH_MOVE_GENERATOR_FIXTURE_H
#define ZUK_TESTS_SEARCH_MOVE_GENERATOR_FIXTURE_H

#include "game/move_stack.h"
#include "move_generation/move_list.h"
#include "rating/feature_set.h"
#include "rating/scripted_features.h"
#include "record/usi.h"
#include "search/move_generator.h"
#include "search/search_state2.h"
#include "search/simple_hash_record.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zuk::search::move_generator_fixture {

// A rating model whose rating of each move is written down by the test: one group with a
// feature per distinct rating, selected by a lookup of the move word, in check too. Moves the
// script does not name get `others`. Ratings become costs through the model's own cost tables.
class ScriptedModel : public rating::test::TestFeatureSet {
 public:
  explicit ScriptedModel(const std::vector<std::pair<Move, int>>& ratings, int others = 0) {
    auto featureOf = std::make_shared<std::map<int, int>>();
    std::vector<int> featureRatings{others};
    for (const auto& [move, rating] : ratings) {
      (*featureOf)[move.intValue()] = static_cast<int>(featureRatings.size());
      featureRatings.push_back(rating);
    }
    const auto script = [featureOf](const state::NumEffectState&, Move move) {
      const auto found = featureOf->find(move.intValue());
      return found == featureOf->end() ? 0 : found->second;
    };
    add(std::make_unique<rating::test::ScriptedGroup>("Scripted", static_cast<int>(featureRatings.size()), script,
                                                      true));
    addFinished();
    for (int f = 0; f < static_cast<int>(featureRatings.size()); ++f)
      setWeight(f, rating::test::weightForRating(featureRatings[f]));
  }
};

// Installs a model as the generators' shared one for the life of the scope.
class ModelScope {
 public:
  explicit ModelScope(const rating::FeatureSet& model) { MoveGenerator::setRatingModel(&model); }
  ~ModelScope() { MoveGenerator::setRatingModel(nullptr); }
  ModelScope(const ModelScope&) = delete;
  ModelScope& operator=(const ModelScope&) = delete;
};

// A node of a search: the position, the search state whose path ends with the move that led
// there (none, or a pass, when so built) and the node's table record, with its in-check flag
// taken from the position.
struct Node {
  state::NumEffectState state;
  std::unique_ptr<SearchState2Core> search;
  SimpleHashRecord record;

  // The position itself, reached without history.
  explicit Node(const state::SimpleState& position) : state(position) { finish(game_playing::MoveStack()); }
  // The position after `lastMove`, which the side to move in `before` makes.
  Node(const state::SimpleState& before, Move lastMove) : state(before) {
    state.makeMove(lastMove);
    game_playing::MoveStack history;
    history.push(lastMove);
    finish(history);
  }

  // Sets the generator up for this node with the position's own pin masks and progress 0.
  void initGenerator(MoveGenerator& generator, int limit, bool relaxCosts = true, Move tableMove = MOVE_INVALID,
                     bool exchangeMode = false) const {
    RatingInputs inputs;
    inputs.myPinned = state.pinnedPieces(state.turn());
    inputs.opPinned = state.pinnedPieces(alt(state.turn()));
    generator.initWith(limit, &record, inputs, state, relaxCosts, tableMove, exchangeMode);
  }

 private:
  void finish(const game_playing::MoveStack& history) {
    search = std::make_unique<SearchState2Core>(state, nullptr);
    search->setHistory(history);
    record.qrecord.in_check = rating::FeatureSet::isInCheck(state) ? 1 : 0;
  }
};

// The legal moves as the generators list them, from the brute-force reference: the plain twin
// of a pawn, bishop or rook move that may promote, and a plain lance move onto the second-last
// rank, never pay and are left out.
inline std::vector<Move> legalAsGenerated(const state::SimpleState& s) {
  const std::vector<Move> legal = zuk::test::bruteForceLegalMoves(s);
  std::vector<Move> out;
  for (const Move m : legal) {
    const bool promotable = std::find(legal.begin(), legal.end(), move_generation::promoteTwin(m)) != legal.end();
    const int secondLast = m.player() == BLACK ? 2 : 8;
    const bool neverPays = !m.isPromotion() && promotable &&
                           (m.ptype() == PAWN || m.ptype() == BISHOP || m.ptype() == ROOK ||
                            (m.ptype() == LANCE && m.to().y() == secondLast));
    if (!neverPays) out.push_back(m);
  }
  std::sort(out.begin(), out.end());
  return out;
}
// BLACK to move after WHITE's silver came to 4e, where BLACK's pawn and gold can take it. BLACK
// also attacks a bishop (7e, by a pawn), a pawn (8e, by a pawn) and a gold guarded by a silver
// (2c, by the rook); a knight on 9e can promote quietly. Mirrored, the same scene turned round,
// with WHITE to move.
struct TacticalScene {
  state::SimpleState before;
  Move lastMove;
  state::SimpleState after;
  bool mirrored;

  explicit TacticalScene(bool mirror = false) : mirrored(mirror) {
    const state::SimpleState black = zuk::test::placePiecesRestInHand({{BLACK, 5, 9, KING},
                                                                       {WHITE, 5, 1, KING},
                                                                       {WHITE, 4, 4, SILVER},
                                                                       {BLACK, 4, 6, PAWN},
                                                                       {BLACK, 3, 6, GOLD},
                                                                       {WHITE, 7, 5, BISHOP},
                                                                       {BLACK, 7, 6, PAWN},
                                                                       {WHITE, 8, 5, PAWN},
                                                                       {BLACK, 8, 6, PAWN},
                                                                       {WHITE, 2, 3, GOLD},
                                                                       {WHITE, 1, 2, SILVER},
                                                                       {BLACK, 2, 8, ROOK},
                                                                       {BLACK, 9, 5, KNIGHT}},
                                                                      WHITE, WHITE);
    const Move blackLast = record::usi::strToMove("4d4e", black);
    before = mirror ? zuk::test::flipped(black) : black;
    lastMove = mirror ? zuk::test::flipped(blackLast) : blackLast;
    after = before;
    after.makeMove(lastMove);
  }
  // A move written as in the BLACK scene (turned round when mirrored).
  Move move(const char* text) const {
    if (!mirrored) return record::usi::strToMove(text, after);
    return zuk::test::flipped(record::usi::strToMove(text, zuk::test::flipped(after)));
  }
  Node node() const { return Node(before, lastMove); }
};

// A move as the node searcher received it, with the phase the generator was in.
struct HandedMove {
  Move move;
  int cost;
  int phase;
};

// Pulls moves as the node searcher does: the listed ones first, then the next phase's.
inline void pull(MoveGenerator& generator, const SearchState2Core& search, bool tactical,
                 std::vector<HandedMove>& out) {
  const bool black = search.state.turn() == BLACK;
  for (;;) {
    rating::MoveLogProb next;
    if (generator.hasListedMove())
      next = generator.takeListed();
    else if (tactical)
      next = black ? generator.nextTacticalMove<BLACK>(search) : generator.nextTacticalMove<WHITE>(search);
    else
      next = black ? generator.nextMove<BLACK>(search) : generator.nextMove<WHITE>(search);
    if (!next.move.isNormal()) return;
    out.push_back(HandedMove{next.move, next.logProb, generator.phase});
  }
}

// Every move of the node: the tactical phases, then the late ones.
inline std::vector<HandedMove> drainNode(MoveGenerator& generator, const SearchState2Core& search) {
  std::vector<HandedMove> out;
  pull(generator, search, true, out);
  pull(generator, search, false, out);
  return out;
}

inline std::vector<HandedMove> movesOfPhase(const std::vector<HandedMove>& handed, int phase) {
  std::vector<HandedMove> out;
  for (const HandedMove& h : handed)
    if (h.phase == phase) out.push_back(h);
  return out;
}

inline int occurrences(const std::vector<HandedMove>& handed, Move move) {
  int n = 0;
  for (const HandedMove& h : handed) n += h.move == move ? 1 : 0;
  return n;
}

}  // namespace zuk::search::move_generator_fixture

#endif

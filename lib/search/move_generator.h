#ifndef ZUK_SEARCH_MOVE_GENERATOR_H
#define ZUK_SEARCH_MOVE_GENERATOR_H

#include "core/basic_type.h"
#include "core/move_log_prob.h"
#include "move_generation/move_list.h"
#include "rating/move_rating_context.h"
#include "search/move_marker.h"
#include "state/num_effect_state.h"

#include <vector>

namespace zuk::eval {
struct ProgressEval;
}
namespace zuk::eval::ml {
class OpenMidEndingEval;
}
namespace zuk::rating {
class FeatureSet;
}

namespace zuk::search {

class SearchState2Core;
struct SimpleHashRecord;

// What the rating context of a node takes from the evaluation: the pinned pieces of both sides
// and the stage of the game (0..15).
struct RatingInputs {
  PieceMask myPinned;
  PieceMask opPinned;
  int progress = 0;
};
// The classic evaluation keeps both pin masks, and its king-area measure gives the stage.
RatingInputs ratingInputsOf(const eval::ProgressEval& eval, Player turn);
// So does the learned one; its stage comes from its progress measure (learnedRatingProgress).
RatingInputs ratingInputsOf(const eval::ml::OpenMidEndingEval& eval, Player turn);
// The stage from the learned progress measure: the sum of its fourteen components, held to
// 0..maxProgress - 2, halved and scaled to 16 steps. A maximum below 2 (which a successful load
// never gives) reads as the opening rather than dividing by zero.
int learnedRatingProgress(int progressSum, int maxProgress);

// The move source of one alpha-beta node. Moves come in phases, cheapest and most promising
// first, and a phase is generated only when the searcher has used up the moves before it, so a
// node cut off early never pays for its quiet moves, and the expensive full rating (phase ALL)
// runs last. Each move comes with its cost from the rating model, which the searcher subtracts
// from its remaining limit.
//
// The fields are public because the node searcher drains `moves` itself: while `cursor` is
// below the list's size it takes the move there (takeListed), and it calls nextTacticalMove or
// nextMove only when the list is used up; those run the next phase first. A marker keeps a move
// that one phase (or the table move, tried before the phases) produced from coming out again
// from the phases that test it.
//
// One generator per ply is allocated once and set up again with init for every node, so nothing
// is allocated per node. The rating model is one process-wide set shared by every generator and
// only read. The list never grows past its 600 entries: a phase stops appending when it is full.
class MoveGenerator {
 public:
  enum Phase {
    INITIAL = 0,
    KING_ESCAPE = 1,
    TAKEBACK = 2,
    BREAK_THREATMATE = 3,
    TACTICAL = 4,
    SENTINEL = 5,
    TESUJI = 6,
    ALL = 7,
    // Set directly for a node in check once its escapes are out.
    FINISHED = 8,
  };
  static constexpr int PHASE_COUNT = 8;
  static constexpr int EXCHANGE_COST_BASE = 20000;
  // A recapture or a capture of an attacked piece is listed early only up to this cost.
  static constexpr int EARLY_COST_CAP = 200;
  // Phase ALL lowers forcing moves to this cost once the limit reaches it.
  static constexpr int FORCING_COST = 400;
  static constexpr int SINGLE_ESCAPE_COST = 20;

  // The phase's name as the dumps write it ("INITIAL" .. "ALL").
  static const char* phaseName(int phase);

  // The shared rating model. Until it is set only exchange mode can run.
  static void setRatingModel(const rating::FeatureSet* model);
  static const rating::FeatureSet* ratingModel();
  // Sets the engine's own model (rating::StandardFeatureSet::instance, built on first use) unless
  // a model is set already. A failed build propagates its exception and sets nothing. Root
  // searchers call it when they are made; any thread may.
  static void initOnce();

  MoveGenerator() = default;
  MoveGenerator(const MoveGenerator&) = delete;
  MoveGenerator& operator=(const MoveGenerator&) = delete;

  // Set-up for a node (phase INITIAL): a new marker generation, the rating context rebuilt from
  // the position and what the evaluation keeps, and the table move marked so that the marking
  // phases skip it. relaxCosts goes to the rating model and lets ALL lower quiet checks.
  template <class Eval>
  void init(int nodeLimit, const SimpleHashRecord* nodeRecord, const Eval& eval, const state::NumEffectState& state,
            bool relax, Move tableMove, bool exchange) {
    initWith(nodeLimit, nodeRecord, ratingInputsOf(eval, state.turn()), state, relax, tableMove, exchange);
  }
  void initWith(int nodeLimit, const SimpleHashRecord* nodeRecord, const RatingInputs& inputs,
                const state::NumEffectState& state, bool relax, Move tableMove, bool exchange);

  // Whether a move is listed but not yet handed out, and the next one (counted in `tried`).
  bool hasListedMove() const { return cursor < moves.size(); }
  rating::MoveLogProb takeListed() {
    ++tried;
    return moves[cursor++];
  }

  // The next move of phases KING_ESCAPE to TACTICAL, after running the next phase that produces
  // one; (MOVE_INVALID, 0) once they are over (phase SENTINEL, or FINISHED in check).
  template <Player P>
  rating::MoveLogProb nextTacticalMove(const SearchState2Core& search);
  // The same for TESUJI and ALL, called after nextTacticalMove has answered (MOVE_INVALID, 0).
  template <Player P>
  rating::MoveLogProb nextMove(const SearchState2Core& search);
  // The root's list: every move of every phase that passes a light legality filter (a king
  // move only onto a square the opponent does not attack, a pinned piece only along its pin
  // line, no pawn drop that mates), each once, appended to `out`; a node in check gives its
  // escapes only. A move of cost 0 or less
  // ends a stage without being appended; after the tactical stage the late one goes on with
  // TESUJI.
  template <Player P>
  void generateAll(const SearchState2Core& search, rating::LogProbVector& out);
  void generateAll(Player turn, const SearchState2Core& search, rating::LogProbVector& out);

  // Inspection: the moves of each phase on their own, in phase order (stopping after
  // KING_ESCAPE when it produced moves). Leaves `moves` empty.
  struct PhaseMoves {
    const char* name;
    rating::LogProbVector moves;
  };
  void generateByPhase(Player turn, const SearchState2Core& search, std::vector<PhaseMoves>& out);

  // "generator <phase> index <cursor> limit <limit> tried <tried>", the list's size and the
  // list, on the error stream.
  void dump() const;

  // The phase operations: each appends its moves to `moves`.
  template <Player P>
  void kingEscapePhase(const SearchState2Core& search);
  template <Player P>
  void takeBackPhase(const SearchState2Core& search);
  template <Player P>
  void breakThreatmatePhase(const SearchState2Core& search);
  template <Player P>
  void tacticalPhase(const SearchState2Core& search);
  template <Player P>
  void tesujiPhase(const SearchState2Core& search);
  template <Player P>
  void allMovesPhase(const SearchState2Core& search);

  rating::LogProbVector moves;
  int phase = INITIAL;
  unsigned cursor = 0;
  const SimpleHashRecord* record = nullptr;
  int limit = 0;
  int tried = 0;
  MoveMarker marker;
  rating::MoveRatingContext context;
  bool exchangeMode = false;
  bool relaxCosts = false;

 private:
  using PhaseOperation = void (MoveGenerator::*)(const SearchState2Core&);
  template <Player P>
  static const PhaseOperation PHASE_OPERATIONS[PHASE_COUNT];

  // Runs the operation of `phase`, when it has one.
  template <Player P>
  void runPhase(const SearchState2Core& search);
  bool recordInCheck() const;

  void append(Move move, int cost) {
    if (moves.size() < moves.capacity()) moves.pushBack(rating::MoveLogProb(move, cost));
  }
  void appendIfNew(const state::NumEffectState& state, Move move, int cost) {
    if (moves.size() < moves.capacity() && marker.registerIfNew(state, move))
      moves.pushBack(rating::MoveLogProb(move, cost));
  }

  // Rating mode: each candidate costing at most EARLY_COST_CAP, if new. Exchange mode: each
  // candidate that does not lose material, at EXCHANGE_COST_BASE minus its gain, unmarked.
  template <Player P>
  void addRatedMoves(const state::NumEffectState& state, const move_generation::MoveVector& candidates);
  template <Player P>
  void takeBackByExchange(const state::NumEffectState& state, Position square);
};

// The gain of the side moving `move` from the exchange it starts (pinned capturers left out).
int exchangeValueOf(const state::NumEffectState& state, Move move);
// Whether P's move would check the opponent king in this position: the moved piece (as it is
// after the move) attacks the king's square from the destination over empty squares, or the
// move uncovers one of P's long-range pieces. No king, no check.
template <Player P>
bool givesCheckForCosts(const state::NumEffectState& state, Move move);
// Whether P's move is a pawn drop that mates, which the rules forbid.
template <Player P>
bool isMatingPawnDrop(const state::NumEffectState& state, Move move);
// The root list's filter: a king move onto a square the opponent attacks, a move taking a
// pinned piece of P off its pin line, and a pawn drop that mates fail it; other drops pass.
template <Player P>
bool passesRootFilter(const state::NumEffectState& state, Move move);

}  // namespace zuk::search

#endif

#ifndef ZUK_SEARCH_ALPHA_BETA2_H
#define ZUK_SEARCH_ALPHA_BETA2_H

#include "search/alpha_beta2_tree.h"
#include "search/search_monitor.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zuk::game_playing {
struct MoveWithComment;
}

namespace zuk::search {

// The line of an answer of the search and the value it was chosen with: its own last line when
// one was reported, else the answer alone.
struct AlphaBeta2AnswerLine {
  int value = 0;
  std::vector<Move> moves;
  bool reported = false;
};

// The root layer of the main alpha-beta searcher: iterative deepening over root searches, the
// root move loop with its filters, mate tests and first window, the best-line reports, and the
// mate pass over the principal variation after each root search. Built for one search: the
// player makes a new one per move, so the shared root record starts empty.
template <class Eval>
class AlphaBeta2 : public AlphaBeta2Tree<Eval> {
 public:
  using Tree = AlphaBeta2Tree<Eval>;
  using typename Tree::BetaCut;
  static constexpr int FULL_WINDOW = 249999997;
  static constexpr int MAX_SEARCHES_PER_ITERATION = 8;
  static constexpr std::uint32_t NO_NODE_LIMIT = 0xffffffffu;

  // The tree on the root position; the staged generators' tables are set up once per process;
  // in USI mode a UsiMonitor reports to the front end. A failure propagates.
  AlphaBeta2(const state::NumEffectState& root, checkmate::DualDfpn& checkmateSearcher, SimpleHashTable* table,
             CountRecorder& recorder);

  // One whole search (limits 100 per nominal ply; nodeLimit all ones for none; the time
  // assignment's standard and maximum milliseconds, SearchTimerCommon::NOT_SET for none). Returns
  // the best move of the last root search that returned, MOVE_INVALID when none after the
  // quiescence step did. resultRecord, when given, gets the node count, seconds and last limit,
  // and the move, value (a pawn 100) and line when a root search after the quiescence step returned.
  Move iterativeDeepening(int limit, int step, int initialLimit, std::uint32_t nodeLimit,
                          std::pair<std::int64_t, std::int64_t> timeAssignment,
                          game_playing::MoveWithComment* resultRecord);

  // One root search at limit with P to move, window (alpha, beta) on BLACK's scale. bestMove gets
  // the best move settled with its cost; the result is the value, or the no-value result (alpha -
  // 1 for BLACK, beta + 1 for WHITE) when no move reached the window.
  template <Player P>
  int searchRoot(int alpha, int beta, rating::MoveLogProb& bestMove, int limit);

  // The moves of the list from start on after one has reached the window, with the full or multi-PV window.
  template <Player P>
  void searchRootMoves(const rating::LogProbVector& list, std::size_t start, int& alpha, int& beta,
                       rating::MoveLogProb& bestMove, int& best);
  // A new best root move (its line below in the principal variation of ply 1): the root line,
  // the stability verdict, the monitors and the log.
  void reportBestLine(Player p, int value, Move move);
  // A move within the multi-PV width of the best: its line before the best one's, mark '&'.
  void reportMultiPVLine(Player p, int value, Move move);
  // The stability verdict of a new best root move.
  bool stableVerdict(Player p, int value, Move move) const;

  // Mates and mate threats along the last root line that the search missed go into the table;
  // true when something was stored.
  bool checkmatePassOverPV(int budget);
  bool isReasonableMove(Move, int) const { return true; }

  // The checkmate budget of the root tests at a limit.
  static int rootCheckmateBudget(int limit);

 private:
  template <Player P>
  bool dropsRootMove(const rating::MoveLogProb& entry, std::size_t index, Move hint) const;
  template <Player P>
  bool settleByCheckmate(SimpleHashRecord& record, int limit, rating::MoveLogProb& bestMove, int& value);
  template <Player P>
  void probeThreats(SimpleHashRecord& record, int budget);
  template <Player P>
  int searchMoveList(const rating::LogProbVector& list, int alpha, int beta, rating::MoveLogProb& bestMove, int limit);
  template <Player P>
  void storeRootResult(SimpleHashRecord& record, int best, int noValue, const rating::MoveLogProb& bestMove);
  void showPV(Player p, int value, Move move);
  // A shown line's depth, node count and time, as of now.
  ShownLine lineHead() const;
  // The score of value for the line [first, last) from the root (the root move first), seen from p,
  // the side to move at the root.
  ShownScore lineScore(Player p, int value, const Move* first, const Move* last) const;
  // The line and value of the answer move (none for MOVE_INVALID).
  AlphaBeta2AnswerLine answerLine(Move move) const;
  // An answer without a line of its own, after which the opponent mates within a small budget,
  // gets the mate's first move and the value of a loss: a lost position shown as one.
  void completeLoneAnswer(AlphaBeta2AnswerLine& answer);
  // Shows the answer's line unless the last line shown began with it: a GUI shows the last scored
  // line as the answer's. With a multi-PV width the last line shown is the worst of its group, so
  // the answer's line comes again after a group of more than one line, as a group of its own.
  void showAnswerLine(Move move, const AlphaBeta2AnswerLine& answer);
  // The value at which a root move of P counts as within the multi-PV width of best.
  template <Player P>
  int multiPVBound(int best) const;
  // Shows the lines held back in this root search, best first and numbered, and forgets them.
  template <Player P>
  void showHeldLines();
  int rootSearch(rating::MoveLogProb& bestMove, int limit);
  int searchIteration(rating::MoveLogProb& bestMove, int limit, int budget, std::int64_t start);
  bool stopSeen() const { return this->stopTree || this->stopping(); }
  void writeStatistics(Move move, bool percent) const;
  void listPrebounds() const;
  void fillResult(game_playing::MoveWithComment& result, Move move, const AlphaBeta2AnswerLine& answer,
                  std::int64_t start) const;
  // Keeps what failed when an error that is no stop ends a root search or the whole search.
  void noteFailure(const std::exception& error);
  // Tells the monitors why the search ended on its own, if it did.
  void tellOwnEnd(std::optional<SearchEnd> cause) const;

  // The best value of the root search under way, kept for its error handler.
  int lastSearchBest_ = 0;
  // The root move of the last line shown (with a multi-PV width, of the last line of its group).
  Move lastShownMove_ = MOVE_INVALID;
  // What failed in this search, if an error that is no stop ended a root search; empty otherwise.
  std::string failure_;

  // With a multi-PV width the lines of a root search come in the order the moves are searched,
  // not best first; they are held until the root search ends (or stops) and shown then, best
  // first and numbered, as a GUI reads multi-PV lines. A move found again replaces its line.
  struct HeldLine {
    int value;
    ShownScore score;
    std::vector<Move> moves;
  };
  std::vector<HeldLine> heldLines_;
};

extern template class AlphaBeta2<eval::ProgressEval>;
extern template class AlphaBeta2<eval::ml::OpenMidEndingEval>;

}  // namespace zuk::search

#endif

#ifndef ZUK_GAME_BOOK_TRACER_H
#define ZUK_GAME_BOOK_TRACER_H

#include "core/basic_type.h"
#include "game/opening_book.h"
#include "state/simple_state.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zuk::game_playing {

// Where a tracer's random numbers come from. The library's time-seeded generator by default, so
// that games differ; tests pass a seeded or scripted source to make the choice reproducible.
using BookRandomSource = std::function<std::uint32_t()>;

// Follows the game through an opening book: told of every move played or taken back, it keeps
// the book state the game has reached and picks a book move for it on request. Tracers are
// virtual because the book player chooses one at run time.
class OpeningBookTracer {
 public:
  virtual ~OpeningBookTracer();

  virtual std::unique_ptr<OpeningBookTracer> clone() const = 0;
  // The move just played.
  virtual void update(Move move) = 0;
  // A book move for the current position; MOVE_INVALID when the book offers none.
  virtual Move selectMove() = 0;
  virtual bool isOutOfBook() const = 0;
  // The last move was taken back.
  virtual void popMove() = 0;

  bool isVerbose() const { return verbose_; }

 protected:
  OpeningBookTracer() = default;
  explicit OpeningBookTracer(bool verboseTrace) : verbose_(verboseTrace) {}
  OpeningBookTracer(const OpeningBookTracer&) = default;
  OpeningBookTracer& operator=(const OpeningBookTracer&) = default;

  // Progress lines on std::cerr.
  bool verbose_ = false;
};

// A tracer without a book: always out of it.
class NullBook : public OpeningBookTracer {
 public:
  std::unique_ptr<OpeningBookTracer> clone() const override;
  void update(Move move) override;
  Move selectMove() override;
  bool isOutOfBook() const override;
  void popMove() override;
};

// Traces a WeightedBook and picks a move at random in proportion to its weight, among the
// moves whose weight is within a ratio of the heaviest: with ratio r a move stays a candidate
// when weight * r >= heaviest weight. The front end uses 16 at the start state, where variety
// is welcome, and 10 elsewhere.
//
// A book that turns out to be corrupt during the game (BookFormatError from a query) is left
// with a message on std::cerr, as if the game had left the book: the game goes on with the
// player behind the book instead of failing in the middle of a move. So is a book whose link
// leads to a state that does not hold the game's position: the tracer plays the game's moves on
// the board of the start state and compares each state it enters with the board the book stores
// for it, since a link rewritten to another valid state reads well but answers for another
// position. That message comes once per tracer.
class WeightTracer : public OpeningBookTracer {
 public:
  // The book must outlive the tracer and its clones.
  WeightTracer(WeightedBook& book, bool verbose, int ratioAtStart, int ratioElsewhere,
               BookRandomSource random = randomWithTimeSeedSource());

  std::unique_ptr<OpeningBookTracer> clone() const override;
  void update(Move move) override;
  Move selectMove() override;
  bool isOutOfBook() const override { return state_index_ < 0; }
  // Back to the state before the last update. Without an update to take back it throws
  // std::logic_error and changes nothing.
  void popMove() override;

  // The book state of the traced position, -1 once out of the book.
  int stateIndex() const { return state_index_; }
  int startState() const { return start_state_; }
  // The side to move in the traced position.
  Player turn() const { return turn_; }
  // Updates not yet taken back.
  int depth() const { return static_cast<int>(state_stack_.size()); }

  // A weighted choice among the candidates: each is chosen for as many of the `sum` values of
  // r = random() mod sum as its weight, in order. Candidates must have positive weights;
  // MOVE_INVALID when there are none.
  Move selectMoveAtRandom(const std::vector<BookMove>& candidates);

  static BookRandomSource randomWithTimeSeedSource();

 protected:
  WeightTracer(const WeightTracer&) = default;

  // The records of the current state; empty, after leaving the book with a message, when the
  // book cannot be read.
  std::vector<BookMove> currentMoves();
  void leaveBrokenBook(const BookFormatError& error);
  // Plays the move on the traced position and tells whether the state now traced stores the
  // position reached; otherwise leaves the book.
  bool enteredStateHoldsPosition(Move move);

  WeightedBook& book_;
  int state_index_;
  int start_state_;
  Player turn_ = BLACK;
  std::vector<int> state_stack_;
  // The traced position after each update taken in the book, the start state's board first;
  // empty until the first update.
  std::vector<state::SimpleState> positions_;
  bool mismatch_told_ = false;
  int ratio_at_start_;
  int ratio_elsewhere_;
  BookRandomSource random_source_;
};

// Like WeightTracer, but the candidates are the moves of the `weightLevels` heaviest distinct
// weights (levels 1: the moves sharing the heaviest weight), whatever their ratio.
class DeterminateWeightTracer : public WeightTracer {
 public:
  DeterminateWeightTracer(WeightedBook& book, bool verbose, int weightLevels,
                          BookRandomSource random = randomWithTimeSeedSource());

  std::unique_ptr<OpeningBookTracer> clone() const override;
  Move selectMove() override;

  int weightLevels() const { return weight_levels_; }

 private:
  DeterminateWeightTracer(const DeterminateWeightTracer&) = default;

  int weight_levels_;
};

}  // namespace zuk::game_playing

#endif

/*
 * Follows a weighted book as a game goes. update moves the current state index along the book move
 * that matches the game's move and pushes the previous index, so popMove can restore it. Leaving
 * the book sets the index to -1. WeightTracer also keeps the boards it reached, so that each state
 * it enters is checked against the game's position; a mismatch or an unreadable book leaves the
 * book. selectMove keeps the moves whose weight is near enough the heaviest (WeightTracer) or
 * within the heaviest weight levels (DeterminateWeightTracer). It then draws one at random in
 * proportion to its weight. NullBook never offers a move.
 */
#include "game/book_tracer.h"

#include "core/random.h"
#include "game/time_keeper.h"
#include "record/csa.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace zuk::game_playing {

OpeningBookTracer::~OpeningBookTracer() = default;

// --- NullBook ----------------------------------------------------------------------------------

std::unique_ptr<OpeningBookTracer> NullBook::clone() const { return std::make_unique<NullBook>(); }

void NullBook::update(Move) {}

Move NullBook::selectMove() { return MOVE_INVALID; }

bool NullBook::isOutOfBook() const { return true; }

void NullBook::popMove() {}

// --- WeightTracer ------------------------------------------------------------------------------

BookRandomSource WeightTracer::randomWithTimeSeedSource() {
  // Used whenever the caller passes an empty source.
  return [] { return randomWithTimeSeed(); };
}

WeightTracer::WeightTracer(WeightedBook& bookToFollow, bool verboseTrace, int ratioAtStart, int ratioElsewhere,
                           BookRandomSource random)
    : OpeningBookTracer(verboseTrace),
      book_(bookToFollow),
      state_index_(bookToFollow.startState()),
      start_state_(bookToFollow.startState()),
      ratio_at_start_(ratioAtStart),
      ratio_elsewhere_(ratioElsewhere),
      random_source_(random ? std::move(random) : randomWithTimeSeedSource()) {}

std::unique_ptr<OpeningBookTracer> WeightTracer::clone() const {
  // Goes through the copy constructor, so the clone carries on from the same book state and stack.
  return std::unique_ptr<OpeningBookTracer>(new WeightTracer(*this));
}

void WeightTracer::leaveBrokenBook(const BookFormatError& error) {
  std::cerr << "WeightTracer: leaving a book that cannot be read: " << error.what() << std::endl;
  // -1 is the index every path that leaves the book sets.
  state_index_ = -1;
}

std::vector<BookMove> WeightTracer::currentMoves() {
  try {
    return book_.moves(state_index_, true);
  } catch (const BookFormatError& error) {
    leaveBrokenBook(error);
    // An empty list sends update to its no-match exit and makes selectMove return MOVE_INVALID.
    return {};
  }
}

void WeightTracer::update(Move move) {
  if (verbose_)
    std::cerr << "WeightTracer "
              << " Move: " << record::csa::moveToStr(move) << " " << currentCTime() << std::endl;
  // Pushed even when out of the book, so that each update has exactly one entry for popMove to
  // restore.
  state_stack_.push_back(state_index_);
  turn_ = alt(turn_);
  if (isOutOfBook()) {
    state_index_ = -1;
    return;
  }
  const std::vector<BookMove> records = currentMoves();
  for (const BookMove& record : records) {
    if (record.move == move) {
      state_index_ = record.next_state;
      // On a failed check the index is already -1 and the mismatch reported; only the trace line
      // is skipped.
      if (!enteredStateHoldsPosition(move)) return;
      if (verbose_) std::cerr << "book: " << state_stack_.back() << "->" << state_index_ << "\n";
      return;
    }
  }
  if (verbose_)
    std::cerr << "book: end"
              << "\n";
  // No book move matches the game's move.
  state_index_ = -1;
}

bool WeightTracer::enteredStateHoldsPosition(Move move) {
  const int entered = state_index_;
  try {
    // Seeded on first use with the book's start board.
    if (positions_.empty()) positions_.push_back(book_.board(start_state_));
    // The positions of the updates taken back since are gone; the one before this move is last.
    if (positions_.size() > state_stack_.size())
      positions_.erase(positions_.begin() + static_cast<std::ptrdiff_t>(state_stack_.size()), positions_.end());
    state::SimpleState next = positions_.back();
    // A start board that is not the game's own start may not allow the game's move.
    const bool allowed = next.isValidMove(move, false);
    if (allowed) next.makeMove(move);
    if (allowed && book_.compactBoard(entered) == CompactBoard(next)) {
      positions_.push_back(std::move(next));
      return true;
    }
  } catch (const BookFormatError& error) {
    leaveBrokenBook(error);
    return false;
  } catch (const std::exception& error) {
    // Any other failure while building boards is treated as a broken book and tagged with the file
    // name.
    leaveBrokenBook(BookFormatError(book_.fileName() + ": " + error.what()));
    return false;
  }
  // Reported once per tracer; later mismatches only leave the book.
  if (!mismatch_told_) {
    std::cerr << "WeightTracer: leaving the book " << book_.fileName() << ": state " << entered
              << " does not hold the position after " << record::csa::moveToStr(move) << std::endl;
    mismatch_told_ = true;
  }
  state_index_ = -1;
  return false;
}

void WeightTracer::popMove() {
  // Throws before changing anything, which lets BookPlayer::popMove leave its count untouched on
  // refusal.
  if (state_stack_.empty()) throw std::logic_error("WeightTracer::popMove: no move to take back");
  state_index_ = state_stack_.back();
  state_stack_.pop_back();
  // Keeps the boards after 0 up to stack-size moves.
  if (positions_.size() > state_stack_.size() + 1)
    positions_.erase(positions_.begin() + static_cast<std::ptrdiff_t>(state_stack_.size()) + 1, positions_.end());
  turn_ = alt(turn_);
  if (verbose_) {
    std::cerr << "WeightTracer " << static_cast<const void*>(this) << " pop: ";
    printPlayer(std::cerr, turn_);
    std::cerr << std::endl;
  }
}

Move WeightTracer::selectMove() {
  // The book player asks only while in the book; a tracer out of it has no state to read.
  if (isOutOfBook()) return MOVE_INVALID;
  const std::vector<BookMove> records = currentMoves();
  std::int64_t heaviest = 0;
  for (const BookMove& record : records) heaviest = std::max<std::int64_t>(heaviest, record.weight);
  const std::int64_t ratio = state_index_ == start_state_ ? ratio_at_start_ : ratio_elsewhere_;

  // 64-bit products: a weight near the 32-bit limit times the ratio must not wrap into a
  // negative number and drop the move.
  std::vector<BookMove> candidates;
  std::int64_t sum = 0;
  for (const BookMove& record : records) {
    // Example: heaviest 100 and ratio 4: a weight of 25 stays (100 >= 100), while 24 goes (96 <
    // 100).
    if (record.weight > 0 && record.weight * ratio >= heaviest) {
      candidates.push_back(record);
      sum += record.weight;
    }
  }
  if (candidates.empty() || sum == 0) return MOVE_INVALID;
  return selectMoveAtRandom(candidates);
}

Move WeightTracer::selectMoveAtRandom(const std::vector<BookMove>& candidates) {
  if (verbose_) std::cerr << "book " << candidates.size() << " candidates\n" << std::endl;

  std::int64_t sum = 0;
  const BookMove* heaviest = nullptr;
  for (const BookMove& candidate : candidates) {
    // Zero and negative weights are skipped here and in the walk below, so both loops see the same
    // total.
    if (candidate.weight <= 0) continue;
    sum += candidate.weight;
    if (heaviest == nullptr || candidate.weight > heaviest->weight) heaviest = &candidate;
  }
  if (sum <= 0) return MOVE_INVALID;

  // The unsigned modulo puts even a negative draw in [0, sum).
  const std::int64_t r =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(random_source_()) % static_cast<std::uint64_t>(sum));
  if (verbose_) std::cerr << "random number: " << r << std::endl;

  // Candidate k is chosen for the weight(k) values of r from the running total before it, so
  // each move is played in proportion to its weight.
  const BookMove* chosen = nullptr;
  std::int64_t total = 0;
  for (const BookMove& candidate : candidates) {
    if (candidate.weight <= 0) continue;
    total += candidate.weight;
    if (total > r) {
      chosen = &candidate;
      break;
    }
  }
  if (chosen == nullptr) return MOVE_INVALID;

  if (verbose_) {
    std::cerr << "book " << 100.0 * chosen->weight / static_cast<double>(sum) << "%";
    if (heaviest->weight != chosen->weight)
      std::cerr << " (c.f. " << 100.0 * heaviest->weight / static_cast<double>(sum) << " "
                << record::csa::moveToStr(heaviest->move) << ")";
    std::cerr << std::endl;
  }
  return chosen->move;
}

// --- DeterminateWeightTracer -------------------------------------------------------------------

DeterminateWeightTracer::DeterminateWeightTracer(WeightedBook& bookToFollow, bool verboseTrace, int weightLevels,
                                                 BookRandomSource random)
    : WeightTracer(bookToFollow, verboseTrace, 0, 0, std::move(random)), weight_levels_(weightLevels) {}

std::unique_ptr<OpeningBookTracer> DeterminateWeightTracer::clone() const {
  return std::unique_ptr<OpeningBookTracer>(new DeterminateWeightTracer(*this));
}

Move DeterminateWeightTracer::selectMove() {
  if (isOutOfBook()) return MOVE_INVALID;
  std::vector<BookMove> records = currentMoves();
  const std::size_t total = records.size();
  // Stable, so that equal weights keep their file order and a seeded choice repeats.
  std::stable_sort(records.begin(), records.end(),
                   [](const BookMove& a, const BookMove& b) { return a.weight > b.weight; });

  // The run of the heaviest weight levels; zero and negative weights are never candidates.
  std::vector<BookMove> kept;
  // Example: with two levels, weights 10, 10, 7, 5 keep 10, 10, 7; at 5 the second change of
  // weight brings levels to 0 and stops the run.
  if (!records.empty() && weight_levels_ > 0 && records.front().weight > 0) {
    int levels = weight_levels_;
    kept.push_back(records.front());
    for (std::size_t i = 1; i < records.size(); ++i) {
      if (records[i].weight != records[i - 1].weight) --levels;
      if (levels <= 0 || records[i].weight <= 0) break;
      kept.push_back(records[i]);
    }
  }
  if (verbose_) std::cerr << "book: there remain " << kept.size() << " candidates of " << total << " moves\n";
  if (kept.empty()) return MOVE_INVALID;
  // The kept moves are drawn in proportion to weight, not taken heaviest first.
  return selectMoveAtRandom(kept);
}

}  // namespace zuk::game_playing

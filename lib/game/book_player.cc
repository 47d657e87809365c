/*
 * Puts the opening book in front of another player. Each move pushed or taken back goes to the
 * searcher, and also to the tracer while in_book_ holds; moves_played_ counts both sides' moves
 * alongside. in_book_ is set by setInitialState. selectBestMove asks the tracer only while
 * consultsBook holds and otherwise hands the choice to the searcher.
 */
#include "game/book_player.h"

#include "game/game_state.h"
#include "game/opening_book.h"
#include "state/simple_state.h"

#include <iostream>
#include <stdexcept>

namespace zuk::game_playing {

BookPlayer::BookPlayer(std::unique_ptr<OpeningBookTracer> tracer, std::unique_ptr<ComputerPlayer> searcher)
    : tracer_(std::move(tracer)), searcher_(std::move(searcher)) {
  if (!tracer_ || !searcher_) throw std::invalid_argument("BookPlayer: needs a tracer and a player behind it");
}

BookPlayer::~BookPlayer() {
  // Searcher before tracer, the same order the members' declaration gives on destruction.
  searcher_.reset();
  tracer_.reset();
}

bool BookPlayer::consultsBook() const {
  // A negative limit means no limit. With a limit of 10, the book is asked while 0 to 9 moves have
  // been played: the first ten moves of both sides.
  return in_book_ && !tracer_->isOutOfBook() && (book_limit_ < 0 || moves_played_ < book_limit_);
}

std::unique_ptr<ComputerPlayer> BookPlayer::clone() const {
  std::unique_ptr<OpeningBookTracer> tracerCopy = tracer_->clone();
  std::unique_ptr<ComputerPlayer> searcherCopy = searcher_->clone();
  auto copy = std::make_unique<BookPlayer>(std::move(tracerCopy), std::move(searcherCopy));
  // The constructor starts from the defaults, so the limit, the count and the book flag are copied
  // over by hand.
  copy->book_limit_ = book_limit_;
  copy->moves_played_ = moves_played_;
  copy->in_book_ = in_book_;
  return copy;
}

void BookPlayer::pushMove(Move move) {
  ++moves_played_;
  // A game from another start never touches the tracer; popMove keeps the same rule so the two
  // stay in step.
  if (in_book_) tracer_->update(move);
  searcher_->pushMove(move);
}

void BookPlayer::popMove() {
  // The tracer first: it refuses a take-back it has no move for, and then nothing has changed.
  if (in_book_) tracer_->popMove();
  --moves_played_;
  searcher_->popMove();
}

MoveWithComment BookPlayer::selectBestMove(const GameState& game, const MoveClock& clock) {
  if (consultsBook()) {
    const Move move = tracer_->selectMove();
    // A book move whose low byte is zero, or one the game rejects, falls through to the searcher.
    if ((move.intValue() & 0xff) != 0 && game.isIllegal(move) == GameState::LEGAL) return MoveWithComment(move);
  }
  return searcher_->selectBestMove(game, clock);
}

void BookPlayer::setInitialState(const state::SimpleState& initial) {
  in_book_ = CompactBoard(initial) == CompactBoard(state::SimpleState(state::HIRATE));
  if (tracer_->isVerbose() && !in_book_)
    std::cerr << "book: end"
              << "\n";
}

void BookPlayer::allowSpeculativeSearch(bool allowed) {
  speculative_search_allowed_ = allowed;
  searcher_->allowSpeculativeSearch(allowed);
}

bool BookPlayer::stopSearchNow() { return searcher_->stopSearchNow(); }

void BookPlayer::clearStopRequest() { searcher_->clearStopRequest(); }

void BookPlayer::giveBackSearchResources() { searcher_->giveBackSearchResources(); }

}  // namespace zuk::game_playing

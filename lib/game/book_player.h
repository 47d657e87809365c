#ifndef ZUK_GAME_BOOK_PLAYER_H
#define ZUK_GAME_BOOK_PLAYER_H

#include "game/book_tracer.h"
#include "game/computer_player.h"

#include <memory>

namespace zuk::game_playing {

// A player that answers from the opening book while it can and asks the player behind it
// otherwise. The book is consulted only for games that start from the standard initial position
// (the book's states are reached from there), while its tracer is in the book, and for at most
// `bookLimit` moves of both sides from the start; a book move that is not legal in the game
// also falls back to the player behind.
//
// Every move reaches both the tracer and the player behind, even past the limit, so that both
// stay in step with the game for later take-backs and searches.
class BookPlayer : public ComputerPlayer {
 public:
  // Owns both; neither may be null (std::invalid_argument).
  BookPlayer(std::unique_ptr<OpeningBookTracer> tracer, std::unique_ptr<ComputerPlayer> searcher);
  ~BookPlayer() override;

  // -1: no limit.
  void setBookLimit(int limit) { book_limit_ = limit; }
  int bookLimit() const { return book_limit_; }
  int movesPlayed() const { return moves_played_; }
  bool inBook() const { return in_book_; }
  // Whether selectBestMove asks the tracer first.
  bool consultsBook() const;

  const OpeningBookTracer& tracer() const { return *tracer_; }
  ComputerPlayer& searcher() const { return *searcher_; }

  // A copy of the whole stack in its present state (tracer position, moves played, limit and
  // whether the game is in the book); speculative search starts off, as for every clone.
  std::unique_ptr<ComputerPlayer> clone() const override;
  void pushMove(Move move) override;
  void popMove() override;
  MoveWithComment selectBestMove(const GameState& game, const MoveClock& clock) override;
  // Decides whether the book applies to the game: only from the standard initial position,
  // compared by compact board so that any text of that position counts.
  void setInitialState(const state::SimpleState& initial) override;
  void allowSpeculativeSearch(bool allowed) override;
  // Passed on to the player behind: while it searches, the book player is the one the front end
  // holds, and a stop request must reach the running search.
  bool stopSearchNow() override;
  // Passed on to the player behind, whose search keeps the request.
  void clearStopRequest() override;
  void giveBackSearchResources() override;

 private:
  // The searcher is released before the tracer.
  std::unique_ptr<OpeningBookTracer> tracer_;
  std::unique_ptr<ComputerPlayer> searcher_;
  int book_limit_ = -1;
  int moves_played_ = 0;
  bool in_book_ = true;
};

}  // namespace zuk::game_playing

#endif

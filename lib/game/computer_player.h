#ifndef ZUK_GAME_COMPUTER_PLAYER_H
#define ZUK_GAME_COMPUTER_PLAYER_H

#include "core/basic_type.h"
#include "state/hash_key.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zuk::state {
class SimpleState;
}

namespace zuk::game_playing {

class GameState;

// A player's answer: the move and what the search learned about it. Built from a move alone it
// holds that move and zeros, which is how players without a search answer.
struct MoveWithComment {
  MoveWithComment() = default;
  explicit MoveWithComment(Move m) : move(m) {}

  // MOVE_INVALID resigns; MOVE_DECLARE_WIN declares the entering-king win.
  Move move = MOVE_INVALID;
  // The value of the position the search reports with the move, from BLACK's side; a pawn counts 100.
  std::int32_t value = 0;
  // When the value is a proven mate, its length as ShownScore::mate has it, from BLACK's side.
  std::int32_t mate = 0;
  // The expected line after the move, the opponent's reply first.
  std::vector<Move> moves;
  // The key of the searched position; all zero when nothing was searched.
  hash::HashKey root_key;
  std::uint64_t node_count = 0;
  // Seconds the search took.
  double elapsed = 0.0;
  // The limit of the search's last root iteration (100 per nominal ply).
  std::int32_t root_limit = 0;
};

// The clock of one move request in milliseconds, as the game's clock reads at the request: the
// player's main time for the game, the part of it used, the byoyomi each move may take beyond the
// main time and the increment credited after each move; and what of this move's time is gone
// before the player is asked (from the moment the request was read: the way through the front
// end, the end of a search on the opponent's time).
struct MoveClock {
  std::int64_t mainTime = 0;
  std::int64_t used = 0;
  std::int64_t byoyomi = 0;
  std::int64_t increment = 0;
  std::int64_t spent = 0;

  std::int64_t remaining() const { return mainTime - used; }
  // The clock with `spent` counted as used: from the main time left first, then from a positive
  // byoyomi (down to 0 at most), and `spent` back to 0. Nothing spent (or less) changes nothing.
  MoveClock charged() const;
  bool operator==(const MoveClock&) const = default;
};

// The one interface through which the front end drives whatever chooses its moves. A player is
// told of every move played in the game (both sides', in order, after the move entered the
// game state) and of every take-back, and is asked for a move with the clock values. Players
// stack: a player may own another one and pass calls on to it, so every operation is virtual
// and a player is copied through clone().
class ComputerPlayer {
 public:
  ComputerPlayer() = default;
  virtual ~ComputerPlayer();

  // A new player of the same kind; the copy starts with speculative search not allowed.
  virtual std::unique_ptr<ComputerPlayer> clone() const = 0;
  virtual void pushMove(Move move) = 0;
  virtual void popMove() = 0;
  // Whether the move is acceptable in the game; players without a search accept anything.
  virtual bool isReasonableMove(const GameState& game, Move move, int threshold);
  // The move for the side to move in the game, on this clock.
  virtual MoveWithComment selectBestMove(const GameState& game, const MoveClock& clock) = 0;
  virtual void setInitialState(const state::SimpleState& initial);
  virtual void allowSpeculativeSearch(bool allowed);
  // Asks a running search to stop; whether the request was taken.
  virtual bool stopSearchNow();
  // Forgets a stop request kept from an earlier search, before the next one starts: a request
  // that came as a search was ending must not cut short the search of the next move. Players
  // that keep no request have nothing to forget.
  virtual void clearStopRequest();
  // The game is over for this player, and no search of it runs: what its searches were made with
  // (tables, checkmate searchers) goes back for the next game's player at once, rather than with
  // the player, which may go later. Players without a search have nothing to give back.
  virtual void giveBackSearchResources();

  bool speculativeSearchAllowed() const { return speculative_search_allowed_; }

 protected:
  // The flag is not carried over by copies: every clone starts without it.
  ComputerPlayer(const ComputerPlayer&) {}
  ComputerPlayer& operator=(const ComputerPlayer&) { return *this; }

  bool speculative_search_allowed_ = false;
};

// Resigns in every position.
class ResignPlayer : public ComputerPlayer {
 public:
  std::unique_ptr<ComputerPlayer> clone() const override;
  void pushMove(Move move) override;
  void popMove() override;
  MoveWithComment selectBestMove(const GameState& game, const MoveClock& clock) override;
};

// Plays a legal move drawn at random from the library's time-seeded generator (which is locked,
// so a player on the search thread may draw while other threads do); resigns when there is
// none.
class RandomPlayer : public ComputerPlayer {
 public:
  std::unique_ptr<ComputerPlayer> clone() const override;
  void pushMove(Move move) override;
  void popMove() override;
  MoveWithComment selectBestMove(const GameState& game, const MoveClock& clock) override;
};

}  // namespace zuk::game_playing

#endif

#ifndef ZUK_USI_CSA_GAME_LOG_H
#define ZUK_USI_CSA_GAME_LOG_H

#include "game/computer_player.h"
#include "game/csa_logger.h"
#include "game/sennichite.h"
#include "misc/own_files.h"
#include "state/simple_state.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace front_end {

// How the GUI says a game ended ("gameover win", "lose", "draw"), from the engine's side.
enum class GameResult { Win, Lose, Draw };

// What the engine knows of a game's last moments when the GUI ends it.
struct GameEnding {
  GameResult result = GameResult::Draw;
  zuk::Player engineSide = zuk::BLACK;
  // The side to move in the engine's record of the game.
  zuk::Player sideToMove = zuk::BLACK;
  // The engine's last answer declared the entering-king win.
  bool engineDeclaredWin = false;
  // The verdict on the last position of the engine's record.
  zuk::game_playing::Sennichite verdict;
};

// The CSA record of the games of one run, one file per game, each a whole record that any CSA
// reader reads alone: the first game under the name the "CSAFile" option gives, the second
// under that name with "-2" before its extension, and so on. A game is what the GUI plays from
// one "usinewgame" (or the first "go") to its "gameover": when the engine has to start a game
// afresh within it (a position that does not continue the game it played), the game's file is
// written again from its start. The name is taken when the game starts; a changed option
// names the next game's file.
//
// A record never replaces a file: each game's file is created (exclusively, so that engines
// sharing a directory never take the same name), and when its name is taken (by an earlier
// run, another engine, anything) the game takes the next free one of the same row ("-2",
// "-3", ... before the extension) and says so in an "info string"; the next game of the run is
// numbered on from there. A device named as the record ("/dev/null") is written to by every game
// of the run, and no name beside it is made. The game is written through the descriptor its file
// was created with, to its end: a new start within the game empties that file through it, so a
// link or another file put under the name meanwhile is never followed nor emptied. A name that
// is a directory, or ends in "/", or a block device (a disk, which a record would overwrite) is
// refused with a reason: the game goes unrecorded.
//
// Used by the command loop while no search thread runs (start, ending) and by the search thread
// while it plays (the moves); never by both at once.
class CsaGameLog {
 public:
  // A new start of the current game (or of a new one, after an ending): opens the file, writes
  // the header and the moves already played at 0 seconds. `fileName` is the option's value;
  // empty: no record for a new game. `lastIsGuess`: the last move is the opponent's reply the GUI
  // guesses for pondering, held back as opponentMove holds a guess.
  void start(const std::string& fileName, zuk::Player engineSide, const zuk::state::SimpleState& initial,
             const std::vector<zuk::Move>& moves, bool lastIsGuess = false);
  // A move stands in the record only once the game has seen it played: the opponent's move
  // when the GUI sends it (a guess to ponder on waits, as do the moves after it), the engine's
  // when its answer goes out as played (confirm). Moves held back are written by confirm, in
  // order and with the time each took, and dropped by the game's ending or a new start.
  void opponentMove(zuk::Move move, bool guess = false);
  void ownMove(const zuk::game_playing::MoveWithComment& answer);
  // Every move held back was played.
  void confirm();
  // Ends the current game's record with the ending line the logger can state for the result,
  // and flushes it; the next start begins the next game's file.
  void end(const GameEnding& ending);
  // "usinewgame": whatever follows is another game.
  void newGame();

  // The file of the game numbered `number` (from 1) of a run under the option's value.
  static std::string fileNameOfGame(const std::string& name, int number);

 private:
  // Creates the game's file under the first free name from the game's number on, sets path_ and
  // gameNumber_ to it and returns its descriptor; tells why and returns -1 (path_ left empty)
  // when no file can be had.
  int claimFile();
  // Tells the user why the game goes unrecorded; -1.
  int refuseFile(const std::string& reason);
  // Whole seconds since the last logged move, at least one.
  int secondsSinceLastMove();
  // Tells the user, once per file, that the record could not be written.
  void checkWritten(const std::string& path);

  struct HeldMove {
    zuk::game_playing::MoveWithComment answer;
    bool own;
    int seconds;
  };
  void write(const HeldMove& move);

  std::vector<HeldMove> held_;
  std::string name_;
  // The file the current game is written to, once created.
  std::string path_;
  int gameNumber_ = 0;
  bool gameOpen_ = false;
  bool writeFailureTold_ = false;
  std::unique_ptr<zuk::misc::DescriptorStream> stream_;
  std::unique_ptr<zuk::game_playing::CsaGameLogger> logger_;
  std::int64_t lastMoveTime_ = 0;
};

}  // namespace front_end

#endif

#ifndef ZUK_GAME_CSA_LOGGER_H
#define ZUK_GAME_CSA_LOGGER_H

#include "core/basic_type.h"
#include "game/sennichite.h"

#include <iosfwd>
#include <string>

namespace zuk::state {
class SimpleState;
}

namespace zuk::game_playing {

struct MoveWithComment;
class TimeKeeper;

// Writes the game being played as CSA record text while it is played, so that the file is a
// readable record at every moment, also when the program dies mid-game: whole lines only, and
// nearly every operation ends with a flush. The logger keeps no record of the game and checks
// nothing; the stream belongs to the caller and must outlive the logger.
//
// Texts may be given as C strings; a null pointer is written as an empty text, so that one bad
// argument cannot silence the rest of the log.
class CsaGameLogger {
 public:
  explicit CsaGameLogger(std::ostream& os);
  ~CsaGameLogger();
  CsaGameLogger(const CsaGameLogger&) = delete;
  CsaGameLogger& operator=(const CsaGameLogger&) = delete;

  // The two name lines, the board lines of the initial position and the date line.
  void writeHeader(const char* blackName, const char* whiteName, const state::SimpleState& initial);
  void writeHeader(const std::string& blackName, const std::string& whiteName, const state::SimpleState& initial);
  // The move's CSA text and a "T" line with the seconds it took.
  void pushMove(Move move, int seconds);
  // pushMove, then, when the answer carries an expected line, "'** " with the value and the
  // moves of the line.
  void pushMoveWithComment(const MoveWithComment& answer, int seconds);
  // A take-back.
  void popMove();
  // The game was broken off.
  void breakOff();
  // Game endings: the special line, who won, and the date.
  void resign(Player loser);
  void declareWin(Player winner);
  void sennichite(Sennichite verdict);
  // "'" and the winner's sign and " win".
  void writeWinner(Player winner);
  void inputError(const char* text);
  void writeCurrentDate();
  // "'" and the text.
  void writeComment(const char* text);
  void writeComment(const std::string& text);
  void writeLine(const char* text);
  void writeLine(const std::string& text);
  // "'time left " and both players' remaining seconds.
  void showTimeLeft(const TimeKeeper& keeper);

 private:
  // A line end: newline and flush.
  void endLine();
  void writeSign(Player player);

  std::ostream* os_;
};

}  // namespace zuk::game_playing

#endif

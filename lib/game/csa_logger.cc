#include "game/csa_logger.h"

#include "game/computer_player.h"
#include "game/time_keeper.h"
#include "record/csa.h"
#include "state/simple_state.h"

#include <ostream>
#include <sstream>

namespace zuk::game_playing {

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

CsaGameLogger::CsaGameLogger(std::ostream& os) : os_(&os) {}

CsaGameLogger::~CsaGameLogger() = default;

void CsaGameLogger::endLine() {
  *os_ << "\n";
  os_->flush();
}

void CsaGameLogger::writeSign(Player player) { printPlayer(*os_, player); }

void CsaGameLogger::writeHeader(const char* blackName, const char* whiteName, const state::SimpleState& initial) {
  *os_ << "N+" << orEmpty(blackName);
  endLine();
  *os_ << "N-" << orEmpty(whiteName);
  endLine();
  *os_ << initial;
  os_->flush();
  writeCurrentDate();
}

void CsaGameLogger::writeHeader(const std::string& blackName, const std::string& whiteName,
                                const state::SimpleState& initial) {
  writeHeader(blackName.c_str(), whiteName.c_str(), initial);
}

void CsaGameLogger::pushMove(Move move, int seconds) {
  record::csa::writeMove(*os_, move);
  endLine();
  *os_ << "T" << seconds;
  endLine();
}

void CsaGameLogger::pushMoveWithComment(const MoveWithComment& answer, int seconds) {
  pushMove(answer.move, seconds);
  if (answer.moves.empty()) return;
  *os_ << "'** " << answer.value;
  for (Move move : answer.moves) {
    *os_ << " ";
    record::csa::writeMove(*os_, move);
  }
  endLine();
}

void CsaGameLogger::popMove() {
  *os_ << "%MATTA";
  endLine();
}

void CsaGameLogger::breakOff() {
  *os_ << "%CHUDAN";
  endLine();
}

void CsaGameLogger::resign(Player loser) {
  *os_ << "%TORYO";
  endLine();
  writeWinner(alt(loser));
  writeCurrentDate();
}

void CsaGameLogger::declareWin(Player winner) {
  *os_ << "%KACHI";
  endLine();
  *os_ << "'declared by ";
  writeSign(winner);
  endLine();
  writeCurrentDate();
}

void CsaGameLogger::sennichite(Sennichite verdict) {
  // The verdict's text throws for a value outside 0..3; it is formed before anything is written,
  // so a bad value leaves no half-written ending in the log.
  std::ostringstream verdictText;
  verdictText << verdict;
  *os_ << "%SENNICHITE";
  endLine();
  *os_ << "'" << verdictText.str();
  endLine();
  if (verdict.hasWinner()) {
    writeWinner(verdict.winner());
  } else {
    *os_ << "'draw";
    endLine();
  }
  writeCurrentDate();
}

void CsaGameLogger::writeWinner(Player winner) {
  *os_ << "'";
  writeSign(winner);
  *os_ << " win";
  endLine();
}

void CsaGameLogger::inputError(const char* text) {
  *os_ << "'!!! input error: " << orEmpty(text);
  endLine();
}

void CsaGameLogger::writeCurrentDate() {
  // The date text ends with its own newline; no flush follows, the next line brings one. A clock
  // that cannot be read still ends the line, so that the next line is not swallowed by this one.
  const std::string date = currentCTime();
  *os_ << "'" << (date.empty() ? std::string("\n") : date);
}

void CsaGameLogger::writeComment(const char* text) {
  *os_ << "'" << orEmpty(text);
  endLine();
}

void CsaGameLogger::writeComment(const std::string& text) { writeComment(text.c_str()); }

void CsaGameLogger::writeLine(const char* text) {
  *os_ << orEmpty(text);
  endLine();
}

void CsaGameLogger::writeLine(const std::string& text) { writeLine(text.c_str()); }

void CsaGameLogger::showTimeLeft(const TimeKeeper& keeper) {
  *os_ << "'time left " << keeper.timeLeft(BLACK) << " " << keeper.timeLeft(WHITE);
  endLine();
}

}  // namespace zuk::game_playing

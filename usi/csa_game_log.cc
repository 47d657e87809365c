#include "csa_game_log.h"

#include "output.h"
#include "version.h"

#include "core/platform.h"
#include "misc/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace front_end {

using zuk::Player;

namespace {

// How many names a game's record tries, from the one it wants on, before it goes unrecorded.
constexpr int MostNamesTried = 100000;

// A device ("/dev/null") is written to as it always was: writing to it replaces no file. Only a
// character device: a block device holds a disk, which a record would overwrite.
bool isDevice(const struct stat& status) { return S_ISCHR(status.st_mode); }

bool namesDevice(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && isDevice(status);
}

// The name is looked at first (opening some devices acts on them), then what was opened, without
// waiting; -1 with errno set when it cannot be opened, ENODEV when what was opened is no device.
int openDevice(const std::string& path) {
  if (!namesDevice(path)) {
    errno = ENODEV;
    return -1;
  }
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !isDevice(status)) {
    ::close(descriptor);
    errno = ENODEV;
    return -1;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return descriptor;
}

}  // namespace

std::string CsaGameLog::fileNameOfGame(const std::string& name, int number) {
  if (number <= 1) return name;
  const std::string suffix = "-" + std::to_string(number);
  const std::size_t slash = name.find_last_of('/');
  const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  // A dot that starts the base name (".games") or lies in a directory name is no extension.
  if (dot == std::string::npos || dot <= baseStart) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

void CsaGameLog::start(const std::string& fileName, Player engineSide, const zuk::state::SimpleState& initial,
                       const std::vector<zuk::Move>& moves, bool lastIsGuess) {
  held_.clear();
  if (!gameOpen_) {
    // A new game: numbered on from the last game under the same name.
    if (fileName.empty()) {
      logger_.reset();
      stream_.reset();
      return;
    }
    gameNumber_ = fileName == name_ ? gameNumber_ + 1 : 1;
    name_ = fileName;
    path_.clear();
    gameOpen_ = true;
    writeFailureTold_ = false;
    logger_.reset();
    stream_ = std::make_unique<zuk::misc::DescriptorStream>(claimFile());
  } else if (!stream_) {
    // The game started without a record; it stays without one.
    return;
  } else {
    // A new start within the game writes the game's file again, through the descriptor it was
    // created with for the whole game: whatever its name leads to now is not touched.
    logger_.reset();
    stream_->restart();
  }
  const std::string path = path_.empty() ? fileNameOfGame(name_, gameNumber_) : path_;
  logger_ = std::make_unique<zuk::game_playing::CsaGameLogger>(*stream_);
  const char* otherName = "human";
  const bool black = engineSide == zuk::BLACK;
  logger_->writeHeader(black ? engineName : otherName, black ? otherName : engineName, initial);
  const std::size_t played = lastIsGuess && !moves.empty() ? moves.size() - 1 : moves.size();
  for (std::size_t i = 0; i < played; ++i) logger_->pushMove(moves[i], 0);
  if (played < moves.size()) held_.push_back(HeldMove{zuk::game_playing::MoveWithComment(moves.back()), false, 0});
  lastMoveTime_ = zuk::misc::nowMilliseconds();
  stream_->flush();
  checkWritten(path);
}

int CsaGameLog::claimFile() {
  const std::string wanted = fileNameOfGame(name_, gameNumber_);
  // A directory's name would only lead the games beside it ("dir-2", "/-2"): no record.
  const std::string refused = "cannot open the CSA record " + shownInput(name_) + ": ";
  if (name_.back() == '/') return refuseFile(refused + "the name ends in /, as only a directory's name does");
  if (zuk::misc::fileKindAt(name_) == zuk::misc::FileKind::Directory)
    return refuseFile(refused + "it is a directory, not a file");
  // A device takes every game of the run under its own name: the row's later names would be
  // files made beside it ("/dev/null-2"), which nobody named.
  if (namesDevice(name_)) {
    const int descriptor = openDevice(name_);
    if (descriptor < 0) return refuseFile(refused + zuk::misc::systemReason(errno));
    path_ = name_;
    return descriptor;
  }
  if (zuk::misc::fileKindAt(name_) == zuk::misc::FileKind::Device)
    return refuseFile(refused + "it is a block device, which a record is never written to");
  for (int number = gameNumber_; number < gameNumber_ + MostNamesTried; ++number) {
    const std::string path = fileNameOfGame(name_, number);
    // Created here or not at all: another engine, or another run, never loses a file to this one.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST)
      return refuseFile("cannot open the CSA record " + shownInput(path) + ": " + zuk::misc::systemReason(errno));
    if (descriptor < 0) descriptor = openDevice(path);
    if (descriptor < 0) continue;
    path_ = path;
    gameNumber_ = number;
    if (path != wanted)
      tellUser("the CSA record " + shownInput(wanted) + " exists: this game is written to " + shownInput(path));
    return descriptor;
  }
  return refuseFile("cannot open the CSA record " + shownInput(wanted) + ": the next " +
                    std::to_string(MostNamesTried) + " names of its row are taken");
}

int CsaGameLog::refuseFile(const std::string& reason) {
  // Said once per game, however often its file is written afresh: the game goes unrecorded.
  tellUser(reason);
  writeFailureTold_ = true;
  return -1;
}

void CsaGameLog::checkWritten(const std::string& path) {
  if (*stream_ || writeFailureTold_) return;
  writeFailureTold_ = true;
  const std::string failure = stream_->failure();
  tellUser("cannot write the CSA record " + shownInput(path) + (failure.empty() ? "" : " (" + failure + ")"));
}

int CsaGameLog::secondsSinceLastMove() {
  const std::int64_t now = zuk::misc::nowMilliseconds();
  const double seconds = std::floor(static_cast<double>(now - lastMoveTime_) / 1000.0);
  lastMoveTime_ = now;
  return std::max(1, static_cast<int>(seconds));
}

void CsaGameLog::opponentMove(zuk::Move move, bool guess) {
  if (!logger_) return;
  const HeldMove entry{zuk::game_playing::MoveWithComment(move), false, secondsSinceLastMove()};
  // The GUI sends a move, even a guess, only behind the ones it played: whatever was held back
  // stands.
  confirm();
  if (guess)
    held_.push_back(entry);
  else
    write(entry);
}

void CsaGameLog::ownMove(const zuk::game_playing::MoveWithComment& answer) {
  if (logger_) held_.push_back(HeldMove{answer, true, secondsSinceLastMove()});
}

void CsaGameLog::confirm() {
  for (const HeldMove& move : held_) write(move);
  held_.clear();
}

void CsaGameLog::write(const HeldMove& move) {
  if (!logger_) return;
  if (move.own)
    logger_->pushMoveWithComment(move.answer, move.seconds);
  else
    logger_->pushMove(move.answer.move, move.seconds);
}

void CsaGameLog::end(const GameEnding& ending) {
  held_.clear();
  if (!gameOpen_) return;
  gameOpen_ = false;
  if (!logger_) return;
  const Player engine = ending.engineSide;
  const Player other = zuk::alt(engine);
  if (ending.result == GameResult::Draw) {
    if (ending.verdict == zuk::game_playing::Sennichite::DRAW) {
      logger_->sennichite(ending.verdict);
    } else {
      // A draw other than by repetition (a move limit, a drawn entering-king count): the log
      // has no line for it, so the game is recorded as broken off and the result as a comment.
      logger_->breakOff();
      logger_->writeComment("draw");
      logger_->writeCurrentDate();
    }
  } else {
    const Player winner = ending.result == GameResult::Win ? engine : other;
    const Player loser = zuk::alt(winner);
    if (ending.engineDeclaredWin && winner == engine) {
      logger_->declareWin(engine);
    } else if (ending.sideToMove == loser) {
      // Mated, resigned, out of time or refused on its own turn: the record's resignation line
      // gives the game to the other side, as its readers take it.
      logger_->resign(loser);
    } else {
      // The loser has just moved (a move the GUI refused, a clock that ran out while the answer
      // was on its way): no ending line of the log says that; the winner is written as a comment.
      logger_->breakOff();
      logger_->writeWinner(winner);
      logger_->writeCurrentDate();
    }
  }
  stream_->flush();
  checkWritten(path_);
  logger_.reset();
  stream_.reset();
}

void CsaGameLog::newGame() {
  held_.clear();
  gameOpen_ = false;
}

}  // namespace front_end

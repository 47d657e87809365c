#include "match/referee.h"

#include "game/csa_logger.h"
#include "game/game_state.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/position_classifiers.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace match {

using namespace zuk;

namespace {

constexpr const char* ENDING_NAMES[ENDING_COUNT] = {
    "mate",         "resignation",    "declaration",       "repetition", "perpetual check",
    "illegal move", "pawn-drop mate", "wrong declaration", "time loss",  "no answer",
    "crash",        "move cap",       "double answer",
};

const char* sideName(Player side) { return side == BLACK ? "black" : "white"; }

std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string setoptionLine(const std::string& option) {
  const std::size_t equals = option.find('=');
  if (equals == std::string::npos) return "setoption name " + option;
  return "setoption name " + option.substr(0, equals) + " value " + option.substr(equals + 1);
}

// The depth and speed an "info" line reports; free text after "string" and the moves after
// "pv" are not read.
void readInfo(const std::string& line, std::optional<std::int64_t>& depth, std::optional<double>& nps) {
  const std::vector<std::string> words = wordsOf(line);
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i] == "string" || words[i] == "pv") return;
    try {
      if (words[i] == "depth") depth = std::stoll(words[i + 1]);
      if (words[i] == "nps") nps = std::stod(words[i + 1]);
    } catch (const std::exception&) {
      // A figure that is no number is not counted.
    }
  }
}

// What an engine answered, with the figures of the last "info" lines before it.
struct Answer {
  std::string move;
  std::string ponder;
  std::optional<std::int64_t> depth;
  std::optional<double> nps;
};

}  // namespace

const char* endingName(Ending ending) { return ENDING_NAMES[static_cast<int>(ending)]; }

bool isIllegalAnswer(Ending ending) {
  return ending == Ending::ILLEGAL_MOVE || ending == Ending::PAWN_DROP_MATE || ending == Ending::WRONG_DECLARATION ||
         ending == Ending::DOUBLE_ANSWER;
}

bool isTimeLoss(Ending ending) { return ending == Ending::TIME_LOSS || ending == Ending::NO_ANSWER; }

void ThinkFigures::addAnswer(std::int64_t thinkMs, std::int64_t allowanceMs, std::optional<std::int64_t> depth,
                             std::optional<double> nps) {
  ThinkFigures one;
  one.answers = 1;
  one.thinkMsSum = thinkMs;
  one.largestThinkMs = thinkMs;
  one.largestThinkAllowanceMs = allowanceMs;
  one.depthSum = depth.value_or(0);
  one.depthCount = depth.has_value();
  one.npsSum = nps.value_or(0);
  one.npsCount = nps.has_value();
  merge(one);
}

void ThinkFigures::merge(const ThinkFigures& other) {
  // Shares of the allowance compared without division: other / itsAllowance > largest / allowance.
  if (other.answers > 0 && (answers == 0 || other.largestThinkMs * largestThinkAllowanceMs >
                                                largestThinkMs * other.largestThinkAllowanceMs)) {
    largestThinkMs = other.largestThinkMs;
    largestThinkAllowanceMs = other.largestThinkAllowanceMs;
  }
  searches += other.searches;
  bestmoves += other.bestmoves;
  answers += other.answers;
  thinkMsSum += other.thinkMsSum;
  depthSum += other.depthSum;
  depthCount += other.depthCount;
  npsSum += other.npsSum;
  npsCount += other.npsCount;
  ponderHits += other.ponderHits;
  ponderMisses += other.ponderMisses;
  hitThinkMs += other.hitThinkMs;
  missThinkMs += other.missThinkMs;
  peakMemoryKb = std::max(peakMemoryKb, other.peakMemoryKb);
}

Opening parseOpening(const std::string& text) {
  std::string position = text;
  if (position.rfind("position ", 0) == 0) position = position.substr(9);
  Opening opening;
  try {
    record::usi::parse(position, opening.initial, opening.moves);
  } catch (const std::exception& error) {
    throw std::invalid_argument("opening refused: " + text + ": " + error.what());
  }
  const std::size_t movesAt = position.find(" moves");
  opening.base = position.substr(0, movesAt);
  return opening;
}

namespace {

// One game from the handshake to "quit".
class Game {
 public:
  Game(const GameRules& rules, MatchClock& clock, const Opening& opening, const Seat& black, const Seat& white,
       std::ostream& csa)
      : rules_(rules), clock_(clock), opening_(opening), game_(opening.initial), logger_(csa) {
    seats_[0] = &black;
    seats_[1] = &white;
    for (int i = 0; i < 2; ++i) {
      remainingMs_[i] = rules.time.mainMs;
      result_.sides[i].name = sideName(indexToPlayer(i));
    }
  }

  GameResult run() {
    const bool started = start(BLACK) && start(WHITE);
    logger_.writeHeader(result_.sides[0].name, result_.sides[1].name, opening_.initial);
    for (Move move : opening_.moves) {
      game_.pushMove(move);
      logger_.pushMove(move, 0);
      moveTexts_.push_back(record::usi::moveToStr(move));
    }
    if (started) {
      while (!ended_) playOne();
    }
    result_.moveCount = game_.moveCount();
    writeEnding();
    finish();
    return result_;
  }

 private:
  EngineLink& link(Player side) { return *seats_[playerToIndex(side)]->link; }
  SideFigures& figures(Player side) { return result_.sides[playerToIndex(side)]; }

  // The first ending stands: an engine that fails while being stopped after the game changes
  // nothing.
  void end(Ending ending, std::optional<Player> winner, const std::string& detail) {
    if (ended_) return;
    ended_ = true;
    result_.ending = ending;
    result_.winner = winner;
    result_.detail = detail;
  }

  // The side's engine lost before or while answering: its output closed or it said nothing in
  // time.
  void endBySilence(Player side, const EngineLine& line, const std::string& waitingFor, std::int64_t waitedMs) {
    if (line.status == EngineLine::CLOSED) {
      const std::string how = link(side).endText();
      end(Ending::CRASH, alt(side),
          std::string(sideName(side)) + " engine ended while " + waitingFor + (how.empty() ? "" : " (" + how + ")"));
    } else {
      end(Ending::NO_ANSWER, alt(side),
          std::string(sideName(side)) + " engine gave no " + waitingFor + " in " + std::to_string(waitedMs) + " ms");
      silent_[playerToIndex(side)] = true;
    }
  }

  // Reads lines until one starting with the word; false (the game ended) when none came.
  bool awaitWord(Player side, const std::string& word, std::int64_t timeoutMs) {
    const std::int64_t deadline = clock_.nowMs() + timeoutMs;
    for (;;) {
      const EngineLine line = link(side).readLine(deadline - clock_.nowMs());
      if (line.status != EngineLine::LINE) {
        endBySilence(side, line, "\"" + word + "\"", timeoutMs);
        return false;
      }
      const std::vector<std::string> words = wordsOf(line.text);
      if (words.empty()) continue;
      if (words[0] == word) return true;
      if (word == "usiok" && words.size() > 2 && words[0] == "id" && words[1] == "name")
        figures(side).name = line.text.substr(line.text.find("name") + 5);
    }
  }

  bool start(Player side) {
    link(side).send("usi");
    if (!awaitWord(side, "usiok", rules_.startTimeoutMs)) return false;
    for (const std::string& option : seats_[playerToIndex(side)]->options) link(side).send(setoptionLine(option));
    if (seats_[playerToIndex(side)]->ponder) link(side).send("setoption name USI_Ponder value true");
    link(side).send("isready");
    if (!awaitWord(side, "readyok", rules_.startTimeoutMs)) return false;
    link(side).send("usinewgame");
    return true;
  }

  std::string positionCommand() const {
    std::string command = "position " + opening_.base;
    if (!moveTexts_.empty()) command += " moves";
    for (const std::string& text : moveTexts_) command += " " + text;
    return command;
  }

  // The clock words of "go" and "go ponder".
  std::string clockWords() const {
    std::string command = "btime " + std::to_string(remainingMs_[0]) + " wtime " + std::to_string(remainingMs_[1]);
    if (rules_.time.incrementMs > 0) {
      const std::string increment = std::to_string(rules_.time.incrementMs);
      command += " binc " + increment + " winc " + increment;
    } else {
      command += " byoyomi " + std::to_string(rules_.time.byoyomiMs);
    }
    return command;
  }

  void playOne() {
    const Player side = game_.state().turn();
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(game_.state(), legal);
    if (legal.empty()) return end(Ending::MATE, alt(side), std::string(sideName(side)) + " is mated");
    if (game_.moveCount() >= rules_.maxMoves)
      return end(Ending::MOVE_CAP, std::nullopt, "move cap " + std::to_string(rules_.maxMoves));

    if (!startPondering(alt(side), legal)) return;
    Answer answer;
    std::int64_t elapsedMs = 0;
    if (!ask(side, answer, elapsedMs)) return;
    judge(side, answer, legal, elapsedMs);
  }

  // Reads up to "bestmove"; false when the engine ended or said nothing before the deadline
  // (the game is then over).
  bool readAnswer(Player side, std::int64_t deadline, std::int64_t waitMs, Answer& answer) {
    for (;;) {
      const EngineLine line = link(side).readLine(deadline - clock_.nowMs());
      if (line.status != EngineLine::LINE) {
        endBySilence(side, line, "bestmove", waitMs);
        return false;
      }
      const std::vector<std::string> words = wordsOf(line.text);
      if (words.empty()) continue;
      if (words[0] == "info") {
        readInfo(line.text, answer.depth, answer.nps);
        keepSearchLine(side, line.text);
      }
      if (words[0] != "bestmove") continue;
      ++figures(side).think.bestmoves;
      answer.move = words.size() > 1 ? words[1] : "";
      answer.ponder = words.size() > 3 && words[2] == "ponder" ? words[3] : "";
      return true;
    }
  }

  // Keeps the last lines of the side's current search, which the record shows when the
  // search loses on time.
  void keepSearchLine(Player side, const std::string& text) {
    std::vector<std::string>& lines = searchLines_[playerToIndex(side)];
    constexpr std::size_t KEPT_INFO_LINES = 12;
    // The first two lines (the position and "go") stay; the info lines roll.
    if (lines.size() >= 2 + KEPT_INFO_LINES) lines.erase(lines.begin() + 2);
    lines.push_back(text);
  }

  // A new search of the side's engine: the position and the "go" line it gets.
  void startSearch(Player side, const std::string& position, const std::string& go) {
    link(side).send(position);
    link(side).send(go);
    ++figures(side).think.searches;
    searchLines_[playerToIndex(side)] = {position, go};
  }

  // Reads whatever the engine wrote since its last answer, without waiting. A "bestmove" among
  // it answered no search: the engine loses (false), since a GUI would take it for the answer
  // to the "go" it is about to send. A closed output is left for that "go" to find.
  bool nothingLeftOver(Player side) {
    for (;;) {
      const EngineLine line = link(side).readLine(0);
      if (line.status != EngineLine::LINE) return true;
      const std::vector<std::string> words = wordsOf(line.text);
      if (words.empty() || words[0] != "bestmove") continue;
      ++figures(side).think.bestmoves;
      end(Ending::DOUBLE_ANSWER, alt(side),
          std::string(sideName(side)) + " engine answered again unasked: \"" + line.text + "\"");
      return false;
    }
  }

  // The engine that has just moved thinks on the move it expects, when it may and named a
  // legal one. False when the game ended instead.
  bool startPondering(Player side, const move_generation::MoveVector& opponentMoves) {
    const int index = playerToIndex(side);
    const std::string guess = guess_[index];
    guess_[index].clear();
    if (!seats_[index]->ponder || guess.empty()) return true;
    if (std::none_of(opponentMoves.begin(), opponentMoves.end(),
                     [&](Move move) { return record::usi::moveToStr(move) == guess; }))
      return true;
    if (!nothingLeftOver(side)) return false;
    startSearch(side, positionCommand() + (moveTexts_.empty() ? " moves " : " ") + guess, "go ponder " + clockWords());
    pondering_[index] = guess;
    return true;
  }

  // "stop" to a pondering engine and its answer read and set aside; false when it gave none.
  bool stopPondering(Player side) {
    pondering_[playerToIndex(side)].clear();
    link(side).send("stop");
    Answer discarded;
    return readAnswer(side, clock_.nowMs() + rules_.graceMs, rules_.graceMs, discarded);
  }

  // Asks the side to move for its answer: "ponderhit" when it pondered on the move just played,
  // else the position and "go". False when the game ended instead.
  bool ask(Player side, Answer& answer, std::int64_t& elapsedMs) {
    const int index = playerToIndex(side);
    const std::int64_t allowanceMs = remainingMs_[index] + rules_.time.byoyomiMs;
    const bool pondered = !pondering_[index].empty();
    const bool hit = pondered && pondering_[index] == moveTexts_.back();
    if (hit) {
      pondering_[index].clear();
      link(side).send("ponderhit");
      keepSearchLine(side, "ponderhit");
    } else {
      if (pondered && !stopPondering(side)) return false;
      if (!nothingLeftOver(side)) return false;
      startSearch(side, positionCommand(), "go " + clockWords());
    }
    const std::int64_t startMs = clock_.nowMs();
    if (!readAnswer(side, startMs + allowanceMs + rules_.graceMs, allowanceMs + rules_.graceMs, answer)) return false;
    elapsedMs = clock_.nowMs() - startMs;
    ThinkFigures& own = figures(side).think;
    own.addAnswer(elapsedMs, allowanceMs, answer.depth, answer.nps);
    result_.answers.push_back({game_.moveCount(), side, answer.move, elapsedMs, allowanceMs,
                               hit        ? "ponderhit"
                               : pondered ? "miss"
                                          : "go"});
    if (pondered) {
      (hit ? own.ponderHits : own.ponderMisses) += 1;
      (hit ? own.hitThinkMs : own.missThinkMs) += elapsedMs;
    }
    if (elapsedMs > allowanceMs) {
      end(Ending::TIME_LOSS, alt(side),
          std::string(sideName(side)) + " answered " + answer.move + " after " + std::to_string(elapsedMs) + " ms of " +
              std::to_string(allowanceMs) + " ms allowed");
      return false;
    }
    remainingMs_[index] = std::max<std::int64_t>(remainingMs_[index] - elapsedMs, 0) + rules_.time.incrementMs;
    return true;
  }

  void judge(Player side, const Answer& reply, const move_generation::MoveVector& legal, std::int64_t elapsedMs) {
    const std::string who = sideName(side);
    const std::string& answer = reply.move;
    if (answer == "resign") return end(Ending::RESIGNATION, alt(side), who + " resigned");
    if (answer == "win") {
      if (state::canDeclareWin(game_.state())) return end(Ending::DECLARATION, side, who + " declared a win");
      return end(Ending::WRONG_DECLARATION, alt(side), who + " declared a win without the right");
    }
    const auto found =
        std::find_if(legal.begin(), legal.end(), [&](Move move) { return record::usi::moveToStr(move) == answer; });
    if (found == legal.end()) {
      if (isPawnDropMate(answer))
        return end(Ending::PAWN_DROP_MATE, alt(side), who + " mated by a pawn drop " + answer);
      return end(Ending::ILLEGAL_MOVE, alt(side), who + " played an illegal move \"" + answer + "\"");
    }
    const Move move = *found;
    const game_playing::Sennichite verdict = game_.pushMove(move);
    logger_.pushMove(move, static_cast<int>(elapsedMs / 1000));
    moveTexts_.push_back(answer);
    guess_[playerToIndex(side)] = reply.ponder;
    ++figures(side).moves;
    verdict_ = verdict;
    if (verdict.isDraw()) return end(Ending::REPETITION, std::nullopt, "fourfold repetition");
    if (verdict.hasWinner())
      return end(Ending::PERPETUAL_CHECK, verdict.winner(),
                 std::string(sideName(alt(verdict.winner()))) + " repeated with perpetual check");
  }

  bool isPawnDropMate(const std::string& answer) const {
    if (answer.rfind("P*", 0) != 0) return false;
    try {
      const Move move = record::usi::strToMove(answer, game_.state());
      return game_.isIllegal(move) == game_playing::GameState::PAWN_DROP_CHECKMATE;
    } catch (const std::exception&) {
      return false;
    }
  }

  void writeEnding() {
    const std::optional<Player> winner = result_.winner;
    switch (result_.ending) {
      case Ending::RESIGNATION: logger_.resign(alt(*winner)); return;
      case Ending::DECLARATION: logger_.declareWin(*winner); return;
      case Ending::REPETITION:
      case Ending::PERPETUAL_CHECK: logger_.sennichite(verdict_); return;
      case Ending::MATE: logger_.writeLine("%TSUMI"); break;
      case Ending::ILLEGAL_MOVE:
      case Ending::PAWN_DROP_MATE:
      case Ending::WRONG_DECLARATION: logger_.writeLine("%ILLEGAL_MOVE"); break;
      case Ending::TIME_LOSS:
      case Ending::NO_ANSWER: logger_.writeLine("%TIME_UP"); break;
      case Ending::CRASH: logger_.breakOff(); break;
      case Ending::MOVE_CAP: logger_.writeLine("%HIKIWAKE"); break;
      case Ending::DOUBLE_ANSWER: logger_.writeLine("%ILLEGAL_MOVE"); break;
    }
    logger_.writeComment(result_.detail);
    // The evidence of a search that ran out of time: its position, its "go" and its last
    // "info" lines.
    if (isTimeLoss(result_.ending) && winner)
      for (const std::string& line : searchLines_[playerToIndex(alt(*winner))]) logger_.writeComment(line);
    if (winner)
      logger_.writeWinner(*winner);
    else
      logger_.writeComment("draw");
    logger_.writeCurrentDate();
  }

  // "gameover" and "quit" to both engines; how each ended goes into the record when it was not
  // a plain exit. Whatever an engine writes until it ends is read, so that an answer to "stop"
  // or "quit" still counts against its searches.
  void finish() {
    for (Player side : {BLACK, WHITE}) {
      const int index = playerToIndex(side);
      if (!pondering_[index].empty()) stopPondering(side);
      if (silent_[index]) link(side).send("stop");
      const char* outcome = !result_.winner ? "draw" : *result_.winner == side ? "win" : "lose";
      link(side).send(std::string("gameover ") + outcome);
      link(side).send("quit");
    }
    // Each engine has the whole wait to end, however long the other took.
    for (Player side : {BLACK, WHITE}) {
      const std::int64_t deadline = clock_.nowMs() + rules_.quitTimeoutMs;
      for (;;) {
        const EngineLine line = link(side).readLine(deadline - clock_.nowMs());
        if (line.status != EngineLine::LINE) break;
        const std::vector<std::string> words = wordsOf(line.text);
        if (!words.empty() && words[0] == "bestmove") ++figures(side).think.bestmoves;
      }
      link(side).finish(std::max<std::int64_t>(deadline - clock_.nowMs(), 0));
      figures(side).think.peakMemoryKb = link(side).peakMemoryKb();
      const std::string how = link(side).endText();
      if (!how.empty() && how != "exit status 0") logger_.writeComment(std::string(sideName(side)) + " engine " + how);
    }
  }

  const GameRules& rules_;
  MatchClock& clock_;
  const Opening& opening_;
  const Seat* seats_[2];
  // The move each engine expects next, from its last answer, and the move it ponders on.
  std::string guess_[2];
  std::string pondering_[2];
  game_playing::GameState game_;
  game_playing::CsaGameLogger logger_;
  std::vector<std::string> moveTexts_;
  std::int64_t remainingMs_[2];
  bool silent_[2] = {false, false};
  // The position, "go" and last "info" lines of each side's latest search.
  std::vector<std::string> searchLines_[2];
  bool ended_ = false;
  game_playing::Sennichite verdict_;
  GameResult result_;
};

}  // namespace

Referee::Referee(const GameRules& rules, MatchClock& clock) : rules_(rules), clock_(&clock) {}

GameResult Referee::play(const Opening& opening, const Seat& black, const Seat& white, std::ostream& csa) {
  return Game(rules_, *clock_, opening, black, white, csa).run();
}

}  // namespace match

#include "game/book_maker.h"

#include "game/book_writer.h"
#include "move_generation/all_moves.h"
#include "record/csa_record.h"
#include "record/record.h"
#include "record/usi.h"
#include "state/num_effect_state.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zuk::game_playing {
namespace {

struct Game {
  int line = 0;
  std::vector<Move> moves;
};

bool startsWith(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

bool isUsiLine(const std::string& line) {
  return startsWith(line, "position") || startsWith(line, "startpos") || startsWith(line, "sfen");
}

bool isBlank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// Every move allowed by the rules in the position it is played in, a pawn dropped to mate
// being no such move; throws std::invalid_argument naming the first that is not.
void checkLegal(const state::SimpleState& start, const std::vector<Move>& moves) {
  state::NumEffectState state(start);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    move_generation::MoveVector legal;
    move_generation::generateAllLegalMoves(state, legal);
    if (std::find(legal.begin(), legal.end(), moves[i]) == legal.end())
      throw std::invalid_argument("move " + std::to_string(i + 1) + " (" + record::usi::moveToStr(moves[i]) +
                                  ") is not allowed");
    state.makeMove(moves[i]);
  }
}

void checkStandardStart(const state::SimpleState& start) {
  if (!(CompactBoard(start) == CompactBoard(state::SimpleState(state::HIRATE))))
    throw std::invalid_argument("the game does not start from the standard initial position");
}

std::vector<Move> readUsiGame(std::string text) {
  if (startsWith(text, "position")) text.erase(0, 8);
  state::SimpleState start;
  std::vector<Move> moves;
  record::usi::parse(text, start, moves);
  checkStandardStart(start);
  checkLegal(start, moves);
  return moves;
}

std::vector<Move> readCsaGame(const std::string& text) {
  const record::csa::CsaString csa(text.c_str());
  const state::SimpleState start(csa.record().initialState());
  std::vector<Move> moves = csa.record().moves();
  checkStandardStart(start);
  checkLegal(start, moves);
  return moves;
}

// Reads the games of the text; the bad ones are reported and counted.
std::vector<Game> readGames(std::istream& input, std::ostream& messages, int& skipped) {
  std::vector<Game> games;
  std::string csaText;
  int csaLine = 0;
  auto take = [&](int line, auto&& read) {
    try {
      games.push_back(Game{line, read()});
    } catch (const std::exception& e) {
      messages << "line " << line << ": " << e.what() << ": skipped\n";
      ++skipped;
    }
  };
  auto endCsaRecord = [&] {
    if (csaLine != 0) take(csaLine, [&] { return readCsaGame(csaText); });
    csaText.clear();
    csaLine = 0;
  };
  std::string line;
  for (int number = 1; std::getline(input, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isUsiLine(line)) {
      endCsaRecord();
      take(number, [&] { return readUsiGame(line); });
    } else if (line == "/") {
      endCsaRecord();
    } else if (!isBlank(line)) {
      if (csaLine == 0) csaLine = number;
      csaText += line + "\n";
    }
  }
  endCsaRecord();
  return games;
}

void writeAtomically(const WeightedBookBuilder& builder, const std::string& outputFile) {
  const std::string temporary = outputFile + ".tmp" + std::to_string(::getpid());
  try {
    builder.writeFile(temporary);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  if (std::rename(temporary.c_str(), outputFile.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write the book " + outputFile);
  }
}

}  // namespace

BookMakingResult makeBook(std::istream& input, const std::string& outputFile, std::ostream& messages) {
  BookMakingResult result;
  const std::vector<Game> games = readGames(input, messages, result.skipped);
  result.games = static_cast<int>(games.size());
  if (games.empty()) return result;

  WeightedBookBuilder builder;
  // How many games played each move in each state: the move's weight.
  std::map<std::pair<int, std::int32_t>, int> playedCount;
  for (const Game& game : games) {
    int state = builder.startState();
    for (Move move : game.moves) {
      const int count = ++playedCount[{state, move.intValue()}];
      state = builder.addMove(state, move, count);
    }
  }
  writeAtomically(builder, outputFile);
  result.states = builder.stateCount();
  result.moves = builder.moveCount();
  return result;
}

}  // namespace zuk::game_playing

#include "game/book_maker.h"

#include "core/shown_words.h"
#include "game/book_writer.h"
#include "move_generation/all_moves.h"
#include "record/csa_record.h"
#include "record/record.h"
#include "record/usi.h"
#include "state/num_effect_state.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <istream>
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

// The next line of the text without its end, into `line`: false at the text's end. A line
// longer than MAX_GAMES_LINE_BYTES throws BookRefused once the bound is passed, so that a text
// without line ends (a device, a binary file) is never read further or held whole.
bool readLine(std::istream& input, std::string& line, int number) {
  line.clear();
  std::streambuf& text = *input.rdbuf();
  for (int c = text.sbumpc(); c != std::char_traits<char>::eof(); c = text.sbumpc()) {
    if (c == '\n') return true;
    if (line.size() == MAX_GAMES_LINE_BYTES)
      throw BookRefused("line " + std::to_string(number) + " is longer than " + std::to_string(MAX_GAMES_LINE_BYTES) +
                        " bytes: no games file holds such a line");
    line.push_back(static_cast<char>(c));
  }
  return !line.empty();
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
      // The parsers quote the words they refuse, which come from the games file as they are.
      messages << "line " << line << ": " << misc::shownWords(e.what()) << ": skipped\n";
      ++skipped;
    }
  };
  auto endCsaRecord = [&] {
    if (csaLine != 0) take(csaLine, [&] { return readCsaGame(csaText); });
    csaText.clear();
    csaLine = 0;
  };
  std::string line;
  for (int number = 1; readLine(input, line, number); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isUsiLine(line)) {
      endCsaRecord();
      take(number, [&] { return readUsiGame(line); });
    } else if (line == "/") {
      endCsaRecord();
    } else if (!isBlank(line)) {
      if (csaLine == 0) csaLine = number;
      if (csaText.size() + line.size() + 1 > MAX_CSA_RECORD_BYTES)
        throw BookRefused("the CSA record from line " + std::to_string(csaLine) + " is longer than " +
                          std::to_string(MAX_CSA_RECORD_BYTES) + " bytes at line " + std::to_string(number) +
                          ": no games file holds such a record");
      csaText += line;
      csaText += '\n';
    }
  }
  endCsaRecord();
  return games;
}

void refuseOutput(const std::string& outputFile) {
  const std::string refusal = bookOutputRefusal(outputFile);
  if (!refusal.empty()) throw BookRefused(refusal);
}

void writeAtomically(const WeightedBookBuilder& builder, const std::string& outputFile) {
  const std::string temporary = outputFile + ".tmp" + std::to_string(::getpid());
  try {
    builder.writeFile(temporary);
    // Again at the last moment: the reading may have taken long, and a rename replaces
    // whatever holds the name, a device too.
    refuseOutput(outputFile);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  if (std::rename(temporary.c_str(), outputFile.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write the book " + outputFile);
  }
}

const char* kindOf(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory: return "a directory";
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

}  // namespace

std::string bookOutputRefusal(const std::string& outputFile) {
  std::error_code error;
  // Through links: a link to a device is refused as the device is.
  const std::filesystem::file_status status = std::filesystem::status(outputFile, error);
  const std::filesystem::file_type type = status.type();
  // A link that leads nowhere counts as a new name: the book takes the link's place.
  if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular) return "";
  if (type == std::filesystem::file_type::none || type == std::filesystem::file_type::unknown)
    return outputFile + " cannot be inspected (" + error.message() + ")";
  return outputFile + " exists and is " + kindOf(type) + ", not a regular file: it is left as it is";
}

BookMakingResult makeBook(std::istream& input, const std::string& outputFile, std::ostream& messages) {
  refuseOutput(outputFile);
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

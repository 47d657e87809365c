#include "record/csa_record.h"

#include "record/piece_placement.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zuk::record::csa {
namespace {

bool isTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void trimRight(std::string& line) {
  while (!line.empty() && isTrailingSpace(line.back())) line.pop_back();
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

[[noreturn]] void rejectLine(const std::string& line) {
  std::cerr << "Illegal csa line " << line << "\n";
  throw CsaIOError("illegal csa line " + line);
}

// Set-up text may ask for squares off the board or for more pieces than the set holds; both
// are refused here, before the position is touched.
void placePiece(state::SimpleState& state, Player owner, Position square, Ptype ptype, const std::string& line) {
  if (const char* problem = placementProblem(state, owner, square, ptype))
    throw CsaIOError(std::string(problem) + " in csa line " + line);
  state.setPiece(owner, square, ptype);
}

// "P+" / "P-": groups of square and piece, "00" for the hand; "AL" gives the owner every
// piece not placed yet. A rest shorter than a group is ignored.
void parseHandOrSquares(state::SimpleState& state, const std::string& line) {
  const Player owner = charToPlayer(line[1]);
  for (std::size_t i = 2; i + 4 <= line.size(); i += 4) {
    const std::string code = line.substr(i + 2, 2);
    if (code == "AL") {
      state.putRemainingPiecesInHand(owner);
      continue;
    }
    const Position square = strToPosition(line.substr(i, 2));
    placePiece(state, owner, square, strToPtype(code), line);
  }
}

// "P1" .. "P9": the cells of files 9 to 1 of one rank, three characters each; a cell that
// starts with a blank is empty.
void parseRow(state::SimpleState& state, const std::string& line) {
  const int rank = line[1] - '0';
  for (std::size_t i = 2, cell = 0; i < line.size(); i += 3, ++cell) {
    if (line[i] == ' ') continue;
    const Player owner = charToPlayer(line[i]);
    const Ptype ptype = strToPtype(line.substr(i + 1, 2));
    // A tenth cell or rank 0 lands off the board; placePiece refuses it.
    placePiece(state, owner, Position(9 - static_cast<int>(cell), rank), ptype, line);
  }
}

void parsePositionLine(state::SimpleState& state, const std::string& line) {
  const char kind = line.at(1);
  if (kind == 'I')
    state.setUpHandicap(state::HIRATE);
  else if (kind == '+' || kind == '-')
    parseHandOrSquares(state, line);
  else if (kind >= '0' && kind <= '9')
    parseRow(state, line);
}

void parseTurnOrMove(RecordVisitor& visitor, const std::string& line) {
  state::SimpleState& state = *visitor.state();
  if (line.size() == 1) {
    state.setTurn(charToPlayer(line[0]));
    visitor.record()->setInitialState(state);
    state.recomputeHandsAndPawnFiles();
    return;
  }
  const Move move = strToMove(line, state);
  if (!state.isValidMove(move, true)) {
    std::cerr << "Illegal move ";
    move.print(std::cerr) << "\n";
    throw CsaIOError("illegal move " + line);
  }
  visitor.addMoveAndAdvance(move);
}

// The C library's atoi without its undefined overflow: out-of-range values are clamped.
int leadingInteger(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void parseResult(Record& record, Player turn, const std::string& line) {
  const RecordResult moverLoses = turn == BLACK ? RESULT_WHITE_WIN : RESULT_BLACK_WIN;
  const RecordResult moverWins = turn == BLACK ? RESULT_BLACK_WIN : RESULT_WHITE_WIN;
  if (startsWith(line, "%TORYO") || startsWith(line, "%ILLEGAL_MOVE"))
    record.setResult(moverLoses);
  else if (startsWith(line, "%SENNICHITE"))
    record.setResult(RESULT_SENNICHITE);
  else if (startsWith(line, "%KACHI"))
    record.setResult(moverWins);
  else if (startsWith(line, "%JISHOGI") || startsWith(line, "%HIKIWAKE"))
    record.setResult(RESULT_JISHOGI);
  else if (startsWith(line, "%+ILLEGAL_ACTION"))
    record.setResult(RESULT_WHITE_WIN);
  else if (startsWith(line, "%-ILLEGAL_ACTION"))
    record.setResult(RESULT_BLACK_WIN);
}

// "'**" value and expected line of the last move, replayed on a copy of the position after
// it. Moves that are not possible there are skipped; text that is no move at all ends the
// line, keeping what was read before.
void parseSearchInfo(MoveRecord& last, const state::SimpleState& state, const std::string& line) {
  Move reference = last.move();
  std::istringstream is(line.substr(3));
  int value = 0;
  std::vector<Move> moves;
  if (!(is >> value)) {
    value = 0;
  } else {
    state::SimpleState copy = state;
    std::string token;
    while (is >> token) {
      try {
        if (token == moveToStr(reference)) continue;
        Move move = Move::makePass(copy.turn());
        if (token != "%PASS") {
          move = strToMove(token, copy);
          reference = MOVE_INVALID;
          if (!copy.isValidMove(move, true)) continue;
        }
        moves.push_back(move);
        copy.makeMove(move);
        reference = MOVE_INVALID;
      } catch (const CsaIOError&) {
        std::cerr << "drop illegal move in comment " << token << "\n";
        break;
      } catch (const std::out_of_range&) {
        // A token too short to hold a move is no move either.
        std::cerr << "drop illegal move in comment " << token << "\n";
        break;
      }
    }
  }
  last.info().value = value;
  last.info().moves = std::move(moves);
}

void parseComment(RecordVisitor& visitor, const std::string& line) {
  if (line.size() < 3 || line[1] != '*') return;
  // Lines before the first move have no move to belong to and are dropped.
  MoveRecord* last = visitor.record()->moveRecord(visitor.lastMoveIndex());
  if (!last) return;
  if (line[2] == ' ') {
    std::string& comment = last->comment();
    if (!comment.empty()) comment += '\n';
    comment += line.substr(3);
  } else if (line[2] == '*') {
    parseSearchInfo(*last, *visitor.state(), line);
  }
}

void parseLine(RecordVisitor& visitor, const std::string& line) {
  Record& record = *visitor.record();
  switch (line[0]) {
    case '$': {
      std::string& attributes = record.attributeText();
      if (!attributes.empty()) attributes += '\n';
      attributes += line.substr(1);
      return;
    }
    case 'V': record.setVersion(line.substr(1)); return;
    case 'N':
      if (line.size() < 2 || (line[1] != '+' && line[1] != '-')) rejectLine(line);
      record.setPlayer(charToPlayer(line[1]), line.substr(2));
      return;
    case 'P': parsePositionLine(*visitor.state(), line); return;
    case '+':
    case '-': parseTurnOrMove(visitor, line); return;
    case 'T':
      // A time before the first move has no move to belong to.
      if (MoveRecord* last = record.moveRecord(visitor.lastMoveIndex())) last->setTime(leadingInteger(line.substr(1)));
      return;
    case '%': parseResult(record, visitor.state()->turn(), line); return;
    case '\'': parseComment(visitor, line); return;
    default: throw CsaIOError("unknown character in csaParseLine " + line);
  }
}

}  // namespace

void csaParseLine(const std::shared_ptr<RecordVisitor>& visitor, std::string line) {
  trimRight(line);
  if (line.empty()) return;
  try {
    parseLine(*visitor, line);
  } catch (const std::out_of_range&) {
    // A line too short for its fields ("P", "N", "+77") is malformed text like any other.
    throw CsaIOError("illegal csa line " + line);
  }
}

InputStream::InputStream(std::istream& is) : InputStream(is, std::make_shared<RecordVisitor>()) {}

InputStream::InputStream(std::istream& is, std::shared_ptr<RecordVisitor> visitor)
    : is_(is), visitor_(std::move(visitor)) {
  if (is_.fail()) {
    std::cerr << "InputStream::InputStream cannot read "
              << "\n";
    throw CsaIOError("InputStream::InputStream cannot read ");
  }
}

InputStream::~InputStream() = default;

void InputStream::load(Record* record) {
  state_.clear();
  visitor_->setRecord(record);
  visitor_->setState(&state_);
  std::string line;
  while (std::getline(is_, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    csaParseLine(visitor_, line);
  }
}

CsaFile::CsaFile(const std::string& fileName) {
  std::ifstream is(fileName);
  if (!is) {
    std::cerr << "CsaFile::CsaFile file cannot read " << fileName << "\n";
    throw CsaIOError("CsaFile::CsaFile file cannot read " + fileName);
  }
  InputStream(is).load(&record_);
}

CsaFile::~CsaFile() = default;

CsaString::CsaString(const char* text) : record_(std::make_unique<Record>()) {
  std::istringstream is{std::string(text)};
  InputStream(is).load(record_.get());
}

CsaString::~CsaString() = default;

}  // namespace zuk::record::csa

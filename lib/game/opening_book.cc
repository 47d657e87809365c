/*
 * Reads two on-demand opening book formats and converts positions to and from the compact board
 * form that identifies a book state. Every number in a book is a big-endian signed word, read
 * through readWordsAt at a computed offset, so only header values stay in memory and each query
 * reads just the records it needs. WeightedBook checks its header against the file's exact size
 * when it opens. Each query then checks the indices it reads against the header's counts before it
 * seeks, and stateIndex and parents walk the move graph from the start state by repeated moves and
 * compactBoard calls. WinCountBook follows the same pattern for the older layout, bounding its
 * move records by the file size instead of a stored count.
 */
#include "game/opening_book.h"

#include "core/base64.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <tuple>

namespace zuk::game_playing {
namespace {

// Byte sizes that match the layouts in the header: four header words, four words per state record,
// three words per weighted move record and two per win-count move record.
constexpr std::uint64_t HEADER_SIZE = 16;
constexpr std::uint64_t STATE_RECORD_SIZE = 16;
constexpr std::uint64_t MOVE_RECORD_SIZE = 12;
constexpr std::uint64_t WIN_COUNT_MOVE_RECORD_SIZE = 8;

// Byte 0 is the most significant; the cast turns a word with its top bit set into a negative
// value, so the bytes ff ff ff ff give -1.
std::int32_t fromBigEndian(const unsigned char* bytes) {
  const std::uint32_t value = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                              (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  return static_cast<std::int32_t>(value);
}

// Reads `count` words at the stream's position; false when the stream ends first.
bool readBigEndianWords(std::istream& is, std::size_t count, std::vector<std::int32_t>& words) {
  std::vector<unsigned char> bytes(count * 4);
  if (count > 0) is.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Needs the stream still good and every requested byte delivered; on a short read `words` is
  // left as it was.
  if (!is || static_cast<std::size_t>(is.gcount()) != bytes.size()) return false;
  words.resize(count);
  for (std::size_t i = 0; i < count; ++i) words[i] = fromBigEndian(&bytes[4 * i]);
  return true;
}

// Reads `count` words at `offset`; false when the file cannot give them.
bool readWordsAt(const misc::BoundedFile& file, std::uint64_t offset, std::size_t count,
                 std::vector<std::int32_t>& words) {
  std::vector<unsigned char> bytes(count * 4);
  // readAt answers the number of bytes it got, so anything short of the full request (end of file
  // or a failed read) is refused before `words` is touched.
  if (file.readAt(offset, reinterpret_cast<char*>(bytes.data()), bytes.size()) != bytes.size()) return false;
  words.resize(count);
  for (std::size_t i = 0; i < count; ++i) words[i] = fromBigEndian(&bytes[4 * i]);
  return true;
}

std::string unreadable(const char* what, std::uint64_t offset) {
  return std::string("cannot read the ") + what + " at byte " + std::to_string(offset);
}

// Why an opened book file is refused as damaged (not a regular file, larger than its format can
// hold): empty when it is open. A file that is not there or cannot be opened is said on
// std::cerr and thrown as std::runtime_error.
std::string refusalOf(const misc::BoundedFile& file, const char* prefix) {
  // An open file gives the empty string and the caller carries on; a not-regular or oversized file
  // gives its reason, which the caller throws as BookFormatError through its own fail.
  if (file.isOpen()) return "";
  const misc::BoundedFile::Refusal refusal = file.refusal();
  if (refusal == misc::BoundedFile::Refusal::NotRegular || refusal == misc::BoundedFile::Refusal::TooLarge)
    return file.reason();
  std::cerr << prefix << file.path() << std::endl;
  throw std::runtime_error(prefix + file.path());
}

// The hand sorts before the board; in the hand WHITE before BLACK, then by type; on the board
// the square byte, file * 16 + rank, already sorts by file and then rank.
std::tuple<int, int, int> orderKey(std::int32_t word) {
  // The low byte is the stored square, with 0 meaning the hand.
  const int square = word & 0xff;
  // Hand pieces get key (0, owner, type), so, for example, any WHITE piece in hand sorts before
  // any BLACK one and both before every board piece, whose first key element is 1.
  if (square == 0) return {0, CompactBoard::ownerOf(word) == WHITE ? 0 : 1, CompactBoard::ptypeOf(word)};
  // Board pieces differ only by square, so the third element is left at 0.
  return {1, square, 0};
}

// 164 bytes of binary form, so 1312 bits.
constexpr std::size_t BASE64_BITS = static_cast<std::size_t>(CompactBoard::BINARY_SIZE) * 8;

}  // namespace

// Turns the short-stream case of readBigEndianWords into BookFormatError.
std::int32_t readIntBigEndian(std::istream& is) {
  std::vector<std::int32_t> word;
  if (!readBigEndianWords(is, 1, word)) throw BookFormatError("book: stream ended inside a word");
  return word[0];
}

// --- CompactBoard ---------------------------------------------------------------------------

CompactBoard::CompactBoard(const state::SimpleState& position) : turn_(position.turn()) {
  pieces_.reserve(PIECE_COUNT);
  for (int number = 0; number < PIECE_COUNT; ++number)
    if (position.isPieceInUse(number)) pieces_.push_back(compactWord(position.pieceWord(number)));
  // Sorting drops any dependence on piece numbering, so == compares positions rather than
  // numberings.
  std::sort(pieces_.begin(), pieces_.end(), precedes);
}

std::int32_t CompactBoard::compactWord(Piece piece) {
  const std::uint32_t square = piece.square().uintValue();
  // The hand square 0 stays 0 and board squares are stored minus one, which lets them fit in the
  // low byte.
  const std::uint32_t stored = square == 0 ? 0u : square - 1u;
  // PtypeO goes to bits 16 and up; ownerOf reads it back by an arithmetic shift from bit 20,
  // ptypeOf from bits 16-19.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(piece.ptypeO()) << 16) | stored);
}

bool CompactBoard::isValidWord(std::int32_t word) {
  if ((word & 0xff00) != 0) return false;
  // An arithmetic shift, so a negative PtypeO comes back with its sign.
  const std::int32_t ptypeO = word >> 16;
  if (!isValidPtypeO(ptypeO) || !isPiece(static_cast<PtypeO>(ptypeO))) return false;
  const int stored = word & 0xff;
  // Adding one undoes compactWord's shift before the on-board test.
  return stored == 0 || Position::makeDirect(stored + 1).isOnBoard();
}

Position CompactBoard::squareOf(std::int32_t word) {
  const int stored = word & 0xff;
  return stored == 0 ? Position::STAND() : Position::makeDirect(stored + 1);
}

bool CompactBoard::precedes(std::int32_t a, std::int32_t b) { return orderKey(a) < orderKey(b); }

state::SimpleState CompactBoard::state() const {
  state::SimpleState position;
  position.clear();
  // Pieces go in vector order onto a cleared position, each with the owner, square and type
  // decoded from its word.
  for (const std::int32_t word : pieces_) position.setPiece(ownerOf(word), squareOf(word), ptypeOf(word));
  position.setTurn(turn_);
  // Run after every piece is placed, so hand and pawn-file data reflect the whole set.
  position.recomputeHandsAndPawnFiles();
  return position;
}

std::string CompactBoard::toBase64() const {
  if (pieces_.size() != PIECE_COUNT)
    throw std::invalid_argument("CompactBoard::toBase64: the board holds " + std::to_string(pieces_.size()) +
                                " pieces, not 40");
  boost::dynamic_bitset<> bits(BASE64_BITS);
  const std::size_t wordCount = PIECE_COUNT + 1;
  // Forty-one words, the turn last.
  for (std::size_t k = 0; k < wordCount; ++k) {
    const std::uint32_t word = static_cast<std::uint32_t>(k < PIECE_COUNT ? pieces_[k] : turn_);
    // Word k occupies bits (40 - k) * 32 upward: word 0 starts at bit 1280, the top 32 bits, and
    // the turn sits in bits 0-31.
    const std::size_t lowest = (wordCount - 1 - k) * 32;
    for (std::size_t bit = 0; bit < 32; ++bit) bits[lowest + bit] = ((word >> bit) & 1u) != 0;
  }
  return misc::encodeBase64(bits);
}

CompactBoard CompactBoard::fromBase64(const std::string& text) {
  const boost::dynamic_bitset<> bits = misc::decodeBase64(text);
  if (bits.size() != BASE64_BITS)
    throw std::invalid_argument("CompactBoard::fromBase64: not the text of a compact board: " + text);
  const std::size_t wordCount = PIECE_COUNT + 1;
  std::vector<std::int32_t> words(wordCount);
  for (std::size_t k = 0; k < wordCount; ++k) {
    std::uint32_t word = 0;
    const std::size_t lowest = (wordCount - 1 - k) * 32;
    // Rebuilds the word from its highest bit down, undoing the placement toBase64 uses.
    for (std::size_t bit = 32; bit-- > 0;) word = (word << 1) | (bits[lowest + bit] ? 1u : 0u);
    words[k] = static_cast<std::int32_t>(word);
  }
  const std::int32_t turn = words.back();
  words.pop_back();
  // The decoded words keep their text order and are not re-sorted, so == only matches a board
  // built from a position when the text was made from a sorted one.
  for (const std::int32_t word : words)
    if (!isValidWord(word))
      throw std::invalid_argument("CompactBoard::fromBase64: no piece has the word " + std::to_string(word));
  if (!isValidPlayer(turn))
    throw std::invalid_argument("CompactBoard::fromBase64: bad side to move " + std::to_string(turn));
  return CompactBoard(std::move(words), static_cast<Player>(turn));
}

bool operator<(const CompactBoard& a, const CompactBoard& b) {
  // Turn decides first; only boards with the same side to move compare their word vectors
  // lexicographically.
  if (a.turn_ != b.turn_) return a.turn_ < b.turn_;
  return a.pieces_ < b.pieces_;
}

CompactBoard readCompactBoard(std::istream& is) {
  std::vector<std::int32_t> words;
  // Forty words and the turn, 164 bytes; words stay in stored order, so matching a board built
  // from a position relies on the writer having stored them sorted.
  if (!readBigEndianWords(is, CompactBoard::PIECE_COUNT + 1, words))
    throw BookFormatError("book: stream ended inside a compact board");
  const std::int32_t turn = words.back();
  words.pop_back();
  for (const std::int32_t word : words)
    if (!CompactBoard::isValidWord(word))
      throw BookFormatError("book: compact board holds a word no piece has: " + std::to_string(word));
  if (!isValidPlayer(turn)) throw BookFormatError("book: compact board has a bad side to move " + std::to_string(turn));
  return CompactBoard(std::move(words), static_cast<Player>(turn));
}

// --- Book move words ---------------------------------------------------------------------------

Move bookMoveWordToMove(std::int32_t word) {
  const std::uint32_t w = static_cast<std::uint32_t>(word);
  const std::uint32_t fromByte = w & 0xff;
  const std::uint32_t toByte = (w >> 8) & 0xff;
  // Bits 24-31 are copied unchanged.
  std::uint32_t move = w & 0xff000000u;
  // Stored bit 19 becomes bit 23 and stored bits 20-23 become bits 16-19; stored bits 16-18 are
  // dropped.
  move |= ((w >> 19) & 1u) << 23;
  move |= ((w >> 20) & 15u) << 16;
  // A byte of 0xff has no square after it; masking keeps the carry out of the neighbouring
  // field, and the square 0 it leaves is refused by isValidBookMoveWord.
  move |= ((fromByte == 0 ? 0u : fromByte + 1u) & 0xffu) << 8;
  // The stored second byte is the destination and becomes the low byte.
  move |= (toByte == 0 ? 0u : toByte + 1u) & 0xffu;
  return Move::makeDirect(static_cast<std::int32_t>(move));
}

bool isValidBookMoveWord(std::int32_t word) {
  // The stored 0 is accepted as it stands; it converts to the Move word 0.
  if (word == 0) return true;
  const std::uint32_t fromByte = static_cast<std::uint32_t>(word) & 0xff;
  // The origin is tested on the raw byte, since conversion masks 0xff down to 0, which would pass
  // as a drop; the rest is left to the checks on the converted move.
  if (fromByte != 0 && !Position::makeDirect(static_cast<int>(fromByte) + 1).isOnBoard()) return false;
  const Move move = bookMoveWordToMove(word);
  if (!move.isValid() || !isPiece(move.ptype())) return false;
  // A capture field of PTYPE_EMPTY means no capture; anything else must be a real piece type.
  return move.capturePtype() == PTYPE_EMPTY || isPiece(move.capturePtype());
}

// --- WeightedBook ------------------------------------------------------------------------------

WeightedBook::WeightedBook(const std::string& fileName) : WeightedBook(misc::BoundedFile(fileName, MAX_FILE_BYTES)) {}

WeightedBook::WeightedBook(misc::BoundedFile file) : file_name_(file.path()), file_(std::move(file)) {
  // refusalOf either returns, gives a reason thrown here as BookFormatError, or throws
  // std::runtime_error itself.
  if (const std::string refusal = refusalOf(file_, "WeightedBook: open failed "); !refusal.empty()) fail(refusal);
  const std::uint64_t size = file_.size();
  // Word 0 is read but not used.
  const std::vector<std::int32_t> header = readWords(0, 4, "header");
  state_count_ = header[1];
  move_count_ = header[2];
  start_state_ = header[3];
  // Must be positive, since the start state has to be one of the states.
  if (state_count_ <= 0) fail("state count " + std::to_string(state_count_) + " is not positive");
  if (move_count_ < 0) fail("move count " + std::to_string(move_count_) + " is negative");
  if (start_state_ < 0 || start_state_ >= state_count_)
    fail("start state " + std::to_string(start_state_) + " is not one of the " + std::to_string(state_count_) +
         " states");
  // Computed in 64 bits, so counts up to INT32_MAX cannot overflow; for example S = 1 and M = 0
  // need 16 + 16 + 164 = 196 bytes.
  const std::uint64_t needed = boardsOffset() + static_cast<std::uint64_t>(state_count_) * CompactBoard::BINARY_SIZE;
  // Bytes past the last board are refused as a short file is: both say that the file is not the
  // book its header describes (cut short, or two books run together), and no query could tell.
  if (size != needed)
    fail("file holds " + std::to_string(size) + " bytes, its header promises " + std::to_string(needed));
}

WeightedBook::~WeightedBook() = default;

std::uint64_t WeightedBook::movesOffset() const {
  // The constructor has checked S positive, so this cannot wrap.
  return HEADER_SIZE + STATE_RECORD_SIZE * static_cast<std::uint64_t>(state_count_);
}

std::uint64_t WeightedBook::boardsOffset() const {
  return movesOffset() + MOVE_RECORD_SIZE * static_cast<std::uint64_t>(move_count_);
}

void WeightedBook::fail(const std::string& reason) const {
  throw BookFormatError("WeightedBook: " + file_name_ + ": " + reason);
}

// Every public query on a state index passes through here before readStateRecord computes an
// offset from it.
void WeightedBook::checkStateIndex(int stateIndex, const char* operation) const {
  if (stateIndex < 0 || stateIndex >= state_count_)
    throw std::out_of_range(std::string("WeightedBook::") + operation + ": state " + std::to_string(stateIndex) +
                            " is not one of the " + std::to_string(state_count_) + " states");
}

std::vector<std::int32_t> WeightedBook::readWords(std::uint64_t offset, std::size_t count, const char* what) {
  std::vector<std::int32_t> words;
  if (!readWordsAt(file_, offset, count, words)) fail(unreadable(what, offset));
  return words;
}

WeightedBook::StateRecord WeightedBook::readStateRecord(int stateIndex) {
  const std::vector<std::int32_t> words =
      readWords(HEADER_SIZE + STATE_RECORD_SIZE * static_cast<std::uint64_t>(stateIndex), 4, "state record");
  // Words in file order: first move record, move count, then the two counts.
  return StateRecord{words[0], words[1], words[2], words[3]};
}

std::vector<BookMove> WeightedBook::moves(int stateIndex, bool all) {
  checkStateIndex(stateIndex, "moves");
  const StateRecord record = readStateRecord(stateIndex);
  const std::string where = "state " + std::to_string(stateIndex) + ": ";
  if (record.move_count < 0) fail(where + "negative move count " + std::to_string(record.move_count));
  // Summed in 64 bits so a first move near INT32_MAX cannot overflow; for example first 10, count
  // 5 and M 14 fail because 15 > 14.
  if (record.first_move < 0 ||
      static_cast<std::int64_t>(record.first_move) + record.move_count > static_cast<std::int64_t>(move_count_))
    fail(where + "moves " + std::to_string(record.first_move) + " + " + std::to_string(record.move_count) +
         " lie outside the " + std::to_string(move_count_) + " move records");

  std::vector<BookMove> result;
  // No move records means no read at all.
  if (record.move_count == 0) return result;
  const std::vector<std::int32_t> words =
      readWords(movesOffset() + MOVE_RECORD_SIZE * static_cast<std::uint64_t>(record.first_move),
                3 * static_cast<std::size_t>(record.move_count), "move records");
  result.reserve(static_cast<std::size_t>(record.move_count));
  for (std::size_t i = 0; i < words.size(); i += 3) {
    const std::int32_t stored = words[i];
    const std::int32_t next = words[i + 1];
    const std::int32_t weight = words[i + 2];
    // The absolute record number: first_move plus the position within this state's run.
    const std::string record_name = "move record " + std::to_string(record.first_move + static_cast<int>(i / 3));
    // Each record in the range is validated, including those the weight filter drops next.
    if (!isValidBookMoveWord(stored)) fail(record_name + " holds no move: " + std::to_string(stored));
    if (next < 0 || next >= state_count_)
      fail(record_name + " leads to state " + std::to_string(next) + ", not one of the " +
           std::to_string(state_count_) + " states");
    // Only weight 0 is filtered out; negative weights are still returned when all is false.
    if (all || weight != 0) result.push_back(BookMove{bookMoveWordToMove(stored), next, weight});
  }
  return result;
}

CompactBoard WeightedBook::compactBoard(int stateIndex) {
  checkStateIndex(stateIndex, "compactBoard");
  const std::uint64_t offset = boardsOffset() + static_cast<std::uint64_t>(stateIndex) * CompactBoard::BINARY_SIZE;
  std::string bytes(CompactBoard::BINARY_SIZE, '\0');
  // The string shrinks to what was read, so a short read leaves a short stream that
  // readCompactBoard refuses.
  bytes.resize(file_.readAt(offset, bytes.data(), bytes.size()));
  std::istringstream stream(bytes);
  try {
    return readCompactBoard(stream);
  } catch (const BookFormatError& error) {
    // The stream error is rethrown with the file name and state index through fail, which never
    // returns.
    fail("board of state " + std::to_string(stateIndex) + ": " + error.what());
  }
}

state::SimpleState WeightedBook::board(int stateIndex) { return compactBoard(stateIndex).state(); }

int WeightedBook::firstCount(int stateIndex) {
  checkStateIndex(stateIndex, "firstCount");
  return readStateRecord(stateIndex).first_count;
}

int WeightedBook::secondCount(int stateIndex) {
  checkStateIndex(stateIndex, "secondCount");
  return readStateRecord(stateIndex).second_count;
}

int WeightedBook::stateIndex(const std::vector<Move>& moves) {
  int current = start_state_;
  for (const Move move : moves) {
    // Zero and negative weight records take part, and the first record whose whole Move word
    // matches decides the next state.
    const std::vector<BookMove> records = this->moves(current, true);
    const auto found =
        std::find_if(records.begin(), records.end(), [move](const BookMove& record) { return record.move == move; });
    if (found == records.end()) return -1;
    current = found->next_state;
  }
  return current;
}

int WeightedBook::stateIndex(const state::SimpleState& position, bool visitZero, Player player) {
  const CompactBoard target(position);
  // Tested apart because the loop below compares only successors when they are reached.
  if (compactBoard(start_state_) == target) return start_state_;

  // Every index pushed comes from a checked record, so the visited flags are never indexed out
  // of range. A state is expanded once: when it comes up again all its successors have been
  // seen, since the stack finishes them before it reaches the older copy.
  std::vector<char> visited(static_cast<std::size_t>(state_count_), 0);
  std::vector<int> stack{start_state_};
  while (!stack.empty()) {
    const int state = stack.back();
    stack.pop_back();
    if (visited[state]) continue;
    visited[state] = 1;
    // With visitZero false, weight-0 moves are dropped only at states where player is to move;
    // negative weights are always followed.
    const bool all = visitZero || player != compactBoard(state).turn();
    for (const BookMove& record : moves(state, all)) {
      // A visited state was already compared, as the start or when it was pushed, so it is skipped
      // without reading its board.
      if (visited[record.next_state]) continue;
      // Comparing at push time returns the target as soon as any reached state holds it; each
      // comparison reads a board from the file.
      if (compactBoard(record.next_state) == target) return record.next_state;
      stack.push_back(record.next_state);
    }
  }
  return -1;
}

std::vector<int> WeightedBook::parents(int stateIndex) {
  checkStateIndex(stateIndex, "parents");
  std::vector<int> result;
  // Returns empty for the start state even when moves lead back into it.
  if (stateIndex == start_state_) return result;
  std::vector<char> visited(static_cast<std::size_t>(state_count_), 0);
  std::vector<int> stack{start_state_};
  while (!stack.empty()) {
    const int state = stack.back();
    stack.pop_back();
    if (visited[state]) continue;
    visited[state] = 1;
    // Walks every state reachable from the start; states not reachable are never examined, so
    // their moves into the target are not counted.
    for (const BookMove& record : moves(state, true)) {
      // One entry per matching record, so two moves from the same state into the target list that
      // state twice.
      if (record.next_state == stateIndex) result.push_back(state);
      if (!visited[record.next_state]) stack.push_back(record.next_state);
    }
  }
  return result;
}

// --- WinCountBook ------------------------------------------------------------------------------

WinCountBook::WinCountBook(const std::string& fileName) : file_name_(fileName), file_(fileName, MAX_FILE_BYTES) {
  if (const std::string refusal = refusalOf(file_, "WinCountBook: open failed "); !refusal.empty()) fail(refusal);
  file_size_ = file_.size();
  state_count_ = readWords(0, 1, "header")[0];
  // Zero is allowed here, unlike in WeightedBook.
  if (state_count_ < 0) fail("state count " + std::to_string(state_count_) + " is negative");
  const std::uint64_t needed = 4 + STATE_RECORD_SIZE * static_cast<std::uint64_t>(state_count_);
  // Only a lower bound: bytes past the state table hold move records, whose number the file does
  // not store.
  if (file_size_ < needed)
    fail("file holds " + std::to_string(file_size_) + " bytes, its header promises " + std::to_string(needed));
}

WinCountBook::~WinCountBook() = default;

void WinCountBook::fail(const std::string& reason) const {
  throw BookFormatError("WinCountBook: " + file_name_ + ": " + reason);
}

std::vector<std::int32_t> WinCountBook::readWords(std::uint64_t offset, std::size_t count, const char* what) {
  std::vector<std::int32_t> words;
  if (!readWordsAt(file_, offset, count, words)) fail(unreadable(what, offset));
  return words;
}

std::vector<std::int32_t> WinCountBook::readStateRecord(int stateIndex) {
  if (stateIndex < 0 || stateIndex >= state_count_)
    throw std::out_of_range("WinCountBook: state " + std::to_string(stateIndex) + " is not one of the " +
                            std::to_string(state_count_) + " states");
  // Words in file order: first count, second count, move count, first move record.
  return readWords(4 + STATE_RECORD_SIZE * static_cast<std::uint64_t>(stateIndex), 4, "state record");
}

int WinCountBook::firstCount(int stateIndex) { return readStateRecord(stateIndex)[0]; }

int WinCountBook::secondCount(int stateIndex) { return readStateRecord(stateIndex)[1]; }

std::vector<std::pair<Move, int>> WinCountBook::moves(int stateIndex) {
  const std::vector<std::int32_t> record = readStateRecord(stateIndex);
  const std::int32_t count = record[2];
  const std::int32_t first = record[3];
  const std::string where = "state " + std::to_string(stateIndex) + ": ";
  if (count < 0) fail(where + "negative move count " + std::to_string(count));
  if (first < 0) fail(where + "negative first move " + std::to_string(first));
  // Computed in 64 bits; for example S = 2 puts the move table at byte 36, and first = 3 gives
  // offset 60.
  const std::uint64_t offset = 4 + STATE_RECORD_SIZE * static_cast<std::uint64_t>(state_count_) +
                               WIN_COUNT_MOVE_RECORD_SIZE * static_cast<std::uint64_t>(first);
  // The file has no move count of its own: its size bounds the records.
  if (offset + WIN_COUNT_MOVE_RECORD_SIZE * static_cast<std::uint64_t>(count) > file_size_)
    fail(where + "moves " + std::to_string(first) + " + " + std::to_string(count) + " lie beyond the file's end");

  std::vector<std::pair<Move, int>> result;
  if (count == 0) return result;
  const std::vector<std::int32_t> words = readWords(offset, 2 * static_cast<std::size_t>(count), "move records");
  result.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < words.size(); i += 2) {
    // Every next state is checked against S before it is returned.
    if (words[i + 1] < 0 || words[i + 1] >= state_count_)
      fail(where + "a move leads to state " + std::to_string(words[i + 1]) + ", not one of the " +
           std::to_string(state_count_) + " states");
    // The Move word is taken as stored, with no conversion.
    result.emplace_back(Move::makeDirect(words[i]), words[i + 1]);
  }
  return result;
}

}  // namespace zuk::game_playing

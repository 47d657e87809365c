#ifndef ZUK_GAME_OPENING_BOOK_H
#define ZUK_GAME_OPENING_BOOK_H

#include "core/basic_type.h"
#include "core/platform.h"
#include "state/simple_state.h"

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuk::game_playing {

// A book file whose contents cannot be what a book writer wrote: of another size than its
// header promises, a negative count, an index outside its table, a square or piece type that
// does not exist. The book is read on demand, so the error can come from any query, not only
// from opening.
class BookFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Book files store every number as a signed 32-bit word, most significant byte first. A stream
// that ends before four bytes could be read throws BookFormatError.
std::int32_t readIntBigEndian(std::istream& is);

// A position reduced to what identifies it for the book: the forty pieces as compact words
// (the piece word without its piece number, square minus one) in one fixed order, plus the side
// to move. Two positions with the same pieces on the same squares and in the same hands give
// equal boards whatever numbers their pieces carry, so a position reached by another move
// order, or read from another text, still finds its book state.
//
// Piece order: pieces in hand first, WHITE's before BLACK's, each by ascending Ptype; then the
// pieces on the board by file, and within a file by rank. Equal keys mean identical words, so
// the order fixes the sequence.
class CompactBoard {
 public:
  static constexpr int PIECE_COUNT = 40;
  // 40 piece words and the side to move, four bytes each.
  static constexpr int BINARY_SIZE = (PIECE_COUNT + 1) * 4;

  // No pieces, BLACK to move.
  CompactBoard() = default;
  // The pieces in use in the position (all forty in any complete one) and its side to move.
  explicit CompactBoard(const state::SimpleState& position);

  const std::vector<std::int32_t>& pieces() const { return pieces_; }
  Player turn() const { return turn_; }

  // The position these pieces make, BLACK's pieces and WHITE's placed in vector order. A board
  // that holds more pieces of a kind than a game has, or two unpromoted pawns of one player on
  // a file, throws record::csa::CsaIOError as setting up any such position does.
  state::SimpleState state() const;

  // The binary form (40 piece words, then the turn: 0 BLACK, -1 WHITE) as one bit set, first
  // word in the most significant 32 bits, in URL-safe base64. Needs all forty pieces
  // (std::invalid_argument otherwise).
  std::string toBase64() const;
  // The inverse. Text that is not the base64 form of 164 bytes, or that holds a word no piece
  // has or a turn other than 0 and -1, throws std::invalid_argument.
  static CompactBoard fromBase64(const std::string& text);

  // The compact word of a piece: PtypeO in bits 16-31, square minus one in bits 0-7 (0 in hand).
  static std::int32_t compactWord(Piece piece);
  // Whether a word can stand for a piece: a piece type with an owner, zero bits 8-15, and a
  // square byte that is 0 (in hand) or one of the 81 squares minus one.
  static bool isValidWord(std::int32_t word);
  static Player ownerOf(std::int32_t word) { return static_cast<Player>(word >> 20); }
  static Ptype ptypeOf(std::int32_t word) { return static_cast<Ptype>((word >> 16) & 15); }
  // The square of a word: byte 0 plus one, or the hand (0) when byte 0 is 0.
  static Position squareOf(std::int32_t word);
  // The piece order above.
  static bool precedes(std::int32_t a, std::int32_t b);

  // For ordered containers (a book writer keys its states by board): turn first, then the words
  // in sequence. No meaning beyond being a strict total order.
  friend bool operator<(const CompactBoard& a, const CompactBoard& b);
  friend bool operator==(const CompactBoard& a, const CompactBoard& b) {
    return a.turn_ == b.turn_ && a.pieces_ == b.pieces_;
  }

  // Binary form as stored in a book (see book_writer.h for the writer).
  friend CompactBoard readCompactBoard(std::istream& is);

 private:
  CompactBoard(std::vector<std::int32_t> pieces, Player turn) : pieces_(std::move(pieces)), turn_(turn) {}

  std::vector<std::int32_t> pieces_;
  Player turn_ = BLACK;
};

// Reads the 164-byte binary form in stored order (no sorting). A short stream, a word that no
// piece has or a turn other than 0 and -1 throws BookFormatError.
CompactBoard readCompactBoard(std::istream& is);

// Book moves store origin and destination the other way round from the Move word and shifted
// down by one square; see moveToBookMoveWord in book_writer.h for the layout. The stored word 0
// becomes the Move word 0, which has no destination.
Move bookMoveWordToMove(std::int32_t word);
// Whether a stored word is 0 or converts to a move a book can hold: destination on the board,
// origin on the board or a drop, a moving piece type with its owner, nothing or a piece other
// than a king captured.
bool isValidBookMoveWord(std::int32_t word);

// One move record of a book state: the move, the state it leads to and its weight. Tracers
// choose among positive weights only; zero and negative weights mark moves the book knows but
// does not recommend.
struct BookMove {
  Move move;
  std::int32_t next_state = 0;
  std::int32_t weight = 0;
};

// The weighted opening book, read on demand: the file stays open, only its four header numbers
// live in memory, and each query seeks to the records it needs. A book of any size costs the same
// memory, and the engine reads a few records per move.
//
// File layout (offsets in bytes, big-endian signed words):
//   0                       a word the reader skips
//   4, 8, 12                S (states), M (move records), the start state
//   16 + 16 i               state i: first move record, move count, two counts the engine
//                           never reads
//   16 + 16 S + 12 j        move j: stored move word, next state, weight
//   16 + 16 S + 12 M + 164 i  compact board of state i
//
// Everything read is checked before it is used: the header against the file's size, each state's
// move range against M, each next state against S, every move word and compact board against the
// squares and piece types that exist. A violation throws BookFormatError naming the file; no
// query reads outside the file or indexes outside a table by a number taken from it.
//
// Each query reads at its own offset; a book is still used from one thread at a time.
class WeightedBook {
 public:
  // The most bytes a book can take by the layout above: S and M are signed words, at most
  // 2^31 - 1 each (about 412 GB).
  static constexpr std::uint64_t MAX_FILE_BYTES =
      16 + (16 + 12 + std::uint64_t{CompactBoard::BINARY_SIZE}) * std::uint64_t{INT32_MAX};

  // Opens the file (misc::BoundedFile, at most MAX_FILE_BYTES) and reads its header. A file that
  // cannot be opened writes "WeightedBook: open failed " and the name to std::cerr and throws
  // std::runtime_error with that text; a file that is not a regular file (refused before it is
  // opened) or larger than MAX_FILE_BYTES, a header that is short, holds negative counts, a start
  // state outside the states, or promises more or fewer bytes than the file holds throws
  // BookFormatError.
  explicit WeightedBook(const std::string& fileName);
  // The same on a file already opened (or refused) by its caller, who tells why it was not.
  explicit WeightedBook(misc::BoundedFile file);
  WeightedBook(const WeightedBook&) = delete;
  WeightedBook& operator=(const WeightedBook&) = delete;
  ~WeightedBook();

  // The move records of a state in file order; with all false only those whose weight is not 0.
  // A state index outside 0 .. S-1 throws std::out_of_range.
  std::vector<BookMove> moves(int stateIndex, bool all = true);
  int startState() const { return start_state_; }
  int stateCount() const { return state_count_; }
  int moveCount() const { return move_count_; }
  const std::string& fileName() const { return file_name_; }

  CompactBoard compactBoard(int stateIndex);
  // The state's compact board as a position.
  state::SimpleState board(int stateIndex);
  // The third and fourth words of a state record, which the book keeps for its writers.
  int firstCount(int stateIndex);
  int secondCount(int stateIndex);

  // The state reached by playing the moves from the start state, each matched against every
  // record of the current state (zero weights included) by its whole word; -1 when one is not
  // there. No moves: the start state.
  int stateIndex(const std::vector<Move>& moves);
  // The state whose compact board equals the position's, found by a depth-first walk from the
  // start state; -1 when none. With visitZero false, a state's zero-weight moves are followed
  // only when its side to move differs from player.
  int stateIndex(const state::SimpleState& position, bool visitZero = true, Player player = BLACK);
  // The states that have a move into the state (one entry per such move, so a state can appear
  // more than once); empty for the start state.
  std::vector<int> parents(int stateIndex);

 private:
  struct StateRecord {
    std::int32_t first_move;
    std::int32_t move_count;
    std::int32_t first_count;
    std::int32_t second_count;
  };

  void checkStateIndex(int stateIndex, const char* operation) const;
  StateRecord readStateRecord(int stateIndex);
  // Seeks and reads `count` words; any failure throws BookFormatError naming `what`.
  std::vector<std::int32_t> readWords(std::uint64_t offset, std::size_t count, const char* what);
  [[noreturn]] void fail(const std::string& reason) const;

  std::uint64_t movesOffset() const;
  std::uint64_t boardsOffset() const;

  std::string file_name_;
  misc::BoundedFile file_;
  std::int32_t state_count_ = 0;
  std::int32_t move_count_ = 0;
  std::int32_t start_state_ = 0;
};

// The older book format with two counts per state and moves stored as Move words; kept readable
// for tools, the engine does not use it. Checked as WeightedBook is.
//   0            S
//   4 + 16 i     state i: first count, second count, move count, first move record
//   4 + 16 S + 8 j  move j: Move word, next state
class WinCountBook {
 public:
  // The most bytes a book can take: S, a first move record and a move count are signed words.
  static constexpr std::uint64_t MAX_FILE_BYTES = 4 + (16 + 8 * 2) * std::uint64_t{INT32_MAX};

  // Opening failures as for WeightedBook, with "WinCountBook: open failed ".
  explicit WinCountBook(const std::string& fileName);
  WinCountBook(const WinCountBook&) = delete;
  WinCountBook& operator=(const WinCountBook&) = delete;
  ~WinCountBook();

  int stateCount() const { return state_count_; }
  int firstCount(int stateIndex);
  int secondCount(int stateIndex);
  // (move, next state) in file order.
  std::vector<std::pair<Move, int>> moves(int stateIndex);

 private:
  std::vector<std::int32_t> readWords(std::uint64_t offset, std::size_t count, const char* what);
  std::vector<std::int32_t> readStateRecord(int stateIndex);
  [[noreturn]] void fail(const std::string& reason) const;

  std::string file_name_;
  misc::BoundedFile file_;
  std::uint64_t file_size_ = 0;
  std::int32_t state_count_ = 0;
};

}  // namespace zuk::game_playing

#endif

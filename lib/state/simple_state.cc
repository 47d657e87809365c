/*
 * Implements SimpleState's set-up, one-way moves, comparison, copying, text output and self-check.
 * Set-up runs clear(), then one setPiece() per piece, which takes the lowest free number of the
 * piece's basic type and fills the board, piece array, used mask and stand mask.
 * recomputeHandsAndPawnFiles() then derives the hand counts and the pawn files. The move routines
 * keep all of these in step, and isConsistent() checks them against each other.
 */
#include "state/simple_state.h"

#include "core/assert.h"
#include "core/board_table.h"
#include "core/csa_names.h"
#include "core/ptype_table.h"

#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace zuk::state {
namespace {

using record::csa::CsaIOError;

// The pieces of basic type t within mask.
PieceMask selectType(PieceMask mask, Ptype t) {
  // Keeps the bits of mask inside t's number range as PtypeTable gives it; with the fixed
  // numbering, PAWN selects numbers 0-17 and ROOK 38-39.
  return mask.selectBits(PtypeTable::maskIndex(t), PtypeTable::maskBits(t));
}

// Reports a refused set-up on the error stream and throws the same text: a failed set-up must
// never look like a usable position. Values outside their type's range are written as numbers.
[[noreturn]] void failSetPiece(const std::string& reason, Player owner, Position square, Ptype ptype) {
  std::ostringstream text;
  text << "zuk::SimpleState::setPiece! " << reason << ' ';
  // Each value is checked before printing so that an out-of-range value is written as a number
  // instead of going to a printer for valid values.
  if (isValidPtype(ptype))
    printPtype(text, ptype);
  else
    text << static_cast<int>(ptype);
  text << ' ';
  if (square.isValid())
    square.print(text);
  else
    text << square.index();
  text << ' ';
  if (isValidPlayer(owner))
    printPlayer(text, owner);
  else
    text << static_cast<int>(owner);
  std::cerr << text.str() << '\n';
  throw CsaIOError(text.str());
}

}  // namespace

SimpleState::SimpleState() {
  for (Piece& cell : board_) cell = PIECE_EMPTY;
  for (Piece& piece : pieces_) piece = PIECE_EMPTY;
  clear();
}

SimpleState::SimpleState(Handicap h) : SimpleState() { setUpHandicap(h); }

SimpleState::~SimpleState() = default;

void SimpleState::clear() {
  turn_ = BLACK;
  // Every cell first becomes an edge; only the 81 squares are then opened.
  for (Piece& cell : board_) cell = PIECE_EDGE;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) board_[Position(x, y).index()] = PIECE_EMPTY;
  // Words of slots out of use are meaningless; emptying them keeps a reused object from
  // carrying a stale king into the hash key or the consistency check.
  for (Piece& piece : pieces_) piece = PIECE_EMPTY;
  for (int p = 0; p < PLAYER_SIZE; ++p) {
    standMask_[p].clearAll();
    pawnMask_[p] = 0;
    for (std::int8_t& count : standCount_[p]) count = 0;
  }
  usedMask_.clearAll();
}

void SimpleState::setPiece(Player owner, Position square, Ptype ptype) {
  // The checks run in this order (owner, type, square, occupancy), so a call with several faults
  // reports the first of them.
  if (!isValidPlayer(owner)) failSetPiece("not a player", owner, square, ptype);
  if (!isValidPtype(ptype) || !isPiece(ptype)) failSetPiece("not a piece type", owner, square, ptype);
  if (!square.isValid()) failSetPiece("not a square", owner, square, ptype);
  if (!square.isPieceStand() && !boardWord(square).isEmptyCell())
    failSetPiece("square is not empty", owner, square, ptype);

  const Ptype basic = unpromote(ptype);
  int number = -1;
  if (basic == KING) {
    // Each owner has one fixed king slot, so a second king for the same owner finds it used and
    // fails.
    number = Piece::kingNumber(owner);
    if (usedMask_.test(number)) number = -1;
  } else {
    const PieceMask free = selectType(~usedMask_, basic);
    // A promoted piece takes a slot of its unpromoted kind: the first +R placed gets 38, the next
    // 39, and a third fails.
    if (free.any()) number = free.lowestNumber();
  }
  if (number < 0) failSetPiece("maybe too many pieces", owner, square, ptype);

  usedMask_.set(number);
  const Piece piece(owner, ptype, number, square);
  pieces_[number] = piece;
  if (square.isPieceStand()) {
    // Only the mask is set here; the hand count stays stale until recomputeHandsAndPawnFiles().
    standMask_[playerToIndex(owner)].set(number);
  } else {
    board_[square.index()] = piece;
    // Only unpromoted pawns mark their file; a promoted pawn does not count toward two pawns on a
    // file.
    if (ptype == PAWN) pawnMask_[playerToIndex(owner)] |= fileBit(square);
  }
}

void SimpleState::putRemainingPiecesInHand(Player player) {
  const Player opponent = alt(player);
  // The type of each slot comes from the fixed numbering, so the hand receives exactly the pieces
  // never placed, e.g. three unplaced pawns become three pawns in hand.
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (usedMask_.test(number)) continue;
    usedMask_.set(number);
    standMask_[playerToIndex(player)].set(number);
    const Player owner = number == Piece::kingNumber(opponent) ? opponent : player;
    pieces_[number] = Piece(owner, PieceNumberPtypeTable::ptype(number), number, Position::STAND());
  }
}

void SimpleState::countHands() {
  for (Ptype t : PieceStand::order)
    for (int p = 0; p < PLAYER_SIZE; ++p)
      standCount_[p][t - KING] = static_cast<std::int8_t>(selectType(standMask_[p], t).countBit());
}

void SimpleState::rebuildPawnFiles() {
  pawnMask_[0] = pawnMask_[1] = 0;
  // Only the pawn number range is scanned; pawns in hand, promoted pawns and unused slots are
  // skipped.
  for (int number = PtypeTable::indexMin(PAWN); number < PtypeTable::indexLimit(PAWN); ++number) {
    if (!usedMask_.test(number)) continue;
    const Piece piece = pieces_[number];
    if (!piece.isOnBoard() || piece.ptype() != PAWN) continue;
    std::uint32_t& files = pawnMask_[playerToIndex(piece.owner())];
    // For example, BLACK pawns on 7g and 7c both set bit 7, so the second one throws.
    if (files & fileBit(piece.square())) throw CsaIOError("2FU!");
    files |= fileBit(piece.square());
  }
}

void SimpleState::recomputeHandsAndPawnFiles() {
  countHands();
  rebuildPawnFiles();
}

void SimpleState::setUpHandicap(Handicap h) {
  // Clearing comes before the handicap test, so an unsupported handicap leaves an empty position
  // when it throws.
  clear();
  if (h != HIRATE) {
    std::cerr << "unsupported handicap\n";
    throw std::runtime_error("unsupported handicap");
  }
  // The order of placement fixes the piece numbers that other code (books, tests) relies on.
  for (int x = 9; x >= 1; --x) {
    // Pawns alternate BLACK and WHITE from file 9 down, so BLACK's pawn on 9g is number 0, WHITE's
    // on 9c is 1, and so on up to 17.
    setPiece(BLACK, Position(x, 7), PAWN);
    setPiece(WHITE, Position(x, 3), PAWN);
  }
  const Ptype backRank[] = {LANCE, KNIGHT, SILVER, GOLD};
  // Each back-rank type goes on the near file and its mirror file, BLACK before WHITE, e.g. the
  // lances on 1i, 9i, 1a and 9a take numbers 32-35 in that order.
  for (int i = 0; i < 4; ++i) {
    const Ptype t = backRank[i];
    const int nearFile = i + 1;
    const int farFile = 9 - i;
    setPiece(BLACK, Position(nearFile, 9), t);
    setPiece(BLACK, Position(farFile, 9), t);
    setPiece(WHITE, Position(nearFile, 1), t);
    setPiece(WHITE, Position(farFile, 1), t);
  }
  // King numbers come from the owner, not from the order; bishops and rooks go to BLACK first, so
  // BLACK gets 36 and 38.
  setPiece(BLACK, Position(5, 9), KING);
  setPiece(WHITE, Position(5, 1), KING);
  setPiece(BLACK, Position(8, 8), BISHOP);
  setPiece(WHITE, Position(2, 2), BISHOP);
  setPiece(BLACK, Position(2, 8), ROOK);
  setPiece(WHITE, Position(8, 2), ROOK);
  recomputeHandsAndPawnFiles();
}

void SimpleState::doSimpleMove(Position from, Position to, int promoteMask) {
  // from must hold a piece of the side to move, since the pawn file updated below belongs to
  // turn_.
  Piece piece = board_[from.index()].withSquare(to);
  ZUK_ASSERT(piece.isPiece());
  // Any nonzero promoteMask promotes.
  if (promoteMask) piece = piece.promote();
  pieces_[piece.number()] = piece;
  // Writing to overwrites whatever stood there; doCaptureMove relies on this to take the captured
  // piece off the board.
  board_[to.index()] = piece;
  board_[from.index()] = PIECE_EMPTY;
  // A pawn stays on its file when it advances, so clearing from's bit removes the promoted pawn's
  // file; a number below the pawn limit marks a pawn whatever its current type.
  if (promoteMask && piece.number() < PtypeTable::indexLimit(PAWN)) pawnMask_[playerToIndex(turn_)] &= ~fileBit(from);
}

void SimpleState::doCaptureMove(Position from, Position to, Piece captured, int promoteMask) {
  const int mover = playerToIndex(turn_);
  // The captured number joins the mover's stand mask; doSimpleMove then overwrites its cell, and
  // its piece word is replaced by the in-hand form below.
  standMask_[mover].set(captured.number());
  doSimpleMove(from, to, promoteMask);
  const Piece inHand = captured.captured();
  pieces_[captured.number()] = inHand;
  ++standCount_[mover][inHand.ptype() - KING];
  // Only an unpromoted pawn frees its owner's file, the file of the capture square.
  if (captured.ptype() == PAWN) pawnMask_[playerToIndex(alt(turn_))] &= ~fileBit(to);
}

void SimpleState::doDropMove(Position to, Ptype ptype) {
  const int mover = playerToIndex(turn_);
  const PieceMask held = selectType(standMask_[mover], ptype);
  ZUK_ASSERT(isBasic(ptype) && held.any());
  // The lowest-numbered held piece of the type is always the one dropped.
  const int number = held.lowestNumber();
  const Piece piece = pieces_[number].withSquare(to);
  board_[to.index()] = piece;
  pieces_[number] = piece;
  standMask_[mover].reset(number);
  --standCount_[mover][ptype - KING];
  // Marking the file is all that happens here; whether a second pawn lands on the file is left to
  // the move tests.
  if (ptype == PAWN) pawnMask_[mover] |= fileBit(to);
}

void SimpleState::makeMove(Move move) {
  // A pass skips all board work and only changes the turn.
  if (!move.isPass()) {
    const Position to = move.to();
    const Position from = move.from();
    if (move.isDrop())
      doDropMove(to, move.ptype());
    else if (boardWord(to).isEmptyCell())
      doSimpleMove(from, to, move.promoteMask());
    else
      doCaptureMove(from, to, boardWord(to), move.promoteMask());
  }
  changeTurn();
}

bool operator==(const SimpleState& a, const SimpleState& b) {
  // The turn and both pawn masks are compared first, then each square by type and owner only, so
  // positions that differ only in piece numbers compare equal.
  if (a.turn() != b.turn()) return false;
  if (a.pawnFileMask(BLACK) != b.pawnFileMask(BLACK)) return false;
  if (a.pawnFileMask(WHITE) != b.pawnFileMask(WHITE)) return false;
  for (int y = 1; y <= 9; ++y)
    for (int x = 9; x >= 1; --x)
      if (a.boardWord(Position(x, y)).ptypeO() != b.boardWord(Position(x, y)).ptypeO()) return false;
  return true;
}

SimpleState transferHandPiece(const SimpleState& source, Player giver, Player receiver, Ptype ptype) {
  // -1 when giver holds no such piece; no number matches it then, and every piece keeps its owner.
  int transferred = -1;
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = source.pieceWord(number);
    if (source.isPieceInUse(number) && piece.owner() == giver && piece.square().isPieceStand() &&
        piece.ptype() == ptype) {
      transferred = number;
      break;
    }
  }
  SimpleState result;
  // The copy is rebuilt through setPiece in number order: board pieces keep their squares, and
  // hand pieces (square 0) go to the hand of their owner, who may now be receiver.
  for (int number = 0; number < Piece::SIZE; ++number) {
    // A king slot out of use (a one-king problem) stays out of use in the copy.
    if (!source.isPieceInUse(number)) continue;
    const Piece piece = source.pieceWord(number);
    const Player owner = number == transferred ? receiver : piece.owner();
    result.setPiece(owner, piece.square(), piece.ptype());
  }
  result.setTurn(source.turn());
  // setPiece leaves the hand counts unset, so they are recounted from the stand masks.
  result.recomputeHandsAndPawnFiles();
  return result;
}

std::ostream& operator<<(std::ostream& os, const SimpleState& state) {
  using namespace record::csa;
  for (int y = 1; y <= 9; ++y) {
    os << 'P' << y;
    // Along each rank the files run from 9 down to 1, as in CSA rows.
    for (int x = 9; x >= 1; --x) writePiece(os, state.boardWord(Position(x, y)));
    os << std::endl;
  }
  for (Player p : {BLACK, WHITE}) {
    const PieceStand stand = PieceStand::fromState(p, state);
    if (stand == PieceStand()) continue;
    os << 'P' << playerToStr(p);
    for (Ptype t : PieceStand::order)
      for (unsigned i = 0; i < stand.get(t); ++i) os << "00" << ptypeToStr(t);
    os << "\n";
  }
  os << playerToStr(state.turn()) << std::endl;
  return os;
}

namespace {

// Files with an unpromoted pawn on the board, per player, ignoring a second pawn on a file.
void pawnFilesOnBoard(const SimpleState& state, std::uint32_t files[PLAYER_SIZE]) {
  files[0] = files[1] = 0;
  for (int number = PtypeTable::indexMin(PAWN); number < PtypeTable::indexLimit(PAWN); ++number) {
    const Piece piece = state.pieceWord(number);
    if (piece.isPiece() && piece.isOnBoard() && piece.ptype() == PAWN)
      files[playerToIndex(piece.owner())] |= fileBit(piece.square());
  }
}

}  // namespace

bool SimpleState::isConsistent(bool show) const {
  // Every failure is written as one line ending the report, so callers see exactly one reason.
  auto fail = [show](auto&& write) {
    if (show) {
      write(std::cerr);
      std::cerr << std::endl;
    }
    return false;
  };

  for (int y = 1; y <= 9; ++y) {
    for (int x = 9; x >= 1; --x) {
      const Position square(x, y);
      const Piece piece = boardWord(square);
      if (piece == PIECE_EMPTY || piece == PIECE_EDGE) continue;
      // Any other word with bit 14 or 15 set is neither a cell marker nor a piece; one with bit
      // 15 would even let line walks run through it as if the square were empty.
      if (piece.isSpecial())
        return fail([&](std::ostream& os) {
          os << "board[" << square << "] holds the damaged word 0x" << std::hex << std::setw(8) << std::setfill('0')
             << static_cast<std::uint32_t>(piece.intValue()) << std::dec << std::setfill(' ');
        });
      // The piece's own square field must name the cell that holds it.
      if (piece.square() != square) return fail([&](std::ostream& os) { os << piece << " must be put at " << square; });
      const int number = piece.number();
      // The range is tested before pieces_ is indexed with the number.
      if (number >= Piece::SIZE || !usedMask_.test(number))
        return fail([&](std::ostream& os) { os << "NotUsed, num=" << number; });
      if (pieces_[number] != piece)
        return fail([&](std::ostream& os) {
          os << "board[" << square << "]!="
             << "piece[" << number << "]";
        });
    }
  }

  // The second pass starts from the pieces: a piece on the board must be of its number's kind and
  // be found on its square.
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = pieces_[number];
    const Ptype kind = PieceNumberPtypeTable::ptype(number);
    if (piece.isOnBoard()) {
      const Position square = piece.square();
      if (unpromote(piece.ptype()) != kind)
        return fail([&](std::ostream& os) { os << "ptype of piece[" << number << "]=" << piece.ptype(); });
      if (!square.isOnBoard()) return fail([&](std::ostream& os) { os << "position " << square << " is not onboard"; });
      if (boardWord(square).number() != number)
        return fail([&](std::ostream& os) {
          os << "pieces[" << number << "]=" << piece << ",board[" << square << "] is " << boardWord(square);
        });
    } else {
      // An empty king slot is allowed, as in a problem with one king.
      if (piece == PIECE_EMPTY && kind == KING) continue;
      // A piece in hand must carry its own number and its number's unpromoted kind.
      if (piece.number() != number)
        return fail([&](std::ostream& os) { os << "pieces[" << number << "] (" << kind << ") =" << piece; });
      if (piece.ptype() != kind)
        return fail([&](std::ostream& os) { os << "ptype of piece[" << number << "]=" << piece.ptype(); });
    }
  }

  for (Ptype t : PieceStand::order) {
    for (Player p : {BLACK, WHITE}) {
      const int stored = handCount(p, t);
      const int counted = selectType(standMask(p), t).countBit();
      // The stored count must equal the number of stand-mask bits in the type's range.
      if (stored != counted)
        return fail([&](std::ostream& os) {
          os << "count stand " << (p == BLACK ? "BLACK " : "WHITE ") << t << " inconsistent\n"
             << *this << stored << " " << counted;
        });
    }
  }

  std::uint32_t files[PLAYER_SIZE];
  pawnFilesOnBoard(*this, files);
  // The stored pawn files must equal those rebuilt from the pawns on the board.
  if (files[0] != pawnMask_[0] || files[1] != pawnMask_[1])
    return fail([&](std::ostream& os) {
      os << "pawnMask ";
      printFileBits(os, pawnMask_[0]) << "!=";
      printFileBits(os, files[0]) << " || ";
      printFileBits(os, pawnMask_[1]) << "!=";
      printFileBits(os, files[1]);
    });
  return true;
}

bool SimpleState::dump() const {
  std::cerr << *this << std::endl;
  // The result tells whether the error stream is still good after the write.
  return static_cast<bool>(std::cerr);
}

}  // namespace zuk::state

/*
 * Fills the MobilityTable snapshot by walking each board line of every long piece in use, and
 * prints it one piece or the whole table at a time.
 */
#include "eval/mobility_table.h"

#include "core/board_table.h"
#include "core/ptype_table.h"

#include <ostream>

namespace zuk::eval {

MobilityTable::MobilityTable(const state::SimpleState& state) {
  for (int number = FIRST_NUMBER; number < FIRST_NUMBER + PIECE_COUNT; ++number) {
    const Piece piece = state.pieceOf(number);
    // Pieces not in use or in hand keep the zero-initialised slots.
    if (!state.isPieceInUse(number) || !piece.isOnBoard()) continue;
    for (int d = UL; d <= DR; ++d) {
      // A WHITE piece's own direction for board direction d is 7 - d.
      const Direction own = static_cast<Direction>(piece.owner() == BLACK ? d : 7 - d);
      // Skips directions the piece type has no long move in, for example every direction but
      // forward for a lance.
      if (!PtypeTable::hasMove(piece.ptype(), shortToLong(own))) continue;
      const Offset step = blackOffset(static_cast<Direction>(d));
      Position p = piece.square() + step;
      while (state.pieceAt(p).isEmptyCell()) p += step;
      if (state.pieceAt(p).isEdge()) p -= step;
      // Two directions share slot d / 2, so a later direction that the piece also moves in
      // overwrites the earlier one's end.
      ends_[number - FIRST_NUMBER][d / 2] = static_cast<std::uint8_t>(p.index());
    }
  }
}

void MobilityTable::printPiece(std::ostream& os, int number) const {
  os << '[';
  for (int d = UL; d <= DR; ++d) {
    if (d != UL) os << ',';
    end(number, d).print(os);
  }
  os << ']';
}

std::ostream& operator<<(std::ostream& os, const MobilityTable& table) {
  os << "MobilityTable(\n";
  for (int number = MobilityTable::FIRST_NUMBER; number < MobilityTable::FIRST_NUMBER + MobilityTable::PIECE_COUNT;
       ++number) {
    os << "num=" << number << ",[";
    for (int d = UL; d <= DR; ++d) {
      os << ' ';
      table.end(number, d).print(os);
    }
    os << "]\n";
  }
  return os << ')' << std::endl;
}

}  // namespace zuk::eval

#ifndef ZUK_TESTS_MOVE_GENERATION_PIECE_CASE_H
#define ZUK_TESTS_MOVE_GENERATION_PIECE_CASE_H

#include "move_generation/generator_fixture.h"
#include "move_generation/piece_on_board.h"

#include <gtest/gtest.h>

namespace zuk::move_generation::test_support {

// Table rows for the moves of one piece: a fixture, the piece's square, the member of the
// family to run and the expected list, checked for BLACK and, flipped, for WHITE.

// Which member of the family a row runs.
enum class Entry { Plain, Masked, Restricted };

// The restricted worker of the piece's type, chosen at run time for the tables.
template <Player P>
inline void restrictedWorker(const state::NumEffectState& s, Piece piece, MoveStore& store, LineMask mask) {
  switch (piece.ptype()) {
    case PAWN: generatePtypeMovesRestricted<P, PAWN>(s, piece, store, mask); break;
    case LANCE: generatePtypeMovesRestricted<P, LANCE>(s, piece, store, mask); break;
    case KNIGHT: generatePtypeMovesRestricted<P, KNIGHT>(s, piece, store, mask); break;
    case SILVER: generatePtypeMovesRestricted<P, SILVER>(s, piece, store, mask); break;
    case GOLD:
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER: generatePtypeMovesRestricted<P, GOLD>(s, piece, store, mask); break;
    case KING: generatePtypeMovesRestricted<P, KING>(s, piece, store, mask); break;
    case BISHOP: generatePtypeMovesRestricted<P, BISHOP>(s, piece, store, mask); break;
    case ROOK: generatePtypeMovesRestricted<P, ROOK>(s, piece, store, mask); break;
    case PBISHOP: generatePtypeMovesRestricted<P, PBISHOP>(s, piece, store, mask); break;
    case PROOK: generatePtypeMovesRestricted<P, PROOK>(s, piece, store, mask); break;
    default: FAIL() << "no worker";
  }
}

struct PieceCase {
  const char* name;
  const char* pieces;
  int square;
  Entry entry;
  LineMask mask;
  const char* expected;
};

inline void runPieceCase(const PieceCase& c) {
  const auto generate = [&]<Player P>(const state::NumEffectState& s, Position from, Position, MoveStore& store) {
    const Piece piece = s.boardWord(from);
    switch (c.entry) {
      case Entry::Plain: generatePieceMoves<P>(s, piece, store, c.mask); break;
      case Entry::Masked: generatePieceMovesMasked<P>(s, piece, store, c.mask); break;
      case Entry::Restricted: restrictedWorker<P>(s, piece, store, c.mask); break;
    }
  };
  test::expectForBothPlayers(test::positionFromPieces(c.pieces), test::square(c.square), Position(), c.expected,
                             generate, c.name);
}

}  // namespace zuk::move_generation::test_support

#endif

#ifndef ZUK_CORE_ADD_EFFECT_TABLE_H
#define ZUK_CORE_ADD_EFFECT_TABLE_H

#include "core/global_tables.h"
#include "core/offset32.h"
#include "core/position.h"
#include "core/ptype.h"

#include <array>

namespace zuk {

// Where a piece would attack a square next to the opponent king without giving check, per
// piece type and king square (or piece position relative to the king). The generator of
// moves that add attacks near the king walks these lists instead of testing every square.
//
// Rows describe BLACK's pieces; a WHITE piece reads the same rows with the board turned round
// (square s as 172 - s, offset d as -d). Every list ends at its first zero entry (or at its
// capacity): no listed square, offset or destination is ever 0.
//
// Neighbour order, where an order matters: (file step, rank step) = (-1,-1), (-1,0), (-1,1),
// (0,-1), (0,1), (1,-1), (1,0), (1,1), i.e. offsets -17, -16, -15, -1, 1, 15, 16, 17.
class AddEffectTable {
 public:
  // A square k and the offset k - n to the one neighbour n it attacks directly.
  struct OneHit {
    int square;
    int offset;
  };
  // A square k and the offsets k - a, k - b to the two neighbours it attacks directly.
  struct TwoHit {
    int square;
    int offset1;
    int offset2;
  };
  // A destination T and the neighbour w it gains a sliding attack on, both as offsets from
  // the king's square.
  struct LineMove {
    int destination;
    int neighbour;
  };
  // A neighbour w already reached along a line (offset from the king) and the line's unit
  // step from the piece toward w.
  struct LineEntry {
    int neighbour;
    int step;
  };

  using SquareList = std::array<int, 32>;
  using OffsetList8 = std::array<int, 8>;
  using OneHitList = std::array<OneHit, 32>;
  using TwoHitList = std::array<TwoHit, 8>;
  using OffsetList32 = std::array<int, 32>;
  using LineMoveList = std::array<LineMove, 32>;

  // Squares from which t does not attack the king directly but attacks one of its neighbours
  // directly: for GOLD, PAWN, KNIGHT, SILVER any square; for LANCE, BISHOP, ROOK only
  // neighbours without any relation to the king.
  static const SquareList& nearSquares(Ptype t, Position king) { return nearSquares_[t][king.index()]; }
  // LANCE, BISHOP, ROOK: offsets k - king of the neighbours k that attack the king directly
  // and have one more square on the board behind them.
  static const OffsetList8& lineNeighbourOffsets(Ptype t, Position king) {
    return lineNeighbourOffsets_[t][king.index()];
  }
  // LANCE, BISHOP, ROOK: squares outside the king's 3x3 block, without relation to the king,
  // that attack exactly one neighbour directly.
  static const OneHitList& oneHitSquares(Ptype t, Position king) { return oneHitSquares_[t][king.index()]; }
  // The same for exactly two neighbours (only BISHOP has any).
  static const TwoHitList& twoHitSquares(Ptype t, Position king) { return twoHitSquares_[t][king.index()]; }

  // relative: the piece's square minus the king's square. Destinations (offsets from the
  // king) reachable on an empty board from which the piece gains a new direct attack on a
  // neighbour.
  static const OffsetList32& moveAddSquares(Ptype t, Offset32 relative) { return moveAddSquares_[t][relative.index()]; }
  // Destinations that gain no new direct attack but a new sliding one, with its neighbour.
  static const LineMoveList& moveAddLineSquares(Ptype t, Offset32 relative) {
    return moveAddLineSquares_[t][relative.index()];
  }
  // A neighbour the piece already reaches along a line over two or more squares, entering
  // the king's block from outside; (0, 0) when there is none.
  static const LineEntry& lineToNeighbour(Ptype t, Offset32 relative) { return lineToNeighbour_[t][relative.index()]; }

 private:
  friend void setUpGlobalTables();
  static void init();
  static void initShortNearSquares(Ptype t);
  static void initLongSquares(Ptype t);
  static void initMoves(Ptype t);

  static SquareList nearSquares_[PTYPE_SIZE][Position::SIZE];
  static OffsetList8 lineNeighbourOffsets_[PTYPE_SIZE][Position::SIZE];
  static OneHitList oneHitSquares_[PTYPE_SIZE][Position::SIZE];
  static TwoHitList twoHitSquares_[PTYPE_SIZE][Position::SIZE];
  static OffsetList32 moveAddSquares_[PTYPE_SIZE][Offset32::SIZE];
  static LineMoveList moveAddLineSquares_[PTYPE_SIZE][Offset32::SIZE];
  static LineEntry lineToNeighbour_[PTYPE_SIZE][Offset32::SIZE];
};

}  // namespace zuk

#endif

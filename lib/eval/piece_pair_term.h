#ifndef ZUK_EVAL_PIECE_PAIR_TERM_H
#define ZUK_EVAL_PIECE_PAIR_TERM_H

#include "core/basic_type.h"
#include "state/num_effect_state.h"

#include <string>

namespace zuk::eval {

class PiecePairRawTable;
class PiecePairTable;

// The opening component of the classic evaluation: over all pieces, each piece's diagonal entry
// of a pair table plus every pair's entry. The full value reads 820 entries; after a move only
// the pairs of the moved and the captured piece change, so the term follows a position with one
// pass over the 40 pieces per move. The after-move forms read the position after the move (the
// moved piece on its destination, a captured piece already in hand), the before-move forms the
// position before it; with symmetric pair data both equal the difference of the full values.
//
// Table is PiecePairRawTable (file units) or PiecePairTable (16-bit, the diagonal carrying the
// material of the board pieces). Each table's term has one process-wide set-up flag.
template <class Table>
class PiecePairTerm {
 public:
  PiecePairTerm() = default;
  explicit PiecePairTerm(const state::NumEffectState& state) : value_(fullValue(state)) {}

  int value() const { return value_; }
  void update(const state::NumEffectState& after, Move move) { value_ += diffAfterMove(after, move); }
  // The value after the move, from the position before it, with bit 0 cleared.
  int expect(const state::NumEffectState& before, Move move) const {
    return (value_ + diffWithMove(before, move)) & ~1;
  }

  static int fullValue(const state::NumEffectState& state);
  static int diffAfterMove(const state::NumEffectState& after, Move move);
  static int diffWithMove(const state::NumEffectState& before, Move move);
  // After-move changes by pair index: n the moved piece after the move, o before it, c the
  // captured piece where it stood.
  static int dropDiffAfter(const state::NumEffectState& after, int n);
  static int moveDiffAfter(const state::NumEffectState& after, int o, int n);
  static int captureDiffAfter(const state::NumEffectState& after, int o, int c, int n);
  // Before-move changes: placementValue is a drop's; the square forms build the indices.
  static int placementValue(const state::NumEffectState& before, int index);
  static int placementValue(const state::NumEffectState& before, Position square, PtypeO v);
  static int moveDiff(const state::NumEffectState& before, int o, int n);
  // promotion: the move word's promotion bit (0 or Move::PROMOTION_BIT).
  static int moveDiff(const state::NumEffectState& before, Position from, Position to, int promotion);
  static int captureDiff(const state::NumEffectState& before, int o, int c, int n);
  static int captureDiff(const state::NumEffectState& before, Position from, Position to, PtypeO captured,
                         int promotion);
  // Each pair shared half and half by its pieces, except that a king's pairs with other pieces
  // go wholly to those pieces; then each piece's diagonal entry.
  static void pieceValues(const state::NumEffectState& state, int values[Piece::SIZE]);

  // The flag := the table's set-up with this file; the default file is the home directory's
  // text followed directly by "/data/sibling-attack.pair".
  static bool setUp(const std::string& fileName);
  static bool setUp();
  static bool& initialized() { return initialized_; }

  bool operator==(const PiecePairTerm&) const = default;

 protected:
  // S(x): x against every piece on the board.
  static int sumWithBoardPieces(const state::NumEffectState& state, int x);
  // S(plus) - S(minus) (- S(minus2)) in one pass over the pieces.
  static int sumChangeWithBoardPieces(const state::NumEffectState& state, int plus, int minus);
  static int sumChangeWithBoardPieces(const state::NumEffectState& state, int plus, int minus, int minus2);
  static int T(int a, int b);

  int value_ = 0;

 private:
  static inline bool initialized_ = false;
};

// The 16-bit term with the pieces in hand counted too: each at its material value, a bishop or
// rook one pawn more. With a pair file of zeros its value is the material balance.
class PiecePairMaterialTerm : public PiecePairTerm<PiecePairTable> {
 public:
  PiecePairMaterialTerm() = default;
  explicit PiecePairMaterialTerm(const state::NumEffectState& state);

  void update(const state::NumEffectState& after, Move move) { value_ += diffAfterMove(after, move); }
  // The value after the move, from the position before it, with bit 0 cleared.
  int expect(const state::NumEffectState& before, Move move) const {
    return (value_ + diffWithMove(before, move)) & ~1;
  }
  static int diffAfterMove(const state::NumEffectState& after, Move move);
  static int diffWithMove(const state::NumEffectState& before, Move move);
  // The before-move change of a drop of v on the square, hand included.
  static int dropValue(const state::NumEffectState& before, Position square, PtypeO v);
  // The before-move change of a capture, the captured piece's hand value included.
  static int captureDiff(const state::NumEffectState& before, Position from, Position to, PtypeO captured,
                         int promotion);
  static void pieceValues(const state::NumEffectState& state, int values[Piece::SIZE]);

  // One pawn of v's owner for a bishop or a rook, else 0.
  static int standBonus(PtypeO v);
  static int standBonusSum(const state::NumEffectState& state);
  // Material value plus stand bonus of a piece of kind v in hand.
  static int handValue(PtypeO v);
};

// Zeroes both pair tables, forgets the loaded file and clears both terms' flags.
void resetPiecePairDataForTesting();

}  // namespace zuk::eval

#endif

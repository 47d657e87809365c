#ifndef ZUK_EVAL_KING_RELATIVE_TERM_H
#define ZUK_EVAL_KING_RELATIVE_TERM_H

#include "core/basic_type.h"
#include "state/num_effect_state.h"

#include <iosfwd>

namespace zuk::eval {

// The endgame component of the classic evaluation: every piece, on the board or in hand, is
// worth the larger (in magnitude) of its value as an attacker of the opponent's king and as a
// defender of its own, from the king-relative tables. One sum per owner, kept move by move: a
// move changes at most the moved, dropped and captured pieces' values, except a king move, which
// changes every piece's and recomputes the whole. Values are BLACK's view (WHITE's sum is
// negative).
class KingRelativeTerm {
 public:
  KingRelativeTerm() = default;
  explicit KingRelativeTerm(const state::NumEffectState& state);

  // The state is the position after the move (the change sets are not read). A pass changes
  // nothing.
  void update(const state::NumEffectState& state, Move move);
  // The total that update would give after the move, from the position before it.
  int afterMove(const state::NumEffectState& state, Move move) const;

  // A piece of the position, valued against the position's kings. A king word (30 or 31) that
  // does not belong to the expected side, as in positions without that king, makes its table
  // contribute 0.
  static int pieceValue(const state::NumEffectState& state, Piece piece);
  // values[n] := pieceValue of piece n, for the 40 piece numbers.
  static void pieceValues(const state::NumEffectState& state, int values[Piece::SIZE]);

  int value(int owner) const { return value_[owner]; }
  int total() const { return value_[0] + value_[1]; }

  bool operator==(const KingRelativeTerm&) const = default;

 private:
  template <Player P>
  void updateAfter(const state::NumEffectState& state, Move move);

  int value_[2] = {0, 0};
};

// Nine rank lines (the rank number, then per file 9..1 a width-7 field with the value of the
// piece there or 0), "black stand: " and "white stand: " lines listing each held piece's type
// and value, and "total: " with the sum of the 40 values.
std::ostream& printKingRelativeValues(const int values[Piece::SIZE], std::ostream& os,
                                      const state::NumEffectState& state);

// How strongly P covers the area around its own king on `king`: P's attack counts on the
// fifteen area squares, weighted by 16 minus the file distance from the king, halved.
int kingAreaDefense(Player p, const state::NumEffectState& state, Position king);
// values[owner index] recomputed for each player whose changed attacks touched its king's area;
// the state is the position after the move.
void updateKingAreaDefense(int values[2], const state::NumEffectState& state);

}  // namespace zuk::eval

#endif

#ifndef ZUK_TESTS_STATE_EFFECT_REFERENCE_H
#define ZUK_TESTS_STATE_EFFECT_REFERENCE_H

#include "state/effect_table.h"
#include "state/simple_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace zuk::test {

// A SimpleState whose cells and piece words a test may write one at a time, so that the effect
// updates can be driven in the exact order a make or undo runs them.
class EditableState : public state::SimpleState {
 public:
  EditableState() = default;
  explicit EditableState(const state::SimpleState& s) : state::SimpleState(s) {}
  void setCell(Position square, Piece word) { board_[square.index()] = word; }
  void setPieceWord(int number, Piece word) { pieces_[number] = word; }
};

// What the attack bookkeeping of a position must hold, found by walking the board square by
// square with the rules of each kind written out here, sharing no table with the library.
struct ReferenceEffects {
  std::uint64_t effects[Position::SIZE] = {};  // board squares only; border cells stay 0
  std::uint8_t longEnds[8][4] = {};
  std::uint8_t effectedPiece[40][8];
  PieceMask effectedMask[2];

  std::uint64_t at(int x, int y) const { return effects[Position(x, y).index()]; }
  int count(Player p, int x, int y) const { return static_cast<int>((at(x, y) >> (p == BLACK ? 48 : 54)) & 63); }
};
ReferenceEffects referenceEffects(const state::SimpleState& s);

// Compares a table with the reference: every board square's EffectSet, the line ends, the
// effected-piece table and both effected masks, naming the first difference.
testing::AssertionResult matchesReference(const state::EffectTable& table, const ReferenceEffects& ref);

// The table a full rebuild gives for the position, with effectedMask set from the counts as the
// position's construction does.
state::EffectTable rebuiltTable(const state::SimpleState& s);

// Exact equality with a rebuild: all 256 EffectSets (border cells included: long lines never
// touch the border cell they end on, so border words must match too), line ends, the
// effected-piece table and the effected masks.
testing::AssertionResult sameBookkeeping(const state::EffectTable& actual, const state::EffectTable& expected);

// A position with the forty pieces placed at random: kings always on the board, other pieces
// on the board (owner, square and promotion at random) or in a random hand. Not necessarily
// legal; the bookkeeping does not care.
state::SimpleState randomPlacement(std::mt19937& rng);

// One move driven through the effect updates in the order the move code runs them (recording
// on the way in, quiet on the way out), on a state and its table. Moves need not be legal:
// any piece may go to any empty square, capture any piece but a king, or be dropped from
// either hand.
struct MoveRecord {
  enum Kind { SIMPLE, CAPTURE, DROP } kind = SIMPLE;
  int number = -1;
  Piece oldPiece;
  Piece newPiece;
  int captured = -1;
  Piece capturedPiece;
  // What the undo copies back instead of recomputing.
  PieceMask savedEffectedMask[2];
  PieceMask savedEffectedChanged[2];
  state::LongEffectEndTable savedLongEffectEnds;
};

MoveRecord makeSimpleMove(EditableState& s, state::EffectTable& t, Position from, Position to, bool promote);
MoveRecord makeCapture(EditableState& s, state::EffectTable& t, Position from, Position to, bool promote);
MoveRecord makeDrop(EditableState& s, state::EffectTable& t, int number, Position to);
void unmake(EditableState& s, state::EffectTable& t, const MoveRecord& record);

// Whether the change sets of `after` cover every difference from `before`, the bookkeeping of
// the position before one recorded make.
testing::AssertionResult changeSetsCover(const state::SimpleState& beforeState, const state::EffectTable& before,
                                         const state::SimpleState& afterState, const state::EffectTable& after,
                                         int excludedPiece);

}  // namespace zuk::test

#endif

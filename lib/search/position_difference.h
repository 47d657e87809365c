#ifndef ZUK_SEARCH_POSITION_DIFFERENCE_H
#define ZUK_SEARCH_POSITION_DIFFERENCE_H

#include "core/basic_type.h"
#include "game/move_stack.h"

#include <array>
#include <cstdint>
#include <iosfwd>

namespace zuk::state {
class NumEffectState;
}

namespace zuk::search {

// The difference between a later and an earlier position of a search path, built move by move
// from the later end: the pieces of the mover ("My") and of the opponent ("Op") that stand on the
// board only in the later position (Plus) or only in the earlier one (Minus), and per basic kind
// how the hands moved against the mover. A piece that moves away and back cancels out, so after a
// few moves the lists hold only what really changed.
//
// Entries are 16 bits: the square in the low byte, the PtypeO in the high byte. The lists live in
// the object (no allocation): a plus list takes at most one entry per move of its side, a minus
// list one per move of either side, which suffices for paths of up to 63 moves.
class PositionDifference {
 public:
  using Entry = std::uint16_t;
  static constexpr int MAX_PATH = 63;

  static constexpr Entry entry(Position square, PtypeO ptypeO) {
    return static_cast<Entry>(square.index() | ((static_cast<unsigned>(ptypeO) & 0xff) << 8));
  }
  static constexpr Position squareOf(Entry e) { return Position::makeDirect(e & 0xff); }
  static constexpr PtypeO ptypeOOf(Entry e) { return static_cast<PtypeO>(static_cast<std::int8_t>(e >> 8)); }

  PositionDifference() { stand.fill(STAND_EVEN); }

  // A move of the mover / of the opponent, taken back from the later position.
  void addMyMove(Move m);
  void addOpMove(Move m);
  void addMyPiece(Position square, PtypeO ptypeO) { add(MyOnboardPlus, MyOnboardMinus, entry(square, ptypeO)); }
  void removeMyPiece(Position square, PtypeO ptypeO) { add(MyOnboardMinus, MyOnboardPlus, entry(square, ptypeO)); }
  void addOpPiece(Position square, PtypeO ptypeO) { add(OpOnboardPlus, OpOnboardMinus, entry(square, ptypeO)); }
  void removeOpPiece(Position square, PtypeO ptypeO) { add(OpOnboardMinus, OpOnboardPlus, entry(square, ptypeO)); }

  bool boardUnchanged() const {
    return MyOnboardPlus.empty() && OpOnboardPlus.empty() && MyOnboardMinus.empty() && OpOnboardMinus.empty();
  }

  // Whether the later position (after m, the opponent to move) is no better for P than the
  // earlier one (P to move): P could have reached it with one move or by passing, or the opponent
  // can bring the board back with one move, while P's hand has not grown. strict also asks the
  // hands to differ where a single opponent move is involved; atRoot allows a plain pass.
  template <Player P>
  bool isDominated(const state::NumEffectState& state, bool strict, bool atRoot, Move m) const;

  // Can piece a (earlier) move to b (later) in one move on the board of state? Promotion counts
  // when one of the two squares lies in Q's promotion zone.
  template <Player Q>
  static bool reachable(const state::NumEffectState& state, Entry a, Entry b);
  // The same from a (now) to b (earlier) on the board after m.
  template <Player Q>
  static bool reachableAfterMove(const state::NumEffectState& state, Entry a, Entry b, Move m);
  // Can piece a move unpromoted to b's square, where c stood, on the board of state?
  template <Player Q>
  static bool capturableOn(const state::NumEffectState& state, Entry a, Entry b, Entry c);

  FixedVector<Entry, 32> MyOnboardPlus;
  FixedVector<Entry, 32> OpOnboardPlus;
  FixedVector<Entry, 64> MyOnboardMinus;
  FixedVector<Entry, 64> OpOnboardMinus;
  // Per basic kind (index Ptype - 8): 128 + (mover's hand earlier - later) + (opponent's later -
  // earlier); at least 128 everywhere means P is no richer in the later position.
  std::array<std::uint8_t, 8> stand;

 private:
  static constexpr std::uint8_t STAND_EVEN = 128;

  // Removes e from `cancel` when it is there (the last entry takes its place), else appends it
  // to `into`.
  template <class Into, class Cancel>
  static void add(Into& into, Cancel& cancel, Entry e) {
    for (auto& held : cancel)
      if (held == e) {
        held = cancel.back();
        cancel.popBack();
        return;
      }
    into.push_back(e);
  }
  static int standIndex(Ptype kind) { return static_cast<int>(unpromote(kind)) - 8; }
};

std::ostream& operator<<(std::ostream& os, const PositionDifference& difference);

// Whether move m of P (the side to move in state) leads to a position that an earlier position on
// the search path since the root dominates, so that searching m is a waste of time. count is the
// current node's ply (at most 63), alpha the mover's window bound from BLACK's side and
// opponentChecks the opponent's run of checking moves up to the current node. A repetition of
// the current board ends the walk with false: repetitions are left to the repetition rules.
template <Player P>
bool isDominatedByEarlierPosition(const state::NumEffectState& state, const game_playing::MoveStack& path, int count,
                                  Move m, int alpha, int opponentChecks);

}  // namespace zuk::search

#endif

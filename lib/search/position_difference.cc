/*
 * Decides whether a candidate move leads to a position that an earlier position on the search path
 * dominates. isDominatedByEarlierPosition seeds a PositionDifference with the candidate move, then
 * walks the path backwards two plies at a time, folding in one opponent move and then one own
 * move. A piece that returns to its square cancels its earlier entry. After each pair it calls
 * isDominated, which accepts only a few small shapes of the four entry lists and then checks the
 * hand balance. The reachability helpers test whether one piece could step between two entries,
 * checking a slider's path square by square on the board of state.
 */
#include "search/position_difference.h"

#include "core/ptype_table.h"
#include "state/num_effect_state.h"

#include <ostream>

namespace zuk::search {
namespace {

using Entry = PositionDifference::Entry;

template <Player Q>
bool inPromotionZone(Position square) {
  return Q == BLACK ? (square.index() & 15) <= 4 : (square.index() & 8) != 0;
}

// The types allow a one-move step from a to b: equal, or b the promoted form of a with one of
// the squares in Q's zone.
template <Player Q>
bool typesAllowStep(PtypeO a, PtypeO b, Position from, Position to) {
  // Equal types need no promotion, so the squares' zones do not matter.
  if (a == b) return true;
  // Only promotion is allowed: b must be the promoted form of a, with either square in Q's zone. A
  // promoted a with an unpromoted b never passes.
  return isPromoted(b) && unpromote(b) == a && (inPromotionZone<Q>(from) || inPromotionZone<Q>(to));
}

// Whether a piece of type `type` on `from` reaches `to` in one move, the squares between tested
// with isEmpty.
template <class IsEmpty>
bool reachesInOneMove(PtypeO type, Position from, Position to, IsEmpty isEmpty) {
  // The piece table answers for the bare geometry, ignoring blockers.
  const EffectContent effect = PtypeTable::effect(type, from, to);
  if (!effect.hasEffect()) return false;
  // A step to a neighbouring square or a jump has no squares between to test.
  if (!effect.hasBlockableEffect()) return true;
  const Offset step = effect.offset();
  // Starts one step past from and stops before to, so the destination itself may be occupied, as a
  // capture needs.
  for (Position square = from + step; square != to; square += step)
    if (!isEmpty(square)) return false;
  return true;
}

// Every byte at least 128 means that, in no kind, is the mover's hand larger in the later position
// than in the earlier one.
bool noRicher(const std::array<std::uint8_t, 8>& stand) {
  for (std::uint8_t b : stand)
    if (b < 128) return false;
  return true;
}

// Every byte exactly 128: hands identical.
bool evenHands(const std::array<std::uint8_t, 8>& stand) {
  for (std::uint8_t b : stand)
    if (b != 128) return false;
  return true;
}

// The hands after the single move's capture of a piece of the given type.
std::array<std::uint8_t, 8> creditedWith(std::array<std::uint8_t, 8> stand, PtypeO captured) {
  // A promoted capture is credited under its basic kind at index kind - 8. Adding one counts the
  // piece as gained in the earlier position, moving the byte toward "no richer".
  stand[static_cast<int>(unpromote(getPtype(captured))) - 8] += 1;
  return stand;
}

}  // namespace

// The mover's hand held a dropped piece earlier but not later, so earlier - later is +1: a pawn
// drop turns the pawn byte from 128 into 129.
void PositionDifference::addMyMove(Move m) {
  const PtypeO moved = m.ptypeO();
  if (m.isDrop()) {
    addMyPiece(m.to(), moved);
    stand[standIndex(getPtype(moved))] += 1;
    return;
  }
  // The captured opponent piece exists only earlier, and the mover's hand gained it later, so its
  // byte drops by one.
  if (m.isCapture()) {
    removeOpPiece(m.to(), m.capturePtypeO());
    stand[standIndex(m.capturePtype())] -= 1;
  }
  addMyPiece(m.to(), moved);
  // The old PtypeO leaves from: a promoting move records the unpromoted piece there and the
  // promoted one on to.
  removeMyPiece(m.from(), m.oldPtypeO());
}

// Mirror of addMyMove with the opponent's signs: its drop lowers the byte, and its capture of a
// mover's piece raises it.
void PositionDifference::addOpMove(Move m) {
  const PtypeO moved = m.ptypeO();
  if (m.isDrop()) {
    addOpPiece(m.to(), moved);
    stand[standIndex(getPtype(moved))] -= 1;
    return;
  }
  if (m.isCapture()) {
    removeMyPiece(m.to(), m.capturePtypeO());
    stand[standIndex(m.capturePtype())] += 1;
  }
  addOpPiece(m.to(), moved);
  removeOpPiece(m.from(), m.oldPtypeO());
}

template <Player Q>
bool PositionDifference::reachable(const state::NumEffectState& state, Entry a, Entry b) {
  const Position from = squareOf(a), to = squareOf(b);
  if (!typesAllowStep<Q>(ptypeOOf(a), ptypeOOf(b), from, to)) return false;
  // Squares between are tested on the board of state exactly as it stands.
  return reachesInOneMove(ptypeOOf(a), from, to, [&](Position s) { return state.boardWord(s).isEmptyCell(); });
}

template <Player Q>
bool PositionDifference::reachableAfterMove(const state::NumEffectState& state, Entry a, Entry b, Move m) {
  const Position from = squareOf(a), to = squareOf(b);
  if (!typesAllowStep<Q>(ptypeOOf(a), ptypeOOf(b), from, to)) return false;
  // Simulates m without playing it: m's destination counts as occupied, and its origin as empty
  // unless m is a drop.
  return reachesInOneMove(ptypeOOf(a), from, to, [&](Position s) {
    if (s == m.to()) return false;
    return (!m.isDrop() && s == m.from()) || state.boardWord(s).isEmptyCell();
  });
}

template <Player Q>
bool PositionDifference::capturableOn(const state::NumEffectState& state, Entry a, Entry b, Entry c) {
  const Position from = squareOf(a), to = squareOf(b);
  // The piece must arrive on c's square with its type unchanged.
  if (to != squareOf(c) || ptypeOOf(a) != ptypeOOf(b)) return false;
  // An already promoted piece passes only when its start or c's square lies in Q's zone.
  if (isPromoted(ptypeOOf(a)) && !inPromotionZone<Q>(from) && !inPromotionZone<Q>(squareOf(c))) return false;
  return reachesInOneMove(ptypeOOf(a), from, to, [&](Position s) { return state.boardWord(s).isEmptyCell(); });
}

template <Player P>
bool PositionDifference::isDominated(const state::NumEffectState& state, bool strict, bool atRoot, Move m) const {
  constexpr Player O = alt(P);
  const auto mp = MyOnboardPlus.size(), mm = MyOnboardMinus.size();
  const auto op = OpOnboardPlus.size(), om = OpOnboardMinus.size();
  // Only hands differ: dominated when the mover is no richer, and either this pair reaches the
  // root or the hands are not identical.
  if (mp == 0 && mm == 0 && op == 0 && om == 0) return noRicher(stand) && (atRoot || !evenHands(stand));
  // One opponent piece moved: after m, the opponent could move it straight back to its earlier
  // square.
  if (mp == 0 && mm == 0 && op == 1 && om == 1) {
    if (!reachableAfterMove<O>(state, OpOnboardPlus[0], OpOnboardMinus[0], m)) return false;
    return noRicher(stand) && !(strict && evenHands(stand));
  }
  // One piece of the mover moved: it could have gone from its earlier square to its later one in
  // one move.
  if (mp == 1 && mm == 1 && op == 0 && om == 0)
    return reachable<P>(state, MyOnboardMinus[0], MyOnboardPlus[0]) && noRicher(stand);
  // The mover's piece now stands where an opponent piece stood. A direct capture was possible, so
  // the hands are judged with that piece credited.
  if (mp == 1 && mm == 1 && op == 0 && om == 1) {
    if (!capturableOn<P>(state, MyOnboardMinus[0], MyOnboardPlus[0], OpOnboardMinus[0])) return false;
    return noRicher(creditedWith(stand, ptypeOOf(OpOnboardMinus[0])));
  }
  // The mover added a piece (a drop) on the square that an opponent piece left. The opponent can
  // return there and take it, so the hands are judged with the dropped kind credited.
  if (mp == 1 && mm == 0 && op == 1 && om == 1) {
    if (!capturableOn<O>(state, OpOnboardPlus[0], OpOnboardMinus[0], MyOnboardPlus[0])) return false;
    const auto credited = creditedWith(stand, ptypeOOf(MyOnboardPlus[0]));
    return noRicher(credited) && !(strict && evenHands(credited));
  }
  // A lone drop with no other board change: only the hands decide.
  if (mp == 1 && mm == 0 && op == 0 && om == 0) return noRicher(stand);
  return false;
}

std::ostream& operator<<(std::ostream& os, const PositionDifference& difference) {
  const auto list = [&os](const char* name, const auto& entries) {
    os << "[ " << name << "(";
    for (PositionDifference::Entry e : entries) {
      os << "[";
      PositionDifference::squareOf(e).print(os) << ",";
      printPtypeO(os, PositionDifference::ptypeOOf(e)) << "]"
                                                       << ",\n";
    }
    os << "),";
  };
  list("MyOnboardPlus", difference.MyOnboardPlus);
  list("MyOnboardMinus", difference.MyOnboardMinus);
  list("OpOnboardPlus", difference.OpOnboardPlus);
  list("OpOnboardMinus", difference.OpOnboardMinus);
  os << "Stand("
     << "[";
  // Each stand byte is printed reinterpreted as a signed 8-bit value.
  for (std::uint8_t b : difference.stand) os << static_cast<int>(static_cast<std::int8_t>(b)) << ",";
  os << "]"
     << ") ]\n"
     << "\n"
     << std::flush;
  return os;
}

template <Player P>
bool isDominatedByEarlierPosition(const state::NumEffectState& state, const game_playing::MoveStack& path, int count,
                                  Move m, int alpha, int opponentChecks) {
  ZUK_ASSERT(count <= PositionDifference::MAX_PATH);
  PositionDifference difference;
  difference.addMyMove(m);
  // With fewer than two plies there is no earlier position of P to compare against.
  if (count < 2) return false;
  // The window lies on the mover's losing side: alpha below 0 for BLACK, above 0 for WHITE.
  const bool losingWindow = P == BLACK ? alpha < 0 : alpha > 0;
  bool changed = false;
  // Odd i pairs lastMove(i-1), the opponent's reply, with lastMove(i), the mover's own move before
  // it. Passes and other non-normal moves are skipped.
  for (int i = 1; i < count; i += 2) {
    const Move opponentMove = path.lastMove(i - 1);
    if (opponentMove.isNormal()) {
      difference.addOpMove(opponentMove);
      changed = true;
    }
    // The board equals the current one, a repetition, so the walk stops without a verdict.
    if (difference.boardUnchanged()) return false;
    const Move myMove = path.lastMove(i);
    if (myMove.isNormal()) {
      difference.addMyMove(myMove);
      changed = true;
    }
    // Example: opponentChecks = 2 makes the first two pairs strict (i = 1, 3); with 0, only a
    // losing window makes a pair strict.
    const bool strict = losingWindow || i <= 2 * opponentChecks - 1;
    // Only true for even count: count = 4 visits i = 1 and 3, and the root pair is i = 3.
    const bool atRoot = i == count - 1;
    if (changed && difference.isDominated<P>(state, strict, atRoot, m)) return true;
  }
  return false;
}

// Explicit instantiations for both players let other translation units link against these
// templates.
template bool isDominatedByEarlierPosition<BLACK>(const state::NumEffectState&, const game_playing::MoveStack&, int,
                                                  Move, int, int);
template bool isDominatedByEarlierPosition<WHITE>(const state::NumEffectState&, const game_playing::MoveStack&, int,
                                                  Move, int, int);
template bool PositionDifference::isDominated<BLACK>(const state::NumEffectState&, bool, bool, Move) const;
template bool PositionDifference::isDominated<WHITE>(const state::NumEffectState&, bool, bool, Move) const;
template bool PositionDifference::reachable<BLACK>(const state::NumEffectState&, Entry, Entry);
template bool PositionDifference::reachable<WHITE>(const state::NumEffectState&, Entry, Entry);
template bool PositionDifference::reachableAfterMove<BLACK>(const state::NumEffectState&, Entry, Entry, Move);
template bool PositionDifference::reachableAfterMove<WHITE>(const state::NumEffectState&, Entry, Entry, Move);
template bool PositionDifference::capturableOn<BLACK>(const state::NumEffectState&, Entry, Entry, Entry);
template bool PositionDifference::capturableOn<WHITE>(const state::NumEffectState&, Entry, Entry, Entry);

}  // namespace zuk::search

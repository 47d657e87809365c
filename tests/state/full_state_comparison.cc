/*
 * Implements the two checks declared in the header. sameFullState compares the plain position
 * first (board, piece words, hands, pawn files, turn, used mask) and goes on to the derived
 * bookkeeping only when that matches, so a failure reports the most basic difference. Each helper
 * returns at the first mismatch, with a message naming the square, piece number, player or
 * direction involved. changeSetsMarkedAllChanged is independent of the other two and inspects only
 * one state.
 */
#include "state/full_state_comparison.h"

#include <cstdint>

namespace zuk::test {

using state::NumEffectState;

namespace {

// KING is listed with the ordinary hand types, so kings counted in a hand are compared as well.
constexpr Ptype HAND_TYPES[] = {GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK, KING};

// Shared message for differences that have only an integer index to report, such as the player
// index of a stand mask.
testing::AssertionResult differs(const char* what, int index) {
  return testing::AssertionFailure() << what << " differs at " << index;
}

// The board loop runs over every direct index from 0 to Position::SIZE - 1, not only the 81
// playing squares, so cells outside the board must also agree.
testing::AssertionResult samePlainPart(const NumEffectState& a, const NumEffectState& b) {
  for (int i = 0; i < Position::SIZE; ++i) {
    const Position p = Position::makeDirect(i);
    if (!(a.boardWord(p) == b.boardWord(p)))
      return testing::AssertionFailure() << "board differs at " << p << ": " << a.boardWord(p) << " vs "
                                         << b.boardWord(p);
  }
  for (int n = 0; n < Piece::SIZE; ++n)
    if (!(a.pieceWord(n) == b.pieceWord(n)))
      return testing::AssertionFailure() << "piece " << n << " differs: " << a.pieceWord(n) << " vs " << b.pieceWord(n);
  for (const Player p : {BLACK, WHITE}) {
    // The player is turned into an index because differs takes an int.
    if (!(a.standMask(p) == b.standMask(p))) return differs("standMask of player index", playerToIndex(p));
    for (const Ptype t : HAND_TYPES)
      if (a.handCount(p, t) != b.handCount(p, t))
        return testing::AssertionFailure() << "hand count of " << t << " differs for " << p;
    if (a.pawnFileMask(p) != b.pawnFileMask(p))
      return testing::AssertionFailure() << "pawn files differ for " << p << ": " << a.pawnFileMask(p) << " vs "
                                         << b.pawnFileMask(p);
  }
  if (a.turn() != b.turn()) return testing::AssertionFailure() << "turn differs";
  if (!(a.usedMask() == b.usedMask())) return testing::AssertionFailure() << "usedMask differs";
  return testing::AssertionSuccess();
}

// Only reached once the plain part agrees, so a failure here points at the incremental bookkeeping
// rather than at the position itself.
testing::AssertionResult sameBookkeepingFullStateComparison(const NumEffectState& a, const NumEffectState& b,
                                                            bool compareEffectedChanged) {
  for (int i = 0; i < Position::SIZE; ++i) {
    const Position p = Position::makeDirect(i);
    if (!(a.effectSet(p) == b.effectSet(p)))
      return testing::AssertionFailure() << "EffectSet differs at " << p << ": " << a.effectSet(p) << " vs "
                                         << b.effectSet(p);
  }
  if (!(a.longEffectEnds() == b.longEffectEnds())) return testing::AssertionFailure() << "longEffectEnds differ";
  // The table is compared as a whole first. Only on a mismatch is it walked piece by piece over
  // the short directions, to find an entry to name in the message.
  if (!(a.effectedPieceTable() == b.effectedPieceTable())) {
    for (int n = 0; n < Piece::SIZE; ++n)
      for (int d = 0; d < SHORT8_DIRECTION_SIZE; ++d)
        if (a.effectedPiece(n, static_cast<Direction>(d)) != b.effectedPiece(n, static_cast<Direction>(d)))
          return testing::AssertionFailure() << "effectedPieceTable differs for piece " << n << " direction " << d
                                             << ": " << a.effectedPiece(n, static_cast<Direction>(d)) << " vs "
                                             << b.effectedPiece(n, static_cast<Direction>(d));
  }
  if (!(a.promotedMask() == b.promotedMask()))
    return testing::AssertionFailure() << "promotedMask differs: " << a.promotedMask() << " vs " << b.promotedMask();
  for (const Player p : {BLACK, WHITE}) {
    if (!(a.effectedMask(p) == b.effectedMask(p)))
      return testing::AssertionFailure() << "effectedMask differs for " << p << ": " << a.effectedMask(p) << " vs "
                                         << b.effectedMask(p);
    if (compareEffectedChanged && !(a.effectedChanged(p) == b.effectedChanged(p)))
      return testing::AssertionFailure() << "effectedChanged differs for " << p;
    if (!(a.onBoardMask(p) == b.onBoardMask(p))) return testing::AssertionFailure() << "onBoardMask differs for " << p;
    if (!(a.pinMask(p) == b.pinMask(p)))
      return testing::AssertionFailure() << "pinMask differs for " << p << ": " << a.pinMask(p) << " vs "
                                         << b.pinMask(p);
    for (int d = 0; d < SHORT8_DIRECTION_SIZE; ++d)
      if (!(a.kingLineEnd(p, static_cast<Direction>(d)) == b.kingLineEnd(p, static_cast<Direction>(d))))
        return testing::AssertionFailure()
               << "king line " << d << " differs for " << p << ": " << a.kingLineEnd(p, static_cast<Direction>(d))
               << " vs " << b.kingLineEnd(p, static_cast<Direction>(d));
    // King8Infos are compared as raw integers and wrapped in King8Info only to print them
    // readably.
    if (a.king8Info(p) != b.king8Info(p))
      return testing::AssertionFailure() << "King8Info differs for " << p << ": " << state::King8Info(a.king8Info(p))
                                         << " vs " << state::King8Info(b.king8Info(p));
  }
  return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult sameFullState(const NumEffectState& actual, const NumEffectState& expected,
                                       bool compareEffectedChanged) {
  // Checking the plain part first keeps a board or hand difference from being reported as a flood
  // of derived-effect differences.
  testing::AssertionResult plain = samePlainPart(actual, expected);
  if (!plain) return plain;
  return sameBookkeepingFullStateComparison(actual, expected, compareEffectedChanged);
}

// Both players' changedEffects are two 64-bit words, and each must be all ones. changedPieces must
// equal 0xff'ffffffff, which is 8 + 32 = 40 one bits, one per piece number, with nothing set above
// them.
testing::AssertionResult changeSetsMarkedAllChanged(const NumEffectState& s) {
  for (const Player p : {BLACK, WHITE})
    for (int w = 0; w < 2; ++w)
      if (s.changedEffects(p).words[w] != ~std::uint64_t{0})
        return testing::AssertionFailure() << "changedEffects word " << w << " of " << p << " not all ones";
  if (s.changedPieces().toU64() != 0xff'ffffffffull)
    return testing::AssertionFailure() << "changedPieces is " << s.changedPieces();
  return testing::AssertionSuccess();
}

}  // namespace zuk::test

// The attack questions that generators, mate searches, rating features and searches ask about
// one square. Everything comes from the attack sets, the masks and the effected-piece table:
// no board walks.

#include "core/board_table.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <bit>

namespace zuk::state {
namespace {

// Piece numbers by kind in word 0 (numbers 0-31) and word 1 (numbers 32-39) of a PieceMask.
constexpr std::uint32_t word0(PieceMask m) { return static_cast<std::uint32_t>(m.toU64()); }
constexpr std::uint32_t word1(PieceMask m) { return static_cast<std::uint32_t>(m.toU64() >> 32); }
constexpr std::uint32_t PAWN_BITS = word0(PAWN_NUMBERS);
constexpr std::uint32_t KNIGHT_BITS = word0(KNIGHT_NUMBERS);
constexpr std::uint32_t SILVER_BITS = word0(SILVER_NUMBERS);
constexpr std::uint32_t GOLD_BITS = word0(GOLD_NUMBERS);
constexpr std::uint32_t KING_BITS = word0(KING_NUMBERS);
constexpr std::uint32_t SMALL_PIECE_BITS = KNIGHT_BITS | SILVER_BITS | GOLD_BITS;
constexpr std::uint32_t LANCE_BITS = word1(LANCE_NUMBERS);
constexpr std::uint32_t BISHOP_BITS = word1(BISHOP_NUMBERS);
constexpr std::uint32_t ROOK_BITS = word1(ROOK_NUMBERS);
constexpr std::uint32_t MAJOR_BITS = BISHOP_BITS | ROOK_BITS;
constexpr std::uint64_t ALL_PIECE_BITS = (std::uint64_t{1} << Piece::SIZE) - 1;

// The kind containing the (word-relative) bit b of one word.
std::uint32_t kindBitsOfWord0(int b) {
  for (const std::uint32_t kind : {PAWN_BITS, KNIGHT_BITS, SILVER_BITS, GOLD_BITS, KING_BITS})
    if ((kind >> b) & 1) return kind;
  return 0;
}
std::uint32_t kindBitsOfWord1(int b) { return (BISHOP_BITS >> b) & 1 ? BISHOP_BITS : ROOK_BITS; }

int highestBit(std::uint32_t bits) { return 31 - std::countl_zero(bits); }

// Within one word: the highest promoted piece, or the highest unpromoted piece of another kind
// when that one has the higher number. The numbering puts more valuable kinds higher, and a
// promoted piece outranks the unpromoted ones of its own kind. -1 when the word is empty.
template <class KindOf>
int mostValuableInWord(std::uint32_t candidates, std::uint32_t promoted, KindOf kindOf) {
  if (candidates == 0) return -1;
  const std::uint32_t promotedOnes = candidates & promoted;
  std::uint32_t unpromotedOnes = candidates & ~promoted;
  int best = -1;
  if (promotedOnes != 0) {
    best = highestBit(promotedOnes);
    unpromotedOnes &= ~kindOf(best);
  }
  if (unpromotedOnes != 0) best = std::max(best, highestBit(unpromotedOnes));
  return best;
}

// The lowest unpromoted number among bits, else the lowest promoted one.
int lowestPreferringUnpromoted(std::uint32_t bits, std::uint32_t promoted) {
  const std::uint32_t unpromoted = bits & ~promoted;
  return std::countr_zero(unpromoted != 0 ? unpromoted : bits);
}

// The absolute direction from one square to another on a line; -1 when they share no line.
int lineDirection(Position from, Position to) {
  const Direction d = BoardTable::longDirection(from, to);
  return d == 0 ? -1 : longToShort(d);
}

bool isPieceOf(const NumEffectState& state, Player p, int number) {
  return number != EffectedPieceTable::NONE && state.onBoardMask(p).test(number);
}

}  // namespace

void NumEffectState::findAttackers(Player p, Position square, PieceVector& out) const {
  attackersOf(p, square).forEach([&](int number) { out.pushBack(pieceWord(number)); });
}

Piece NumEffectState::selectCheapPiece(PieceMask mask) const {
  const PieceMask pieces(mask.toU64() & ALL_PIECE_BITS);
  if (pieces.none()) return PIECE_EMPTY;
  const std::uint32_t low = pieces.getWord(0);
  const std::uint32_t high = pieces.getWord(1);
  if (low & PAWN_BITS) return pieceWord(lowestPreferringUnpromoted(low & PAWN_BITS, promotedMask_.getWord(0)));
  if (high & LANCE_BITS) return pieceWord(32 + lowestPreferringUnpromoted(high & LANCE_BITS, promotedMask_.getWord(1)));
  if (low & SMALL_PIECE_BITS) return pieceWord(std::countr_zero(low & SMALL_PIECE_BITS));
  if (high & MAJOR_BITS) return pieceWord(32 + std::countr_zero(high & MAJOR_BITS));
  return pieceWord(std::countr_zero(low & KING_BITS));
}

Piece NumEffectState::findThreatenedPiece(Player p) const {
  const PieceMask threatened = onBoardMask(p) & effectedMask(alt(p));
  const std::uint32_t low = threatened.getWord(0);
  const std::uint32_t high = threatened.getWord(1);
  const int major = mostValuableInWord(high & MAJOR_BITS, promotedMask_.getWord(1), kindBitsOfWord1);
  if (major >= 0) return pieceWord(32 + major);
  const int small = mostValuableInWord(low, promotedMask_.getWord(0), kindBitsOfWord0);
  if (small > 17) return pieceWord(small);
  if (high & LANCE_BITS) {
    const std::uint32_t lances = high & LANCE_BITS;
    const std::uint32_t promotedLances = lances & promotedMask_.getWord(1);
    return pieceWord(32 + highestBit(promotedLances != 0 ? promotedLances : lances));
  }
  return small >= 0 ? pieceWord(small) : PIECE_EMPTY;
}

template <Player P>
bool NumEffectState::hasEffectIgnoringSquare(Position target, Position ignored) const {
  const Piece removed = boardWord(ignored);
  if (removed.isSpecial()) return hasEffectAt(P, target);
  if (removed.owner() == P) {
    PieceMask others = onBoardMask(P);
    others.reset(removed.number());
    if ((effectSet(target) & others).any()) return true;
  } else if (hasEffectAt(P, target)) {
    return true;
  }
  // A long line of P may run through the removed piece and on to the target.
  if ((effectSet(ignored).longEffectBits() & onBoardMask(P).getWord(1)) == 0) return false;
  const int d = lineDirection(ignored, target);
  if (d < 0) return false;
  return isPieceOf(*this, P, effectedPiece(removed.number(), static_cast<Direction>(d)));
}

template bool NumEffectState::hasEffectIgnoringSquare<BLACK>(Position, Position) const;
template bool NumEffectState::hasEffectIgnoringSquare<WHITE>(Position, Position) const;

bool NumEffectState::hasAdditionalEffect(Position square, Player p) const {
  PieceMask attackers = attackersOf(p, square);
  // An unpromoted knight's jump leaves nothing behind it on a line.
  attackers -= PieceMask::fromWords(KNIGHT_BITS & ~promotedMask_.getWord(0), 0);
  for (PieceMask rest = attackers; rest.any();) {
    const int number = rest.takeOneBit();
    const int d = lineDirection(pieceWord(number).square(), square);
    if (d < 0) continue;
    if (isPieceOf(*this, p, effectedPiece(number, static_cast<Direction>(d)))) return true;
  }
  return false;
}

bool NumEffectState::hasSupportBehindOpponentAttacker(Position square, Player p) const {
  PieceVector attackers;
  findAttackers(alt(p), square, attackers);
  for (const Piece attacker : attackers) {
    const int d = lineDirection(attacker.square(), square);
    if (d < 0) continue;
    if (isPieceOf(*this, p, effectedPiece(attacker.number(), static_cast<Direction>(d)))) return true;
  }
  return false;
}

int countAdditionalEffects(const NumEffectState& state, Position square, Player p) {
  PieceVector attackers;
  state.findAttackers(p, square, attackers);
  int count = 0;
  for (const Piece attacker : attackers) {
    const int d = lineDirection(attacker.square(), square);
    if (d < 0) continue;
    for (int behind = state.effectedPiece(attacker.number(), static_cast<Direction>(d)); isPieceOf(state, p, behind);
         behind = state.effectedPiece(behind, static_cast<Direction>(d))) {
      if (++count == 2) return 2;
    }
  }
  return count;
}

}  // namespace zuk::state

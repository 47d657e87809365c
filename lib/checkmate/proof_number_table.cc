/*
 * Estimates starting proof and disproof numbers for a mate search from the defending king's
 * neighbourhood. init fills the tables once, indexed by the liberty and target bytes of King8Info.
 * They hold the liberties left when a piece of a kind stands at a place around the king, the hand
 * kinds whose drops cut liberties to a given count, and three variants of the liberties left after
 * a checking move. The estimate functions index these tables with a position's King8Info and
 * correct the result with counts of effects on the board, so init must run before any of them.
 */
#include "checkmate/proof_number_table.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "eval/king8_attack_table.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace zuk::checkmate {
namespace {

using state::King8Info;
using state::NumEffectState;

// Hand masks give kind t the bit t - GOLD, both in handKinds and in dropReduction_.
constexpr Ptype HAND_KINDS[] = {GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK};

// Where a piece at a relative place stands, as BLACK attacking sees it: the neighbour d of the
// king is the king minus BLACK's step d; the long place r stands one step further out.
BoardStep placeFromKing(int place) {
  const bool isLongPlace = place >= LONG_UL;
  const BoardStep step = blackStep(static_cast<Direction>(isLongPlace ? place - 10 : place));
  const int distance = isLongPlace ? 2 : 1;
  return BoardStep{-step.dx * distance, -step.dy * distance};
}

bool reaches(Ptype t, int place, int neighbour) {
  const BoardStep from = placeFromKing(place);
  const BoardStep to = placeFromKing(neighbour);
  // The effect table is asked for the offset from the piece's place to the neighbour, with the
  // piece taken as BLACK's to match placeFromKing.
  return PtypeTable::effect(newPtypeO(BLACK, t), to.dx - from.dx, to.dy - from.dy).hasEffect();
}

bool moves(Ptype t, int direction) { return PtypeTable::hasMove(t, static_cast<Direction>(direction)); }

unsigned handKinds(const NumEffectState& state, Player p) {
  unsigned kinds = 0;
  for (Ptype t : HAND_KINDS)
    if (state.hasPieceOnStand(p, t)) kinds |= 1u << (t - GOLD);
  return kinds;
}

// The neighbour in direction d as the defender sees it.
Position neighbour(Player attacker, Position king, int d) {
  return king - DirectionOffsetTable::offset(attacker, static_cast<Direction>(d));
}

bool supportedTwice(const NumEffectState& state, Player attacker, Position square) {
  const int count = state.countEffect(attacker, square);
  return count >= 2 || (count == 1 && state.hasAdditionalEffect(square, attacker));
}

// The move-candidate neighbours that the attacker attacks twice (or once with a piece behind).
unsigned supportedTargets(const NumEffectState& state, Player attacker, King8Info info, Position king) {
  unsigned result = 0;
  for (unsigned rest = info.unguardedTargets(); rest != 0; rest &= rest - 1) {
    const int d = std::countr_zero(rest);
    if (supportedTwice(state, attacker, neighbour(attacker, king, d))) result |= 1u << d;
  }
  return result;
}

// Rank counted from the attacker's far side: 1 is the rank farthest from the attacker.
int rankSeenBy(Player p, Position square) { return p == BLACK ? square.y() : 10 - square.y(); }

// Whether a bishop or rook of the attacker can get into the king's 3x3 block.
bool majorPieceReachesKing(const NumEffectState& state, Player attacker, Position king) {
  // When the king stands on rank 4 or beyond from the attacker's side, an unpromoted major that
  // itself stands beyond rank 3 is skipped.
  const bool farKing = rankSeenBy(attacker, king) >= 4;
  const PieceMask majors = state.onBoardMask(attacker) & (BISHOP_NUMBERS | ROOK_NUMBERS);
  for (PieceMask rest = majors; rest.any();) {
    const Piece piece = state.pieceWord(rest.takeOneBit());
    if (!piece.isPromoted() && farKing && rankSeenBy(attacker, piece.square()) > 3) continue;
    // Either the entry flags a direct attack on the neighbourhood, or lineOffset names a target
    // square. That target counts when the cells between the piece and the target are empty; the
    // target's own content is not looked at.
    const King8AttackTable::Entry& entry = King8AttackTable::entry(piece.ptypeO(), king, piece.square());
    if (entry.attacksNeighbourhood) return true;
    if (entry.lineOffset == 0) continue;
    const Position target = piece.square() + Offset::makeDirect(entry.lineOffset);
    if (state.boardWord(target).isEdge()) continue;
    const Offset step = BoardTable::shortOffsetNotKnight(Offset32(target, piece.square()));
    Position square = piece.square() + step;
    while (square != target && state.boardWord(square).isEmptyCell()) square += step;
    if (square == target) return true;
  }
  return false;
}

bool goldCoversHead(const NumEffectState& state, Player attacker, Position king) {
  const Position head = neighbour(attacker, king, U);
  const PieceMask golds = state.onBoardMask(attacker) & GOLD_NUMBERS;
  return (state.effectSet(head) & golds).any();
}

}  // namespace

void ProofNumberTable::init() {
  // The zero fill matters because every filled entry has libertiesLeft of at least 1. A 0 read
  // later therefore marks a combination init never filled, such as UUL, UUR or a king at a short
  // place.
  std::memset(checkLiberties_, 0, sizeof(checkLiberties_));
  std::memset(dropReduction_, 0, sizeof(dropReduction_));
  for (unsigned liberties = 0; liberties < 256; ++liberties) {
    for (int t = PPAWN; t <= ROOK; ++t) {
      const Ptype ptype = static_cast<Ptype>(t);
      for (int place = 0; place < PLACES; ++place) {
        if (place == UUL || place == UUR) continue;
        const bool shortPlace = place <= DR;
        if (shortPlace && ptype == KING) continue;
        // A liberty stays when the piece neither stands on it (short places only) nor reaches it.
        // Example: with liberties 0b111 and the piece at short place 1 reaching neighbour 0, left
        // is 1 (neighbour 2).
        int left = 0;
        for (int d = 0; d < 8; ++d)
          if (((liberties >> d) & 1) && !(shortPlace && d == place) && !reaches(ptype, place, d)) ++left;
        // givesCheck is whether the kind moves along the place's direction index, by a step or a
        // long move at a short place and by the long move at a long place.
        const bool check = shortPlace ? moves(ptype, place) || moves(ptype, place + 10) : moves(ptype, place);
        checkLiberties_[liberties][t][place] =
            CheckLiberty{static_cast<std::uint8_t>(std::max(left, 1)), static_cast<std::uint8_t>(check)};
      }
    }
  }

  // The pattern holds the liberties in its high byte and the candidates in its low byte, the
  // layout estimateProofByDrops reads from King8Info's low 16 bits. Patterns with fewer than 3
  // liberties stay empty because that function returns 1 first.
  for (unsigned pattern = 1; pattern < 65536; ++pattern) {
    const unsigned liberties = pattern >> 8;
    const unsigned candidates = pattern & 0xff;
    const int g = std::popcount(liberties);
    if (g < 3) continue;
    for (Ptype k : HAND_KINDS) {
      // Only candidate squares that are not liberties, and along which kind k moves, count; best
      // is the fewest liberties any such drop leaves.
      int best = g;
      for (int d = 0; d < 8; ++d)
        if (((candidates >> d) & 1) && !((liberties >> d) & 1) && (moves(k, d) || moves(k, d + 10)))
          best = std::min(best, static_cast<int>(checkLiberties_[liberties][k][d].libertiesLeft));
      // Bit k is set for every m from best to g - 1, so row[m] names the hand kinds whose best
      // drop leaves at most m liberties.
      for (int m = best; m < g; ++m) dropReduction_[pattern][m] |= static_cast<std::uint8_t>(1u << (k - GOLD));
    }
  }

  // Entries whose liberties and targets overlap are never computed and keep the value 8.
  std::memset(majorMoveLiberties_, 8, sizeof(majorMoveLiberties_));
  std::memset(moveLiberties_, 8, sizeof(moveLiberties_));
  std::memset(moveLibertiesNoGoldHead_, 8, sizeof(moveLibertiesNoGoldHead_));
  for (unsigned liberties = 0; liberties < 256; ++liberties) {
    const int g = std::popcount(liberties);
    for (unsigned targets = 0; targets < 256; ++targets) {
      if ((liberties & targets) != 0) continue;
      // With fewer than 3 liberties every estimate is 1. Otherwise the estimate starts at g - 1,
      // and each target lowers it to the libertiesLeft of a fitting piece standing there.
      if (g < 3) {
        majorMoveLiberties_[liberties][targets] = moveLiberties_[liberties][targets] =
            moveLibertiesNoGoldHead_[liberties][targets] = 1;
        continue;
      }
      int major = g - 1, any = g - 1, noGoldHead = g - 1;
      for (unsigned rest = targets; rest != 0; rest &= rest - 1) {
        const int d = std::countr_zero(rest);
        const auto& row = checkLiberties_[liberties];
        major = std::min(
            {major, static_cast<int>(row[PROOK][d].libertiesLeft), static_cast<int>(row[PBISHOP][d].libertiesLeft)});
        for (Ptype t : HAND_KINDS) {
          if (!row[t][d].givesCheck) continue;
          any = std::min(any, static_cast<int>(row[t][d].libertiesLeft));
          // The NoGoldHead variant leaves a gold at direction U out of its minimum.
          if (!(d == U && t == GOLD)) noGoldHead = std::min(noGoldHead, static_cast<int>(row[t][d].libertiesLeft));
        }
      }
      majorMoveLiberties_[liberties][targets] = static_cast<std::uint8_t>(major);
      moveLiberties_[liberties][targets] = static_cast<std::uint8_t>(any);
      moveLibertiesNoGoldHead_[liberties][targets] = static_cast<std::uint8_t>(noGoldHead);
    }
  }
}

unsigned ProofNumberTable::estimateProofByDrops(const NumEffectState& state, Player attacker, King8Info info) {
  const int n = info.libertyCount();
  if (n <= 2) return 1;
  const unsigned hand = handKinds(state, attacker);
  const std::uint8_t* row = dropReduction_[info.uint64Value() & 0xffff];
  // The loop stops at the fewest liberties some hand kind's drop leaves, clamped to the range 1 to
  // n - 1. Example: with n = 4 and only a gold in hand whose best is 2, d goes from 3 to 2 and
  // stops because row[1] lacks the gold bit.
  int d = n - 1;
  while (d > 1 && (row[d - 1] & hand) != 0) --d;
  return static_cast<unsigned>(d);
}

unsigned ProofNumberTable::estimateProofByMoves(const NumEffectState& state, Player attacker, King8Info info,
                                                Position king) {
  const unsigned targets = supportedTargets(state, attacker, info, king);
  const unsigned liberties = info.liberties();
  // A major that reaches the king's block selects the promoted rook and bishop minimum. Otherwise,
  // a king on rank 3 or beyond with no gold covering its head uses the table without gold at U.
  if (majorPieceReachesKing(state, attacker, king)) return majorMoveLiberties_[liberties][targets];
  if (rankSeenBy(attacker, king) >= 3 && !goldCoversHead(state, attacker, king))
    return moveLibertiesNoGoldHead_[liberties][targets];
  return moveLiberties_[liberties][targets];
}

unsigned ProofNumberTable::estimateDisproof(const NumEffectState& state, Player attacker, King8Info info) {
  const Position king = state.kingSquareOf(alt(attacker));
  unsigned count = static_cast<unsigned>(std::popcount(supportedTargets(state, attacker, info, king)));
  const unsigned goldAndSilver = state.hasPieceOnStand(attacker, GOLD) + state.hasPieceOnStand(attacker, SILVER);
  // Example: 1 supported target and 2 unguarded empty targets, with gold and silver in hand, give
  // 1 + 2 × 2 = 5; totals of 0 or 1 become 1.
  count += static_cast<unsigned>(std::popcount(info.unguardedEmptyTargets())) * goldAndSilver;
  return count < 2 ? 1 : count;
}

ProofDisproof ProofNumberTable::estimateProofDisproof(const NumEffectState& state, Player attacker, King8Info info,
                                                      Position king) {
  unsigned proof = 1;
  if (info.libertyCount() > 2) {
    proof = estimateProofByDrops(state, attacker, info);
    // Moves are consulted only when drops leave more than 1, and they can only lower the estimate.
    if (proof > 1) proof = std::min(proof, estimateProofByMoves(state, attacker, info, king));
  }
  return ProofDisproof(proof, estimateDisproof(state, attacker, info));
}

namespace {

// The long kind a far line check is looked up as; PTYPE_EMPTY when the kind has no such line.
Ptype farLineKind(Ptype t) {
  switch (t) {
    case PROOK:
    case ROOK: return ROOK;
    case PBISHOP:
    case BISHOP: return BISHOP;
    case LANCE: return LANCE;
    default: return PTYPE_EMPTY;
  }
}

// The proof number of a check before the corrections for recaptures.
unsigned checkProofBeforeCorrections(Player attacker, const NumEffectState& state, King8Info info, Move move) {
  const Player defender = alt(attacker);
  const Position king = state.kingSquareOf(defender);
  const int n = info.libertyCount();
  const Position to = move.to();
  const Ptype t = move.ptype();
  const int defenders = state.countEffect(defender, to);
  // A knight check bypasses the liberty tables and costs the liberties plus the defenders of its
  // square, at least 1.
  if (t == KNIGHT) return static_cast<unsigned>(std::max(1, n + defenders));

  const int dx = king.x() - to.x();
  const int dy = king.y() - to.y();
  const bool adjacent = std::abs(dx) <= 1 && std::abs(dy) <= 1;
  const bool aligned = !BoardTable::shortOffsetNotKnight(Offset32(king, to)).isZero();
  ProofNumberTable::CheckLiberty entry{0, 0};
  if (adjacent) {
    const Direction r = BoardTable::shortDirection(attacker == BLACK ? king - to : to - king);
    entry = ProofNumberTable::checkLiberty(info.liberties(), t, r);
  } else if (aligned) {
    const Direction r =
        attacker == BLACK ? BoardTable::longDirection<BLACK>(to, king) : BoardTable::longDirection<WHITE>(to, king);
    const bool twoAway = std::max(std::abs(dx), std::abs(dy)) == 2;
    // Two squares out, the piece's own kind is looked up at the long place; farther out, only the
    // long kind it moves like is used. A kind without such a line falls to the fallback below.
    const Ptype kind = twoAway ? t : farLineKind(t);
    if (kind != PTYPE_EMPTY) entry = ProofNumberTable::checkLiberty(info.liberties(), kind, r);
  }
  // With no table entry (not adjacent, not aligned, or an unfilled place), the cost is the
  // liberties minus one, at least 1.
  if (entry.libertiesLeft == 0) return static_cast<unsigned>(std::max(1, n - 1));

  // Example: an adjacent gold drop with libertiesLeft 2, one defender (the king) and one attacker
  // effect is supported, so v = 2 + 1 - 1 = 2. A distant check whose entry gives check adds 1.
  int v = entry.libertiesLeft + (!adjacent && entry.givesCheck ? 1 : 0) + defenders;
  if (adjacent) {
    const int attackers = state.countEffect(attacker, to);
    const bool supported = move.isDrop() ? attackers >= 1 : attackers >= 2 || state.hasAdditionalEffect(to, attacker);
    if (supported) --v;
  }
  // The defending king attacks every square next to it, so the count is at least 1 here.
  return static_cast<std::uint8_t>(v);
}

}  // namespace

unsigned ProofNumberTable::estimateCheckProof(const NumEffectState& state, Move move) {
  const Player attacker = move.player();
  return checkProofBeforeCorrections(attacker, state, King8Info(state.king8Info(alt(attacker))), move);
}

void estimateCheckProofNumber(Player attacker, const NumEffectState& state, King8Info info, Move move,
                              std::uint32_t& proof, std::uint32_t& disproof) {
  const Player defender = alt(attacker);
  const Position to = move.to();
  const int defenders = state.countEffect(defender, to);
  const int attackers = state.countEffect(attacker, to);
  proof = checkProofBeforeCorrections(attacker, state, info, move);
  disproof = 1;
  if (defenders > 1) ++proof;
  // When defenders are fewer than attackers (plus one for a drop), disproof becomes 2 and the
  // capture rule below is not applied.
  if (defenders < attackers + (move.isDrop() ? 1 : 0)) {
    disproof = 2;
    return;
  }
  const Ptype captured = move.capturePtype();
  // Capturing a gold, silver or promoted silver sets disproof to 2; any other capture, or none,
  // costs one more proof. Example: a non-drop with one defender and one attacker and no capture
  // gives proof + 1 and disproof 1.
  if (captured == GOLD || captured == SILVER || captured == PSILVER)
    disproof = 2;
  else
    ++proof;
}

ProofDisproof ProofNumberTable::estimateProofDisproofOfTurn(const NumEffectState& state) {
  const Player attacker = state.turn();
  const Position king = state.kingSquareOf(alt(attacker));
  return estimateProofDisproof(state, attacker, King8Info(state.king8Info(alt(attacker))), king);
}

unsigned ProofNumberTable::estimateProofOfTurn(const NumEffectState& state) {
  return estimateProofDisproofOfTurn(state).proof();
}

unsigned ProofNumberTable::estimateProofByMovesOfTurn(const NumEffectState& state) {
  const Player attacker = state.turn();
  return estimateProofByMoves(state, attacker, King8Info(state.king8Info(alt(attacker))),
                              state.kingSquareOf(alt(attacker)));
}

unsigned ProofNumberTable::estimateProofByDropsOfTurn(const NumEffectState& state) {
  const Player attacker = state.turn();
  return estimateProofByDrops(state, attacker, King8Info(state.king8Info(alt(attacker))));
}

}  // namespace zuk::checkmate

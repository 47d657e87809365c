/*
 * Judges each of the eight squares around a king from attack counts, occupant and the attacker's
 * hand (neighbourSquareThreat), then sums them for one defender (kingAreaValue). The three
 * remaining functions only read quantities that ProgressEval already holds, for inspection. The
 * macro at the end instantiates both templates for each player, so other translation units can
 * link against them.
 */
#include "eval/king_area_value.h"

#include "eval/mobility_terms.h"
#include "eval/mover_directions.h"

#include <cstdint>

namespace zuk::eval {

using state::NumEffectState;

namespace {

// Golds 26-29, silvers 22-25, bishops 36-37, rooks 38-39, promoted or not.
constexpr std::uint64_t STRONG_ATTACKERS = (std::uint64_t{0xff} << 22) | (std::uint64_t{0xf} << 36);

// The two magnitudes one direction can contribute; which one applies is chosen per square by
// neighbourSquareThreat.
struct ThreatValues {
  int weak;
  int strong;
};

// For a BLACK attacker; a WHITE attacker's values are negated.
constexpr ThreatValues threatValues(Direction d) {
  switch (d) {
    case UL:
    case U:
    case UR: return {6144, 8192};
    case L:
    case R: return {3072, 5120};
    default: return {2048, 4096};
  }
}

}  // namespace

template <Player Defender, Direction d>
int neighbourSquareThreat(const ProgressEval& e, const NumEffectState& state) {
  constexpr Player A = alt(Defender);
  constexpr int sign = A == BLACK ? 1 : -1;
  constexpr ThreatValues values = threatValues(d);
  // Subtracting the attacker's step from the king square gives the square from which that step
  // lands on the king.
  const Position s = state.kingSquareOf(Defender) - moverStep(A, d);
  if (!s.isOnBoard()) return 0;
  // Attack count minus defence count. Only a negative difference, where D covers the square more
  // often, returns 0 here; a tie goes on.
  const int diff = state.countEffect(A, s) - state.countEffect(Defender, s);
  if (diff < 0) return 0;
  const Piece occupant = state.boardWord(s);
  if (occupant.isPlayerPiece(A)) return 0;
  const bool near = s.isPromotionZone(A) || (state.attackersOf(A, s).toU64() & STRONG_ATTACKERS) != 0;
  if (occupant.isPlayerPiece(Defender)) {
    // A defender's piece on the square counts only when A strictly outnumbers its defenders.
    if (diff == 0) return 0;
    return sign * (near ? values.strong : values.weak);
  }
  // On an empty square a tie still counts, but only as weak unless the hand holds a piece stepping
  // d. Example: an empty square ahead of WHITE's king with diff 0 and no such piece in BLACK's
  // hand gives +6144.
  const bool strong = e.handDirectionCount[playerToIndex(A)][d] > 0 || (diff > 0 && near);
  return sign * (strong ? values.strong : values.weak);
}

template <Player Defender>
int kingAreaValue(const ProgressEval& e, const NumEffectState& state) {
  const int king = Piece::kingNumber(Defender);
  // Both a king not in use and one not on the board give 0, so no square around it is read.
  if (!state.isPieceInUse(king) || !state.pieceWord(king).isOnBoard()) return 0;
  return neighbourSquareThreat<Defender, UL>(e, state) + neighbourSquareThreat<Defender, U>(e, state) +
         neighbourSquareThreat<Defender, UR>(e, state) + neighbourSquareThreat<Defender, L>(e, state) +
         neighbourSquareThreat<Defender, R>(e, state) + neighbourSquareThreat<Defender, DL>(e, state) +
         neighbourSquareThreat<Defender, D>(e, state) + neighbourSquareThreat<Defender, DR>(e, state);
}

int scaledKingAreaValue(const ProgressEval& e, const NumEffectState& state) {
  return ProgressEval::scaleKingAreaValues(e.progressRecord, kingAreaValue<BLACK>(e, state),
                                           kingAreaValue<WHITE>(e, state));
}

int progressBonusTerm(const ProgressEval& e) {
  // The product is formed before the division by 16, so the integer truncation happens once, at
  // the end.
  return e.progress16() *
         ProgressEval::progressBonus(e.whiteAttackProgress(), e.blackAttackProgress(), e.blackDefenseStep(),
                                     e.whiteDefenseStep()) /
         16;
}

int mobilityValueTerm(const ProgressEval& e) {
  return scaledMobility(e.rookMobility, e.bishopMobility, e.lanceMobility);
}

#define ZUK_KING_AREA_VALUE(P)                                                           \
  template int kingAreaValue<P>(const ProgressEval&, const NumEffectState&);             \
  template int neighbourSquareThreat<P, UL>(const ProgressEval&, const NumEffectState&); \
  template int neighbourSquareThreat<P, U>(const ProgressEval&, const NumEffectState&);  \
  template int neighbourSquareThreat<P, UR>(const ProgressEval&, const NumEffectState&); \
  template int neighbourSquareThreat<P, L>(const ProgressEval&, const NumEffectState&);  \
  template int neighbourSquareThreat<P, R>(const ProgressEval&, const NumEffectState&);  \
  template int neighbourSquareThreat<P, DL>(const ProgressEval&, const NumEffectState&); \
  template int neighbourSquareThreat<P, D>(const ProgressEval&, const NumEffectState&);  \
  template int neighbourSquareThreat<P, DR>(const ProgressEval&, const NumEffectState&);
ZUK_KING_AREA_VALUE(BLACK)
ZUK_KING_AREA_VALUE(WHITE)
#undef ZUK_KING_AREA_VALUE

}  // namespace zuk::eval

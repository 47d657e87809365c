#include "move_generation/attack_to_square.h"

#include "move_generation/adjacent_attacks.h"
#include "move_generation/discovered_attack.h"
#include "move_generation/knight_gold_silver_attacks.h"
#include "move_generation/move_word.h"
#include "move_generation/piece_on_board.h"
#include "move_generation/pin_line.h"
#include "move_generation/rook_bishop_attacks.h"
#include "move_generation/rook_bishop_drop_attacks.h"

#include <bit>
#include <cstdint>

namespace zuk::move_generation {
namespace {

using state::EffectedPieceTable;
using state::EffectSet;
using state::NumEffectState;

// What the captures at the end of a line may use: the forward line (below the target as P sees
// it) also has the pawn drop, the lance capture and the lance drops; the file and rank lines
// capture with rooks, the diagonals with bishops.
enum class RayKind { FORWARD, ORTHOGONAL, DIAGONAL };

inline constexpr PieceMask ALL_PIECES = PieceMask((uint64_t{1} << Piece::SIZE) - 1);

// The types that attack the target from the neighbour from which a step in direction D (as P
// sees it) reaches it.
constexpr unsigned attackingTypesOf(Direction d) {
  switch (d) {
    case U: return ATTACKING_TYPES_STEP_U;
    case UL:
    case UR: return ATTACKING_TYPES_STEP_UL_UR;
    case L:
    case R:
    case D: return ATTACKING_TYPES_STEP_L_R_D;
    default: return ATTACKING_TYPES_STEP_DL_DR;
  }
}

// The locals of one call, filled by the scans of the eight lines and read by the slider moves
// and the drops after them.
template <Player P>
struct AttackScan {
  const NumEffectState& state;
  Position target;
  Move*& out;
  // Pieces that may be moved onto a neighbour: all but the piece on the target.
  PieceMask movable;
  // Bit d (as P sees it) when the neighbour from which a step in direction d reaches the target
  // is an empty board square.
  unsigned dropDirections = 0;
  // By absolute direction d: where the line of the target from which a piece stepping in
  // direction d comes to it ends for the attack, an occupied cell or a border cell.
  Position lineEnds[SHORT8_DIRECTION_SIZE];
};

// A capture by a piece coming along a line (a lance, bishop or rook, promoted or not).
// Promotable movers list the promoting form first, and the plain form only where it keeps a
// further move and promotion may lose something: never for pawn, bishop and rook; for a lance
// moving into the zone only onto the zone's innermost rank.
template <Player P>
void appendCaptureByPromotionRule(Move*& out, Piece mover, Position to, int32_t word) {
  const Ptype t = mover.ptype();
  const Move move = moveOnto(moveBase(mover), to.index(), word);
  if (isPromoted(t) || t == GOLD || t == KING) {
    *out++ = move;
    return;
  }
  const bool plainMayLose = t != PAWN && t != BISHOP && t != ROOK;
  if (inPromotionZone<P>(to)) {
    *out++ = promoteTwin(move);
    const int rank = relativeRank<P>(to.index());
    const int lowestRank = t == KNIGHT ? 3 : (t == PAWN || t == LANCE) ? 2 : 1;
    if (plainMayLose && (t == KNIGHT || t == SILVER || rank == 3) && rank >= lowestRank) *out++ = move;
    return;
  }
  if (inPromotionZone<P>(mover.square())) {
    *out++ = promoteTwin(move);
    if (plainMayLose) *out++ = move;
    return;
  }
  *out++ = move;
}

// The own long-range piece whose line stops on `piece` coming along the scanned line, or -1.
template <Player P, Direction D>
int ownPieceBehind(const NumEffectState& state, Piece piece) {
  const int behind = state.effectedPiece(piece.number(), absoluteDirection<P>(D));
  return behind != EffectedPieceTable::NONE && state.onBoardMask(P).test(behind) ? behind : -1;
}

// An own piece on the line with an own long-range piece right behind it: its moves off the line
// open that piece's line toward the target.
template <Player P, Direction D>
void generateDiscoveredFrom(AttackScan<P>& scan, Piece blocker) {
  if (ownPieceBehind<P, D>(scan.state, blocker) < 0) return;
  const DiscoveredAttackContext context{scan.state, scan.out, scan.target};
  generateDiscoveredAttacks<P>(scan.state, blocker, context, lineBit(D));
}

// Lance drops on the empty squares of the forward line strictly between the target and the line
// end `end`, farthest first.
template <Player P, Direction D>
void appendLanceDrops(AttackScan<P>& scan, Position neighbour, Position end) {
  if (end == neighbour || !scan.state.hasPieceOnStand(P, LANCE)) return;
  constexpr int step = stepOf<P>(D);
  const int32_t base = moveBase<P>(LANCE, 0);
  for (int square = end.index() + step; square != scan.target.index(); square += step)
    if (scan.state.boardWord(Position::makeDirect(square)).isEmptyCell()) *scan.out++ = Move::makeDirect(base + square);
}

// Captures of the opponent piece at the end of a line (not on the neighbour): by the own lance
// whose line reaches it (forward line only; never a pinned lance, and always unpromoted, since
// only a lance attacks from there), then by rooks (file and rank lines) or bishops (diagonals).
template <Player P, RayKind Kind>
void captureAtLineEnd(AttackScan<P>& scan, Position end, Piece endPiece) {
  const NumEffectState& state = scan.state;
  const EffectSet& effect = state.effectSet(end);
  const int32_t word = endPiece.intValue();
  if constexpr (Kind == RayKind::FORWARD) {
    const uint32_t lances = effect.longEffectBits() & state.onBoardMask(P).getWord(1) & LANCE_NUMBERS.getWord(1);
    if (lances != 0) {
      const Piece lance = state.pieceWord(EffectSet::FIRST_LONG_NUMBER + std::countr_zero(lances));
      if (!isPinned<P>(state, lance)) *scan.out++ = moveOnto(moveBase(lance), end.index(), word);
    }
  }
  constexpr int first = Kind == RayKind::DIAGONAL ? 36 : 38;
  for (const int number : {first, first + 1}) {
    if (!state.onBoardMask(P).test(number) || !effect.test(number)) continue;
    const Piece piece = state.pieceWord(number);
    if (piece.square() == scan.target || !staysOnPinLine<P>(state, piece, end)) continue;
    appendCaptureByPromotionRule<P>(scan.out, piece, end, word);
  }
}

// The square where the scan of a line stops, and what follows from it.
template <Player P, Direction D, RayKind Kind>
void endLine(AttackScan<P>& scan, Position neighbour, Position end, Piece endPiece) {
  scan.lineEnds[absoluteDirection<P>(D)] = end;
  if (endPiece.isPlayerPiece(P))
    generateDiscoveredFrom<P, D>(scan, endPiece);
  else if (endPiece.isOpponentPiece(P) && end != neighbour)
    captureAtLineEnd<P, Kind>(scan, end, endPiece);
  if constexpr (Kind == RayKind::FORWARD) appendLanceDrops<P, D>(scan, neighbour, end);
}

// The first non-empty cell walking away from the target from `from` (exclusive).
template <Player P, Direction D>
Position nextOccupied(const NumEffectState& state, Position from) {
  constexpr int step = stepOf<P>(D);
  Position square = from - Offset::makeDirect(step);
  while (state.boardWord(square).isEmptyCell()) square -= Offset::makeDirect(step);
  return square;
}

// One line of the target: the cells from which a piece moving in direction D (as P sees it)
// comes to the target, nearest first.
template <Player P, Direction D, RayKind Kind>
void scanLine(AttackScan<P>& scan) {
  constexpr int step = stepOf<P>(D);
  constexpr Direction column = absoluteDirection<P>(D);
  const NumEffectState& state = scan.state;
  const Position neighbour = scan.target - Offset::makeDirect(step);
  const Piece neighbourPiece = state.boardWord(neighbour);
  if (neighbourPiece.isEdge()) {
    scan.lineEnds[column] = neighbour;
    return;
  }
  const EffectSet& targetEffect = state.effectSet(scan.target);

  // Direct attacks from the neighbour, by pieces not attacking the target already.
  if (canMoveOnto<P>(neighbourPiece.intValue())) {
    PieceMask candidates = state.effectSet(neighbour) & state.onBoardMask(P) & scan.movable;
    candidates -= targetEffect;
    if (candidates.any())
      generateAdjacentAttacks<P>(state, neighbour, neighbourPiece, scan.out, attackingTypesOf(D), candidates);
  }

  Position first = neighbour;
  if (neighbourPiece.isEmptyCell()) {
    scan.dropDirections |= 1u << D;
    if constexpr (Kind == RayKind::FORWARD) {
      if (state.hasPieceOnStand(P, PAWN) && !state.isPawnMaskSet(P, scan.target.x()))
        *scan.out++ = Move::makeDirect(moveBase<P>(PAWN, 0) + neighbour.index());
    }
    first = nextOccupied<P, D>(state, neighbour);
  }
  const Piece firstPiece = state.boardWord(first);

  if (firstPiece.isPlayerPiece(P) && targetEffect.test(firstPiece.number())) {
    // Own attackers in a row, each long line stopping on the one before: the line reaches on
    // behind the last of them.
    Piece last = firstPiece;
    for (int behind; (behind = ownPieceBehind<P, D>(state, last)) >= 0;) last = state.pieceWord(behind);
    const Position end = nextOccupied<P, D>(state, last.square());
    endLine<P, D, Kind>(scan, neighbour, end, state.boardWord(end));
    return;
  }
  if (firstPiece.isOpponentPiece(P) && targetEffect.test(firstPiece.number())) {
    const int behind = ownPieceBehind<P, D>(state, firstPiece);
    if (behind >= 0) {
      // An own slider right behind the opponent attacker takes it (onto the neighbour, the
      // direct attacks above did) and opens its own line behind it.
      const Piece slider = state.pieceWord(behind);
      if (first != neighbour && staysOnPinLine<P>(state, slider, first))
        appendCaptureByPromotionRule<P>(scan.out, slider, first, firstPiece.intValue());
      scan.lineEnds[column] = slider.square();
      generateDiscoveredFrom<P, D>(scan, slider);
      if constexpr (Kind == RayKind::FORWARD) appendLanceDrops<P, D>(scan, neighbour, slider.square());
      return;
    }
    // A piece landing behind the opponent attacker recaptures after it has taken.
    const Position end = nextOccupied<P, D>(state, first);
    endLine<P, D, Kind>(scan, neighbour, end, state.boardWord(end));
    return;
  }
  endLine<P, D, Kind>(scan, neighbour, first, firstPiece);
}

}  // namespace

template <Player P>
void generateMovesAttackingSquare(const state::NumEffectState& state, Position target, Move*& out) {
  AttackScan<P> scan{state, target, out, ALL_PIECES, 0, {}};
  const Piece onTarget = state.boardWord(target);
  if (onTarget.isPiece()) scan.movable.reset(onTarget.number());

  scanLine<P, U, RayKind::FORWARD>(scan);
  if (state.hasPieceOnStand(P, KNIGHT)) {
    generateKnightAttacks<P, UUL, true>(state, target, out);
    generateKnightAttacks<P, UUR, true>(state, target, out);
  } else {
    generateKnightAttacks<P, UUL, false>(state, target, out);
    generateKnightAttacks<P, UUR, false>(state, target, out);
  }
  scanLine<P, UL, RayKind::DIAGONAL>(scan);
  scanLine<P, UR, RayKind::DIAGONAL>(scan);
  scanLine<P, L, RayKind::ORTHOGONAL>(scan);
  scanLine<P, R, RayKind::ORTHOGONAL>(scan);
  scanLine<P, D, RayKind::ORTHOGONAL>(scan);
  scanLine<P, DL, RayKind::DIAGONAL>(scan);
  scanLine<P, DR, RayKind::DIAGONAL>(scan);

  generateRookMoveAttacks<P>(state, target, out, scan.lineEnds);
  for (const int number : {36, 37}) {
    if (!state.onBoardMask(P).test(number)) continue;
    const Piece bishop = state.pieceWord(number);
    if (isBasic(bishop.ptype()))
      generateBishopMoveAttacks<P, BISHOP>(state, target, out, scan.lineEnds, bishop, number);
    else
      generateBishopMoveAttacks<P, PBISHOP>(state, target, out, scan.lineEnds, bishop, number);
  }

  generateGoldDropAttacks<P>(state, target, out, scan.dropDirections);
  generateSilverDropAttacks<P>(state, target, out, scan.dropDirections);
  const auto end = [&](Direction d) { return scan.lineEnds[absoluteDirection<P>(d)]; };
  if (state.hasPieceOnStand(P, BISHOP))
    generateBishopDropAttacks<P, true>(state, target, out, end(UL), end(DR), end(UR), end(DL));
  if (state.hasPieceOnStand(P, ROOK))
    generateRookDropAttacks<P, true>(state, target, out, end(L), end(R), end(D), end(U));
}

void generateMovesAttackingSquare(Player player, const state::NumEffectState& state, Position target, Move*& out) {
  if (player == BLACK)
    generateMovesAttackingSquare<BLACK>(state, target, out);
  else
    generateMovesAttackingSquare<WHITE>(state, target, out);
}

template void generateMovesAttackingSquare<BLACK>(const state::NumEffectState&, Position, Move*&);
template void generateMovesAttackingSquare<WHITE>(const state::NumEffectState&, Position, Move*&);

}  // namespace zuk::move_generation

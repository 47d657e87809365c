/*
 * Measures how far each side's attack on the other's king has come. kingAreaAttack weights the
 * attacker's effect counts over the 5x3 area around the defender's king, and standWeight weights
 * the pieces in the attacker's hand. KingAreaProgress keeps both per defending side, indexed by
 * the defender, and calls sumUp after each change, which also derives progress_. update recomputes
 * an area only when changed effects reach that king's area. KingAreaProgressWithControl adds a
 * control measure, the weighted strength of squares the attacker controls, capped by how many
 * attacking pieces reach the area.
 */
#include "eval/king_area_progress.h"

#include "core/centering_5x3_table.h"
#include "eval/king_area_attack_weight_table.h"
#include "state/king_area_tables.h"

#include <algorithm>
#include <bit>
#include <ostream>

namespace zuk::eval {

using state::NumEffectState;

std::ostream& operator<<(std::ostream& os, Progress16 p) { return os << "progress " << p.value(); }

namespace {

// Hand counts times hand weights; for example, two pawns and a rook give 2*1 + 12 = 14.
int standWeight(const NumEffectState& state, Player p) {
  int sum = 0;
  for (const Ptype t : {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK})
    sum += state.handCount(p, t) * KingAreaAttackWeightTable::handWeight(t);
  return sum;
}

// The hand weight that a capture brings to the mover, or that a drop takes away (negative).
int standChange(Move move) {
  // A drop spends hand weight: dropping a silver gives -8.
  if (move.isDrop()) return -KingAreaAttackWeightTable::handWeight(move.ptype());
  return KingAreaAttackWeightTable::handWeight(move.capturePtype());
}

// Where the king stands, counted from the defender's own side, decides how cheap attackers and
// far files count: home (ranks 1-2), middle (3-4) or advanced (5-9).
enum RankClass { HOME, MIDDLE, ADVANCED };

template <Player D>
RankClass rankClassOf(Position king) {
  // r counts ranks from the defender's own back rank: a BLACK king on rank 9 has r = 1 (HOME), and
  // on rank 6 has r = 4 (MIDDLE).
  const int r = D == WHITE ? king.y() : 10 - king.y();
  return r <= 2 ? HOME : r <= 4 ? MIDDLE : ADVANCED;
}

template <Player D>
bool inOwnCamp(Position square) {
  return D == WHITE ? square.y() <= 3 : square.y() >= 7;
}

// 0 (not controlled), 2 or 4: attacked more than once and neither defended nor occupied by an
// attacker's piece counts double.
template <Player D>
int squareStrength(const NumEffectState& state, Position square) {
  constexpr Player A = alt(D);
  const state::EffectSet& effect = state.effectSet(square);
  const int attacks = effect.countEffect(A);
  if (attacks == 0) return 0;
  if (attacks == 1) return 2;
  // A second attack counts double only when no defender's effect and no attacking piece is on the
  // square.
  if (effect.countEffect(D) >= 1 || state.boardWord(square).isPlayerPiece(A)) return 2;
  return 4;
}

template <Player D, RankClass Class>
int controlContribution(const NumEffectState& state, Position square, int strength, int fileDistance) {
  constexpr Player A = alt(D);
  // A king at home counts every controlled square in full; a king in the middle ranks does so only
  // for squares in its own camp.
  if (Class == HOME) return strength;
  if (Class == MIDDLE && inOwnCamp<D>(square)) return strength;
  // Otherwise, files two or more away from the king drop out, and nearer squares lose one per
  // cheap attacker, down to 0 when there are two.
  if (fileDistance >= 2) return 0;
  return strength - cheapAttackCount(state, A, square);
}

// The sum of one file's three area squares, and whether all three are controlled.
template <Player D, RankClass Class>
int fileControl(const NumEffectState& state, Position king, Position centre, int x, const int* weights, bool& wall) {
  int sum = 0;
  int controlled = 0;
  const int fileDistance = x > king.x() ? x - king.x() : king.x() - x;
  for (int j = 0; j < 3; ++j) {
    const Position square(x, centre.y() - 1 + j);
    const int strength = squareStrength<D>(state, square);
    if (strength == 0) continue;
    ++controlled;
    // k runs file by file from centre.x() - 2, rank by rank, matching KING_AREA_OFFSETS: the
    // lowest file and lowest rank give k = 0, and the centre square gives k = 7.
    const int k = 3 * (x - centre.x() + 2) + j;
    sum += controlContribution<D, Class>(state, square, strength, fileDistance) * weights[k] / 2;
  }
  // wall is set on every call, so a caller reads it only for the file it just asked about.
  wall = controlled == 3;
  return sum;
}

template <Player D, RankClass Class>
int kingAreaControlOfClass(const NumEffectState& state, Position king) {
  const Position centre = Centering5x3Table::centre(king);
  const int* weights = KingAreaAttackWeightTable::areaWeights(alt(D), king);
  bool wall = false;
  // The wall flag from the king's own file is overwritten before anyone reads it.
  int total = fileControl<D, Class>(state, king, centre, king.x(), weights, wall);
  // Files are scanned outward from the king. A fully controlled file counts double and stops the
  // scan on that side, so files behind such a wall add nothing.
  for (int x = king.x() - 1; x >= centre.x() - 2; --x) {
    const int sum = fileControl<D, Class>(state, king, centre, x, weights, wall);
    total += wall ? 2 * sum : sum;
    if (wall) break;
  }
  for (int x = king.x() + 1; x <= centre.x() + 2; ++x) {
    const int sum = fileControl<D, Class>(state, king, centre, x, weights, wall);
    total += wall ? 2 * sum : sum;
    if (wall) break;
  }
  return total / 2;
}

template <Player D>
std::uint64_t attackersOfKingAreaOf(const NumEffectState& state) {
  const Position king = state.kingSquareOf(D);
  // With no king on the board, the result is an empty set.
  if (!king.isOnBoard()) return 0;
  const Position centre = Centering5x3Table::centre(king);
  std::uint64_t all = 0;
  // The union of the effect sets of all 15 area squares.
  for (const int offset : KING_AREA_OFFSETS) all |= state.effectSet(centre + Offset::makeDirect(offset)).toU64();
  return all;
}

}  // namespace

template <Player D>
int kingAreaAttack(const NumEffectState& state) {
  const Position king = state.kingSquareOf(D);
  if (!king.isOnBoard()) return 0;
  const Position centre = Centering5x3Table::centre(king);
  const int* weights = KingAreaAttackWeightTable::areaWeights(alt(D), king);
  int sum = 0;
  for (int k = 0; k < KingAreaAttackWeightTable::AREA_SIZE; ++k)
    sum += state.countEffect(alt(D), centre + Offset::makeDirect(KING_AREA_OFFSETS[k])) * weights[k];
  // For example, two attacks on a square of weight 16 add 32 to sum, which is 16 after halving.
  return sum / 2;
}

template <Player D>
int kingAreaControl(const NumEffectState& state, Position king) {
  switch (rankClassOf<D>(king)) {
    case HOME: return kingAreaControlOfClass<D, HOME>(state, king);
    case MIDDLE: return kingAreaControlOfClass<D, MIDDLE>(state, king);
    default: return kingAreaControlOfClass<D, ADVANCED>(state, king);
  }
}

int kingAreaControl(const NumEffectState& state, Player defender, Position king) {
  return defender == BLACK ? kingAreaControl<BLACK>(state, king) : kingAreaControl<WHITE>(state, king);
}

std::uint64_t attackersOfKingArea(const NumEffectState& state, Player defender) {
  return defender == BLACK ? attackersOfKingAreaOf<BLACK>(state) : attackersOfKingAreaOf<WHITE>(state);
}

int cheapAttackCount(const NumEffectState& state, Player attacker, Position square) {
  // The square from which an attacker's pawn or lance would hit `square`; off the board, nothing
  // counts.
  const Position front = square + Offset::makeDirect(attacker == BLACK ? 1 : -1);
  if (!front.isOnBoard()) return 0;
  int count = 0;
  const Piece inFront = state.boardWord(front);
  if (inFront.isPlayerPiece(attacker) && (inFront.ptype() == PAWN || inFront.ptype() == LANCE)) {
    count = 1;
  } else if (inFront.isEmptyCell()) {
    // With the front square empty, a long effect on the square counts once when it shares a bit
    // with the attacker's pieces in the four positions the code names as its lances.
    const std::uint64_t lanceLines = state.effectSet(square).longEffectBits() & 0xf;
    const std::uint64_t ownLances = (state.onBoardMask(attacker).toU64() >> 32) & 0xf;
    if ((lanceLines & ownLances) != 0) count = 1;
  }
  const PtypeO knight = newPtypeO(attacker, KNIGHT);
  // Two knight squares are checked, and a knight on either adds just one, so the count stays at
  // most 2.
  const int near = attacker == BLACK ? 18 : -18;
  const int far = attacker == BLACK ? -14 : 14;
  if (state.boardWord(square + Offset::makeDirect(near)).ptypeO() == knight ||
      state.boardWord(square + Offset::makeDirect(far)).ptypeO() == knight)
    ++count;
  return count;
}

// ---- KingAreaProgress ----

KingAreaProgress::KingAreaProgress(const NumEffectState& state) {
  // area_ and stand_ are both indexed by the attacked side, so BLACK's hand is stored at index 1,
  // next to the attack on WHITE's king.
  area_[0] = kingAreaAttack<BLACK>(state);
  area_[1] = kingAreaAttack<WHITE>(state);
  stand_[1] = standWeight(state, BLACK);
  stand_[0] = standWeight(state, WHITE);
  sumUp();
}

KingAreaProgress::KingAreaProgress(const int stand[2], const int area[2]) {
  for (int i = 0; i < 2; ++i) {
    stand_[i] = stand[i];
    area_[i] = area[i];
  }
  sumUp();
}

template <Player P>
void KingAreaProgress::updateAfter(const NumEffectState& state, Move move) {
  // The mover's capture or drop changes the hand aimed at the other side's king.
  constexpr int attacked = playerToIndex(alt(P));
  stand_[attacked] += standChange(move);
  const bool kingMoved = move.ptype() == KING;
  // P's own king moved: P's area is recomputed whoever's attacks changed.
  if ((kingMoved && P == BLACK) ||
      state.changedEffects(WHITE).intersects(Area5x3InnerTable::area(state.kingSquareOf(BLACK))))
    area_[0] = kingAreaAttack<BLACK>(state);
  if ((kingMoved && P == WHITE) ||
      state.changedEffects(BLACK).intersects(Area5x3InnerTable::area(state.kingSquareOf(WHITE))))
    area_[1] = kingAreaAttack<WHITE>(state);
  sumUp();
}

void KingAreaProgress::update(const NumEffectState& state, Move move) {
  // A pass changes nothing, and sumUp is not called.
  if (move.isPass()) return;
  if (move.player() == BLACK)
    updateAfter<BLACK>(state, move);
  else
    updateAfter<WHITE>(state, move);
}

// This is only a cheap guess: a capture's hand weight is added to stand_ and progress_ directly,
// without sumUp, and the area terms stay as they were.
KingAreaProgress KingAreaProgress::estimateAfterMove(Move move) const {
  KingAreaProgress copy = *this;
  if (move.isCapture()) {
    const int attacked = playerToIndex(alt(move.player()));
    const int gain = KingAreaAttackWeightTable::handWeight(move.capturePtype());
    copy.stand_[attacked] += gain;
    copy.progress_[attacked] += gain;
  }
  return copy;
}

// Both sides together, capped: (60 + 70) / 8 = 16 becomes 15.
Progress16 KingAreaProgress::progress16() const { return Progress16(std::min((progress_[0] + progress_[1]) / 8, 15)); }

int KingAreaProgress::progress16BothSides() const {
  // Each side is capped at 15 on its own, so the result runs from 0 to 30.
  return std::min(progress_[0] / 8, 15) + std::min(progress_[1] / 8, 15);
}

int KingAreaProgress::scaleByAttackProgress(int value, Player p) const {
  const int attack = std::min(progress_[playerToIndex(alt(p))] / 8, 15);
  // This uses the opponent's attack on p's king. Integer order matters: value 100 with attack 15
  // gives 1500 / 16 = 93, then 372.
  return value * attack / 16 * 4;
}

// ---- KingAreaProgressWithControl ----

template <Player D>
void KingAreaProgressWithControl::recomputeControl(const NumEffectState& state) {
  constexpr int d = playerToIndex(D);
  const Position king = state.kingSquareOf(D);
  // Without a king, control and attackers are zero, so no cap applies.
  if (!king.isOnBoard()) {
    control_[d] = 0;
    attackers_[d] = 0;
    return;
  }
  control_[d] = kingAreaControl<D>(state, king);
  attackers_[d] = attackersOfKingAreaOf<D>(state);
  if (control_[d] == 0) return;
  // n counts the pieces in the area's effect sets that are the attacker's pieces on the board;
  // control is capped at 4n^2, so two such attackers allow at most 16.
  const int n = std::popcount(attackers_[d] & state.onBoardMask(alt(D)).toU64());
  control_[d] = std::min(control_[d], 4 * n * n);
}

KingAreaProgressWithControl::KingAreaProgressWithControl(const NumEffectState& state) : KingAreaProgress(state) {
  recomputeControl<BLACK>(state);
  recomputeControl<WHITE>(state);
}

void KingAreaProgressWithControl::update(const NumEffectState& state, Move move) {
  if (move.isPass()) return;
  KingAreaProgress::update(state, move);
  // The from and to squares are added, so a capture or king move inside an area triggers a
  // recompute even if no effect changed there.
  SquareSet touched = state.changedEffects(BLACK) | state.changedEffects(WHITE);
  touched.set(move.to());
  touched.set(move.from());
  if (touched.intersects(Area5x3InnerTable::area(state.kingSquareOf(BLACK)))) recomputeControl<BLACK>(state);
  if (touched.intersects(Area5x3InnerTable::area(state.kingSquareOf(WHITE)))) recomputeControl<WHITE>(state);
}

KingAreaProgressWithControl KingAreaProgressWithControl::estimateAfterMove(Move move) const {
  KingAreaProgressWithControl copy = *this;
  // The control fields come from *this, and only the base part takes the capture estimate.
  static_cast<KingAreaProgress&>(copy) = KingAreaProgress::estimateAfterMove(move);
  return copy;
}

int KingAreaProgressWithControl::controlProgress16(Player p) const {
  const int i = playerToIndex(p);
  // Control plus the hand aimed at the same king, divided by 8 and capped at 15.
  return std::min((control_[i] + stand_[i]) / 8, 15);
}

// Explicit instantiations, so that other units can call these templates, whose bodies live only
// here.
template int kingAreaAttack<BLACK>(const NumEffectState&);
template int kingAreaAttack<WHITE>(const NumEffectState&);
template int kingAreaControl<BLACK>(const NumEffectState&, Position);
template int kingAreaControl<WHITE>(const NumEffectState&, Position);

}  // namespace zuk::eval

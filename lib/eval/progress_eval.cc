/*
 * Keeps the classic evaluation up to date move by move. The constructor reads a whole position
 * into the counts, mobility and king-area members and finishes with computeFeatureAndSafety.
 * update sends each non-pass move to updateAfter for the mover, which adjusts the hand, piece and
 * direction counts and lets the pair, king-relative and progress parts update themselves. It then
 * recomputes only the mobility and king-area members the move can have changed, rebuilds the
 * feature and safety sums and clears the cache. value() fills that cache through composeValue, and
 * static set-up fills the capture table that every instance shares.
 */
#include "eval/progress_eval.h"

#include "core/ptype_eval_table.h"
#include "eval/king_area_value.h"
#include "eval/mobility_terms.h"
#include "eval/piece_pair_tables.h"
#include "eval/pin_term.h"
#include "eval/placement_terms.h"
#include "state/king_area_tables.h"

#include <algorithm>

namespace zuk::eval {

using state::NumEffectState;

namespace {

// Bit d (UL..DR, the owner's frame) set when a piece of this kind in hand steps that way.
constexpr unsigned handDirections(Ptype t) {
  // Bit d stands for direction d, counted from UL as bit 0 to DR as bit 7, so 0x02 is U and 0x5a
  // is U, L, R and D.
  switch (t) {
    case ROOK: return 0x5a;    // U, L, R, D
    case BISHOP: return 0xa5;  // UL, UR, DL, DR
    case GOLD: return 0x5f;    // UL, U, UR, L, R, D
    case SILVER: return 0xa7;  // UL, U, UR, DL, DR
    case LANCE: return 0x02;   // U
    default: return 0;
  }
}

void addHandDirections(int counts[8], Ptype t, int n) {
  const unsigned mask = handDirections(t);
  for (int d = UL; d <= DR; ++d)
    if ((mask >> d) & 1) counts[d] += n;
}

bool kingOnRanks(const NumEffectState& state, Player p, int first, int last) {
  const int number = Piece::kingNumber(p);
  if (!state.isPieceInUse(number) || !state.pieceWord(number).isOnBoard()) return false;
  const int y = state.pieceWord(number).square().y();
  return y >= first && y <= last;
}

// A player's extra lances or knights in hand, beyond the first, cost the holder as the game
// advances.
int lanceHoldingCost(int n, int p) {
  // Example: three lances at progress 8 cost 16 x 2 x 8 = 256 plus (384 - 256) x 8 / 24 = 42 after
  // integer division, 298 in all.
  if (n < 2) return 0;
  int cost = 16 * (n - 1) * p;
  if (n >= 3) cost += ((128 * n - 256) * p) / 24;
  return cost;
}

int knightHoldingCost(int n, int p) {
  if (n < 2) return 0;
  int cost = 16 * (n - 1) * p;
  if (n >= 3) cost += 16 * (n - 2) * p;
  return cost;
}

// Many pawns in hand are worth less than their count; none in hand while behind in pawns costs a
// little.
int pawnHoldingCost(int n, int own, int other, int p) {
  // With no pawns in hand the 64 is flat, whatever the progress; ten pawns at progress 8 cost 4 x
  // 9 x 8 + 16 x 2 x 8 = 544.
  if (n == 0) return own < other ? 64 : 0;
  if (n == 1) return 0;
  int cost = 4 * (n - 1) * p;
  if (n >= 9) cost += 16 * (n - 8) * p;
  return cost;
}

// Masks over the changed-piece word (bits 46-47, 44-45 and 40-43); updateAfter recomputes a
// mobility term only when its mask meets that word.
constexpr std::uint64_t ROOK_LINES = std::uint64_t{0xc0} << 40;
constexpr std::uint64_t BISHOP_LINES = std::uint64_t{0x30} << 40;
constexpr std::uint64_t LANCE_LINES = std::uint64_t{0x0f} << 40;

}  // namespace

void countHandDirections(const NumEffectState& state, Player p, int counts[8]) {
  std::fill(counts, counts + 8, 0);
  for (const Ptype t : {ROOK, BISHOP, GOLD, SILVER, LANCE}) addHandDirections(counts, t, state.handCount(p, t));
}

ProgressEval::ProgressEval(const NumEffectState& state)
    : pairTerm(state), kingRelativeTerm(state), progressRecord(state) {
  kingAreaDefense[0] = eval::kingAreaDefense(BLACK, state, state.kingSquareOf(BLACK));
  kingAreaDefense[1] = eval::kingAreaDefense(WHITE, state, state.kingSquareOf(WHITE));
  for (const Player p : {BLACK, WHITE}) {
    const int i = playerToIndex(p);
    pawnsInHand[i] = state.handCount(p, PAWN);
    lancesInHand[i] = state.handCount(p, LANCE);
    knightsInHand[i] = state.handCount(p, KNIGHT);
    countHandDirections(state, p, handDirectionCount[i]);
  }
  // Every in-use slot counts for its owner whether it is on the board or in hand, so pawnCount and
  // goldCount are per-player totals rather than board counts.
  for (int n = 0; n < Piece::SIZE; ++n) {
    if (!state.isPieceInUse(n)) continue;
    const int owner = playerToIndex(state.pieceWord(n).owner());
    if (n <= 17) ++pawnCount[owner];
    if (n >= 26 && n <= 29) ++goldCount[owner];
    if (n >= 36 && owner == 0) ++blackMajorCount;
  }
  rookMobility = eval::rookMobility(state);
  bishopMobility = eval::bishopMobility(state);
  lanceMobility = eval::lanceMobility(state);
  // kingAreaValue receives this record, so it runs after the hand, count and mobility members are
  // filled; computeFeatureAndSafety reads the mobility and king-area members, so it must come
  // last.
  kingAreaValue[0] = eval::kingAreaValue<BLACK>(*this, state);
  kingAreaValue[1] = eval::kingAreaValue<WHITE>(*this, state);
  computeFeatureAndSafety(state);
}

void ProgressEval::computeFeatureAndSafety(const NumEffectState& state) {
  featureValue = mobilityValue() + rooksInEnemyCamp(state) + blockedSilverPenalty(state) + blockedGoldPenalty(state);
  kingSafetyValue =
      scaleKingAreaValues(progressRecord, kingAreaValue[0], kingAreaValue[1]) + pinnedPiecePenalty(*this, state);
  featureValue += knightCheckThreat<WHITE>(state) + knightCheckThreat<BLACK>(state) + rookFileAttack(state) +
                  enteringKing<BLACK>(state) + enteringKing<WHITE>(state) + majorsBonus(blackMajorCount, state);
}

void ProgressEval::update(const NumEffectState& state, Move move) {
  if (move.isPass()) return;
  if (move.player() == BLACK)
    updateAfter<BLACK>(state, move);
  else
    updateAfter<WHITE>(state, move);
}

template <Player P>
void ProgressEval::updateAfter(const NumEffectState& state, Move move) {
  constexpr int mover = playerToIndex(P);
  constexpr int opponent = 1 - mover;
  // A captured promoted piece counts as its unpromoted kind, which is the kind that goes to the
  // mover's hand.
  const Ptype captured = move.isCapture() ? unpromote(move.capturePtype()) : PTYPE_EMPTY;
  if (move.isCapture()) {
    if (captured == BISHOP || captured == ROOK) blackMajorCount += P == BLACK ? 1 : -1;
    addHandDirections(handDirectionCount[mover], captured, 1);
  }
  if (move.isDrop()) addHandDirections(handDirectionCount[mover], move.ptype(), -1);
  pairTerm.update(state, move);
  kingRelativeTerm.update(state, move);
  progressRecord.update(state, move);
  updateKingAreaDefense(kingAreaDefense, state);
  // On a capture, pawnCount and goldCount move from opponent to mover, so each pair keeps its sum;
  // lances and knights change only the hand counts.
  switch (captured) {
    case PAWN:
      ++pawnsInHand[mover];
      ++pawnCount[mover];
      --pawnCount[opponent];
      break;
    case LANCE: ++lancesInHand[mover]; break;
    case KNIGHT: ++knightsInHand[mover]; break;
    case GOLD:
      ++goldCount[mover];
      --goldCount[opponent];
      break;
    default: break;
  }
  if (move.isDrop()) {
    if (move.ptype() == PAWN) --pawnsInHand[mover];
    if (move.ptype() == LANCE) --lancesInHand[mover];
    if (move.ptype() == KNIGHT) --knightsInHand[mover];
  }
  const std::uint64_t longLines = state.changedPieces().toU64();
  if (longLines & ROOK_LINES) rookMobility = eval::rookMobility(state);
  if (longLines & BISHOP_LINES) bishopMobility = eval::bishopMobility(state);
  if (longLines & LANCE_LINES) lanceMobility = eval::lanceMobility(state);
  // The move's own from and to squares join the changed-effect squares, so a piece that leaves or
  // lands in a king's 3x3 block also redoes that king's area value.
  SquareSet changed = state.changedEffects(BLACK) | state.changedEffects(WHITE);
  changed.set(move.to());
  changed.set(move.from());
  // The mover's hand changed: the threats on the opponent's king read it.
  const bool handChanged = move.isDrop() || move.isCapture();
  if ((handChanged && P == WHITE) || changed.intersects(Area3x3Table::area(state.kingSquareOf(BLACK))))
    kingAreaValue[0] = eval::kingAreaValue<BLACK>(*this, state);
  if ((handChanged && P == BLACK) || changed.intersects(Area3x3Table::area(state.kingSquareOf(WHITE))))
    kingAreaValue[1] = eval::kingAreaValue<WHITE>(*this, state);
  computeFeatureAndSafety(state);
  cachedValue = NOT_COMPUTED;
}

int ProgressEval::value() {
  if (cachedValue == NOT_COMPUTED) cachedValue = computeValue();
  return cachedValue;
}

int ProgressEval::computeValue() const {
  return composeValue(openingValue(), endgameValue(), progress16(), whiteAttackProgress(), blackAttackProgress(),
                      blackDefenseStep(), whiteDefenseStep(), featureValue, kingSafetyValue, pieceCountValue());
}

// Example: whiteAttack 2, blackAttack 5, blackDefense 3 and whiteDefense 1 give a progressBonus of
// 1600 x 8 = 12800 and a bonus of 800. At progress16 0 the blend is 16 x opening; at 16 it is 16 x
// (endgame + 800).
int ProgressEval::composeValue(int opening, int endgame, int progress16, int whiteAttack, int blackAttack,
                               int blackDefense, int whiteDefense, int feature, int kingSafety, int pieceCount) {
  const int bonus = progressBonus(whiteAttack, blackAttack, blackDefense, whiteDefense) / 16;
  const int v = feature + kingSafety + 16 * opening + pieceCount + progress16 * (endgame - opening + bonus);
  // Clearing the low six bits rounds down to a multiple of 64, toward minus infinity for
  // negatives: 130 becomes 128 and -1 becomes -64.
  return v & ~63;
}

int ProgressEval::progressBonus(int whiteAttack, int blackAttack, int blackDefense, int whiteDefense) {
  return 1600 * (blackDefense - whiteDefense + 2 * blackAttack - 2 * whiteAttack);
}

// Integer division, then clamped to 0..15: 100 gives 12 - 8 = 4, 40 gives -3 and so 0, and 200
// gives 17 and so 15.
int ProgressEval::defenseStep(int kingAreaDefenseValue) {
  return std::max(0, std::min(kingAreaDefenseValue / 8 - 8, 15));
}

int ProgressEval::mobilityValue() const { return scaledMobility(rookMobility, bishopMobility, lanceMobility); }

int ProgressEval::majorsBonus(int blackMajorCount, const NumEffectState& state) {
  int bonus = 0;
  if (blackMajorCount == 4 && kingOnRanks(state, BLACK, 6, 9)) bonus += 4096;
  if (blackMajorCount == 0 && kingOnRanks(state, WHITE, 1, 4)) bonus -= 4096;
  return bonus;
}

int ProgressEval::scaleKingAreaValues(const KingAreaProgressWithControl& record, int blackKingValue,
                                      int whiteKingValue) {
  return record.scaleByAttackProgress(blackKingValue, WHITE) + record.scaleByAttackProgress(whiteKingValue, BLACK);
}

int ProgressEval::pawnPart() const {
  const int p = progress16();
  // WHITE's cost minus BLACK's, so a holding cost lowers its holder's side of the BLACK-view
  // value; lancePart and knightPart use the same sign.
  return pawnHoldingCost(pawnsInHand[1], pawnCount[1], pawnCount[0], p) -
         pawnHoldingCost(pawnsInHand[0], pawnCount[0], pawnCount[1], p);
}

int ProgressEval::lancePart() const {
  const int p = progress16();
  return lanceHoldingCost(lancesInHand[1], p) - lanceHoldingCost(lancesInHand[0], p);
}

int ProgressEval::knightPart() const {
  const int p = progress16();
  return knightHoldingCost(knightsInHand[1], p) - knightHoldingCost(knightsInHand[0], p);
}

// Three or more golds help the side that is attacking.
int ProgressEval::goldPart() const {
  // Only slots 26-29 count as golds, so at most one side can have three. Example: three BLACK
  // golds give 768 x 3 - 1536 = 768 times BLACK's attack progress.
  if (goldCount[0] >= 3) return (768 * goldCount[0] - 1536) * blackAttackProgress();
  if (goldCount[1] >= 3) return -(768 * goldCount[1] - 1536) * whiteAttackProgress();
  return 0;
}

int ProgressEval::seeScale() {
  const PtypeO whitePawn = newPtypeO(WHITE, PAWN);
  return captureValue(whitePawn) / PtypeEvalTable::captureValue(whitePawn);
}

void ProgressEval::fillCaptureValues() {
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    const PtypeO t = static_cast<PtypeO>(v);
    // Each table value is scaled by 16 into evaluation units and rounded down to a multiple of 64,
    // like the values composeValue returns.
    captureValues_[ptypeOIndex(t)] = (PtypeEvalTable::captureValue(t) * 16) & ~63;
  }
}

bool ProgressEval::setUp(const std::string& pairFileName) {
  // The capture values are filled even when the pair set-up that follows fails; the result is only
  // the pair term's.
  fillCaptureValues();
  return PiecePairTerm<PiecePairTable>::setUp(pairFileName);
}

bool ProgressEval::setUp() {
  fillCaptureValues();
  return PiecePairTerm<PiecePairTable>::setUp();
}

bool ProgressEval::initialized() { return PiecePairTerm<PiecePairTable>::initialized(); }

void ProgressEval::resetForTesting() {
  std::fill(std::begin(captureValues_), std::end(captureValues_), 0);
  resetPiecePairDataForTesting();
}

template void ProgressEval::updateAfter<BLACK>(const NumEffectState&, Move);
template void ProgressEval::updateAfter<WHITE>(const NumEffectState&, Move);

}  // namespace zuk::eval

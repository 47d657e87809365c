#ifndef ZUK_EVAL_PROGRESS_EVAL_H
#define ZUK_EVAL_PROGRESS_EVAL_H

#include "core/basic_type.h"
#include "eval/king_area_progress.h"
#include "eval/king_relative_term.h"
#include "eval/piece_pair_term.h"
#include "state/num_effect_state.h"

#include <string>

namespace zuk::eval {

// The classic evaluation's value and its parts, in the order breakdown fills them.
struct ProgressEvalBreakdown {
  int value;
  int openingValue;
  int endgameValue;
  int progress16;
  int weightedProgressBonus;
  int featureValue;
  int kingSafetyValue;
  int pieceCountValue;
  int whiteAttackProgress;
  int blackDefenseStep;
  int blackAttackProgress;
  int whiteDefenseStep;
  int mobilityValue;
  int rooksInEnemyCamp;
  int knightCheckThreat;
  int rookFileAttack;
  int enteringKing;
  int majorsBonus;
  int blockedSilverPenalty;
  int blockedGoldPenalty;
  int scaledKingAreaValue;
  int pinnedPiecePenalty;
  int pawnPart;
  int lancePart;
  int knightPart;
  int goldPart;
};

// The classic evaluation: a material-and-pairs opening component and a king-relative endgame
// component blended by the game's progress in 16 steps, plus terms that do not fade (mobility,
// placement, king safety, pieces in hand). Values are BLACK's view, 16 per material unit (a
// pawn is 2048), always multiples of 64, so that the not-computed marker 250000001 can never be
// a value.
//
// The record is plain data in one fixed order: the searches copy an evaluation before a move,
// update only the copy and drop it after the move, so copying must be member-wise and cheap and
// nothing here may own memory; there is no undo. The update recomputes only what a move can
// change: the pair and king-relative terms incrementally, a mobility term only when a line of
// its kind changed, a king-area value only when the move touched the king's 3x3 block or its
// attacker's hand. The value is computed on first request and cached.
struct ProgressEval {
  static constexpr int NOT_COMPUTED = 250000001;

  ProgressEval() = default;
  explicit ProgressEval(const state::NumEffectState& state);

  // The state is the position after the move: the mover's opponent to move and the change sets
  // describing exactly this move. A pass changes nothing, the cache included.
  void update(const state::NumEffectState& state, Move move);
  // The value, computed and cached when the cache holds the marker.
  int value();
  void invalidateCache() { cachedValue = NOT_COMPUTED; }

  // The pair term with bit 0 cleared.
  int openingValue() const { return pairTerm.value() & ~1; }
  int endgameValue() const { return kingRelativeTerm.total(); }
  // Pieces in hand, pawn and gold counts: the sum of the four parts.
  int pieceCountValue() const { return pawnPart() + lancePart() + knightPart() + goldPart(); }
  int pawnPart() const;
  int lancePart() const;
  int knightPart() const;
  int goldPart() const;
  // p's pieces on the board that are pinned against p's own king, as of the last update.
  PieceMask pins(Player p) const { return pinnedPieces[playerToIndex(p)]; }

  // Readings of the progress record.
  int progress16() const { return progressRecord.progress16().value(); }
  int progress16BothSides() const { return progressRecord.progress16BothSides(); }
  int controlProgress16(Player p) const { return progressRecord.controlProgress16(p); }
  int scaleByAttackProgress(int v, Player p) const { return progressRecord.scaleByAttackProgress(v, p); }
  // The pressure each side puts on the other's king, and each side's cover of its own king's
  // area, in 16 steps.
  int blackAttackProgress() const { return controlProgress16(WHITE); }
  int whiteAttackProgress() const { return controlProgress16(BLACK); }
  int blackDefenseStep() const { return defenseStep(kingAreaDefense[0]); }
  int whiteDefenseStep() const { return defenseStep(kingAreaDefense[1]); }
  int mobilityValue() const;

  // The value formula with its inputs given; featureValue, kingSafetyValue and the piece-count
  // value are the three additive values.
  static int composeValue(int opening, int endgame, int progress16, int whiteAttack, int blackAttack, int blackDefense,
                          int whiteDefense, int feature, int kingSafety, int pieceCount);
  // 1600 x (blackDefense - whiteDefense + 2 x blackAttack - 2 x whiteAttack).
  static int progressBonus(int whiteAttack, int blackAttack, int blackDefense, int whiteDefense);
  static int defenseStep(int kingAreaDefenseValue);
  // 4096 with all four major pieces BLACK's and its king on ranks 6-9; -4096 with none of them
  // BLACK's and WHITE's king on ranks 1-4.
  static int majorsBonus(int blackMajorCount, const state::NumEffectState& state);
  // The two kings' area values, each scaled by the pressure its attacker puts on it.
  static int scaleKingAreaValues(const KingAreaProgressWithControl& record, int blackKingValue, int whiteKingValue);

  // The change of the value when a piece of kind v is captured; 0 until set-up.
  static int captureValue(PtypeO v) { return captureValues_[ptypeOIndex(v)]; }
  // Evaluation units per material unit: 16 after set-up, 0 before.
  static int seeScale();
  // Fills the capture values, then sets up the pair term from the file; its result.
  static bool setUp(const std::string& pairFileName);
  static bool setUp();
  static bool initialized();
  // A bound beyond every value.
  static constexpr int infinity() { return 2400000; }
  // Clears the capture values and the pair data, for tests of the set-up.
  static void resetForTesting();

  // Read-only analyses. The value after the move estimated from the position before it; nothing
  // is stored.
  int expect(const state::NumEffectState& state, Move move) const;
  // The value (cached when it was not) and its parts, for the evaluated position.
  ProgressEvalBreakdown breakdown(const state::NumEffectState& state);
  // A value per piece number: each piece's pair and king-relative shares blended like the
  // value, with the piece-count value added to every entry.
  static void pieceValues(const state::SimpleState& state, int values[Piece::SIZE]);

  PiecePairMaterialTerm pairTerm;
  KingRelativeTerm kingRelativeTerm;
  KingAreaProgressWithControl progressRecord;
  int kingAreaDefense[2] = {0, 0};
  int pawnsInHand[2] = {0, 0};
  int lancesInHand[2] = {0, 0};
  int knightsInHand[2] = {0, 0};
  int pawnCount[2] = {0, 0};
  int goldCount[2] = {0, 0};
  PieceMask pinnedPieces[2];
  // [player][UL..DR as the owner sees them]: the pieces in hand that step that way.
  int handDirectionCount[2][8] = {};
  int featureValue = 0;
  int kingSafetyValue = 0;
  int blackMajorCount = 0;
  int kingAreaValue[2] = {0, 0};
  int rookMobility = 0;
  int bishopMobility = 0;
  int lanceMobility = 0;
  int cachedValue = NOT_COMPUTED;

  bool operator==(const ProgressEval&) const = default;

 private:
  template <Player P>
  void updateAfter(const state::NumEffectState& state, Move move);
  // The mobility, placement, king-safety and majors terms of the position, from the mobility and
  // king-area members.
  void computeFeatureAndSafety(const state::NumEffectState& state);
  // The value formula over the members, without the cache.
  int computeValue() const;
  static void fillCaptureValues();

  static inline int captureValues_[PTYPEO_SIZE] = {};
};

// For each of the eight one-step directions (UL..DR, seen from p), how many of p's pieces in
// hand move one step that way: rooks, bishops, golds, silvers and lances by their moves; pawns
// and knights count nowhere.
void countHandDirections(const state::NumEffectState& state, Player p, int counts[8]);

}  // namespace zuk::eval

#endif

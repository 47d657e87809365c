#ifndef ZUK_EVAL_ML_OPEN_MID_ENDING_EVAL_H
#define ZUK_EVAL_ML_OPEN_MID_ENDING_EVAL_H

#include "core/move.h"
#include "core/piece_mask.h"
#include "core/player.h"
#include "core/ptype.h"
#include "eval/ml/eval_breakdown.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/piece_eval.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <string>

namespace zuk::eval::ml {

// What one side does in the 5 x 5 area around a king: its number of effects on the area's
// squares (capped at 127) and its number of pieces on the board with such an effect (capped at
// 16). A plain pair, so that the evaluation object stays trivially copyable.
struct King25Count {
  int effects = 0;
  int pieces = 0;
  bool operator==(const King25Count&) const = default;
};

// The learned evaluation: a score blended from three game stages by the progress measure.
//
// One object describes one position. The searches build one for the position they start from,
// copy it for every node and bring the copy up to date after each move, so it is a plain value:
// no base class, no pointers, no owned memory, and a member-wise copy is a complete evaluation.
// Each feature family keeps one staged value (or a few counters) in a field named after it; the
// families themselves live in their own modules and are called at fixed steps of construction
// and update, which read the counters and masks kept here. The score is cached until the next
// change. The fields are public, named as the evaluation's description names them, so that the
// family modules and the tests that compare an updated object with a fresh one can reach them.
//
// Its weights come from one text file, read once per process before any search, block by block
// in the fixed order of the weight-file description, each block handed to the set-up of the
// family that owns it. Families not yet built take their block and keep nothing.
//
// Two flags: the weight file's own (final once a load succeeded; a failed load can be repeated
// and reads the whole file again), and initialized(), which the searches test, true only when
// the progress weights are in place as well: a score without them would be 0 everywhere.
// Since a search needs both, and each loader retries only while its own flag is clear, no
// retry can rewrite tables a running search reads.
class alignas(16) OpenMidEndingEval {
 public:
  static constexpr int FILE_INTEGERS = 4227872;
  // The value of cached_value while the score must be computed again.
  static constexpr int INVALID_CACHE = 250000001;

  // Loads home + "/data/test-eval.txt".
  static bool setUp();
  // True when the weights are in place, now or from an earlier call. A failure writes "Failed
  // to load OpenMidEndingEval data 4227872" and a line naming the file and where reading stopped
  // on std::cerr.
  static bool load(const std::string& path);
  static bool weightsLoaded();
  // Both files loaded and their scales fit together (scaleFits).
  static bool initialized();
  // Half the progress maximum times the material of the 38 pieces other than the kings (each
  // taken at its larger value, promoted or not) stays within the 32-bit range: a larger maximum
  // would turn the sign of the scores of a large material lead. True until both are loaded.
  static bool scaleFits();
  // A pawn is worth more to BLACK than to WHITE once scaled by half the progress maximum: the
  // searches count their values in pawns and cannot do so with a pawn worth nothing or less
  // (random weights can give one). Reads the loaded weights and progress maximum.
  static bool pawnIsWorthSomething();
  // Loads the weight file and the progress file from the home. Returns "" when the learned
  // evaluation is ready, and also when neither file exists (the loaders have said so on
  // std::cerr, and the searches on it refuse to start: initialized() tells); otherwise what is
  // wrong, naming the file, the place in it and the reason (a pawn worth nothing included).
  static std::string setUpWithProgress();
  // Test-only: clears the weight file's flag, so that tests can load other files.
  static void resetForTesting();
  // Fills the feature tables with weights in -512..511 drawn from the fixed-seed generator, through
  // the loader's set-ups, without reading a file: reproducible from the number of draws taken
  // before it. It is no substitute for the file: it leaves the flags, the piece values, both pair
  // families and the families of the file's later blocks as they are, and fills three tables the
  // file has no block for. Nothing in the engine calls it; like a load, it must not run while an
  // evaluation is in use.
  static void setRandom();

  // The piece-pair weights, resident for the whole run (dimension 0 before a load).
  static const Weights& piecePairWeights();

  // Evaluates the position from scratch. Before a load every table reads zero. Without both
  // kings on the board (bothKingsOnBoard) only the material (hands included) counts.
  explicit OpenMidEndingEval(const state::NumEffectState& state);

  // Brings the object from the position before `move` to `state`, the position after it, whose
  // change records must still describe exactly this move. A pass only flips the side to move.
  void update(const state::NumEffectState& state, Move move);

  // The blended score from BLACK's side, computed on first use and cached.
  int value() const;

  // The learned value of a piece, negative for WHITE's pieces, unscaled.
  static int pieceValue(PtypeO ptypeO) { return PieceEval::value(ptypeO); }
  // The sum of pieceValue over all 40 pieces, kings and pieces in hand included.
  static int materialValue(const state::NumEffectState& state);

  // The blend: maxProgress M, the progress measure's raw value, the sum of the integer terms and
  // the three lane sums of the staged terms. h = M / 2, q = h / 2, p = raw clamped to
  // 0..M - 2 and halved; before the middle game (p < q) opening and middle game are mixed,
  // after it middle game and ending; the integer terms weigh h. 32-bit arithmetic that wraps,
  // bit 0 cleared.
  static int blend(int maxProgress, int rawProgress, int integerTerms, const MultiInt& stages);
  // The integer terms and the lane sums that value() blends.
  int integerTerms() const;
  MultiInt stageSum() const;

  // An estimate of the score after `move` without an update: the material changed as the update
  // would change it, blended with the opening and ending lanes only. The cache is left alone.
  int estimateAfterMove(const state::NumEffectState& state, Move move) const;

  // The opening lane of the printed fields, 32 lines on std::cerr.
  void printFeatures() const;

  // For diagnostics: the score (computed and cached as value() does), what it is blended from and
  // a selection of terms, some kept in fields, some computed afresh on `state`, the position the
  // object describes. Rebuilds both kings' area summaries first, so the king-area term reads
  // numbers of `state` itself.
  EvalBreakdown breakdown(const state::NumEffectState& state);

  // Fields, in the order of the evaluation's description. Per player and per king arrays have
  // index 0 for BLACK and 1 for WHITE; per side to move, 0 when BLACK is to move. WHITE's staged
  // values are stored negated.
  mutable int cached_value = INVALID_CACHE;
  NewProgress progress;
  PieceMask pin_mask[PLAYER_SIZE] = {};
  PieceMask king25_pieces[PLAYER_SIZE] = {};
  PieceMask king25_supported[PLAYER_SIZE] = {};
  int attacked_row_bits[PLAYER_SIZE][5] = {};
  int safe_row_bits[PLAYER_SIZE][5] = {};
  int material_value = 0;
  int king25_effect_attack_value = 0;
  int piece_pair_value = 0;
  int king_piece_pair_value[PLAYER_SIZE] = {};
  MultiInt ptypey;
  MultiInt ptypex;
  MultiInt king_table_value;
  MultiInt piece_stand_value;
  MultiInt recalculated_stage_value;
  MultiInt pawn_advance;
  MultiInt rook_mobility;
  MultiInt bishop_mobility;
  MultiInt lance_mobility;
  MultiInt king_side_blocked[PLAYER_SIZE];
  MultiInt king25_effect_each[PLAYER_SIZE];
  MultiInt king25_attacked_rows[PLAYER_SIZE];
  MultiInt rook_bishop_king_relative[PLAYER_SIZE];
  int black_pawn_count = 0;
  int black_major_count = 0;
  int black_gold_count = 0;
  int non_pawn_stand_count[PLAYER_SIZE] = {};
  int gold_silver_near_king_count[PLAYER_SIZE][3] = {};
  King25Count king25_attack[PLAYER_SIZE] = {};
  int king25_supported_count[PLAYER_SIZE] = {};
  King25Count king25_defense[PLAYER_SIZE] = {};
  MultiInt knight_blocked;
  MultiInt pawn_drop;
  MultiInt promoted_minor_piece;
  MultiInt rook_pawn;
  MultiInt rook_effect;
  MultiInt bishop_effect;
  MultiInt bishop_head;
  MultiInt nosupport;
  MultiInt ptype_yy;
  MultiInt king3pieces;
  MultiInt rook_promote_defense;
  MultiInt piece_stand_combination;
  MultiInt piece_stand_y;
  MultiInt knight_check;
  MultiInt knight_head;
  MultiInt pawn_ptypeo;
  MultiInt ptype_count_value;
  MultiInt lance_effect_piece;
  MultiInt ptype_y_pawn_y;
  MultiInt bishop_and_king;
  MultiInt piece_stand_turn[PLAYER_SIZE];
  MultiInt non_pawn_attacked[PLAYER_SIZE];
  MultiInt non_pawn_attacked_ptype[PLAYER_SIZE];
  bool check_possible[PLAYER_SIZE] = {};
  // By file - 1: the rank of the player's unpromoted pawn on that file, 0 for none.
  int pawn_y[PLAYER_SIZE][9] = {};
  Player turn = BLACK;
  PieceMask effected_mask[PLAYER_SIZE] = {};
  PieceMask non_pawn_effected_mask[PLAYER_SIZE] = {};
  PieceMask attacker_mask[Piece::SIZE] = {};
  int ptype_count[PLAYER_SIZE][PTYPE_SIZE] = {};
  int ptype_board_count[PLAYER_SIZE][PTYPE_SIZE] = {};
  std::uint32_t ptypeo_mask = 0;

 private:
  void countPieces(const state::NumEffectState& state);
  void countGoldSilverNearKings(const state::NumEffectState& state);
  void evaluateFamilies(const state::NumEffectState& state);
  void evaluateRecalculatedTerms(const state::NumEffectState& state);
  void refreshEffectedMasks(const state::NumEffectState& state);

  template <Player P>
  void updateAfter(const state::NumEffectState& state, Move move);
  template <Player P>
  void updateCounters(const state::NumEffectState& state, Move move);
  void updateKingAreas(const state::NumEffectState& state, Move move);
  template <Player P>
  void updateMaterial(const state::NumEffectState& state, Move move);
  template <Player P>
  void updateLongRangeTerms(const state::NumEffectState& state, Move move);
  template <Player P>
  void rebuildRecalculatedStageValue(const state::NumEffectState& state, Move move);
  template <Player P>
  void updateFamilies(const state::NumEffectState& state, Move move);
};

// The first field in which two objects differ, as "name[i]...: a vs b", or "" when they agree.
// Left out: cached_value, and the attacker_mask entries of pieces that are not counted as
// attacked non-pawn pieces in `state` (those entries are never read). The position is the one
// both objects describe.
std::string firstDifference(const OpenMidEndingEval& a, const OpenMidEndingEval& b, const state::NumEffectState& state);

}  // namespace zuk::eval::ml

#endif
